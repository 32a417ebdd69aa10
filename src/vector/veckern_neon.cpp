// NEON kernels of the elementwise operations: sixteen elements per step as four vectors,
// then four, then one at a time; every lane does what the reference does. abs and threshold
// work on the 32-bit patterns; the product is the pinned one, with x86's NaN results.
#include <arm_neon.h>

#include "core/bits.h"
#include "core/pinned.h"
#include "vector/veckern.h"

namespace vantorel {

namespace {

inline uint32x4_t load4(const float* p) { return vld1q_u32(reinterpret_cast<const uint32_t*>(p)); }
inline void store4(float* p, uint32x4_t v) { vst1q_u32(reinterpret_cast<uint32_t*>(p), v); }

template <bool less>
void threshLanes(float* vec, ptrdiff_t len, uint32_t levelBits) {
    const uint32x4_t level = vdupq_n_u32(levelBits);
    const int32x4_t levelKey = vdupq_n_s32(orderKey(levelBits));
    const int32x4_t magnitude = vdupq_n_s32(0x7FFFFFFF);
    const ptrdiff_t done = forEachBlock<4>(0, len, [&](ptrdiff_t i) {
        const uint32x4_t x = load4(vec + i);
        const int32x4_t s = vreinterpretq_s32_u32(x);
        const int32x4_t key = veorq_s32(s, vandq_s32(vshrq_n_s32(s, 31), magnitude));
        const uint32x4_t replace = less ? vcltq_s32(key, levelKey) : vcgtq_s32(key, levelKey);
        store4(vec + i, vbslq_u32(replace, level, x));
    });
    threshReference(vec + done, len - done, levelBits, less);
}

}  // namespace

void absNeon(float* vec, ptrdiff_t len) {
    const uint32x4_t magnitude = vdupq_n_u32(0x7FFFFFFFu);
    const ptrdiff_t done =
        forEachBlock<4>(0, len, [&](ptrdiff_t i) { store4(vec + i, vandq_u32(load4(vec + i), magnitude)); });
    absReference(vec + done, len - done);
}

void threshNeon(float* vec, ptrdiff_t len, uint32_t levelBits, bool less) {
    if (less) return threshLanes<true>(vec, len, levelBits);
    threshLanes<false>(vec, len, levelBits);
}

void mpyNeon(float val, float* dst, ptrdiff_t n) {
    const float32x4_t v = vdupq_n_f32(val);
    const ptrdiff_t done = forEachBlock<4>(
        0, n, [&](ptrdiff_t i) { vst1q_f32(dst + i, pinned::mulFloat(v, vld1q_f32(dst + i))); });
    mpyReference(val, dst + done, n - done);
}

}  // namespace vantorel
