// AVX-512 vector ticks of the pipelined real-sample biquad cascade: eight sections to a vector
// of doubles, for cascades long enough that the narrower ticks are bound by the number of
// operations rather than by the recurrence.
#include <immintrin.h>
#include <stddef.h>

#include "core/pinned.h"
#include "iir/iirbiquad.h"
#include "iir/iirkern.h"

namespace vantorel {

namespace {

// Sections 8v..8v+7 in the lanes of vector v. Products and sums keep the written operand
// order (the first operand's NaN comes out where two meet), as in the reference.
struct Octet {
    __m512d v;
};

inline Octet operator*(Octet a, Octet b) { return {pinned::mul(a.v, b.v)}; }
inline Octet operator+(Octet a, Octet b) { return {pinned::add(a.v, b.v)}; }

inline Octet operator-(Octet a, Octet b) { return {_mm512_sub_pd(a.v, b.v)}; }
inline Octet asStored(Octet q) { return {_mm512_cvtps_pd(_mm512_cvtpd_ps(q.v))}; }

inline Octet load(const double* p, int v) { return {_mm512_loadu_pd(p + 8 * v)}; }
inline void store(double* p, int v, Octet q) { _mm512_storeu_pd(p + 8 * v, q.v); }

// Lane 7 of `before` then lanes 0..6 of `own`: each section's predecessor.
inline Octet predecessors(__m512d before, __m512d own) {
    return {
        _mm512_castsi512_pd(_mm512_alignr_epi64(_mm512_castpd_si512(own), _mm512_castpd_si512(before), 7))};
}

template <int Groups>
void vectorTicks(Pipeline& p, ptrdiff_t Q, float G, const float* x, float* y, ptrdiff_t tBegin,
                 ptrdiff_t tEnd) {
    Octet a1[Groups], a2[Groups], b1[Groups], b2[Groups], w1[Groups], w2[Groups];
#pragma GCC unroll 2
    for (int v = 0; v < Groups; ++v) {
        a1[v] = load(p.a1, v), a2[v] = load(p.a2, v), b1[v] = load(p.b1, v), b2[v] = load(p.b2, v);
        w1[v] = load(p.w1, v), w2[v] = load(p.w2, v);
    }
    const __m128d gain = _mm_set1_pd(G);
    for (ptrdiff_t t = tBegin; t < tEnd; ++t) {
        double* outA = p.outA[t % kLag];
        double* outB = p.outB[t % kLag];
        // G*x0 and G*x1; section 0 takes them as the outputs of a section before it.
        const __m128d xs =
            _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(x + 2 * t))));
        const __m128d g = pinned::mul(gain, xs);
        __m512d before0 = _mm512_broadcastsd_pd(g);
        __m512d before1 = _mm512_broadcastsd_pd(_mm_unpackhi_pd(g, g));
#pragma GCC unroll 2
        for (int v = 0; v < Groups; ++v) {
            const __m512d olderA = load(outA, v).v, olderB = load(outB, v).v;
            const Octet g0 = predecessors(before0, olderA);
            const Octet g1 = predecessors(before1, olderB);
            before0 = olderA;
            before1 = olderB;
            const Octet wa = (g0 - w1[v] * a1[v]) - w2[v] * a2[v];
            const Octet ya = (w1[v] * b1[v] + wa) + w2[v] * b2[v];
            const Octet wb = (g1 - a1[v] * wa) - a2[v] * w1[v];
            const Octet yb = (b1[v] * wa + wb) + w1[v] * b2[v];
            w1[v] = asStored(wb);
            w2[v] = asStored(wa);
            store(outA, v, ya);
            store(outB, v, yb);
        }
        const ptrdiff_t pair = t - kLag * (Q - 1);
        y[2 * pair] = static_cast<float>(outA[Q - 1]);
        y[2 * pair + 1] = static_cast<float>(outB[Q - 1]);
    }
#pragma GCC unroll 2
    for (int v = 0; v < Groups; ++v) store(p.w1, v, w1[v]), store(p.w2, v, w2[v]);
}

// Shorter cascades go to the narrower ticks (from seven sections on, vectors of four beat
// vectors of two; a vector of eight beats two of four).
constexpr ptrdiff_t kAvx512FromSections = 7;

}  // namespace

VectorTicksFn vectorTicksAvx512(ptrdiff_t Q) {
    if (Q < kAvx512FromSections) return vectorTicksAvx2(Q);
    return Q <= 8 ? vectorTicks<1> : vectorTicks<2>;
}

void realFilterAvx512(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                      ptrdiff_t end) {
    pipelinedFilter(vectorTicksAvx512, tapSt, z, in, out, first, end);
}

}  // namespace vantorel
