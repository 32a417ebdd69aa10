/* Hann window, real FFT and levels in dB through the library's vector operations; peaks
 * located by a parabola through the three levels around each local maximum. */
#include "analysis.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "vantorel.h"

static const double kPi = 3.14159265358979323846;

void levelSpectrum(const float* x, int32_t order, float* levels) {
    const int32_t N = 1 << order, bins = N / 2 + 1;
    float* spectrum = malloc((size_t)(N + 2) * sizeof(float));
    float* phase = malloc((size_t)bins * sizeof(float));
    int32_t n;

    /* Hann window; its coherent gain is 1/2, so a sine of amplitude A gives |X| = A N / 4. */
    for (n = 0; n < N; ++n) spectrum[n] = (float)(x[n] * (0.5 - 0.5 * cos(2.0 * kPi * n / N)));

    /* In place: N real samples in, N/2 + 1 complex bins out (the CCS layout, N + 2 floats). */
    zelsRealFft(spectrum, order, FftForward);

    /* The bins are ComplexFloat pairs already: convert them to magnitude and phase. */
    zelcbCartToPolar((const ComplexFloat*)spectrum, levels, phase, bins);

    /* 20 log10(|X| 4 / N) = (20 / ln 10) ln(|X| 4 / N); a zero magnitude gives -inf,
     * which the threshold lifts to the floor. */
    zelsbMpy1(4.0f / (float)N, levels, bins);
    zelsbLn2(levels, levels, bins);
    zelsbMpy1((float)(20.0 / log(10.0)), levels, bins);
    zelsbThresh1(levels, bins, LEVEL_FLOOR_DB, RelOpLess);

    free(phase);
    free(spectrum);
}

/* One frame of N samples from x[start..], zero where x has ended. */
static void takeFrame(const float* x, int32_t length, int32_t start, int32_t N, float* frame) {
    int32_t n;
    for (n = 0; n < N; ++n) frame[n] = start + n < length ? x[start + n] : 0.0f;
}

int32_t averagedSpectrum(const float* x, int32_t length, int32_t order, float* levels) {
    const int32_t N = 1 << order, bins = N / 2 + 1, hop = N / 2;
    float* spectrum = malloc((size_t)(N + 2) * sizeof(float));
    float* phase = malloc((size_t)bins * sizeof(float));
    double* power = calloc((size_t)bins, sizeof(double));
    int32_t frames = 0, start = 0, n, k;

    for (;;) {
        const int last = start + N >= length;
        takeFrame(x, length, start, N, spectrum);
        for (n = 0; n < N; ++n) spectrum[n] = (float)(spectrum[n] * (0.5 - 0.5 * cos(2.0 * kPi * n / N)));
        zelsRealFft(spectrum, order, FftForward);
        zelcbCartToPolar((const ComplexFloat*)spectrum, levels, phase, bins);
        for (k = 0; k < bins; ++k) power[k] += (double)levels[k] * levels[k];
        ++frames;
        if (last) break;
        /* The next frame, or one that ends where x ends when a whole hop would run past it. */
        start = start + hop + N <= length ? start + hop : length - N;
    }
    /* The root of the mean power is the magnitude a steady tone has in each frame. */
    for (k = 0; k < bins; ++k) levels[k] = (float)(power[k] / frames);
    zelsbSqrt1(levels, bins);
    zelsbMpy1(4.0f / (float)N, levels, bins);
    zelsbLn2(levels, levels, bins);
    zelsbMpy1((float)(20.0 / log(10.0)), levels, bins);
    zelsbThresh1(levels, bins, LEVEL_FLOOR_DB, RelOpLess);

    free(power);
    free(phase);
    free(spectrum);
    return frames;
}

void spectrogram(const float* x, int32_t length, int32_t order, int32_t columns, float* levels) {
    const int32_t N = 1 << order, bins = N / 2 + 1;
    float* frame = malloc((size_t)N * sizeof(float));
    int32_t c;
    for (c = 0; c < columns; ++c) {
        const int32_t start = length <= N || columns == 1
                                  ? 0
                                  : (int32_t)((double)c * (double)(length - N) / (double)(columns - 1) + 0.5);
        takeFrame(x, length, start, N, frame);
        levelSpectrum(frame, order, levels + (size_t)c * (size_t)bins);
    }
    free(frame);
}

static int strongerFirst(const void* a, const void* b) {
    const double la = ((const Peak*)a)->level, lb = ((const Peak*)b)->level;
    return la < lb ? 1 : la > lb ? -1 : 0;
}

int findPeaks(const float* levels, int32_t order, double sampleRate, Peak* peaks, int maxPeaks) {
    enum { kReach = 8 };
    const int32_t N = 1 << order, last = N / 2;
    Peak* found = malloc((size_t)(last + 1) * sizeof(Peak));
    int32_t k, j, count = 0, kept = 0;

    for (k = 1; k < last; ++k) {
        int isMax = 1;
        for (j = k - kReach; j <= k + kReach && isMax; ++j)
            if (j >= 0 && j <= last && j != k && (levels[j] > levels[k] || (levels[j] == levels[k] && j < k)))
                isMax = 0;
        if (!isMax) continue;
        /* The vertex of the parabola through the levels at k - 1, k and k + 1. */
        {
            const double a = levels[k - 1], b = levels[k], c = levels[k + 1];
            const double denom = a - 2.0 * b + c;
            const double offset = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
            found[count].frequency = (k + offset) * sampleRate / N;
            found[count].level = b - 0.25 * (a - c) * offset;
            ++count;
        }
    }
    qsort(found, (size_t)count, sizeof(Peak), strongerFirst);
    while (kept < count && kept < maxPeaks && found[kept].level >= found[0].level - 60.0) {
        peaks[kept] = found[kept];
        ++kept;
    }
    free(found);
    return kept;
}
