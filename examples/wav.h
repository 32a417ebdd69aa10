/* Reading and writing WAV files for the examples: 8-, 16-, 24- and 32-bit PCM and 32-bit float
 * samples, any number of channels, plain or WAVE_FORMAT_EXTENSIBLE headers. */
#ifndef EXAMPLES_WAV_H
#define EXAMPLES_WAV_H

#include <stdint.h>

/* How a file stores its samples; the examples write their output the way the input came. */
typedef enum WavEncoding { WavPcm8, WavPcm16, WavPcm24, WavPcm32, WavFloat32 } WavEncoding;

/* A file's samples as floats, full scale +-1, one channel after the other. */
typedef struct WavAudio {
    float* samples; /* channels * frames floats, channel c at samples + c * frames; free() it */
    int32_t frames;
    int32_t channels;
    int32_t sampleRate;
    WavEncoding encoding;
} WavAudio;

/* The samples of channel c. */
float* wavChannel(const WavAudio* audio, int32_t c);

/* Reads a WAV file. Returns 0 on success; on failure prints why and returns -1. */
int wavRead(const char* path, WavAudio* audio);

/* Writes channels * frames samples (one channel after the other) with the given encoding,
 * PCM rounded to nearest and clipped to its range. Returns 0, or prints why and returns -1. */
int wavWrite(const char* path, const float* samples, int32_t frames, int32_t channels, int32_t sampleRate,
             WavEncoding encoding);

/* A short name of an encoding, "16-bit PCM", "32-bit float", ... */
const char* wavEncodingName(WavEncoding encoding);

#endif
