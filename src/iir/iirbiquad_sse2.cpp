// The pipelined real-sample biquad cascade: its fill and drain, one section at a time, and
// its SSE2 vector ticks, two sections to a vector of doubles.
#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>

#include "iir/iirbiquad.h"
#include "iir/iirkern.h"
#include "iir/iirops.h"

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

// Sections 2v and 2v+1 in the lanes of vector v.
struct Lanes {
    __m128d v;
};

inline Lanes operator+(Lanes p, Lanes q) { return {addPinned(p.v, q.v)}; }
inline Lanes operator-(Lanes p, Lanes q) { return {_mm_sub_pd(p.v, q.v)}; }
inline Lanes operator*(Lanes p, Lanes q) { return {mulPinned(p.v, q.v)}; }
inline Lanes asStored(Lanes q) { return {_mm_cvtps_pd(_mm_cvtpd_ps(q.v))}; }

inline Lanes load(const double* p, int v) { return {_mm_loadu_pd(p + 2 * v)}; }
inline void store(double* p, int v, Lanes q) { _mm_storeu_pd(p + 2 * v, q.v); }

// Ticks t = tBegin..tEnd-1, in which every section has a pair: section 0 takes pair t and
// the last section gives the outputs of pair t - kLag*(Q - 1). Vector v holds entries 2v and
// 2v+1: sections 2v and 2v+1 of real samples (P = 1), both parts of section v of complex
// ones (P = 2). w1, on the recurrence's path, stays in registers; w2 and the outputs handed
// over go through memory, off that path.
template <int Groups, int P>
void vectorTicks(Pipeline& p, ptrdiff_t Q, float G, const float* x, float* y, ptrdiff_t tBegin,
                 ptrdiff_t tEnd) {
    Lanes w1[Groups];
#pragma GCC unroll 8
    for (int v = 0; v < Groups; ++v) w1[v] = load(p.w1, v);
    const Lanes gain = {_mm_set1_pd(G)};
    for (ptrdiff_t t = tBegin; t < tEnd; ++t) {
        // Everything but w1 comes from memory again at every tick: with only eight vector
        // registers (32-bit x86) the compiler would otherwise keep coefficients in registers
        // and spill w1, putting a store and a load into the recurrence.
        __asm__ volatile("" ::: "memory");
        double* outA = p.outA[t % kLag];
        double* outB = p.outB[t % kLag];
        // Section 0's inputs G*x0 and G*x1 stand where a predecessor's outputs would: lane 1
        // (real samples), or both lanes (the two parts of a complex sample).
        __m128d before0, before1;
        if (P == 1) {
            const __m128i xs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(x + 2 * t));
            const Lanes g = gain * Lanes{_mm_cvtps_pd(_mm_castsi128_ps(xs))};
            before0 = _mm_unpacklo_pd(g.v, g.v), before1 = _mm_unpackhi_pd(g.v, g.v);
        } else {
            const __m128 xs = _mm_loadu_ps(x + 4 * t);
            before0 = (gain * Lanes{_mm_cvtps_pd(xs)}).v;
            before1 = (gain * Lanes{_mm_cvtps_pd(_mm_movehl_ps(xs, xs))}).v;
        }
        Lanes lastA, lastB;
#pragma GCC unroll 8
        for (int v = 0; v < Groups; ++v) {
            // Each entry's predecessor: P entries down, in the vector before or in this one.
            const __m128d olderA = load(outA, v).v, olderB = load(outB, v).v;
            const Lanes g0 = {P == 1 ? _mm_shuffle_pd(before0, olderA, 1) : before0};
            const Lanes g1 = {P == 1 ? _mm_shuffle_pd(before1, olderB, 1) : before1};
            before0 = olderA;
            before1 = olderB;
            const Lanes a1 = load(p.a1, v), a2 = load(p.a2, v), b1 = load(p.b1, v), b2 = load(p.b2, v);
            const Lanes w2 = load(p.w2, v);
            const Lanes wa = (g0 - w1[v] * a1) - w2 * a2;
            const Lanes ya = (w1[v] * b1 + wa) + w2 * b2;
            const Lanes wb = (g1 - a1 * wa) - a2 * w1[v];
            const Lanes yb = (b1 * wa + wb) + w1[v] * b2;
            w1[v] = asStored(wb);
            store(p.w2, v, asStored(wa));
            store(outA, v, ya);
            store(outB, v, yb);
            lastA = ya, lastB = yb;
        }
        const ptrdiff_t pair = t - kLag * (Q - 1);
        if (P == 1) {
            const __m128d outs =
                Q % 2 == 0 ? _mm_unpackhi_pd(lastA.v, lastB.v) : _mm_unpacklo_pd(lastA.v, lastB.v);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(y + 2 * pair), _mm_castps_si128(_mm_cvtpd_ps(outs)));
        } else {
            const __m128 outs = _mm_movelh_ps(_mm_cvtpd_ps(lastA.v), _mm_cvtpd_ps(lastB.v));
            _mm_storeu_ps(y + 4 * pair, outs);
        }
    }
#pragma GCC unroll 8
    for (int v = 0; v < Groups; ++v) store(p.w1, v, w1[v]);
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

constexpr VectorTicksFn kTicks[kPipelinedSections / 2] = {
    vectorTicks<1, 1>, vectorTicks<2, 1>, vectorTicks<3, 1>, vectorTicks<4, 1>,
    vectorTicks<5, 1>, vectorTicks<6, 1>, vectorTicks<7, 1>, vectorTicks<8, 1>};

// Complex samples: one vector per section.
constexpr VectorTicksFn kComplexTicks[kPipelinedComplexSections] = {
    vectorTicks<1, 2>, vectorTicks<2, 2>, vectorTicks<3, 2>, vectorTicks<4, 2>,
    vectorTicks<5, 2>, vectorTicks<6, 2>, vectorTicks<7, 2>, vectorTicks<8, 2>};

// Denormals-are-zero without flush-to-zero: a delay value that rounds to a subnormal float
// is stored as that subnormal, but the pipeline's copy of it, the float widened to double,
// reads as zero and would go back to the delay line as zero. In that one setting the
// reference runs the block; one read of MXCSR per call costs nothing measurable.
bool subnormalDelaysReadAsZero() {
    constexpr unsigned kDaz = 0x0040u, kFtz = 0x8000u;
    return (_mm_getcsr() & (kDaz | kFtz)) == kDaz;
}

}  // namespace

VectorTicksFn vectorTicksSse2(ptrdiff_t Q) { return kTicks[(Q - 1) / 2]; }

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

void pipelinedComplexBiquads(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                             ptrdiff_t end) {
    if (subnormalDelaysReadAsZero()) return complexFilterReference(tapSt, z, in, out, first, end);
    const ptrdiff_t Q = tapSt.order / 2;
    const ptrdiff_t numPairs = (end - first) / 2;
    if (numPairs > 0)
        pairSteps<2>(kComplexTicks[Q - 1], tapSt.taps, Q, z, in + 2 * first, out + 2 * first, numPairs);
    const ptrdiff_t rest = first + 2 * numPairs;
    if (rest < end) complexFilterReference(tapSt, z, in, out, rest, end);
}

void realFilterSse2(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                    ptrdiff_t end) {
    pipelinedFilter(vectorTicksSse2, tapSt, z, in, out, first, end);
}

}  // namespace vantorel
