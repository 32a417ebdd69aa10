// SSE2 kernels of the group square root and the pair logarithm: blocks of four groups or
// pairs, each held in two double vectors of two lanes, four blocks per step.
#include <emmintrin.h>

#include "core/bits.h"
#include "vector/rootln_lanes.h"

namespace vantorel {

namespace {

// Eight patterns as two vectors of four (for pairs: the first elements and the second ones).
struct Sse2Ints {
    struct W {
        __m128i a, b;
    };
    static W join(__m128i lo, __m128i hi) { return {lo, hi}; }
    static W load(const float* p) { return {loadi(p), loadi(p + 4)}; }
    static void store(float* p, W w) {
        storei(p, w.a);
        storei(p + 4, w.b);
    }
    // The float shuffle is used because it draws from two registers, its two low lanes from p and
    // its two high ones from q. The casts change no bits. Selectors 0 and 2 gather the first
    // elements, 1 and 3 the second ones.
    static W toPairs(W x) {
        const __m128 p = _mm_castsi128_ps(x.a), q = _mm_castsi128_ps(x.b);
        return {_mm_castps_si128(_mm_shuffle_ps(p, q, _MM_SHUFFLE(2, 0, 2, 0))),
                _mm_castps_si128(_mm_shuffle_ps(p, q, _MM_SHUFFLE(3, 1, 3, 1)))};
    }
    // Interleaving undoes toPairs: {p0, p2, p4, p6} and {p1, p3, p5, p7} give p0..p3, then p4..p7.
    static W fromPairs(__m128i lo, __m128i hi) {
        return {_mm_unpacklo_epi32(lo, hi), _mm_unpackhi_epi32(lo, hi)};
    }
    template <int h>
    static __m128i half(W w) {
        return h == 0 ? w.a : w.b;
    }
    static W set1(uint32_t v) {
        return {_mm_set1_epi32(static_cast<int32_t>(v)), _mm_set1_epi32(static_cast<int32_t>(v))};
    }
    static W srai31(W x) { return {_mm_srai_epi32(x.a, 31), _mm_srai_epi32(x.b, 31)}; }
    static W srli23(W x) { return {_mm_srli_epi32(x.a, 23), _mm_srli_epi32(x.b, 23)}; }
    static W srli1(W x) { return {_mm_srli_epi32(x.a, 1), _mm_srli_epi32(x.b, 1)}; }
    static W slli8(W x) { return {_mm_slli_epi32(x.a, 8), _mm_slli_epi32(x.b, 8)}; }
    // This intrinsic complements its first operand, so m comes first and the result is x & ~m.
    static W andnot(W m, W x) { return {_mm_andnot_si128(m.a, x.a), _mm_andnot_si128(m.b, x.b)}; }
    static W add(W x, W y) { return {_mm_add_epi32(x.a, y.a), _mm_add_epi32(x.b, y.b)}; }
    static W and_(W x, W y) { return {_mm_and_si128(x.a, y.a), _mm_and_si128(x.b, y.b)}; }
    static W or_(W x, W y) { return {_mm_or_si128(x.a, y.a), _mm_or_si128(x.b, y.b)}; }
    static W cmpeq(W x, W y) { return {_mm_cmpeq_epi32(x.a, y.a), _mm_cmpeq_epi32(x.b, y.b)}; }
    // Signed comparison: a pattern with its sign bit set, such as 0x80000000, counts as below
    // zero.
    static W cmpgt(W x, W y) { return {_mm_cmpgt_epi32(x.a, y.a), _mm_cmpgt_epi32(x.b, y.b)}; }
    static W sub(W x, W y) { return {_mm_sub_epi32(x.a, y.a), _mm_sub_epi32(x.b, y.b)}; }
    // SSE2 has no blend instruction, so the choice is built as (m & x) | (~m & y). A lane is taken
    // whole only if its mask is all ones or all zeros, as the comparisons and srai31 produce.
    static W blend(W m, W x, W y) {
        return or_(and_(m, x), {_mm_andnot_si128(m.a, y.a), _mm_andnot_si128(m.b, y.b)});
    }
    // Converts values, not patterns: integer 3 becomes 0x40400000, the bits of 3.0f. It is exact
    // for magnitudes up to 2^24; larger ones may round.
    static W toFloat(W x) {
        return {_mm_castps_si128(_mm_cvtepi32_ps(x.a)), _mm_castps_si128(_mm_cvtepi32_ps(x.b))};
    }
};

struct Sse2Lanes {
    using Ints = Sse2Ints;
    // Elements 0 and 1 sit in lo, 2 and 3 in hi; widen, narrow and fromInt all keep this order.
    struct V {
        __m128d lo, hi;
    };
    static V set1(double a) { return {_mm_set1_pd(a), _mm_set1_pd(a)}; }
    static V add(V a, V b) { return {_mm_add_pd(a.lo, b.lo), _mm_add_pd(a.hi, b.hi)}; }
    static V sub(V a, V b) { return {_mm_sub_pd(a.lo, b.lo), _mm_sub_pd(a.hi, b.hi)}; }
    static V mul(V a, V b) { return {_mm_mul_pd(a.lo, b.lo), _mm_mul_pd(a.hi, b.hi)}; }
    static V div(V a, V b) { return {_mm_div_pd(a.lo, b.lo), _mm_div_pd(a.hi, b.hi)}; }
    // The conversion reads only the two low floats, so movehl brings the upper two down for hi.
    static V widen(__m128 f) { return {_mm_cvtps_pd(f), _mm_cvtps_pd(_mm_movehl_ps(f, f))}; }
    // Each conversion rounds to float in the current rounding mode and fills the low half; movelh
    // then joins the two low halves.
    static __m128 narrow(V v) { return _mm_movelh_ps(_mm_cvtpd_ps(v.lo), _mm_cvtpd_ps(v.hi)); }
    // Signed lanes 2 and 3 are copied to the bottom for hi, since the conversion uses just the low
    // two.
    static V fromInt(__m128i k) {
        return {_mm_cvtepi32_pd(k), _mm_cvtepi32_pd(_mm_shuffle_epi32(k, _MM_SHUFFLE(3, 2, 3, 2)))};
    }
};

}  // namespace

// The 4 must match the four doubles of one V.
bool sqrtGroupsSse2(float* vec, ptrdiff_t groups) { return sqrtGroupsLanes<Sse2Lanes, 4>(vec, groups); }

void lnPairsSse2(const float* src, float* dst, ptrdiff_t pairs) {
    lnPairsLanes<Sse2Lanes, 4>(src, dst, pairs);
}

}  // namespace vantorel
