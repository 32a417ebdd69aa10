// The polar conversions and the FFT table build against the loops a user would write with the
// C library's sqrt, atan2, cos and sin in double. Each benchmark checks once that it computes
// what it times (the C library's results may differ in the last bit, so against a tolerance).
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdlib.h>

#include <random>
#include <vector>

#include "vantorel.h"

namespace {

constexpr int32_t kLen = 4096;

// Complex values with parts in [-100, 100), and phases in [-pi, pi) with magnitudes in [0, 100).
struct PolarData {
    PolarData() : z(kLen), mag(kLen), phase(kLen), back(kLen) {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> part(-100.0f, 100.0f), angle(-3.14159265f, 3.14159265f),
            size(0.0f, 100.0f);
        for (int32_t i = 0; i < kLen; ++i) {
            z[i] = {part(rng), part(rng)};
            mag[i] = size(rng);
            phase[i] = angle(rng);
        }
    }
    std::vector<ComplexFloat> z;
    std::vector<float> mag, phase;
    std::vector<ComplexFloat> back;
};

void cartToPolarLoop(const ComplexFloat* z, float* mag, float* phase, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const double re = z[i].re, im = z[i].im;
        mag[i] = static_cast<float>(sqrt(re * re + im * im));
        phase[i] = static_cast<float>(atan2(im, re));
    }
}

void polarToCartLoop(const float* mag, const float* phase, ComplexFloat* z, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const double m = mag[i], p = phase[i];
        z[i] = {static_cast<float>(cos(p) * m), static_cast<float>(sin(p) * m)};
    }
}

bool near(float a, float b, float scale) { return fabsf(a - b) <= 1e-6f * scale; }

void BM_CartToPolar_vantorel(benchmark::State& state) {
    PolarData d;
    std::vector<float> m(kLen), p(kLen);
    zelcbCartToPolar(d.z.data(), d.mag.data(), d.phase.data(), kLen);
    cartToPolarLoop(d.z.data(), m.data(), p.data(), kLen);
    for (int32_t i = 0; i < kLen; ++i)
        if (!near(d.mag[i], m[i], m[i]) || !near(d.phase[i], p[i], 4.0f))
            state.SkipWithError("differs from libm");
    for (auto _ : state) {
        zelcbCartToPolar(d.z.data(), d.mag.data(), d.phase.data(), kLen);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLen);
}

void BM_CartToPolar_loop(benchmark::State& state) {
    PolarData d;
    for (auto _ : state) {
        cartToPolarLoop(d.z.data(), d.mag.data(), d.phase.data(), kLen);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLen);
}

void BM_PolarToCart_vantorel(benchmark::State& state) {
    PolarData d;
    std::vector<ComplexFloat> want(kLen);
    zelcbPolarToCart(d.mag.data(), d.phase.data(), d.back.data(), kLen);
    polarToCartLoop(d.mag.data(), d.phase.data(), want.data(), kLen);
    for (int32_t i = 0; i < kLen; ++i)
        if (!near(d.back[i].re, want[i].re, 100.0f) || !near(d.back[i].im, want[i].im, 100.0f))
            state.SkipWithError("differs from libm");
    for (auto _ : state) {
        zelcbPolarToCart(d.mag.data(), d.phase.data(), d.back.data(), kLen);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLen);
}

void BM_PolarToCart_loop(benchmark::State& state) {
    PolarData d;
    for (auto _ : state) {
        polarToCartLoop(d.mag.data(), d.phase.data(), d.back.data(), kLen);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLen);
}

// Building (and releasing) every table of a real transform of 2^order samples: the twiddles
// of order - 1, the split table and the bit-reversal list.
void BM_TableBuild_vantorel(benchmark::State& state) {
    const int32_t order = static_cast<int32_t>(state.range(0));
    std::vector<float> x((size_t{1} << order) + 2, 0.0f);
    x[1] = 1.0f;
    // The spectrum of a unit impulse at sample 1 is e^(-2 pi i k/N); bin 1 is checked.
    zelsRealFft(x.data(), order, FftForward);
    const double c1 = x[2], s1 = x[3];
    if (fabs(c1 - cos(2 * M_PI / (1 << order))) > 1e-6 || fabs(s1 + sin(2 * M_PI / (1 << order))) > 1e-6)
        state.SkipWithError("wrong spectrum");
    for (auto _ : state) {
        zelsRealFft(nullptr, order, FftFreeTables);
        zelsRealFft(nullptr, order, FftInitOnly);
    }
    zelsRealFft(nullptr, order, FftFreeTables);
}

// The peer: the two quarter-wave sine tables behind them (orders order - 1 and order) with
// the C library's sin and cos, as the tables were made before.
void BM_TableBuild_libmSines(benchmark::State& state) {
    const int32_t order = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        for (int32_t n : {order - 1, order}) {
            const ptrdiff_t L = ptrdiff_t{1} << n, Q = L / 4, eighth = L / 8;
            float* s = static_cast<float*>(malloc((Q + 1) * sizeof(float)));
            const double step = 6.283185307179586476925286766559 / static_cast<double>(L);
            for (ptrdiff_t i = 0; i <= eighth; ++i) s[i] = static_cast<float>(sin(i * step));
            for (ptrdiff_t i = eighth + 1; i <= Q; ++i) s[i] = static_cast<float>(cos((Q - i) * step));
            benchmark::DoNotOptimize(s);
            benchmark::ClobberMemory();
            free(s);
        }
    }
}

}  // namespace

BENCHMARK(BM_CartToPolar_vantorel);
BENCHMARK(BM_CartToPolar_loop);
BENCHMARK(BM_PolarToCart_vantorel);
BENCHMARK(BM_PolarToCart_loop);
BENCHMARK(BM_TableBuild_vantorel)->Arg(20)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableBuild_libmSines)->Arg(20)->Arg(24)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
