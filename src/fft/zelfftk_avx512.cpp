// The FFT kernels on AVX-512: eight double lanes, each point widened from float on load
// and rounded once on store. Compiled for AVX-512 F/DQ/VL, run only where the CPU has it.
// GCC 12 takes the deliberately undefined pass-through operand of the 512-bit
// intrinsics (_mm512_undefined_ps and the like) for an uninitialised variable.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include "fft/fftlanes.h"
#include "fft/fftlanes_avx2.h"

namespace vantorel {

namespace {

struct Avx512Lanes {
    using V = __m512d;
    struct Points {
        V re, im;
    };
    static constexpr ptrdiff_t kLanes = 8;
    // The set that takes the last pairs of the split and merge passes.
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

// Below 32 points a whole vector of blocks does not fit the first stage; the AVX2 lanes
// finish those transforms.
template <bool kForward>
void radix4Kernel512(ComplexFloat* data, int32_t count, const ComplexFloat* groups) {
    if (count < 4 * Avx512Lanes::kLanes) return radix4Kernel<Avx2Lanes, kForward>(data, count, groups);
    radix4KernelStages<Avx512Lanes, kForward, true>(data, count, groups);
}

// The permutation fused with the first radix-4 stage. Write a position of M = 2^n points
// as x = a M/8 + 8m + c with three-bit a and c: its reversal is rev3(c) M/8 + 8 rev(m) +
// rev3(a), so the 64 points of tile m (eight rows a of eight consecutive points) trade
// places with those of tile rev(m). After the permutation, the block of four at column
// 4h of row a holds the points of rows h, h + 4, h + 2, h + 6 (in the block's order) and
// column rev3(a) of the partner tile: one row of that tile, loaded whole, gives the same
// input of eight blocks, one per lane. The outputs go back by a transposition that
// leaves each row as one split run (eight real parts, then eight imaginary parts).
struct TransposeIndex {
    int v[16];
};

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
constexpr ptrdiff_t kRev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};

VANTOREL_LANES_INLINE __m512 pickTwo(__m512 a, const TransposeIndex& idx, __m512 b) {
    return _mm512_permutex2var_ps(a, _mm512_loadu_si512(idx.v), b);
}

// The first stage of the eight blocks of four whose inputs are the rows `in` of the
// partner tile, stored split into the rows of the tile at `out`. Every loop unrolls, so
// that the arrays live in registers (rolled, they went through the stack).
template <bool kForward>
VANTOREL_LANES_INLINE void unitStageOfTile(const __m512 (&in)[8], ComplexFloat* out, ptrdiff_t rowStep) {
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

VANTOREL_LANES_INLINE void loadTile(const ComplexFloat* p, ptrdiff_t rowStep, __m512 (&rows)[8]) {
#pragma GCC unroll 8
    for (int a = 0; a < 8; ++a) rows[a] = _mm512_loadu_ps(reinterpret_cast<const float*>(p + a * rowStep));
}

// M >= 64 points: each tile pair (m, rev(m)) is read whole before either is written.
template <bool kForward>
void permuteWithUnitStage(ComplexFloat* data, ptrdiff_t M) {
    const ptrdiff_t rowStep = M / 8, tiles = M / 64;
    ptrdiff_t revM = 0;
    for (ptrdiff_t m = 0; m < tiles; ++m) {
        // revM follows m by adding 1 at the top of its bits and carrying downwards.
        if (m > 0) {
            ptrdiff_t e = tiles / 2;
            for (; revM & e; e /= 2) revM ^= e;
            revM |= e;
        }
        if (revM < m) continue;
        __m512 own[8];
        loadTile(data + 8 * m, rowStep, own);
        if (revM == m) {
            unitStageOfTile<kForward>(own, data + 8 * m, rowStep);
            continue;
        }
        __m512 partner[8];
        loadTile(data + 8 * revM, rowStep, partner);
        unitStageOfTile<kForward>(own, data + 8 * revM, rowStep);
        unitStageOfTile<kForward>(partner, data + 8 * m, rowStep);
    }
}

// From one tile (64 points) on the permutation runs fused with the first stage; shorter
// transforms permute first.
constexpr int32_t kFusedFrom = 64;

template <bool kForward>
void permutedFftAs(ComplexFloat* data, int32_t count, int32_t sign, const int32_t* list,
                   const ComplexFloat* twiddles, const ComplexFloat* groups) {
    if (count < kFusedFrom) {
        bitReversePermuteSse2(data, count, list);
        return radix4Kernel512<kForward>(data, count, twiddles);
    }
    permuteWithUnitStage<kForward>(data, count);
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
    bitReversePermuteSse2, radix4Kernel512<true>, radix4Kernel512<false>, radix2CombineStages<Avx512Lanes>,
    largeFft<Avx512Lanes>, permutedFft512,        realSplit<Avx512Lanes>, ccsMerge<Avx512Lanes>};

}  // namespace vantorel
