/* Spectrum analyser: the levels of a signal's frequencies over the whole signal, averaged
 * over Hann-windowed frames transformed with the real FFT, the strongest peaks printed and
 * plotted, and a spectrogram (level over time and frequency) as an image.
 *
 *   analyser [--size N] [--channel C] [--plot FILE] [--spectrogram FILE] [INPUT.wav]
 *
 * Without INPUT.wav it analyses a built-in test signal at 8000 Hz: tones at 440 Hz (0 dB),
 * 1250 Hz (-6 dB) and 3010 Hz (-20 dB) over faint noise. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "analysis.h"
#include "svgplot.h"
#include "vantorel.h"
#include "wav.h"

/* Reads a WAV file or synthesises a signal, reduces it to one channel and presents it as a peak
   list and two SVG plots. main settles the options and the frame order, then runs averagedSpectrum
   and findPeaks, whose results feed both the printout and plotSpectrum. plotSpectrogram goes back
   to the samples and picks a frame length of its own, so --size does not affect it. The exit
   status is 0 on success, 1 when the input or a plot fails and 2 for bad options. */
#define MAX_PEAKS 8
#define MAX_COLUMNS 800

static const double kPi = 3.14159265358979323846;

static const char kUsage[] =
    "usage: analyser [--size N] [--channel C] [--plot FILE] [--spectrogram FILE] [INPUT.wav]\n"
    "\n"
    "Analyses the whole of INPUT.wav (8-, 16-, 24- or 32-bit PCM or 32-bit float, plain or\n"
    "WAVE_FORMAT_EXTENSIBLE, any number of channels): prints the strongest peaks of the averaged\n"
    "spectrum and writes two SVG plots. Without INPUT.wav: a built-in test signal at 8000 Hz.\n"
    "\n"
    "  --size N           frame length of the averaged spectrum, a power of two from 16 to 65536\n"
    "                     (default 8192, or the largest power of two that the signal holds)\n"
    "  --channel C        analyse channel C alone (0 is the first); by default the mean of all\n"
    "                     channels is analysed\n"
    "  --plot FILE        the averaged spectrum with its peaks (default analyser.svg)\n"
    "  --spectrogram FILE the spectrogram (default analyser_spectrogram.svg)\n"
    "  --help             this text\n";

static int usage(FILE* to, int code) {
    fputs(kUsage, to);
    return code;
}

/* The built-in signal: three sines and noise of about -90 dB per bin. */
static WavAudio testSignal(void) {
    static const double tones[3][2] = {{440.0, 1.0}, {1250.0, 0.5}, {3010.0, 0.1}};
    WavAudio s = {NULL, 4096, 1, 8000, WavFloat32};
    uint32_t seed = 2024u;
    int32_t n;
    int t;
    s.samples = malloc((size_t)s.frames * sizeof(float));
    for (n = 0; n < s.frames; ++n) {
        double v = 0.0;
        for (t = 0; t < 3; ++t) v += tones[t][1] * sin(2.0 * kPi * tones[t][0] * n / s.sampleRate);
        /* A linear congruential generator on unsigned arithmetic, which wraps modulo 2^32; the
           fixed seed repeats the same noise on every run. The upper 24 bits divided by 2^24 lie in
           [0, 1), so the noise added stays within 0.0005 of zero. */
        seed = seed * 1664525u + 1013904223u;
        s.samples[n] = (float)(v + 1e-3 * ((seed >> 8) / 16777216.0 - 0.5));
    }
    return s;
}

/* The signal analysed: one channel, or the mean of all of them. */
static float* analysedSignal(const WavAudio* audio, int32_t channel) {
    float* x = malloc((size_t)audio->frames * sizeof(float));
    int32_t i, c;
    if (!x) return NULL;
    for (i = 0; i < audio->frames; ++i) {
        double sum = 0.0;
        if (channel >= 0) {
            x[i] = wavChannel(audio, channel)[i];
            continue;
        }
        for (c = 0; c < audio->channels; ++c) sum += wavChannel(audio, c)[i];
        x[i] = (float)(sum / audio->channels);
    }
    return x;
}

