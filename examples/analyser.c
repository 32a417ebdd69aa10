/* Spectrum analyser: the levels of a signal's frequencies through a Hann window and a real
 * FFT, the strongest peaks printed and the magnitude spectrum plotted as SVG.
 *
 *   analyser [input.wav [plot.svg]]
 *
 * Without arguments it analyses a built-in test signal at 8000 Hz: tones at 440 Hz (0 dB),
 * 1250 Hz (-6 dB) and 3010 Hz (-20 dB) over faint noise. A 16-bit PCM WAV file is analysed
 * from its start, over the largest power of two of samples it holds (at most 65536). */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "analysis.h"
#include "svgplot.h"
#include "vantorel.h"
#include "wav.h"

static const double kPi = 3.14159265358979323846;

/* The built-in signal: three sines and noise of about -90 dB per bin. */
static WavSignal testSignal(void) {
    static const double tones[3][2] = {{440.0, 1.0}, {1250.0, 0.5}, {3010.0, 0.1}};
    WavSignal s = {NULL, 4096, 8000};
    uint32_t seed = 2024u;
    int32_t n;
    int t;
    s.samples = malloc((size_t)s.length * sizeof(float));
    for (n = 0; n < s.length; ++n) {
        double v = 0.0;
        for (t = 0; t < 3; ++t) v += tones[t][1] * sin(2.0 * kPi * tones[t][0] * n / s.sampleRate);
        seed = seed * 1664525u + 1013904223u;
        s.samples[n] = (float)(v + 1e-3 * ((seed >> 8) / 16777216.0 - 0.5));
    }
    return s;
}

static int plotSpectrum(const char* path, const float* levels, int32_t order, double rate, const Peak* peaks,
                        int count) {
    const int32_t bins = (1 << order) / 2 + 1;
    double* x = malloc((size_t)bins * sizeof(double));
    double* y = malloc((size_t)bins * sizeof(double));
    double px[16], py[16];
    int32_t k;
    int i, status;
    for (k = 0; k < bins; ++k) x[k] = k * rate / (1 << order), y[k] = levels[k];
    for (i = 0; i < count; ++i) px[i] = peaks[i].frequency, py[i] = peaks[i].level;
    {
        const PlotAxes axes = {
            "Magnitude spectrum (Hann window)", "Frequency (Hz)", "Level (dB)", 0.0, rate / 2, -140.0, 10.0};
        const PlotSeries series[2] = {{x, y, (int)bins, "#1f5fa8", "spectrum", 0, 0},
                                      {px, py, count, "#c0392b", "strongest peaks", 0, 1}};
        status = svgPlot(path, &axes, series, 2);
    }
    free(x);
    free(y);
    return status;
}

int main(int argc, char** argv) {
    const char* svgPath = argc > 2 ? argv[2] : "analyser.svg";
    WavSignal signal;
    Peak peaks[5];
    float* levels;
    int32_t order = 4;
    int count, i;

    if (argc > 1) {
        if (wavRead(argv[1], &signal) != 0) return 1;
    } else {
        signal = testSignal();
    }
    if (signal.length < 16) {
        fprintf(stderr, "needs at least 16 samples\n");
        return 1;
    }
    while (order < 16 && (int32_t)1 << (order + 1) <= signal.length) ++order;

    levels = malloc((size_t)((1 << order) / 2 + 1) * sizeof(float));
    levelSpectrum(signal.samples, order, levels);
    count = findPeaks(levels, order, signal.sampleRate, peaks, 5);

    printf("%s: %d samples at %d Hz, FFT of %d points (%.3f Hz per bin)\n",
           argc > 1 ? argv[1] : "test signal", (int)signal.length, (int)signal.sampleRate, 1 << order,
           (double)signal.sampleRate / (1 << order));
    printf("strongest peaks:\n");
    for (i = 0; i < count; ++i) printf("  %10.2f Hz  %7.2f dB\n", peaks[i].frequency, peaks[i].level);

    if (plotSpectrum(svgPath, levels, order, signal.sampleRate, peaks, count) != 0) return 1;
    printf("plot: %s\n", svgPath);
    free(levels);
    free(signal.samples);
    return 0;
}
