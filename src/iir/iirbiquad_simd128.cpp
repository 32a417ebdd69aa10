// The WebAssembly SIMD128 vector ticks of the pipelined biquad cascades: two sections (real
// samples) or the two parts of one section (complex samples) to a vector of two doubles.
#include <stddef.h>
#include <stdint.h>
#include <wasm_simd128.h>

#include "iir/iirbiquad.h"
#include "iir/iirkern.h"

namespace vantorel {

namespace {

// Sections 2v and 2v+1 (or both parts of section v) in the lanes of vector v.
struct Lanes {
    v128_t v;
};

inline Lanes operator+(Lanes p, Lanes q) { return {wasm_f64x2_add(p.v, q.v)}; }
inline Lanes operator-(Lanes p, Lanes q) { return {wasm_f64x2_sub(p.v, q.v)}; }
inline Lanes operator*(Lanes p, Lanes q) { return {wasm_f64x2_mul(p.v, q.v)}; }
inline Lanes asStored(Lanes q) { return {wasm_f64x2_promote_low_f32x4(wasm_f32x4_demote_f64x2_zero(q.v))}; }

inline Lanes load(const double* p, int v) { return {wasm_v128_load(p + 2 * v)}; }
inline void store(double* p, int v, Lanes q) { wasm_v128_store(p + 2 * v, q.v); }

// Ticks t = tBegin..tEnd-1, in which every section has a pair, as the SSE2 ticks run them:
// w1 stays in registers, w2 and the outputs handed over go through memory.
template <int Groups, int P>
void vectorTicks(Pipeline& p, ptrdiff_t Q, float G, const float* x, float* y, ptrdiff_t tBegin,
                 ptrdiff_t tEnd) {
    Lanes w1[Groups];
#pragma GCC unroll 8
    for (int v = 0; v < Groups; ++v) w1[v] = load(p.w1, v);
    const Lanes gain = {wasm_f64x2_splat(G)};
    for (ptrdiff_t t = tBegin; t < tEnd; ++t) {
        double* outA = p.outA[t % kLag];
        double* outB = p.outB[t % kLag];
        // Section 0's inputs G*x0 and G*x1 stand where a predecessor's outputs would: lane 1
        // (real samples), or both lanes (the two parts of a complex sample).
        v128_t before0, before1;
        if (P == 1) {
            const Lanes g = gain * Lanes{wasm_f64x2_promote_low_f32x4(wasm_v128_load64_zero(x + 2 * t))};
            before0 = wasm_i64x2_shuffle(g.v, g.v, 0, 0), before1 = wasm_i64x2_shuffle(g.v, g.v, 1, 1);
        } else {
            const v128_t xs = wasm_v128_load(x + 4 * t);
            before0 = (gain * Lanes{wasm_f64x2_promote_low_f32x4(xs)}).v;
            before1 = (gain * Lanes{wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(xs, xs, 2, 3, 2, 3))}).v;
        }
        Lanes lastA, lastB;
#pragma GCC unroll 8
        for (int v = 0; v < Groups; ++v) {
            // Each entry's predecessor: P entries down, in the vector before or in this one.
            const v128_t olderA = load(outA, v).v, olderB = load(outB, v).v;
            const Lanes g0 = {P == 1 ? wasm_i64x2_shuffle(before0, olderA, 1, 2) : before0};
            const Lanes g1 = {P == 1 ? wasm_i64x2_shuffle(before1, olderB, 1, 2) : before1};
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
            const v128_t outs = Q % 2 == 0 ? wasm_i64x2_shuffle(lastA.v, lastB.v, 1, 3)
                                           : wasm_i64x2_shuffle(lastA.v, lastB.v, 0, 2);
            wasm_v128_store64_lane(y + 2 * pair, wasm_f32x4_demote_f64x2_zero(outs), 0);
        } else {
            const v128_t outs = wasm_i64x2_shuffle(wasm_f32x4_demote_f64x2_zero(lastA.v),
                                                   wasm_f32x4_demote_f64x2_zero(lastB.v), 0, 2);
            wasm_v128_store(y + 4 * pair, outs);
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

VectorTicksFn vectorTicksSimd128(ptrdiff_t Q) { return kTicks[(Q - 1) / 2]; }

VectorTicksFn complexVectorTicksSimd128(ptrdiff_t Q) { return kComplexTicks[Q - 1]; }

void realFilterSimd128(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                       ptrdiff_t end) {
    pipelinedFilter(vectorTicksSimd128, tapSt, z, in, out, first, end);
}

}  // namespace vantorel
