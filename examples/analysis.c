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
