// AVX-512 kernels of the group square root and the pair logarithm: blocks of eight groups or
// pairs, one in each of eight double lanes, several blocks per step; the decomposition of the
// float patterns runs in sixteen 32-bit lanes under masks. A last part block is read and written
// under a mask. Lane j takes group or pair j and does the reference arithmetic, rounded once to
// float at its store.
#include <immintrin.h>

#include "core/bits.h"
#include "vector/rootln.h"

namespace vantorel {

namespace {

inline __m512i set1i(uint32_t v) { return _mm512_set1_epi32(static_cast<int32_t>(v)); }
inline __m512d set1d(double v) { return _mm512_set1_pd(v); }

inline __m256 lowHalf(__m512i w) { return _mm256_castsi256_ps(_mm512_castsi512_si256(w)); }
inline __m256 highHalf(__m512i w) { return _mm256_castsi256_ps(_mm512_extracti32x8_epi32(w, 1)); }
inline __m512i join(__m256 lo, __m256 hi) {
    return _mm512_castps_si512(_mm512_insertf32x8(_mm512_castps256_ps512(lo), hi, 1));
}

// The first n (at most 16) of sixteen lanes.
inline __mmask16 firstLanes(ptrdiff_t n) { return static_cast<__mmask16>((1u << n) - 1u); }

// --- Square root: blocks of eight groups, 24 elements as one vector of sixteen and one of eight.

// Lane orders, as functions rather than objects: a vector constant at namespace scope would be
// built by a static initialiser in this unit's instruction set on every CPU.
// Element 3j + r of the block to lane j of x_r: x0 and x1 together, then x2 (in the low half).
inline __m512i toRows01() {
    return _mm512_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21, 1, 4, 7, 10, 13, 16, 19, 22);
}
inline __m512i toRow2() { return _mm512_setr_epi32(2, 5, 8, 11, 14, 17, 20, 23, 0, 0, 0, 0, 0, 0, 0, 0); }
// And back: from [r0 r1] and r2 the elements 0-15 and 16-23 of the block.
inline __m512i fromRows0() {
    return _mm512_setr_epi32(0, 8, 16, 1, 9, 17, 2, 10, 18, 3, 11, 19, 4, 12, 20, 5);
}
inline __m512i fromRows1() { return _mm512_setr_epi32(13, 21, 6, 14, 22, 7, 15, 23, 0, 0, 0, 0, 0, 0, 0, 0); }

// The patterns of m and S as floats for the elements X (sixteen lanes); see the reference:
// m = 2^-1 * 1.F, S = 2^j (times the float nearest sqrt 2 for an odd exponent), 0 for +0.0.
struct RootBits {
    __m512i m, S;
};

inline RootBits rootBits(__m512i X) {
    // (X & 0x7FFFFF) | (126 << 23)
    const __m512i m = _mm512_ternarylogic_epi32(X, set1i(0x7FFFFF), set1i(126u << 23), 0xEA);
    // (E' - 126) * 2^22 + 0x3F800000 = (E' << 22) + 0x20000000, E' the exponent without its
    // lowest bit, which is X >> 1 masked.
    __m512i S =
        _mm512_add_epi32(_mm512_and_si512(_mm512_srli_epi32(X, 1), set1i(0x3F800000)), set1i(0x20000000));
    S = _mm512_mask_add_epi32(S, _mm512_test_epi32_mask(X, set1i(1u << 23)), S, set1i(kSqrt2Fraction));
    S = _mm512_maskz_mov_epi32(_mm512_test_epi32_mask(X, X), S);
    return {m, S};
}

struct RootLanes {
    __m512d D, P, S;
};

inline RootLanes rootParts(__m256 mBits, __m256 SBits) {
    const __m512d m = _mm512_cvtps_pd(mBits);
    // y = a * m + b in one rounding: a and m are floats, so a * m is exact in double and the
    // fused form rounds the same sum as the separate product and sum.
    const __m512d y = _mm512_fmadd_pd(set1d(floatOf(kSeedA)), m, set1d(floatOf(kSeedB)));
    const __m512d t = _mm512_mul_pd(y, y);
    const __m512d tm = _mm512_add_pd(t, m);
    // 0.25 * (tm * tm) as the square with its exponent lowered by two: tm lies in [1, 2.02), so the
    // square is a normal double in [1, 4] and the product by 0.25 exact, whatever the rounding.
    const __m512d quarter = _mm512_castsi512_pd(
        _mm512_sub_epi64(_mm512_castpd_si512(_mm512_mul_pd(tm, tm)), _mm512_set1_epi64(int64_t{2} << 52)));
    const __m512d D = _mm512_add_pd(_mm512_mul_pd(m, t), quarter);
    const __m512d P = _mm512_mul_pd(y, tm);
    return {D, P, _mm512_cvtps_pd(SBits)};
}

inline __m256 rootOf(const RootLanes& e, __m512d R, const RootLanes& later, const RootLanes& earlier) {
    return _mm512_cvtpd_ps(
        _mm512_mul_pd(_mm512_mul_pd(_mm512_mul_pd(_mm512_mul_pd(e.D, R), e.S), later.P), earlier.P));
}

// B blocks of eight groups at g, phase by phase so that their chains overlap; the last one
// holds `last` groups (1 to 8), read and written under a mask. Returns the OR of the patterns.
template <int B>
[[gnu::always_inline]] inline __m512i rootStep(float* g, int last = 8) {
    __m512i x01[B], x2[B];
    __m512i seen = _mm512_setzero_si512();
#pragma GCC unroll 4
    for (int j = 0; j < B; ++j) {
        float* q = g + 24 * j;
        const int n = j == B - 1 ? 3 * last : 24;
        __m512i a, b;
        if (n == 24) {
            a = _mm512_loadu_si512(q);
            b = _mm512_zextsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 16)));
        } else {
            a = _mm512_maskz_loadu_epi32(firstLanes(n < 16 ? n : 16), q);
            b = _mm512_maskz_loadu_epi32(firstLanes(n > 16 ? n - 16 : 0), q + 16);
        }
        seen = _mm512_ternarylogic_epi32(seen, a, b, 0xFE);
        x01[j] = _mm512_permutex2var_epi32(a, toRows01(), b);
        x2[j] = _mm512_permutex2var_epi32(a, toRow2(), b);
    }
    RootLanes e0[B], e1[B], e2[B];
