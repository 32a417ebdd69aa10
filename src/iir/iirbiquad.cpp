// The pipelined real-sample biquad cascade and its complex-sample form: the fill and drain,
// one section at a time, around the vector ticks of each instruction set.
#include <stddef.h>
#include <stdint.h>

#include "core/arch.h"
#include "iir/iirbiquad.h"
#include "iir/iirkern.h"
#include "iir/iirops.h"

#if defined(VANTOREL_X86)
#include <xmmintrin.h>
#endif

namespace vantorel {

namespace {

// A pair step of section s alone, as the reference does it for every section in turn.
void sectionPair(Pipeline& p, ptrdiff_t s, Pinned g0, Pinned g1, double& yaOut, double& ybOut) {
    const Pinned a1 = p.a1[s], a2 = p.a2[s], b1 = p.b1[s], b2 = p.b2[s];
    const Pinned w1 = p.w1[s], w2 = p.w2[s];
    const Pinned wa = (g0 - w1 * a1) - w2 * a2;
    const Pinned ya = (w1 * b1 + wa) + w2 * b2;
    const Pinned wb = (g1 - a1 * wa) - a2 * w1;
    const Pinned yb = (b1 * wa + wb) + w1 * b2;
    p.w1[s] = static_cast<float>(wb);
    p.w2[s] = static_cast<float>(wa);
    yaOut = static_cast<double>(ya);
    ybOut = static_cast<double>(yb);
}

// Tick t: every section whose pair t - 2s exists takes it. Entry c of the pipeline is
// part c % P of section c / P (P = 1 for real samples, 2 for the real and imaginary parts of
// complex ones), sample n's part c % P is x[n*P + c % P]. The entries go downwards, so that
// each reads its predecessor's outputs of tick t-2 before they are overwritten.
template <int P>
void scalarTick(Pipeline& p, ptrdiff_t Q, float G, const float* x, float* y, ptrdiff_t numPairs,
                ptrdiff_t t) {
    double* outA = p.outA[t % kLag];
    double* outB = p.outB[t % kLag];
    for (ptrdiff_t c = Q * P - 1; c >= 0; --c) {
        const ptrdiff_t s = c / P, part = c % P;
        const ptrdiff_t pair = t - kLag * s;
        if (pair < 0 || pair >= numPairs) continue;
        const ptrdiff_t n0 = 2 * pair * P + part, n1 = n0 + P;
        if (s == 0)
            sectionPair(p, c, G * Pinned(x[n0]), G * Pinned(x[n1]), outA[c], outB[c]);
        else
            sectionPair(p, c, outA[c - P], outB[c - P], outA[c], outB[c]);
        if (s == Q - 1) {
            y[n0] = static_cast<float>(outA[c]);
            y[n1] = static_cast<float>(outB[c]);
        }
    }
}

// numPairs pair steps of the Q-section cascade on samples 0..2*numPairs-1 (P floats each):
// the pipeline fills (ticks before kLag*(Q-1)) and drains (ticks from numPairs on) one entry
// at a time and runs in vectors between; w1 and w2 return to the delay line z as they were
// stored (section s's w1 and w2 are delay values 2s and 2s+1, P floats each).
template <int P>
void pairSteps(VectorTicksFn vectorTicks, const float* taps, ptrdiff_t Q, float* z, const float* x, float* y,
               ptrdiff_t numPairs) {
    Pipeline p{};
    for (ptrdiff_t c = 0; c < Q * P; ++c) {
        const ptrdiff_t s = c / P, part = c % P;
        const float* k = taps + 1 + 4 * s;
        p.a1[c] = k[0];
        p.a2[c] = k[1];
        p.b1[c] = k[2];
        p.b2[c] = k[3];
        p.w1[c] = z[2 * s * P + part];
        p.w2[c] = z[(2 * s + 1) * P + part];
    }
    const float G = taps[0];
    const ptrdiff_t fill = kLag * (Q - 1), ticks = numPairs + fill;
    ptrdiff_t t = 0;
    for (; t < fill && t < ticks; ++t) scalarTick<P>(p, Q, G, x, y, numPairs, t);
    if (numPairs > fill) {
        vectorTicks(p, Q, G, x, y, fill, numPairs);
        t = numPairs;
    }
    for (; t < ticks; ++t) scalarTick<P>(p, Q, G, x, y, numPairs, t);
    for (ptrdiff_t c = 0; c < Q * P; ++c) {
        const ptrdiff_t s = c / P, part = c % P;
        z[2 * s * P + part] = static_cast<float>(p.w1[c]);
        z[(2 * s + 1) * P + part] = static_cast<float>(p.w2[c]);
    }
}

// Subnormal inputs read as zero without flushing outputs (x86: DAZ without FTZ; arm64:
// FPCR.FIZ without FZ, on CPUs with the alternate floating-point handling): a delay value that
// rounds to a subnormal float is stored as that subnormal, but the pipeline's copy of it, the
// float widened to double, reads as zero and would go back to the delay line as zero. In that
// one setting the reference runs the block; one read of the control register per call costs
// nothing measurable.
bool subnormalDelaysReadAsZero() {
#if defined(VANTOREL_X86)
    constexpr unsigned kDaz = 0x0040u, kFtz = 0x8000u;
    return (_mm_getcsr() & (kDaz | kFtz)) == kDaz;
#elif defined(VANTOREL_ARM64)
    constexpr uint64_t kFiz = 1u << 0, kFz = 1u << 24;
    uint64_t fpcr;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    return (fpcr & (kFiz | kFz)) == kFiz;
#else
    return false;
#endif
}

}  // namespace

// The grouping into steps is the reference's: pairs from `first`, then a single step on an
// odd last sample, which the reference takes.
void pipelinedFilter(VectorTicksFn (*ticksFor)(ptrdiff_t Q), const IirTapState& tapSt, float* z,
                     const float* in, float* out, ptrdiff_t first, ptrdiff_t end) {
    const ptrdiff_t Q = tapSt.order / 2;
    if (tapSt.kind != IirKindBiquad || Q == 0 || Q > kPipelinedSections || subnormalDelaysReadAsZero())
        return realFilterReference(tapSt, z, in, out, first, end);
    const ptrdiff_t numPairs = (end - first) / 2;
    if (numPairs > 0) pairSteps<1>(ticksFor(Q), tapSt.taps, Q, z, in + first, out + first, numPairs);
    const ptrdiff_t rest = first + 2 * numPairs;
    if (rest < end) realFilterReference(tapSt, z, in, out, rest, end);
}

void pipelinedComplexBiquads(VectorTicksFn (*ticksFor)(ptrdiff_t Q), const IirTapState& tapSt, float* z,
                             const float* in, float* out, ptrdiff_t first, ptrdiff_t end) {
    if (subnormalDelaysReadAsZero()) return complexFilterReference(tapSt, z, in, out, first, end);
    const ptrdiff_t Q = tapSt.order / 2;
    const ptrdiff_t numPairs = (end - first) / 2;
    if (numPairs > 0) pairSteps<2>(ticksFor(Q), tapSt.taps, Q, z, in + 2 * first, out + 2 * first, numPairs);
    const ptrdiff_t rest = first + 2 * numPairs;
    if (rest < end) complexFilterReference(tapSt, z, in, out, rest, end);
}

}  // namespace vantorel
