/* A host program that filters and resamples through the built module, knowing
 * nothing of the library but its header, and checks the results against its own
 * references: a direct convolution in long double for single-rate filtering, a
 * polyphase resampler for the multi-rate mode, and plain index arithmetic for
 * up- and down-sampling. Random taps and signals, one block and random splits.
 *   fir_host MODULE    exit 0 when every check holds, 2 otherwise */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "host.h"
#include "vantorel.h"

typedef void(VANTOREL_CALL* FirlInitFn)(float*, int32_t, FirTapState*);
typedef void(VANTOREL_CALL* FirlInitDlylFn)(const FirTapState*, float*, FirDelayState*);
typedef void(VANTOREL_CALL* FirlSetDlylFn)(const FirTapState*, const float*, FirDelayState*);
typedef void(VANTOREL_CALL* FirlFn)(const FirTapState*, FirDelayState*, const float*, float*, int32_t);
typedef void(VANTOREL_CALL* UpSampleFn)(const float*, int32_t, float*, int32_t*, int32_t, const int32_t*);
typedef void(VANTOREL_CALL* DownSampleFn)(const float*, int32_t, float*, int32_t*, int32_t, int32_t*);

static FirlInitFn firlInit;
static FirlInitDlylFn firlInitDlyl;
static FirlSetDlylFn firlSetDlyl;
static FirlFn firl;
static UpSampleFn upSample;
static DownSampleFn downSample;

static int failures = 0;

#define MAX_TAPS 64
#define MAX_SIGNAL 4096

static void fail(const char* what, long where) {
    if (failures < 20) fprintf(stderr, "%s at %ld\n", what, where);
    ++failures;
}

/* xorshift32: the host's own random numbers. */
static uint32_t rngState = 0x9E3779B9u;
static uint32_t nextRandom(void) {
    rngState ^= rngState << 13;
    rngState ^= rngState >> 17;
    rngState ^= rngState << 5;
    return rngState;
}
static int randomBelow(int n) { return (int)(nextRandom() % (uint32_t)n); }
static float randomSample(void) { return (float)((double)nextRandom() / 4294967296.0 * 2.0 - 1.0); }

/* Runs `numIn` inputs through the filter in calls of random whole-period counts
 * (or one call when maxPeriods is 0); returns the number of outputs. */
static long runInBlocks(FirTapState* tap, FirDelayState* dly, const float* in, long numIn, int perIter,
                        int outPerIter, int maxPeriods, float* out) {
    long at = 0, written = 0;
    while (at < numIn) {
        long periods = (numIn - at) / perIter;
        if (maxPeriods > 0) {
            long p = 1 + randomBelow(maxPeriods);
            if (p < periods) periods = p;
        }
        firl(tap, dly, in + at, out + written, (int32_t)periods);
        at += periods * perIter;
        written += periods * outPerIter;
    }
    return written;
}

/* Single-rate filtering against a direct convolution in long double: each output must lie
 * within half an ulp of float plus what a double sum of N products may lose. */
static double checkSingleRate(void) {
    static float taps[MAX_TAPS], signal[MAX_TAPS + MAX_SIGNAL], line[MAX_TAPS], out[MAX_SIGNAL];
    double worstUlps = 0;
    int trial, split;
    for (trial = 0; trial < 40; ++trial) {
        const int N = 1 + randomBelow(MAX_TAPS);
        const long length = 200 + randomBelow(800);
        const float* in = signal + (N - 1);
        long n;
        int k;
        for (k = 0; k < N; ++k) taps[k] = randomSample();
        for (n = 0; n < length + N - 1; ++n) signal[n] = randomSample();
        for (split = 0; split < 4; ++split) {
            FirTapState tap;
            FirDelayState dly;
            firlInit(taps, N, &tap);
            firlInitDlyl(&tap, line, &dly);
            firlSetDlyl(&tap, signal, &dly); /* the N - 1 samples before the block, oldest first */
            runInBlocks(&tap, &dly, in, length, 1, 1, split == 0 ? 0 : 2 * N + 3, out);
            for (n = 0; n < length; ++n) {
                long double exact = 0, magnitude = 0;
                double err, ulp;
                for (k = 0; k < N; ++k) {
                    exact += (long double)taps[k] * in[n - k];
                    magnitude += fabsl((long double)taps[k] * in[n - k]);
                }
                err = (double)fabsl((long double)out[n] - exact);
                if (err > ldexp((double)fabsl(exact), -24) + N * ldexp((double)magnitude, -51))
                    fail("single-rate output off the convolution", n);
                ulp = ldexp(1.0, ilogb((double)exact) - 23);
                if (exact != 0 && err / ulp > worstUlps) worstUlps = err / ulp;
            }
        }
    }
    return worstUlps;
}

/* An independent polyphase resampler: the taps split into U branches; input q arrives at fine
 * time Pu + q*U, and every output due before the next input comes from the branch given by its
 * distance from that arrival, over the newest inputs. x[0 .. M-1] is the history, oldest first. */
static long polyphase(const float* t, int N, int U, int Pu, int D, int Pd, const float* x, int M, long numIn,
                      float* y) {
    const long total = numIn / D * U;
    long i = 0, next = Pd, q;
    for (q = -1; i < total; ++q) {
        const long arrival = Pu + q * U;
        while (i < total && next < arrival + U) {
            double acc = 0.0;
            long j, k;
            for (j = next - arrival, k = q; j < N; j += U, --k) acc = acc + (double)t[j] * x[M + k];
            y[i++] = (float)acc;
            next += D;
        }
    }
    return total;
}

