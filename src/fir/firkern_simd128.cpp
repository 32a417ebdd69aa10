// WebAssembly SIMD128 kernels of FIR block filtering: two double lanes, as on SSE2.
#include <wasm_simd128.h>

#include "fir/firlanes.h"

namespace vantorel {

namespace {

// The shared kernels see two outputs side by side here. Floats occupy only the low half of a
// register, and sums stay double until the store rounds them.
struct Simd128Lanes {
    using V = v128_t;
    static constexpr int kLanes = 2;
    static constexpr int kBlock = 8;
    static V zero() { return wasm_f64x2_splat(0.0); }
    static V set1(double a) { return wasm_f64x2_splat(a); }
    static V add(V a, V b) { return wasm_f64x2_add(a, b); }
    static V mul(V a, V b) { return wasm_f64x2_mul(a, b); }
    // Exactly eight bytes are read, so a load at the end of the samples does not run past them.
    static V load(const float* p) { return wasm_f64x2_promote_low_f32x4(wasm_v128_load64_zero(p)); }
    static V load(const float* p, ptrdiff_t step) {
        return wasm_f64x2_promote_low_f32x4(wasm_v128_load32_lane(p + step, wasm_v128_load32_zero(p), 1));
    }
    static V loadd(const double* p) { return wasm_v128_load(p); }
    static void stored(double* p, V v) { wasm_v128_store(p, v); }
    static void loadEvenOdd(const float* p, V& even, V& odd) {
        const v128_t v = wasm_v128_load(p);
        // Only the two low lanes are widened, so the upper indices are filler: x0 x1 x2 x3 gives
        // even x0 x2 and odd x1 x3.
        even = wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(v, v, 0, 2, 0, 2));
        odd = wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(v, v, 1, 3, 1, 3));
    }
    // A full 16-byte store would overwrite the two outputs after these with the zeros of the upper
    // half.
    static void store(float* p, V v) { wasm_v128_store64_lane(p, wasm_f32x4_demote_f64x2_zero(v), 0); }
    static void store(float* p, ptrdiff_t step, V v) {
        const v128_t f = wasm_f32x4_demote_f64x2_zero(v);
        wasm_v128_store32_lane(p, f, 0);
        wasm_v128_store32_lane(p + step, f, 1);
    }
};

}  // namespace

void pairedStretchSimd128(const float* t, int32_t N, const float* x, float* y, int32_t count) {
    pairedStretchOn<Simd128Lanes>(t, N, x, y, count);
}

// With count 21 and xStep 3, one block takes outputs 0 to 15, then vectors starting at 16, 18 and
// 19 take the rest, output 19 twice.
void stridedSumsSimd128(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                        float* y, ptrdiff_t yStep, int64_t count) {
    stridedSumsOn<Simd128Lanes>(t, N, U, u, x, xStep, y, yStep, count);
}

}  // namespace vantorel
