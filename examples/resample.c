/* Sample-rate converter between any two rates from 8000 to 192000 Hz: the FIR filter's
 * multi-rate mode up-samples by U, low-pass filters and down-samples by D in one pass, block by
 * block, where U / D is the ratio of the rates in lowest terms (each rate divided by their
 * greatest common divisor), with a windowed-sinc filter designed here. Every channel is
 * converted on its own, all through one tap state. It prints the frequency of the strongest
 * tone measured before and after the conversion.
 *
 *   resample [--from HZ] [--to HZ] [INPUT.wav [OUTPUT.wav]]
 *
 * Without INPUT.wav it first writes a test tone of 997 Hz, one second at the --from rate
 * (44100 Hz), to tone_<from>.wav, and converts that file to tone_<to>.wav. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "analysis.h"
#include "vantorel.h"
#include "wav.h"

#define RATE_MIN 8000
#define RATE_MAX 192000
/* The filter spans ZERO_CROSSINGS / 2 zero crossings of the sinc on each side, at the lower
 * rate's spacing: ZERO_CROSSINGS * max(U, D) taps at the fine rate, ZERO_CROSSINGS * max(U, D) / U
 * per output, which bounds it by the factors (at most 56 * 2560 taps for 11025 <-> 192000 Hz). */
#define ZERO_CROSSINGS 56
#define MAX_FACTOR 4096
#define PERIODS 64 /* periods per block: PERIODS * D inputs in, PERIODS * U outputs out */

static const double kPi = 3.14159265358979323846;

static const char kUsage[] =
    "usage: resample [--from HZ] [--to HZ] [INPUT.wav [OUTPUT.wav]]\n"
    "\n"
    "Converts INPUT.wav (8-, 16-, 24- or 32-bit PCM or 32-bit float, plain or\n"
    "WAVE_FORMAT_EXTENSIBLE, any number of channels, each converted on its own) to the rate\n"
    "--to and writes OUTPUT.wav (default: INPUT with the new rate in its name) with the same\n"
    "channels and sample format. Rates from 8000 to 192000 Hz.\n"
    "\n"
    "  --to HZ     the output rate (default 48000)\n"
    "  --from HZ   the rate of the built-in test tone (default 44100); a file's rate is read\n"
    "              from its header\n"
    "  --help      this text\n"
    "\n"
    "Without INPUT.wav: writes a 997 Hz test tone to tone_<from>.wav and converts it to\n"
    "tone_<to>.wav.\n";

static int usage(FILE* to, int code) {
    fputs(kUsage, to);
    return code;
}

static long gcd(long a, long b) {
    while (b) {
        const long r = a % b;
        a = b, b = r;
    }
    return a;
}

/* The converter of one pair of rates: the factors, the filter and the delay compensation. */
typedef struct Converter {
    int32_t up, down;
    int32_t tapsLen;
    int32_t skip; /* outputs dropped at the start: the filter's delay */
    float* taps;
    FirTapState tapSt;
} Converter;

/* The low-pass at the fine rate U * rateIn: a sinc with its cut-off at 0.45 of the lower rate,
 * under both Nyquist frequencies, shaped by a Blackman window and scaled by U to make up for
 * the zeros that up-sampling inserts. The length is odd, so that the delay, (tapsLen - 1) / 2
 * fine samples, is a whole number of them: the output grid starts at downPhase = that delay
 * minus skip * D, which puts output n at exactly n / rateOut seconds. */
