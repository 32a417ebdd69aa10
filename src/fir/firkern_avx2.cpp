// AVX2 kernels of FIR block filtering: four double lanes. Products and sums stay
// separate instructions with their first operand first, so that the same NaN wins as in
// the scalar reference.
#include <immintrin.h>

#include "fir/firlanes.h"

namespace vantorel {

namespace {

struct Avx2Lanes {
    using V = __m256d;
    static constexpr int kLanes = 4;
    static constexpr int kBlock = sizeof(void*) == 8 ? 8 : 6;
    static V zero() { return _mm256_setzero_pd(); }
    static V set1(double a) { return _mm256_set1_pd(a); }
    static V add(V a, V b) {
        V r;
        asm("vaddpd %2, %1, %0" : "=x"(r) : "x"(a), "x"(b));
        return r;
    }
    static V mul(V a, V b) {
        V r;
        asm("vmulpd %2, %1, %0" : "=x"(r) : "x"(a), "xm"(b));
        return r;
    }
    static V load(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
    static V load(const float* p, ptrdiff_t step) {
        const __m128 lo = _mm_unpacklo_ps(_mm_load_ss(p), _mm_load_ss(p + step));
        const __m128 hi = _mm_unpacklo_ps(_mm_load_ss(p + 2 * step), _mm_load_ss(p + 3 * step));
        return _mm256_cvtps_pd(_mm_movelh_ps(lo, hi));
    }
    static V loadd(const double* p) { return _mm256_loadu_pd(p); }
    static void stored(double* p, V v) { _mm256_storeu_pd(p, v); }
    static void loadEvenOdd(const float* p, V& even, V& odd) {
        const __m256 v =
            _mm256_permutevar8x32_ps(_mm256_loadu_ps(p), _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
        even = _mm256_cvtps_pd(_mm256_castps256_ps128(v));
        odd = _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
    }
    static void store(float* p, V v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
    static void store(float* p, ptrdiff_t step, V v) {
        const __m128 f = _mm256_cvtpd_ps(v);
        _mm_store_ss(p, f);
        _mm_store_ss(p + step, _mm_shuffle_ps(f, f, 1));
        _mm_store_ss(p + 2 * step, _mm_shuffle_ps(f, f, 2));
        _mm_store_ss(p + 3 * step, _mm_shuffle_ps(f, f, 3));
    }
};

}  // namespace

void pairedStretchAvx2(const float* t, int32_t N, const float* x, float* y, int32_t count) {
    pairedStretchOn<Avx2Lanes>(t, N, x, y, count);
}

void stridedSumsAvx2(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                     float* y, ptrdiff_t yStep, int64_t count) {
    stridedSumsOn<Avx2Lanes>(t, N, U, u, x, xStep, y, yStep, count);
}

}  // namespace vantorel
