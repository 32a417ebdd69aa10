// Scalar reference kernels of the elementwise operations, one element at a time, and the
// run-time choice of variant.
#include "vector/veckern.h"

#include "core/bits.h"
#include "core/dispatch.h"

namespace vantorel {

// Clearing the bit instead of comparing turns -0.0 into +0.0 and keeps a NaN's payload.
void absReference(float* vec, ptrdiff_t len) {
    for (ptrdiff_t i = 0; i < len; ++i) storeBits(vec + i, loadBits(vec + i) & ~kSignBit);
}

// Comparing keys rather than floats gives NaNs a place: one with its sign clear lies above
// infinity, so it is replaced when less is false and the level is finite. With level +0.0 (key 0)
// and less true, -0.0 has key -1 and becomes +0.0. Elements equal to the level stay as they are.
void threshReference(float* vec, ptrdiff_t len, uint32_t levelBits, bool less) {
    const int32_t levelKey = orderKey(levelBits);
    for (ptrdiff_t i = 0; i < len; ++i) {
        const int32_t key = orderKey(loadBits(vec + i));
        if (less ? key < levelKey : key > levelKey) storeBits(vec + i, levelBits);
    }
}

void mpyReference(float val, float* dst, ptrdiff_t n) {
    for (ptrdiff_t i = 0; i < n; ++i) dst[i] = mulFirst(val, dst[i]);
}

namespace {

// Entries follow the field order of VecKernels: abs, thresh, mpy.
constexpr VecKernels kReference = {absReference, threshReference, mpyReference};
#if defined(VANTOREL_X86)
constexpr VecKernels kSse2 = {absSse2, threshSse2, mpySse2};
constexpr VecKernels kAvx2 = {absAvx2, threshAvx2, mpyAvx2};
constexpr VecKernels kAvx512 = {absAvx512, threshAvx512, mpyAvx512};

constinit KernelChoice<VecKernels> choice{&kReference, &kSse2, &kAvx2, &kAvx512};
#elif defined(VANTOREL_ARM64)
constexpr VecKernels kNeon = {absNeon, threshNeon, mpyNeon};

// The position of an argument tells its variant, so null pointers fill the three x86 places before
// NEON.
constinit KernelChoice<VecKernels> choice{&kReference, nullptr, nullptr, nullptr, &kNeon};
#elif defined(VANTOREL_WASM)
constexpr VecKernels kSimd128 = {absSimd128, threshSimd128, mpySimd128};

constinit KernelChoice<VecKernels> choice{&kReference, nullptr, nullptr, nullptr, nullptr, &kSimd128};
#else
constinit KernelChoice<VecKernels> choice{&kReference, nullptr, nullptr};
#endif

}  // namespace

const VecKernels& vecKernels() { return choice.get(); }

void setVecKernels(Isa isa) { choice.force(isa); }

}  // namespace vantorel
