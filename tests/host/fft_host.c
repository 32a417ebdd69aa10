/* A host program that knows the library only by its header: it loads the module given
 * on the command line, transforms random signals of every order from 0 to 20 with
 * zelsRealFft into the CCS layout and back with zelsCcsFft, and compares both with a
 * long double FFT of its own. One line per order gives the rms relative errors.
 *   fft_host MODULE   exit 0 when every error is within its bound, 2 otherwise */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host.h"
#include "vantorel.h"

typedef void(VANTOREL_CALL* FftFn)(float*, int32_t, int32_t);

#define MAX_ORDER 20
static const long double kTwoPi = 6.283185307179586476925286766559L;
static const double kEps = 5.9604644775390625e-08; /* 2^-24, half a float ulp at 1 */

/* Uniform floats in [-1, 1) from a fixed xorshift sequence. */
static uint32_t state = 2463534242u;
static float nextSample(void) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (float)((state >> 8) * (1.0 / 8388608.0) - 1.0);
}

/* X[k] = sum x[m] e^(-2 pi i mk/n) in place: bit-reversed copy, then radix-2 stages
 * with every root evaluated by cosl and sinl. */
static void longDoubleFft(long double* re, long double* im, size_t n) {
    size_t i, j, len, bitsCount = 0;
    while (((size_t)1 << bitsCount) < n) ++bitsCount;
    for (i = 0; i < n; ++i) {
        size_t r = 0, b;
        for (b = 0; b < bitsCount; ++b) r |= ((i >> b) & 1) << (bitsCount - 1 - b);
        if (r > i) {
            long double t = re[i];
            re[i] = re[r];
            re[r] = t;
            t = im[i];
            im[i] = im[r];
            im[r] = t;
        }
    }
    for (len = 2; len <= n; len *= 2) {
        const size_t half = len / 2;
        for (j = 0; j < half; ++j) {
            const long double angle = kTwoPi * (long double)j / (long double)len;
            const long double wr = cosl(angle), wi = -sinl(angle);
            for (i = j; i < n; i += len) {
                const long double tr = wr * re[i + half] - wi * im[i + half];
                const long double ti = wr * im[i + half] + wi * re[i + half];
                re[i + half] = re[i] - tr;
                im[i + half] = im[i] - ti;
                re[i] += tr;
                im[i] += ti;
            }
        }
    }
}

static double rmsRelative(const float* got, const long double* want, size_t count) {
    long double err = 0.0L, norm = 0.0L;
    size_t i;
    for (i = 0; i < count; ++i) {
        const long double d = (long double)got[i] - want[i];
        err += d * d;
        norm += want[i] * want[i];
    }
    return (double)sqrtl(err / norm);
}

int main(int argc, char** argv) {
    const size_t maxN = (size_t)1 << MAX_ORDER;
    float* buf = malloc((maxN + 2) * sizeof *buf);
    float* x = malloc(maxN * sizeof *x);
    long double* re = malloc(maxN * sizeof *re);
    long double* im = malloc(maxN * sizeof *im);
    long double* ccs = malloc((maxN + 2) * sizeof *ccs);
    long double* signal = malloc(maxN * sizeof *signal);
    int order, failures = 0;
    Handle h;
    FftFn realFft, ccsFft;

    if (argc < 2) {
        fprintf(stderr, "usage: fft_host MODULE\n");
        return 2;
    }
    if (!buf || !x || !re || !im || !ccs || !signal) {
        fprintf(stderr, "out of memory\n");
        return 2;
    }
    h = openModule(argv[1]);
    if (!h) {
        fprintf(stderr, "cannot load %s\n", argv[1]);
        return 2;
    }
    realFft = (FftFn)resolve(h, "zelsRealFft", 18, &failures);
    ccsFft = (FftFn)resolve(h, "zelsCcsFft", 7, &failures);
    if (!realFft || !ccsFft) {
        fprintf(stderr, "zelsRealFft or zelsCcsFft not exported\n");
        return 2;
    }

    printf("order        N   spectrum rms   round trip rms   bound\n");
    for (order = 0; order <= MAX_ORDER; ++order) {
        const size_t N = (size_t)1 << order;
        const size_t ccsCount = order == 0 ? 2 : N + 2;
        const double bound = kEps * (2.0 + 0.5 * order);
        double spectrumErr, signalErr;
        size_t i;
        for (i = 0; i < N; ++i) {
            x[i] = nextSample();
            re[i] = x[i];
            im[i] = 0.0L;
            signal[i] = x[i];
        }
        longDoubleFft(re, im, N);
        for (i = 0; i <= N / 2; ++i) {
            ccs[2 * i] = re[i];
            ccs[2 * i + 1] = (i == 0 || 2 * i == N) ? 0.0L : im[i];
        }

        memcpy(buf, x, N * sizeof *buf);
        realFft(buf, order, FftForward);
        spectrumErr = rmsRelative(buf, ccs, ccsCount);
        if (buf[1] != 0.0f || (order > 0 && buf[N + 1] != 0.0f)) {
            fprintf(stderr, "order %d: imaginary parts of bins 0 and N/2 are not 0\n", order);
            ++failures;
        }
        ccsFft(buf, order, FftInverse);
        signalErr = rmsRelative(buf, signal, N);

        printf("%5d %8lu   %.3e      %.3e        %.3e%s\n", order, (unsigned long)N, spectrumErr, signalErr,
               bound, spectrumErr <= bound && signalErr <= bound ? "" : "   FAILED");
        if (!(spectrumErr <= bound && signalErr <= bound)) ++failures;
    }
    realFft(NULL, MAX_ORDER, FftFreeTables);
    ccsFft(NULL, MAX_ORDER, FftFreeTables);
    free(buf);
    free(x);
    free(re);
    free(im);
    free(ccs);
    free(signal);
    return failures ? 2 : 0;
}
