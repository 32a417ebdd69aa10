// AVX2 kernels of the group square root and the pair logarithm: blocks of four groups or
// pairs in one vector of four double lanes, four blocks per step. Products and sums stay
// separate instructions.
#include <immintrin.h>

#include "core/bits.h"
#include "vector/rootln_lanes.h"

namespace vantorel {

namespace {

// Eight patterns in one vector (for pairs: the first elements in the low half, the second ones
// in the high half).
struct Avx2Ints {
    using W = __m256i;
    static W join(__m128i lo, __m128i hi) {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    }
    static W load(const float* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(float* p, W w) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), w); }
    static W toPairs(W x) {
        return _mm256_permutevar8x32_epi32(x, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
    }
    static W fromPairs(__m128i lo, __m128i hi) {
        return _mm256_permutevar8x32_epi32(join(lo, hi), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    }
    template <int h>
    static __m128i half(W w) {
        return h == 0 ? _mm256_castsi256_si128(w) : _mm256_extracti128_si256(w, 1);
    }
    static W set1(uint32_t v) { return _mm256_set1_epi32(static_cast<int32_t>(v)); }
    static W srai31(W x) { return _mm256_srai_epi32(x, 31); }
    static W srli23(W x) { return _mm256_srli_epi32(x, 23); }
    static W srli1(W x) { return _mm256_srli_epi32(x, 1); }
    static W slli8(W x) { return _mm256_slli_epi32(x, 8); }
    static W andnot(W m, W x) { return _mm256_andnot_si256(m, x); }
    static W add(W x, W y) { return _mm256_add_epi32(x, y); }
    static W and_(W x, W y) { return _mm256_and_si256(x, y); }
    static W or_(W x, W y) { return _mm256_or_si256(x, y); }
    static W cmpeq(W x, W y) { return _mm256_cmpeq_epi32(x, y); }
    static W cmpgt(W x, W y) { return _mm256_cmpgt_epi32(x, y); }
    static W sub(W x, W y) { return _mm256_sub_epi32(x, y); }
    static W blend(W m, W x, W y) { return _mm256_blendv_epi8(y, x, m); }
    static W toFloat(W x) { return _mm256_castps_si256(_mm256_cvtepi32_ps(x)); }
};

struct Avx2Lanes {
    using Ints = Avx2Ints;
    using V = __m256d;
    static V set1(double a) { return _mm256_set1_pd(a); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V div(V a, V b) { return _mm256_div_pd(a, b); }
    static V widen(__m128 f) { return _mm256_cvtps_pd(f); }
    static __m128 narrow(V v) { return _mm256_cvtpd_ps(v); }
    static V fromInt(__m128i k) { return _mm256_cvtepi32_pd(k); }
};

}  // namespace

bool sqrtGroupsAvx2(float* vec, ptrdiff_t groups) { return sqrtGroupsLanes<Avx2Lanes, 4>(vec, groups); }

void lnPairsAvx2(const float* src, float* dst, ptrdiff_t pairs) {
    lnPairsLanes<Avx2Lanes, 4>(src, dst, pairs);
}

}  // namespace vantorel
