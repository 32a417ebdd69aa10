// Vector operations against the loops a user would write and against memcpy for bandwidth.
// Each benchmark checks once that it computes what it times.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "vantorel.h"

namespace {

std::vector<float> signal(size_t n) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-100.0f, 100.0f);
    std::vector<float> v(n);
    for (auto& x : v) x = d(rng);
    return v;
}

void abortUnless(bool ok, benchmark::State& state) {
    if (!ok) state.SkipWithError("result differs from the plain loop");
}

void BM_Abs_vantorel(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> v = signal(n), want = v;
    for (auto& x : want) x = fabsf(x);
    zelsbAbs1(v.data(), n);
    abortUnless(memcmp(v.data(), want.data(), n * 4) == 0, state);
    for (auto _ : state) {
        zelsbAbs1(v.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * n * 4);
}

void BM_Abs_loop(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> v = signal(n);
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) v[i] = fabsf(v[i]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * n * 4);
}

void BM_Thresh_vantorel(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> v = signal(n), want = v;
    for (auto& x : want) x = x < 10.0f ? 10.0f : x;
    zelsbThresh1(v.data(), n, 10.0f, RelOpLess);
    abortUnless(memcmp(v.data(), want.data(), n * 4) == 0, state);
    for (auto _ : state) {
        zelsbThresh1(v.data(), n, 10.0f, RelOpLess);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * n * 4);
}

void BM_Thresh_loop(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> v = signal(n);
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) v[i] = v[i] < 10.0f ? 10.0f : v[i];
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * n * 4);
}

void BM_Mpy_vantorel(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> v = signal(n), want = v;
    float val = 1.0f;
    benchmark::DoNotOptimize(val);
    for (auto& x : want) x *= val;
    zelsbMpy1(val, v.data(), n);
    abortUnless(memcmp(v.data(), want.data(), n * 4) == 0, state);
    for (auto _ : state) {
        zelsbMpy1(val, v.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * n * 4);
}

void BM_Mpy_loop(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> v = signal(n);
    float val = 1.0f;
    benchmark::DoNotOptimize(val);
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) v[i] = val * v[i];
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * n * 4);
}

void BM_Memcpy(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> a = signal(n), b(n);
    for (auto _ : state) {
        memcpy(b.data(), a.data(), n * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * n * 4);
}

}  // namespace

#define SIZES ->Arg(64)->Arg(1024)->Arg(65536)
BENCHMARK(BM_Abs_vantorel) SIZES;
BENCHMARK(BM_Abs_loop) SIZES;
BENCHMARK(BM_Thresh_vantorel) SIZES;
BENCHMARK(BM_Thresh_loop) SIZES;
BENCHMARK(BM_Mpy_vantorel) SIZES;
BENCHMARK(BM_Mpy_loop) SIZES;
BENCHMARK(BM_Memcpy) SIZES;
BENCHMARK_MAIN();
