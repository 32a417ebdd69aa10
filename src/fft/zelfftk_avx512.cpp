// The FFT kernels on AVX-512: eight double lanes, each point widened from float on load
// and rounded once on store. Compiled for AVX-512 F/DQ/VL, run only where the CPU has it.
// GCC 12 takes the deliberately undefined pass-through operand of the 512-bit
// intrinsics (_mm512_undefined_ps and the like) for an uninitialised variable.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include <utility>

#include "fft/fftlanes.h"
#include "fft/fftlanes_avx2.h"

namespace vantorel {

namespace {

struct Avx512TailLanes;

struct Avx512Lanes {
    using V = __m512d;
    struct Points {
        V re, im;
    };
    static constexpr ptrdiff_t kLanes = 8;
    // The sets that take the last pairs of the split and merge passes: seven in one
    // masked vector, or fewer on the AVX2 lanes.
    using Tail = Avx512TailLanes;
    using Narrow = Avx2Lanes;
    VANTOREL_LANES_INLINE static V one() { return _mm512_set1_pd(1.0); }
    VANTOREL_LANES_INLINE static V add(V a, V b) { return pinned::add(a, b); }
    // On the multiply-add units, which the conversions leave free.
    VANTOREL_LANES_INLINE static V sub(V a, V b) { return pinned::fusedSub(a, b, one()); }
    VANTOREL_LANES_INLINE static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
    VANTOREL_LANES_INLINE static V firstLane(V first, V other) {
        return _mm512_mask_blend_pd(0x01, other, first);
    }

    // Sixteen floats v[idx[i]] of a and b (b's numbered 16 to 31).
    VANTOREL_LANES_INLINE static __m512 pick(__m512 a, const int (&idx)[16], __m512 b) {
        return _mm512_permutex2var_ps(a, _mm512_loadu_si512(idx), b);
    }
    VANTOREL_LANES_INLINE static __m512 pick(const int (&idx)[16], __m512 a) {
        return _mm512_permutexvar_ps(_mm512_loadu_si512(idx), a);
    }
    // Eight floats at the bottom of v and eight at the top, widened.
    VANTOREL_LANES_INLINE static Points widenHalves(__m512 v) {
        return {_mm512_cvtps_pd(_mm512_castps512_ps256(v)), _mm512_cvtps_pd(_mm512_extractf32x8_ps(v, 1))};
    }
    VANTOREL_LANES_INLINE static __m512 roundHalves(V lo, V hi) {
        return _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtpd_ps(lo)), _mm512_cvtpd_ps(hi), 1);
    }

    // Eight interleaved points: the real parts to the bottom, the imaginary to the top.
    static constexpr int kDeinterleave[16] = {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15};
    static constexpr int kInterleave[16] = {0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15};
    // The same with the points in the other order.
    static constexpr int kDeinterleaveDown[16] = {14, 12, 10, 8, 6, 4, 2, 0, 15, 13, 11, 9, 7, 5, 3, 1};
    static constexpr int kInterleaveDown[16] = {7, 15, 6, 14, 5, 13, 4, 12, 3, 11, 2, 10, 1, 9, 0, 8};

    VANTOREL_LANES_INLINE static Points load(const ComplexFloat* p) {
        return widenHalves(pick(kDeinterleave, _mm512_loadu_ps(reinterpret_cast<const float*>(p))));
    }
    VANTOREL_LANES_INLINE static void store(ComplexFloat* p, V re, V im) {
        _mm512_storeu_ps(reinterpret_cast<float*>(p), pick(kInterleave, roundHalves(re, im)));
    }
    // Lane i at p + i step: the points as 64-bit words, two to a 16-byte pair, four pairs
    // joined (on this CPU faster than vpgatherqq, by 17-22% of the whole round trip at
    // orders 12 to 20).
    VANTOREL_LANES_INLINE static __m128 loadTwo(const ComplexFloat* p, const ComplexFloat* q) {
        const __m128 lo = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
        return _mm_loadh_pi(lo, reinterpret_cast<const __m64*>(q));
    }
    VANTOREL_LANES_INLINE static __m512 loadEight(const ComplexFloat* p0, const ComplexFloat* p1,
                                                  const ComplexFloat* p2, const ComplexFloat* p3,
                                                  const ComplexFloat* p4, const ComplexFloat* p5,
                                                  const ComplexFloat* p6, const ComplexFloat* p7) {
        const __m256 lo = _mm256_set_m128(loadTwo(p2, p3), loadTwo(p0, p1));
        const __m256 hi = _mm256_set_m128(loadTwo(p6, p7), loadTwo(p4, p5));
        return _mm512_insertf32x8(_mm512_castps256_ps512(lo), hi, 1);
    }
    VANTOREL_LANES_INLINE static Points gather(const ComplexFloat* p, ptrdiff_t step) {
        return widenHalves(
            pick(kDeinterleave, loadEight(p, p + step, p + 2 * step, p + 3 * step, p + 4 * step, p + 5 * step,
                                          p + 6 * step, p + 7 * step)));
    }
    // The value as a float store and a reload leave it.
    VANTOREL_LANES_INLINE static V roundToFloat(V v) { return _mm512_cvtps_pd(_mm512_cvtpd_ps(v)); }
    VANTOREL_LANES_INLINE static V loadDoubles(const double* p) { return _mm512_loadu_pd(p); }
    VANTOREL_LANES_INLINE static void storeDoubles(double* p, V v) { _mm512_storeu_pd(p, v); }

