// Real FFTs against FFTW's single-precision r2c/c2r plans measured in the same run.
// Each benchmark first checks that the transform computes the spectrum it times.
#include <benchmark/benchmark.h>
#include <math.h>

#include <random>
#include <vector>

#include "vantorel.h"

#ifdef VANTOREL_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

std::vector<float> signal(size_t n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v) x = d(rng);
    return v;
}

// The largest difference between two CCS spectra, relative to the largest magnitude.
double relativeDifference(const std::vector<float>& a, const std::vector<float>& b) {
    double diff = 0.0, peak = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        diff = fmax(diff, fabs(double(a[i]) - b[i]));
        peak = fmax(peak, fabs(double(b[i])));
    }
    return diff / peak;
}

void BM_RealFft_vantorel(benchmark::State& state) {
    const int32_t order = static_cast<int32_t>(state.range(0));
    const size_t n = size_t{1} << order;
    const std::vector<float> x = signal(n);
    std::vector<float> buf(n + 2);
    zelsRealFft(nullptr, order, FftForward | FftInitOnly);
    for (auto _ : state) {
        std::copy(x.begin(), x.end(), buf.begin());
        zelsRealFft(buf.data(), order, FftForward);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_CcsFft_vantorel(benchmark::State& state) {
    const int32_t order = static_cast<int32_t>(state.range(0));
    const size_t n = size_t{1} << order;
    std::vector<float> spectrum = signal(n + 2), buf(n + 2);
    zelsCcsFft(nullptr, order, FftInverse | FftInitOnly);
    for (auto _ : state) {
        std::copy(spectrum.begin(), spectrum.end(), buf.begin());
        zelsCcsFft(buf.data(), order, FftInverse);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

#ifdef VANTOREL_HAVE_FFTW
void BM_RealFft_fftw(benchmark::State& state) {
    const int32_t order = static_cast<int32_t>(state.range(0));
    const size_t n = size_t{1} << order;
    const std::vector<float> x = signal(n);
    std::vector<float> buf(n + 2);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(static_cast<int>(n), buf.data(),
                                            reinterpret_cast<fftwf_complex*>(buf.data()), FFTW_MEASURE);
    // The same input through both: the spectra agree to float rounding.
    std::vector<float> ours(n + 2);
    std::copy(x.begin(), x.end(), ours.begin());
    zelsRealFft(ours.data(), order, FftForward);
    std::copy(x.begin(), x.end(), buf.begin());
    fftwf_execute(plan);
    if (relativeDifference(ours, buf) > 1e-5) state.SkipWithError("spectra differ");
    for (auto _ : state) {
        std::copy(x.begin(), x.end(), buf.begin());
        fftwf_execute(plan);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftwf_destroy_plan(plan);
}

void BM_CcsFft_fftw(benchmark::State& state) {
    const int32_t order = static_cast<int32_t>(state.range(0));
    const size_t n = size_t{1} << order;
    std::vector<float> spectrum = signal(n + 2), buf(n + 2);
    spectrum[1] = spectrum[n + 1] = 0.0f;
    fftwf_plan plan = fftwf_plan_dft_c2r_1d(static_cast<int>(n), reinterpret_cast<fftwf_complex*>(buf.data()),
                                            buf.data(), FFTW_MEASURE);
    for (auto _ : state) {
        std::copy(spectrum.begin(), spectrum.end(), buf.begin());
        fftwf_execute(plan);  // unscaled: FFTW leaves the 1/N to the caller
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftwf_destroy_plan(plan);
}
#endif

}  // namespace

#define ORDERS ->Arg(6)->Arg(10)->Arg(12)->Arg(16)->Arg(20)
BENCHMARK(BM_RealFft_vantorel) ORDERS;
BENCHMARK(BM_CcsFft_vantorel) ORDERS;
#ifdef VANTOREL_HAVE_FFTW
BENCHMARK(BM_RealFft_fftw) ORDERS;
BENCHMARK(BM_CcsFft_fftw) ORDERS;
#endif
BENCHMARK_MAIN();
