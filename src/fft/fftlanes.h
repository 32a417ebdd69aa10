// The FFT kernels written once against a set of double lanes (`Ln`): each lane runs one
// butterfly or one bin pair with the reference arithmetic, rounding only when it stores.
// Included by each instruction-set unit, which supplies its lanes; leftovers run on
// ScalarLanes. Everything here is local to the including unit.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/pinned.h"
#include "fft/engine.h"
#include "fft/kernels.h"
#include "vantorel.h"

// The helpers below must melt into the loops that use them: a call would pass the
// lanes through memory.
#define VANTOREL_LANES_INLINE inline __attribute__((always_inline))

namespace vantorel {

namespace {

// A set of lanes offers: V, a vector of kLanes doubles, and Points, two of them (re, im);
// loadSplit, storeSplit and storeQuadsSplit for the split layout between stages (below), and
// loadSplitRe/Im, storeSplitRe/Im for one half of a split run;
// add (in the operand order written), sub, mul per lane; firstLane(first, other), lane 0 of first and the
// rest of other; roundToFloat, each lane as a float store and a reload leave it; loadDoubles and
// storeDoubles; and the point moves below, which widen floats on load and round once on store.
//
// One double per lane, with the moves that the leftovers of the wider sets need.
struct ScalarLanes {
    using V = double;
    struct Points {
        V re, im;
    };
    static constexpr ptrdiff_t kLanes = 1;
    static V add(V a, V b) { return pinned::add(a, b); }
    // One factor of each product is a table value, never a NaN; the pinned forms make x86's
    // NaN of an invalid operation on arm64.
    static V sub(V a, V b) { return pinned::sub(a, b); }
    static V mul(V a, V b) { return pinned::mul(a, b); }
    static Points load(const ComplexFloat* p) { return {p->re, p->im}; }
    static Points loadDown(const ComplexFloat* p) { return load(p); }
    static void store(ComplexFloat* p, V re, V im) {
        p->re = static_cast<float>(re);
        p->im = static_cast<float>(im);
    }
    static void storeDown(ComplexFloat* p, V re, V im) { store(p, re, im); }
    static void loadQuads(const ComplexFloat* p, Points& a, Points& b, Points& c, Points& d) {
        a = load(p);
        b = load(p + 1);
        c = load(p + 2);
        d = load(p + 3);
    }
    static void storeQuads(ComplexFloat* p, const Points& a, const Points& b, const Points& c,
                           const Points& d) {
        store(p, a.re, a.im);
        store(p + 1, b.re, b.im);
        store(p + 2, c.re, c.im);
        store(p + 3, d.re, d.im);
    }
};

// Complex values across the lanes of Ln: lane i of re and im is one point.
template <class Ln>
struct Cx {
    typename Ln::V re, im;
};

// Ln::kLanes points: consecutive from p (load, store), lane i at p + i step (gather),
// or lane i at p - i (loadDown, storeDown). loadQuads and storeQuads take kLanes blocks
// of four points, block i in lane i, its points in a, b, c, d.
template <class Ln>
VANTOREL_LANES_INLINE Cx<Ln> load(const ComplexFloat* p) {
    const auto v = Ln::load(p);
    return {v.re, v.im};
}

template <class Ln>
VANTOREL_LANES_INLINE Cx<Ln> gather(const ComplexFloat* p, ptrdiff_t step) {
    const auto v = Ln::gather(p, step);
    return {v.re, v.im};
}

template <class Ln>
VANTOREL_LANES_INLINE Cx<Ln> loadDown(const ComplexFloat* p) {
    const auto v = Ln::loadDown(p);
    return {v.re, v.im};
}

template <class Ln>
VANTOREL_LANES_INLINE void store(ComplexFloat* p, typename Ln::V re, typename Ln::V im) {
    Ln::store(p, re, im);
}

// w·z with w = (wre, wim), formed as (w.re z.re - w.im z.im, w.re z.im + w.im z.re).
template <class Ln>
VANTOREL_LANES_INLINE Cx<Ln> product(typename Ln::V wre, typename Ln::V wim, const Cx<Ln>& z) {
    return {Ln::sub(Ln::mul(wre, z.re), Ln::mul(wim, z.im)), Ln::add(Ln::mul(wre, z.im), Ln::mul(wim, z.re))};
}

// conj(w)·z as (w.re z.re + w.im z.im, w.re z.im - w.im z.re).
template <class Ln>
VANTOREL_LANES_INLINE Cx<Ln> conjProduct(typename Ln::V wre, typename Ln::V wim, const Cx<Ln>& z) {
    return {Ln::add(Ln::mul(wre, z.re), Ln::mul(wim, z.im)), Ln::sub(Ln::mul(wre, z.im), Ln::mul(wim, z.re))};
}

// A stored (forward) twiddle times z; its conjugate in the inverse direction.
template <class Ln, bool kForward>
VANTOREL_LANES_INLINE Cx<Ln> twiddled(const Cx<Ln>& t, const Cx<Ln>& z) {
    return kForward ? product<Ln>(t.re, t.im, z) : conjProduct<Ln>(t.re, t.im, z);
}

// The lane that holds k = 0 of a stage keeps its point unmultiplied.
template <class Ln>
VANTOREL_LANES_INLINE Cx<Ln> firstLane(const Cx<Ln>& first, const Cx<Ln>& other) {
    return {Ln::firstLane(first.re, other.re), Ln::firstLane(first.im, other.im)};
}

// Two blocks across the lanes (the short stages of eight lanes): both lanes of k = 0.
template <class Ln>
VANTOREL_LANES_INLINE Cx<Ln> firstLanes(const Cx<Ln>& first, const Cx<Ln>& other) {
    return {Ln::firstLanes(first.re, other.re), Ln::firstLanes(first.im, other.im)};
}

template <class Ln>
VANTOREL_LANES_INLINE Cx<Ln> gatherTwice(const ComplexFloat* p, ptrdiff_t step) {
    const auto v = Ln::gatherTwice(p, step);
    return {v.re, v.im};
}

// The radix-4 butterfly on a and the twiddled b', c', d'; out<j> goes to offset j s.
template <class Ln, bool kForward>
VANTOREL_LANES_INLINE void radix4Butterfly(const Cx<Ln>& a, const Cx<Ln>& b, const Cx<Ln>& c, const Cx<Ln>& d,
                                           Cx<Ln>& out0, Cx<Ln>& out1, Cx<Ln>& out2, Cx<Ln>& out3) {
    const Cx<Ln> sum = {Ln::add(a.re, b.re), Ln::add(a.im, b.im)};
    const Cx<Ln> dif = {Ln::sub(a.re, b.re), Ln::sub(a.im, b.im)};
    const Cx<Ln> cdSum = {Ln::add(c.re, d.re), Ln::add(c.im, d.im)};
    const Cx<Ln> cdDif = {Ln::sub(c.re, d.re), Ln::sub(c.im, d.im)};
    out0 = {Ln::add(sum.re, cdSum.re), Ln::add(sum.im, cdSum.im)};
    out2 = {Ln::sub(sum.re, cdSum.re), Ln::sub(sum.im, cdSum.im)};
    // (a - b') -+ i (c' - d') forward, (a - b') +- i (c' - d') inverse.
    const Cx<Ln> minusI = {Ln::add(dif.re, cdDif.im), Ln::sub(dif.im, cdDif.re)};
    const Cx<Ln> plusI = {Ln::sub(dif.re, cdDif.im), Ln::add(dif.im, cdDif.re)};
    out1 = kForward ? minusI : plusI;
    out3 = kForward ? plusI : minusI;
}

// Between the first and the last stage of a kernel (above 1024 points, up to the last
// combining pass) the points may lie split: each run of Ln::kLanes points holds their
// real parts, then their imaginary parts, so that a stage loads and stores whole lanes
// without shuffles. The values are the same floats.
template <class Ln, bool kSplit>
VANTOREL_LANES_INLINE Cx<Ln> loadAs(const ComplexFloat* p) {
    if constexpr (kSplit) {
        const auto v = Ln::loadSplit(p);
        return {v.re, v.im};
    } else {
        return load<Ln>(p);
    }
}

template <class Ln, bool kSplit>
VANTOREL_LANES_INLINE void storeAs(ComplexFloat* p, typename Ln::V re, typename Ln::V im) {
    if constexpr (kSplit)
        Ln::storeSplit(p, re, im);
    else
        Ln::store(p, re, im);
}

// Sets that offer loadQuadsPart, storeQuadsSplitPart and roundPair (eight lanes on 32-bit
// x86, whose eight vector registers would not hold the first stage's points) move the real
// and the imaginary parts of kLanes blocks apart: the stage computes on one part at a time
// and rounds its results to float in pairs as soon as they are known.
template <class Ln>
concept ByParts = requires(ComplexFloat* p, typename Ln::V v) {
    Ln::template loadQuadsPart<0>(p, v, v, v, v);
};

// unitBlocks with split stores by parts: radix4Butterfly's arithmetic on the real parts of
// all points, then on the imaginary parts, so that at most eight vectors are live.
template <class Ln, bool kForward>
VANTOREL_LANES_INLINE void unitBlocksByParts(ComplexFloat* p) {
    using V = typename Ln::V;
    V aRe, bRe, cRe, dRe, aIm, bIm, cIm, dIm;
    Ln::template loadQuadsPart<0>(p, aRe, bRe, cRe, dRe);
    const V sumRe = Ln::add(aRe, bRe), difRe = Ln::sub(aRe, bRe);
    const V cdSumRe = Ln::add(cRe, dRe), cdDifRe = Ln::sub(cRe, dRe);
    const V re02 = Ln::roundPair(Ln::add(sumRe, cdSumRe), Ln::sub(sumRe, cdSumRe));
    Ln::template loadQuadsPart<1>(p, aIm, bIm, cIm, dIm);
    const V sumIm = Ln::add(aIm, bIm), difIm = Ln::sub(aIm, bIm);
    const V cdSumIm = Ln::add(cIm, dIm), cdDifIm = Ln::sub(cIm, dIm);
    const V im02 = Ln::roundPair(Ln::add(sumIm, cdSumIm), Ln::sub(sumIm, cdSumIm));
    // (a - b') -+ i (c' - d') forward, (a - b') +- i (c' - d') inverse.
    const V minusIRe = Ln::add(difRe, cdDifIm), plusIRe = Ln::sub(difRe, cdDifIm);
    Ln::template storeQuadsSplitPart<0>(
        p, re02, kForward ? Ln::roundPair(minusIRe, plusIRe) : Ln::roundPair(plusIRe, minusIRe));
    const V minusIIm = Ln::sub(difIm, cdDifRe), plusIIm = Ln::add(difIm, cdDifRe);
    Ln::template storeQuadsSplitPart<1>(
        p, im02, kForward ? Ln::roundPair(minusIIm, plusIIm) : Ln::roundPair(plusIIm, minusIIm));
}

// The first radix-4 stage (span 1, unit twiddles) on Ln::kLanes consecutive blocks of
// four points at p: lane i is the block at p + 4i.
template <class Ln, bool kForward, bool kSplitOut>
VANTOREL_LANES_INLINE void unitBlocks(ComplexFloat* p) {
    if constexpr (kSplitOut && ByParts<Ln>) return unitBlocksByParts<Ln, kForward>(p);
    typename Ln::Points a, b, c, d;
    Ln::loadQuads(p, a, b, c, d);
    Cx<Ln> o0, o1, o2, o3;
    radix4Butterfly<Ln, kForward>({a.re, a.im}, {b.re, b.im}, {c.re, c.im}, {d.re, d.im}, o0, o1, o2, o3);
    if constexpr (kSplitOut)
        Ln::storeQuadsSplit(p, {o0.re, o0.im}, {o1.re, o1.im}, {o2.re, o2.im}, {o3.re, o3.im});
    else
        Ln::storeQuads(p, {o0.re, o0.im}, {o1.re, o1.im}, {o2.re, o2.im}, {o3.re, o3.im});
}

template <class Ln, bool kForward, bool kSplitOut>
void radix4StageUnit(ComplexFloat* x, ptrdiff_t C) {
    ptrdiff_t first = 0;
    for (; first + 4 * Ln::kLanes <= C; first += 4 * Ln::kLanes)
        unitBlocks<Ln, kForward, kSplitOut>(x + first);
    for (; first < C; first += 4) unitBlocks<ScalarLanes, kForward, false>(x + first);
}

// The lanes k .. k + kLanes - 1 of a radix-4 stage of span s in every block of 4s points,
// with the block at s taking t1 = W^2j, the one at 2s t0 = W^j and the one at 3s t2 =
// W^3j; kFirst keeps lane 0 (k = 0) unmultiplied. This is radix4Butterfly's arithmetic in
// an order that keeps at most eight vectors live (the registers of 32-bit x86): c' and d'
// first, then b', then the real and the imaginary parts of a one after the other; split
// stores write each half as soon as it is known.
template <class Ln, bool kForward, bool kSplitIn, bool kSplitOut, bool kFirst>
VANTOREL_LANES_INLINE void radix4Column(ComplexFloat* x, ptrdiff_t C, ptrdiff_t s, ptrdiff_t k,
                                        const Cx<Ln>& t0, const Cx<Ln>& t1, const Cx<Ln>& t2) {
    using V = typename Ln::V;
    for (ptrdiff_t first = 0; first < C; first += 4 * s) {
        ComplexFloat* p = x + first + k;
        const Cx<Ln> rawC = loadAs<Ln, kSplitIn>(p + 2 * s), rawD = loadAs<Ln, kSplitIn>(p + 3 * s);
        Cx<Ln> c = twiddled<Ln, kForward>(t0, rawC);
        Cx<Ln> d = twiddled<Ln, kForward>(t2, rawD);
        if constexpr (kFirst) {
            c = firstLane<Ln>(rawC, c);
            d = firstLane<Ln>(rawD, d);
        }
        const Cx<Ln> cdSum = {Ln::add(c.re, d.re), Ln::add(c.im, d.im)};
        const Cx<Ln> cdDif = {Ln::sub(c.re, d.re), Ln::sub(c.im, d.im)};
        const Cx<Ln> rawB = loadAs<Ln, kSplitIn>(p + s);
        Cx<Ln> b = twiddled<Ln, kForward>(t1, rawB);
        if constexpr (kFirst) b = firstLane<Ln>(rawB, b);
        V aRe, aIm;
        if constexpr (kSplitIn) {
            aRe = Ln::loadSplitRe(p);
        } else {
            const Cx<Ln> a = load<Ln>(p);
            aRe = a.re;
            aIm = a.im;
        }
        const V sumRe = Ln::add(aRe, b.re), difRe = Ln::sub(aRe, b.re);
        const V out0Re = Ln::add(sumRe, cdSum.re), out2Re = Ln::sub(sumRe, cdSum.re);
        if constexpr (kSplitOut) {
            Ln::storeSplitRe(p, out0Re);
            Ln::storeSplitRe(p + 2 * s, out2Re);
        }
        if constexpr (kSplitIn) aIm = Ln::loadSplitIm(p);
        const V sumIm = Ln::add(aIm, b.im), difIm = Ln::sub(aIm, b.im);
        const V out0Im = Ln::add(sumIm, cdSum.im), out2Im = Ln::sub(sumIm, cdSum.im);
        if constexpr (kSplitOut) {
            Ln::storeSplitIm(p, out0Im);
            Ln::storeSplitIm(p + 2 * s, out2Im);
        } else {
            Ln::store(p, out0Re, out0Im);
            Ln::store(p + 2 * s, out2Re, out2Im);
        }
        // (a - b') -+ i (c' - d') forward, (a - b') +- i (c' - d') inverse.
        const Cx<Ln> minusI = {Ln::add(difRe, cdDif.im), Ln::sub(difIm, cdDif.re)};
        const Cx<Ln> plusI = {Ln::sub(difRe, cdDif.im), Ln::add(difIm, cdDif.re)};
        const Cx<Ln> out1 = kForward ? minusI : plusI, out3 = kForward ? plusI : minusI;
        storeAs<Ln, kSplitOut>(p + s, out1.re, out1.im);
        storeAs<Ln, kSplitOut>(p + 3 * s, out3.re, out3.im);
    }
}

// Sets of eight lanes run the stages of span 4 on split points two blocks at a time,
// one block's k = 0..3 in lanes 0-3 and the next block's in lanes 4-7 (loadRunHalves,
// storeRunHalves, gatherTwice and firstLanes of the lanes). A 16-point block is two split
// runs of eight: a and b are the halves of the first, c and d those of the second.
template <class Ln, bool kForward>
void radix4StageSpan4(ComplexFloat* x, ptrdiff_t C, const ComplexFloat* groups) {
    const ptrdiff_t groupStep = C / 16;
    const Cx<Ln> t1 = gatherTwice<Ln>(groups + 1, 3 * groupStep), t0 = gatherTwice<Ln>(groups, 3 * groupStep),
                 t2 = gatherTwice<Ln>(groups + 2, 3 * groupStep);
    for (ptrdiff_t first = 0; first < C; first += 32) {
        ComplexFloat* p = x + first;
        typename Ln::Points a, b, c, d;
        Ln::loadRunHalves(p, p + 16, a, b);
        Ln::loadRunHalves(p + 8, p + 24, c, d);
        const Cx<Ln> rawB = {b.re, b.im}, rawC = {c.re, c.im}, rawD = {d.re, d.im};
        const Cx<Ln> tb = firstLanes<Ln>(rawB, twiddled<Ln, kForward>(t1, rawB));
        const Cx<Ln> tc = firstLanes<Ln>(rawC, twiddled<Ln, kForward>(t0, rawC));
        const Cx<Ln> td = firstLanes<Ln>(rawD, twiddled<Ln, kForward>(t2, rawD));
        Cx<Ln> o0, o1, o2, o3;
        radix4Butterfly<Ln, kForward>({a.re, a.im}, tb, tc, td, o0, o1, o2, o3);
        Ln::storeRunHalves(p, p + 16, {o0.re, o0.im}, {o1.re, o1.im});
        Ln::storeRunHalves(p + 8, p + 24, {o2.re, o2.im}, {o3.re, o3.im});
    }
}

// The radix-2 stage of an odd-order kernel the same way: an 8-point block is one split
// run, its halves the points k and k + 4.
template <class Ln, bool kForward>
void radix2Stage8Halves(ComplexFloat* x, ptrdiff_t C, const ComplexFloat* groups) {
    // Lanes k = 0 read the value before w (inside the table) and drop it.
    const Cx<Ln> wk = gatherTwice<Ln>(groups + 3 * (C / 8) - 1, 1);
    for (ptrdiff_t first = 0; first < C; first += 16) {
        ComplexFloat* p = x + first;
        typename Ln::Points a, raw;
        Ln::loadRunHalves(p, p + 8, a, raw);
        const Cx<Ln> z = {raw.re, raw.im};
        const Cx<Ln> t = firstLanes<Ln>(z, twiddled<Ln, kForward>(wk, z));
        Ln::storeRunHalves(p, p + 8, {Ln::add(a.re, t.re), Ln::add(a.im, t.im)},
                           {Ln::sub(a.re, t.re), Ln::sub(a.im, t.im)});
    }
}

// A radix-4 stage of span s >= Ln::kLanes: the lanes take consecutive k of one block.
// Group j = k C/(4s) holds W^j, W^2j, W^3j. Each k runs through all blocks, so that its
// twiddles are widened once.
template <class Ln, bool kForward, bool kSplitIn, bool kSplitOut>
void radix4Stage(ComplexFloat* x, ptrdiff_t C, ptrdiff_t s, const ComplexFloat* groups) {
    // Eight lanes meet span 4 only between split stages (they start at 32 points).
    if constexpr (Ln::kLanes > 4 && kSplitIn && kSplitOut) {
        if (s < Ln::kLanes) return radix4StageSpan4<Ln, kForward>(x, C, groups);
    }
    const ptrdiff_t groupStep = C / (4 * s);
    for (ptrdiff_t k = 0; k < s; k += Ln::kLanes) {
        const ComplexFloat* t = groups + 3 * (k * groupStep);
        const Cx<Ln> t1 = gather<Ln>(t + 1, 3 * groupStep), t0 = gather<Ln>(t, 3 * groupStep),
                     t2 = gather<Ln>(t + 2, 3 * groupStep);
        if (k == 0)
            radix4Column<Ln, kForward, kSplitIn, kSplitOut, true>(x, C, s, k, t0, t1, t2);
        else
            radix4Column<Ln, kForward, kSplitIn, kSplitOut, false>(x, C, s, k, t0, t1, t2);
    }
}

// The radix-2 stage of an odd-order kernel over blocks of eight points, the lanes taking
// consecutive k < 4 with w_k = the k-th value of group C/8 (w_0 = 1).
template <class Ln, bool kForward, bool kSplitIn, bool kSplitOut>
void radix2Stage8(ComplexFloat* x, ptrdiff_t C, const ComplexFloat* groups) {
    if constexpr (Ln::kLanes > 4) {
        static_assert(kSplitIn && kSplitOut, "eight lanes run the 8-point stage on split points only");
        return radix2Stage8Halves<Ln, kForward>(x, C, groups);
    }
    const ComplexFloat* w = groups + 3 * (C / 8);
    for (ptrdiff_t k = 0; k < 4; k += Ln::kLanes) {
        // Lane k = 0 reads the value before w (inside the table) and drops it.
        const Cx<Ln> wk = load<Ln>(w + k - 1);
        for (ptrdiff_t first = 0; first < C; first += 8) {
            ComplexFloat* p = x + first;
            const Cx<Ln> a = loadAs<Ln, kSplitIn>(p + k), raw = loadAs<Ln, kSplitIn>(p + k + 4);
            Cx<Ln> t = twiddled<Ln, kForward>(wk, raw);
            if (k == 0) t = firstLane<Ln>(raw, t);
            storeAs<Ln, kSplitOut>(p + k, Ln::add(a.re, t.re), Ln::add(a.im, t.im));
            storeAs<Ln, kSplitOut>(p + k + 4, Ln::sub(a.re, t.re), Ln::sub(a.im, t.im));
        }
    }
}

// The stages after the first, split from the first one's stores to the last one's
// loads; the last stage stores interleaved points again, or split for kSplitOut.
// kUnitDone starts at the second stage, on split points that a permutation fused with the
// first stage left.
template <class Ln, bool kForward, bool kSplit, bool kSplitOut = false, bool kUnitDone = false>
void radix4KernelStages(ComplexFloat* data, ptrdiff_t C, const ComplexFloat* groups) {
    static_assert(kSplit || !kUnitDone, "a fused first stage leaves split points");
    ptrdiff_t c = 0;
    while ((ptrdiff_t{1} << c) < C) ++c;
    if constexpr (!kUnitDone) radix4StageUnit<Ln, kForward, kSplit>(data, C);
    ptrdiff_t s = 4;
    if (c % 2 == 1) {
        if constexpr (Ln::kLanes <= 4) {
            if (C == 8) return radix2Stage8<Ln, kForward, kSplit, kSplitOut>(data, C, groups);
        }
        radix2Stage8<Ln, kForward, kSplit, kSplit>(data, C, groups);
        s = 8;
    }
    for (; 16 * s <= C; s *= 4) radix4Stage<Ln, kForward, kSplit, kSplit>(data, C, s, groups);
    if (4 * s <= C) radix4Stage<Ln, kForward, kSplit, kSplitOut>(data, C, s, groups);
}

// The split layout needs whole runs of lanes in the first stage and a stage after it.
template <class Ln, bool kForward>
void radix4Kernel(ComplexFloat* data, int32_t count, const ComplexFloat* groups) {
    const ptrdiff_t C = count;
    if (C >= 4 * Ln::kLanes && C > 4)
        radix4KernelStages<Ln, kForward, true>(data, C, groups);
    else
        radix4KernelStages<Ln, kForward, false>(data, C, groups);
}

// A + t and A - t for the lanes of one combining butterfly.
template <class Ln, bool kSplitIn, bool kSplitOut>
VANTOREL_LANES_INLINE void butterfly2(ComplexFloat* A, ComplexFloat* B, const Cx<Ln>& t) {
    const Cx<Ln> a = loadAs<Ln, kSplitIn>(A);
    storeAs<Ln, kSplitOut>(A, Ln::add(a.re, t.re), Ln::add(a.im, t.im));
    storeAs<Ln, kSplitOut>(B, Ln::sub(a.re, t.re), Ln::sub(a.im, t.im));
}

// The combining stages read their twiddles in chunks of this many consecutive k.
constexpr ptrdiff_t kChunk = 128;

// The factor of the upper half of a combining stage times z: -i w forward, +i conj(w)
// inverse, from the stored twiddle w.
template <class Ln, bool kForward>
VANTOREL_LANES_INLINE Cx<Ln> rotated(const Cx<Ln>& w, const Cx<Ln>& z) {
    return kForward ? conjProduct<Ln>(w.im, w.re, z) : product<Ln>(w.im, w.re, z);
}

template <class Ln>
VANTOREL_LANES_INLINE Cx<Ln> roundToFloat(const Cx<Ln>& z) {
    return {Ln::roundToFloat(z.re), Ln::roundToFloat(z.im)};
}

// The four points k, k + s, k + 2s, k + 3s of a 4s-point block through the stages of
// span s and 2s. w is the stored twiddle of stage s (rotated when kUpper, that is
// k >= s/2), v that of stage 2s for k; kFirst leaves lane 0 (k = 0) unmultiplied. The
// points at 2s and 3s go first and leave t2 and u3, then the real and the imaginary
// parts of the points at 0 and s in turn, so that few vectors are live at once (eight
// registers on 32-bit x86); split stores write each half as soon as it is known.
template <class Ln, bool kForward, bool kSplitIn, bool kSplitOut, bool kUpper, bool kFirst>
VANTOREL_LANES_INLINE void combineQuad(ComplexFloat* p, ptrdiff_t s, const Cx<Ln>& w, const Cx<Ln>& v) {
    using V = typename Ln::V;
    const Cx<Ln> p3 = loadAs<Ln, kSplitIn>(p + 3 * s);
    Cx<Ln> t3 = kUpper ? rotated<Ln, kForward>(w, p3) : twiddled<Ln, kForward>(w, p3);
    if constexpr (kFirst) t3 = firstLane<Ln>(p3, t3);
    const Cx<Ln> p2 = loadAs<Ln, kSplitIn>(p + 2 * s);
    const Cx<Ln> a2 = roundToFloat<Ln>({Ln::add(p2.re, t3.re), Ln::add(p2.im, t3.im)});
    const Cx<Ln> a3 = roundToFloat<Ln>({Ln::sub(p2.re, t3.re), Ln::sub(p2.im, t3.im)});
    Cx<Ln> t2 = twiddled<Ln, kForward>(v, a2);
    if constexpr (kFirst) t2 = firstLane<Ln>(a2, t2);
    const Cx<Ln> u3 = rotated<Ln, kForward>(v, a3);
    const Cx<Ln> p1 = loadAs<Ln, kSplitIn>(p + s);
    Cx<Ln> t1 = kUpper ? rotated<Ln, kForward>(w, p1) : twiddled<Ln, kForward>(w, p1);
    if constexpr (kFirst) t1 = firstLane<Ln>(p1, t1);
    V p0Re, p0Im;
    if constexpr (kSplitIn) {
        p0Re = Ln::loadSplitRe(p);
    } else {
        const Cx<Ln> p0 = load<Ln>(p);
        p0Re = p0.re;
        p0Im = p0.im;
    }
    const V a0Re = Ln::roundToFloat(Ln::add(p0Re, t1.re)), a1Re = Ln::roundToFloat(Ln::sub(p0Re, t1.re));
    const V out0Re = Ln::add(a0Re, t2.re), out2Re = Ln::sub(a0Re, t2.re);
    const V out1Re = Ln::add(a1Re, u3.re), out3Re = Ln::sub(a1Re, u3.re);
    if constexpr (kSplitOut) {
        Ln::storeSplitRe(p, out0Re);
        Ln::storeSplitRe(p + 2 * s, out2Re);
        Ln::storeSplitRe(p + s, out1Re);
        Ln::storeSplitRe(p + 3 * s, out3Re);
    }
    if constexpr (kSplitIn) p0Im = Ln::loadSplitIm(p);
    const V a0Im = Ln::roundToFloat(Ln::add(p0Im, t1.im)), a1Im = Ln::roundToFloat(Ln::sub(p0Im, t1.im));
    const V out0Im = Ln::add(a0Im, t2.im), out2Im = Ln::sub(a0Im, t2.im);
    const V out1Im = Ln::add(a1Im, u3.im), out3Im = Ln::sub(a1Im, u3.im);
    if constexpr (kSplitOut) {
        Ln::storeSplitIm(p, out0Im);
        Ln::storeSplitIm(p + 2 * s, out2Im);
        Ln::storeSplitIm(p + s, out1Im);
        Ln::storeSplitIm(p + 3 * s, out3Im);
    } else {
        Ln::store(p, out0Re, out0Im);
        Ln::store(p + 2 * s, out2Re, out2Im);
        Ln::store(p + s, out1Re, out1Im);
        Ln::store(p + 3 * s, out3Re, out3Im);
    }
}

// Widens kChunk twiddles table[(k0 + i) stride] into re and im.
template <class Ln>
VANTOREL_LANES_INLINE void widenChunk(const ComplexFloat* table, ptrdiff_t k0, ptrdiff_t stride, double* re,
                                      double* im) {
    for (ptrdiff_t i = 0; i < kChunk; i += Ln::kLanes) {
        const Cx<Ln> w = gather<Ln>(table + (k0 + i) * stride, stride);
        Ln::storeDoubles(re + i, w.re);
        Ln::storeDoubles(im + i, w.im);
    }
}

// The combining stages of span s and 2s in one pass over blocks of 4s points: for each
// k the points k, k + s, k + 2s, k + 3s meet only each other in both stages. The first
// stage's results are rounded to float in the registers, exactly as its store and the
// second stage's load would leave them. Stage 2s takes every other twiddle of stage s.
template <class Ln, bool kForward, bool kSplitIn, bool kSplitOut>
void radix2StagePair(ComplexFloat* data, ptrdiff_t size, ptrdiff_t s, const ComplexFloat* table,
                     ptrdiff_t stride) {
    const ptrdiff_t half = s / 2;
    double wRe[kChunk], wIm[kChunk], vRe[kChunk], vIm[kChunk], vUpperRe[kChunk], vUpperIm[kChunk];
    for (ptrdiff_t chunk = 0; chunk < half; chunk += kChunk) {
        widenChunk<Ln>(table, chunk, stride, wRe, wIm);
        widenChunk<Ln>(table, chunk, stride / 2, vRe, vIm);
        widenChunk<Ln>(table, chunk + half, stride / 2, vUpperRe, vUpperIm);
        for (ptrdiff_t first = 0; first < size; first += 4 * s) {
            ComplexFloat* P = data + first + chunk;
            // The chunk's lower k, then its upper k + s/2: points s/2 apart lie a multiple
            // of 4 KiB apart, and a load right after a store to such an address waits.
            ptrdiff_t i = 0;
            if (chunk == 0) {
                const Cx<Ln> w = {Ln::loadDoubles(wRe), Ln::loadDoubles(wIm)};
                const Cx<Ln> v = {Ln::loadDoubles(vRe), Ln::loadDoubles(vIm)};
                combineQuad<Ln, kForward, kSplitIn, kSplitOut, false, true>(P, s, w, v);
                i = Ln::kLanes;
            }
            for (; i < kChunk; i += Ln::kLanes) {
                const Cx<Ln> w = {Ln::loadDoubles(wRe + i), Ln::loadDoubles(wIm + i)};
                const Cx<Ln> v = {Ln::loadDoubles(vRe + i), Ln::loadDoubles(vIm + i)};
                combineQuad<Ln, kForward, kSplitIn, kSplitOut, false, false>(P + i, s, w, v);
            }
            for (i = 0; i < kChunk; i += Ln::kLanes) {
                const Cx<Ln> w = {Ln::loadDoubles(wRe + i), Ln::loadDoubles(wIm + i)};
                const Cx<Ln> vUpper = {Ln::loadDoubles(vUpperRe + i), Ln::loadDoubles(vUpperIm + i)};
                combineQuad<Ln, kForward, kSplitIn, kSplitOut, true, false>(P + i + half, s, w, vUpper);
            }
        }
    }
}

// One combining stage; the lanes take consecutive k of one block pair. w_k =
// table[k stride] below s/2 and -i table[(k - s/2) stride] above, conjugated inverse:
// -i w = conj(w.im, w.re) forward, +i conj(w) = (w.im, w.re) inverse.
template <class Ln, bool kForward, bool kSplitIn, bool kSplitOut>
void radix2Stage(ComplexFloat* data, ptrdiff_t size, ptrdiff_t s, const ComplexFloat* table,
                 ptrdiff_t stride) {
    const ptrdiff_t half = s / 2;
    // The chunk's twiddles, widened once for all block pairs.
    double chunkRe[kChunk], chunkIm[kChunk];
    for (ptrdiff_t chunk = 0; chunk < half; chunk += kChunk) {
        widenChunk<Ln>(table, chunk, stride, chunkRe, chunkIm);
        for (ptrdiff_t first = 0; first < size; first += 2 * s) {
            ComplexFloat* A = data + first;
            ComplexFloat* B = A + s;
            // The chunk's lower k, then its upper k + s/2 (4 KiB multiples apart).
            for (ptrdiff_t i = 0; i < kChunk; i += Ln::kLanes) {
                const ptrdiff_t k = chunk + i;
                const Cx<Ln> w = {Ln::loadDoubles(chunkRe + i), Ln::loadDoubles(chunkIm + i)};
                const Cx<Ln> rawB = loadAs<Ln, kSplitIn>(B + k);
                Cx<Ln> t = twiddled<Ln, kForward>(w, rawB);
                if (k == 0) t = firstLane<Ln>(rawB, t);
                butterfly2<Ln, kSplitIn, kSplitOut>(A + k, B + k, t);
            }
            for (ptrdiff_t i = 0; i < kChunk; i += Ln::kLanes) {
                const ptrdiff_t k = chunk + i + half;
                const Cx<Ln> w = {Ln::loadDoubles(chunkRe + i), Ln::loadDoubles(chunkIm + i)};
                butterfly2<Ln, kSplitIn, kSplitOut>(A + k, B + k,
                                                    rotated<Ln, kForward>(w, loadAs<Ln, kSplitIn>(B + k)));
            }
        }
    }
}

// One pass over the data: the stages s and 2s together, or stage s alone.
template <class Ln, bool kForward, bool kSplitIn, bool kSplitOut>
void combinePass(bool pair, ComplexFloat* data, ptrdiff_t size, ptrdiff_t s, const ComplexFloat* table,
                 ptrdiff_t stride) {
    if (pair)
        radix2StagePair<Ln, kForward, kSplitIn, kSplitOut>(data, size, s, table, stride);
    else
        radix2Stage<Ln, kForward, kSplitIn, kSplitOut>(data, size, s, table, stride);
}

// The stages from span up to size in passes of two, and one alone if an odd one is
// left. The first pass reads the points as kSplitIn says, the last stores them as
// kSplitOut says, and between passes they stay split.
template <class Ln, bool kForward, bool kSplitIn, bool kSplitOut>
void combineStages(ComplexFloat* data, ptrdiff_t size, ptrdiff_t span, const ComplexFloat* twiddles,
                   ptrdiff_t fullSize) {
    // Inside a 16384-point block of a longer transform the stages share the block's own
    // quarter circle (the appendix); otherwise they stride through the main table.
    const bool fromAppendix = fullSize > kBlockSize && span < kBlockSize;
    const ComplexFloat* table = fromAppendix ? twiddles + fullSize / 4 : twiddles;
    for (ptrdiff_t s = span; 2 * s <= size;) {
        const bool pair = 4 * s <= size;
        const ptrdiff_t next = pair ? 4 * s : 2 * s;
        const bool first = s == span, last = 2 * next > size;
        const ptrdiff_t stride = fromAppendix ? (kBlockSize / 2) / s : fullSize / (2 * s);
        if (first && last)
            combinePass<Ln, kForward, kSplitIn, kSplitOut>(pair, data, size, s, table, stride);
        else if (first)
            combinePass<Ln, kForward, kSplitIn, true>(pair, data, size, s, table, stride);
        else if (last)
            combinePass<Ln, kForward, true, kSplitOut>(pair, data, size, s, table, stride);
        else
            combinePass<Ln, kForward, true, true>(pair, data, size, s, table, stride);
        s = next;
    }
}

template <class Ln, bool kSplitIn, bool kSplitOut>
void combineStagesAs(ComplexFloat* data, ptrdiff_t size, ptrdiff_t span, const ComplexFloat* twiddles,
                     ptrdiff_t fullSize, int32_t sign) {
    if (sign > 0)
        combineStages<Ln, true, kSplitIn, kSplitOut>(data, size, span, twiddles, fullSize);
    else
        combineStages<Ln, false, kSplitIn, kSplitOut>(data, size, span, twiddles, fullSize);
}

// The lanes take whole chunks of k, so stages whose half span is shorter than a chunk
// (spans below 256) run on the reference, one 256-point block at a time: those stages
// never reach across such a block, and their twiddles depend on fullSize and s alone.
template <class Ln>
void radix2CombineStages(ComplexFloat* data, int32_t count, int32_t span, const ComplexFloat* twiddles,
                         int32_t fullSize, int32_t sign) {
    const ptrdiff_t size = count;
    ptrdiff_t s = span;
    if (s < 2 * kChunk) {
        const ptrdiff_t blockLen = size < 2 * kChunk ? size : 2 * kChunk;
        for (ptrdiff_t first = 0; first < size; first += blockLen)
            radix2CombineStagesReference(data + first, static_cast<int32_t>(blockLen), span, twiddles,
                                         fullSize, sign);
        s = 2 * kChunk;
    }
    if (2 * s <= size) combineStagesAs<Ln, false, false>(data, size, s, twiddles, fullSize, sign);
}

// A transform of more than 1024 points: the kernels leave their stretches split for the
// combining stages, and only the last pass stores interleaved points again. kUnitDone:
// the first kernel stage has run over the whole array already (split points).
template <class Ln, bool kUnitDone = false>
void largeFft(ComplexFloat* data, int32_t count, int32_t sign, const ComplexFloat* twiddles,
              const ComplexFloat* groups) {
    const ptrdiff_t M = count;
    const ptrdiff_t blk = M >= kBlockSize ? kBlockSize : M;
    for (ptrdiff_t first = 0; first < M; first += blk) {
        ComplexFloat* block = data + first;
        for (ptrdiff_t stretch = blk - kKernelSize; stretch >= 0; stretch -= kKernelSize) {
            if (sign > 0)
                radix4KernelStages<Ln, true, true, true, kUnitDone>(block + stretch, kKernelSize, groups);
            else
                radix4KernelStages<Ln, false, true, true, kUnitDone>(block + stretch, kKernelSize, groups);
        }
        if (blk < M)
            combineStagesAs<Ln, true, true>(block, blk, kKernelSize, twiddles, M, sign);
        else
            combineStagesAs<Ln, true, false>(block, blk, kKernelSize, twiddles, M, sign);
    }
    if (blk < M) combineStagesAs<Ln, true, false>(data, M, blk, twiddles, M, sign);
}

// Bin pairs k and M - k, k = k0 .. k0 + kLanes - 1: the lanes of B run downwards.
template <class Ln, bool kForward>
VANTOREL_LANES_INLINE void splitPairs(ComplexFloat* z, ptrdiff_t M, ptrdiff_t k, const ComplexFloat* table) {
    const Cx<Ln> A = load<Ln>(z + k), B = loadDown<Ln>(z + (M - k)), t = load<Ln>(table + k);
    const typename Ln::V a = t.re, b = t.im;
    const typename Ln::V diff = Ln::sub(A.re, B.re), sum = Ln::add(A.im, B.im);
    if (kForward) {
        const typename Ln::V h = Ln::add(Ln::mul(diff, b), Ln::mul(sum, a));
        const typename Ln::V v = Ln::sub(Ln::mul(sum, b), Ln::mul(diff, a));
        store<Ln>(z + k, Ln::add(B.re, h), Ln::sub(v, B.im));
        Ln::storeDown(z + (M - k), Ln::sub(A.re, h), Ln::sub(v, A.im));
    } else {
        const typename Ln::V h = Ln::sub(Ln::mul(sum, a), Ln::mul(diff, b));
        const typename Ln::V v = Ln::add(Ln::mul(sum, b), Ln::mul(diff, a));
        store<Ln>(z + k, Ln::add(A.re, h), Ln::sub(A.im, v));
        Ln::storeDown(z + (M - k), Ln::sub(B.re, h), Ln::sub(B.im, v));
    }
}

template <class Ln, bool kForward>
void realSplitPairs(ComplexFloat* z, ptrdiff_t M, const ComplexFloat* table) {
    ptrdiff_t k = 1;
    for (; k + Ln::kLanes <= M / 2; k += Ln::kLanes) splitPairs<Ln, kForward>(z, M, k, table);
    // A set with masked vectors (Ln::Tail) takes exactly Tail::kLanes leftover pairs at once.
    if constexpr (requires { typename Ln::Tail; }) {
        if (M / 2 - k == Ln::Tail::kLanes) return splitPairs<typename Ln::Tail, kForward>(z, M, k, table);
    }
    // Wide sets leave up to kLanes - 1 pairs, which their narrower set (Ln::Narrow) takes first.
    if constexpr (requires { typename Ln::Narrow; }) {
        using N = typename Ln::Narrow;
        for (; k + N::kLanes <= M / 2; k += N::kLanes) splitPairs<N, kForward>(z, M, k, table);
    }
    for (; k < M / 2; ++k) splitPairs<ScalarLanes, kForward>(z, M, k, table);
}

template <class Ln>
void realSplit(float* samps, int32_t count, int32_t sign, const float* table) {
    const ptrdiff_t M = count;
    ComplexFloat* z = reinterpret_cast<ComplexFloat*>(samps);
    const ComplexFloat* pairs = reinterpret_cast<const ComplexFloat*>(table);
    // Bin M/2 is conj(Z[M/2]) forward and Z[M/2] inverse. The pairs leave it alone; it is
    // read first, since a masked store of the last pairs covers it and cannot forward.
    const bool conjugateMid = sign > 0 && M >= 2;
    const float midIm = conjugateMid ? samps[M + 1] : 0.0f;
    if (sign > 0)
        realSplitPairs<Ln, true>(z, M, pairs);
    else
        realSplitPairs<Ln, false>(z, M, pairs);
    if (conjugateMid) samps[M + 1] = -midIm;
}

template <class Ln, bool kForward>
VANTOREL_LANES_INLINE void mergePairs(const ComplexFloat* src, ComplexFloat* dst, ptrdiff_t M, ptrdiff_t k,
                                      const ComplexFloat* table) {
    const Cx<Ln> A = load<Ln>(src + k), B = loadDown<Ln>(src + (M - k)), t = load<Ln>(table + k);
    const typename Ln::V c = t.re, s = t.im;
    const typename Ln::V sumRe = Ln::add(A.re, B.re), diff = Ln::sub(A.re, B.re);
    const typename Ln::V isum = Ln::add(A.im, B.im), idiff = Ln::sub(A.im, B.im);
    if (kForward) {
        const typename Ln::V g = Ln::sub(Ln::mul(diff, c), Ln::mul(isum, s));
        const typename Ln::V f = Ln::add(Ln::mul(isum, c), Ln::mul(diff, s));
        store<Ln>(dst + k, Ln::sub(sumRe, f), Ln::add(idiff, g));
        Ln::storeDown(dst + (M - k), Ln::add(sumRe, f), Ln::sub(g, idiff));
    } else {
        const typename Ln::V g = Ln::sub(Ln::mul(diff, s), Ln::mul(isum, c));
        const typename Ln::V h = Ln::add(Ln::mul(diff, c), Ln::mul(isum, s));
        store<Ln>(dst + k, Ln::add(sumRe, g), Ln::add(idiff, h));
        Ln::storeDown(dst + (M - k), Ln::sub(sumRe, g), Ln::sub(h, idiff));
    }
}

template <class Ln, bool kForward>
void ccsMergePairs(const ComplexFloat* src, ComplexFloat* dst, ptrdiff_t M, const ComplexFloat* table) {
    ptrdiff_t k = 1;
    for (; k + Ln::kLanes <= M / 2; k += Ln::kLanes) mergePairs<Ln, kForward>(src, dst, M, k, table);
    if constexpr (requires { typename Ln::Tail; }) {
        if (M / 2 - k == Ln::Tail::kLanes)
            return mergePairs<typename Ln::Tail, kForward>(src, dst, M, k, table);
    }
    if constexpr (requires { typename Ln::Narrow; }) {
        using N = typename Ln::Narrow;
        for (; k + N::kLanes <= M / 2; k += N::kLanes) mergePairs<N, kForward>(src, dst, M, k, table);
    }
    for (; k < M / 2; ++k) mergePairs<ScalarLanes, kForward>(src, dst, M, k, table);
}

template <class Ln>
void ccsMerge(const float* src, float* dst, int32_t count, int32_t sign, const ComplexFloat* table) {
    const ptrdiff_t M = count;
    const ComplexFloat* x = reinterpret_cast<const ComplexFloat*>(src);
    ComplexFloat* z = reinterpret_cast<ComplexFloat*>(dst);
    // Bin M/2 doubles, conjugated in the inverse direction; read before the pairs, whose
    // last masked store covers it.
    const double re = src[M], im = src[M + 1];
    if (sign > 0)
        ccsMergePairs<Ln, true>(x, z, M, table);
    else
        ccsMergePairs<Ln, false>(x, z, M, table);
    dst[M] = static_cast<float>(2.0 * re);
    dst[M + 1] = static_cast<float>(sign > 0 ? 2.0 * im : -2.0 * im);
}

using PermuteFn = void (*)(ComplexFloat* data, int32_t count, const int32_t* list);

// The permutation, then the kernel or the large transform, as two passes.
template <class Ln, PermuteFn kPermute>
void permutedFft(ComplexFloat* data, int32_t count, int32_t sign, const int32_t* list,
                 const ComplexFloat* twiddles, const ComplexFloat* groups) {
    kPermute(data, count, list);
    if (count > kKernelSize) return largeFft<Ln>(data, count, sign, twiddles, groups);
    if (sign > 0)
        radix4Kernel<Ln, true>(data, count, twiddles);
    else
        radix4Kernel<Ln, false>(data, count, twiddles);
}

// The bit-reversal permutation of M >= 64 points fused with the first radix-4 stage, tile by
// tile. A position x = a M/8 + 8m + c with three-bit a and c has the reversal rev3(c) M/8 +
// 8 rev(m) + rev3(a), so tile m (eight rows a of eight consecutive points, M/8 apart) trades
// places with tile rev(m): each pair is read whole (kLoad) before either is written, and
// kUnitStage stores the first stage of one tile's points into the rows of the other.
constexpr ptrdiff_t kRev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};

template <class Tile, void (*kLoad)(const ComplexFloat*, ptrdiff_t, Tile&),
          void (*kUnitStage)(const Tile&, ComplexFloat*, ptrdiff_t)>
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
        Tile own;
        kLoad(data + 8 * m, rowStep, own);
        if (revM == m) {
            kUnitStage(own, data + 8 * m, rowStep);
            continue;
        }
        Tile partner;
        kLoad(data + 8 * revM, rowStep, partner);
        kUnitStage(own, data + 8 * revM, rowStep);
        kUnitStage(partner, data + 8 * m, rowStep);
    }
}

// The family of kernels on the lanes Ln, with the permutation kPermute.
template <class Ln, PermuteFn kPermute>
constexpr FftKernels lanesKernels() {
    return {kPermute,     radix4Kernel<Ln, true>,    radix4Kernel<Ln, false>, radix2CombineStages<Ln>,
            largeFft<Ln>, permutedFft<Ln, kPermute>, realSplit<Ln>,           ccsMerge<Ln>};
}

}  // namespace

}  // namespace vantorel
