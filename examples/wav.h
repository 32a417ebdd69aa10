/* Reading and writing 16-bit PCM WAV files as float samples in [-1, 1), for the examples. */
#ifndef EXAMPLES_WAV_H
#define EXAMPLES_WAV_H

#include <stdint.h>

/* A mono signal; a file with several channels is read as the mean of its channels. */
typedef struct WavSignal {
    float* samples; /* malloc'ed; release with free() */
    int32_t length;
    int32_t sampleRate;
} WavSignal;

/* Reads a 16-bit PCM WAV file. Returns 0 on success; on failure prints why and returns -1. */
int wavRead(const char* path, WavSignal* signal);

/* Writes `length` samples as a mono 16-bit PCM WAV file, rounding and clipping each sample.
 * Returns 0 on success; on failure prints why and returns -1. */
int wavWrite(const char* path, const float* samples, int32_t length, int32_t sampleRate);

#endif
