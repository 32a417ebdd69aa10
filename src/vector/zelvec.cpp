// Absolute value and one-sided threshold on the bit patterns of float vectors, and the
// in-place square root with one division per group of three elements.
#include <math.h>

#include "core/bits.h"
#include "core/context.h"
#include "vantorel.h"
#include "vector/rootln.h"
#include "vector/veckern.h"

using namespace vantorel;

namespace {

constexpr const char* kUnit = "zelvec";

// An element taken alone gets the correctly rounded root; one with its sign bit set is kept.
void rootAlone(float* v) {
    const uint32_t X = loadBits(v);
    if (X & kSignBit) return;
    // A NaN stays a NaN, quieted as the hardware square root does, whatever the C library.
    if (X > 0x7F800000u) return storeBits(v, X | 0x00400000u);
    *v = static_cast<float>(sqrt(static_cast<double>(floatOf(X))));
}

}  // namespace

void VANTOREL_CALL zelsbAbs1(float* vec, int32_t len) {
    if (len <= 0) return badArgument("zelsbAbs1", "len<=0", kUnit, __LINE__);
    if (vec == nullptr) return badArgument("zelsbAbs1", "vec==0", kUnit, __LINE__);

    vecKernels().abs(vec, len);
}

void VANTOREL_CALL zelsbThresh1(float* vec, int32_t len, float level, int32_t relOp) {
    if (len <= 0) return badArgument("zelsbThresh1", "len<=0", kUnit, __LINE__);
    if (vec == nullptr) return badArgument("zelsbThresh1", "vec==0", kUnit, __LINE__);

    vecKernels().thresh(vec, len, bitsOf(level), relOp == RelOpLess);
}

void VANTOREL_CALL zelsbSqrt1(float* vec, int32_t len) {
    if (len <= 0) return badArgument("zelsbSqrt1", "len<=0", kUnit, __LINE__);
    if (vec == nullptr) return badArgument("zelsbSqrt1", "vec==0", kUnit, __LINE__);

    const ptrdiff_t groupsEnd = len - len % 3;
    bool signSeen = rootLnKernels().sqrtGroups(vec, groupsEnd / 3);
    for (ptrdiff_t i = groupsEnd; i < len; ++i) {
        signSeen |= (loadBits(vec + i) & kSignBit) != 0;
        rootAlone(vec + i);
    }

    if (signSeen) badArgument("zelsbSqrt1", "Element of input vector is negative", kUnit, __LINE__);
}