    VANTOREL_LANES_INLINE static Points loadDown(const ComplexFloat* p) {
        return widenHalves(pick(kDeinterleaveDown, _mm512_loadu_ps(reinterpret_cast<const float*>(p - 7))));
    }
    VANTOREL_LANES_INLINE static void storeDown(ComplexFloat* p, V re, V im) {
        _mm512_storeu_ps(reinterpret_cast<float*>(p - 7), pick(kInterleaveDown, roundHalves(re, im)));
    }

    // Eight blocks of four points (block i's floats at 8i .. 8i + 7) to columns: an 8 x 8
    // transpose in two rounds, first within blocks 0-3 and 4-7, then across them.
    static constexpr int kRowsToColsLo[16] = {0, 8, 16, 24, 1, 9, 17, 25, 2, 10, 18, 26, 3, 11, 19, 27};
    static constexpr int kRowsToColsHi[16] = {4, 12, 20, 28, 5, 13, 21, 29, 6, 14, 22, 30, 7, 15, 23, 31};
    static constexpr int kJoinLo[16] = {0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23};
    static constexpr int kJoinHi[16] = {8, 9, 10, 11, 24, 25, 26, 27, 12, 13, 14, 15, 28, 29, 30, 31};
    VANTOREL_LANES_INLINE static void loadQuads(const ComplexFloat* p, Points& a, Points& b, Points& c,
                                                Points& d) {
        const float* f = reinterpret_cast<const float*>(p);
        const __m512 z0 = _mm512_loadu_ps(f), z1 = _mm512_loadu_ps(f + 16), z2 = _mm512_loadu_ps(f + 32),
                     z3 = _mm512_loadu_ps(f + 48);
        // Columns 0-3 (lo) and 4-7 (hi) of blocks 0-3 (from z0, z1) and of blocks 4-7.
        const __m512 lo03 = pick(z0, kRowsToColsLo, z1), hi03 = pick(z0, kRowsToColsHi, z1);
        const __m512 lo47 = pick(z2, kRowsToColsLo, z3), hi47 = pick(z2, kRowsToColsHi, z3);
        a = widenHalves(pick(lo03, kJoinLo, lo47));
        b = widenHalves(pick(lo03, kJoinHi, lo47));
        c = widenHalves(pick(hi03, kJoinLo, hi47));
        d = widenHalves(pick(hi03, kJoinHi, hi47));
    }
    // Eight points split: their real parts, then their imaginary parts.
    VANTOREL_LANES_INLINE static Points loadSplit(const ComplexFloat* p) {
        const float* f = reinterpret_cast<const float*>(p);
        return {_mm512_cvtps_pd(_mm256_loadu_ps(f)), _mm512_cvtps_pd(_mm256_loadu_ps(f + 8))};
    }
    VANTOREL_LANES_INLINE static void storeSplit(ComplexFloat* p, V re, V im) {
        float* f = reinterpret_cast<float*>(p);
        _mm256_storeu_ps(f, _mm512_cvtpd_ps(re));
        _mm256_storeu_ps(f + 8, _mm512_cvtpd_ps(im));
    }
    VANTOREL_LANES_INLINE static V loadSplitRe(const ComplexFloat* p) {
        return _mm512_cvtps_pd(_mm256_loadu_ps(reinterpret_cast<const float*>(p)));
    }
    VANTOREL_LANES_INLINE static V loadSplitIm(const ComplexFloat* p) {
        return _mm512_cvtps_pd(_mm256_loadu_ps(reinterpret_cast<const float*>(p) + 8));
    }
    VANTOREL_LANES_INLINE static void storeSplitRe(ComplexFloat* p, V re) {
        _mm256_storeu_ps(reinterpret_cast<float*>(p), _mm512_cvtpd_ps(re));
    }
    VANTOREL_LANES_INLINE static void storeSplitIm(ComplexFloat* p, V im) {
        _mm256_storeu_ps(reinterpret_cast<float*>(p) + 8, _mm512_cvtpd_ps(im));
    }
    // Eight blocks of four points, block i in lane i, to four split runs of eight points
    // (run r holds blocks 2r and 2r + 1): points 0, 1 and 2, 3 of runs 0, 1 (lo) and 2, 3
    // (hi) first, then the runs.
    static constexpr int kPairsLo[16] = {0, 16, 1, 17, 8, 24, 9, 25, 2, 18, 3, 19, 10, 26, 11, 27};
    static constexpr int kPairsHi[16] = {4, 20, 5, 21, 12, 28, 13, 29, 6, 22, 7, 23, 14, 30, 15, 31};
    static constexpr int kRunLo[16] = {0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23};
    static constexpr int kRunHi[16] = {8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14, 15, 30, 31};
    VANTOREL_LANES_INLINE static void storeQuadsSplit(ComplexFloat* p, const Points& a, const Points& b,
                                                      const Points& c, const Points& d) {
        const __m512 pa = roundHalves(a.re, a.im), pb = roundHalves(b.re, b.im), pc = roundHalves(c.re, c.im),
                     pd = roundHalves(d.re, d.im);
        const __m512 ab01 = pick(pa, kPairsLo, pb), ab23 = pick(pa, kPairsHi, pb);
        const __m512 cd01 = pick(pc, kPairsLo, pd), cd23 = pick(pc, kPairsHi, pd);
        float* f = reinterpret_cast<float*>(p);
        _mm512_storeu_ps(f, pick(ab01, kRunLo, cd01));
        _mm512_storeu_ps(f + 16, pick(ab01, kRunHi, cd01));
        _mm512_storeu_ps(f + 32, pick(ab23, kRunLo, cd23));
        _mm512_storeu_ps(f + 48, pick(ab23, kRunHi, cd23));
    }

