// AVX2 kernels of the group square root and the pair logarithm. The square root takes blocks
// of eight groups, three vectors of eight elements moved into rows by blends and one permutation
// each, and does the arithmetic in two halves of four double lanes; the last groups are read and
// written under masks. The logarithm takes blocks of four pairs in one vector of four double
// lanes, four blocks per step. Products and sums stay separate instructions, but for the seed's
// exact product.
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

// --- Square root: blocks of eight groups, 24 elements as three vectors of eight, with the
// reference arithmetic in two halves of four double lanes (groups 0-3 and 4-7).

// Element 3j + r of a block lies in lane (3j + r) mod 8 of one of the three vectors a, b, c
// (elements 0-7, 8-15, 16-23), and for a given r those lanes are all different: two blends
// gather the eight elements of row r, and one permutation puts element 3j + r into lane j.
template <int r>
inline __m256i toRow(__m256i a, __m256i b, __m256i c) {
    // Lane p comes from b where element 8 + p is in row r, from c where 16 + p is.
    constexpr int fromB = r == 0 ? 0x92 : r == 1 ? 0x24 : 0x49;
    constexpr int fromC = r == 0 ? 0x24 : r == 1 ? 0x49 : 0x92;
    const __m256i t = _mm256_blend_epi32(_mm256_blend_epi32(a, b, fromB), c, fromC);
    return _mm256_permutevar8x32_epi32(
        t, _mm256_setr_epi32(r, 3 + r, (6 + r) % 8, (9 + r) % 8, (12 + r) % 8, (15 + r) % 8, (18 + r) % 8,
                             (21 + r) % 8));
}

// And back: lane j of row r to lane (3j + r) mod 8, where its element lies in a, b or c.
template <int r>
inline __m256i fromRow(__m256i row) {
    // Lane p takes lane j with 3j + r = p (mod 8), that is j = 3 (p - r) mod 8.
    return _mm256_permutevar8x32_epi32(
        row, _mm256_setr_epi32((24 - 3 * r) % 8, (27 - 3 * r) % 8, (30 - 3 * r) % 8, (33 - 3 * r) % 8,
                               (36 - 3 * r) % 8, (39 - 3 * r) % 8, (42 - 3 * r) % 8, (45 - 3 * r) % 8));
}

// The patterns of m and S as floats for eight elements X; see the reference: m = 2^-1 * 1.F,
// S = 2^j (times the float nearest sqrt 2 for an odd exponent), 0 for +0.0.
struct RowBits {
    __m256i m, S;
};

inline RowBits rowBits(__m256i X) {
    const __m256i m =
        _mm256_or_si256(_mm256_and_si256(X, _mm256_set1_epi32(0x7FFFFF)), _mm256_set1_epi32(126 << 23));
    // (E' - 126) * 2^22 + 0x3F800000 = (E' << 22) + 0x20000000, E' the exponent without its
    // lowest bit, which is X >> 1 masked.
    __m256i S = _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(X, 1), _mm256_set1_epi32(0x3F800000)),
                                 _mm256_set1_epi32(0x20000000));
    const __m256i odd = _mm256_srai_epi32(_mm256_slli_epi32(X, 8), 31);
    S = _mm256_add_epi32(S, _mm256_and_si256(odd, _mm256_set1_epi32(kSqrt2Fraction)));
    S = _mm256_andnot_si256(_mm256_cmpeq_epi32(X, _mm256_setzero_si256()), S);
    return {m, S};
}

struct RowParts {
    __m256d D, P;
};

inline RowParts rowParts(__m128i mBits) {
    const __m256d m = _mm256_cvtps_pd(_mm_castsi128_ps(mBits));
    // y = a * m + b in one rounding: a and m are floats, so a * m is exact in double and the
    // fused form rounds the same sum as the separate product and sum.
    const __m256d y = _mm256_fmadd_pd(_mm256_set1_pd(floatOf(kSeedA)), m, _mm256_set1_pd(floatOf(kSeedB)));
    const __m256d t = _mm256_mul_pd(y, y);
    const __m256d tm = _mm256_add_pd(t, m);
    // 0.25 * (tm * tm) as the square with its exponent lowered by two: tm lies in [1, 2.02), so the
    // square is a normal double in [1, 4] and the product by 0.25 exact, whatever the rounding.
    const __m256d quarter = _mm256_castsi256_pd(
        _mm256_sub_epi64(_mm256_castpd_si256(_mm256_mul_pd(tm, tm)), _mm256_set1_epi64x(int64_t{2} << 52)));
    return {_mm256_add_pd(_mm256_mul_pd(m, t), quarter), _mm256_mul_pd(y, tm)};
}

