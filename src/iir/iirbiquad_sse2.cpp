// The SSE2 vector ticks of the pipelined biquad cascades: two sections (real samples) or the
// two parts of one section (complex samples) to a vector of doubles.
#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>

#include "iir/iirbiquad.h"
#include "iir/iirkern.h"
#include "iir/iirops.h"

namespace vantorel {

namespace {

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

constexpr VectorTicksFn kTicks[kPipelinedSections / 2] = {
    vectorTicks<1, 1>, vectorTicks<2, 1>, vectorTicks<3, 1>, vectorTicks<4, 1>,
    vectorTicks<5, 1>, vectorTicks<6, 1>, vectorTicks<7, 1>, vectorTicks<8, 1>};

// Complex samples: one vector per section.
constexpr VectorTicksFn kComplexTicks[kPipelinedComplexSections] = {
    vectorTicks<1, 2>, vectorTicks<2, 2>, vectorTicks<3, 2>, vectorTicks<4, 2>,
    vectorTicks<5, 2>, vectorTicks<6, 2>, vectorTicks<7, 2>, vectorTicks<8, 2>};

}  // namespace

VectorTicksFn vectorTicksSse2(ptrdiff_t Q) { return kTicks[(Q - 1) / 2]; }

VectorTicksFn complexVectorTicksSse2(ptrdiff_t Q) { return kComplexTicks[Q - 1]; }

void realFilterSse2(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                    ptrdiff_t end) {
    pipelinedFilter(vectorTicksSse2, tapSt, z, in, out, first, end);
}

}  // namespace vantorel
