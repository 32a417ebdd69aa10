// AVX-512 up- and down-sampling. Factors below 16 move blocks of sixteen samples with one lane
// permutation under a mask per output or input vector; larger factors up-sample with zero
// stores over each sample's run of positions and down-sample one sample at a time.
#include <immintrin.h>

#include "core/bits.h"
#include "sampling/samplkern.h"

namespace vantorel {

namespace {

inline __m512i load16(const float* p) { return _mm512_loadu_si512(p); }
inline void store16(float* p, __m512i v) { _mm512_storeu_si512(p, v); }

// Lane l of output vector m of a block (position 16m + l from the block's start k*F) holds
// sample k + (16m + l - p) / F where that divides exactly, else +0.0.
template <int F>
void upSamplePermuted(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t p) {
    const ptrdiff_t blocksEnd = srcLen - srcLen % 16;
    if (blocksEnd == 0) return upSampleReference(src, srcLen, dst, F, p);
    upSampleTop(src, srcLen, dst, F, p, blocksEnd);
    __m512i index[F];
    __mmask16 keep[F];
    for (int m = 0; m < F; ++m) {
        alignas(64) int32_t lane[16];
        unsigned mask = 0;
        for (int l = 0; l < 16; ++l) {
            const ptrdiff_t q = 16 * m + l - p;
            const bool sample = q >= 0 && q % F == 0;
            lane[l] = sample ? static_cast<int32_t>(q / F) : 0;
            mask |= sample ? 1u << l : 0u;
        }
        index[m] = _mm512_load_si512(lane);
        keep[m] = static_cast<__mmask16>(mask);
    }
    // Blocks from the top: a block's samples are loaded before its F vectors are stored, and
    // those lie at or above the samples.
    for (ptrdiff_t k = blocksEnd - 16; k >= 0; k -= 16) {
        const __m512i v = load16(src + k);
        float* block = dst + k * F;
#pragma GCC unroll 16
        for (int m = F - 1; m >= 0; --m)
            store16(block + 16 * m, _mm512_maskz_permutexvar_epi32(keep[m], index[m], v));
    }
}

// Positions kF .. kF+F-1 become zeros with src[k] at kF + p, for k = srcLen-1 down to 0, the
// last sixteen-wide store of a run overlapping when F is no multiple of 16.
void upSampleWide(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p) {
    const __m512i zero = _mm512_setzero_si512();
    for (ptrdiff_t k = srcLen - 1; k >= 0; --k) {
        const uint32_t x = loadBits(src + k);
        float* run = dst + k * F;
        for (ptrdiff_t z = 0; F - z >= 16; z += 16) store16(run + z, zero);
        if (F % 16) store16(run + F - 16, zero);
        storeBits(run + p, x);
    }
}

// Sixteen outputs from the F input vectors at i*F, where the block of outputs i .. i+15 starts:
// output lane l is input p + l*F, in vector (p + l*F) / 16, lane (p + l*F) % 16. All F vectors
// are loaded before the outputs are stored, below them.
template <int F>
ptrdiff_t downSamplePermuted(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t p) {
    alignas(64) int32_t lane[16];
    for (int l = 0; l < 16; ++l) lane[l] = static_cast<int32_t>((p + l * F) % 16);
    const __m512i index = _mm512_load_si512(lane);
    __mmask16 take[F];
    for (int m = 0; m < F; ++m) {
        unsigned mask = 0;
        for (int l = 0; l < 16; ++l) mask |= (p + l * F) / 16 == m ? 1u << l : 0u;
        take[m] = static_cast<__mmask16>(mask);
    }
    ptrdiff_t i = 0;
    for (; static_cast<int64_t>(i + 16) * F <= srcLen; i += 16) {
        const float* block = src + i * F;
        __m512i out = _mm512_setzero_si512();
#pragma GCC unroll 16
        for (int m = 0; m < F; ++m)
            out = _mm512_mask_permutexvar_epi32(out, take[m], index, load16(block + 16 * m));
        store16(dst + i, out);
    }
    const int64_t j = p + static_cast<int64_t>(i) * F;
    if (j >= srcLen) return i;
    return i + downSampleReference(src + j, srcLen - j, dst + i, F, 0);
}

}  // namespace

void upSampleAvx512(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p) {
    switch (F) {
        case 2: return upSamplePermuted<2>(src, srcLen, dst, p);
        case 3: return upSamplePermuted<3>(src, srcLen, dst, p);
        case 4: return upSamplePermuted<4>(src, srcLen, dst, p);
        case 5: return upSamplePermuted<5>(src, srcLen, dst, p);
        case 6: return upSamplePermuted<6>(src, srcLen, dst, p);
        case 7: return upSamplePermuted<7>(src, srcLen, dst, p);
        case 8: return upSamplePermuted<8>(src, srcLen, dst, p);
        case 9: return upSamplePermuted<9>(src, srcLen, dst, p);
        case 10: return upSamplePermuted<10>(src, srcLen, dst, p);
        case 11: return upSamplePermuted<11>(src, srcLen, dst, p);
        case 12: return upSamplePermuted<12>(src, srcLen, dst, p);
        case 13: return upSamplePermuted<13>(src, srcLen, dst, p);
        case 14: return upSamplePermuted<14>(src, srcLen, dst, p);
        case 15: return upSamplePermuted<15>(src, srcLen, dst, p);
    }
    upSampleWide(src, srcLen, dst, F, p);
}

ptrdiff_t downSampleAvx512(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p) {
    switch (F) {
        case 2: return downSamplePermuted<2>(src, srcLen, dst, p);
        case 3: return downSamplePermuted<3>(src, srcLen, dst, p);
        case 4: return downSamplePermuted<4>(src, srcLen, dst, p);
        case 5: return downSamplePermuted<5>(src, srcLen, dst, p);
        case 6: return downSamplePermuted<6>(src, srcLen, dst, p);
        case 7: return downSamplePermuted<7>(src, srcLen, dst, p);
        case 8: return downSamplePermuted<8>(src, srcLen, dst, p);
        case 9: return downSamplePermuted<9>(src, srcLen, dst, p);
        case 10: return downSamplePermuted<10>(src, srcLen, dst, p);
        case 11: return downSamplePermuted<11>(src, srcLen, dst, p);
        case 12: return downSamplePermuted<12>(src, srcLen, dst, p);
        case 13: return downSamplePermuted<13>(src, srcLen, dst, p);
        case 14: return downSamplePermuted<14>(src, srcLen, dst, p);
        case 15: return downSamplePermuted<15>(src, srcLen, dst, p);
    }
    return downSampleReference(src, srcLen, dst, F, p);
}

}  // namespace vantorel
