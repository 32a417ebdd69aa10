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

// A block of eight groups between its two stages: the rows' patterns of S, and per half h
// (groups 4h .. 4h+3) the three rows' D and P and the reciprocal of the product of the P.
struct Block {
    __m256i S[3];
    RowParts e[2][3];
    __m256d R[2];
};

// The first stage, up to the division, of the block whose 24 elements are a, b, c.
[[gnu::always_inline]] inline Block rootFront(__m256i a, __m256i b, __m256i c) {
    Block k;
    const __m256i x[3] = {toRow<0>(a, b, c), toRow<1>(a, b, c), toRow<2>(a, b, c)};
#pragma GCC unroll 3
    for (int r = 0; r < 3; ++r) {
        const RowBits bits = rowBits(x[r]);
        k.S[r] = bits.S;
        k.e[0][r] = rowParts(half<0>(bits.m));
        k.e[1][r] = rowParts(half<1>(bits.m));
    }
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h)
        k.R[h] = _mm256_div_pd(_mm256_set1_pd(1.0),
                               _mm256_mul_pd(_mm256_mul_pd(k.e[h][0].P, k.e[h][1].P), k.e[h][2].P));
    return k;
}

// The second stage: the block's results, in the order of its elements.
[[gnu::always_inline]] inline void rootBack(const Block& k, __m256i& a, __m256i& b, __m256i& c) {
    __m256i row[3];
#pragma GCC unroll 3
    for (int r = 0; r < 3; ++r) {
        // Element r of each group times the other two denominators, the later one first.
        const int later = r == 2 ? 1 : 2, earlier = r == 0 ? 1 : 0;
        const RowParts(&lo)[3] = k.e[0];
        const RowParts(&hi)[3] = k.e[1];
        const __m128 l = rootOf(lo[r], k.R[0], half<0>(k.S[r]), lo[later], lo[earlier]);
        const __m128 h = rootOf(hi[r], k.R[1], half<1>(k.S[r]), hi[later], hi[earlier]);
        row[r] = _mm256_castps_si256(_mm256_set_m128(h, l));
    }
    const __m256i r0 = fromRow<0>(row[0]), r1 = fromRow<1>(row[1]), r2 = fromRow<2>(row[2]);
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
    const ptrdiff_t blocks = groups / 8;
    // Each step starts the next block before it finishes the one before, so that the finishing
    // products find their reciprocal ready; two blocks per turn, which take turns in x and y.
    const auto start = [&](ptrdiff_t k) {
        const float* q = vec + 24 * k;
        const __m256i a = loadu(q), b = loadu(q + 8), c = loadu(q + 16);
        seen = _mm256_or_si256(seen, _mm256_or_si256(_mm256_or_si256(a, b), c));
        return rootFront(a, b, c);
    };
    const auto finish = [&](const Block& x, ptrdiff_t k) {
        __m256i a, b, c;
        rootBack(x, a, b, c);
        float* q = vec + 24 * k;
        storeu(q, a);
        storeu(q + 8, b);
        storeu(q + 16, c);
    };
    if (blocks > 0) {
        Block x = start(0);
        ptrdiff_t k = 1;
        for (; k + 1 < blocks; k += 2) {
            const Block y = start(k);
            finish(x, k - 1);
            x = start(k + 1);
            finish(y, k);
        }
        if (k < blocks) {
            const Block y = start(k);
            finish(x, k - 1);
            finish(y, k);
        } else {
            finish(x, k - 1);
        }
    }
    if (groups > 8 * blocks) {
        // The last one to seven groups, read and written under masks (masked-off lanes read as
        // +0.0, whose root is computed and dropped).
        float* q = vec + 24 * blocks;
        const ptrdiff_t n = 3 * (groups - 8 * blocks);
        const __m256i ma = firstLanes(n), mb = firstLanes(n - 8), mc = firstLanes(n - 16);
        const __m256i a = _mm256_maskload_epi32(reinterpret_cast<const int*>(q), ma);
        const __m256i b = _mm256_maskload_epi32(reinterpret_cast<const int*>(q + 8), mb);
        const __m256i c = _mm256_maskload_epi32(reinterpret_cast<const int*>(q + 16), mc);
        seen = _mm256_or_si256(seen, _mm256_or_si256(_mm256_or_si256(a, b), c));
        __m256i ra, rb, rc;
        rootBack(rootFront(a, b, c), ra, rb, rc);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(q), ma, ra);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(q + 8), mb, rb);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(q + 16), mc, rc);
    }
    return _mm256_movemask_ps(_mm256_castsi256_ps(seen)) != 0;
}

void lnPairsAvx2(const float* src, float* dst, ptrdiff_t pairs) {
    lnPairsLanes<Avx2Lanes, 4>(src, dst, pairs);
}

}  // namespace vantorel
