// Up- and down-sampling against memcpy of the bytes they write, between 64-byte-aligned
// arrays. Each benchmark checks once that it computes what it times.
#include <benchmark/benchmark.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "vantorel.h"

void readWriteFloorAvx2(const float* src, ptrdiff_t outputs, ptrdiff_t F, float* dst);

namespace {

struct Floats {
    explicit Floats(size_t n) : v(static_cast<float*>(aligned_alloc(64, (n * 4 + 63) / 64 * 64))) {
        for (size_t i = 0; i < n; ++i) v[i] = static_cast<float>(i % 1000) + 0.5f;
    }
    ~Floats() { free(v); }
    Floats(const Floats&) = delete;
    Floats& operator=(const Floats&) = delete;
    float* v;
};

// Args: factor, outputs written; phase 1.
void BM_UpSample_vantorel(benchmark::State& state) {
    const int32_t F = static_cast<int32_t>(state.range(0)), outputs = static_cast<int32_t>(state.range(1));
    Floats src(outputs / F), dst(outputs);
    int32_t dstLen = 0, phase = 1;
    zelsUpSample(src.v, outputs / F, dst.v, &dstLen, F, &phase);
    bool ok = dstLen == outputs;
    for (int32_t i = 0; i < outputs; ++i) ok &= dst.v[i] == (i % F == 1 ? src.v[i / F] : 0.0f);
    if (!ok) state.SkipWithError("wrong samples");
    for (auto _ : state) {
        zelsUpSample(src.v, outputs / F, dst.v, &dstLen, F, &phase);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * outputs * 4);
}

// Args: factor, inputs read; the phase carries from call to call.
void BM_DownSample_vantorel(benchmark::State& state) {
    const int32_t F = static_cast<int32_t>(state.range(0)), inputs = static_cast<int32_t>(state.range(1));
    Floats src(inputs), dst(inputs / F + 1);
    int32_t dstLen = 0, phase = 1;
    zelsDownSample(src.v, inputs, dst.v, &dstLen, F, &phase);
    bool ok = dstLen == inputs / F;
    for (int32_t i = 0; i < dstLen; ++i) ok &= dst.v[i] == src.v[1 + i * F];
    if (!ok) state.SkipWithError("wrong samples");
    phase = 1;
    for (auto _ : state) {
        zelsDownSample(src.v, inputs, dst.v, &dstLen, F, &phase);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (inputs / F) * 4);
}

// The floor of down-sampling (bench/floor_avx2.cpp): args factor, inputs read, as above.
void BM_DownSampleFloor(benchmark::State& state) {
    const ptrdiff_t F = state.range(0), inputs = state.range(1);
    Floats src(inputs), dst(inputs / F);
    for (auto _ : state) {
        readWriteFloorAvx2(src.v, inputs / F, F, dst.v);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (inputs / F) * 4);
}

// memcpy of range(0) bytes between two aligned arrays.
void BM_Memcpy(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    Floats a(bytes / 4), b(bytes / 4);
    for (auto _ : state) {
        memcpy(b.v, a.v, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

}  // namespace

BENCHMARK(BM_UpSample_vantorel)->Args({4, 1 << 20})->Args({2, 4096});
BENCHMARK(BM_DownSample_vantorel)->Args({4, 1 << 20})->Args({2, 4096});
BENCHMARK(BM_DownSampleFloor)->Args({4, 1 << 20});
BENCHMARK(BM_Memcpy)->Arg(2048)->Arg(4096)->Arg(1 << 20)->Arg(4 << 20);
BENCHMARK_MAIN();
