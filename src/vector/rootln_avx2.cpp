// AVX2 kernels of the group square root and the pair logarithm: blocks of four groups or
// pairs in one vector of four double lanes, four blocks per step. Products and sums stay
// separate instructions.
#include <immintrin.h>

#include "core/bits.h"
#include "vector/rootln_lanes.h"

namespace vantorel {

namespace {

struct Avx2Lanes {
    using V = __m256d;
    static V set1(double a) { return _mm256_set1_pd(a); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V div(V a, V b) { return _mm256_div_pd(a, b); }
    static V widen(__m128 f) { return _mm256_cvtps_pd(f); }
    static __m128 narrow(V v) { return _mm256_cvtpd_ps(v); }
    static V fromInt(__m128i k) { return _mm256_cvtepi32_pd(k); }
    static __m128i blendi(__m128i mask, __m128i a, __m128i b) { return _mm_blendv_epi8(b, a, mask); }
    static V select(__m128i mask, V a, V b) {
        return _mm256_blendv_pd(b, a, _mm256_castsi256_pd(_mm256_cvtepi32_epi64(mask)));
    }
};

}  // namespace

bool sqrtGroupsAvx2(float* vec, ptrdiff_t groups) { return sqrtGroupsLanes<Avx2Lanes, 4>(vec, groups); }

void lnPairsAvx2(const float* src, float* dst, ptrdiff_t pairs) {
    lnPairsLanes<Avx2Lanes, 4>(src, dst, pairs);
}

}  // namespace vantorel
