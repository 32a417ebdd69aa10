// Up-sampling by zero insertion and down-sampling by decimation, with a phase
// carried between blocks; samples move as bit patterns.
#include <stddef.h>
#include <stdint.h>

#include "core/context.h"
#include "fir/bytes.h"
#include "sampling/samplkern.h"
#include "vantorel.h"

using namespace vantorel;

namespace {

constexpr const char* kUnit = "zelsampl";

}  // namespace

void VANTOREL_CALL zelsUpSample(const float* src, int32_t srcLen, float* dst, int32_t* dstLen, int32_t factor,
                                const int32_t* phase) {
    if (srcLen <= 0) return badArgument("zelsUpSample", "Invalid src array length", kUnit, __LINE__);
    if (src == nullptr || dst == nullptr)
        return badArgument("zelsUpSample", "Null buffer pointer", kUnit, __LINE__);
    if (dstLen == nullptr) return badArgument("zelsUpSample", "Null dstLen pointer", kUnit, __LINE__);
    if (phase == nullptr) return badArgument("zelsUpSample", "Null phase pointer", kUnit, __LINE__);
    if (factor <= 0) return badArgument("zelsUpSample", "Invalid factor value", kUnit, __LINE__);
    if (*phase < 0) return badArgument("zelsUpSample", "Invalid phase value", kUnit, __LINE__);
    if (*phase >= factor) return badArgument("zelsUpSample", "Invalid factor value", kUnit, __LINE__);
    if (static_cast<int64_t>(srcLen) * factor > INT32_MAX)
        return badArgument("zelsUpSample", "Invalid factor value", kUnit, __LINE__);

    *dstLen = srcLen * factor;
    if (factor == 1) {
        copyBytes(dst, src, int64_t{srcLen} * 4);  // nothing to do when dst is src
        return;
    }
    // Backwards from the end, so that dst may be src.
    samplingKernels().upSample(src, srcLen, dst, factor, *phase);
}

void VANTOREL_CALL zelsDownSample(const float* src, int32_t srcLen, float* dst, int32_t* dstLen,
                                  int32_t factor, int32_t* phase) {
    if (srcLen <= 0) return badArgument("zelsDownSample", "Invalid src array length", kUnit, __LINE__);
    if (src == nullptr || dst == nullptr)
        return badArgument("zelsDownSample", "Null buffer pointer", kUnit, __LINE__);
    if (dstLen == nullptr) return badArgument("zelsDownSample", "Null dstLen pointer", kUnit, __LINE__);
    if (phase == nullptr) return badArgument("zelsDownSample", "Null phase pointer", kUnit, __LINE__);
    if (factor <= 0) return badArgument("zelsDownSample", "Invalid factor value", kUnit, __LINE__);
    if (*phase < 0) return badArgument("zelsDownSample", "Invalid phase value", kUnit, __LINE__);
    if (*phase >= factor) return badArgument("zelsDownSample", "Invalid factor value", kUnit, __LINE__);

    if (factor == 1) {
        *dstLen = srcLen;
        copyBytes(dst, src, int64_t{srcLen} * 4);  // nothing to do when dst is src
        return;
    }
    // Every read lies at or ahead of its write, so dst may be src. The next kept sample lies
    // count * F after the first, in 64 bits: it may pass INT32_MAX.
    const ptrdiff_t count = samplingKernels().downSample(src, srcLen, dst, factor, *phase);
    *phase = static_cast<int32_t>(*phase + static_cast<int64_t>(count) * factor - srcLen);
    *dstLen = static_cast<int32_t>(count);
}