static int makeConverter(Converter* cv, long rateIn, long rateOut) {
    const long g = gcd(rateIn, rateOut);
    const double lowRate = rateIn < rateOut ? rateIn : rateOut;
    double fineRate, fc, centre;
    int32_t i, delay;
    cv->up = (int32_t)(rateOut / g), cv->down = (int32_t)(rateIn / g);
    if (cv->up > MAX_FACTOR || cv->down > MAX_FACTOR) {
        fprintf(stderr, "%ld Hz to %ld Hz needs factors %d / %d; at most %d are supported\n", rateIn, rateOut,
                (int)cv->up, (int)cv->down, MAX_FACTOR);
        return -1;
    }
    cv->tapsLen = ZERO_CROSSINGS * (cv->up > cv->down ? cv->up : cv->down);
    cv->tapsLen += cv->tapsLen % 2 == 0 ? -1 : 0;
    cv->taps = malloc((size_t)cv->tapsLen * sizeof(float));
    if (!cv->taps) return -1;
    fineRate = (double)rateIn * cv->up, fc = 0.45 * lowRate / fineRate, centre = (cv->tapsLen - 1) / 2.0;
    for (i = 0; i < cv->tapsLen; ++i) {
        const double m = i - centre, phase = 2.0 * kPi * i / (cv->tapsLen - 1);
        const double sinc = m == 0.0 ? 2.0 * fc : sin(2.0 * kPi * fc * m) / (kPi * m);
        const double window = 0.42 - 0.5 * cos(phase) + 0.08 * cos(2.0 * phase);
        cv->taps[i] = (float)(cv->up * sinc * window);
    }
    delay = (cv->tapsLen - 1) / 2;
    cv->skip = delay / cv->down;
    zelsFirlInit(cv->taps, cv->tapsLen, &cv->tapSt);
    /* Multi-rate mode: the rate fields are set after zelsFirlInit and before the delay lines,
     * whose length becomes ceil(tapsLen / U). */
    cv->tapSt.upFactor = cv->up, cv->tapSt.upPhase = 0;
    cv->tapSt.downFactor = cv->down, cv->tapSt.downPhase = delay - cv->skip * cv->down;
    cv->tapSt.multiRate = 1;
    return 0;
}

/* Converts one channel in blocks of PERIODS periods, the last block padded with zeros, with
 * a delay line of its own on the shared tap state. */
static int convertChannel(const Converter* cv, const float* in, int32_t inLen, float* out, int32_t outLen) {
    const int64_t periods = ((int64_t)cv->skip + outLen + cv->up - 1) / cv->up;
    const int32_t delayLen = (cv->tapsLen + cv->up - 1) / cv->up;
    float* delayLine = malloc((size_t)delayLen * sizeof(float));
    float* block = malloc((size_t)PERIODS * (size_t)cv->down * sizeof(float));
    float* result = malloc((size_t)PERIODS * (size_t)cv->up * sizeof(float));
    FirDelayState dlySt;
    int64_t done, i, written = 0;
    if (!delayLine || !block || !result) {
        free(delayLine), free(block), free(result);
        return -1;
    }
    zelsFirlInitDlyl(&cv->tapSt, delayLine, &dlySt);
    zelsFirlSetDlyl(&cv->tapSt, NULL, &dlySt); /* silence before the signal */
    for (done = 0; done < periods; done += PERIODS) {
        const int32_t count = (int32_t)(periods - done < PERIODS ? periods - done : PERIODS);
        for (i = 0; i < (int64_t)count * cv->down; ++i) {
            const int64_t at = done * cv->down + i;
            block[i] = at < inLen ? in[at] : 0.0f;
        }
        zelsbFirl(&cv->tapSt, &dlySt, block, result, count);
        /* Output n of the whole run is result[n - done * U]; keep those from skip on. */
        for (i = 0; i < (int64_t)count * cv->up; ++i) {
            const int64_t n = done * cv->up + i - cv->skip;
            if (n >= 0 && n < outLen) out[n] = result[i], ++written;
        }
    }
    free(delayLine), free(block), free(result);
    return written == outLen ? 0 : -1;
}

/* The frequency of the strongest peak over the largest power of two of samples (at most 2^16). */
static double toneFrequency(const float* x, int32_t length, int32_t rate) {
    int32_t order = 4;
    float* levels;
    Peak peak = {0.0, 0.0};
    while (order < 16 && (int32_t)1 << (order + 1) <= length) ++order;
    levels = malloc((size_t)((1 << order) / 2 + 1) * sizeof(float));
    levelSpectrum(x, order, levels);
    findPeaks(levels, order, rate, &peak, 1);
    free(levels);
    return peak.frequency;
}