    // The short stages take two blocks at once, one in lanes 0-3 and one in lanes 4-7.
    // Points 0-3 (lo) and 4-7 (hi) of the split runs at p and q: p's to lanes 0-3.
    VANTOREL_LANES_INLINE static V widenTwo(const float* p, const float* q) {
        return _mm512_cvtps_pd(_mm256_set_m128(_mm_loadu_ps(q), _mm_loadu_ps(p)));
    }
    VANTOREL_LANES_INLINE static void loadRunHalves(const ComplexFloat* p, const ComplexFloat* q, Points& lo,
                                                    Points& hi) {
        const float* f = reinterpret_cast<const float*>(p);
        const float* g = reinterpret_cast<const float*>(q);
        lo = {widenTwo(f, g), widenTwo(f + 8, g + 8)};
        hi = {widenTwo(f + 4, g + 4), widenTwo(f + 12, g + 12)};
    }
    VANTOREL_LANES_INLINE static void roundTwo(float* p, float* q, V v) {
        const __m256 r = _mm512_cvtpd_ps(v);
        _mm_storeu_ps(p, _mm256_castps256_ps128(r));
        _mm_storeu_ps(q, _mm256_extractf128_ps(r, 1));
    }
    VANTOREL_LANES_INLINE static void storeRunHalves(ComplexFloat* p, ComplexFloat* q, const Points& lo,
                                                     const Points& hi) {
        float* f = reinterpret_cast<float*>(p);
        float* g = reinterpret_cast<float*>(q);
        roundTwo(f, g, lo.re);
        roundTwo(f + 8, g + 8, lo.im);
        roundTwo(f + 4, g + 4, hi.re);
        roundTwo(f + 12, g + 12, hi.im);
    }
    // Four points at p + i step, i = 0..3, in lanes i and i + 4.
    VANTOREL_LANES_INLINE static Points gatherTwice(const ComplexFloat* p, ptrdiff_t step) {
        const ComplexFloat *p1 = p + step, *p2 = p + 2 * step, *p3 = p + 3 * step;
        return widenHalves(pick(kDeinterleave, loadEight(p, p1, p2, p3, p, p1, p2, p3)));
    }
    // Lanes 0 and 4 of first, the rest of other.
    VANTOREL_LANES_INLINE static V firstLanes(V first, V other) {
        return _mm512_mask_blend_pd(0x11, other, first);
    }

#if defined(__i386__)
    // Eight vector registers: the first stage moves real and imaginary parts apart (ByParts).
    // Lanes a to d of the eight blocks of four points at p, of the real parts (kPart 0) or
    // the imaginary ones (kPart 1): a, c of each block from blocks 0-3 and 4-7, then joined.
    // The second part loads the points again rather than keep them live.
    static constexpr int kQuadsRe[16] = {0, 8, 16, 24, 4, 12, 20, 28, 2, 10, 18, 26, 6, 14, 22, 30};
    static constexpr int kQuadsIm[16] = {1, 9, 17, 25, 5, 13, 21, 29, 3, 11, 19, 27, 7, 15, 23, 31};
    template <int kPart>
    VANTOREL_LANES_INLINE static void loadQuadsPart(const ComplexFloat* p, V& a, V& b, V& c, V& d) {
        const float* f = reinterpret_cast<const float*>(p);
        // Hides that both parts read the same floats, so that the compiler loads them twice.
        asm volatile("" : "+r"(f));
        const auto& idx = kPart == 0 ? kQuadsRe : kQuadsIm;
        const __m512 lo = pick(_mm512_loadu_ps(f), idx, _mm512_loadu_ps(f + 16));
        const __m512 hi = pick(_mm512_loadu_ps(f + 32), idx, _mm512_loadu_ps(f + 48));
        const Points ac = widenHalves(pick(lo, kJoinLo, hi)), bd = widenHalves(pick(lo, kJoinHi, hi));
        a = ac.re, c = ac.im, b = bd.re, d = bd.im;
    }
    // Two results of eight lanes rounded to float, lo in the bottom half and hi in the top,
    // as the bits of one V (a pair is only stored).
    VANTOREL_LANES_INLINE static V roundPair(V lo, V hi) { return _mm512_castps_pd(roundHalves(lo, hi)); }
    // One part of the four split runs that storeQuadsSplit writes, from points 0, 2 of each
    // block (p02) and points 1, 3 (p13), rounded.
    static constexpr int kRuns01[16] = {0, 16, 8, 24, 1, 17, 9, 25, 2, 18, 10, 26, 3, 19, 11, 27};
    static constexpr int kRuns23[16] = {4, 20, 12, 28, 5, 21, 13, 29, 6, 22, 14, 30, 7, 23, 15, 31};
    template <int kPart>
    VANTOREL_LANES_INLINE static void storeQuadsSplitPart(ComplexFloat* p, V pair02, V pair13) {
        float* f = reinterpret_cast<float*>(p) + 8 * kPart;
        const __m512 p02 = _mm512_castpd_ps(pair02), p13 = _mm512_castpd_ps(pair13);
        const __m512 runs01 = pick(p02, kRuns01, p13);
        _mm256_storeu_ps(f, _mm512_castps512_ps256(runs01));
        _mm256_storeu_ps(f + 16, _mm512_extractf32x8_ps(runs01, 1));
        const __m512 runs23 = pick(p02, kRuns23, p13);
        _mm256_storeu_ps(f + 32, _mm512_castps512_ps256(runs23));
        _mm256_storeu_ps(f + 48, _mm512_extractf32x8_ps(runs23, 1));
    }
#endif
};

