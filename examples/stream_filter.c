/* Streaming filter: a Butterworth low-pass designed here as biquad sections by the bilinear
 * transform, run block by block through IIR filter objects, with its magnitude response
 * measured from the transformed impulse response and plotted beside the designed one; given
 * a WAV file, it filters each of its channels through a filter object of its own.
 *
 *   stream_filter [--cutoff HZ] [--plot FILE] [INPUT.wav OUTPUT.wav]
 *
 * Order 6 (three sections), cut-off 1000 Hz, at 48000 Hz or at the file's rate. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "svgplot.h"
#include "vantorel.h"
#include "wav.h"

#define SECTIONS 3
#define ORDER 14 /* the impulse response is 2^14 samples long */
#define LENGTH (1 << ORDER)
#define BLOCK 500

static const double kPi = 3.14159265358979323846;

/* The response is printed at these multiples of the cut-off. */
static const double kProbeRatios[4] = {0.5, 1.0, 2.0, 4.0};

static const char kUsage[] =
    "usage: stream_filter [--cutoff HZ] [--plot FILE] [INPUT.wav OUTPUT.wav]\n"
    "\n"
    "Designs a Butterworth low-pass of order 6 and plots its response, measured and designed.\n"
    "With INPUT.wav (8-, 16-, 24- or 32-bit PCM or 32-bit float, plain or WAVE_FORMAT_EXTENSIBLE,\n"
    "any number of channels) it filters every channel on its own, in blocks of 500 frames, and\n"
    "writes OUTPUT.wav with the same channels, rate and sample format.\n"
    "\n"
    "  --cutoff HZ  the cut-off frequency (default 1000), below 0.45 times the sample rate\n"
    "  --plot FILE  the response plot (default stream_filter.svg)\n"
    "  --help       this text\n";

static int usage(FILE* to, int code) {
    fputs(kUsage, to);
    return code;
}

/* Filters every channel of `audio` in place, each through its own filter object, streamed in
 * blocks of BLOCK frames. */
static void filterChannels(const float* sections, WavAudio* audio) {
    static float block[BLOCK];
    int32_t c, start;
    for (c = 0; c < audio->channels; ++c) {
        float* x = wavChannel(audio, c);
        IirState filter;
        memset(&filter, 0, sizeof filter);
        zelsIirInitBq(IirTypeDirect, sections, SECTIONS, &filter);
        for (start = 0; start < audio->frames; start += BLOCK) {
            const int32_t count = audio->frames - start < BLOCK ? audio->frames - start : BLOCK;
            /* The filter's input and output must not overlap: the block goes through a copy. */
            memcpy(block, x + start, (size_t)count * sizeof(float));
            zelsbIir(&filter, block, x + start, count);
        }
        zelIirFree(&filter);
    }
}

/* Section s of an analogue Butterworth low-pass of order 2S with cut-off 1 rad/s is
 * 1 / (p^2 + 2 sin(theta) p + 1), theta = (2s + 1) pi / (4S). The bilinear transform
 * p = K (1 - z^-1) / (1 + z^-1), with K = 1 / tan(pi fc / fs) placing the cut-off at fc,
 * turns it into (1 + 2 z^-1 + z^-2) / (a0 + a1 z^-1 + a2 z^-2). */
static void designButterworth(double fc, double fs, float* sections) {
    const double K = 1.0 / tan(kPi * fc / fs);
    int s;
    for (s = 0; s < SECTIONS; ++s) {
        const double damping = 2.0 * sin((2 * s + 1) * kPi / (4 * SECTIONS));
        float* c = sections + 6 * s; /* b0 b1 b2 a0 a1 a2 */
        c[0] = 1.0f, c[1] = 2.0f, c[2] = 1.0f;
        c[3] = (float)(K * K + damping * K + 1.0);
        c[4] = (float)(2.0 - 2.0 * K * K);
        c[5] = (float)(K * K - damping * K + 1.0);
    }
}

/* |H(e^{i w})| in dB of the cascade, evaluated from the designed coefficients. */
static double designedLevel(const float* sections, double f, double fs) {
    const double w = 2.0 * kPi * f / fs;
    double gain = 1.0;
    int s;
    for (s = 0; s < SECTIONS; ++s) {
        const float* c = sections + 6 * s;
        const double nr = c[0] + c[1] * cos(w) + c[2] * cos(2 * w), ni = -c[1] * sin(w) - c[2] * sin(2 * w);
        const double dr = c[3] + c[4] * cos(w) + c[5] * cos(2 * w), di = -c[4] * sin(w) - c[5] * sin(2 * w);
        gain *= sqrt((nr * nr + ni * ni) / (dr * dr + di * di));
    }
    return 20.0 * log10(gain);
}

