/* Demonstration: a tour of vantorel on one test signal. A 1024-sample signal holds two
 * tones (bins 40 and 200) and a little noise; the program shows its spectrum, filters it
 * with an FIR low-pass and an IIR biquad cascade, resamples it, and converts part of the
 * spectrum to polar form. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "vantorel.h"

#define ORDER 10
#define N (1 << ORDER)
#define TAPS 31

static const double kPi = 3.14159265358979323846;

/* The strongest bins of a CCS spectrum, by magnitude. */
static void showPeaks(const char* title, const float* ccs) {
    ComplexFloat bins[N / 2 + 1];
    float mag[N / 2 + 1], phase[N / 2 + 1];
    int k, shown;
    memcpy(bins, ccs, sizeof bins);
    zelcbCartToPolar(bins, mag, phase, N / 2 + 1);
    printf("%s\n", title);
    for (shown = 0; shown < 3; ++shown) {
        int best = 0;
        for (k = 1; k <= N / 2; ++k)
            if (mag[k] > mag[best]) best = k;
        printf("  bin %3d  magnitude %9.3f  phase %7.4f\n", best, mag[best], phase[best]);
        mag[best] = -1.0f;
    }
}

static double rms(const float* v, int n) {
    double sum = 0.0;
    int i;
    for (i = 0; i < n; ++i) sum += (double)v[i] * v[i];
    return sqrt(sum / n);
}

int main(void) {
    static float signal[N + 2], spectrum[N + 2], filtered[N], resampled[3 * N];
    float taps[TAPS], delayLine[TAPS];
    FirTapState firTaps;
    FirDelayState firDelay;
    IirState biquads;
    uint32_t seed = 12345u;
    int32_t count, phase = 0;
    int i;

    for (i = 0; i < N; ++i) {
        seed = seed * 1664525u + 1013904223u;
        signal[i] = (float)(sin(2 * kPi * 40 * i / N) + 0.5 * sin(2 * kPi * 200 * i / N) +
                            0.01 * ((double)(seed >> 8) / 16777216.0 - 0.5));
    }
    printf("signal: %d samples, rms %.4f\n\n", N, rms(signal, N));

    /* Real FFT into the packed CCS spectrum (N + 2 floats), and back. */
    memcpy(spectrum, signal, N * sizeof(float));
    zelsRealFft(spectrum, ORDER, FftForward);
    showPeaks("zelsRealFft: strongest bins of the spectrum", spectrum);
    {
        static float back[N + 2];
        double worst = 0.0;
        memcpy(back, spectrum, sizeof back);
        zelsCcsFft(back, ORDER, FftInverse);
        for (i = 0; i < N; ++i) worst = fmax(worst, fabs((double)back[i] - signal[i]));
        printf("zelsCcsFft: back to the signal, largest difference %.2e\n\n", worst);
    }

    /* FIR low-pass (windowed sinc, cut-off at bin 100) through the low-level interface. */
    for (i = 0; i < TAPS; ++i) {
        const double m = i - (TAPS - 1) / 2.0, fc = 100.0 / N;
        const double sinc = m == 0.0 ? 2 * fc : sin(2 * kPi * fc * m) / (kPi * m);
        taps[i] = (float)(sinc * (0.54 - 0.46 * cos(2 * kPi * i / (TAPS - 1))));
    }
    zelsFirlInit(taps, TAPS, &firTaps);
    zelsFirlInitDlyl(&firTaps, delayLine, &firDelay);
    zelsFirlSetDlyl(&firTaps, NULL, &firDelay);
    zelsbFirl(&firTaps, &firDelay, signal, filtered, N);
    memcpy(spectrum, filtered, sizeof filtered);
    zelsRealFft(spectrum, ORDER, FftForward);
    showPeaks("zelsbFirl low-pass: the tone at bin 200 is gone", spectrum);
    printf("\n");

    /* IIR: two biquad sections (b0 b1 b2 a0 a1 a2 each), a high-pass pair, as a filter object. */
    {
        static const float sections[12] = {0.80f, -1.60f, 0.80f, 1.0f, -1.56f, 0.64f,
                                           0.80f, -1.60f, 0.80f, 1.0f, -1.56f, 0.64f};
        memset(&biquads, 0, sizeof biquads);
        zelsIirInitBq(IirTypeDirect, sections, 2, &biquads);
        zelsbIir(&biquads, signal, filtered, N);
        zelIirFree(&biquads);
        memcpy(spectrum, filtered, sizeof filtered);
        zelsRealFft(spectrum, ORDER, FftForward);
        showPeaks("zelsbIir high-pass biquads: the tone at bin 40 is weakened", spectrum);
        printf("\n");
    }

    /* Up-sampling by 3 (zeros between the samples) and down-sampling back. */
    zelsUpSample(signal, N, resampled, &count, 3, &phase);
    printf("zelsUpSample by 3: %d samples, rms %.4f\n", (int)count, rms(resampled, count));
    zelsDownSample(resampled, count, resampled, &count, 3, &phase);
    printf("zelsDownSample by 3: %d samples, %s the original\n\n", (int)count,
           memcmp(resampled, signal, N * sizeof(float)) == 0 ? "bit for bit" : "unlike");

    /* Vector operations on the first few samples. */
    memcpy(filtered, signal, 6 * sizeof(float));
    zelsbAbs1(filtered, 6);
    zelsbSqrt1(filtered, 6);
    zelsbLn2(filtered, filtered, 6);
    printf("ln(sqrt(|x|)) of the first samples:");
    for (i = 0; i < 6; ++i) printf(" %.4f", filtered[i]);
    printf("\n");

    zelsRealFft(NULL, ORDER, FftFreeTables);
    zelsCcsFft(NULL, ORDER, FftFreeTables);
    return 0;
}
