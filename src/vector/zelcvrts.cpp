// Conversion of complex vectors between Cartesian and polar form, element by element:
// square root in double, arctangent, sine and cosine correctly rounded to float.
#include <math.h>
#include <stddef.h>

#include "core/bits.h"
#include "core/context.h"
#include "core/trig.h"
#include "vantorel.h"

using namespace vantorel;

namespace {

constexpr const char* kUnit = "zelcvrts";

constexpr uint32_t kPlusInf = 0x7F800000u;
// The float nearest to pi, 3.14159274.
constexpr uint32_t kPi = 0x40490FDBu;
constexpr uint32_t kQuietBit = 0x00400000u;
// The NaN that x86 makes of an invalid operation, such as the cosine of an infinity.
constexpr uint32_t kDefaultNaN = 0xFFC00000u;

inline bool isZero(uint32_t bits) { return (bits & ~kSignBit) == 0; }
inline bool isNaN(uint32_t bits) { return (bits & ~kSignBit) > kPlusInf; }

// Magnitude and phase of one element, as the patterns to store.
struct Polar {
    uint32_t mag;
    uint32_t phase;
};

// On the real axis (imaginary part +-0 or NaN) the phase is 0 or +pi.
Polar onRealAxis(uint32_t reBits) {
    if (isZero(reBits) || isNaN(reBits)) return {0u, 0u};
    if (reBits & kSignBit) return {reBits ^ kSignBit, kPi};
    return {reBits, 0u};
}

Polar toPolar(const ComplexFloat* z) {
    const uint32_t reBits = loadBits(&z->re), imBits = loadBits(&z->im);
    if (isZero(imBits) || isNaN(imBits)) return onRealAxis(reBits);
    // A NaN real part becomes both results, quieted.
    if (isNaN(reBits)) return {reBits | kQuietBit, reBits | kQuietBit};
    const double re = floatOf(reBits), im = floatOf(imBits);
    // The squares of floats are exact in double and their sum cannot overflow.
    const float mag = static_cast<float>(sqrt(im * im + re * re));
    return {bitsOf(mag), atan2RoundedBits(floatOf(imBits), floatOf(reBits))};
}

// Real and imaginary part of one element, as the patterns to store.
struct Cartesian {
    uint32_t re;
    uint32_t im;
};

// cos(phase) * mag and sin(phase) * mag. A NaN meeting the products is written out here, so
// that it is one pattern on every CPU and whichever operand the compiler puts first: the
// cosine's NaN comes first, as in the products (the phase's payload quieted, or the
// default NaN for an infinite phase), then the magnitude's.
Cartesian toCartesian(uint32_t magBits, uint32_t phaseBits) {
    if (isNaN(phaseBits)) return {phaseBits | kQuietBit, phaseBits | kQuietBit};
    if ((phaseBits & ~kSignBit) == kPlusInf) return {kDefaultNaN, kDefaultNaN};
    if (isNaN(magBits)) return {magBits | kQuietBit, magBits | kQuietBit};
    const CartesianBits c = polarToCartesianBits(floatOf(magBits), floatOf(phaseBits));
    return {c.re, c.im};
}

}  // namespace

void VANTOREL_CALL zelcbCartToPolar(const ComplexFloat* src, float* mag, float* phase, int32_t length) {
    if (length <= 0) return badArgument("zelcbCartToPolar", "length<=0", kUnit, __LINE__);
    if (src == nullptr) return badArgument("zelcbCartToPolar", "src==0", kUnit, __LINE__);
    if (mag == nullptr) return badArgument("zelcbCartToPolar", "mag==0", kUnit, __LINE__);
    if (phase == nullptr) return badArgument("zelcbCartToPolar", "phase==0", kUnit, __LINE__);

    for (ptrdiff_t i = 0; i < length; ++i) {
        const Polar p = toPolar(src + i);
        storeBits(mag + i, p.mag);
        storeBits(phase + i, p.phase);
    }
}

void VANTOREL_CALL zelcbPolarToCart(const float* mag, const float* phase, ComplexFloat* dst, int32_t length) {
    if (length <= 0) return badArgument("zelcbPolarToCart", "length<=0", kUnit, __LINE__);
    if (mag == nullptr) return badArgument("zelcbPolarToCart", "mag==0", kUnit, __LINE__);
    if (phase == nullptr) return badArgument("zelcbPolarToCart", "phase==0", kUnit, __LINE__);
    if (dst == nullptr) return badArgument("zelcbPolarToCart", "dst==0", kUnit, __LINE__);

    for (ptrdiff_t i = 0; i < length; ++i) {
        const Cartesian c = toCartesian(loadBits(mag + i), loadBits(phase + i));
        storeBits(&dst[i].re, c.re);
        storeBits(&dst[i].im, c.im);
    }
}
