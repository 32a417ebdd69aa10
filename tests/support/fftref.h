// Test support: discrete Fourier transforms in long double (in double where long double is
// a software format), computed directly from the definition or by a plain radix-2 FFT, as
// references for the library's transforms.
#pragma once

#include <stddef.h>

#include <vector>

namespace vantorel::test {

struct LongComplex {
    long double re, im;
};

// X[k] = sum x[m] e^(-2 pi i mk/N) for sign > 0, e^(+2 pi i mk/N) otherwise; unscaled.
std::vector<LongComplex> directDft(const std::vector<LongComplex>& x, int sign);

// The same sums by an iterative radix-2 FFT with roots from sinl/cosl; N a power of two.
std::vector<LongComplex> referenceFft(const std::vector<LongComplex>& x, int sign);

// The full spectrum of a real signal given as floats, and the full conjugate-symmetric
// spectrum that a CCS buffer of N + 2 floats describes (floats 1 and N + 1 not read).
std::vector<LongComplex> fromReal(const float* x, size_t n);
std::vector<LongComplex> fromCcs(const float* ccs, size_t n);

// sqrt(sum (got[i] - ref[i])^2 / sum ref[i]^2) over the ref.size() floats of got.
double rmsRelativeError(const float* got, const std::vector<long double>& ref);

// The N + 2 floats of the CCS layout of a spectrum, and the real parts of a signal.
std::vector<long double> ccsOf(const std::vector<LongComplex>& spectrum);
std::vector<long double> realPartsOf(const std::vector<LongComplex>& signal);

}  // namespace vantorel::test
