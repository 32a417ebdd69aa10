// Reference transforms for the FFT suites, in long double or double (see FftReal).
#include "fftref.h"

#include <float.h>
#include <math.h>

#include <cmath>

namespace vantorel::test {

namespace {

constexpr long double kTwoPi = 6.283185307179586476925286766559L;

// Where long double is a software format (the 128-bit one of arm64), the references run
// in double: its error (about 1e-15 at 2^22 points) stays far below a float's, and
// the large transforms finish in seconds rather than minutes.
#if LDBL_MANT_DIG > 64
using FftReal = double;
#else
using FftReal = long double;
#endif

// Working value of both transforms; inputs are converted to FftReal on entry and results widened
// to LongComplex on return.
struct FftComplex {
    FftReal re, im;
};

}  // namespace

// Sums the definition directly in n * n steps, so n need not be a power of two. A positive sign
// uses the factors exp(-2*pi*i*m*k/n), any other sign their conjugates. Neither direction divides
// by n.
std::vector<LongComplex> directDft(const std::vector<LongComplex>& x, int sign) {
    const size_t n = x.size();
    std::vector<FftComplex> w(n), in(n);
    for (size_t m = 0; m < n; ++m) {
        const FftReal angle =
            static_cast<FftReal>(kTwoPi) * static_cast<FftReal>(m) / static_cast<FftReal>(n);
        w[m] = {std::cos(angle), sign > 0 ? -std::sin(angle) : std::sin(angle)};
        in[m] = {static_cast<FftReal>(x[m].re), static_cast<FftReal>(x[m].im)};
    }
    std::vector<LongComplex> out(n);
    for (size_t k = 0; k < n; ++k) {
        FftComplex sum = {0, 0};
        for (size_t m = 0; m < n; ++m) {
            // The factor depends only on m * k modulo n, so n stored values suffice: for n = 8, m
            // = 3 and k = 5 the product 15 selects w[7].
            const FftComplex& r = w[(m * k) % n];
            sum.re += in[m].re * r.re - in[m].im * r.im;
            sum.im += in[m].re * r.im + in[m].im * r.re;
        }
        out[k] = {sum.re, sum.im};
    }
    return out;
}

// Radix-2 transform with the sign convention and missing scaling of directDft, in n log n steps. n
// must be a power of two, since both the bit reversal and the halving passes rely on it.
std::vector<LongComplex> referenceFft(const std::vector<LongComplex>& x, int sign) {
    const size_t n = x.size();
    std::vector<FftComplex> a(n);
    size_t bitsCount = 0;
    while ((size_t{1} << bitsCount) < n) ++bitsCount;
    for (size_t i = 0; i < n; ++i) {
        size_t r = 0;
        // Reverses the index bits so that the passes below can work in place and end in natural
        // order: for n = 8, i = 3 (011) goes to 6 (110).
        for (size_t b = 0; b < bitsCount; ++b) r |= ((i >> b) & 1) << (bitsCount - 1 - b);
        a[r] = {static_cast<FftReal>(x[i].re), static_cast<FftReal>(x[i].im)};
    }
    std::vector<FftComplex> w(n / 2 + 1);
    for (size_t m = 0; m < w.size(); ++m) {
        // Each factor is computed from its own angle rather than by repeated multiplication, so
        // rounding errors do not build up along the table.
        const FftReal angle =
            static_cast<FftReal>(kTwoPi) * static_cast<FftReal>(m) / static_cast<FftReal>(n);
        w[m] = {std::cos(angle), sign > 0 ? -std::sin(angle) : std::sin(angle)};
    }
    for (size_t len = 2; len <= n; len *= 2) {
        // One table serves every pass by striding: with n = 16 and len = 8, k = 3 reads w[6],
        // whose angle 6/16 of a turn equals 3/8.
        const size_t half = len / 2, step = n / len;
        for (size_t first = 0; first < n; first += len) {
            for (size_t k = 0; k < half; ++k) {
                const FftComplex& r = w[k * step];
                const FftComplex& b = a[first + k + half];
                const FftComplex t = {r.re * b.re - r.im * b.im, r.re * b.im + r.im * b.re};
                // Copied, not referenced, because the next line overwrites this element while the
                // second output still needs its old value.
                const FftComplex u = a[first + k];
                a[first + k] = {u.re + t.re, u.im + t.im};
                a[first + k + half] = {u.re - t.re, u.im - t.im};
            }
        }
    }
    std::vector<LongComplex> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = {a[i].re, a[i].im};
    return out;
}

std::vector<LongComplex> fromReal(const float* x, size_t n) {
    std::vector<LongComplex> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = {x[i], 0.0L};
    return out;
}

// Rebuilds all n bins from the n + 2 packed floats by conjugate symmetry. n must be 1 or even.
std::vector<LongComplex> fromCcs(const float* ccs, size_t n) {
    std::vector<LongComplex> out(n);
    out[0] = {ccs[0], 0.0L};
    // Stops short of the middle bin: for n = 8, k = 1..3 fills bins 1..3 and 7..5, and bin 4 is
    // taken from ccs[8] below.
    for (size_t k = 1; k < n - k; ++k) {
        out[k] = {ccs[2 * k], ccs[2 * k + 1]};
        out[n - k] = {ccs[2 * k], -static_cast<long double>(ccs[2 * k + 1])};
    }
    if (n > 1) out[n / 2] = {ccs[n], 0.0L};
    return out;
}

// Root of the summed squared error over the summed squared reference: ref {3, 4} and got {3, 4.5}
// give sqrt(0.25 / 25) = 0.1. For an all-zero reference it returns the root of the summed squared
// error, avoiding a division by zero.
double rmsRelativeError(const float* got, const std::vector<long double>& ref) {
    long double err = 0.0L, norm = 0.0L;
    for (size_t i = 0; i < ref.size(); ++i) {
        const long double d = got[i] - ref[i];
        err += d * d;
        norm += ref[i] * ref[i];
    }
    return norm == 0.0L ? static_cast<double>(sqrtl(err)) : static_cast<double>(sqrtl(err / norm));
}

std::vector<long double> ccsOf(const std::vector<LongComplex>& spectrum) {
    const size_t n = spectrum.size();
    std::vector<long double> out(n + 2);
    for (size_t k = 0; k <= n / 2; ++k) {
        out[2 * k] = spectrum[k].re;
        // The first and middle bins of a real signal's spectrum are real, so their imaginary parts
        // are set to exact zeros instead of carrying rounding residue.
        out[2 * k + 1] = (k == 0 || 2 * k == n) ? 0.0L : spectrum[k].im;
    }
    // A single point has no separate middle bin, so only the one pair is kept.
    if (n == 1) out.resize(2);
    return out;
}

std::vector<long double> realPartsOf(const std::vector<LongComplex>& signal) {
    std::vector<long double> out(signal.size());
    for (size_t i = 0; i < signal.size(); ++i) out[i] = signal[i].re;
    return out;
}

}  // namespace vantorel::test
