// Kernels of FIR block filtering: the scalar references, their SSE2, AVX2 and AVX-512 forms, and
// the run-time choice between them.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/cpu.h"

namespace vantorel {

// Moves d[0..len-2] one place towards the end (d[len-1] drops out) and stores the new sample in d[0].
void pushSample(float* d, int32_t len, const float* sample);

// The number of taps t[u], t[u+U], ... below N: the terms of polyphase branch u. Counted
// rather than stepped to, since u + U can pass the largest 32-bit value.
inline int32_t branchTerms(int32_t N, int32_t U, int32_t u) { return u < N ? (N - 1 - u) / U + 1 : 0; }

// Sum of t[u + k*U] * s[k*step] over k while u + k*U < N, the products added one
// at a time in increasing k from 0.0, rounded once to float. `s` is the newest
// sample; `step` walks towards older ones (+1 in the delay line, -1 in the input).
float sequentialSum(const float* t, int32_t N, int32_t U, int32_t u, const float* s, ptrdiff_t step);

// Outputs n and n+1 (xn = x + n) over coefficient pairs: each pair's two products are
// added to each other first, then to the output's sum; t[0] comes alone first when N is odd.
void pairedSums(const float* t, int32_t N, const float* xn, float* yn);

// The first count <= N outputs of a single-rate filter with N >= 2 taps, which reach into
// the history: each input in turn is pushed into the delay line d and the output summed
// from it; the delay line ends as those pushes leave it. The fast forms copy the history
// and the inputs into a window on the stack (when it fits) and sum from there.
// Whether the N - 1 history values and count inputs fit in the fast forms' stack window.
bool firstStretchFitsWindow(int32_t N, int32_t count);
using FirstStretchFn = void (*)(const float* t, int32_t N, float* d, const float* x, float* y, int32_t count);
void firstStretchReference(const float* t, int32_t N, float* d, const float* x, float* y, int32_t count);
void firstStretchSse2(const float* t, int32_t N, float* d, const float* x, float* y, int32_t count);
void firstStretchAvx2(const float* t, int32_t N, float* d, const float* x, float* y, int32_t count);
void firstStretchNeon(const float* t, int32_t N, float* d, const float* x, float* y, int32_t count);
void firstStretchSimd128(const float* t, int32_t N, float* d, const float* x, float* y, int32_t count);
void firstStretchAvx512(const float* t, int32_t N, float* d, const float* x, float* y, int32_t count);

// The paired outputs y[0..count-1] (count even) of a single-rate filter with N >= 2 taps,
// x the input at output 0 with at least N - 1 samples before it: pairedSums for each pair.
using PairedStretchFn = void (*)(const float* t, int32_t N, const float* x, float* y, int32_t count);
void pairedStretchReference(const float* t, int32_t N, const float* x, float* y, int32_t count);
void pairedStretchSse2(const float* t, int32_t N, const float* x, float* y, int32_t count);
void pairedStretchAvx2(const float* t, int32_t N, const float* x, float* y, int32_t count);
void pairedStretchNeon(const float* t, int32_t N, const float* x, float* y, int32_t count);
void pairedStretchSimd128(const float* t, int32_t N, const float* x, float* y, int32_t count);
void pairedStretchAvx512(const float* t, int32_t N, const float* x, float* y, int32_t count);

// y[j*yStep] = sequentialSum(t, N, U, u, x + j*xStep, -1) for j < count: multi-rate outputs
// of one polyphase branch u, their newest samples xStep apart in the input.
using StridedSumsFn = void (*)(const float* t, int32_t N, int32_t U, int32_t u, const float* x,
                               ptrdiff_t xStep, float* y, ptrdiff_t yStep, int64_t count);
void stridedSumsReference(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                          float* y, ptrdiff_t yStep, int64_t count);
void stridedSumsSse2(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                     float* y, ptrdiff_t yStep, int64_t count);
void stridedSumsAvx2(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                     float* y, ptrdiff_t yStep, int64_t count);
void stridedSumsNeon(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                     float* y, ptrdiff_t yStep, int64_t count);
void stridedSumsSimd128(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                        float* y, ptrdiff_t yStep, int64_t count);
void stridedSumsAvx512(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                       float* y, ptrdiff_t yStep, int64_t count);

// Four neighbouring multi-rate outputs side by side, over `count` periods: lane m has the
// polyphase branch u[m] < U and, in period j, its newest sample at x + newest[m] + j*xStep,
// and is stored at y[m + j*yStep]; lanes from `full` on have one period less. That is
// stridedSumsReference for each lane. The input may be read from x - back on (back at least
// the oldest sample a lane takes in period 0). The fast form needs newest[] nondecreasing
// from 0 with newest[3] <= 3, and xStep >= 3.
using GroupSumsFn = void (*)(const float* t, int32_t N, int32_t U, const int32_t* u, const int32_t* newest,
                             const float* x, ptrdiff_t back, ptrdiff_t xStep, float* y, ptrdiff_t yStep,
                             int64_t count, int32_t full);
void groupSumsReference(const float* t, int32_t N, int32_t U, const int32_t* u, const int32_t* newest,
                        const float* x, ptrdiff_t back, ptrdiff_t xStep, float* y, ptrdiff_t yStep,
                        int64_t count, int32_t full);
void groupSumsAvx2(const float* t, int32_t N, int32_t U, const int32_t* u, const int32_t* newest,
                   const float* x, ptrdiff_t back, ptrdiff_t xStep, float* y, ptrdiff_t yStep, int64_t count,
                   int32_t full);

struct FirKernels {
    FirstStretchFn firstStretch;
    PairedStretchFn pairedStretch;
    StridedSumsFn stridedSums;
    GroupSumsFn groupSums;  // null where no fast form exists: lanes go branch by branch
};

// The kernels zelsbFirl runs: chosen on first use from the CPU (the widest of Avx512, Avx2 and
// Sse2 it has).
const FirKernels& firKernels();

// Makes zelsbFirl run the given variant from now on (tests use it to force each one);
// Avx2 must only be chosen where cpuHasAvx2(), Avx512 where cpuHasAvx512().
void setFirKernels(Isa isa);

}  // namespace vantorel
