// WebAssembly SIMD128 up-sampling, as on SSE2: factor 2 by interleaving four samples with
// zeros; factors of 4 and more by zero stores over each sample's run of positions and one
// store of the sample.
#include <wasm_simd128.h>

#include "core/bits.h"
#include "sampling/samplkern.h"

namespace vantorel {

namespace {

inline void storeZeros4(float* p) { wasm_v128_store(p, wasm_i32x4_splat(0)); }

// Positions kF .. kF+F-1 become zeros with src[k] at kF + p, for k = srcLen-1 down to 0. The
// runs are written in four-wide stores, the last one overlapping when F is no multiple of 4;
// each sample is read before its run is written and every run lies at or above its sample.
void upSampleWide(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p) {
    for (ptrdiff_t k = srcLen - 1; k >= 0; --k) {
        const uint32_t x = loadBits(src + k);
        float* run = dst + k * F;
        for (ptrdiff_t z = 0; F - z >= 4; z += 4) storeZeros4(run + z);
        if (F % 4) storeZeros4(run + F - 4);
        storeBits(run + p, x);
    }
}

// Blocks of four samples into two vectors [s0 0 s1 0], [s2 0 s3 0] (phase 0) or
// [0 s0 0 s1], [0 s2 0 s3] (phase 1), from the top; the rest at the top first.
void upSampleBy2(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t p) {
    const ptrdiff_t blocksEnd = srcLen - srcLen % 4;
    if (blocksEnd == 0) return upSampleReference(src, srcLen, dst, 2, p);
    upSampleTop(src, srcLen, dst, 2, p, blocksEnd);
    const v128_t zero = wasm_i32x4_splat(0);
    for (ptrdiff_t k = blocksEnd - 4; k >= 0; k -= 4) {
        const v128_t v = wasm_v128_load(src + k);
        const v128_t lo =
            p ? wasm_i32x4_shuffle(zero, v, 0, 4, 1, 5) : wasm_i32x4_shuffle(v, zero, 0, 4, 1, 5);
        const v128_t hi =
            p ? wasm_i32x4_shuffle(zero, v, 2, 6, 3, 7) : wasm_i32x4_shuffle(v, zero, 2, 6, 3, 7);
        wasm_v128_store(dst + 2 * k + 4, hi);
        wasm_v128_store(dst + 2 * k, lo);
    }
}

}  // namespace

void upSampleSimd128(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p) {
    if (F == 2) return upSampleBy2(src, srcLen, dst, p);
    if (F >= 4) return upSampleWide(src, srcLen, dst, F, p);
    upSampleReference(src, srcLen, dst, F, p);
}

}  // namespace vantorel
