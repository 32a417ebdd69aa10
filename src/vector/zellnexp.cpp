// The natural logarithm of a float vector: pairs of elements share one division and a
// polynomial in s = (f - 1) / (f + 1); a last odd element gets the exact logarithm.
#include <math.h>

#include <bit>

#include "core/bits.h"
#include "core/context.h"
#include "core/fpcontrol.h"
#include "vantorel.h"

using namespace vantorel;

namespace {

constexpr const char* kUnit = "zellnexp";

// Written for an element whose sign bit is set, and for +0.0.
constexpr uint32_t kNegativeResult = 0xFFC00000u;
constexpr uint32_t kMinusInf = 0xFF800000u;
constexpr uint32_t kPlusInf = 0x7F800000u;

constexpr uint64_t kFraction = (uint64_t{1} << 52) - 1;
// x splits as f * 2^k with f in [1, 1.41421318) below this upper fraction, else f in [0.70710659, 1).
constexpr uint32_t kSplitFraction = 0x6A09E;

constexpr double doubleOf(uint64_t bits) { return std::bit_cast<double>(bits); }
constexpr uint64_t bitsOfDouble(double value) { return std::bit_cast<uint64_t>(value); }

// The polynomial u(z) ~ ln(f) / s, and ln 2, as exact double patterns.
constexpr double c4 = doubleOf(0x3FCE6A7B4AE55BAEull);   // 0.2376245609
constexpr double c3 = doubleOf(0x3FD2419937997E52ull);   // 0.28525381498
constexpr double c2 = doubleOf(0x3FD999B2AE0468DAull);   // 0.4000059794795
constexpr double c1 = doubleOf(0x3FE55555445D42DEull);   // 0.666666635059382
constexpr double c0 = doubleOf(0x4000000000019B04ull);   // 2.000000000046727
constexpr double ln2 = doubleOf(0x3FE62E42FEFA39EFull);  // 0.6931471805599453

// Stands in for f of a zero or negative element in the shared division. As the largest
// double below 1 it makes f + 1 exactly 2, so the partner's result is as beside f = 1.
constexpr double kPlaceholderF = doubleOf(0x3FEFFFFFFFFFFFFFull);

// One element of a pair: f and k of x = f * 2^k, or the fixed pattern its result takes.
struct Split {
    double f;
    int32_t k;
    bool fixed;
    uint32_t pattern;
};

// The exact double of a positive float; a signalling NaN keeps its payload rather than
// being quieted by the conversion.
double widen(uint32_t X) {
    if (X > kPlusInf) return doubleOf(0x7FF0000000000000ull | (uint64_t{X & 0x7FFFFFu} << 29));
    return floatOf(X);
}

Split split(uint32_t X) {
    if (X & kSignBit) return {kPlaceholderF, 0, true, kNegativeResult};
    if (X == 0) return {kPlaceholderF, 0, true, kMinusInf};
    const uint64_t xb = bitsOfDouble(widen(X));
    const int32_t Eb = static_cast<int32_t>(xb >> 52);
    const uint64_t fraction = xb & kFraction;
    if (static_cast<uint32_t>(fraction >> 32) < kSplitFraction)
        return {doubleOf(fraction | (uint64_t{1023} << 52)), Eb - 1023, false, 0};
    return {doubleOf(fraction | (uint64_t{1022} << 52)), Eb - 1022, false, 0};
}

// ln x = ln f + k ln 2, with ln f = u(s^2) * s.
void storeLn(float* dst, const Split& e, double s) {
    if (e.fixed) return storeBits(dst, e.pattern);
    const double z = s * s;
    const double u = (((c4 * z + c3) * z + c2) * z + c1) * z + c0;
    *dst = static_cast<float>(u * s + e.k * ln2);
}

// s = (f - 1) / (f + 1) for both elements from one division by (f0 + 1)(f1 + 1).
void lnPair(const float* src, float* dst) {
    const Split e0 = split(loadBits(src));
    const Split e1 = split(loadBits(src + 1));
    const double A0 = e0.f + 1.0, A1 = e1.f + 1.0;
    const double B0 = e0.f - 1.0, B1 = e1.f - 1.0;
    const double R = 1.0 / (A0 * A1);
    const double s0 = (A1 * B0) * R;
    const double s1 = (A0 * B1) * R;
    storeLn(dst, e0, s0);
    storeLn(dst + 1, e1, s1);
}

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
    for (int32_t i = 0; i < pairsEnd; i += 2) lnPair(src + i, dst + i);
    if (pairsEnd < len) lnAlone(src + pairsEnd, dst + pairsEnd);
}
