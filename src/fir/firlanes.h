// The FIR kernels written once against a set of double lanes (`Ln`): independent outputs
// side by side, each lane doing the reference arithmetic with one rounding to float at
// its store. Included by each instruction-set unit, which supplies its lanes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "fir/firkern.h"

namespace vantorel {

namespace {

// A set of lanes offers: V, a vector of kLanes doubles; zero, set1, and add and mul per
// lane with the first operand's NaN winning;
// load(p) of kLanes consecutive floats and load(p, step) of floats step apart, widened to
// double; store(p, v) and store(p, step, v), each lane rounded once to float.

// Outputs y[0 .. B*kLanes-1]: lane m sums t[0]*x[m] alone first when N is odd, then
// (t[k]*x[m-k] + t[k+1]*x[m-k-1]) for each coefficient pair.
template <class Ln, int B>
inline void pairedLanes(const float* t, int32_t N, const float* x, float* y) {
    constexpr int W = Ln::kLanes;
    typename Ln::V acc[B];
    int32_t k = 0;
    if (N % 2 != 0) {
        const auto t0 = Ln::set1(t[0]);
#pragma GCC unroll 8
        for (int b = 0; b < B; ++b) acc[b] = Ln::mul(t0, Ln::load(x + W * b));
        k = 1;
    } else {
#pragma GCC unroll 8
        for (int b = 0; b < B; ++b) acc[b] = Ln::zero();
    }
    for (; k < N; k += 2) {
        const auto tk = Ln::set1(t[k]), tk1 = Ln::set1(t[k + 1]);
        const float* xk = x - k;
#pragma GCC unroll 8
        for (int b = 0; b < B; ++b) {
            const auto pair =
                Ln::add(Ln::mul(tk, Ln::load(xk + W * b)), Ln::mul(tk1, Ln::load(xk + W * b - 1)));
            acc[b] = Ln::add(acc[b], pair);
        }
    }
#pragma GCC unroll 8
    for (int b = 0; b < B; ++b) Ln::store(y + W * b, acc[b]);
}

// Outputs y[j*yStep], j < B*kLanes, of sequential sums over t[u], t[u+U], ... from
// x + j*xStep backwards.
template <class Ln, int B>
inline void stridedLanes(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                         float* y, ptrdiff_t yStep) {
    constexpr int W = Ln::kLanes;
    typename Ln::V acc[B];
#pragma GCC unroll 8
    for (int b = 0; b < B; ++b) acc[b] = Ln::zero();
    const int32_t terms = branchTerms(N, U, u);
    for (int32_t k = 0; k < terms; ++k, --x) {
        const auto tj = Ln::set1(t[u + ptrdiff_t{k} * U]);
#pragma GCC unroll 8
        for (int b = 0; b < B; ++b) acc[b] = Ln::add(acc[b], Ln::mul(tj, Ln::load(x + W * b * xStep, xStep)));
    }
#pragma GCC unroll 8
    for (int b = 0; b < B; ++b) Ln::store(y + W * b * yStep, yStep, acc[b]);
}

// pairedStretchReference on the lanes: four vectors per step, then one, the rest alone.
template <class Ln>
void pairedStretchOn(const float* t, int32_t N, const float* x, float* y, int32_t count) {
    constexpr int W = Ln::kLanes;
    int32_t n = 0;
    for (; n <= count - 4 * W; n += 4 * W) pairedLanes<Ln, 4>(t, N, x + n, y + n);
    for (; n <= count - W; n += W) pairedLanes<Ln, 1>(t, N, x + n, y + n);
    pairedStretchReference(t, N, x + n, y + n, count - n);
}

// stridedSumsReference on the lanes: eight outputs per step, then one vector, the rest alone.
template <class Ln>
void stridedSumsOn(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep, float* y,
                   ptrdiff_t yStep, int64_t count) {
    constexpr int W = Ln::kLanes;
    int64_t j = 0;
    for (; j + 8 <= count; j += 8)
        stridedLanes<Ln, 8 / W>(t, N, U, u, x + j * xStep, xStep, y + j * yStep, yStep);
    for (; j + W <= count; j += W)
        stridedLanes<Ln, 1>(t, N, U, u, x + j * xStep, xStep, y + j * yStep, yStep);
    stridedSumsReference(t, N, U, u, x + j * xStep, xStep, y + j * yStep, yStep, count - j);
}

}  // namespace

}  // namespace vantorel
