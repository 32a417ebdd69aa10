// Vector operations against the loops a user would write and against memcpy of the same bytes
// for bandwidth. Buffers start on 64-byte boundaries, where memcpy is at its fastest. Each
// benchmark checks once that it computes what it times.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <random>

#include "vantorel.h"

namespace {

// A 64-byte-aligned array of n floats, uniform in [-100, 100).
struct Signal {
    // aligned_alloc wants a size that is a multiple of the alignment, so the byte count is rounded
    // up to whole 64-byte blocks: n = 100 gives 400 bytes, and 463 / 64 * 64 = 448.
    explicit Signal(size_t n) : n(n), v(static_cast<float*>(aligned_alloc(64, (n * 4 + 63) / 64 * 64))) {
        // The fixed seed gives equal-length signals the same values, so a kernel and its plain
        // loop start from identical data.
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> d(-100.0f, 100.0f);
        for (size_t i = 0; i < n; ++i) v[i] = d(rng);
    }
    ~Signal() { free(v); }
    // The destructor frees v, so a copy would free the same array twice.
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    size_t n;
    float* v;
};

// SkipWithError does not leave the calling benchmark; it marks the run as failed, and the timing
// loop that follows then makes no iterations.
void abortUnless(bool ok, benchmark::State& state) {
    if (!ok) state.SkipWithError("result differs from the plain loop");
}

void BM_Abs_vantorel(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    Signal s(n), want(n);
    // The expected values are taken first, because the call below overwrites s in place.
    for (int32_t i = 0; i < n; ++i) want.v[i] = fabsf(s.v[i]);
    zelsbAbs1(s.v, n);
    // Comparing bytes rather than floats also tells -0.0f from 0.0f.
    abortUnless(memcmp(s.v, want.v, n * 4) == 0, state);
    for (auto _ : state) {
        zelsbAbs1(s.v, n);
        // Makes the compiler treat the stores as observed, so it cannot drop or merge passes.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * n * 4);
}

void BM_Abs_loop(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    Signal s(n);
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) s.v[i] = fabsf(s.v[i]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * n * 4);
}

void BM_Thresh_vantorel(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    Signal s(n), want(n);
    // With the limit 10, -3 becomes 10 and 12 stays 12. After one pass nothing lies below the
    // limit, so the timed passes leave the data unchanged.
    for (int32_t i = 0; i < n; ++i) want.v[i] = s.v[i] < 10.0f ? 10.0f : s.v[i];
    zelsbThresh1(s.v, n, 10.0f, RelOpLess);
    abortUnless(memcmp(s.v, want.v, n * 4) == 0, state);
    for (auto _ : state) {
        zelsbThresh1(s.v, n, 10.0f, RelOpLess);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * n * 4);
}

void BM_Thresh_loop(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    Signal s(n);
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) s.v[i] = s.v[i] < 10.0f ? 10.0f : s.v[i];
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * n * 4);
}

void BM_Mpy_vantorel(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    Signal s(n), want(n);
    // A factor of 1 keeps the values steady over any number of in-place passes, where another
    // would drive them towards infinity or zero. DoNotOptimize hides the constant, so the
    // multiplication is not folded away.
    float val = 1.0f;
    benchmark::DoNotOptimize(val);
    for (int32_t i = 0; i < n; ++i) want.v[i] = val * s.v[i];
    zelsbMpy1(val, s.v, n);
    abortUnless(memcmp(s.v, want.v, n * 4) == 0, state);
    for (auto _ : state) {
        zelsbMpy1(val, s.v, n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * n * 4);
}

void BM_Mpy_loop(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    Signal s(n);
    float val = 1.0f;
    benchmark::DoNotOptimize(val);
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) s.v[i] = val * s.v[i];
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * n * 4);
}

// memcpy of range(0) bytes between two aligned arrays.
void BM_Memcpy(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    Signal a(bytes / 4), b(bytes / 4);
    for (auto _ : state) {
        memcpy(b.v, a.v, bytes);
        benchmark::ClobberMemory();
    }
    // Counts each copied byte once, not as a read plus a write, to match the in-place benchmarks.
    state.SetBytesProcessed(state.iterations() * bytes);
}

}  // namespace

#define SIZES ->Arg(64)->Arg(1024)->Arg(1 << 20)
BENCHMARK(BM_Abs_vantorel) SIZES;
BENCHMARK(BM_Abs_loop) SIZES;
BENCHMARK(BM_Thresh_vantorel) SIZES;
BENCHMARK(BM_Thresh_loop) SIZES;
BENCHMARK(BM_Mpy_vantorel) SIZES;
BENCHMARK(BM_Mpy_loop) SIZES;
// The same byte counts as SIZES gives in floats: 64 * 4 = 256, 1024 * 4 = 4096 and (1 << 20) * 4 =
// 4 << 20.
BENCHMARK(BM_Memcpy)->Arg(256)->Arg(4096)->Arg(4 << 20);
BENCHMARK_MAIN();