// The seven points that the split and merge passes leave from 16 points on, in masked
// vectors: lane 7 is neither read nor written (it would be bin M/2 and one entry past the
// table), so it stays zero and raises nothing.
struct Avx512TailLanes : Avx512Lanes {
    static constexpr ptrdiff_t kLanes = 7;
    static constexpr __mmask16 kUp = 0x3FFF, kDown = 0xFFFC;
    VANTOREL_LANES_INLINE static Points load(const ComplexFloat* p) {
        return widenHalves(
            pick(kDeinterleave, _mm512_maskz_loadu_ps(kUp, reinterpret_cast<const float*>(p))));
    }
    VANTOREL_LANES_INLINE static void store(ComplexFloat* p, V re, V im) {
        _mm512_mask_storeu_ps(reinterpret_cast<float*>(p), kUp, pick(kInterleave, roundHalves(re, im)));
    }
    VANTOREL_LANES_INLINE static Points loadDown(const ComplexFloat* p) {
        return widenHalves(
            pick(kDeinterleaveDown, _mm512_maskz_loadu_ps(kDown, reinterpret_cast<const float*>(p - 7))));
    }
    VANTOREL_LANES_INLINE static void storeDown(ComplexFloat* p, V re, V im) {
        _mm512_mask_storeu_ps(reinterpret_cast<float*>(p - 7), kDown,
                              pick(kInterleaveDown, roundHalves(re, im)));
    }
};

// Transforms of 32 and 64 points stay in the registers from the first load to the last
// store. A point's position is written in bits (p5 ..) p1 p0; each vector holds eight
// positions that differ in three of the bits (its lanes) and agree in the others (which
// vector it is). A stage joins points that differ in its own bits only, so those bits
// must pick the vector: between stages, pairs of vectors trade one lane bit for one vector
// bit. Each stage's results are rounded to float in the registers, as its store and the
// next stage's load would leave them.
using Cx8 = Cx<Avx512Lanes>;

// a and b differ in one vector bit; afterwards lane bit kBit holds that bit and a (b) has
// the lanes whose bit kBit was 0 (1).
template <int kBit>
VANTOREL_LANES_INLINE void tradeBits(__m512d& a, __m512d& b) {
    __m512d lo, hi;
    if constexpr (kBit == 0) {
        lo = _mm512_unpacklo_pd(a, b);
        hi = _mm512_unpackhi_pd(a, b);
    } else if constexpr (kBit == 1) {
        lo = _mm512_permutex2var_pd(a, _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13), b);
        hi = _mm512_permutex2var_pd(a, _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15), b);
    } else {
        static_assert(kBit == 2, "eight lanes have three bits");
        lo = _mm512_shuffle_f64x2(a, b, 0x44);
        hi = _mm512_shuffle_f64x2(a, b, 0xEE);
    }
    a = lo;
    b = hi;
}

template <int kBit>
VANTOREL_LANES_INLINE void tradeBits(Cx8& a, Cx8& b) {
    tradeBits<kBit>(a.re, b.re);
    tradeBits<kBit>(a.im, b.im);
}

// Lanes of kMask from first, the others from other.
template <__mmask8 kMask>
VANTOREL_LANES_INLINE Cx8 keepLanes(const Cx8& first, const Cx8& other) {
    return {_mm512_mask_blend_pd(kMask, other.re, first.re), _mm512_mask_blend_pd(kMask, other.im, first.im)};
}

// Lane i holds the point at p[i].
VANTOREL_LANES_INLINE Cx8 pointsAt(const ComplexFloat* const (&p)[8]) {
    const auto v = Avx512Lanes::widenHalves(Avx512Lanes::pick(
        Avx512Lanes::kDeinterleave, Avx512Lanes::loadEight(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7])));
    return {v.re, v.im};
}

// The twiddles of eight consecutive k from their groups at g (g[3k + i] in lane k of ti):
// the 24 values fill three vectors, and two picks gather each ti's real parts to floats
// 0-7 and its imaginary parts to 8-15.
struct Stride3Index {
    int first[16], second[16];
};

constexpr Stride3Index stride3Index(int i) {
    Stride3Index x{};
    for (int slot = 0; slot < 16; ++slot) {
        const int f = 6 * (slot % 8) + 2 * i + slot / 8;
        x.first[slot] = f < 32 ? f : 0;
        x.second[slot] = f < 32 ? slot : 16 + f - 32;
    }
    return x;
}

constexpr Stride3Index kStride3[3] = {stride3Index(0), stride3Index(1), stride3Index(2)};

