// Kernels of the square root in groups of three and the logarithm in pairs: the scalar
// references, their SSE2, AVX2 and AVX-512 forms across groups and pairs, and the run-time choice.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/cpu.h"

namespace vantorel {

// The linear seed y = a * m + b for the square root of m in [0.5, 1).
constexpr uint32_t kSeedA = 0x3F171DE7u;  // 0.5903000235557556
constexpr uint32_t kSeedB = 0x3ED5A858u;  // 0.4172999858856201
// Added to the pattern of S for an odd exponent: turns 2^j into 2^j * 1.41421353816986083984375.
constexpr int32_t kSqrt2Fraction = 0x3504F3;

// Written by the logarithm for an element whose sign bit is set, and for +0.0.
constexpr uint32_t kNegativeResult = 0xFFC00000u;
constexpr uint32_t kMinusInf = 0xFF800000u;
constexpr uint32_t kPlusInf = 0x7F800000u;

constexpr double doubleOf(uint64_t bits) { return __builtin_bit_cast(double, bits); }

// The polynomial u(z) ~ ln(f) / s, and ln 2, as exact double patterns.
constexpr double kLnC4 = doubleOf(0x3FCE6A7B4AE55BAEull);  // 0.2376245609
constexpr double kLnC3 = doubleOf(0x3FD2419937997E52ull);  // 0.28525381498
constexpr double kLnC2 = doubleOf(0x3FD999B2AE0468DAull);  // 0.4000059794795
constexpr double kLnC1 = doubleOf(0x3FE55555445D42DEull);  // 0.666666635059382
constexpr double kLnC0 = doubleOf(0x4000000000019B04ull);  // 2.000000000046727
constexpr double kLn2 = doubleOf(0x3FE62E42FEFA39EFull);   // 0.6931471805599453

// x splits as f * 2^k with f in [1, 1.41421318) while the upper 20 bits of the double's
// fraction lie below this, else f in [0.70710659, 1).
constexpr uint32_t kSplitFraction = 0x6A09E;

// Stands in for f of a zero or negative element in the shared division. As the largest
// double below 1 it makes f + 1 exactly 2, so the partner's result is as beside f = 1.
constexpr double kPlaceholderF = doubleOf(0x3FEFFFFFFFFFFFFFull);

// Replaces the 3 * groups elements of vec by their group roots; returns whether any of
// them had its sign bit set.
using SqrtGroupsFn = bool (*)(float* vec, ptrdiff_t groups);
bool sqrtGroupsReference(float* vec, ptrdiff_t groups);
bool sqrtGroupsSse2(float* vec, ptrdiff_t groups);
bool sqrtGroupsAvx2(float* vec, ptrdiff_t groups);
bool sqrtGroupsNeon(float* vec, ptrdiff_t groups);
bool sqrtGroupsSimd128(float* vec, ptrdiff_t groups);
bool sqrtGroupsAvx512(float* vec, ptrdiff_t groups);

// dst[0 .. 2*pairs-1] = the pair logarithms of src (src == dst allowed). Runs inside the
// double-precision, round-to-nearest, non-trapping setting of the caller.
using LnPairsFn = void (*)(const float* src, float* dst, ptrdiff_t pairs);
void lnPairsReference(const float* src, float* dst, ptrdiff_t pairs);
void lnPairsSse2(const float* src, float* dst, ptrdiff_t pairs);
void lnPairsAvx2(const float* src, float* dst, ptrdiff_t pairs);
void lnPairsNeon(const float* src, float* dst, ptrdiff_t pairs);
void lnPairsSimd128(const float* src, float* dst, ptrdiff_t pairs);
void lnPairsAvx512(const float* src, float* dst, ptrdiff_t pairs);

struct RootLnKernels {
    SqrtGroupsFn sqrtGroups;
    LnPairsFn lnPairs;
};

// The kernels zelsbSqrt1 and zelsbLn2 run: chosen on first use from the CPU (the widest of
// Avx512, Avx2 and Sse2 it has).
const RootLnKernels& rootLnKernels();

// Makes both operations run the given variant from now on (tests use it to force each one);
// Avx2 must only be chosen where cpuHasAvx2(), Avx512 where cpuHasAvx512().
void setRootLnKernels(Isa isa);

}  // namespace vantorel
