// WebAssembly SIMD128 kernels of the elementwise operations: sixteen elements per step as
// four vectors, then four, then one at a time; every lane does what the reference does.
#include <wasm_simd128.h>

#include "core/bits.h"
#include "vector/veckern.h"

namespace vantorel {

namespace {

template <bool less>
void threshLanes(float* vec, ptrdiff_t len, uint32_t levelBits) {
    const v128_t level = wasm_i32x4_splat(static_cast<int32_t>(levelBits));
    // The level goes through the same key mapping as the elements, so that one signed integer
    // comparison per lane orders the two.
    const v128_t levelKey = wasm_i32x4_splat(orderKey(levelBits));
    const v128_t magnitude = wasm_i32x4_splat(0x7FFFFFFF);
    const ptrdiff_t done = forEachBlock<4>(0, len, [&](ptrdiff_t i) {
        const v128_t x = wasm_v128_load(vec + i);
        // The shift spreads the sign over the lane, so the xor flips the magnitude bits of
        // negative values only. -1.0 (0xBF800000) becomes 0xC07FFFFF and -2.0 (0xC0000000) becomes
        // 0xBFFFFFFF, which is the smaller signed integer, as it must be. -0 maps to -1 and so
        // sorts just below +0.
        const v128_t key = wasm_v128_xor(x, wasm_v128_and(wasm_i32x4_shr(x, 31), magnitude));
        const v128_t replace = less ? wasm_i32x4_lt(key, levelKey) : wasm_i32x4_gt(key, levelKey);
        wasm_v128_store(vec + i, wasm_v128_bitselect(level, x, replace));
    });
    threshReference(vec + done, len - done, levelBits, less);
}

}  // namespace

void absSimd128(float* vec, ptrdiff_t len) {
    const v128_t magnitude = wasm_i32x4_splat(0x7FFFFFFF);
    const ptrdiff_t done = forEachBlock<4>(0, len, [&](ptrdiff_t i) {
        // Only the sign bit goes: -0 becomes +0 and a NaN keeps its payload.
        wasm_v128_store(vec + i, wasm_v128_and(wasm_v128_load(vec + i), magnitude));
    });
    absReference(vec + done, len - done);
}

void threshSimd128(float* vec, ptrdiff_t len, uint32_t levelBits, bool less) {
    if (less) return threshLanes<true>(vec, len, levelBits);
    threshLanes<false>(vec, len, levelBits);
}

void mpySimd128(float val, float* dst, ptrdiff_t n) {
    const v128_t v = wasm_f32x4_splat(val);
    const ptrdiff_t done = forEachBlock<4>(
        0, n, [&](ptrdiff_t i) { wasm_v128_store(dst + i, wasm_f32x4_mul(v, wasm_v128_load(dst + i))); });
    mpyReference(val, dst + done, n - done);
}

}  // namespace vantorel
