/* Streaming filter: a Butterworth low-pass designed here as biquad sections by the bilinear
 * transform, run block by block through an IIR filter object, with its magnitude response
 * measured from the transformed impulse response and plotted beside the designed one.
 *
 *   stream_filter [plot.svg]
 *
 * Order 6 (three sections), cut-off 1000 Hz at 48000 Hz. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "svgplot.h"
#include "vantorel.h"

#define RATE 48000.0
#define CUTOFF 1000.0
#define SECTIONS 3
#define ORDER 14 /* the impulse response is 2^14 samples long */
#define LENGTH (1 << ORDER)
#define BLOCK 500

static const double kPi = 3.14159265358979323846;

/* Section s of an analogue Butterworth low-pass of order 2S with cut-off 1 rad/s is
 * 1 / (p^2 + 2 sin(theta) p + 1), theta = (2s + 1) pi / (4S). The bilinear transform
 * p = K (1 - z^-1) / (1 + z^-1), with K = 1 / tan(pi fc / fs) placing the cut-off at fc,
 * turns it into (1 + 2 z^-1 + z^-2) / (a0 + a1 z^-1 + a2 z^-2). */
static void designButterworth(double fc, double fs, float* sections) {
    const double K = 1.0 / tan(kPi * fc / fs);
    int s;
    for (s = 0; s < SECTIONS; ++s) {
        const double damping = 2.0 * sin((2 * s + 1) * kPi / (4 * SECTIONS));
        float* c = sections + 6 * s; /* b0 b1 b2 a0 a1 a2 */
        c[0] = 1.0f, c[1] = 2.0f, c[2] = 1.0f;
        c[3] = (float)(K * K + damping * K + 1.0);
        c[4] = (float)(2.0 - 2.0 * K * K);
        c[5] = (float)(K * K - damping * K + 1.0);
    }
}

/* |H(e^{i w})| in dB of the cascade, evaluated from the designed coefficients. */
static double designedLevel(const float* sections, double f, double fs) {
    const double w = 2.0 * kPi * f / fs;
    double gain = 1.0;
    int s;
    for (s = 0; s < SECTIONS; ++s) {
        const float* c = sections + 6 * s;
        const double nr = c[0] + c[1] * cos(w) + c[2] * cos(2 * w), ni = -c[1] * sin(w) - c[2] * sin(2 * w);
        const double dr = c[3] + c[4] * cos(w) + c[5] * cos(2 * w), di = -c[4] * sin(w) - c[5] * sin(2 * w);
        gain *= sqrt((nr * nr + ni * ni) / (dr * dr + di * di));
    }
    return 20.0 * log10(gain);
}

int main(int argc, char** argv) {
    const char* svgPath = argc > 1 ? argv[1] : "stream_filter.svg";
    static float impulse[LENGTH], response[LENGTH + 2], level[LENGTH / 2 + 1], phase[LENGTH / 2 + 1];
    static double freq[LENGTH / 2 + 1], measured[LENGTH / 2 + 1], designed[LENGTH / 2 + 1];
    static const double probes[4] = {CUTOFF / 2, CUTOFF, 2 * CUTOFF, 4 * CUTOFF};
    float sections[6 * SECTIONS];
    double markX[1], markY[1];
    IirState filter;
    int32_t start, k;
    int s, i;

    designButterworth(CUTOFF, RATE, sections);
    printf("Butterworth low-pass, order %d, cut-off %.0f Hz at %.0f Hz; sections b0 b1 b2 a0 a1 a2:\n",
           2 * SECTIONS, CUTOFF, RATE);
    for (s = 0; s < SECTIONS; ++s) {
        const float* c = sections + 6 * s;
        printf("  %g %g %g  %.9g %.9g %.9g\n", c[0], c[1], c[2], c[3], c[4], c[5]);
    }

    /* The filter object copies and normalises the coefficients and owns its delay line; a
     * record that was never set up needs only a marker other than IirStateMarker. */
    memset(&filter, 0, sizeof filter);
    zelsIirInitBq(IirTypeDirect, sections, SECTIONS, &filter);

    /* Stream a unit impulse through it in blocks: the delay line carries the filter's state
     * from one block to the next, so the blocks join into one impulse response. */
    impulse[0] = 1.0f;
    for (start = 0; start < LENGTH; start += BLOCK) {
        const int32_t count = LENGTH - start < BLOCK ? LENGTH - start : BLOCK;
        zelsbIir(&filter, impulse + start, response + start, count);
    }
    zelIirFree(&filter);

    /* The transform of the impulse response is the frequency response. */
    zelsRealFft(response, ORDER, FftForward);
    zelcbCartToPolar((const ComplexFloat*)response, level, phase, LENGTH / 2 + 1);
    for (k = 0; k <= LENGTH / 2; ++k) {
        freq[k] = k * RATE / LENGTH;
        measured[k] = level[k] > 0.0f ? 20.0 * log10(level[k]) : -400.0;
        designed[k] = designedLevel(sections, freq[k], RATE);
    }

    printf("response        measured   designed\n");
    for (i = 0; i < 4; ++i) {
        k = (int32_t)floor(probes[i] * LENGTH / RATE + 0.5);
        printf("  %8.2f Hz  %8.3f dB %8.3f dB\n", freq[k], measured[k], designed[k]);
        if (i == 1) markX[0] = freq[k], markY[0] = measured[k];
    }

    {
        const int32_t shown = (int32_t)(10000.0 * LENGTH / RATE) + 1;
        const PlotAxes axes = {"Butterworth low-pass, order 6, cut-off 1000 Hz",
                               "Frequency (Hz)",
                               "Magnitude (dB)",
                               0.0,
                               10000.0,
                               -120.0,
                               10.0};
        const PlotSeries series[3] = {
            {freq, measured, shown, "#1f5fa8", "measured (FFT of impulse response)", 0, 0},
            {freq, designed, shown, "#e67e22", "designed", 1, 0},
            {markX, markY, 1, "#c0392b", "cut-off", 0, 1}};
        if (svgPlot(svgPath, &axes, series, 3) != 0) return 1;
    }
    printf("plot: %s\n", svgPath);
    return 0;
}
