/* Sample-rate converter from 44100 Hz to 48000 Hz: the FIR filter's multi-rate mode
 * up-samples by 160, low-pass filters and down-samples by 147 in one pass, block by block,
 * with a windowed-sinc filter designed here. It prints the frequency of the strongest tone
 * measured before and after the conversion.
 *
 *   resample [input.wav [output.wav]]
 *
 * Without arguments it first writes a test tone of 997 Hz, one second at 44100 Hz, to
 * tone_44100.wav, and converts that file to tone_48000.wav. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "analysis.h"
#include "vantorel.h"
#include "wav.h"

#define RATE_IN 44100
#define RATE_OUT 48000
#define UP 160 /* 48000 / 44100 = 160 / 147 */
#define DOWN 147
#define TAPS_PER_PHASE 48
#define TAPS (UP * TAPS_PER_PHASE)
#define PERIODS 64 /* periods per block: 64 * 147 inputs in, 64 * 160 outputs out */

static const double kPi = 3.14159265358979323846;

/* The low-pass at the up-sampled rate 160 * 44100 Hz: a sinc with its cut-off at 20 kHz,
 * under the output's Nyquist frequency and the input's, shaped by a Blackman window and
 * scaled by 160 to make up for the zeros that up-sampling inserts. */
static void designFilter(float* taps) {
    const double fineRate = (double)RATE_IN * UP, fc = 20000.0 / fineRate, centre = (TAPS - 1) / 2.0;
    int i;
    for (i = 0; i < TAPS; ++i) {
        const double m = i - centre, phase = 2.0 * kPi * i / (TAPS - 1);
        const double sinc = m == 0.0 ? 2.0 * fc : sin(2.0 * kPi * fc * m) / (kPi * m);
        const double window = 0.42 - 0.5 * cos(phase) + 0.08 * cos(2.0 * phase);
        taps[i] = (float)(UP * sinc * window);
    }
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

static int writeTestTone(const char* path) {
    float tone[RATE_IN];
    int i;
    for (i = 0; i < RATE_IN; ++i) tone[i] = (float)(0.5 * sin(2.0 * kPi * 997.0 * i / RATE_IN));
    return wavWrite(path, tone, RATE_IN, RATE_IN);
}

/* Runs the whole signal through the filter in blocks of PERIODS periods, the last block
 * padded with zeros. The first `skip` outputs (the filter's delay) are dropped, so that
 * output n lines up with the input at time n / 48000 s. */
static float* convert(const float* in, int32_t inLen, int32_t outLen) {
    const int32_t skip = (int32_t)floor((TAPS - 1) / 2.0 / DOWN + 0.5);
    const int32_t periods = (skip + outLen + UP - 1) / UP;
    static float taps[TAPS], delayLine[TAPS_PER_PHASE], block[PERIODS * DOWN];
    float* out = malloc((size_t)periods * UP * sizeof(float));
    FirTapState tapSt;
    FirDelayState dlySt;
    int32_t done, i;

    designFilter(taps);
    zelsFirlInit(taps, TAPS, &tapSt);
    /* Multi-rate mode: the rate fields are set after zelsFirlInit and before the delay line,
     * whose length becomes ceil(TAPS / UP) = TAPS_PER_PHASE. */
    tapSt.upFactor = UP, tapSt.upPhase = 0;
    tapSt.downFactor = DOWN, tapSt.downPhase = 0;
    tapSt.multiRate = 1;
    zelsFirlInitDlyl(&tapSt, delayLine, &dlySt);
    zelsFirlSetDlyl(&tapSt, NULL, &dlySt); /* silence before the signal */

    for (done = 0; done < periods; done += PERIODS) {
        const int32_t count = periods - done < PERIODS ? periods - done : PERIODS;
        for (i = 0; i < count * DOWN; ++i) {
            const int32_t at = done * DOWN + i;
            block[i] = at < inLen ? in[at] : 0.0f;
        }
        zelsbFirl(&tapSt, &dlySt, block, out + (size_t)done * UP, count);
    }
    memmove(out, out + skip, (size_t)outLen * sizeof(float));
    return out;
}

int main(int argc, char** argv) {
    const char* inPath = argc > 1 ? argv[1] : "tone_44100.wav";
    const char* outPath = argc > 2 ? argv[2] : "tone_48000.wav";
    WavSignal in;
    float* out;
    int32_t outLen;

    if (argc <= 1 && writeTestTone(inPath) != 0) return 1;
    if (wavRead(inPath, &in) != 0) return 1;
    if (in.sampleRate != RATE_IN) {
        fprintf(stderr, "%s: %d Hz, needs %d Hz\n", inPath, (int)in.sampleRate, RATE_IN);
        return 1;
    }
    outLen = (int32_t)(((int64_t)in.length * UP + DOWN - 1) / DOWN);
    out = convert(in.samples, in.length, outLen);
    if (wavWrite(outPath, out, outLen, RATE_OUT) != 0) return 1;

    printf("%s: %d samples at %d Hz, tone at %.2f Hz\n", inPath, (int)in.length, RATE_IN,
           toneFrequency(in.samples, in.length, RATE_IN));
    printf("%s: %d samples at %d Hz, tone at %.2f Hz\n", outPath, (int)outLen, RATE_OUT,
           toneFrequency(out, outLen, RATE_OUT));
    free(out);
    free(in.samples);
    return 0;
}
