/* Times the calls that the Node benchmark compares, linked directly to the library, so that
 * one source built natively and for WebAssembly (run under Node) measures both builds on
 * the same calls: the real FFT round trip at orders 8 to 16, a biquad cascade of 4 sections
 * and a 64-tap FIR filter on blocks of 4096 samples.
 *   kernel_time [SAMPLES]   prints "name size median-ns-per-call" per line */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "timing.h"
#include "vantorel.h"

enum { kBlock = 4096 };

typedef struct Job {
    int order;
    float *a, *b;
    FirTapState firTaps;
    FirDelayState firDelay;
    IirState iirState;
} Job;

static void runFft(void* job, long reps) {
    Job* j = (Job*)job;
    long r;
    for (r = 0; r < reps; ++r) {
        zelsRealFft(j->a, j->order, FftForward);
        zelsCcsFft(j->a, j->order, FftInverse);
    }
}

static void runFir(void* job, long reps) {
    Job* j = (Job*)job;
    long r;
    for (r = 0; r < reps; ++r) zelsbFirl(&j->firTaps, &j->firDelay, j->a, j->b, kBlock);
}

static void runBiquad(void* job, long reps) {
    Job* j = (Job*)job;
    long r;
    for (r = 0; r < reps; ++r) zelsbIir(&j->iirState, j->a, j->b, kBlock);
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
