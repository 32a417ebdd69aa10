/* The timing loop that bench/host_time.c and bench/kernel_time.c share: a monotonic clock,
 * the test signal's generator and the median of batches of one call. */
#ifndef VANTOREL_BENCH_TIMING_H
#define VANTOREL_BENCH_TIMING_H

#include <stdint.h>
#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>
static double nowNs(void) {
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return (double)t.QuadPart * 1e9 / (double)f.QuadPart;
}
#else
#include <time.h>
static double nowNs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}
#endif

/* Uniform values in [-1, 1) from a fixed xorshift sequence: the same data on every build. */
static uint32_t rngState = 2463534242u;
static float uniform(void) {
    rngState ^= rngState << 13;
    rngState ^= rngState >> 17;
    rngState ^= rngState << 5;
    return (float)(rngState / 4294967296.0 * 2.0 - 1.0);
}

static int compareDoubles(const void* x, const void* y) {
    const double a = *(const double*)x, b = *(const double*)y;
    return (a > b) - (a < b);
}

/* Runs the call `reps` times on the prepared data `job`. */
typedef void (*TimedWork)(void* job, long reps);

/* Median over `samples` (at most 101) timings of batches sized to take about a millisecond
 * each, after about 50 ms of the same work so that clocks and caches have settled. */
static double medianNs(TimedWork work, void* job, int samples) {
    double times[101], t0;
    long reps = 1;
    int s;
    work(job, 1);
    for (;;) {
        t0 = nowNs();
        work(job, reps);
        if (nowNs() - t0 > 1e6 || reps > (1L << 24)) break;
        reps *= 2;
    }
    for (t0 = nowNs(); nowNs() - t0 < 5e7;) work(job, reps);
    for (s = 0; s < samples; ++s) {
        t0 = nowNs();
        work(job, reps);
        times[s] = (nowNs() - t0) / (double)reps;
    }
    qsort(times, (size_t)samples, sizeof times[0], compareDoubles);
    return times[samples / 2];
}

#endif