VANTOREL_LANES_INLINE Cx8 stride3Twiddle(__m512 z0, __m512 z1, __m512 z2, const Stride3Index& x) {
    const __m512 lo = _mm512_permutex2var_ps(z0, _mm512_loadu_si512(x.first), z1);
    const auto v = Avx512Lanes::widenHalves(_mm512_permutex2var_ps(lo, _mm512_loadu_si512(x.second), z2));
    return {v.re, v.im};
}

VANTOREL_LANES_INLINE void stride3Twiddles(const ComplexFloat* g, Cx8& t0, Cx8& t1, Cx8& t2) {
    const float* f = reinterpret_cast<const float*>(g);
    const __m512 z0 = _mm512_loadu_ps(f), z1 = _mm512_loadu_ps(f + 16), z2 = _mm512_loadu_ps(f + 32);
    t0 = stride3Twiddle(z0, z1, z2, kStride3[0]);
    t1 = stride3Twiddle(z0, z1, z2, kStride3[1]);
    t2 = stride3Twiddle(z0, z1, z2, kStride3[2]);
}

VANTOREL_LANES_INLINE Cx8 rounded(const Cx8& z) { return roundToFloat<Avx512Lanes>(z); }

// The first stage on eight blocks of four: q0 .. q3 hold points 0 .. 3 of the blocks,
// lane i the block at p + 4i.
template <bool kForward>
VANTOREL_LANES_INLINE void unitStage(const ComplexFloat* p, Cx8& q0, Cx8& q1, Cx8& q2, Cx8& q3) {
    Avx512Lanes::Points a, b, c, d;
    Avx512Lanes::loadQuads(p, a, b, c, d);
    radix4Butterfly<Avx512Lanes, kForward>({a.re, a.im}, {b.re, b.im}, {c.re, c.im}, {d.re, d.im}, q0, q1, q2,
                                           q3);
    q0 = rounded(q0);
    q1 = rounded(q1);
    q2 = rounded(q2);
    q3 = rounded(q3);
}

// A radix-4 butterfly on the vectors a, b, c, d with the twiddles t0 (for c), t1 (for b)
// and t2 (for d); the lanes of kFirst hold k = 0 and keep their points unmultiplied.
// kRound rounds the results for a stage that follows in the registers.
template <bool kForward, __mmask8 kFirst, bool kRound>
VANTOREL_LANES_INLINE void twiddledButterfly(Cx8& a, Cx8& b, Cx8& c, Cx8& d, const Cx8& t0, const Cx8& t1,
                                             const Cx8& t2) {
    const Cx8 tb = keepLanes<kFirst>(b, twiddled<Avx512Lanes, kForward>(t1, b));
    const Cx8 tc = keepLanes<kFirst>(c, twiddled<Avx512Lanes, kForward>(t0, c));
    const Cx8 td = keepLanes<kFirst>(d, twiddled<Avx512Lanes, kForward>(t2, d));
    radix4Butterfly<Avx512Lanes, kForward>(a, tb, tc, td, a, b, c, d);
    if constexpr (kRound) {
        a = rounded(a);
        b = rounded(b);
        c = rounded(c);
        d = rounded(d);
    }
}

// x[k] + t and x[k] - t, t = x[k + 4] times its twiddle, rounded: the radix-2 stage.
VANTOREL_LANES_INLINE void halfButterfly(Cx8& lo, Cx8& hi, const Cx8& t) {
    const Cx8 a = lo;
    lo = rounded({Avx512Lanes::add(a.re, t.re), Avx512Lanes::add(a.im, t.im)});
    hi = rounded({Avx512Lanes::sub(a.re, t.re), Avx512Lanes::sub(a.im, t.im)});
}

// 32 points: the first stage over p1 p0, the radix-2 stage over p2, the last stage over
// p4 p3.
template <bool kForward>
void kernel32(ComplexFloat* data, const ComplexFloat* groups) {
    // Vectors p1 p0, lanes p4 p3 p2.
    Cx8 lo0, hi0, lo1, hi1;
    unitStage<kForward>(data, lo0, hi0, lo1, hi1);
    // Vectors p1 p2, lanes p4 p3 p0: x[k] in lo<p1>, x[k + 4] in hi<p1>, k = p1 p0.
    tradeBits<0>(lo0, hi0);
    tradeBits<0>(lo1, hi1);
    // w_k, k = 1..3, the values of group 4; the even lanes of lo0 hold k = 0.
    const ComplexFloat* w = groups + 12;
    const Cx8 w1 = pointsAt({w, w, w, w, w, w, w, w});
    const Cx8 w23 = pointsAt({w + 1, w + 2, w + 1, w + 2, w + 1, w + 2, w + 1, w + 2});
    halfButterfly(lo0, hi0, keepLanes<0x55>(hi0, twiddled<Avx512Lanes, kForward>(w1, hi0)));
    halfButterfly(lo1, hi1, twiddled<Avx512Lanes, kForward>(w23, hi1));
    // Vectors p4 p1, lanes p2 p3 p0; then vectors p4 p3, lanes p2 p1 p0.
    tradeBits<2>(lo0, hi0);
    tradeBits<2>(lo1, hi1);
    tradeBits<1>(lo0, lo1);
    tradeBits<1>(hi0, hi1);
    // Group k in lane k.
    Cx8 t0, t1, t2;
    stride3Twiddles(groups, t0, t1, t2);
    twiddledButterfly<kForward, 0x01, false>(lo0, lo1, hi0, hi1, t0, t1, t2);
    Avx512Lanes::store(data, lo0.re, lo0.im);
    Avx512Lanes::store(data + 8, lo1.re, lo1.im);
    Avx512Lanes::store(data + 16, hi0.re, hi0.im);
    Avx512Lanes::store(data + 24, hi1.re, hi1.im);
}

