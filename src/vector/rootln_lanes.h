// The group square root and the pair logarithm written once against four double lanes
// (`Ln`): lane i takes group or pair i and does the reference arithmetic, one rounding to
// float at its store. The splitting of the float patterns runs in 32-bit integer lanes.
// Included by each instruction-set unit, which supplies its lanes.
#pragma once

#include <stdint.h>

#include "core/arch.h"

#if defined(VANTOREL_X86)
#include <emmintrin.h>
#elif defined(VANTOREL_ARM64)
#include <arm_neon.h>
#elif defined(VANTOREL_WASM)
#include <wasm_simd128.h>
#endif

#include "core/bits.h"
#include "vector/rootln.h"

namespace vantorel {

// Internal to each including unit: it is compiled there with that unit's target flags.
namespace {

// A set of lanes offers: V, four doubles; set1, add, sub, mul, div per lane; widen(f) of four
// floats exactly to double, narrow(v) rounding each lane once to float, fromInt(k) of four
// int32. Its Ints hold eight 32-bit patterns (W): two vectors of four put together by
// join(lo, hi), eight elements by load(p) and store(p, w), and four pairs reordered from
// element order by toPairs(w) as the first elements then the second ones, and back from those
// two halves by fromPairs(lo, hi); half<0> and half<1> take them apart.
// Per 32-bit lane they offer set1, srai31, srli23, srli1, slli8, and_, or_, andnot(mask, x),
// add, sub, cmpeq, cmpgt, blend(mask, a, b) and toFloat (int32 to float, as its pattern).

#if defined(VANTOREL_X86)

// Four 32-bit patterns in one register, and the moves on them.
using Quad = __m128i;

inline Quad set1i(uint32_t v) { return _mm_set1_epi32(static_cast<int32_t>(v)); }

inline Quad loadi(const float* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

inline void storei(float* p, Quad v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline Quad orq(Quad a, Quad b) { return _mm_or_si128(a, b); }

inline __m128 asFloats(Quad q) { return _mm_castsi128_ps(q); }

inline Quad asQuad(__m128 f) { return _mm_castps_si128(f); }

// Whether any of the four patterns has its sign bit set.
inline bool anySignBit(Quad q) { return _mm_movemask_ps(_mm_castsi128_ps(q)) != 0; }

// [a_i, b_j, c_k, d_l] from four vectors of 32-bit lanes; only moves bits.
template <int i, int j, int k, int l>
inline Quad quad(Quad a, Quad b, Quad c, Quad d) {
    const __m128 p = _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(j, j, i, i));
    const __m128 q = _mm_shuffle_ps(_mm_castsi128_ps(c), _mm_castsi128_ps(d), _MM_SHUFFLE(l, l, k, k));
    return _mm_castps_si128(_mm_shuffle_ps(p, q, _MM_SHUFFLE(2, 0, 2, 0)));
}

#elif defined(VANTOREL_ARM64)

using Quad = uint32x4_t;

inline Quad set1i(uint32_t v) { return vdupq_n_u32(v); }

inline Quad loadi(const float* p) { return vld1q_u32(reinterpret_cast<const uint32_t*>(p)); }

inline void storei(float* p, Quad v) { vst1q_u32(reinterpret_cast<uint32_t*>(p), v); }

inline Quad orq(Quad a, Quad b) { return vorrq_u32(a, b); }

inline float32x4_t asFloats(Quad q) { return vreinterpretq_f32_u32(q); }

inline Quad asQuad(float32x4_t f) { return vreinterpretq_u32_f32(f); }

inline bool anySignBit(Quad q) { return vmaxvq_u32(vshrq_n_u32(q, 31)) != 0; }

// [a_i, b_j, c_k, d_l]: one table lookup over the 64 bytes of the four vectors.
template <int i, int j, int k, int l>
inline Quad quad(Quad a, Quad b, Quad c, Quad d) {
    constexpr uint8_t kIndex[16] = {
        uint8_t(4 * i),      uint8_t(4 * i + 1),      uint8_t(4 * i + 2),      uint8_t(4 * i + 3),
        uint8_t(16 + 4 * j), uint8_t(16 + 4 * j + 1), uint8_t(16 + 4 * j + 2), uint8_t(16 + 4 * j + 3),
        uint8_t(32 + 4 * k), uint8_t(32 + 4 * k + 1), uint8_t(32 + 4 * k + 2), uint8_t(32 + 4 * k + 3),
        uint8_t(48 + 4 * l), uint8_t(48 + 4 * l + 1), uint8_t(48 + 4 * l + 2), uint8_t(48 + 4 * l + 3)};
    const uint8x16x4_t table = {
        {vreinterpretq_u8_u32(a), vreinterpretq_u8_u32(b), vreinterpretq_u8_u32(c), vreinterpretq_u8_u32(d)}};
    return vreinterpretq_u32_u8(vqtbl4q_u8(table, vld1q_u8(kIndex)));
}

#elif defined(VANTOREL_WASM)

using Quad = v128_t;

inline Quad set1i(uint32_t v) { return wasm_i32x4_splat(static_cast<int32_t>(v)); }

inline Quad loadi(const float* p) { return wasm_v128_load(p); }

inline void storei(float* p, Quad v) { wasm_v128_store(p, v); }

inline Quad orq(Quad a, Quad b) { return wasm_v128_or(a, b); }

inline v128_t asFloats(Quad q) { return q; }

inline Quad asQuad(v128_t f) { return f; }

inline bool anySignBit(Quad q) { return wasm_i32x4_bitmask(q) != 0; }

// [a_i, b_j, c_k, d_l]: two shuffles pick (a_i, b_j) and (c_k, d_l), a third joins them.
template <int i, int j, int k, int l>
inline Quad quad(Quad a, Quad b, Quad c, Quad d) {
    return wasm_i64x2_shuffle(wasm_i32x4_shuffle(a, b, i, 4 + j, i, 4 + j),
                              wasm_i32x4_shuffle(c, d, k, 4 + l, k, 4 + l), 0, 2);
}

#endif

// The 32-bit lanes of the double lanes' results, ready for a store of their patterns.
template <class Ln>
inline Quad narrowBits(typename Ln::V v) {
    return asQuad(Ln::narrow(v));
}

// --- Square root: blocks of four groups of three.

template <class Ln>
struct RootLanes {
    typename Ln::V D, P, S;
};

// The patterns of m and S as floats, for the elements in the lanes' integers.
template <class I>
struct RootBits {
    typename I::W m, S;
};

template <class I>
inline RootBits<I> rootBits(typename I::W X) {
    using W = typename I::W;
    const W m = I::or_(I::and_(X, I::set1(0x7FFFFF)), I::set1(126u << 23));
    // S = (E' - 126) * 2^22 + 0x3F800000 = (E' << 22) + 0x20000000, where E' << 22 is X's
    // exponent field without its lowest bit, shifted down by one; plus 0x3504F3 for odd E
    // (bit 23 of X), and 0 for the all-zero pattern.
    const W odd = I::srai31(I::slli8(X));
    W S = I::add(I::and_(I::srli1(X), I::set1(0x3F800000)), I::set1(0x20000000));
    S = I::add(S, I::and_(odd, I::set1(kSqrt2Fraction)));
    S = I::andnot(I::cmpeq(X, I::set1(0)), S);
    return {m, S};
}

template <class Ln>
inline RootLanes<Ln> rootParts(Quad mBits, Quad SBits) {
    const auto m = Ln::widen(asFloats(mBits));
    const auto S = Ln::widen(asFloats(SBits));
    const auto y = Ln::add(Ln::mul(Ln::set1(floatOf(kSeedA)), m), Ln::set1(floatOf(kSeedB)));
    const auto t = Ln::mul(y, y);
    const auto tm = Ln::add(t, m);
    const auto D = Ln::add(Ln::mul(m, t), Ln::mul(Ln::set1(0.25), Ln::mul(tm, tm)));
    const auto P = Ln::mul(y, tm);
    return {D, P, S};
}

// Groups g .. g+4B-1 (twelve elements per block); returns the OR of their patterns, for the
// sign bit. The B blocks go phase by phase, so that their chains overlap; the 3B vectors of
// four elements are decomposed two at a time in the lanes' integers. Inlined into the loop, so
// that its constants are set up once per call rather than once per step.
template <class Ln, int B>
[[gnu::always_inline]] inline Quad rootStep(float* g) {
    using I = typename Ln::Ints;
    constexpr int N = 3 * B;
    Quad x[N + 1];
    Quad seen = set1i(0);
#pragma GCC unroll 4
    for (int j = 0; j < B; ++j) {
        float* q = g + 12 * j;
        const Quad a = loadi(q), b = loadi(q + 4), c = loadi(q + 8);
        seen = orq(seen, orq(orq(a, b), c));
        // Element r of each group into lane order: x0 = [g0 g3 g6 g9], x1 = [g1 g4 g7 g10], ...
        x[3 * j] = quad<0, 3, 2, 1>(a, a, b, c);
        x[3 * j + 1] = quad<1, 0, 3, 2>(a, b, b, c);
        x[3 * j + 2] = quad<2, 1, 0, 3>(a, b, c, c);
    }
    x[N] = x[N - 1];  // the partner of the last vector when there is an odd number of them
    RootLanes<Ln> e[N + 1];
#pragma GCC unroll 12
    for (int v = 0; v < N; v += 2) {
        const RootBits<I> bits = rootBits<I>(I::join(x[v], x[v + 1]));
        e[v] = rootParts<Ln>(I::template half<0>(bits.m), I::template half<0>(bits.S));
        e[v + 1] = rootParts<Ln>(I::template half<1>(bits.m), I::template half<1>(bits.S));
    }
    typename Ln::V R[B];
#pragma GCC unroll 4
    for (int j = 0; j < B; ++j)
        R[j] = Ln::div(Ln::set1(1.0), Ln::mul(Ln::mul(e[3 * j].P, e[3 * j + 1].P), e[3 * j + 2].P));
#pragma GCC unroll 4
    for (int j = 0; j < B; ++j) {
        const RootLanes<Ln>&e0 = e[3 * j], &e1 = e[3 * j + 1], &e2 = e[3 * j + 2];
        const Quad r0 = narrowBits<Ln>(Ln::mul(Ln::mul(Ln::mul(Ln::mul(e0.D, R[j]), e0.S), e2.P), e1.P));
        const Quad r1 = narrowBits<Ln>(Ln::mul(Ln::mul(Ln::mul(Ln::mul(e1.D, R[j]), e1.S), e2.P), e0.P));
        const Quad r2 = narrowBits<Ln>(Ln::mul(Ln::mul(Ln::mul(Ln::mul(e2.D, R[j]), e2.S), e1.P), e0.P));
        // Back to element order: [r0_0 r1_0 r2_0 r0_1], [r1_1 r2_1 r0_2 r1_2], [r2_2 r0_3 r1_3 r2_3].
        float* q = g + 12 * j;
        storei(q, quad<0, 0, 0, 1>(r0, r1, r2, r0));
        storei(q + 4, quad<1, 1, 2, 2>(r1, r2, r0, r1));
        storei(q + 8, quad<2, 3, 3, 3>(r2, r0, r1, r2));
    }
    return seen;
}

// B blocks of four groups per step, then single blocks, then the reference for the rest.
template <class Ln, int B>
inline bool sqrtGroupsLanes(float* vec, ptrdiff_t groups) {
    Quad seen = set1i(0);
    ptrdiff_t g = 0;
    for (; groups - g >= 4 * B; g += 4 * B) seen = orq(seen, rootStep<Ln, B>(vec + 3 * g));
    for (; groups - g >= 4; g += 4) seen = orq(seen, rootStep<Ln, 1>(vec + 3 * g));
    const bool signSeen = anySignBit(seen);
    return sqrtGroupsReference(vec + 3 * g, groups - g) || signSeen;
}

// --- Logarithm: blocks of four pairs.

template <class Ln>
struct SplitLanes {
    typename Ln::V f, k;
};

// The elements of eight patterns (in any order) whose result is fixed, and that result.
template <class I>
struct FixedBits {
    typename I::W fixed, pattern;
};

template <class I>
inline FixedBits<I> fixedBits(typename I::W x) {
    using W = typename I::W;
    const W sign = I::srai31(x);
    const W fixed = I::or_(sign, I::cmpeq(x, I::set1(0)));
    return {fixed, I::blend(sign, I::set1(kNegativeResult), I::set1(kMinusInf))};
}

// The integer part of x = f * 2^k for eight elements at once, in the lanes' pair integers
// (`Ln::Ints`, type W: four pairs, their first elements then their second ones), as the
// patterns of f as a float and k. A subnormal is first normalised by converting its fraction,
// an integer, to float (exact); +inf and NaNs keep their fraction with k from the double's
// exponent 2047, as the widened double reads them.
template <class I>
struct SplitBits {
    typename I::W fBits, k;
};

template <class I>
inline SplitBits<I> splitBits(typename I::W X) {
    using W = typename I::W;
    const W zero = I::set1(0);
    const W E = I::srli23(X);
    const W F = I::and_(X, I::set1(0x7FFFFF));
    const W subnormal = I::cmpeq(E, zero);
    const W Xn = I::blend(subnormal, I::toFloat(F), X);
    // k = En - bias: 127 for normal patterns, 127 + 149 for subnormals, 255 - 1024 for E = 255.
    const W bias =
        I::blend(subnormal, I::set1(276), I::blend(I::cmpeq(E, I::set1(255)), I::set1(-769), I::set1(127)));
    const W Fn = I::and_(Xn, I::set1(0x7FFFFF));
    const W En = I::srli23(Xn);
    // The upper 20 bits of the double's fraction are Fn >> 3.
    const W upper = I::cmpgt(Fn, I::set1((kSplitFraction << 3) - 1));
    const W fBits = I::sub(I::or_(Fn, I::set1(127u << 23)), I::and_(upper, I::set1(1u << 23)));
    const W k = I::sub(I::sub(En, bias), upper);
    return {fBits, k};
}

// One half (the first or the second elements of the four pairs) in double lanes.
template <class Ln, int h>
inline SplitLanes<Ln> splitHalf(const SplitBits<typename Ln::Ints>& b) {
    using I = typename Ln::Ints;
    return {Ln::widen(asFloats(I::template half<h>(b.fBits))), Ln::fromInt(I::template half<h>(b.k))};
}

template <class Ln>
inline Quad lnBits(const SplitLanes<Ln>& e, typename Ln::V s) {
    const auto z = Ln::mul(s, s);
    auto u = Ln::add(Ln::mul(Ln::set1(kLnC4), z), Ln::set1(kLnC3));
    u = Ln::add(Ln::mul(u, z), Ln::set1(kLnC2));
    u = Ln::add(Ln::mul(u, z), Ln::set1(kLnC1));
    u = Ln::add(Ln::mul(u, z), Ln::set1(kLnC0));
    return narrowBits<Ln>(Ln::add(Ln::mul(u, s), Ln::mul(e.k, Ln::set1(kLn2))));
}

// Pairs p .. p+4B-1 (eight elements per block), the B blocks phase by phase; all are loaded
// before any is stored, so src == dst works. The fixed results are blended in element order,
// after the results are put back into it. Inlined into the loop like rootStep.
template <class Ln, int B>
[[gnu::always_inline]] inline void lnStep(const float* src, float* dst) {
    using I = typename Ln::Ints;
    FixedBits<I> fixed[B];
    SplitLanes<Ln> e0[B], e1[B];
#pragma GCC unroll 4
    for (int j = 0; j < B; ++j) {
        const typename I::W x = I::load(src + 8 * j);
        fixed[j] = fixedBits<I>(x);
        // An element with a fixed result is split as 1.0 rather than given the placeholder: f + 1
        // is exactly 2 with either, so its partner's result is the same, and its own is replaced.
        const SplitBits<I> b = splitBits<I>(I::toPairs(I::blend(fixed[j].fixed, I::set1(0x3F800000u), x)));
        e0[j] = splitHalf<Ln, 0>(b);
        e1[j] = splitHalf<Ln, 1>(b);
    }
    const auto one = Ln::set1(1.0);
    typename Ln::V s0[B], s1[B];
#pragma GCC unroll 4
    for (int j = 0; j < B; ++j) {
        const auto A0 = Ln::add(e0[j].f, one), A1 = Ln::add(e1[j].f, one);
        const auto B0 = Ln::sub(e0[j].f, one), B1 = Ln::sub(e1[j].f, one);
        const auto R = Ln::div(one, Ln::mul(A0, A1));
        s0[j] = Ln::mul(Ln::mul(A1, B0), R);
        s1[j] = Ln::mul(Ln::mul(A0, B1), R);
    }
#pragma GCC unroll 4
    for (int j = 0; j < B; ++j) {
        const typename I::W r = I::fromPairs(lnBits<Ln>(e0[j], s0[j]), lnBits<Ln>(e1[j], s1[j]));
        I::store(dst + 8 * j, I::blend(fixed[j].fixed, fixed[j].pattern, r));
    }
}

// B blocks of four pairs per step, then single blocks, then the reference for the rest.
template <class Ln, int B>
inline void lnPairsLanes(const float* src, float* dst, ptrdiff_t pairs) {
    ptrdiff_t p = 0;
    for (; pairs - p >= 4 * B; p += 4 * B) lnStep<Ln, B>(src + 2 * p, dst + 2 * p);
    for (; pairs - p >= 4; p += 4) lnStep<Ln, 1>(src + 2 * p, dst + 2 * p);
    lnPairsReference(src + 2 * p, dst + 2 * p, pairs - p);
}

}  // namespace

}  // namespace vantorel
