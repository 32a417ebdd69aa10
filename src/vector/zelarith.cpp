// Multiplication of a float vector by a scalar, and the internal block copy.
#include "core/bits.h"
#include "core/context.h"
#include "vantorel.h"
#include "vector/arith.h"
#include "vector/veckern.h"

using namespace vantorel;

namespace {

constexpr const char* kUnit = "zelarith";

}  // namespace

void VANTOREL_CALL zelsbMpy1(float val, float* dst, int32_t n) {
    if (n <= 0) return badArgument("zelsbMpy1", "n<=0", kUnit, __LINE__);
    if (dst == nullptr) return badArgument("zelsbMpy1", "dst==0", kUnit, __LINE__);

    vecKernels().mpy(val, dst, n);
}

namespace vantorel {

void zelsbCopy(const float* src, float* dst, int32_t n) {
    if (n <= 0) return badArgument("zelsbCopy", "n<=0", kUnit, __LINE__);
    if (src == nullptr) return badArgument("zelsbCopy", "src==0", kUnit, __LINE__);
    if (dst == nullptr) return badArgument("zelsbCopy", "dst==0", kUnit, __LINE__);

    // Last element first: a destination overlapping the source from above still gets a faithful copy.
    for (int32_t i = n - 1; i >= 0; --i) storeBits(dst + i, loadBits(src + i));
}

}  // namespace vantorel