#pragma GCC unroll 4
    for (int j = 0; j < B; ++j) {
        const RootBits r01 = rootBits(x01[j]);
        const RootBits r2 = rootBits(x2[j]);
        e0[j] = rootParts(lowHalf(r01.m), lowHalf(r01.S));
        e1[j] = rootParts(highHalf(r01.m), highHalf(r01.S));
        e2[j] = rootParts(lowHalf(r2.m), lowHalf(r2.S));
    }
    __m512d R[B];
#pragma GCC unroll 4
    for (int j = 0; j < B; ++j)
        R[j] = _mm512_div_pd(set1d(1.0), _mm512_mul_pd(_mm512_mul_pd(e0[j].P, e1[j].P), e2[j].P));
#pragma GCC unroll 4
    for (int j = 0; j < B; ++j) {
        const __m512i r01 = join(rootOf(e0[j], R[j], e2[j], e1[j]), rootOf(e1[j], R[j], e2[j], e0[j]));
        const __m512i r2 = _mm512_castps_si512(_mm512_castps256_ps512(rootOf(e2[j], R[j], e1[j], e0[j])));
        float* q = g + 24 * j;
        const int n = j == B - 1 ? 3 * last : 24;
        const __m512i lo = _mm512_permutex2var_epi32(r01, fromRows0(), r2);
        const __m512i hi = _mm512_permutex2var_epi32(r01, fromRows1(), r2);
        if (n == 24) {
            _mm512_storeu_si512(q, lo);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(q + 16), _mm512_castsi512_si256(hi));
        } else {
            _mm512_mask_storeu_epi32(q, firstLanes(n < 16 ? n : 16), lo);
            _mm512_mask_storeu_epi32(q + 16, firstLanes(n > 16 ? n - 16 : 0), hi);
        }
    }
    return seen;
}

#if defined(__i386__)

