// NEON up- and down-sampling. Factors 2, 3 and 4 move blocks of four samples with one
// interleaving store (up) or de-interleaving load (down) of F vectors; larger up-sampling
// factors use zero stores over each sample's run of positions, larger down-sampling factors
// the reference. Samples move as bit patterns.
#include <arm_neon.h>

#include "core/bits.h"
#include "sampling/samplkern.h"

namespace vantorel {

namespace {

inline uint32x4_t load4(const float* p) { return vld1q_u32(reinterpret_cast<const uint32_t*>(p)); }
inline void store4(float* p, uint32x4_t v) { vst1q_u32(reinterpret_cast<uint32_t*>(p), v); }

// 4F floats at p as F vectors: vector j holds the floats j, j + F, j + 2F, j + 3F.
inline void storeInterleaved(float* p, const uint32x4_t (&v)[2]) {
    vst2q_u32(reinterpret_cast<uint32_t*>(p), uint32x4x2_t{{v[0], v[1]}});
}
inline void storeInterleaved(float* p, const uint32x4_t (&v)[3]) {
    vst3q_u32(reinterpret_cast<uint32_t*>(p), uint32x4x3_t{{v[0], v[1], v[2]}});
}
inline void storeInterleaved(float* p, const uint32x4_t (&v)[4]) {
    vst4q_u32(reinterpret_cast<uint32_t*>(p), uint32x4x4_t{{v[0], v[1], v[2], v[3]}});
}
// Vector `phase` of the 4F floats at p taken apart that way.
template <int F>
inline uint32x4_t loadPhase(const float* p, ptrdiff_t phase) {
    const uint32_t* q = reinterpret_cast<const uint32_t*>(p);
    if constexpr (F == 2) return vld2q_u32(q).val[phase];
    if constexpr (F == 3) return vld3q_u32(q).val[phase];
    return vld4q_u32(q).val[phase];
}

// Blocks of four samples from the top, the samples above the last block first: sample k + i
// goes to lane i of vector p, the other vectors are zeros. A block's samples are loaded
// before its 4F positions, all at or above them, are stored.
template <int F>
void upSampleInterleaved(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t p) {
    const ptrdiff_t blocksEnd = srcLen - srcLen % 4;
    if (blocksEnd == 0) return upSampleReference(src, srcLen, dst, F, p);
    upSampleTop(src, srcLen, dst, F, p, blocksEnd);
    uint32x4_t v[F];
    for (int j = 0; j < F; ++j) v[j] = vdupq_n_u32(0);
    for (ptrdiff_t k = blocksEnd - 4; k >= 0; k -= 4) {
        v[p] = load4(src + k);
        storeInterleaved(dst + F * k, v);
    }
}

// Positions kF .. kF+F-1 become zeros with src[k] at kF + p, for k = srcLen-1 down to 0. The
// runs are written in four-wide stores, the last one overlapping when F is no multiple of 4.
void upSampleWide(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p) {
    const uint32x4_t zero = vdupq_n_u32(0);
    for (ptrdiff_t k = srcLen - 1; k >= 0; --k) {
        const uint32_t x = loadBits(src + k);
        float* run = dst + k * F;
        for (ptrdiff_t z = 0; F - z >= 4; z += 4) store4(run + z, zero);
        if (F % 4) store4(run + F - 4, zero);
        storeBits(run + p, x);
    }
}

// Four outputs from the 4F inputs at i*F: the de-interleaving load's vector p. The inputs
// are loaded before the outputs, which lie below them, are stored.
template <int F>
ptrdiff_t downSampleInterleaved(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t p) {
    ptrdiff_t i = 0;
    for (; static_cast<int64_t>(i + 4) * F <= srcLen; i += 4) store4(dst + i, loadPhase<F>(src + i * F, p));
    const int64_t j = p + static_cast<int64_t>(i) * F;
    if (j >= srcLen) return i;
    return i + downSampleReference(src + j, srcLen - j, dst + i, F, 0);
}

}  // namespace

void upSampleNeon(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p) {
    switch (F) {
        case 2: return upSampleInterleaved<2>(src, srcLen, dst, p);
        case 3: return upSampleInterleaved<3>(src, srcLen, dst, p);
        case 4: return upSampleInterleaved<4>(src, srcLen, dst, p);
    }
    upSampleWide(src, srcLen, dst, F, p);
}

ptrdiff_t downSampleNeon(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p) {
    switch (F) {
        case 2: return downSampleInterleaved<2>(src, srcLen, dst, p);
        case 3: return downSampleInterleaved<3>(src, srcLen, dst, p);
        case 4: return downSampleInterleaved<4>(src, srcLen, dst, p);
    }
    return downSampleReference(src, srcLen, dst, F, p);
}

}  // namespace vantorel
