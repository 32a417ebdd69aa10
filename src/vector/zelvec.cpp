// Absolute value and one-sided threshold on the bit patterns of float vectors.
#include "core/bits.h"
#include "core/context.h"
#include "vantorel.h"

using namespace vantorel;

namespace {

constexpr const char* kUnit = "zelvec";

// Maps a sign-and-magnitude pattern to an unsigned key with the same order:
// sign-clear patterns above sign-set ones, larger magnitudes further out.
inline uint32_t orderKey(uint32_t bits) { return (bits & kSignBit) ? ~bits : (bits | kSignBit); }

}  // namespace

void VANTOREL_CALL zelsbAbs1(float* vec, int32_t len) {
    if (len <= 0) return badArgument("zelsbAbs1", "len<=0", kUnit, __LINE__);
    if (vec == nullptr) return badArgument("zelsbAbs1", "vec==0", kUnit, __LINE__);

    for (int32_t i = 0; i < len; ++i) storeBits(vec + i, loadBits(vec + i) & ~kSignBit);
}

void VANTOREL_CALL zelsbThresh1(float* vec, int32_t len, float level, int32_t relOp) {
    if (len <= 0) return badArgument("zelsbThresh1", "len<=0", kUnit, __LINE__);
    if (vec == nullptr) return badArgument("zelsbThresh1", "vec==0", kUnit, __LINE__);

    const uint32_t levelBits = bitsOf(level);
    const uint32_t levelKey = orderKey(levelBits);
    if (relOp == RelOpLess) {
        for (int32_t i = 0; i < len; ++i)
            if (orderKey(loadBits(vec + i)) < levelKey) storeBits(vec + i, levelBits);
    } else {
        for (int32_t i = 0; i < len; ++i)
            if (orderKey(loadBits(vec + i)) > levelKey) storeBits(vec + i, levelBits);
    }
}