/* count must not exceed MAX_PEAKS, the size of the local arrays that split the peaks into
   coordinates for the plot. */
static int plotSpectrum(const char* path, const float* levels, int32_t order, double rate, const Peak* peaks,
                        int count, int32_t frames) {
    const int32_t bins = (1 << order) / 2 + 1;
    double* x = malloc((size_t)bins * sizeof(double));
    double* y = malloc((size_t)bins * sizeof(double));
    double px[MAX_PEAKS], py[MAX_PEAKS];
    char title[120];
    int32_t k;
    int i, status;
    /* Bin k lies at k * rate / N: at 8000 Hz and order 12, bin 1 is at about 1.95 Hz and the last,
       2048, at 4000 Hz. */
    for (k = 0; k < bins; ++k) x[k] = k * rate / (1 << order), y[k] = levels[k];
    for (i = 0; i < count; ++i) px[i] = peaks[i].frequency, py[i] = peaks[i].level;
    snprintf(title, sizeof title, "Magnitude spectrum (Hann window, %d frames of %d averaged)", (int)frames,
             (int)(1 << order));
    {
        const PlotAxes axes = {title, "Frequency (Hz)", "Level (dB)", 0.0, rate / 2, -140.0, 10.0};
        const PlotSeries series[2] = {{x, y, (int)bins, "#1f5fa8", "spectrum", 0, 0},
                                      {px, py, count, "#c0392b", "strongest peaks", 0, 1}};
        status = svgPlot(path, &axes, series, 2);
    }
    free(x);
    free(y);
    return status;
}

/* Frames of about 32 ms, 256 to 4096 samples, at most MAX_COLUMNS of them over the signal. */
static int plotSpectrogram(const char* path, const float* x, int32_t length, double rate) {
    /* The frame doubles from 256 samples while the next size stays within 1.5 times 32 ms. At 8000
       Hz that limit is 384, so 256 remains; at 44100 Hz it is about 2117, which gives 2048. */
    int32_t order = 8, columns;
    float* levels;
    double top = -1e30;
    size_t k, cells;
    int status;
    while (order < 12 && (double)(1 << (order + 1)) <= 0.032 * rate * 1.5) ++order;
    /* One column per half frame: 4096 samples in frames of 256 give 32. A signal shorter than half
       a frame would give 0 and is raised to 1; above the cap the frames are spread further apart. */
    columns = length / ((1 << order) / 2);
    columns = columns < 1 ? 1 : columns > MAX_COLUMNS ? MAX_COLUMNS : columns;
    cells = (size_t)columns * (size_t)((1 << order) / 2 + 1);
    levels = malloc(cells * sizeof(float));
    if (!levels) return -1;
    spectrogram(x, length, order, columns, levels);
    for (k = 0; k < cells; ++k)
        if (levels[k] > top) top = levels[k];
    /* Rounds up to a multiple of 10 for the top of the colour scale, which spans 100 dB: a maximum
       of -23.4 dB gives a scale from -120 to -20. */
    top = 10.0 * ceil(top / 10.0);
    {
        const PlotAxes axes = {"Spectrogram", "Time (s)", "Frequency (Hz)", 0.0,
                               length / rate, 0.0,        rate / 2};
        status = svgHeatMap(path, &axes, levels, (int)columns, (1 << order) / 2 + 1, top - 100.0, top, "dB");
    }
    free(levels);
    return status;
}

