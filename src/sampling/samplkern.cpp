// Scalar references of up- and down-sampling, and the run-time choice of variant.
#include "sampling/samplkern.h"

#include "core/bits.h"
#include "core/dispatch.h"

namespace vantorel {

namespace {

// Writes `count` +0.0 patterns downwards from dst[pos]; returns the position below them.
ptrdiff_t zerosDown(float* dst, ptrdiff_t pos, ptrdiff_t count) {
    for (ptrdiff_t z = 0; z < count; ++z) storeBits(dst + pos--, 0u);
    return pos;
}

}  // namespace

void upSampleTop(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p, ptrdiff_t k) {
    // F - p - 1 zeros at the end, then each sample with the F - 1 zeros below it.
    ptrdiff_t pos = zerosDown(dst, srcLen * F - 1, F - p - 1);
    for (ptrdiff_t j = srcLen - 1; j >= k; --j) {
        storeBits(dst + pos--, loadBits(src + j));
        if (j != 0) pos = zerosDown(dst, pos, F - 1);
    }
}

void upSampleReference(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p) {
    upSampleTop(src, srcLen, dst, F, p, 0);
    zerosDown(dst, p - 1, p);
}

ptrdiff_t downSampleReference(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p) {
    // j runs in 64 bits: on a 32-bit build its last value may pass INT32_MAX.
    ptrdiff_t i = 0;
    for (int64_t j = p; j < srcLen; ++i, j += F) storeBits(dst + i, loadBits(src + j));
    return i;
}

namespace {

constexpr SamplingKernels kReference = {upSampleReference, downSampleReference};
#if defined(VANTOREL_X86)
constexpr SamplingKernels kSse2 = {upSampleSse2, downSampleReference};
constexpr SamplingKernels kAvx2 = {upSampleAvx2, downSampleAvx2};
constexpr SamplingKernels kAvx512 = {upSampleAvx512, downSampleAvx512};

constinit KernelChoice<SamplingKernels> choice{&kReference, &kSse2, &kAvx2, &kAvx512};
#elif defined(VANTOREL_ARM64)
constexpr SamplingKernels kNeon = {upSampleNeon, downSampleNeon};

constinit KernelChoice<SamplingKernels> choice{&kReference, nullptr, nullptr, nullptr, &kNeon};
#elif defined(VANTOREL_WASM)
constexpr SamplingKernels kSimd128 = {upSampleSimd128, downSampleReference};

constinit KernelChoice<SamplingKernels> choice{&kReference, nullptr, nullptr, nullptr, nullptr, &kSimd128};
#else
constinit KernelChoice<SamplingKernels> choice{&kReference, nullptr, nullptr};
#endif

}  // namespace

const SamplingKernels& samplingKernels() { return choice.get(); }

void setSamplingKernels(Isa isa) { choice.force(isa); }

}  // namespace vantorel
