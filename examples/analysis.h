/* Spectrum analysis shared by the examples: a Hann-windowed real FFT as levels in dB, and
 * its strongest peaks with their frequencies refined between the bins. */
#ifndef EXAMPLES_ANALYSIS_H
#define EXAMPLES_ANALYSIS_H

#include <stdint.h>

/* The level of a bin relative to a full-scale sine: a sine of amplitude 1 on a bin centre
 * reads 0 dB. Bins below this floor read as it. */
#define LEVEL_FLOOR_DB (-160.0f)

/* levels[k], k = 0..N/2, for the N = 2^order samples x (not changed): Hann window,
 * zelsRealFft, magnitudes with zelcbCartToPolar and dB with zelsbLn2. */
void levelSpectrum(const float* x, int32_t order, float* levels);

typedef struct Peak {
    double frequency; /* Hz */
    double level;     /* dB */
} Peak;

/* The strongest local maxima of levels[0..N/2], each the largest within 8 bins on either side
 * and at most 60 dB below the strongest, sorted by level. Returns how many were stored. */
int findPeaks(const float* levels, int32_t order, double sampleRate, Peak* peaks, int maxPeaks);

#endif
