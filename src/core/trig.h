// Sine, cosine and two-argument arctangent rounded correctly to float, the same bits on
// every build: plain double and integer arithmetic only, no C library function.
#pragma once

#include <stdint.h>

namespace vantorel {

// Bit patterns of the floats nearest to sin(x) and cos(x), for a double x with
// |x| <= 0.8 (a little beyond pi/4).
uint32_t sinRoundedBits(double x);
uint32_t cosRoundedBits(double x);

// Bit pattern of the float nearest to atan2(y, x), the angle of the point (x, y) in
// -pi..pi, for y and x that are not NaN. Zeros and infinities follow C99: atan2(+-0, x)
// is +-0 for x > 0 or x = +0 and +-pi (the float nearest to it) for x < 0 or x = -0,
// atan2(+-inf, +-inf) is +-pi/4 or +-3pi/4.
uint32_t atan2RoundedBits(float y, float x);

// Bit patterns of the floats nearest to cos(phase)*mag and sin(phase)*mag, with the exact
// cosine and sine of the float phase (reduced exactly, however large), for a finite phase
// and a magnitude that is not NaN. sin(+-0)*inf gives the x86 default NaN 0xFFC00000.
struct CartesianBits {
    uint32_t re;
    uint32_t im;
};
CartesianBits polarToCartesianBits(float mag, float phase);

// The double evaluations of the fast paths and the relative error that the rounding test
// allows them. The proven errors are smaller: sinFast and cosFast within 3 ulp of double
// for |x| <= 0.8 (the polynomials), 4 ulp with an argument that is the double nearest to
// the exact one; atan2Fast within 12 ulp (the ratio, the reduction, the polynomial, the
// table entry, the final sums); sinCosFast within 8 ulp, the Cartesian products one
// rounding more.
// The allowance is a little larger, so that forming y -+ e cannot carry an end past a
// float rounding boundary.
constexpr double kSinCosFastBound = 0x1p-49;
constexpr double kAtanFastBound = 0x1p-48;
constexpr double kPolarFastBound = 0x1p-48;
double sinFast(double x);
double cosFast(double x);
double atan2Fast(float y, float x);
// sin(phase) and cos(phase) in double for a finite float phase, within 8 ulp of double.
void sinCosFast(float phase, double& sine, double& cosine);

// |phase| = (4k + quadrant) pi/2 + hi + lo, |hi + lo| <= pi/4 (up to the rounding of pi/4 to
// float), for a finite phase; hi + lo within 2^-100 relative of the exact remainder.
struct HalfPiRemainder {
    int quadrant;
    double hi;
    double lo;
};
HalfPiRemainder reduceHalfPi(float phase);

}  // namespace vantorel