// One half (p5) of the 64 points after the first stage, v0 .. v3 = vectors 2 p1 + p0
// with lanes p4 p3 p2, through the trades to vectors 2 p3 + p2 with lanes p4 p1 p0 and
// the stage of span 4 (k = p1 p0 in lanes i and i + 4, group 4k).
template <bool kForward>
VANTOREL_LANES_INLINE void span4Half(Cx8& v0, Cx8& v1, Cx8& v2, Cx8& v3, const Cx8& t0, const Cx8& t1,
                                     const Cx8& t2) {
    tradeBits<0>(v0, v1);
    tradeBits<0>(v2, v3);
    tradeBits<1>(v0, v2);
    tradeBits<1>(v1, v3);
    twiddledButterfly<kForward, 0x11, true>(v0, v1, v2, v3, t0, t1, t2);
}

// 64 points: the first stage over p1 p0, the second over p3 p2, the last over p5 p4.
template <bool kForward>
void kernel64(ComplexFloat* data, const ComplexFloat* groups) {
    // v<4 p5 + 2 p1 + p0>, lanes p4 p3 p2.
    Cx8 v0, v1, v2, v3, v4, v5, v6, v7;
    unitStage<kForward>(data, v0, v1, v2, v3);
    unitStage<kForward>(data + 32, v4, v5, v6, v7);
    // v<4 p5 + 2 p3 + p2>, lanes p4 p1 p0.
    {
        const Cx8 t0 = gatherTwice<Avx512Lanes>(groups, 12), t1 = gatherTwice<Avx512Lanes>(groups + 1, 12),
                  t2 = gatherTwice<Avx512Lanes>(groups + 2, 12);
        span4Half<kForward>(v0, v1, v2, v3, t0, t1, t2);
        span4Half<kForward>(v4, v5, v6, v7, t0, t1, t2);
    }
    // v<4 p5 + 2 p3 + p4>, lanes p2 p1 p0.
    tradeBits<2>(v0, v1);
    tradeBits<2>(v2, v3);
    tradeBits<2>(v4, v5);
    tradeBits<2>(v6, v7);
    // Span 16, p3 = 0 and p3 = 1: group k = 8 p3 + lane.
    {
        Cx8 t0, t1, t2;
        stride3Twiddles(groups, t0, t1, t2);
        twiddledButterfly<kForward, 0x01, false>(v0, v1, v4, v5, t0, t1, t2);
        stride3Twiddles(groups + 24, t0, t1, t2);
        twiddledButterfly<kForward, 0x00, false>(v2, v3, v6, v7, t0, t1, t2);
    }
    // v<4 p5 + 2 p3 + p4> holds the points 8 (4 p5 + 2 p4 + p3) onwards in their order.
    std::swap(v1, v2);
    std::swap(v5, v6);
    Avx512Lanes::store(data, v0.re, v0.im);
    Avx512Lanes::store(data + 8, v1.re, v1.im);
    Avx512Lanes::store(data + 16, v2.re, v2.im);
    Avx512Lanes::store(data + 24, v3.re, v3.im);
    Avx512Lanes::store(data + 32, v4.re, v4.im);
    Avx512Lanes::store(data + 40, v5.re, v5.im);
    Avx512Lanes::store(data + 48, v6.re, v6.im);
    Avx512Lanes::store(data + 56, v7.re, v7.im);
}

// The bit-reversal permutation of 32 and 64 points in the registers: position x takes the
// point at the reversal of x, so the bits of a position trade places in pairs, one lane
// bit against one vector bit at a time. The points move as 64-bit patterns.
VANTOREL_LANES_INLINE __m512d loadPoints(const ComplexFloat* p) {
    return _mm512_loadu_pd(reinterpret_cast<const double*>(p));
}

VANTOREL_LANES_INLINE void storePoints(ComplexFloat* p, __m512d v) {
    _mm512_storeu_pd(reinterpret_cast<double*>(p), v);
}

void permute32(ComplexFloat* data) {
    // v<2 p4 + p3>, lanes p2 p1 p0; then v<2 p4 + p1>, lanes p2 p3 p0; then v<2 p0 + p1>,
    // lanes p2 p3 p4: the reversed position.
    __m512d v0 = loadPoints(data), v1 = loadPoints(data + 8), v2 = loadPoints(data + 16),
            v3 = loadPoints(data + 24);
    tradeBits<1>(v0, v1);
    tradeBits<1>(v2, v3);
    tradeBits<0>(v0, v2);
    tradeBits<0>(v1, v3);
    storePoints(data, v0);
    storePoints(data + 8, v1);
    storePoints(data + 16, v2);
    storePoints(data + 24, v3);
}

// From 64 points: a vector's index is j G + g, with j its top three bits and g the
// G = count/64 values of the bits between them and the lanes. The three lane bits trade
// with the three bits of j, the top bit with the lowest, and g turns into its reversal:
// the eight vectors of g and those of rev(g) trade places.
struct Group8 {
    __m512d v0, v1, v2, v3, v4, v5, v6, v7;
};

