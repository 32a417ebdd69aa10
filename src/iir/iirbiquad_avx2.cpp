// AVX2 vector ticks of the pipelined real-sample biquad cascade: four sections to a vector
// of doubles, for cascades long enough that the SSE2 ticks are bound by the number of operations
// rather than by the recurrence.
#include <immintrin.h>
#include <stddef.h>

#include "core/pinned.h"
#include "iir/iirbiquad.h"
#include "iir/iirkern.h"

namespace vantorel {

namespace {

// Sections 4v..4v+3 in the lanes of vector v. Products and sums keep the written operand
// order (the first operand's NaN comes out where two meet), as in the reference.
struct Quad {
    __m256d v;
};

inline Quad operator*(Quad a, Quad b) { return {pinned::mul(a.v, b.v)}; }
inline Quad operator+(Quad a, Quad b) { return {pinned::add(a.v, b.v)}; }

inline Quad operator-(Quad a, Quad b) { return {_mm256_sub_pd(a.v, b.v)}; }
inline Quad asStored(Quad q) { return {_mm256_cvtps_pd(_mm256_cvtpd_ps(q.v))}; }

inline Quad load(const double* p, int v) { return {_mm256_loadu_pd(p + 4 * v)}; }
inline void store(double* p, int v, Quad q) { _mm256_storeu_pd(p + 4 * v, q.v); }

// Lane 3 of `before` then lanes 0..2 of `own`: each section's predecessor.
inline Quad predecessors(__m256d before, __m256d own) {
    const __m256d up = _mm256_permute4x64_pd(own, _MM_SHUFFLE(2, 1, 0, 3));
    const __m256d last = _mm256_permute4x64_pd(before, _MM_SHUFFLE(3, 3, 3, 3));
    return {_mm256_blend_pd(up, last, 1)};
}

template <int Groups>
void vectorTicks(Pipeline& p, ptrdiff_t Q, float G, const float* x, float* y, ptrdiff_t tBegin,
                 ptrdiff_t tEnd) {
    Quad a1[Groups], a2[Groups], b1[Groups], b2[Groups], w1[Groups], w2[Groups];
#pragma GCC unroll 4
    for (int v = 0; v < Groups; ++v) {
        a1[v] = load(p.a1, v), a2[v] = load(p.a2, v), b1[v] = load(p.b1, v), b2[v] = load(p.b2, v);
        w1[v] = load(p.w1, v), w2[v] = load(p.w2, v);
    }
    const Quad gain = {_mm256_set1_pd(G)};
    for (ptrdiff_t t = tBegin; t < tEnd; ++t) {
        double* outA = p.outA[t % kLag];
        double* outB = p.outB[t % kLag];
        // G*x0, G*x1 twice over; section 0 takes them as the outputs of a section before it.
        const __m128d xs =
            _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(x + 2 * t))));
        const Quad g =
            gain * Quad{_mm256_permute4x64_pd(_mm256_castpd128_pd256(xs), _MM_SHUFFLE(1, 0, 1, 0))};
        __m256d before0 = _mm256_permute4x64_pd(g.v, _MM_SHUFFLE(0, 0, 0, 0));
        __m256d before1 = _mm256_permute4x64_pd(g.v, _MM_SHUFFLE(1, 1, 1, 1));
#pragma GCC unroll 4
        for (int v = 0; v < Groups; ++v) {
            const __m256d olderA = load(outA, v).v, olderB = load(outB, v).v;
            const Quad g0 = predecessors(before0, olderA);
            const Quad g1 = predecessors(before1, olderB);
            before0 = olderA;
            before1 = olderB;
            const Quad wa = (g0 - w1[v] * a1[v]) - w2[v] * a2[v];
            const Quad ya = (w1[v] * b1[v] + wa) + w2[v] * b2[v];
            const Quad wb = (g1 - a1[v] * wa) - a2[v] * w1[v];
            const Quad yb = (b1[v] * wa + wb) + w1[v] * b2[v];
            w1[v] = asStored(wb);
            w2[v] = asStored(wa);
            store(outA, v, ya);
            store(outB, v, yb);
        }
        const ptrdiff_t pair = t - kLag * (Q - 1);
        y[2 * pair] = static_cast<float>(outA[Q - 1]);
        y[2 * pair + 1] = static_cast<float>(outB[Q - 1]);
    }
#pragma GCC unroll 4
    for (int v = 0; v < Groups; ++v) store(p.w1, v, w1[v]), store(p.w2, v, w2[v]);
}

// Below seven sections the SSE2 ticks are faster: rounding four doubles to float and back
// takes longer than rounding two, and up to three SSE2 vectors per tick keep pace.
constexpr ptrdiff_t kAvx2FromSections = 7;

// Two to four vectors: sections 7..8, 9..12 and 13..16.
constexpr VectorTicksFn kTicks[] = {vectorTicks<2>, vectorTicks<3>, vectorTicks<4>};

}  // namespace

VectorTicksFn vectorTicksAvx2(ptrdiff_t Q) {
    return Q >= kAvx2FromSections ? kTicks[(Q - 1) / 4 - 1] : vectorTicksSse2(Q);
}

void realFilterAvx2(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                    ptrdiff_t end) {
    pipelinedFilter(vectorTicksAvx2, tapSt, z, in, out, first, end);
}

}  // namespace vantorel
