/* Times the calls that the Node benchmark compares, linked directly to the library, so that
 * one source built natively and for WebAssembly (run under Node) measures both builds on
 * the same calls: the real FFT round trip at orders 8 to 16, a biquad cascade of 4 sections
 * and a 64-tap FIR filter on blocks of 4096 samples.
 *   kernel_time [SAMPLES]   prints "name size median-ns-per-call" per line */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "vantorel.h"

static double nowNs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

static uint32_t rngState = 2463534242u;
static float uniform(void) {
    rngState ^= rngState << 13;
    rngState ^= rngState >> 17;
    rngState ^= rngState << 5;
    return (float)(rngState / 4294967296.0 * 2.0 - 1.0);
}

enum { kBlock = 4096 };

typedef struct Job {
    int order;
    float *a, *b;
    FirTapState firTaps;
    FirDelayState firDelay;
    IirState iirState;
} Job;

static void runFft(Job* j, long reps) {
    long r;
    for (r = 0; r < reps; ++r) {
        zelsRealFft(j->a, j->order, FftForward);
        zelsCcsFft(j->a, j->order, FftInverse);
    }
}

static void runFir(Job* j, long reps) {
    long r;
    for (r = 0; r < reps; ++r) zelsbFirl(&j->firTaps, &j->firDelay, j->a, j->b, kBlock);
}

static void runBiquad(Job* j, long reps) {
    long r;
    for (r = 0; r < reps; ++r) zelsbIir(&j->iirState, j->a, j->b, kBlock);
}

static int compareDoubles(const void* x, const void* y) {
    const double a = *(const double*)x, b = *(const double*)y;
    return (a > b) - (a < b);
}

/* Median over `samples` timings of batches sized to take about a millisecond each, after
 * about 50 ms of the same work. */
static double medianNs(void (*work)(Job*, long), Job* j, int samples) {
    double times[101], t0;
    long reps = 1;
    int s;
    work(j, 1);
    for (;;) {
        t0 = nowNs();
        work(j, reps);
        if (nowNs() - t0 > 1e6 || reps > (1L << 24)) break;
        reps *= 2;
    }
    for (t0 = nowNs(); nowNs() - t0 < 5e7;) work(j, reps);
    for (s = 0; s < samples; ++s) {
        t0 = nowNs();
        work(j, reps);
        times[s] = (nowNs() - t0) / (double)reps;
    }
    qsort(times, (size_t)samples, sizeof times[0], compareDoubles);
    return times[samples / 2];
}

static float* filled(int n) {
    float* v = (float*)malloc(sizeof(float) * (size_t)n);
    int i;
    for (i = 0; i < n; ++i) v[i] = uniform();
    return v;
}

int main(int argc, char** argv) {
    const int samples = argc > 1 ? atoi(argv[1]) : 21;
    float taps[64], bq[24];
    Job j;
    int i;
    if (samples < 1 || samples > 101) {
        fprintf(stderr, "usage: kernel_time [SAMPLES 1..101]\n");
        return 2;
    }
    memset(&j, 0, sizeof j);
    for (j.order = 8; j.order <= 16; ++j.order) {
        j.a = filled((1 << j.order) + 2);
        printf("fft_roundtrip %d %.1f\n", j.order, medianNs(runFft, &j, samples));
        free(j.a);
    }

    j.a = filled(kBlock);
    j.b = filled(kBlock + 64);
    for (i = 0; i < 64; ++i) taps[i] = uniform() / 64.0f;
    zelsFirlInit(taps, 64, &j.firTaps);
    zelsFirlInitDlyl(&j.firTaps, j.b + kBlock, &j.firDelay);
    zelsFirlSetDlyl(&j.firTaps, NULL, &j.firDelay);
    printf("fir 64 %.1f\n", medianNs(runFir, &j, samples));

    /* The sections of bench/node/bench.mjs: poles at radius 0.9 and 0.5. */
    for (i = 0; i < 4; ++i) {
        const float r = i % 2 ? 0.5f : 0.9f;
        float* c = bq + 6 * i;
        c[0] = 0.25f, c[1] = 0.5f, c[2] = 0.25f, c[3] = 1.0f, c[4] = -r, c[5] = r * r / 2;
    }
    zelsIirInitBq(IirTypeDirect, bq, 4, &j.iirState);
    printf("biquad 4 %.1f\n", medianNs(runBiquad, &j, samples));
    zelIirFree(&j.iirState);
    free(j.a);
    free(j.b);
    return 0;
}
