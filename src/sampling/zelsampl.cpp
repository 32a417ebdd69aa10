// Up-sampling by zero insertion and down-sampling by decimation, with a phase
// carried between blocks; samples move as bit patterns.
#include <stddef.h>
#include <stdint.h>

#include "core/bits.h"
#include "core/context.h"
#include "fir/bytes.h"
#include "vantorel.h"

using namespace vantorel;

namespace {

constexpr const char* kUnit = "zelsampl";

// Writes `count` +0.0 patterns downwards from dst[pos]; returns the position below them.
int32_t zerosDown(float* dst, int32_t pos, int32_t count) {
    for (int32_t z = 0; z < count; ++z) storeBits(dst + pos--, 0u);
    return pos;
}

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

    const int32_t p = *phase, F = factor;
    *dstLen = srcLen * F;
    if (F == 1) {
        copyBytes(dst, src, static_cast<ptrdiff_t>(srcLen) * 4);  // nothing to do when dst is src
        return;
    }
    // Backwards from the end: each sample is read before anything at or below its own
    // position is written, so dst may be src.
    int32_t pos = zerosDown(dst, srcLen * F - 1, F - p - 1);
    for (int32_t k = srcLen - 1; k >= 0; --k) {
        storeBits(dst + pos--, loadBits(src + k));
        if (k != 0) pos = zerosDown(dst, pos, F - 1);
    }
    zerosDown(dst, pos, p);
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

    const int32_t F = factor;
    if (F == 1) {
        *dstLen = srcLen;
        copyBytes(dst, src, static_cast<ptrdiff_t>(srcLen) * 4);  // nothing to do when dst is src
        return;
    }
    // Every read lies at or ahead of its write, so dst may be src. j runs in 64 bits:
    // its last value may pass INT32_MAX.
    int32_t i = 0;
    int64_t j = *phase;
    for (; j < srcLen; ++i, j += F) storeBits(dst + i, loadBits(src + j));
    *phase = static_cast<int32_t>(j - srcLen);
    *dstLen = i;
}
