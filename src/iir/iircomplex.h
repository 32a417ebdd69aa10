// The complex-sample IIR kernels written once over a lane type. Parts holds the real and the
// imaginary part of one sample in two double lanes, each lane doing what the reference does
// for its part; a form supplies it with the operations below and instantiates complexFilter:
//   Parts + Parts, Parts - Parts, float * Parts, Parts * float   (operand order kept)
//   Parts::load(p, i), Parts::store(p, i, q)   complex value i widened / rounded and stored
//   Parts::copy(p, to, from)                   the float patterns of one value, unconverted
//   Parts::asStored(q)                         both parts as a store to float leaves them
// Offsets are pointer-sized: 2 * i passes INT32_MAX for blocks of 2^30 values and more.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "iir/iirbiquad.h"
#include "iir/iirkern.h"

namespace vantorel::complexlanes {

template <class Parts>
void directOrder0(const float* b, const float* in, float* out, ptrdiff_t first, ptrdiff_t end) {
    for (ptrdiff_t n = first; n < end; ++n) Parts::store(out, n, b[0] * Parts::load(in, n));
}

// Direct form II with reversed signal flow, one sample; the state updates use the output as stored.
template <class Parts>
void directSingleStep(const float* b, const float* a, int32_t N, float* z, Parts x, float* out, ptrdiff_t n) {
    const Parts u = b[0] * x + Parts::load(z, 0);
    Parts::store(out, n, u);
    const Parts y = Parts::asStored(u);
    for (int32_t l = 1; l < N; ++l) Parts::store(z, l - 1, (b[l] * x - y * a[l]) + Parts::load(z, l));
    Parts::store(z, N - 1, b[N] * x - y * a[N]);
}

// Two samples in one pass over the state, with the outputs u0, u1 unrounded.
template <class Parts>
void directPairStep(const float* b, const float* a, int32_t N, float* z, Parts x0, Parts x1, float* out,
                    ptrdiff_t n) {
    const Parts u0 = b[0] * x0 + Parts::load(z, 0);
    Parts::store(out, n, u0);
    const Parts u1 = ((b[1] * x0 + b[0] * x1) - a[1] * u0) + Parts::load(z, 1);
    Parts::store(out, n + 1, u1);
    for (int32_t k = 2; k < N; ++k)
        Parts::store(z, k - 2,
                     (((b[k - 1] * x1 - a[k - 1] * u1) + b[k] * x0) - a[k] * u0) + Parts::load(z, k));
    Parts::store(z, N - 2, ((b[N - 1] * x1 - a[N - 1] * u1) + b[N] * x0) - a[N] * u0);
    Parts::store(z, N - 1, b[N] * x1 - a[N] * u1);
}

template <class Parts>
void directOrderN(const float* b, const float* a, int32_t N, float* z, const float* in, float* out,
                  ptrdiff_t first, ptrdiff_t end) {
    ptrdiff_t n = first;
    for (; n + 1 < end; n += 2)
        directPairStep<Parts>(b, a, N, z, Parts::load(in, n), Parts::load(in, n + 1), out, n);
    if (n < end) directSingleStep<Parts>(b, a, N, z, Parts::load(in, n), out, n);
}

// Section s: its coefficients at taps[4s+1..4s+4] (a1, a2, b1, b2), its w1 and w2 at complex z[2s], z[2s+1].
template <class Parts>
void biquadSingleStep(const float* taps, int32_t Q, float* z, Parts x, float* out, ptrdiff_t n) {
    Parts g = taps[0] * x;
    for (ptrdiff_t s = 0; s < Q; ++s) {
        const float* c = taps + 1 + 4 * s;
        const float a1 = c[0], a2 = c[1], b1 = c[2], b2 = c[3];
        const Parts w1 = Parts::load(z, 2 * s), w2 = Parts::load(z, 2 * s + 1);
        const Parts w = (g - w1 * a1) - w2 * a2;
        const Parts y = (w1 * b1 + w) + w2 * b2;
        Parts::copy(z, 2 * s + 1, 2 * s);
        Parts::store(z, 2 * s, w);
        g = y;
    }
    Parts::store(out, n, g);
}

// Two samples through every section in one pass; wa enters the second sample's recurrence unrounded.
template <class Parts>
void biquadPairStep(const float* taps, int32_t Q, float* z, Parts x0, Parts x1, float* out, ptrdiff_t n) {
    Parts g0 = taps[0] * x0;
    Parts g1 = taps[0] * x1;
    for (ptrdiff_t s = 0; s < Q; ++s) {
        const float* c = taps + 1 + 4 * s;
        const float a1 = c[0], a2 = c[1], b1 = c[2], b2 = c[3];
        const Parts w1 = Parts::load(z, 2 * s), w2 = Parts::load(z, 2 * s + 1);
        const Parts wa = (g0 - w1 * a1) - w2 * a2;
        const Parts ya = (w1 * b1 + wa) + w2 * b2;
        const Parts wb = (g1 - a1 * wa) - a2 * w1;
        const Parts yb = (b1 * wa + wb) + w1 * b2;
        Parts::store(z, 2 * s, wb);
        Parts::store(z, 2 * s + 1, wa);
        g0 = ya;
        g1 = yb;
    }
    Parts::store(out, n, g0);
    Parts::store(out, n + 1, g1);
}

template <class Parts>
void biquadCascade(const float* taps, int32_t Q, float* z, const float* in, float* out, ptrdiff_t first,
                   ptrdiff_t end) {
    ptrdiff_t n = first;
    for (; n + 1 < end; n += 2)
        biquadPairStep<Parts>(taps, Q, z, Parts::load(in, n), Parts::load(in, n + 1), out, n);
    if (n < end) biquadSingleStep<Parts>(taps, Q, z, Parts::load(in, n), out, n);
}

// Biquad cascades of up to kPipelinedComplexSections sections run as a pipeline across their
// sections (the form's vector ticks). Order 1 feeds the imaginary part back as stored and the
// real part unrounded: the parts differ there, so that path stays with the reference.
template <class Parts>
void complexFilter(VectorTicksFn (*ticksFor)(ptrdiff_t Q), const IirTapState& tapSt, float* z,
                   const float* in, float* out, ptrdiff_t first, ptrdiff_t end) {
    const float* b = tapSt.taps;
    const float* a = tapSt.taps + tapSt.order;  // a[i] = ai for i = 1..N
    const int32_t Q = tapSt.order / 2;
    if (tapSt.kind == IirKindBiquad && Q >= 1 && Q <= kPipelinedComplexSections)
        return pipelinedComplexBiquads(ticksFor, tapSt, z, in, out, first, end);
    if (tapSt.kind == IirKindBiquad) return biquadCascade<Parts>(tapSt.taps, Q, z, in, out, first, end);
    if (tapSt.order == 0) return directOrder0<Parts>(b, in, out, first, end);
    if (tapSt.order == 1) return complexFilterReference(tapSt, z, in, out, first, end);
    directOrderN<Parts>(b, a, tapSt.order, z, in, out, first, end);
}

}  // namespace vantorel::complexlanes
