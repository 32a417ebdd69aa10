// Single-rate FIR filtering against the convolution loops a user would write: one that
// accumulates in double and one that accumulates in float. Arguments: taps, block length.
// Each benchmark checks once that its outputs are close to the double loop's.
#include <benchmark/benchmark.h>
#include <math.h>

#include <random>
#include <vector>

#include "vantorel.h"

namespace {

std::vector<float> signal(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v) x = d(rng);
    return v;
}

// The block with N - 1 zero samples in front, as a loop over a flat buffer needs it.
struct Case {
    int32_t N, L;
    std::vector<float> taps, padded;
    explicit Case(benchmark::State& state)
        : N(static_cast<int32_t>(state.range(0))),
          L(static_cast<int32_t>(state.range(1))),
          taps(signal(N, 1)),
          padded(N - 1 + L, 0.0f) {
        const std::vector<float> x = signal(L, 2);
        for (int32_t n = 0; n < L; ++n) padded[N - 1 + n] = x[n];
    }
    const float* input() const { return padded.data() + N - 1; }
};

void convolveDouble(const Case& c, float* y) {
    const float* x = c.input();
    for (int32_t n = 0; n < c.L; ++n) {
        double acc = 0.0;
        for (int32_t k = 0; k < c.N; ++k) acc += static_cast<double>(c.taps[k]) * x[n - k];
        y[n] = static_cast<float>(acc);
    }
}

void convolveFloat(const Case& c, float* y) {
    const float* x = c.input();
    for (int32_t n = 0; n < c.L; ++n) {
        float acc = 0.0f;
        for (int32_t k = 0; k < c.N; ++k) acc += c.taps[k] * x[n - k];
        y[n] = acc;
    }
}

void checkClose(const std::vector<float>& got, const Case& c, benchmark::State& state) {
    std::vector<float> want(c.L);
    convolveDouble(c, want.data());
    for (int32_t n = 0; n < c.L; ++n)
        if (!(fabsf(got[n] - want[n]) <= 1e-5f * (1.0f + fabsf(want[n]))))
            return state.SkipWithError("result differs from the double loop");
}

void BM_Fir_vantorel(benchmark::State& state) {
    const Case c(state);
    std::vector<float> taps = c.taps, line(c.N), y(c.L);
    FirTapState tap;
    FirDelayState dly;
    zelsFirlInit(taps.data(), c.N, &tap);
    zelsFirlInitDlyl(&tap, line.data(), &dly);
    zelsFirlSetDlyl(&tap, nullptr, &dly);
    zelsbFirl(&tap, &dly, c.input(), y.data(), c.L);
    checkClose(y, c, state);
    for (auto _ : state) {
        zelsFirlSetDlyl(&tap, nullptr, &dly);
        zelsbFirl(&tap, &dly, c.input(), y.data(), c.L);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * c.L);
}

void BM_Fir_loopDouble(benchmark::State& state) {
    const Case c(state);
    std::vector<float> y(c.L);
    for (auto _ : state) {
        convolveDouble(c, y.data());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * c.L);
}

void BM_Fir_loopFloat(benchmark::State& state) {
    const Case c(state);
    std::vector<float> y(c.L);
    convolveFloat(c, y.data());
    checkClose(y, c, state);
    for (auto _ : state) {
        convolveFloat(c, y.data());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * c.L);
}

// Output i at grid point i*D of the U-times finer grid: the sum over the inputs that land on it.
void multiRateByLoop(const Case& c, int32_t U, int32_t D, std::vector<float>& y) {
    const float* x = c.input();
    for (size_t i = 0; i < y.size(); ++i) {
        const int64_t g = static_cast<int64_t>(i) * D, q = g / U, u = g % U;
        double acc = 0.0;
        for (int64_t k = 0; u + k * U < c.N; ++k) acc += static_cast<double>(c.taps[u + k * U]) * x[q - k];
        y[i] = static_cast<float>(acc);
    }
}

// Decimation by 2 (and interpolation by 2): multi-rate filtering against the loop that
// computes only the kept outputs (every input of the up-sampled signal a zero but one in U).
void multiRate(benchmark::State& state, int32_t U, int32_t D) {
    const Case c(state);
    std::vector<float> taps = c.taps, line((c.N + U - 1) / U), y(c.L / D * U);
    FirTapState tap;
    FirDelayState dly;
    zelsFirlInit(taps.data(), c.N, &tap);
    tap.multiRate = 1;
    tap.upFactor = U;
    tap.downFactor = D;
    zelsFirlInitDlyl(&tap, line.data(), &dly);
    zelsFirlSetDlyl(&tap, nullptr, &dly);
    zelsbFirl(&tap, &dly, c.input(), y.data(), c.L / D);
    std::vector<float> want(y.size());
    multiRateByLoop(c, U, D, want);
    for (size_t i = 0; i < y.size(); ++i)
        if (!(fabsf(y[i] - want[i]) <= 1e-5f * (1.0f + fabsf(want[i]))))
            return state.SkipWithError("result differs from the double loop");
    for (auto _ : state) {
        zelsFirlSetDlyl(&tap, nullptr, &dly);
        zelsbFirl(&tap, &dly, c.input(), y.data(), c.L / D);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * c.L);
}

void multiRateLoop(benchmark::State& state, int32_t U, int32_t D) {
    const Case c(state);
    std::vector<float> y(c.L / D * U);
    for (auto _ : state) {
        multiRateByLoop(c, U, D, y);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * c.L);
}

void BM_FirDecimate2_vantorel(benchmark::State& s) { multiRate(s, 1, 2); }
void BM_FirDecimate2_loopDouble(benchmark::State& s) { multiRateLoop(s, 1, 2); }
void BM_FirInterpolate2_vantorel(benchmark::State& s) { multiRate(s, 2, 1); }
void BM_FirInterpolate2_loopDouble(benchmark::State& s) { multiRateLoop(s, 2, 1); }

void firArgs(benchmark::internal::Benchmark* b) {
    for (int64_t taps : {8, 32, 128})
        for (int64_t len : {256, 4096}) b->Args({taps, len});
}

BENCHMARK(BM_Fir_vantorel)->Apply(firArgs);
BENCHMARK(BM_Fir_loopDouble)->Apply(firArgs);
BENCHMARK(BM_Fir_loopFloat)->Apply(firArgs);
BENCHMARK(BM_FirDecimate2_vantorel)->Args({32, 4096});
BENCHMARK(BM_FirDecimate2_loopDouble)->Args({32, 4096});
BENCHMARK(BM_FirInterpolate2_vantorel)->Args({32, 4096});
BENCHMARK(BM_FirInterpolate2_loopDouble)->Args({32, 4096});

}  // namespace

BENCHMARK_MAIN();
