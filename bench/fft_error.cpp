// Accuracy of the forward real FFT beside FFTW single precision: both transform the same
// float signal, and each spectrum's rms error is taken against FFTW's long-double transform
// of it, relative to the reference spectrum's rms.
//   fft_error FIRST LAST   prints "order ours fftwf" per order
#include <fftw3.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <vector>

#include "vantorel.h"

namespace {

struct Reference {
    std::vector<long double> re, im;
};

Reference longDoubleSpectrum(const std::vector<float>& x) {
    const int n = static_cast<int>(x.size());
    long double* in = fftwl_alloc_real(n);
    fftwl_complex* out = fftwl_alloc_complex(n / 2 + 1);
    fftwl_plan plan = fftwl_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    for (int i = 0; i < n; ++i) in[i] = x[i];
    fftwl_execute(plan);
    Reference r;
    for (int k = 0; k <= n / 2; ++k) {
        r.re.push_back(out[k][0]);
        r.im.push_back(out[k][1]);
    }
    fftwl_destroy_plan(plan);
    fftwl_free(in);
    fftwl_free(out);
    return r;
}

// sqrt(sum |X - R|^2 / sum |R|^2) over the bins 0..N/2, X given as interleaved floats.
double relativeRms(const float* X, const Reference& r) {
    long double err = 0, ref = 0;
    for (size_t k = 0; k < r.re.size(); ++k) {
        const long double dr = X[2 * k] - r.re[k], di = X[2 * k + 1] - r.im[k];
        err += dr * dr + di * di;
        ref += r.re[k] * r.re[k] + r.im[k] * r.im[k];
    }
    return static_cast<double>(sqrtl(err / ref));
}

double fftwfError(const std::vector<float>& x, const Reference& r) {
    const int n = static_cast<int>(x.size());
    float* in = fftwf_alloc_real(n);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    for (int i = 0; i < n; ++i) in[i] = x[i];
    fftwf_execute(plan);
    const double e = relativeRms(reinterpret_cast<const float*>(out), r);
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
    return e;
}

double oursError(const std::vector<float>& x, const Reference& r, int order) {
    std::vector<float> buf(x.begin(), x.end());
    buf.resize(x.size() + 2);
    zelsRealFft(buf.data(), order, FftForward);
    return relativeRms(buf.data(), r);
}

}  // namespace

int main(int argc, char** argv) {
    const int first = argc > 1 ? atoi(argv[1]) : 6, last = argc > 2 ? atoi(argv[2]) : 20;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (int order = first; order <= last; ++order) {
        std::vector<float> x(size_t{1} << order);
        for (auto& v : x) v = d(rng);
        const Reference r = longDoubleSpectrum(x);
        printf("%d %.3e %.3e\n", order, oursError(x, r, order), fftwfError(x, r));
    }
    return 0;
}
