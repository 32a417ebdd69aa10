// Scalar references of the square root in groups of three and the logarithm in pairs,
// one group or pair at a time, and the choice of the variant that the operations run.
#include "vector/rootln.h"

#include "core/bits.h"
#include "core/dispatch.h"

namespace vantorel {

namespace {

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

constexpr uint64_t kFraction = (uint64_t{1} << 52) - 1;

constexpr uint64_t bitsOfDouble(double value) { return __builtin_bit_cast(uint64_t, value); }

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
    const double u = (((kLnC4 * z + kLnC3) * z + kLnC2) * z + kLnC1) * z + kLnC0;
    *dst = static_cast<float>(u * s + e.k * kLn2);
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

}  // namespace

bool sqrtGroupsReference(float* vec, ptrdiff_t groups) {
    bool signSeen = false;
    for (ptrdiff_t i = 0; i < 3 * groups; ++i) signSeen |= (loadBits(vec + i) & kSignBit) != 0;
    for (ptrdiff_t g = 0; g < groups; ++g) rootGroup(vec + 3 * g);
    return signSeen;
}

void lnPairsReference(const float* src, float* dst, ptrdiff_t pairs) {
    for (ptrdiff_t p = 0; p < pairs; ++p) lnPair(src + 2 * p, dst + 2 * p);
}

namespace {

constexpr RootLnKernels kReference = {sqrtGroupsReference, lnPairsReference};
#if defined(VANTOREL_X86)
constexpr RootLnKernels kSse2 = {sqrtGroupsSse2, lnPairsSse2};
constexpr RootLnKernels kAvx2 = {sqrtGroupsAvx2, lnPairsAvx2};
constexpr RootLnKernels kAvx512 = {sqrtGroupsAvx512, lnPairsAvx512};

constinit KernelChoice<RootLnKernels> choice{&kReference, &kSse2, &kAvx2, &kAvx512};
#elif defined(VANTOREL_ARM64)
constexpr RootLnKernels kNeon = {sqrtGroupsNeon, lnPairsNeon};

constinit KernelChoice<RootLnKernels> choice{&kReference, nullptr, nullptr, nullptr, &kNeon};
#elif defined(VANTOREL_WASM)
constexpr RootLnKernels kSimd128 = {sqrtGroupsSimd128, lnPairsSimd128};

constinit KernelChoice<RootLnKernels> choice{&kReference, nullptr, nullptr, nullptr, nullptr, &kSimd128};
#else
constinit KernelChoice<RootLnKernels> choice{&kReference, nullptr, nullptr};
#endif

}  // namespace

const RootLnKernels& rootLnKernels() { return choice.get(); }

void setRootLnKernels(Isa isa) { choice.force(isa); }

}  // namespace vantorel