VANTOREL_LANES_INLINE Group8 loadGroup(const ComplexFloat* p, ptrdiff_t G) {
    const ptrdiff_t d = 8 * G;
    return {loadPoints(p),         loadPoints(p + d),     loadPoints(p + 2 * d), loadPoints(p + 3 * d),
            loadPoints(p + 4 * d), loadPoints(p + 5 * d), loadPoints(p + 6 * d), loadPoints(p + 7 * d)};
}

VANTOREL_LANES_INLINE void storeGroup(ComplexFloat* p, ptrdiff_t G, const Group8& g) {
    const ptrdiff_t d = 8 * G;
    storePoints(p, g.v0);
    storePoints(p + d, g.v1);
    storePoints(p + 2 * d, g.v2);
    storePoints(p + 3 * d, g.v3);
    storePoints(p + 4 * d, g.v4);
    storePoints(p + 5 * d, g.v5);
    storePoints(p + 6 * d, g.v6);
    storePoints(p + 7 * d, g.v7);
}

// v<j>, lanes l2 l1 l0, to v<l0 l1 l2>, lanes j0 j1 j2 (j = j2 j1 j0).
VANTOREL_LANES_INLINE void reverseGroup(Group8& g) {
    tradeBits<0>(g.v0, g.v4);
    tradeBits<0>(g.v1, g.v5);
    tradeBits<0>(g.v2, g.v6);
    tradeBits<0>(g.v3, g.v7);
    tradeBits<2>(g.v0, g.v1);
    tradeBits<2>(g.v2, g.v3);
    tradeBits<2>(g.v4, g.v5);
    tradeBits<2>(g.v6, g.v7);
    tradeBits<1>(g.v0, g.v2);
    tradeBits<1>(g.v1, g.v3);
    tradeBits<1>(g.v4, g.v6);
    tradeBits<1>(g.v5, g.v7);
}

void permuteGroups(ComplexFloat* data, ptrdiff_t count) {
    const ptrdiff_t G = count / 64;
    ptrdiff_t revG = 0;
    for (ptrdiff_t g = 0; g < G; ++g) {
        // revG follows g by adding 1 at the top of its bits and carrying downwards.
        if (g > 0) {
            ptrdiff_t e = G / 2;
            for (; revG & e; e /= 2) revG ^= e;
            revG |= e;
        }
        if (revG < g) continue;
        Group8 own = loadGroup(data + 8 * g, G);
        reverseGroup(own);
        if (revG == g) {
            storeGroup(data + 8 * g, G, own);
            continue;
        }
        Group8 partner = loadGroup(data + 8 * revG, G);
        reverseGroup(partner);
        storeGroup(data + 8 * revG, G, own);
        storeGroup(data + 8 * g, G, partner);
    }
}

// The transforms and permutations held in the registers need 16 and more vectors at
// once: 64-bit builds have 32, the 32-bit build 8, where they would spill and lose.
constexpr bool kRegisterResident = sizeof(void*) == 8;

void bitReversePermute512(ComplexFloat* data, int32_t count, const int32_t* list) {
    if (!kRegisterResident) return bitReversePermuteSse2(data, count, list);
    if (count == 32) return permute32(data);
    if (count >= 64 && count <= 512) return permuteGroups(data, count);
    bitReversePermuteSse2(data, count, list);
}

// Below 32 points a whole vector of blocks does not fit the first stage; the AVX2 lanes
// finish those transforms.
template <bool kForward>
void radix4Kernel512(ComplexFloat* data, int32_t count, const ComplexFloat* groups) {
    if (count < 4 * Avx512Lanes::kLanes) return radix4Kernel<Avx2Lanes, kForward>(data, count, groups);
    if (kRegisterResident && count == 32) return kernel32<kForward>(data, groups);
    if (kRegisterResident && count == 64) return kernel64<kForward>(data, groups);
    radix4KernelStages<Avx512Lanes, kForward, true>(data, count, groups);
}

// The tiles of the fused permutation and first stage (permuteWithUnitStage) in eight lanes.
// After the permutation, the block of four at column 4h of row a holds the points of rows
// h, h + 4, h + 2, h + 6 (in the block's order) and column rev3(a) of the partner tile: one
// row of that tile, loaded whole, gives the same input of eight blocks, one per lane. The outputs go back by
// a transposition that leaves each row as one split run (eight real parts, then eight imaginary parts).
struct TransposeIndex {
    int v[16];
};

// The eight rows of a tile, eight points each.
using Tile = __m512[8];

// Three rounds of two-vector picks. The eight rounded output pairs y[q] (q = 4h + r:
// output r of the blocks at column 4h; real parts in floats 0-7, imaginary parts in
// 8-15, lane = partner column) become the rows: float s 8 + q of row-vector c holds part s
// of y[q]'s lane c. Round one joins y[q] and y[q + 4] for lanes 4 half .. 4 half + 3,
// round two those results for q and q + 2 and lane pairs, round three for q and q + 1.
constexpr TransposeIndex transposeRound(int round, int sel) {
    TransposeIndex t{};
    for (int slot = 0; slot < 16; ++slot) {
        const int s = slot / 8, q = slot % 8;
        if (round == 1)
            t.v[slot] = (q % 2) * 16 + s * 8 + 4 * sel + q / 2;
        else if (round == 2)
            t.v[slot] = ((q / 2) % 2) * 16 + s * 8 + (2 * sel + q / 4) * 2 + q % 2;
        else
            t.v[slot] = (q % 2) * 16 + s * 8 + sel * 4 + ((q / 2) % 2) * 2 + q / 4;
    }
    return t;
}