// The 32-bit form of a block, for eight vector registers: one block per step, the roots' S kept
// as float patterns until their products need them, the sign bits gathered in a mask, so that
// the rows' D and P and the reciprocal fit the registers when the products start. Returns the
// sign bits of the block's elements (any lane).
[[gnu::always_inline]] inline uint32_t rootBlockNarrow(float* q, int last = 8) {
    const int n = 3 * last;
    __m512i a, b;
    if (n == 24) {
        a = _mm512_loadu_si512(q);
        b = _mm512_zextsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 16)));
    } else {
        a = _mm512_maskz_loadu_epi32(firstLanes(n < 16 ? n : 16), q);
        b = _mm512_maskz_loadu_epi32(firstLanes(n > 16 ? n - 16 : 0), q + 16);
    }
    const uint32_t signs = _mm512_movepi32_mask(_mm512_or_si512(a, b));
    const RootBits r01 = rootBits(_mm512_permutex2var_epi32(a, toRows01(), b));
    const RootBits r2 = rootBits(_mm512_permutex2var_epi32(a, toRow2(), b));
    const RootLanes e0 = rootParts(lowHalf(r01.m), _mm256_setzero_ps());
    const RootLanes e1 = rootParts(highHalf(r01.m), _mm256_setzero_ps());
    const __m512d P01 = _mm512_mul_pd(e0.P, e1.P);
    const RootLanes e2 = rootParts(lowHalf(r2.m), _mm256_setzero_ps());
    const __m512d R = _mm512_div_pd(set1d(1.0), _mm512_mul_pd(P01, e2.P));
    const auto root = [&](const RootLanes& e, __m256 SBits, const RootLanes& later, const RootLanes& earlier) {
        const __m512d S = _mm512_cvtps_pd(SBits);
        return _mm512_cvtpd_ps(
            _mm512_mul_pd(_mm512_mul_pd(_mm512_mul_pd(_mm512_mul_pd(e.D, R), S), later.P), earlier.P));
    };
    const __m512i lo01 = join(root(e0, lowHalf(r01.S), e2, e1), root(e1, highHalf(r01.S), e2, e0));
    const __m512i r2out = _mm512_castps_si512(_mm512_castps256_ps512(root(e2, lowHalf(r2.S), e1, e0)));
    const __m512i lo = _mm512_permutex2var_epi32(lo01, fromRows0(), r2out);
    const __m512i hi = _mm512_permutex2var_epi32(lo01, fromRows1(), r2out);
    if (n == 24) {
        _mm512_storeu_si512(q, lo);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q + 16), _mm512_castsi512_si256(hi));
    } else {
        _mm512_mask_storeu_epi32(q, firstLanes(n < 16 ? n : 16), lo);
        _mm512_mask_storeu_epi32(q + 16, firstLanes(n > 16 ? n - 16 : 0), hi);
    }
    return signs;
}

#endif

// --- Logarithm: blocks of eight pairs, sixteen elements in one vector.

// Element order to pairs: the first elements of the eight pairs, then the second ones; and back.
inline __m512i toPairs() { return _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15); }
inline __m512i fromPairs() { return _mm512_setr_epi32(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15); }

// The patterns of f as a float and k of x = f * 2^k for sixteen positive elements, as in the
// SSE2 and AVX2 forms: a subnormal is normalised by converting its fraction, an integer, to
// float (exact); +inf and NaNs keep their fraction with k from the double's exponent 2047.
struct SplitBits {
    __m512i fBits, k;
};

inline SplitBits splitBits(__m512i X) {
    const __mmask16 subnormal = _mm512_testn_epi32_mask(X, set1i(0x7F800000));
    const __m512i F = _mm512_and_si512(X, set1i(0x7FFFFF));
    const __m512i Xn = _mm512_mask_mov_epi32(X, subnormal, _mm512_castps_si512(_mm512_cvtepi32_ps(F)));
    // k = En - bias: 127 for normal patterns, 127 + 149 for subnormals, 255 - 1024 for E = 255.
    const __mmask16 top = _mm512_cmpeq_epi32_mask(_mm512_srli_epi32(X, 23), set1i(255));
    __m512i bias = _mm512_mask_mov_epi32(set1i(127), top, set1i(static_cast<uint32_t>(-769)));
    bias = _mm512_mask_mov_epi32(bias, subnormal, set1i(276));
    const __m512i Fn = _mm512_and_si512(Xn, set1i(0x7FFFFF));
    // The upper 20 bits of the double's fraction are Fn >> 3.
    const __mmask16 upper = _mm512_cmpgt_epi32_mask(Fn, set1i((kSplitFraction << 3) - 1));
    __m512i fBits = _mm512_or_si512(Fn, set1i(127u << 23));
    fBits = _mm512_mask_sub_epi32(fBits, upper, fBits, set1i(1u << 23));
    __m512i k = _mm512_sub_epi32(_mm512_srli_epi32(Xn, 23), bias);
    k = _mm512_mask_add_epi32(k, upper, k, set1i(1));
    return {fBits, k};
}

inline __m256 lnOf(__m512d k, __m512d s) {
    const __m512d z = _mm512_mul_pd(s, s);
    __m512d u = _mm512_add_pd(_mm512_mul_pd(set1d(kLnC4), z), set1d(kLnC3));
    u = _mm512_add_pd(_mm512_mul_pd(u, z), set1d(kLnC2));
    u = _mm512_add_pd(_mm512_mul_pd(u, z), set1d(kLnC1));
    u = _mm512_add_pd(_mm512_mul_pd(u, z), set1d(kLnC0));
    return _mm512_cvtpd_ps(_mm512_add_pd(_mm512_mul_pd(u, s), _mm512_mul_pd(k, set1d(kLn2))));
}

