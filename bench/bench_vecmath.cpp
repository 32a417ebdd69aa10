// Square root and logarithm of float vectors against the loops a user would write: sqrtf
// vectorised for AVX2 at -O3 (no errno, so it becomes vsqrtps), and logf. Each benchmark
// checks once that its results lie within one unit of them.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <random>
#include <vector>

#include "vantorel.h"

// sqrt_loop_avx2.cpp: v[i] = sqrtf(v[i]) compiled with -O3 -mavx2 -fno-math-errno.
void sqrtLoopAvx2(float* v, int32_t n);

namespace {

// Positive values over many octaves, so that every exponent path is taken.
std::vector<float> positiveSignal(size_t n) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<float> v(n);
    for (auto& x : v) x = ldexpf(mantissa(rng), exponent(rng));
    return v;
}

bool withinOneUnit(const std::vector<float>& got, const std::vector<float>& want) {
    for (size_t i = 0; i < got.size(); ++i) {
        int32_t a, b;
        memcpy(&a, &got[i], 4);
        memcpy(&b, &want[i], 4);
        if (a - b > 1 || b - a > 1) return false;
    }
    return true;
}

void checkOnce(bool ok, benchmark::State& state) {
    if (!ok) state.SkipWithError("result more than one unit from the plain loop");
}

// The square root runs in place; repeated roots of positive values stay positive and normal.
void BM_Sqrt_vantorel(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> v = positiveSignal(n), want = v;
    for (auto& x : want) x = sqrtf(x);
    zelsbSqrt1(v.data(), n);
    checkOnce(withinOneUnit(v, want), state);
    for (auto _ : state) {
        zelsbSqrt1(v.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Sqrt_loop(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> v = positiveSignal(n);
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) v[i] = sqrtf(v[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Sqrt_loopAvx2(benchmark::State& state) {
    if (!__builtin_cpu_supports("avx2")) return state.SkipWithError("no AVX2");
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> v = positiveSignal(n);
    for (auto _ : state) {
        sqrtLoopAvx2(v.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Ln_vantorel(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> src = positiveSignal(n);
    std::vector<float> dst(n), want(n);
    for (int32_t i = 0; i < n; ++i) want[i] = logf(src[i]);
    zelsbLn2(src.data(), dst.data(), n);
    checkOnce(withinOneUnit(dst, want), state);
    for (auto _ : state) {
        zelsbLn2(src.data(), dst.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Ln_loop(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> src = positiveSignal(n);
    std::vector<float> dst(n);
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) dst[i] = logf(src[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

#define SIZES ->Arg(64)->Arg(1024)->Arg(65536)
BENCHMARK(BM_Sqrt_vantorel) SIZES;
BENCHMARK(BM_Sqrt_loop) SIZES;
BENCHMARK(BM_Sqrt_loopAvx2) SIZES;
BENCHMARK(BM_Ln_vantorel) SIZES;
BENCHMARK(BM_Ln_loop) SIZES;
BENCHMARK_MAIN();
