// AVX-512 kernels of FIR block filtering: eight double lanes. Products and sums stay
// separate instructions with their first operand first, so that the same NaN wins as in
// the scalar reference.
#include <immintrin.h>

#include "core/pinned.h"
#include "fir/firlanes.h"

namespace vantorel {

namespace {

struct Avx512Lanes {
    using V = __m512d;
    static constexpr int kLanes = 8;
    // Eight vectors of sums: the blocks that GCC unrolls in full (more stay in memory).
    static constexpr int kBlock = sizeof(void*) == 8 ? 8 : 6;
    static V zero() { return _mm512_setzero_pd(); }
    static V set1(double a) { return _mm512_set1_pd(a); }
    static V add(V a, V b) { return pinned::add(a, b); }
    static V mul(V a, V b) { return pinned::mul(a, b); }
    static V load(const float* p) { return _mm512_cvtps_pd(_mm256_loadu_ps(p)); }
    // Eight floats step apart, gathered with 64-bit offsets (7 * step may pass 32 bits).
    static __m512i offsets(ptrdiff_t step) {
        return _mm512_mullo_epi64(_mm512_set1_epi64(step), _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static V load(const float* p, ptrdiff_t step) {
        return _mm512_cvtps_pd(_mm512_i64gather_ps(offsets(step), p, 4));
    }
    static V loadd(const double* p) { return _mm512_loadu_pd(p); }
    static void stored(double* p, V v) { _mm512_storeu_pd(p, v); }
    static void loadEvenOdd(const float* p, V& even, V& odd) {
        const __m512 v = _mm512_permutexvar_ps(
            _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15), _mm512_loadu_ps(p));
        even = _mm512_cvtps_pd(_mm512_castps512_ps256(v));
        odd = _mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1)));
    }
    static void store(float* p, V v) { _mm256_storeu_ps(p, _mm512_cvtpd_ps(v)); }
    static void store(float* p, ptrdiff_t step, V v) {
        const __m256 f = _mm512_cvtpd_ps(v);
        const __m128 lo = _mm256_castps256_ps128(f), hi = _mm256_extractf128_ps(f, 1);
        _mm_store_ss(p, lo);
        _mm_store_ss(p + step, _mm_shuffle_ps(lo, lo, 1));
        _mm_store_ss(p + 2 * step, _mm_shuffle_ps(lo, lo, 2));
        _mm_store_ss(p + 3 * step, _mm_shuffle_ps(lo, lo, 3));
        _mm_store_ss(p + 4 * step, hi);
        _mm_store_ss(p + 5 * step, _mm_shuffle_ps(hi, hi, 1));
        _mm_store_ss(p + 6 * step, _mm_shuffle_ps(hi, hi, 2));
        _mm_store_ss(p + 7 * step, _mm_shuffle_ps(hi, hi, 3));
    }
};

}  // namespace

void pairedStretchAvx512(const float* t, int32_t N, const float* x, float* y, int32_t count) {
    pairedStretchOn<Avx512Lanes>(t, N, x, y, count);
}

void stridedSumsAvx512(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                       float* y, ptrdiff_t yStep, int64_t count) {
    stridedSumsOn<Avx512Lanes>(t, N, U, u, x, xStep, y, yStep, count);
}

}  // namespace vantorel
