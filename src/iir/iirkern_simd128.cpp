// WebAssembly SIMD128 form of the complex-sample IIR kernels: the real and the imaginary part
// of each sample share a vector of two doubles, each lane doing what the reference does for
// its part.
#include <stddef.h>
#include <stdint.h>
#include <wasm_simd128.h>

#include "iir/iirbiquad.h"
#include "iir/iirkern.h"

namespace vantorel {

namespace {

// A real and an imaginary part in double.
struct Parts {
    v128_t v;
};

inline Parts operator+(Parts p, Parts q) { return {wasm_f64x2_add(p.v, q.v)}; }
inline Parts operator-(Parts p, Parts q) { return {wasm_f64x2_sub(p.v, q.v)}; }
// A real coefficient times both parts, and both parts times it.
inline Parts operator*(float c, Parts q) { return {wasm_f64x2_mul(wasm_f64x2_splat(c), q.v)}; }
inline Parts operator*(Parts p, float c) { return {wasm_f64x2_mul(p.v, wasm_f64x2_splat(c))}; }

// The two floats of complex value i, widened; and both parts rounded to float and stored.
inline Parts load(const float* p, ptrdiff_t i) {
    return {wasm_f64x2_promote_low_f32x4(wasm_v128_load64_zero(p + 2 * i))};
}

inline void store(float* p, ptrdiff_t i, Parts q) {
    wasm_v128_store64_lane(p + 2 * i, wasm_f32x4_demote_f64x2_zero(q.v), 0);
}

// The float patterns of complex value `from` into complex value `to`, unconverted.
inline void copy(float* p, ptrdiff_t to, ptrdiff_t from) {
    wasm_v128_store64_lane(p + 2 * to, wasm_v128_load64_zero(p + 2 * from), 0);
}

// Both parts as a store to float leaves them, in double again.
inline Parts asStored(Parts q) { return {wasm_f64x2_promote_low_f32x4(wasm_f32x4_demote_f64x2_zero(q.v))}; }

void directOrder0(const float* b, const float* in, float* out, ptrdiff_t first, ptrdiff_t end) {
    for (ptrdiff_t n = first; n < end; ++n) store(out, n, b[0] * load(in, n));
}

// Direct form II with reversed signal flow, one sample; the state updates use the output as stored.
void directSingleStep(const float* b, const float* a, int32_t N, float* z, Parts x, float* out, ptrdiff_t n) {
    const Parts u = b[0] * x + load(z, 0);
    store(out, n, u);
    const Parts y = asStored(u);
    for (int32_t l = 1; l < N; ++l) store(z, l - 1, (b[l] * x - y * a[l]) + load(z, l));
    store(z, N - 1, b[N] * x - y * a[N]);
}

// Two samples in one pass over the state, with the outputs u0, u1 unrounded.
void directPairStep(const float* b, const float* a, int32_t N, float* z, Parts x0, Parts x1, float* out,
                    ptrdiff_t n) {
    const Parts u0 = b[0] * x0 + load(z, 0);
    store(out, n, u0);
    const Parts u1 = ((b[1] * x0 + b[0] * x1) - a[1] * u0) + load(z, 1);
    store(out, n + 1, u1);
    for (int32_t k = 2; k < N; ++k)
        store(z, k - 2, (((b[k - 1] * x1 - a[k - 1] * u1) + b[k] * x0) - a[k] * u0) + load(z, k));
    store(z, N - 2, ((b[N - 1] * x1 - a[N - 1] * u1) + b[N] * x0) - a[N] * u0);
    store(z, N - 1, b[N] * x1 - a[N] * u1);
}

void directOrderN(const float* b, const float* a, int32_t N, float* z, const float* in, float* out,
                  ptrdiff_t first, ptrdiff_t end) {
    ptrdiff_t n = first;
    for (; n + 1 < end; n += 2) directPairStep(b, a, N, z, load(in, n), load(in, n + 1), out, n);
    if (n < end) directSingleStep(b, a, N, z, load(in, n), out, n);
}

// Section s: its coefficients at taps[4s+1..4s+4] (a1, a2, b1, b2), its w1 and w2 at complex z[2s], z[2s+1].
void biquadSingleStep(const float* taps, int32_t Q, float* z, Parts x, float* out, ptrdiff_t n) {
    Parts g = taps[0] * x;
    for (ptrdiff_t s = 0; s < Q; ++s) {
        const float* c = taps + 1 + 4 * s;
        const float a1 = c[0], a2 = c[1], b1 = c[2], b2 = c[3];
        const Parts w1 = load(z, 2 * s), w2 = load(z, 2 * s + 1);
        const Parts w = (g - w1 * a1) - w2 * a2;
        const Parts y = (w1 * b1 + w) + w2 * b2;
        copy(z, 2 * s + 1, 2 * s);
        store(z, 2 * s, w);
        g = y;
    }
    store(out, n, g);
}

// Two samples through every section in one pass; wa enters the second sample's recurrence unrounded.
void biquadPairStep(const float* taps, int32_t Q, float* z, Parts x0, Parts x1, float* out, ptrdiff_t n) {
    Parts g0 = taps[0] * x0;
    Parts g1 = taps[0] * x1;
    for (ptrdiff_t s = 0; s < Q; ++s) {
        const float* c = taps + 1 + 4 * s;
        const float a1 = c[0], a2 = c[1], b1 = c[2], b2 = c[3];
        const Parts w1 = load(z, 2 * s), w2 = load(z, 2 * s + 1);
        const Parts wa = (g0 - w1 * a1) - w2 * a2;
        const Parts ya = (w1 * b1 + wa) + w2 * b2;
        const Parts wb = (g1 - a1 * wa) - a2 * w1;
        const Parts yb = (b1 * wa + wb) + w1 * b2;
        store(z, 2 * s, wb);
        store(z, 2 * s + 1, wa);
        g0 = ya;
        g1 = yb;
    }
    store(out, n, g0);
    store(out, n + 1, g1);
}

void biquadCascade(const float* taps, int32_t Q, float* z, const float* in, float* out, ptrdiff_t first,
                   ptrdiff_t end) {
    ptrdiff_t n = first;
    for (; n + 1 < end; n += 2) biquadPairStep(taps, Q, z, load(in, n), load(in, n + 1), out, n);
    if (n < end) biquadSingleStep(taps, Q, z, load(in, n), out, n);
}

}  // namespace

// Biquad cascades of up to kPipelinedComplexSections sections run as a pipeline across their
// sections. Order 1 feeds the imaginary part back as stored and the real part unrounded: the
// parts differ there, so that path stays with the reference.
void complexFilterSimd128(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                          ptrdiff_t end) {
    const float* b = tapSt.taps;
    const float* a = tapSt.taps + tapSt.order;  // a[i] = ai for i = 1..N
    const int32_t Q = tapSt.order / 2;
    if (tapSt.kind == IirKindBiquad && Q >= 1 && Q <= kPipelinedComplexSections)
        return pipelinedComplexBiquads(complexVectorTicksSimd128, tapSt, z, in, out, first, end);
    if (tapSt.kind == IirKindBiquad) return biquadCascade(tapSt.taps, Q, z, in, out, first, end);
    if (tapSt.order == 0) return directOrder0(b, in, out, first, end);
    if (tapSt.order == 1) return complexFilterReference(tapSt, z, in, out, first, end);
    directOrderN(b, a, tapSt.order, z, in, out, first, end);
}

}  // namespace vantorel
