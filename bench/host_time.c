/* Times a few calls through the loaded module, as a host application makes them: FFT round
 * trips, single-rate FIR, a biquad cascade and the square root. Built for Linux and for
 * 32-bit Windows (run under Wine) from this one source, so the two modules meet the same calls.
 *   host_time MODULE [SAMPLES]   prints "name size median-ns-per-call" per line */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host.h"
#include "timing.h"
#include "vantorel.h"

/* Loads the module named on the command line, looks up its entry points by name into file-level
   function pointers, and times four workloads through them. main fills a Job and passes it with a
   run function to medianNs, which calls that function back with a repetition count and returns the
   median to print. The pointers must be set before a run function is called, and the Job's buffers
   must stay allocated until its timing ends. */
typedef void(VANTOREL_CALL* FftFn)(float*, int32_t, int32_t);
typedef void(VANTOREL_CALL* FirInitFn)(float*, int32_t, FirTapState*);
typedef void(VANTOREL_CALL* FirInitDlylFn)(const FirTapState*, float*, FirDelayState*);
typedef void(VANTOREL_CALL* FirSetDlylFn)(const FirTapState*, const float*, FirDelayState*);
typedef void(VANTOREL_CALL* FirFn)(const FirTapState*, FirDelayState*, const float*, float*, int32_t);
typedef void(VANTOREL_CALL* IirInitBqFn)(int32_t, const float*, int32_t, IirState*);
typedef int32_t(VANTOREL_CALL* IirFn)(IirState*, const float*, float*, int32_t);
typedef int32_t(VANTOREL_CALL* IirFreeFn)(IirState*);
typedef void(VANTOREL_CALL* SqrtFn)(float*, int32_t);

static FftFn realFft, ccsFft;
static FirInitFn firInit;
static FirInitDlylFn firInitDlyl;
static FirSetDlylFn firSetDlyl;
static FirFn firl;
static IirInitBqFn iirInitBq;
static IirFn iir;
static IirFreeFn iirFree;
static SqrtFn sqrt1;

/* One call of each kind on prepared data; `work` runs it `reps` times. */
typedef struct Job {
    const char* name;
    /* The FFT order in runFft but an element count in runSqrt; runFir and runIir use a fixed 4096
       instead. */
    int size;
    float *a, *b;
    FirTapState firTaps;
    FirDelayState firDelay;
    IirState iirState;
} Job;

/* Both transforms work in place on j->a, so each repetition starts from the previous one's result,
   and the reported time covers the pair. */
static void runFft(void* job, long reps) {
    Job* j = (Job*)job;
    long r;
    for (r = 0; r < reps; ++r) {
        realFft(j->a, j->size, FftForward);
        ccsFft(j->a, j->size, FftInverse);
    }
}

static void runFir(void* job, long reps) {
    Job* j = (Job*)job;
    long r;
    for (r = 0; r < reps; ++r) firl(&j->firTaps, &j->firDelay, j->a, j->b, 4096);
}

static void runIir(void* job, long reps) {
    Job* j = (Job*)job;
    long r;
    for (r = 0; r < reps; ++r) iir(&j->iirState, j->a, j->b, 4096);
}

/* Repeated roots of the starting values, about 1 to 3, approach 1, so the input stays positive
   however many repetitions run in place. */
static void runSqrt(void* job, long reps) {
    Job* j = (Job*)job;
    long r;
    for (r = 0; r < reps; ++r) sqrt1(j->a, j->size);
}

static float* filled(int n, float lo) {
    float* v = (float*)malloc(sizeof(float) * (size_t)n);
    int i;
    for (i = 0; i < n; ++i) v[i] = lo + uniform();
    return v;
}

int main(int argc, char** argv) {
    int failures = 0, samples = argc > 2 ? atoi(argv[2]) : 21, i;
    static const int fftOrders[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    Handle h;
    Job j;
    float taps[64], bq[24];
    /* atoi gives 0 for text that is no number, which the lower bound rejects; 101 is the size of
       the array in medianNs. */
    if (argc < 2 || samples < 1 || samples > 101) {
        fprintf(stderr, "usage: host_time MODULE [SAMPLES 1..101]\n");
        return 2;
    }
    h = openModule(argv[1]);
    if (!h) {
        fprintf(stderr, "cannot load %s\n", argv[1]);
        return 2;
    }
    realFft = (FftFn)resolve(h, "zelsRealFft", 18, &failures);
    ccsFft = (FftFn)resolve(h, "zelsCcsFft", 7, &failures);
    firInit = (FirInitFn)resolve(h, "zelsFirlInit", 9, &failures);
    firInitDlyl = (FirInitDlylFn)resolve(h, "zelsFirlInitDlyl", 10, &failures);
    firSetDlyl = (FirSetDlylFn)resolve(h, "zelsFirlSetDlyl", 11, &failures);
    firl = (FirFn)resolve(h, "zelsbFirl", 21, &failures);
    iirInitBq = (IirInitBqFn)resolve(h, "zelsIirInitBq", 14, &failures);
    iir = (IirFn)resolve(h, "zelsbIir", 22, &failures);
    iirFree = (IirFreeFn)resolve(h, "zelIirFree", 1, &failures);
    sqrt1 = (SqrtFn)resolve(h, "zelsbSqrt1", 26, &failures);
    if (failures) return 2;

    memset(&j, 0, sizeof j);
    for (i = 0; i < (int)(sizeof fftOrders / sizeof fftOrders[0]); ++i) {
        j.size = fftOrders[i];
        /* Two floats beyond the 2^order samples make room for N/2 + 1 complex bins: 66 floats for
           order 6. */
        j.a = filled((1 << j.size) + 2, 0.0f);
        printf("fft_roundtrip %d %.1f\n", j.size, medianNs(runFft, &j, samples));
        free(j.a);
    }

    /* Dividing by 64 keeps the sum of the taps' magnitudes at 1 or below, which bounds the output
       by the input's peak. */
    for (i = 0; i < 64; ++i) taps[i] = uniform() / 64.0f;
    j.a = filled(4096, 0.0f);
    /* The last 64 floats, behind the 4096 outputs, are the FIR delay line, one per tap. */
    j.b = filled(4096 + 64, 0.0f);
    firInit(taps, 64, &j.firTaps);
    firInitDlyl(&j.firTaps, j.b + 4096, &j.firDelay);
    firSetDlyl(&j.firTaps, NULL, &j.firDelay);
    printf("fir_single 64 %.1f\n", medianNs(runFir, &j, samples));

    /* Four sections of poles at radius 0.9 and 0.5, unit leading coefficients. */
    for (i = 0; i < 4; ++i) {
        const float r = i % 2 ? 0.5f : 0.9f;
        float* c = bq + 6 * i;
        /* The order is b0 b1 b2 a0 a1 a2: r = 0.9 gives a1 = -0.9 and a2 = 0.405. */
        c[0] = 0.25f, c[1] = 0.5f, c[2] = 0.25f, c[3] = 1.0f, c[4] = -r, c[5] = r * r / 2;
    }
    iirInitBq(IirTypeDirect, bq, 4, &j.iirState);
    printf("biquad 4 %.1f\n", medianNs(runIir, &j, samples));
    iirFree(&j.iirState);
    free(j.a);
    free(j.b);

    j.size = 4096;
    j.a = filled(j.size, 2.0f);
    printf("sqrt %d %.1f\n", j.size, medianNs(runSqrt, &j, samples));
    free(j.a);
    return 0;
}