static int writeTestTone(const char* path, int32_t rate) {
    float* tone = malloc((size_t)rate * sizeof(float));
    int32_t i;
    int status;
    if (!tone) return -1;
    for (i = 0; i < rate; ++i) tone[i] = (float)(0.5 * sin(2.0 * kPi * 997.0 * i / rate));
    status = wavWrite(path, tone, rate, 1, rate, WavPcm16);
    free(tone);
    return status;
}

static int parseRate(const char* text, long* rate) {
    char* end;
    *rate = strtol(text, &end, 10);
    return *end == '\0' && *rate >= RATE_MIN && *rate <= RATE_MAX;
}

int main(int argc, char** argv) {
    const char *inPath = NULL, *outPath = NULL;
    char inName[64], outName[640];
    long rateFrom = 44100, rateTo = 48000;
    WavAudio in;
    Converter cv;
    float* out;
    int32_t outLen, c;
    int i, positional = 0;

    for (i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0) return usage(stdout, 0);
        if (strcmp(argv[i], "--from") == 0 || strcmp(argv[i], "--to") == 0) {
            if (i + 1 == argc ||
                !parseRate(argv[i + 1], strcmp(argv[i], "--to") == 0 ? &rateTo : &rateFrom)) {
                fprintf(stderr, "%s: a rate from %d to %d Hz\n", argv[i], RATE_MIN, RATE_MAX);
                return usage(stderr, 2);
            }
            ++i;
        } else if (argv[i][0] == '-' || positional == 2) {
            return usage(stderr, 2);
        } else {
            *(positional++ == 0 ? &inPath : &outPath) = argv[i];
        }
    }
    if (!inPath) {
        snprintf(inName, sizeof inName, "tone_%ld.wav", rateFrom);
        inPath = inName;
        if (writeTestTone(inPath, (int32_t)rateFrom) != 0) return 1;
    }
    if (!outPath) {
        /* INPUT.wav becomes INPUT_<to>.wav; the test tone's tone_<from>.wav becomes tone_<to>.wav. */
        const char* dot = strrchr(inPath, '.');
        const long stem = inPath == inName ? 4 : dot ? (long)(dot - inPath) : (long)strlen(inPath);
        snprintf(outName, sizeof outName, "%.*s_%ld.wav", (int)(stem > 600 ? 600 : stem), inPath, rateTo);
        outPath = outName;
    }
    if (wavRead(inPath, &in) != 0) return 1;
    if (in.sampleRate < RATE_MIN || in.sampleRate > RATE_MAX) {
        fprintf(stderr, "%s: %d Hz; rates from %d to %d Hz are supported\n", inPath, (int)in.sampleRate,
                RATE_MIN, RATE_MAX);
        return 1;
    }
    if (makeConverter(&cv, in.sampleRate, rateTo) != 0) return 1;
    outLen = (int32_t)(((int64_t)in.frames * cv.up + cv.down - 1) / cv.down);
    out = malloc((size_t)outLen * (size_t)in.channels * sizeof(float));
    if (!out) return 1;
    for (c = 0; c < in.channels; ++c)
        if (convertChannel(&cv, wavChannel(&in, c), in.frames, out + (size_t)c * (size_t)outLen, outLen) != 0)
            return 1;
    if (wavWrite(outPath, out, outLen, in.channels, (int32_t)rateTo, in.encoding) != 0) return 1;

    printf("%d Hz to %ld Hz: up by %d, down by %d, %d taps (%d per output)\n", (int)in.sampleRate, rateTo,
           (int)cv.up, (int)cv.down, (int)cv.tapsLen, (int)((cv.tapsLen + cv.up - 1) / cv.up));
    printf("%s: %d frames at %d Hz, %d channel%s, %s, tone at %.2f Hz\n", inPath, (int)in.frames,
           (int)in.sampleRate, (int)in.channels, in.channels > 1 ? "s" : "", wavEncodingName(in.encoding),
           toneFrequency(in.samples, in.frames, in.sampleRate));
    printf("%s: %d frames at %ld Hz, tone at %.2f Hz\n", outPath, (int)outLen, rateTo,
           toneFrequency(out, outLen, (int32_t)rateTo));
    free(cv.taps);
    free(out);
    free(in.samples);
    return 0;
}
