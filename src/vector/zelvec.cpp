// Absolute value and one-sided threshold on the bit patterns of float vectors.
#include "core/bits.h"
#include "core/context.h"
#include "vantorel.h"
#include "vector/veckern.h"

using namespace vantorel;

namespace {

constexpr const char* kUnit = "zelvec";

}  // namespace

void VANTOREL_CALL zelsbAbs1(float* vec, int32_t len) {
    if (len <= 0) return badArgument("zelsbAbs1", "len<=0", kUnit, __LINE__);
    if (vec == nullptr) return badArgument("zelsbAbs1", "vec==0", kUnit, __LINE__);

    absSse2(vec, len);
}

void VANTOREL_CALL zelsbThresh1(float* vec, int32_t len, float level, int32_t relOp) {
    if (len <= 0) return badArgument("zelsbThresh1", "len<=0", kUnit, __LINE__);
    if (vec == nullptr) return badArgument("zelsbThresh1", "vec==0", kUnit, __LINE__);

    threshSse2(vec, len, bitsOf(level), relOp == RelOpLess);
}
