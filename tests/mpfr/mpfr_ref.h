// Correctly rounded float references from GNU MPFR: sine and cosine of a double, atan2
// of two floats, the exact cosine or sine of a float phase times a float magnitude.
#pragma once

#include <stdint.h>

namespace vantorel::test {

uint32_t mpfrSinBits(double x);
uint32_t mpfrCosBits(double x);
uint32_t mpfrAtan2Bits(float y, float x);
// cos(phase) * mag or sin(phase) * mag, finite phase, mag finite or infinite (a product
// 0 * inf is reported as the x86 default NaN 0xFFC00000).
uint32_t mpfrCosTimesBits(float phase, float mag);
uint32_t mpfrSinTimesBits(float phase, float mag);

// |approx - f| / |f| for f = sin(x), cos(x) or atan2(y, x), to 2 significant digits.
double mpfrSinRelError(double x, double approx);
double mpfrCosRelError(double x, double approx);
double mpfrAtan2RelError(float y, float x, double approx);
// The same for sin and cos of a float phase of any size.
double mpfrSinOfFloatRelError(float phase, double approx);
double mpfrCosOfFloatRelError(float phase, double approx);

}  // namespace vantorel::test
