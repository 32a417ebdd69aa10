/* Reading and writing 16-bit PCM WAV files: the RIFF header, the "fmt " and "data" chunks. */
#include "wav.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static uint32_t le32(const unsigned char* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static unsigned le16(const unsigned char* p) { return (unsigned)p[0] | (unsigned)p[1] << 8; }

static void put32(unsigned char* p, uint32_t v) {
    p[0] = (unsigned char)v, p[1] = (unsigned char)(v >> 8), p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}
static void put16(unsigned char* p, unsigned v) { p[0] = (unsigned char)v, p[1] = (unsigned char)(v >> 8); }

static int fail(const char* path, const char* why, FILE* f) {
    fprintf(stderr, "%s: %s\n", path, why);
    if (f) fclose(f);
    return -1;
}

int wavRead(const char* path, WavSignal* signal) {
    unsigned char head[12], chunk[8], fmt[16];
    unsigned channels = 0, bits = 0;
    uint32_t rate = 0;
    FILE* f = fopen(path, "rb");
    if (!f) return fail(path, "cannot open", NULL);
    if (fread(head, 1, 12, f) != 12 || memcmp(head, "RIFF", 4) != 0 || memcmp(head + 8, "WAVE", 4) != 0)
        return fail(path, "not a RIFF WAVE file", f);
    /* Walk the chunks: "fmt " describes the samples, "data" holds them; others are skipped. */
    while (fread(chunk, 1, 8, f) == 8) {
        const uint32_t size = le32(chunk + 4);
        if (memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || fread(fmt, 1, 16, f) != 16) return fail(path, "short fmt chunk", f);
            if (le16(fmt) != 1) return fail(path, "not PCM", f);
            channels = le16(fmt + 2), rate = le32(fmt + 4), bits = le16(fmt + 14);
            if (fseek(f, (long)(size - 16 + (size & 1)), SEEK_CUR) != 0) return fail(path, "truncated", f);
        } else if (memcmp(chunk, "data", 4) == 0) {
            const uint32_t frames = channels ? size / (2 * channels) : 0;
            unsigned char* raw;
            uint32_t i, c;
            if (bits != 16 || channels == 0) return fail(path, "needs 16-bit PCM samples", f);
            if (frames == 0 || frames > INT32_MAX) return fail(path, "no samples", f);
            raw = malloc((size_t)frames * 2 * channels);
            signal->samples = malloc((size_t)frames * sizeof(float));
            if (!raw || !signal->samples || fread(raw, 2 * channels, frames, f) != frames) {
                free(raw), free(signal->samples);
                return fail(path, "cannot read the samples", f);
            }
            for (i = 0; i < frames; ++i) {
                double sum = 0.0;
                for (c = 0; c < channels; ++c) sum += (int16_t)le16(raw + 2 * (i * channels + c));
                signal->samples[i] = (float)(sum / channels / 32768.0);
            }
            free(raw);
            fclose(f);
            signal->length = (int32_t)frames;
            signal->sampleRate = (int32_t)rate;
            return 0;
        } else if (fseek(f, (long)(size + (size & 1)), SEEK_CUR) != 0) {
            break;
        }
    }
    return fail(path, "no data chunk", f);
}

int wavWrite(const char* path, const float* samples, int32_t length, int32_t sampleRate) {
    unsigned char head[44];
    const uint32_t dataBytes = (uint32_t)length * 2;
    int32_t i;
    FILE* f = fopen(path, "wb");
    if (!f) return fail(path, "cannot create", NULL);
    memcpy(head, "RIFF", 4), put32(head + 4, 36 + dataBytes), memcpy(head + 8, "WAVEfmt ", 8);
    put32(head + 16, 16), put16(head + 20, 1), put16(head + 22, 1); /* PCM, mono */
    put32(head + 24, (uint32_t)sampleRate), put32(head + 28, (uint32_t)sampleRate * 2);
    put16(head + 32, 2), put16(head + 34, 16), memcpy(head + 36, "data", 4), put32(head + 40, dataBytes);
    fwrite(head, 1, 44, f);
    for (i = 0; i < length; ++i) {
        const double scaled = floor((double)samples[i] * 32768.0 + 0.5);
        const long v = scaled > 32767.0 ? 32767 : scaled < -32768.0 ? -32768 : (long)scaled;
        unsigned char out[2];
        put16(out, (unsigned)(v & 0xFFFF));
        fwrite(out, 1, 2, f);
    }
    if (fclose(f) != 0) return fail(path, "cannot write", NULL);
    return 0;
}