// B blocks of eight pairs, phase by phase; all are loaded before any is stored, so src == dst
// works. The last block holds `last` pairs (1 to 8), read and written under a mask. An element
// with a fixed result (sign bit set, or +0.0) is split as 1.0: f + 1 is exactly 2 as with the
// reference's placeholder, so its partner's result is the same, and its own is replaced.
template <int B>
[[gnu::always_inline]] inline void lnStep(const float* src, float* dst, int last = 8) {
    __mmask16 fixed[B], negative[B];
    __m512d f0[B], f1[B], k0[B], k1[B];
#pragma GCC unroll 4
    for (int j = 0; j < B; ++j) {
        const int n = j == B - 1 ? 2 * last : 16;
        const __m512i x = n == 16 ? _mm512_loadu_si512(src + 16 * j)
                                  : _mm512_maskz_loadu_epi32(firstLanes(n), src + 16 * j);
        fixed[j] = _mm512_cmple_epi32_mask(x, _mm512_setzero_si512());
        negative[j] = _mm512_cmplt_epi32_mask(x, _mm512_setzero_si512());
        const __m512i pairs =
            _mm512_permutexvar_epi32(toPairs(), _mm512_mask_mov_epi32(x, fixed[j], set1i(0x3F800000u)));
        const SplitBits b = splitBits(pairs);
        f0[j] = _mm512_cvtps_pd(lowHalf(b.fBits));
        f1[j] = _mm512_cvtps_pd(highHalf(b.fBits));
        k0[j] = _mm512_cvtepi32_pd(_mm512_castsi512_si256(b.k));
        k1[j] = _mm512_cvtepi32_pd(_mm512_extracti32x8_epi32(b.k, 1));
    }
    const __m512d one = set1d(1.0);
    __m512d s0[B], s1[B];
#pragma GCC unroll 4
    for (int j = 0; j < B; ++j) {
        const __m512d A0 = _mm512_add_pd(f0[j], one), A1 = _mm512_add_pd(f1[j], one);
        const __m512d B0 = _mm512_sub_pd(f0[j], one), B1 = _mm512_sub_pd(f1[j], one);
        const __m512d R = _mm512_div_pd(one, _mm512_mul_pd(A0, A1));
        s0[j] = _mm512_mul_pd(_mm512_mul_pd(A1, B0), R);
        s1[j] = _mm512_mul_pd(_mm512_mul_pd(A0, B1), R);
    }
#pragma GCC unroll 4
    for (int j = 0; j < B; ++j) {
        const __m512i r = _mm512_permutexvar_epi32(fromPairs(), join(lnOf(k0[j], s0[j]), lnOf(k1[j], s1[j])));
        const __m512i pattern = _mm512_mask_mov_epi32(set1i(kMinusInf), negative[j], set1i(kNegativeResult));
        const __m512i out = _mm512_mask_mov_epi32(r, fixed[j], pattern);
        const int n = j == B - 1 ? 2 * last : 16;
        if (n == 16)
            _mm512_storeu_si512(dst + 16 * j, out);
        else
            _mm512_mask_storeu_epi32(dst + 16 * j, firstLanes(n), out);
    }
}

constexpr int kRootBlocks = 4;
constexpr int kLnBlocks = 2;

}  // namespace

bool sqrtGroupsAvx512(float* vec, ptrdiff_t groups) {
#if defined(__i386__)
    uint32_t signs = 0;
    ptrdiff_t g = 0;
    for (; groups - g >= 8; g += 8) signs |= rootBlockNarrow(vec + 3 * g);
    if (groups > g) signs |= rootBlockNarrow(vec + 3 * g, static_cast<int>(groups - g));
    return signs != 0;
#else
    __m512i seen = _mm512_setzero_si512();
    ptrdiff_t g = 0;
    for (; groups - g >= 8 * kRootBlocks; g += 8 * kRootBlocks)
        seen = _mm512_or_si512(seen, rootStep<kRootBlocks>(vec + 3 * g));
    for (; groups - g >= 8; g += 8) seen = _mm512_or_si512(seen, rootStep<1>(vec + 3 * g));
    if (groups > g) seen = _mm512_or_si512(seen, rootStep<1>(vec + 3 * g, static_cast<int>(groups - g)));
    return _mm512_movepi32_mask(seen) != 0;
#endif
}

void lnPairsAvx512(const float* src, float* dst, ptrdiff_t pairs) {
    ptrdiff_t p = 0;
    for (; pairs - p >= 8 * kLnBlocks; p += 8 * kLnBlocks) lnStep<kLnBlocks>(src + 2 * p, dst + 2 * p);
    for (; pairs - p >= 8; p += 8) lnStep<1>(src + 2 * p, dst + 2 * p);
    if (pairs > p) lnStep<1>(src + 2 * p, dst + 2 * p, static_cast<int>(pairs - p));
}

}  // namespace vantorel