inline __m128 rootOf(const RowParts& e, __m256d R, __m128i SBits, const RowParts& later,
                     const RowParts& earlier) {
    const __m256d S = _mm256_cvtps_pd(_mm_castsi128_ps(SBits));
    return _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(e.D, R), S), later.P), earlier.P));
}

template <int h>
inline __m128i half(__m256i w) {
    return h == 0 ? _mm256_castsi256_si128(w) : _mm256_extracti128_si256(w, 1);
}

// The three rows' results for groups 4h .. 4h+3 of the block.
template <int h>
inline void rootHalf(const RowBits (&bits)[3], __m128 (&out)[3]) {
    const RowParts e0 = rowParts(half<h>(bits[0].m));
    const RowParts e1 = rowParts(half<h>(bits[1].m));
    const RowParts e2 = rowParts(half<h>(bits[2].m));
    const __m256d R = _mm256_div_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(_mm256_mul_pd(e0.P, e1.P), e2.P));
    out[0] = rootOf(e0, R, half<h>(bits[0].S), e2, e1);
    out[1] = rootOf(e1, R, half<h>(bits[1].S), e2, e0);
    out[2] = rootOf(e2, R, half<h>(bits[2].S), e1, e0);
}

// One block of eight groups from the 24 elements a, b, c; their results in the same order.
[[gnu::always_inline]] inline void rootBlock(__m256i& a, __m256i& b, __m256i& c) {
    const RowBits bits[3] = {rowBits(toRow<0>(a, b, c)), rowBits(toRow<1>(a, b, c)),
                              rowBits(toRow<2>(a, b, c))};
    __m128 lo[3], hi[3];
    rootHalf<0>(bits, lo);
    rootHalf<1>(bits, hi);
    const __m256i r0 = fromRow<0>(_mm256_castps_si256(_mm256_set_m128(hi[0], lo[0])));
    const __m256i r1 = fromRow<1>(_mm256_castps_si256(_mm256_set_m128(hi[1], lo[1])));
    const __m256i r2 = fromRow<2>(_mm256_castps_si256(_mm256_set_m128(hi[2], lo[2])));
    // Lane p of a holds element p, of row p mod 3; of b element 8 + p, of c element 16 + p.
    a = _mm256_blend_epi32(_mm256_blend_epi32(r0, r1, 0x92), r2, 0x24);
    b = _mm256_blend_epi32(_mm256_blend_epi32(r0, r1, 0x24), r2, 0x49);
    c = _mm256_blend_epi32(_mm256_blend_epi32(r0, r1, 0x49), r2, 0x92);
}

inline __m256i loadu(const float* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void storeu(float* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// The first n (0 to 8) of eight lanes, as a mask of masked loads and stores.
inline __m256i firstLanes(ptrdiff_t n) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(n)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

}  // namespace

bool sqrtGroupsAvx2(float* vec, ptrdiff_t groups) {
    __m256i seen = _mm256_setzero_si256();
    ptrdiff_t g = 0;
    for (; groups - g >= 8; g += 8) {
        float* q = vec + 3 * g;
        __m256i a = loadu(q), b = loadu(q + 8), c = loadu(q + 16);
        seen = _mm256_or_si256(seen, _mm256_or_si256(_mm256_or_si256(a, b), c));
        rootBlock(a, b, c);
        storeu(q, a);
        storeu(q + 8, b);
        storeu(q + 16, c);
    }
    if (groups > g) {
        // The last one to seven groups, read and written under masks (masked-off lanes read as
        // +0.0, whose root is computed and dropped).
        float* q = vec + 3 * g;
        const ptrdiff_t n = 3 * (groups - g);
        const __m256i ma = firstLanes(n), mb = firstLanes(n - 8), mc = firstLanes(n - 16);
        __m256i a = _mm256_maskload_epi32(reinterpret_cast<const int*>(q), ma);
        __m256i b = _mm256_maskload_epi32(reinterpret_cast<const int*>(q + 8), mb);
        __m256i c = _mm256_maskload_epi32(reinterpret_cast<const int*>(q + 16), mc);
        seen = _mm256_or_si256(seen, _mm256_or_si256(_mm256_or_si256(a, b), c));
        rootBlock(a, b, c);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(q), ma, a);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(q + 8), mb, b);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(q + 16), mc, c);
    }
    return _mm256_movemask_ps(_mm256_castsi256_ps(seen)) != 0;
}

void lnPairsAvx2(const float* src, float* dst, ptrdiff_t pairs) {
    lnPairsLanes<Avx2Lanes, 4>(src, dst, pairs);
}

}  // namespace vantorel
