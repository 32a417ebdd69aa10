// Absolute value and one-sided threshold on the bit patterns of float vectors, and the
// in-place square root with one division per group of three elements.
#include <math.h>

#include "core/bits.h"
#include "core/context.h"
#include "vantorel.h"
#include "vector/veckern.h"

using namespace vantorel;

namespace {

constexpr const char* kUnit = "zelvec";

// The linear seed y = a * m + b for the square root of m in [0.5, 1).
constexpr uint32_t kSeedA = 0x3F171DE7u;  // 0.5903000235557556
constexpr uint32_t kSeedB = 0x3ED5A858u;  // 0.4172999858856201
// Added to the pattern of S for an odd exponent: turns 2^j into 2^j * 1.41421353816986083984375.
constexpr int32_t kSqrt2Fraction = 0x3504F3;

// A group element's root as S * D / P: X = m * 4^j (times 2 for an odd exponent), S = 2^j
// (times the float nearest sqrt 2), and D / P the result of two Heron steps for sqrt m from y.
struct RootParts {
    double D;
    double P;
    double S;
};

RootParts rootParts(uint32_t X) {
    const int32_t E = static_cast<int32_t>((X >> 23) & 0xFFu);
    const uint32_t F = X & 0x7FFFFFu;
    const double m = floatOf(F | (126u << 23));
    double S = 0.0;
    if (X != 0) {
        const int32_t evenE = E & ~1;
        S = floatOf(static_cast<uint32_t>((evenE - 126) * (1 << 22) + 0x3F800000 + (E & 1) * kSqrt2Fraction));
    }
    const double y = static_cast<double>(floatOf(kSeedA)) * m + static_cast<double>(floatOf(kSeedB));
    const double t = y * y;
    // y1 = (y + m / y) / 2 and y2 = (y1 + m / y1) / 2 written as one fraction D / P.
    const double D = m * t + 0.25 * ((t + m) * (t + m));
    const double P = y * (t + m);
    return {D, P, S};
}

// Three roots from one division: each D is multiplied by the other two denominators.
void rootGroup(float* g) {
    const RootParts e0 = rootParts(loadBits(g));
    const RootParts e1 = rootParts(loadBits(g + 1));
    const RootParts e2 = rootParts(loadBits(g + 2));
    const double R = 1.0 / ((e0.P * e1.P) * e2.P);
    g[0] = static_cast<float>((((e0.D * R) * e0.S) * e2.P) * e1.P);
    g[1] = static_cast<float>((((e1.D * R) * e1.S) * e2.P) * e0.P);
    g[2] = static_cast<float>((((e2.D * R) * e2.S) * e1.P) * e0.P);
}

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

    absSse2(vec, len);
}

void VANTOREL_CALL zelsbThresh1(float* vec, int32_t len, float level, int32_t relOp) {
    if (len <= 0) return badArgument("zelsbThresh1", "len<=0", kUnit, __LINE__);
    if (vec == nullptr) return badArgument("zelsbThresh1", "vec==0", kUnit, __LINE__);

    threshSse2(vec, len, bitsOf(level), relOp == RelOpLess);
}

void VANTOREL_CALL zelsbSqrt1(float* vec, int32_t len) {
    if (len <= 0) return badArgument("zelsbSqrt1", "len<=0", kUnit, __LINE__);
    if (vec == nullptr) return badArgument("zelsbSqrt1", "vec==0", kUnit, __LINE__);

    bool signSeen = false;
    for (int32_t i = 0; i < len; ++i) signSeen |= (loadBits(vec + i) & kSignBit) != 0;
    const int32_t groupsEnd = len - len % 3;
    for (int32_t i = 0; i < groupsEnd; i += 3) rootGroup(vec + i);
    for (int32_t i = groupsEnd; i < len; ++i) rootAlone(vec + i);

    if (signSeen) badArgument("zelsbSqrt1", "Element of input vector is negative", kUnit, __LINE__);
}
