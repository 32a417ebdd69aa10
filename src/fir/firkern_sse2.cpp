// SSE2 kernels of FIR block filtering: independent outputs side by side, two doubles per
// vector, each lane doing the reference arithmetic with one rounding to float at the store.
#include <emmintrin.h>

#include "fir/firkern.h"

namespace vantorel {

namespace {

// Two floats from p, p + 1 (or p, p + step), widened to double.
inline __m128d load2(const float* p) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

inline __m128d load2(const float* p, ptrdiff_t step) {
    return _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(p), _mm_load_ss(p + step)));
}

inline void store2(float* p, __m128d v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
}

inline void store2(float* p, ptrdiff_t step, __m128d v) {
    const __m128 f = _mm_cvtpd_ps(v);
    _mm_store_ss(p, f);
    _mm_store_ss(p + step, _mm_shuffle_ps(f, f, 1));
}

// Outputs y[0..2V-1]: lane m sums t[0]*x[m] alone first when N is odd, then
// (t[k]*x[m-k] + t[k+1]*x[m-k-1]) for each coefficient pair.
template <int V>
inline void pairedLanes(const float* t, int32_t N, const float* x, float* y) {
    __m128d acc[V];
    int32_t k = 0;
    if (N % 2 != 0) {
        const __m128d t0 = _mm_set1_pd(t[0]);
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) acc[v] = _mm_mul_pd(t0, load2(x + 2 * v));
        k = 1;
    } else {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) acc[v] = _mm_setzero_pd();
    }
    for (; k < N; k += 2) {
        const __m128d tk = _mm_set1_pd(t[k]), tk1 = _mm_set1_pd(t[k + 1]);
        const float* xk = x - k;
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            const __m128d pair =
                _mm_add_pd(_mm_mul_pd(tk, load2(xk + 2 * v)), _mm_mul_pd(tk1, load2(xk + 2 * v - 1)));
            acc[v] = _mm_add_pd(acc[v], pair);
        }
    }
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) store2(y + 2 * v, acc[v]);
}

// Outputs y[j*yStep], j < 2V, of sequential sums over t[u], t[u+U], ... from x + j*xStep backwards.
template <int V>
inline void stridedLanes(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                         float* y, ptrdiff_t yStep) {
    __m128d acc[V];
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) acc[v] = _mm_setzero_pd();
    for (int32_t j = u; j < N; j += U, --x) {
        const __m128d tj = _mm_set1_pd(t[j]);
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v)
            acc[v] = _mm_add_pd(acc[v], _mm_mul_pd(tj, load2(x + 2 * v * xStep, xStep)));
    }
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) store2(y + 2 * v * yStep, yStep, acc[v]);
}

}  // namespace

void pairedStretchSse2(const float* t, int32_t N, const float* x, float* y, int32_t count) {
    int32_t n = 0;
    for (; n + 8 <= count; n += 8) pairedLanes<4>(t, N, x + n, y + n);
    for (; n < count; n += 2) pairedLanes<1>(t, N, x + n, y + n);
}

void stridedSumsSse2(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                     float* y, ptrdiff_t yStep, int64_t count) {
    int64_t j = 0;
    for (; j + 8 <= count; j += 8) stridedLanes<4>(t, N, U, u, x + j * xStep, xStep, y + j * yStep, yStep);
    for (; j + 2 <= count; j += 2) stridedLanes<1>(t, N, U, u, x + j * xStep, xStep, y + j * yStep, yStep);
    stridedSumsReference(t, N, U, u, x + j * xStep, xStep, y + j * yStep, yStep, count - j);
}

}  // namespace vantorel
