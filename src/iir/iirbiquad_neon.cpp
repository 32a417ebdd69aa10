// The NEON vector ticks of the pipelined biquad cascades: two sections (real samples) or the
// two parts of one section (complex samples) to a float64x2_t, with the pinned lane operations
// (the written operand order, x86's NaN results).
#include <arm_neon.h>
#include <stddef.h>
#include <stdint.h>

#include "core/pinned.h"
#include "iir/iirbiquad.h"
#include "iir/iirkern.h"

namespace vantorel {

namespace {

// Sections 2v and 2v+1 (or both parts of section v) in the lanes of vector v.
struct Lanes {
    float64x2_t v;
};

inline Lanes operator+(Lanes p, Lanes q) { return {pinned::add(p.v, q.v)}; }
inline Lanes operator-(Lanes p, Lanes q) { return {pinned::sub(p.v, q.v)}; }
inline Lanes operator*(Lanes p, Lanes q) { return {pinned::mul(p.v, q.v)}; }
inline Lanes asStored(Lanes q) { return {vcvt_f64_f32(vcvt_f32_f64(q.v))}; }

inline Lanes load(const double* p, int v) { return {vld1q_f64(p + 2 * v)}; }
inline void store(double* p, int v, Lanes q) { vst1q_f64(p + 2 * v, q.v); }

// Ticks t = tBegin..tEnd-1, in which every section has a pair, as the SSE2 ticks run them:
// w1 stays in registers, w2 and the outputs handed over go through memory.
template <int Groups, int P>
void vectorTicks(Pipeline& p, ptrdiff_t Q, float G, const float* x, float* y, ptrdiff_t tBegin,
                 ptrdiff_t tEnd) {
    Lanes w1[Groups];
#pragma GCC unroll 8
    for (int v = 0; v < Groups; ++v) w1[v] = load(p.w1, v);
    const Lanes gain = {vdupq_n_f64(G)};
    for (ptrdiff_t t = tBegin; t < tEnd; ++t) {
        // The coefficients come from memory again at every tick, so that w1 is never spilled.
        __asm__ volatile("" ::: "memory");
        double* outA = p.outA[t % kLag];
        double* outB = p.outB[t % kLag];
        // Section 0's inputs G*x0 and G*x1 stand where a predecessor's outputs would: lane 1
        // (real samples), or both lanes (the two parts of a complex sample).
        float64x2_t before0, before1;
        if (P == 1) {
            const Lanes g = gain * Lanes{vcvt_f64_f32(vld1_f32(x + 2 * t))};
            before0 = vdupq_laneq_f64(g.v, 0), before1 = vdupq_laneq_f64(g.v, 1);
        } else {
            const float32x4_t xs = vld1q_f32(x + 4 * t);
            before0 = (gain * Lanes{vcvt_f64_f32(vget_low_f32(xs))}).v;
            before1 = (gain * Lanes{vcvt_high_f64_f32(xs)}).v;
        }
        Lanes lastA, lastB;
#pragma GCC unroll 8
        for (int v = 0; v < Groups; ++v) {
            // Each entry's predecessor: P entries down, in the vector before or in this one.
            const float64x2_t olderA = load(outA, v).v, olderB = load(outB, v).v;
            const Lanes g0 = {P == 1 ? vextq_f64(before0, olderA, 1) : before0};
            const Lanes g1 = {P == 1 ? vextq_f64(before1, olderB, 1) : before1};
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
            const float64x2_t outs = Q % 2 == 0 ? vzip2q_f64(lastA.v, lastB.v) : vzip1q_f64(lastA.v, lastB.v);
            vst1_f32(y + 2 * pair, vcvt_f32_f64(outs));
        } else {
            vst1q_f32(y + 4 * pair, vcombine_f32(vcvt_f32_f64(lastA.v), vcvt_f32_f64(lastB.v)));
        }
    }
#pragma GCC unroll 8
    for (int v = 0; v < Groups; ++v) store(p.w1, v, w1[v]);
}

constexpr VectorTicksFn kTicks[kPipelinedSections / 2] = {
    vectorTicks<1, 1>, vectorTicks<2, 1>, vectorTicks<3, 1>, vectorTicks<4, 1>,
    vectorTicks<5, 1>, vectorTicks<6, 1>, vectorTicks<7, 1>, vectorTicks<8, 1>};

constexpr VectorTicksFn kComplexTicks[kPipelinedComplexSections] = {
    vectorTicks<1, 2>, vectorTicks<2, 2>, vectorTicks<3, 2>, vectorTicks<4, 2>,
    vectorTicks<5, 2>, vectorTicks<6, 2>, vectorTicks<7, 2>, vectorTicks<8, 2>};

}  // namespace

VectorTicksFn vectorTicksNeon(ptrdiff_t Q) { return kTicks[(Q - 1) / 2]; }

VectorTicksFn complexVectorTicksNeon(ptrdiff_t Q) { return kComplexTicks[Q - 1]; }

void realFilterNeon(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                    ptrdiff_t end) {
    pipelinedFilter(vectorTicksNeon, tapSt, z, in, out, first, end);
}

}  // namespace vantorel