static void checkMultiRate(void) {
    static float taps[MAX_TAPS], signal[MAX_TAPS + MAX_SIGNAL], line[MAX_TAPS];
    static float out[16 * MAX_SIGNAL], want[16 * MAX_SIGNAL];
    int trial, split;
    for (trial = 0; trial < 60; ++trial) {
        const int N = 1 + randomBelow(MAX_TAPS), U = 1 + randomBelow(8), D = 1 + randomBelow(8);
        const int Pu = randomBelow(U), Pd = randomBelow(D), M = (N + U - 1) / U;
        const long numIn = (long)D * (1 + randomBelow(300 / D + 1));
        long n, count;
        int k;
        for (k = 0; k < N; ++k) taps[k] = randomSample();
        for (n = 0; n < M + numIn; ++n) signal[n] = randomSample();
        count = polyphase(taps, N, U, Pu, D, Pd, signal, M, numIn, want);
        for (split = 0; split < 3; ++split) {
            FirTapState tap;
            FirDelayState dly;
            firlInit(taps, N, &tap);
            tap.upFactor = U;
            tap.upPhase = Pu;
            tap.downFactor = D;
            tap.downPhase = Pd;
            tap.multiRate = 1;
            firlInitDlyl(&tap, line, &dly);
            if (dly.delayLen != M) fail("multi-rate delay length", N);
            firlSetDlyl(&tap, signal, &dly);
            if (runInBlocks(&tap, &dly, signal + M, numIn, D, U, split == 0 ? 0 : 5, out) != count)
                fail("multi-rate output count", trial);
            for (n = 0; n < count; ++n)
                if (bitsOf(out[n]) != bitsOf(want[n]))
                    fail("multi-rate output differs from the resampler", n);
        }
    }
}

static void setBits(float* f, uint32_t b) { memcpy(f, &b, 4); }

/* Up-sampling block by block equals up-sampling the whole signal; down-sampling block by block
 * with the phase carried gives signal[p], signal[p+F], ... exactly, and undoes up-sampling. */
static void checkSampling(void) {
    static float signal[MAX_SIGNAL], whole[8 * MAX_SIGNAL], pieces[8 * MAX_SIGNAL], down[8 * MAX_SIGNAL];
    int trial;
    for (trial = 0; trial < 60; ++trial) {
        const int32_t F = 1 + randomBelow(8), p0 = randomBelow(F), length = 1 + randomBelow(1000);
        int32_t dstLen = -1, upPhase = p0, phase = p0, count = 0, n, at;
        for (n = 0; n < length; ++n) signal[n] = randomSample();
        setBits(&signal[randomBelow(length)], 0x80000000u); /* -0.0 */
        setBits(&signal[randomBelow(length)], 0x7FA00001u); /* a signalling NaN */
        setBits(&signal[randomBelow(length)], 0xFFC12345u); /* a quiet NaN with payload */

        upSample(signal, length, whole, &dstLen, F, &upPhase);
        if (dstLen != length * F || upPhase != p0) fail("up-sampling count or phase", trial);
        for (n = 0; n < length * F; ++n)
            if (bitsOf(whole[n]) != (n % F == p0 ? bitsOf(signal[n / F]) : 0u)) fail("up-sampled sample", n);

        for (at = 0; at < length;) {
            int32_t chunk = 1 + randomBelow(3 * F + 2);
            if (chunk > length - at) chunk = length - at;
            upSample(signal + at, chunk, pieces + (long)at * F, &dstLen, F, &upPhase);
            downSample(signal + at, chunk, down + count, &dstLen, F, &phase);
            count += dstLen;
            at += chunk;
        }
        for (n = 0; n < length * F; ++n)
            if (bitsOf(pieces[n]) != bitsOf(whole[n])) fail("up-sampled blocks differ from one call", n);
        if (count != (length - p0 + F - 1) / F) fail("down-sampled count", trial);
        for (n = 0; n < count; ++n)
            if (bitsOf(down[n]) != bitsOf(signal[p0 + n * F])) fail("down-sampled sample", n);
        if (phase != (F == 1 ? p0 : p0 + count * F - length)) fail("carried phase", trial);

        /* Down-sampling in place with the same phase undoes the up-sampling. */
        phase = p0;
        downSample(whole, length * F, whole, &dstLen, F, &phase);
        if (dstLen != length) fail("round trip count", trial);
        for (n = 0; n < length; ++n)
            if (bitsOf(whole[n]) != bitsOf(signal[n])) fail("round trip sample", n);
    }
}

int main(int argc, char** argv) {
    Handle h;
    double worstUlps;
    if (argc < 2) {
        fprintf(stderr, "usage: fir_host MODULE\n");
        return 2;
    }
    h = openModule(argv[1]);
    if (!h) {
        fprintf(stderr, "cannot load %s\n", argv[1]);
        return 2;
    }
    firlInit = (FirlInitFn)resolve(h, "zelsFirlInit", 9, &failures);
    firlInitDlyl = (FirlInitDlylFn)resolve(h, "zelsFirlInitDlyl", 10, &failures);
    firlSetDlyl = (FirlSetDlylFn)resolve(h, "zelsFirlSetDlyl", 11, &failures);
    resolve(h, "zelsFirlSetTaps", 12, &failures);
    upSample = (UpSampleFn)resolve(h, "zelsUpSample", 19, &failures);
    firl = (FirlFn)resolve(h, "zelsbFirl", 21, &failures);
    downSample = (DownSampleFn)resolve(h, "zelsDownSample", 8, &failures);
    if (failures) return 2;

    worstUlps = checkSingleRate();
    checkMultiRate();
    checkSampling();
    if (failures) {
        fprintf(stderr, "fir_host: %d checks failed\n", failures);
        return 2;
    }
    printf(
        "fir_host: single-rate within %.6f ulp of the long double convolution; multi-rate equal to the "
        "polyphase resampler; resampled blocks carry their phase\n",
        worstUlps);
    return 0;
}
