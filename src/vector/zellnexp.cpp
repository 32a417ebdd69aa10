// The natural logarithm of a float vector: pairs of elements share one division and a
// polynomial in s = (f - 1) / (f + 1); a last odd element gets the exact logarithm.
#include "core/bits.h"
#include "core/context.h"
#include "core/fpcontrol.h"
#include "vantorel.h"
#include "vector/rootln.h"

using namespace vantorel;

namespace {

constexpr const char* kUnit = "zellnexp";

constexpr uint64_t bitsOfDouble(double value) { return __builtin_bit_cast(uint64_t, value); }

// Double-double values: hi + lo with |lo| at most half a unit of hi. Error-free sums and
// products of doubles (Knuth, Dekker), written without fused operations.
struct DoubleDouble {
    double hi, lo;
};

DoubleDouble twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

DoubleDouble fastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a = hi + lo with hi holding the upper 26 bits of the significand.
DoubleDouble split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

DoubleDouble twoProduct(double a, double b) {
    const double p = a * b;
    const DoubleDouble x = split(a), y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble s = twoSum(a.hi, b.hi);
    return fastTwoSum(s.hi, s.lo + a.lo + b.lo);
}

DoubleDouble operator*(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble p = twoProduct(a.hi, b.hi);
    return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

DoubleDouble quotient(DoubleDouble a, DoubleDouble b) {
    const double q = a.hi / b.hi;
    const DoubleDouble r = a + DoubleDouble{-1.0, 0.0} * (b * DoubleDouble{q, 0.0});
    return fastTwoSum(q, r.hi / b.hi);
}

// ln 2 to 106 bits.
constexpr DoubleDouble kLn2Wide = {kLn2, doubleOf(0x3C7ABC9E3B39803Full)};

// The terms of atanh(s) / s = sum z^j / (2j + 1), z = s^2, that ln x needs to 2^-100 for
// |s| <= 3 - 2 sqrt 2: z^20 < 2^-101.
constexpr int kAtanhTerms = 20;

// x = f * 2^k with f in [sqrt 1/2, sqrt 2), for a positive finite float x (subnormals are
// normal doubles).
struct Reduced {
    int32_t k;
    double f;
};

Reduced reduced(float x) {
    const uint64_t X = bitsOfDouble(static_cast<double>(x));
    const int32_t k = static_cast<int32_t>(X >> 52) - 1023;
    const double f = doubleOf((X & ((uint64_t{1} << 52) - 1)) | (uint64_t{1023} << 52));
    if (f > 1.4142135623730951) return {k + 1, f * 0.5};
    return {k, f};
}

// ln x for a positive finite float x as a double-double within about 2^-100 of its value:
// x = f * 2^k with f in [sqrt 1/2, sqrt 2), ln f = 2 atanh(s), s = (f - 1) / (f + 1). f - 1
// and f + 1 are exact, as f has 24 significant bits.
DoubleDouble lnWide(float x) {
    const auto [k, f] = reduced(x);
    const DoubleDouble s = quotient({f - 1.0, 0.0}, {f + 1.0, 0.0});
    const DoubleDouble z = s * s;
    DoubleDouble sum = quotient({1.0, 0.0}, {2.0 * kAtanhTerms - 1.0, 0.0});
    for (int j = kAtanhTerms - 2; j >= 0; --j) sum = sum * z + quotient({1.0, 0.0}, {2.0 * j + 1.0, 0.0});
    const DoubleDouble lnF = DoubleDouble{2.0 * s.hi, 2.0 * s.lo} * sum;
    return kLn2Wide * DoubleDouble{static_cast<double>(k), 0.0} + lnF;
}

// The float next to v (not zero) in the direction of larger values (up) or smaller ones.
float nextFloat(float v, bool up) {
    const uint32_t V = bitsOf(v);
    return floatOf(up != ((V & kSignBit) != 0) ? V + 1 : V - 1);
}

// ln 2 in two parts: the leading 42 bits, so that k·kLn2Lead is exact for every float's
// exponent k, and the rest (to 106 bits in all, rounded once).
constexpr double kLn2Lead = doubleOf(0x3FE62E42FEFA3800ull);
constexpr double kLn2Rest = 0x1EFp-53 + doubleOf(0x3C7ABC9E3B39803Full);

// The atanh(s)/s series in z = s^2 after its leading 1: terms up to z^10/21 leave less than
// 2^-60 for |s| <= 3 - 2 sqrt 2.
constexpr int kFastTerms = 10;

// ln x in plain double for a positive finite x, within |ln x|·2^-50 of its value: s has one
// rounding, the series's tail is a hundredth of 2s, and ln f never cancels against k ln 2
// by more than a factor of two (|ln f| <= ln 2 / 2).
double lnFast(float x) {
    const auto [k, f] = reduced(x);
    const double s = (f - 1.0) / (f + 1.0);
    const double z = s * s;
    double q = 1.0 / (2.0 * kFastTerms + 1.0);
    for (int j = kFastTerms - 1; j >= 1; --j) q = q * z + 1.0 / (2.0 * j + 1.0);
    const double twoS = 2.0 * s;
    const double lnF = twoS + twoS * (z * q);
    const double kd = static_cast<double>(k);
    return kd * kLn2Lead + (lnF + kd * kLn2Rest);
}

// ln x correctly rounded to float for a positive finite x. The plain double value decides
// unless a float rounding boundary lies within 2^-46 of it (16 times its error bound:
// about one input in two million); then the double-double value does. Its hi rounds the
// right way unless it is itself the midpoint between two floats; then lo, which is not zero
// (ln x is transcendental for x != 1), says on which side the value lies.
float lnRounded(float x) {
    const double y = lnFast(x);
    if (y == 0.0) return 0.0f;  // x = 1
    const double e = (y < 0.0 ? -y : y) * 0x1p-46;
    const float below = static_cast<float>(y - e), above = static_cast<float>(y + e);
    if (bitsOf(below) == bitsOf(above)) return above;
    const DoubleDouble r = lnWide(x);
    const float nearest = static_cast<float>(r.hi);
    if (static_cast<double>(nearest) == r.hi) return nearest;
    const bool hiAbove = r.hi > static_cast<double>(nearest);
    const float other = nextFloat(nearest, hiAbove);
    if (r.hi != (static_cast<double>(nearest) + static_cast<double>(other)) * 0.5) return nearest;
    return (r.lo > 0.0) == hiAbove ? other : nearest;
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
