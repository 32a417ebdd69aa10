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

// ln x for a positive finite float x as a double-double within about 2^-100 of its value:
// x = f * 2^k with f in [sqrt 1/2, sqrt 2), ln f = 2 atanh(s), s = (f - 1) / (f + 1). f - 1
// and f + 1 are exact, as f has 24 significant bits.
DoubleDouble lnWide(float x) {
    const uint64_t X = bitsOfDouble(static_cast<double>(x));
    int32_t k = static_cast<int32_t>(X >> 52) - 1023;
    double f = doubleOf((X & ((uint64_t{1} << 52) - 1)) | (uint64_t{1023} << 52));
    if (f > 1.4142135623730951) {
        f *= 0.5;
        ++k;
    }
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

// ln x correctly rounded to float for a positive finite x. hi rounds the right way unless
// it is itself the midpoint between two floats; then lo, which is not zero (ln x is
// transcendental for x != 1), says on which side the value lies.
float lnRounded(float x) {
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