int main(int argc, char** argv) {
    const char *input = NULL, *plotPath = "analyser.svg", *spectrogramPath = "analyser_spectrogram.svg";
    /* Both defaults mean "not given": size 0 lets the signal's length decide, and channel -1
       selects the mean. */
    long size = 0, channel = -1;
    WavAudio audio;
    Peak peaks[MAX_PEAKS];
    float *x, *levels;
    int32_t order = 4, frames;
    int count, i;

    for (i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        char* end;
        if (strcmp(arg, "--help") == 0) return usage(stdout, 0);
        if (strcmp(arg, "--size") == 0 || strcmp(arg, "--channel") == 0 || strcmp(arg, "--plot") == 0 ||
            strcmp(arg, "--spectrogram") == 0) {
            /* Steps on to the option's value, so the loop does not read it as an argument of its
               own; an option at the very end has none. */
            if (++i == argc) return usage(stderr, 2);
            if (strcmp(arg, "--plot") == 0) {
                plotPath = argv[i];
            } else if (strcmp(arg, "--spectrogram") == 0) {
                spectrogramPath = argv[i];
            } else if (strcmp(arg, "--size") == 0) {
                size = strtol(argv[i], &end, 10);
                /* *end rejects trailing text such as "512x". A power of two shares no bit with its
                   predecessor: 4096 & 4095 is 0, whereas 4100 & 4099 is not. */
                if (*end || size < 16 || size > 65536 || (size & (size - 1))) return usage(stderr, 2);
            } else {
                channel = strtol(argv[i], &end, 10);
                if (*end || channel < 0 || channel > 63) return usage(stderr, 2);
            }
        } else if (arg[0] == '-' || input) {
            return usage(stderr, 2);
        } else {
            input = arg;
        }
    }

    if (input) {
        if (wavRead(input, &audio) != 0) return 1;
    } else {
        audio = testSignal();
    }
    /* Known only once the file is read. Channels count from 0, so two channels allow 0 and 1, and
       the default -1 passes. */
    if (channel >= audio.channels) {
        fprintf(stderr, "%s has %d channels: no channel %ld\n", input ? input : "the test signal",
                (int)audio.channels, channel);
        return 1;
    }
    /* Order 4, where the search below starts, already needs 16 samples. */
    if (audio.frames < 16) {
        fprintf(stderr, "needs at least 16 samples\n");
        return 1;
    }
    x = analysedSignal(&audio, (int32_t)channel);
    /* A given size is a power of two, so the loop ends exactly on it; it may exceed the signal,
       which averagedSpectrum pads with zeros. Otherwise the largest power that fits is taken, up
       to 8192: the test signal's 4096 samples give order 12. */
    if (size) {
        while ((1L << order) < size) ++order;
    } else {
        while (order < 13 && (int32_t)1 << (order + 1) <= audio.frames) ++order;
    }

    levels = malloc((size_t)((1 << order) / 2 + 1) * sizeof(float));
    frames = averagedSpectrum(x, audio.frames, order, levels);
    /* Silence gives no peaks: all levels sit on the floor, and of equal neighbours the lower bin
       wins, down to bin 0, which is not a candidate. */
    count = findPeaks(levels, order, audio.sampleRate, peaks, MAX_PEAKS);

    printf("%s: %d frames at %d Hz, %d channel%s, %s\n", input ? input : "test signal", (int)audio.frames,
           (int)audio.sampleRate, (int)audio.channels, audio.channels > 1 ? "s" : "",
           wavEncodingName(audio.encoding));
    /* The second format has no conversion, and C ignores the surplus argument. */
    if (audio.channels > 1)
        printf(channel >= 0 ? "analysing channel %ld\n" : "analysing the mean of the channels\n", channel);
    printf("averaged over %d frames, FFT of %d points (%.3f Hz per bin)\n", (int)frames, 1 << order,
           (double)audio.sampleRate / (1 << order));
    printf("strongest peaks:\n");
    for (i = 0; i < count; ++i) printf("  %10.2f Hz  %7.2f dB\n", peaks[i].frequency, peaks[i].level);

    if (plotSpectrum(plotPath, levels, order, audio.sampleRate, peaks, count, frames) != 0) return 1;
    printf("plot: %s\n", plotPath);
    if (plotSpectrogram(spectrogramPath, x, audio.frames, audio.sampleRate) != 0) return 1;
    printf("spectrogram: %s\n", spectrogramPath);
    /* The samples in x serve the spectrogram too, so the buffers are released only after both
       plots. */
    free(levels);
    free(x);
    free(audio.samples);
    return 0;
}
