// AVX2 kernels of FIR block filtering: independent outputs side by side, four doubles per
// vector, each lane doing the reference arithmetic with one rounding to float at the store.
// Products and sums stay separate instructions: a fused form would not fix which NaN wins.
#include <immintrin.h>

#include "fir/firkern.h"

namespace vantorel {

namespace {

// Four floats from p, p + 1, ... (or p, p + step, ...), widened to double.
inline __m256d load4(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }

inline __m256d load4(const float* p, ptrdiff_t step) {
    const __m128 lo = _mm_unpacklo_ps(_mm_load_ss(p), _mm_load_ss(p + step));
    const __m128 hi = _mm_unpacklo_ps(_mm_load_ss(p + 2 * step), _mm_load_ss(p + 3 * step));
    return _mm256_cvtps_pd(_mm_movelh_ps(lo, hi));
}

inline void store4(float* p, __m256d v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }

inline void store4(float* p, ptrdiff_t step, __m256d v) {
    const __m128 f = _mm256_cvtpd_ps(v);
    _mm_store_ss(p, f);
    _mm_store_ss(p + step, _mm_shuffle_ps(f, f, 1));
    _mm_store_ss(p + 2 * step, _mm_shuffle_ps(f, f, 2));
    _mm_store_ss(p + 3 * step, _mm_shuffle_ps(f, f, 3));
}

// Outputs y[0..4V-1]: lane m sums t[0]*x[m] alone first when N is odd, then
// (t[k]*x[m-k] + t[k+1]*x[m-k-1]) for each coefficient pair.
template <int V>
inline void pairedLanes(const float* t, int32_t N, const float* x, float* y) {
    __m256d acc[V];
    int32_t k = 0;
    if (N % 2 != 0) {
        const __m256d t0 = _mm256_set1_pd(t[0]);
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) acc[v] = _mm256_mul_pd(t0, load4(x + 4 * v));
        k = 1;
    } else {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) acc[v] = _mm256_setzero_pd();
    }
    for (; k < N; k += 2) {
        const __m256d tk = _mm256_set1_pd(t[k]), tk1 = _mm256_set1_pd(t[k + 1]);
        const float* xk = x - k;
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            const __m256d pair = _mm256_add_pd(_mm256_mul_pd(tk, load4(xk + 4 * v)),
                                               _mm256_mul_pd(tk1, load4(xk + 4 * v - 1)));
            acc[v] = _mm256_add_pd(acc[v], pair);
        }
    }
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) store4(y + 4 * v, acc[v]);
}

// Outputs y[j*yStep], j < 4V, of sequential sums over t[u], t[u+U], ... from x + j*xStep backwards.
template <int V>
inline void stridedLanes(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                         float* y, ptrdiff_t yStep) {
    __m256d acc[V];
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) acc[v] = _mm256_setzero_pd();
    for (int32_t j = u; j < N; j += U, --x) {
        const __m256d tj = _mm256_set1_pd(t[j]);
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v)
            acc[v] = _mm256_add_pd(acc[v], _mm256_mul_pd(tj, load4(x + 4 * v * xStep, xStep)));
    }
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) store4(y + 4 * v * yStep, yStep, acc[v]);
}

}  // namespace

void pairedStretchAvx2(const float* t, int32_t N, const float* x, float* y, int32_t count) {
    int32_t n = 0;
    for (; n + 16 <= count; n += 16) pairedLanes<4>(t, N, x + n, y + n);
    for (; n + 4 <= count; n += 4) pairedLanes<1>(t, N, x + n, y + n);
    pairedStretchReference(t, N, x + n, y + n, count - n);
}

void stridedSumsAvx2(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                     float* y, ptrdiff_t yStep, int64_t count) {
    int64_t j = 0;
    for (; j + 8 <= count; j += 8) stridedLanes<2>(t, N, U, u, x + j * xStep, xStep, y + j * yStep, yStep);
    for (; j + 4 <= count; j += 4) stridedLanes<1>(t, N, U, u, x + j * xStep, xStep, y + j * yStep, yStep);
    stridedSumsReference(t, N, U, u, x + j * xStep, xStep, y + j * yStep, yStep, count - j);
}

}  // namespace vantorel
