// AVX2 up- and down-sampling. Factors below 8 move blocks of eight samples with one lane
// permutation per output or input vector; larger factors up-sample with zero stores over each
// sample's run of positions and down-sample one sample at a time.
#include <immintrin.h>

#include "core/bits.h"
#include "sampling/samplkern.h"

namespace vantorel {

namespace {

// Factors below this go through the lane permutations.
constexpr ptrdiff_t kPermuteFactors = 8;

inline __m256i load8(const float* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void store8(float* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Lane l of output vector m of a block (position 8m + l from the block's start k*F) holds
// sample k + (8m + l - p) / F where that divides exactly, else +0.0.
struct UpLanes {
    __m256i index[kPermuteFactors], keep[kPermuteFactors];
};

UpLanes upLanes(ptrdiff_t F, ptrdiff_t p) {
    UpLanes lanes;
    for (ptrdiff_t m = 0; m < F; ++m) {
        alignas(32) int32_t index[8], keep[8];
        for (int l = 0; l < 8; ++l) {
            const ptrdiff_t q = 8 * m + l - p;
            const bool sample = q >= 0 && q % F == 0;
            index[l] = sample ? static_cast<int32_t>(q / F) : 0;
            keep[l] = sample ? -1 : 0;
        }
        lanes.index[m] = _mm256_load_si256(reinterpret_cast<const __m256i*>(index));
        lanes.keep[m] = _mm256_load_si256(reinterpret_cast<const __m256i*>(keep));
    }
    return lanes;
}

// Blocks of eight samples from the top, the samples above the last block first. A block's
// samples are loaded before its F vectors are stored, and those lie at or above the samples.
void upSamplePermuted(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p) {
    const ptrdiff_t blocksEnd = srcLen - srcLen % 8;
    if (blocksEnd == 0) return upSampleReference(src, srcLen, dst, F, p);
    upSampleTop(src, srcLen, dst, F, p, blocksEnd);
    const UpLanes lanes = upLanes(F, p);
    for (ptrdiff_t k = blocksEnd - 8; k >= 0; k -= 8) {
        const __m256i v = load8(src + k);
        float* block = dst + k * F;
#pragma GCC unroll 8
        for (ptrdiff_t m = F - 1; m >= 0; --m)
            store8(block + 8 * m,
                   _mm256_and_si256(_mm256_permutevar8x32_epi32(v, lanes.index[m]), lanes.keep[m]));
    }
}

// Positions kF .. kF+F-1 become zeros with src[k] at kF + p, for k = srcLen-1 down to 0, the
// last eight-wide store of a run overlapping when F is no multiple of 8.
void upSampleWide(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p) {
    const __m256i zero = _mm256_setzero_si256();
    for (ptrdiff_t k = srcLen - 1; k >= 0; --k) {
        const uint32_t x = loadBits(src + k);
        float* run = dst + k * F;
        for (ptrdiff_t z = 0; F - z >= 8; z += 8) store8(run + z, zero);
        if (F % 8) store8(run + F - 8, zero);
        storeBits(run + p, x);
    }
}

}  // namespace

void upSampleAvx2(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p) {
    if (F < kPermuteFactors) return upSamplePermuted(src, srcLen, dst, F, p);
    upSampleWide(src, srcLen, dst, F, p);
}

namespace {

// Eight outputs from the F input vectors at i*F, where the block of outputs i .. i+7 starts
// (aligned when src is): output lane l is input p + l*F, in vector (p + l*F) / 8, lane
// (p + l*F) % 8. All F vectors are loaded before the outputs are stored, below them.
template <int F>
ptrdiff_t downSamplePermuted(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t p) {
    __m256i index[F], take[F];
    for (int m = 0; m < F; ++m) {
        alignas(32) int32_t lane[8], mask[8];
        for (int l = 0; l < 8; ++l) {
            const ptrdiff_t at = p + l * F;
            lane[l] = static_cast<int32_t>(at % 8);
            mask[l] = at / 8 == m ? -1 : 0;
        }
        index[m] = _mm256_load_si256(reinterpret_cast<const __m256i*>(lane));
        take[m] = _mm256_load_si256(reinterpret_cast<const __m256i*>(mask));
    }
    ptrdiff_t i = 0;
    for (; static_cast<int64_t>(i + 8) * F <= srcLen; i += 8) {
        const float* block = src + i * F;
        __m256i out = _mm256_setzero_si256();
#pragma GCC unroll 8
        for (int m = 0; m < F; ++m) {
            const __m256i v = _mm256_permutevar8x32_epi32(load8(block + 8 * m), index[m]);
            out = _mm256_or_si256(out, _mm256_and_si256(v, take[m]));
        }
        store8(dst + i, out);
    }
    const int64_t j = p + static_cast<int64_t>(i) * F;
    if (j >= srcLen) return i;
    return i + downSampleReference(src + j, srcLen - j, dst + i, F, 0);
}

}  // namespace

ptrdiff_t downSampleAvx2(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p) {
    switch (F) {
        case 2: return downSamplePermuted<2>(src, srcLen, dst, p);
        case 3: return downSamplePermuted<3>(src, srcLen, dst, p);
        case 4: return downSamplePermuted<4>(src, srcLen, dst, p);
        case 5: return downSamplePermuted<5>(src, srcLen, dst, p);
        case 6: return downSamplePermuted<6>(src, srcLen, dst, p);
        case 7: return downSamplePermuted<7>(src, srcLen, dst, p);
    }
    return downSampleReference(src, srcLen, dst, F, p);
}

}  // namespace vantorel
