// Test support for the IIR suites: random stable filters in the caller's
// coefficient layouts, reference filters in long double, and block splits.
#pragma once

#include <stdint.h>

#include <random>
#include <vector>

namespace vantorel::test {

// b0..bN, a0..aN of a random stable filter of order N: poles of radius at most
// 0.85, numerator drawn at random, everything scaled so that a0 is not 1.
std::vector<float> randomDirectFilter(int order, std::mt19937& rng);

// Six floats per section, b0 b1 b2 a0 a1 a2: each section with a conjugate
// pole pair of radius at most 0.9, b0 away from zero and a0 not 1.
std::vector<float> randomBiquadCascade(int numQuads, std::mt19937& rng);

// The difference equation a0 y[n] = sum bk x[n-k] - sum_{i>=1} ai y[n-i], in long double.
std::vector<long double> referenceDirect(const std::vector<float>& taps, int order,
                                         const std::vector<float>& x);

// Each section's own difference equation in turn, in long double.
std::vector<long double> referenceBiquads(const std::vector<float>& taps, int numQuads,
                                          const std::vector<float>& x);

// max |y[n] - ref[n]| over max |ref[n]|.
double relativeError(const std::vector<float>& y, const std::vector<long double>& ref);

// Random block sizes (zeros and ones among them) that add up to `total`.
std::vector<int32_t> randomSplit(int32_t total, std::mt19937& rng);

// Float rounding bound that the filters are held to against the references:
// 2^-15 of the largest output (a few hundred float ulps of accumulated state error).
constexpr double kReferenceTolerance = 1.0 / 32768;

}  // namespace vantorel::test
