/* WAV files: the RIFF header, the "fmt " chunk (plain, or WAVE_FORMAT_EXTENSIBLE whose
 * sub-format names PCM or float) and the "data" chunk; other chunks are skipped. */
#include "wav.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Turns WAV files into planar float samples and back. wavRead walks the chunks of the file:
   readFormat fills in channels, rate and encoding, and readData uses those to size its buffers and
   to decode the interleaved frames into one run per channel, so the fmt chunk has to come before
   the data. wavWrite goes the other way, putting out a 44-byte header and then encoding frame by
   frame. Multi-byte numbers are put together and taken apart byte by byte, which keeps the code
   independent of the host's byte order. */
enum { kFormatPcm = 1, kFormatFloat = 3, kFormatExtensible = 0xFFFE, kMaxChannels = 64 };

static uint32_t le32(const unsigned char* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static unsigned le16(const unsigned char* p) { return (unsigned)p[0] | (unsigned)p[1] << 8; }

static void put32(unsigned char* p, uint32_t v) {
    p[0] = (unsigned char)v, p[1] = (unsigned char)(v >> 8), p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}
static void put16(unsigned char* p, unsigned v) { p[0] = (unsigned char)v, p[1] = (unsigned char)(v >> 8); }

/* Returns -1 so that a caller can report and leave in one statement. A non-null f is closed here;
   helpers that were lent the stream pass NULL, because wavRead still owns it and closes it itself. */
static int fail(const char* path, const char* why, FILE* f) {
    fprintf(stderr, "%s: %s\n", path, why);
    if (f) fclose(f);
    return -1;
}

static int bytesOf(WavEncoding e) { return e == WavPcm8 ? 1 : e == WavPcm16 ? 2 : e == WavPcm24 ? 3 : 4; }

const char* wavEncodingName(WavEncoding e) {
    static const char* const names[] = {"8-bit PCM", "16-bit PCM", "24-bit PCM", "32-bit PCM",
                                        "32-bit float"};
    return names[e];
}

float* wavChannel(const WavAudio* audio, int32_t c) {
    return audio->samples + (size_t)c * (size_t)audio->frames;
}

/* The encoding that a format tag and a sample size name, or -1. */
static int encodingOf(unsigned tag, unsigned bits) {
    if (tag == kFormatPcm)
        return bits == 8    ? WavPcm8
               : bits == 16 ? WavPcm16
               : bits == 24 ? WavPcm24
               : bits == 32 ? WavPcm32
                            : -1;
    if (tag == kFormatFloat) return bits == 32 ? WavFloat32 : -1;
    return -1;
}

static float decode(const unsigned char* p, WavEncoding e) {
    switch (e) {
        case WavPcm8: return (float)((p[0] - 128) / 128.0);
        case WavPcm16: return (float)((int16_t)le16(p) / 32768.0);
        case WavPcm24: {
            /* The three bytes at the top of a 32-bit word, divided back down: sign-extended. */
            const int32_t v =
                (int32_t)((uint32_t)p[0] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 24) / 256;
            /* Bytes 00 00 80 become 0x80000000, which divided by 256 is -8388608 and so -1.0; the
               low byte of the word is zero, so the division is exact. */
            return (float)(v / 8388608.0);
        }
        case WavPcm32: return (float)((int32_t)le32(p) / 2147483648.0);
        default: {
            const uint32_t bits = le32(p);
            float v;
            memcpy(&v, &bits, sizeof v);
            return v;
        }
    }
}

/* Reads the fmt chunk's body: format tag (the sub-format's for WAVE_FORMAT_EXTENSIBLE),
 * channels, rate, sample size. */
static int readFormat(FILE* f, uint32_t size, const char* path, WavAudio* audio) {
    unsigned char fmt[40];
    unsigned tag, bits, align;
    int encoding;
    /* At least 16 bytes are needed for the plain fields and at most 40 are kept. Bytes of fmt past
       size stay unset, so a field beyond the first 16 needs its own size check. */
    if (size < 16 || size > 1024 || fread(fmt, 1, size < 40 ? size : 40, f) != (size < 40 ? size : 40))
        return fail(path, "short or damaged fmt chunk", NULL);
    if (size > 40 && fseek(f, (long)(size - 40), SEEK_CUR) != 0) return fail(path, "truncated", NULL);
    tag = le16(fmt), bits = le16(fmt + 14), align = le16(fmt + 12);
    /* WAVE_FORMAT_EXTENSIBLE: the first two bytes of the sub-format GUID are the format tag. */
    if (tag == kFormatExtensible) {
        if (size < 40) return fail(path, "short WAVE_FORMAT_EXTENSIBLE fmt chunk", NULL);
        tag = le16(fmt + 24);
    }
    encoding = encodingOf(tag, bits);
    if (encoding < 0) return fail(path, "needs 8-, 16-, 24- or 32-bit PCM or 32-bit float samples", NULL);
    audio->channels = (int32_t)le16(fmt + 2);
    audio->sampleRate = (int32_t)le32(fmt + 4);
    audio->encoding = (WavEncoding)encoding;
    if (audio->channels < 1 || audio->channels > kMaxChannels)
        return fail(path, "unsupported channel count", NULL);
    if (le32(fmt + 4) < 1 || le32(fmt + 4) > 1000000) return fail(path, "unsupported sample rate", NULL);
    /* Samples have to be packed, as readData steps by bytesOf: stereo 24-bit needs 2 * 3 = 6, and
       a file that keeps them in 4-byte slots (8) is refused. */
    if (align != (unsigned)(audio->channels * bytesOf(audio->encoding)))
        return fail(path, "inconsistent block size", NULL);
    return 0;
}

/* Reads the frames of the data chunk that the file holds (a chunk that claims more than the
 * file has, as streamed files do, is read as far as it goes). */
static int readData(FILE* f, uint32_t size, const char* path, WavAudio* audio) {
    const size_t bytes = (size_t)bytesOf(audio->encoding), frameBytes = bytes * (size_t)audio->channels;
    size_t capacity, frames, i;
    unsigned char* raw;
    int32_t c;
    long here = ftell(f), end;
    /* No more than the file holds, whatever the chunk claims. */
    if (here < 0 || fseek(f, 0, SEEK_END) != 0 || (end = ftell(f)) < here || fseek(f, here, SEEK_SET) != 0)
        return fail(path, "cannot read the samples", NULL);
    /* Whole frames only: 1003 bytes of 4-byte frames give 250, and the last 3 bytes are dropped.
       frameBytes can't be zero because readFormat refuses a channel count below 1. */
    capacity = ((uint64_t)size < (uint64_t)(end - here) ? size : (size_t)(end - here)) / frameBytes;
    if (capacity > (size_t)INT32_MAX / (size_t)audio->channels)
        capacity = (size_t)INT32_MAX / (size_t)audio->channels;
    /* The extra byte keeps the request above zero, for which malloc may return NULL; an empty
       chunk then reaches the "no samples" report instead of "too large". */
    raw = malloc(capacity * frameBytes + 1);
    if (!raw) return fail(path, "too large", NULL);
    frames = fread(raw, frameBytes, capacity, f);
    if (frames == 0) {
        free(raw);
        return fail(path, "no samples", NULL);
    }
    audio->frames = (int32_t)frames;
    audio->samples = malloc(frames * (size_t)audio->channels * sizeof(float));
    if (!audio->samples) {
        free(raw);
        return fail(path, "too large", NULL);
    }
    for (c = 0; c < audio->channels; ++c) {
        float* out = wavChannel(audio, c);
        /* Undoes the interleaving: with 16-bit stereo, frame 3 of channel 1 is read at byte 3 * 4
           + 1 * 2 = 14 and stored as out[3]. */
        for (i = 0; i < frames; ++i)
            out[i] = decode(raw + i * frameBytes + (size_t)c * bytes, audio->encoding);
    }
    free(raw);
    return 0;
}

int wavRead(const char* path, WavAudio* audio) {
    unsigned char head[12], chunk[8];
    int haveFormat = 0;
    FILE* f = fopen(path, "rb");
    /* Cleared before anything can fail, so samples is NULL after each failure and free() on it
       does nothing. */
    memset(audio, 0, sizeof *audio);
    if (!f) return fail(path, "cannot open", NULL);
    if (fread(head, 1, 12, f) != 12 || memcmp(head, "RIFF", 4) != 0 || memcmp(head + 8, "WAVE", 4) != 0)
        return fail(path, "not a RIFF WAVE file", f);
    /* Walk the chunks: "fmt " describes the samples, "data" holds them; others are skipped. */
    while (fread(chunk, 1, 8, f) == 8) {
        const uint32_t size = le32(chunk + 4);
        if (memcmp(chunk, "fmt ", 4) == 0) {
            /* readFormat has already printed the reason, so the file is closed directly, without a
               second message from fail. */
            if (readFormat(f, size, path, audio) != 0) {
                fclose(f);
                return -1;
            }
            /* Chunk bodies are padded to an even length, and size leaves the pad byte out. */
            if ((size & 1) && fseek(f, 1, SEEK_CUR) != 0) return fail(path, "truncated", f);
            haveFormat = 1;
        } else if (memcmp(chunk, "data", 4) == 0) {
            int status;
            if (!haveFormat) return fail(path, "data chunk before the fmt chunk", f);
            status = readData(f, size, path, audio);
            fclose(f);
            return status;
        } else if (fseek(f, (long)size + (long)(size & 1), SEEK_CUR) != 0) {
            break;
        }
    }
    return fail(path, "no data chunk", f);
}

/* Inverse of decode up to rounding and clipping. scale is indexed by e, which works because the
   four PCM encodings come first in WavEncoding and the float case has returned by then. */
static void encode(unsigned char* p, float sample, WavEncoding e) {
    static const double scale[] = {128.0, 32768.0, 8388608.0, 2147483648.0};
    double v;
    if (e == WavFloat32) {
        uint32_t bits;
        memcpy(&bits, &sample, sizeof bits);
        put32(p, bits);
        return;
    }
    v = floor((double)sample * scale[e] + 0.5);
    /* Written as a negated <= so that NaN enters too and becomes 0. At 16 bits, 1.0 scales to
       32768 and is clipped to 32767, while -1.0 fits as -32768. */
    if (!(v <= scale[e] - 1.0)) v = sample != sample ? 0.0 : scale[e] - 1.0;
    if (v < -scale[e]) v = -scale[e];
    switch (e) {
        case WavPcm8: p[0] = (unsigned char)((long)v + 128); break;
        case WavPcm16: put16(p, (unsigned)((long)v & 0xFFFF)); break;
        case WavPcm24: {
            const uint32_t u = (uint32_t)(int32_t)v;
            p[0] = (unsigned char)u, p[1] = (unsigned char)(u >> 8), p[2] = (unsigned char)(u >> 16);
            break;
        }
        default: put32(p, (uint32_t)(int32_t)v); break;
    }
}

int wavWrite(const char* path, const float* samples, int32_t frames, int32_t channels, int32_t sampleRate,
             WavEncoding encoding) {
    const unsigned bytes = (unsigned)bytesOf(encoding), align = bytes * (unsigned)channels;
    const uint64_t dataBytes = (uint64_t)frames * align;
    unsigned char head[44], *frame;
    int32_t i, c;
    FILE* f;
    /* 36 is what the RIFF size counts besides the samples: the 44 header bytes less the first 8.
       The sum has to fit in 32 bits; dataBytes is 64-bit so that the product is not cut before
       this test. */
    if (dataBytes > 0xFFFFFFFFu - 36) {
        fprintf(stderr, "%s: too long for a WAV file\n", path);
        return -1;
    }
    f = fopen(path, "wb");
    if (!f) return fail(path, "cannot create", NULL);
    memcpy(head, "RIFF", 4), put32(head + 4, (uint32_t)(36 + dataBytes)), memcpy(head + 8, "WAVEfmt ", 8);
    put32(head + 16, 16), put16(head + 20, encoding == WavFloat32 ? kFormatFloat : kFormatPcm);
    put16(head + 22, (unsigned)channels), put32(head + 24, (uint32_t)sampleRate);
    /* Byte rate, frame size and sample bits: 44100 Hz 16-bit stereo gives 176400, 4 and 16. */
    put32(head + 28, (uint32_t)sampleRate * align), put16(head + 32, align), put16(head + 34, 8 * bytes);
    memcpy(head + 36, "data", 4), put32(head + 40, (uint32_t)dataBytes);
    fwrite(head, 1, 44, f);
    frame = malloc(align);
    for (i = 0; frame && i < frames; ++i) {
        for (c = 0; c < channels; ++c)
            encode(frame + c * bytes, samples[(size_t)c * (size_t)frames + i], encoding);
        fwrite(frame, 1, align, f);
    }
    free(frame);
    if (fclose(f) != 0) return fail(path, "cannot write", NULL);
    return 0;
}