constexpr TransposeIndex kRound1[2] = {transposeRound(1, 0), transposeRound(1, 1)};
constexpr TransposeIndex kRound2[2] = {transposeRound(2, 0), transposeRound(2, 1)};
constexpr TransposeIndex kRound3[2] = {transposeRound(3, 0), transposeRound(3, 1)};

VANTOREL_LANES_INLINE __m512 pickTwo(__m512 a, const TransposeIndex& idx, __m512 b) {
    return _mm512_permutex2var_ps(a, _mm512_loadu_si512(idx.v), b);
}

// The first stage of the eight blocks of four whose inputs are the rows `in` of the
// partner tile, stored split into the rows of the tile at `out`. Every loop unrolls, so
// that the arrays live in registers (rolled, they went through the stack).
template <bool kForward>
VANTOREL_LANES_INLINE void unitStageOfTile(const Tile& in, ComplexFloat* out, ptrdiff_t rowStep) {
    using Ln = Avx512Lanes;
    __m512 y[8];
#pragma GCC unroll 8
    for (int h = 0; h < 2; ++h) {
        const Ln::Points a = Ln::widenHalves(Ln::pick(Ln::kDeinterleave, in[h]));
        const Ln::Points b = Ln::widenHalves(Ln::pick(Ln::kDeinterleave, in[h + 4]));
        const Ln::Points c = Ln::widenHalves(Ln::pick(Ln::kDeinterleave, in[h + 2]));
        const Ln::Points d = Ln::widenHalves(Ln::pick(Ln::kDeinterleave, in[h + 6]));
        Cx<Ln> o[4];
        radix4Butterfly<Ln, kForward>({a.re, a.im}, {b.re, b.im}, {c.re, c.im}, {d.re, d.im}, o[0], o[1],
                                      o[2], o[3]);
#pragma GCC unroll 8
        for (int r = 0; r < 4; ++r) y[4 * h + r] = Ln::roundHalves(o[r].re, o[r].im);
    }
    __m512 first[4][2], second[2][2][2];
#pragma GCC unroll 8
    for (int q = 0; q < 4; ++q)
#pragma GCC unroll 8
        for (int half = 0; half < 2; ++half) first[q][half] = pickTwo(y[q], kRound1[half], y[q + 4]);
#pragma GCC unroll 8
    for (int q = 0; q < 2; ++q)
#pragma GCC unroll 8
        for (int half = 0; half < 2; ++half)
#pragma GCC unroll 8
            for (int quarter = 0; quarter < 2; ++quarter)
                second[q][half][quarter] = pickTwo(first[q][half], kRound2[quarter], first[q + 2][half]);
#pragma GCC unroll 8
    for (int half = 0; half < 2; ++half)
#pragma GCC unroll 8
        for (int quarter = 0; quarter < 2; ++quarter)
#pragma GCC unroll 8
            for (int cc = 0; cc < 2; ++cc) {
                const ptrdiff_t column = 4 * half + 2 * quarter + cc;
                _mm512_storeu_ps(reinterpret_cast<float*>(out + kRev3[column] * rowStep),
                                 pickTwo(second[0][half][quarter], kRound3[cc], second[1][half][quarter]));
            }
}

VANTOREL_LANES_INLINE void loadTile(const ComplexFloat* p, ptrdiff_t rowStep, Tile& rows) {
#pragma GCC unroll 8
    for (int a = 0; a < 8; ++a) rows[a] = _mm512_loadu_ps(reinterpret_cast<const float*>(p + a * rowStep));
}

// From two tiles (128 points) on the permutation runs fused with the first stage; shorter
// transforms permute first, in the registers. Measured round trips: at 64 points the
// register-resident permutation and kernel take 218 ns against 224 fused; from 128 to 512
// points the fused step makes the round trip 0.88-0.92 of that.
constexpr int32_t kFusedFrom = 128;

template <bool kForward>
void permutedFftAs(ComplexFloat* data, int32_t count, int32_t sign, const int32_t* list,
                   const ComplexFloat* twiddles, const ComplexFloat* groups) {
    if (count < kFusedFrom) {
        bitReversePermute512(data, count, list);
        return radix4Kernel512<kForward>(data, count, twiddles);
    }
    permuteWithUnitStage<Tile, loadTile, unitStageOfTile<kForward>>(data, count);
    if (count <= kKernelSize)
        radix4KernelStages<Avx512Lanes, kForward, true, false, true>(data, count, twiddles);
    else
        largeFft<Avx512Lanes, true>(data, count, sign, twiddles, groups);
}

void permutedFft512(ComplexFloat* data, int32_t count, int32_t sign, const int32_t* list,
                    const ComplexFloat* twiddles, const ComplexFloat* groups) {
    if (sign > 0)
        permutedFftAs<true>(data, count, sign, list, twiddles, groups);
    else
        permutedFftAs<false>(data, count, sign, list, twiddles, groups);
}

}  // namespace

const FftKernels kFftAvx512 = {
    bitReversePermute512,  radix4Kernel512<true>, radix4Kernel512<false>, radix2CombineStages<Avx512Lanes>,
    largeFft<Avx512Lanes>, permutedFft512,        realSplit<Avx512Lanes>, ccsMerge<Avx512Lanes>};

}  // namespace vantorel