int main(int argc, char** argv) {
    const char *svgPath = "stream_filter.svg", *inPath = NULL, *outPath = NULL;
    double rate = 48000.0, cutoff = 1000.0;
    WavAudio audio;
    static float impulse[LENGTH], response[LENGTH + 2], level[LENGTH / 2 + 1], phase[LENGTH / 2 + 1];
    static double freq[LENGTH / 2 + 1], measured[LENGTH / 2 + 1], designed[LENGTH / 2 + 1];
    double probes[4];
    float sections[6 * SECTIONS];
    double markX[1], markY[1];
    IirState filter;
    int32_t start, k;
    int s, i;

    for (i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0) return usage(stdout, 0);
        if (strcmp(argv[i], "--cutoff") == 0 || strcmp(argv[i], "--plot") == 0) {
            char* end;
            if (i + 1 == argc) return usage(stderr, 2);
            if (strcmp(argv[i++], "--plot") == 0) {
                svgPath = argv[i];
                continue;
            }
            cutoff = strtod(argv[i], &end);
            if (*end || !(cutoff >= 1.0 && cutoff <= 1e5)) return usage(stderr, 2);
        } else if (argv[i][0] == '-' || outPath) {
            return usage(stderr, 2);
        } else {
            *(inPath ? &outPath : &inPath) = argv[i];
        }
    }
    if (inPath && !outPath) return usage(stderr, 2);
    if (inPath) {
        if (wavRead(inPath, &audio) != 0) return 1;
        rate = audio.sampleRate;
    }
    if (!(cutoff < 0.45 * rate)) {
        fprintf(stderr, "the cut-off %g Hz must lie below 0.45 times the rate of %g Hz\n", cutoff, rate);
        return 1;
    }
    for (i = 0; i < 4; ++i) probes[i] = cutoff * kProbeRatios[i];
    designButterworth(cutoff, rate, sections);
    printf("Butterworth low-pass, order %d, cut-off %.0f Hz at %.0f Hz; sections b0 b1 b2 a0 a1 a2:\n",
           2 * SECTIONS, cutoff, rate);
    for (s = 0; s < SECTIONS; ++s) {
        const float* c = sections + 6 * s;
        printf("  %g %g %g  %.9g %.9g %.9g\n", c[0], c[1], c[2], c[3], c[4], c[5]);
    }

    /* The filter object copies and normalises the coefficients and owns its delay line; a
     * record that was never set up needs only a marker other than IirStateMarker. */
    memset(&filter, 0, sizeof filter);
    zelsIirInitBq(IirTypeDirect, sections, SECTIONS, &filter);

    /* Stream a unit impulse through it in blocks: the delay line carries the filter's state
     * from one block to the next, so the blocks join into one impulse response. */
    impulse[0] = 1.0f;
    for (start = 0; start < LENGTH; start += BLOCK) {
        const int32_t count = LENGTH - start < BLOCK ? LENGTH - start : BLOCK;
        zelsbIir(&filter, impulse + start, response + start, count);
    }
    zelIirFree(&filter);

    /* The transform of the impulse response is the frequency response. */
    zelsRealFft(response, ORDER, FftForward);
    zelcbCartToPolar((const ComplexFloat*)response, level, phase, LENGTH / 2 + 1);
    for (k = 0; k <= LENGTH / 2; ++k) {
        freq[k] = k * rate / LENGTH;
        measured[k] = level[k] > 0.0f ? 20.0 * log10(level[k]) : -400.0;
        designed[k] = designedLevel(sections, freq[k], rate);
    }

    printf("response        measured   designed\n");
    for (i = 0; i < 4; ++i) {
        k = (int32_t)floor(probes[i] * LENGTH / rate + 0.5);
        printf("  %8.2f Hz  %8.3f dB %8.3f dB\n", freq[k], measured[k], designed[k]);
        if (i == 1) markX[0] = freq[k], markY[0] = measured[k];
    }

    {
        const double top = 10.0 * cutoff < rate / 2 ? 10.0 * cutoff : rate / 2;
        const int32_t shown = (int32_t)(top * LENGTH / rate) + 1;
        char title[96];
        snprintf(title, sizeof title, "Butterworth low-pass, order 6, cut-off %g Hz at %g Hz", cutoff, rate);
        {
            const PlotAxes axes = {title, "Frequency (Hz)", "Magnitude (dB)", 0.0, top, -120.0, 10.0};
            const PlotSeries series[3] = {
                {freq, measured, shown, "#1f5fa8", "measured (FFT of impulse response)", 0, 0},
                {freq, designed, shown, "#e67e22", "designed", 1, 0},
                {markX, markY, 1, "#c0392b", "cut-off", 0, 1}};
            if (svgPlot(svgPath, &axes, series, 3) != 0) return 1;
        }
    }
    printf("plot: %s\n", svgPath);
    if (inPath) {
        filterChannels(sections, &audio);
        if (wavWrite(outPath, audio.samples, audio.frames, audio.channels, audio.sampleRate,
                     audio.encoding) != 0)
            return 1;
        printf("%s: %d frames at %d Hz, %d channel%s, %s, filtered into %s\n", inPath, (int)audio.frames,
               (int)audio.sampleRate, (int)audio.channels, audio.channels > 1 ? "s" : "",
               wavEncodingName(audio.encoding), outPath);
        free(audio.samples);
    }
    return 0;
}
