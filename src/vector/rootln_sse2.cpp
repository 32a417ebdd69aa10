// SSE2 kernels of the group square root and the pair logarithm: blocks of four groups or
// pairs, each held in two double vectors of two lanes, four blocks per step.
#include <emmintrin.h>

#include "core/bits.h"
#include "vector/rootln_lanes.h"

namespace vantorel {

namespace {

struct Sse2Lanes {
    struct V {
        __m128d lo, hi;
    };
    static V set1(double a) { return {_mm_set1_pd(a), _mm_set1_pd(a)}; }
    static V add(V a, V b) { return {_mm_add_pd(a.lo, b.lo), _mm_add_pd(a.hi, b.hi)}; }
    static V sub(V a, V b) { return {_mm_sub_pd(a.lo, b.lo), _mm_sub_pd(a.hi, b.hi)}; }
    static V mul(V a, V b) { return {_mm_mul_pd(a.lo, b.lo), _mm_mul_pd(a.hi, b.hi)}; }
    static V div(V a, V b) { return {_mm_div_pd(a.lo, b.lo), _mm_div_pd(a.hi, b.hi)}; }
    static V widen(__m128 f) { return {_mm_cvtps_pd(f), _mm_cvtps_pd(_mm_movehl_ps(f, f))}; }
    static __m128 narrow(V v) { return _mm_movelh_ps(_mm_cvtpd_ps(v.lo), _mm_cvtpd_ps(v.hi)); }
    static V fromInt(__m128i k) {
        return {_mm_cvtepi32_pd(k), _mm_cvtepi32_pd(_mm_shuffle_epi32(k, _MM_SHUFFLE(3, 2, 3, 2)))};
    }
    static __m128i blendi(__m128i mask, __m128i a, __m128i b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    static V select(__m128i mask, V a, V b) {
        const __m128d lo = _mm_castsi128_pd(_mm_unpacklo_epi32(mask, mask));
        const __m128d hi = _mm_castsi128_pd(_mm_unpackhi_epi32(mask, mask));
        return {_mm_or_pd(_mm_and_pd(lo, a.lo), _mm_andnot_pd(lo, b.lo)),
                _mm_or_pd(_mm_and_pd(hi, a.hi), _mm_andnot_pd(hi, b.hi))};
    }
};

}  // namespace

bool sqrtGroupsSse2(float* vec, ptrdiff_t groups) { return sqrtGroupsLanes<Sse2Lanes, 4>(vec, groups); }

void lnPairsSse2(const float* src, float* dst, ptrdiff_t pairs) {
    lnPairsLanes<Sse2Lanes, 4>(src, dst, pairs);
}

}  // namespace vantorel
