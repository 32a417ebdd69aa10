// WebAssembly SIMD128 form of the complex-sample IIR kernels: the real and the imaginary part
// of each sample share a vector of two doubles (iir/iircomplex.h has the kernels).
#include <stddef.h>
#include <stdint.h>
#include <wasm_simd128.h>

#include "iir/iircomplex.h"

namespace vantorel {

namespace {

// A real and an imaginary part in double.
struct Parts {
    v128_t v;

    // The two floats of complex value i, widened; and both parts rounded to float and stored.
    static Parts load(const float* p, ptrdiff_t i) {
        return {wasm_f64x2_promote_low_f32x4(wasm_v128_load64_zero(p + 2 * i))};
    }
    static void store(float* p, ptrdiff_t i, Parts q) {
        wasm_v128_store64_lane(p + 2 * i, wasm_f32x4_demote_f64x2_zero(q.v), 0);
    }
    static void copy(float* p, ptrdiff_t to, ptrdiff_t from) {
        wasm_v128_store64_lane(p + 2 * to, wasm_v128_load64_zero(p + 2 * from), 0);
    }
    static Parts asStored(Parts q) {
        return {wasm_f64x2_promote_low_f32x4(wasm_f32x4_demote_f64x2_zero(q.v))};
    }
};

inline Parts operator+(Parts p, Parts q) { return {wasm_f64x2_add(p.v, q.v)}; }
inline Parts operator-(Parts p, Parts q) { return {wasm_f64x2_sub(p.v, q.v)}; }
// A real coefficient times both parts, and both parts times it.
inline Parts operator*(float c, Parts q) { return {wasm_f64x2_mul(wasm_f64x2_splat(c), q.v)}; }
inline Parts operator*(Parts p, float c) { return {wasm_f64x2_mul(p.v, wasm_f64x2_splat(c))}; }

}  // namespace

void complexFilterSimd128(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                          ptrdiff_t end) {
    complexlanes::complexFilter<Parts>(complexVectorTicksSimd128, tapSt, z, in, out, first, end);
}

}  // namespace vantorel
