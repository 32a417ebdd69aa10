// Single-rate FIR filtering against the convolution loops a user would write: one that
// accumulates in double and one that accumulates in float. Arguments: taps, block length.
// Each benchmark checks once that its outputs are close to the double loop's.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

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

// The rows of the benchmark table: 4096 input samples, multi-rate Args {U, D, taps} and
// single-rate Args {taps}. Each checks what it times before timing it: multi-rate bit for
// bit against the polyphase loop (whose sums run in the same order), single-rate close to a
// long double convolution.
constexpr int32_t kTableSamples = 4096;

struct TableCase {
    int32_t U, D, N, L;  // L periods: L*D inputs, L*U outputs
    std::vector<float> taps, padded;
    TableCase(int32_t U_, int32_t D_, int32_t N_)
        : U(U_),
          D(D_),
          N(N_),
          L(kTableSamples / D_),
          taps(signal(N_, 1)),
          padded(N_ - 1 + kTableSamples, 0.0f) {
        const std::vector<float> x = signal(kTableSamples, 2);
        for (int32_t n = 0; n < kTableSamples; ++n) padded[N - 1 + n] = x[n];
    }
    const float* input() const { return padded.data() + N - 1; }
    size_t outputs() const { return static_cast<size_t>(L) * U; }
};

// The polyphase loop a user would write: output i at grid point i*D from branch i*D mod U.
void polyphaseLoop(const TableCase& c, float* y) {
    const float* x = c.input();
    const float* t = c.taps.data();
    for (size_t i = 0; i < c.outputs(); ++i) {
        const int64_t g = static_cast<int64_t>(i) * c.D, q = g / c.U, u = g % c.U;
        double acc = 0.0;
        for (int64_t k = 0; u + k * c.U < c.N; ++k) acc += static_cast<double>(t[u + k * c.U]) * x[q - k];
        y[i] = static_cast<float>(acc);
    }
}

// The filter set up on c's taps with a zero history, and its block run once.
struct Filter {
    std::vector<float> taps, line;
    FirTapState tap;
    FirDelayState dly;
    Filter(const TableCase& c, bool multi) : taps(c.taps), line(c.N) {
        zelsFirlInit(taps.data(), c.N, &tap);
        if (multi) {
            tap.multiRate = 1;
            tap.upFactor = c.U;
            tap.downFactor = c.D;
        }
        zelsFirlInitDlyl(&tap, line.data(), &dly);
    }
    void run(const TableCase& c, float* y) {
        zelsFirlSetDlyl(&tap, nullptr, &dly);
        zelsbFirl(&tap, &dly, c.input(), y, tap.multiRate ? c.L : kTableSamples);
    }
};

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * 4) == 0;
}

// The convolution loop a user would write, accumulating in double.
void convolutionLoop(const TableCase& c, float* y) {
    const float* x = c.input();
    const float* t = c.taps.data();
    for (int32_t n = 0; n < kTableSamples; ++n) {
        double acc = 0.0;
        for (int32_t k = 0; k < c.N; ++k) acc += static_cast<double>(t[k]) * x[n - k];
        y[n] = static_cast<float>(acc);
    }
}

// Every single-rate output within a float rounding plus a double sum's error of the exact sum.
bool nearConvolution(const TableCase& c, const std::vector<float>& y) {
    const float* x = c.input();
    for (int32_t n = 0; n < kTableSamples; ++n) {
        long double exact = 0, magnitude = 0;
        for (int32_t k = 0; k < c.N; ++k) {
            exact += static_cast<long double>(c.taps[k]) * x[n - k];
            magnitude += fabsl(static_cast<long double>(c.taps[k]) * x[n - k]);
        }
        if (!(fabsl(y[n] - exact) <= ldexpl(fabsl(exact), -24) + c.N * ldexpl(magnitude, -51))) return false;
    }
    return true;
}

template <class Body>
void timeLoop(benchmark::State& state, std::vector<float>& y, Body body) {
    for (auto _ : state) {
        body();
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTableSamples);
}

TableCase multiCase(benchmark::State& state) {
    return TableCase(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
                     static_cast<int32_t>(state.range(2)));
}

void BM_FirMulti_vantorel(benchmark::State& state) {
    const TableCase c = multiCase(state);
    Filter f(c, true);
    std::vector<float> y(c.outputs()), want(c.outputs());
    f.run(c, y.data());
    polyphaseLoop(c, want.data());
    if (!sameBits(y, want)) return state.SkipWithError("outputs differ from the polyphase loop");
    timeLoop(state, y, [&] { f.run(c, y.data()); });
}

void BM_FirMulti_loop(benchmark::State& state) {
    const TableCase c = multiCase(state);
    Filter f(c, true);
    std::vector<float> y(c.outputs()), want(c.outputs());
    polyphaseLoop(c, y.data());
    f.run(c, want.data());
    if (!sameBits(y, want)) return state.SkipWithError("outputs differ from the library");
    timeLoop(state, y, [&] { polyphaseLoop(c, y.data()); });
}

void BM_FirSingle_vantorel(benchmark::State& state) {
    const TableCase c(1, 1, static_cast<int32_t>(state.range(0)));
    Filter f(c, false);
    std::vector<float> y(kTableSamples);
    f.run(c, y.data());
    if (!nearConvolution(c, y)) return state.SkipWithError("outputs off the exact convolution");
    timeLoop(state, y, [&] { f.run(c, y.data()); });
}

void BM_FirSingle_loop(benchmark::State& state) {
    const TableCase c(1, 1, static_cast<int32_t>(state.range(0)));
    std::vector<float> y(kTableSamples);
    convolutionLoop(c, y.data());
    if (!nearConvolution(c, y)) return state.SkipWithError("outputs off the exact convolution");
    timeLoop(state, y, [&] { convolutionLoop(c, y.data()); });
}

void multiArgs(benchmark::internal::Benchmark* b) {
    for (const auto& a : {std::vector<int64_t>{3, 2, 64}, {160, 147, 1024}, {1, 2, 32}, {2, 1, 32}})
        b->Args(a);
}

void singleArgs(benchmark::internal::Benchmark* b) {
    for (int64_t taps : {16, 64, 256}) b->Args({taps});
}

BENCHMARK(BM_FirMulti_vantorel)->Apply(multiArgs);
BENCHMARK(BM_FirMulti_loop)->Apply(multiArgs);
BENCHMARK(BM_FirSingle_vantorel)->Apply(singleArgs);
BENCHMARK(BM_FirSingle_loop)->Apply(singleArgs);

}  // namespace

BENCHMARK_MAIN();
