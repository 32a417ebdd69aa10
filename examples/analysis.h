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

/* The power spectrum of the whole of x (length samples) averaged over frames of N = 2^order
 * samples, each Hann-windowed, starting every N/2 samples, the last one ending at the end of x
 * (a signal shorter than N is padded with zeros), as levels[0..N/2] in dB as above: a steady
 * sine keeps its level. Returns the number of frames. */
int32_t averagedSpectrum(const float* x, int32_t length, int32_t order, float* levels);

/* The levels of `columns` frames of N = 2^order samples placed evenly from the start of x to
 * its end: column c in levels[c * (N/2 + 1) ...], as levelSpectrum gives them. */
void spectrogram(const float* x, int32_t length, int32_t order, int32_t columns, float* levels);

#endif
