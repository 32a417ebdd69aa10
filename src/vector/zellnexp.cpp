// The natural logarithm of a float vector: pairs of elements share one division and a
// polynomial in s = (f - 1) / (f + 1); a last odd element gets the exact logarithm.
#include <math.h>

#include <bit>

#include "core/bits.h"
#include "core/context.h"
#include "core/fpcontrol.h"
#include "vantorel.h"
#include "vector/rootln.h"

using namespace vantorel;

namespace {

constexpr const char* kUnit = "zellnexp";

constexpr uint64_t bitsOfDouble(double value) { return std::bit_cast<uint64_t>(value); }

// ln x evaluated by the x87 unit with a 64-bit significand (round to nearest, exceptions
// masked for the instruction) and rounded once to float when stored.
float lnExtended(float x) {
    float result;
    uint16_t saved;
    const uint16_t extended = 0x037F;
    asm volatile("fnstcw %0" : "=m"(saved));
    asm volatile(
        "fldcw %[extended]\n\t"
        "fldln2\n\t"
        "flds %[x]\n\t"
        "fyl2x\n\t"
        "fstps %[result]\n\t"
        "fldcw %[saved]\n\t"
        : [result] "=m"(result)
        : [x] "m"(x), [extended] "m"(extended), [saved] "m"(saved)
        : "st");
    return result;
}

// ln x correctly rounded to float for a positive finite x. The double logarithm decides
// unless it lies within 2^10 double units of the midpoint between two floats (about one
// element in 2^18); those few take the extended evaluation, which leaves every float's
// rounding right where the double misses by one unit (e.g. 0x41178FEB).
float lnRounded(float x) {
    const double r = log(static_cast<double>(x));
    const int64_t fromMidpoint =
        static_cast<int64_t>(bitsOfDouble(r) & ((uint64_t{1} << 29) - 1)) - (int64_t{1} << 28);
    if (fromMidpoint >= -1024 && fromMidpoint <= 1024) return lnExtended(x);
    return static_cast<float>(r);
}

// The exact logarithm of an element taken alone; the edge patterns are written directly,
// so that they do not depend on the C library.
void lnAlone(const float* src, float* dst) {
    const uint32_t X = loadBits(src);
    const uint32_t magnitude = X & ~kSignBit;
    if (magnitude == 0) return storeBits(dst, kMinusInf);
    if (magnitude > kPlusInf) return storeBits(dst, X | 0x00400000u);
    if (X & kSignBit) return storeBits(dst, kNegativeResult);
    if (X == kPlusInf) return storeBits(dst, kPlusInf);
    *dst = lnRounded(floatOf(X));
}

}  // namespace

void VANTOREL_CALL zelsbLn2(const float* src, float* dst, int32_t len) {
    const DoubleNearestScope doubleNearest;
    if (len <= 0) return badArgument("zelsbLn2", "len<=0", kUnit, __LINE__);
    if (src == nullptr) return badArgument("zelsbLn2", "src==0", kUnit, __LINE__);
    if (dst == nullptr) return badArgument("zelsbLn2", "dst==0", kUnit, __LINE__);

    const int32_t pairsEnd = len - len % 2;
    rootLnKernels().lnPairs(src, dst, pairsEnd / 2);
    if (pairsEnd < len) lnAlone(src + pairsEnd, dst + pairsEnd);
}
