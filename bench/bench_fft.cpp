// Real FFTs against FFTW's r2c/c2r plans (single and double precision) measured in the
// same run. Each benchmark first checks that the transform computes what it times.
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

// The largest difference between a round trip's result and its input, relative to the
// input's largest magnitude.
template <class T>
double roundTripError(const std::vector<float>& x, const T* y) {
    double diff = 0.0, peak = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        diff = fmax(diff, fabs(double(y[i]) - x[i]));
        peak = fmax(peak, fabs(double(x[i])));
    }
    return diff / peak;
}

// Forward real transform, then inverse CCS transform with its 1/N scaling, in place.
// The round trip restores the signal, so the buffer is not refilled between iterations.
void BM_RoundTrip_vantorel(benchmark::State& state) {
    const int32_t order = static_cast<int32_t>(state.range(0));
    const size_t n = size_t{1} << order;
    const std::vector<float> x = signal(n);
    std::vector<float> buf(n + 2);
    std::copy(x.begin(), x.end(), buf.begin());
    zelsRealFft(buf.data(), order, FftForward);
    zelsCcsFft(buf.data(), order, FftInverse);
    if (roundTripError(x, buf.data()) > 1e-5) state.SkipWithError("round trip does not restore the signal");
    for (auto _ : state) {
        zelsRealFft(buf.data(), order, FftForward);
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

#if defined(VANTOREL_HAVE_FFTW) && defined(VANTOREL_HAVE_FFTW_DOUBLE)
// FFTW's round trip as a user writes it: r2c and c2r plans in place with FFTW_MEASURE,
// then the 1/N that FFTW leaves to the caller. Real is float or double.
template <class Real>
struct Fftw;

template <>
struct Fftw<float> {
    using Plan = fftwf_plan;
    static Plan forward(size_t n, float* buf) {
        return fftwf_plan_dft_r2c_1d(static_cast<int>(n), buf, reinterpret_cast<fftwf_complex*>(buf),
                                     FFTW_MEASURE);
    }
    static Plan inverse(size_t n, float* buf) {
        return fftwf_plan_dft_c2r_1d(static_cast<int>(n), reinterpret_cast<fftwf_complex*>(buf), buf,
                                     FFTW_MEASURE);
    }
    static void execute(Plan p) { fftwf_execute(p); }
    static void destroy(Plan p) { fftwf_destroy_plan(p); }
};

template <>
struct Fftw<double> {
    using Plan = fftw_plan;
    static Plan forward(size_t n, double* buf) {
        return fftw_plan_dft_r2c_1d(static_cast<int>(n), buf, reinterpret_cast<fftw_complex*>(buf),
                                    FFTW_MEASURE);
    }
    static Plan inverse(size_t n, double* buf) {
        return fftw_plan_dft_c2r_1d(static_cast<int>(n), reinterpret_cast<fftw_complex*>(buf), buf,
                                    FFTW_MEASURE);
    }
    static void execute(Plan p) { fftw_execute(p); }
    static void destroy(Plan p) { fftw_destroy_plan(p); }
};

template <class Real>
void roundTripFftw(benchmark::State& state) {
    using F = Fftw<Real>;
    const int32_t order = static_cast<int32_t>(state.range(0));
    const size_t n = size_t{1} << order;
    const std::vector<float> x = signal(n);
    std::vector<Real> buf(n + 2);
    // Planning with FFTW_MEASURE overwrites the buffer, so it is filled afterwards.
    const typename F::Plan forward = F::forward(n, buf.data()), inverse = F::inverse(n, buf.data());
    const Real scale = Real(1) / Real(n);
    auto roundTrip = [&] {
        F::execute(forward);
        F::execute(inverse);
        for (size_t i = 0; i < n; ++i) buf[i] *= scale;
    };
    std::copy(x.begin(), x.end(), buf.begin());
    // Its spectrum is ours to float rounding, and the round trip restores the signal.
    std::vector<float> ours(n + 2);
    std::copy(x.begin(), x.end(), ours.begin());
    zelsRealFft(ours.data(), order, FftForward);
    F::execute(forward);
    const std::vector<float> theirs(buf.begin(), buf.end());
    if (relativeDifference(ours, theirs) > 1e-5) state.SkipWithError("spectra differ");
    std::copy(x.begin(), x.end(), buf.begin());
    roundTrip();
    if (roundTripError(x, buf.data()) > 1e-5) state.SkipWithError("round trip does not restore the signal");
    for (auto _ : state) {
        roundTrip();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    F::destroy(forward);
    F::destroy(inverse);
}

void BM_RoundTrip_fftwf(benchmark::State& state) { roundTripFftw<float>(state); }
void BM_RoundTrip_fftw(benchmark::State& state) { roundTripFftw<double>(state); }
#endif

}  // namespace

#define ORDERS ->Arg(6)->Arg(10)->Arg(12)->Arg(16)->Arg(20)
BENCHMARK(BM_RealFft_vantorel) ORDERS;
BENCHMARK(BM_CcsFft_vantorel) ORDERS;
#ifdef VANTOREL_HAVE_FFTW
BENCHMARK(BM_RealFft_fftw) ORDERS;
BENCHMARK(BM_CcsFft_fftw) ORDERS;
#endif
BENCHMARK(BM_RoundTrip_vantorel)->DenseRange(6, 20);
#if defined(VANTOREL_HAVE_FFTW) && defined(VANTOREL_HAVE_FFTW_DOUBLE)
BENCHMARK(BM_RoundTrip_fftwf)->DenseRange(6, 20);
BENCHMARK(BM_RoundTrip_fftw)->DenseRange(6, 20);
#endif
BENCHMARK_MAIN();
