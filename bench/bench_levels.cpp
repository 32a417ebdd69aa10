// Each family's rows of the table with its AVX2 and its AVX-512 kernels forced in turn, in one
// program, so that the gain of the AVX-512 level is a ratio of the same run:
//   build/bench/bin/bench_levels --benchmark_repetitions=5   (arg 0: AVX2, arg 1: AVX-512)
// Linked against the static library, whose kernel choice it forces; outputs of both levels are
// checked to be the same bits before anything is timed.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <random>
#include <vector>

#include "core/cpu.h"
#include "fir/firkern.h"
#include "iir/iirkern.h"
#include "sampling/samplkern.h"
#include "vantorel.h"
#include "vector/rootln.h"
#include "vector/veckern.h"

using namespace vantorel;

namespace {

void forceAll(Isa isa) {
    setVecKernels(isa);
    setRootLnKernels(isa);
    setSamplingKernels(isa);
    setFirKernels(isa);
    setIirKernels(isa);
}

// n floats uniform in [lo, hi), 64-byte aligned.
struct Floats {
    Floats(size_t n, float lo, float hi, uint32_t seed)
        : n(n), v(static_cast<float*>(aligned_alloc(64, (n * 4 + 63) / 64 * 64))) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> d(lo, hi);
        for (size_t i = 0; i < n; ++i) v[i] = d(rng);
    }
    ~Floats() { free(v); }
    Floats(const Floats&) = delete;
    Floats& operator=(const Floats&) = delete;
    size_t n;
    float* v;
};

// Times body() at the level of state.range(0) after checking that both levels give the same
// bits from the same start: prepare() restores the inputs (before each timed call too where
// `everyCall`), out() is what the call writes.
void timeLevel(benchmark::State& state, const std::function<void()>& prepare,
               const std::function<void()>& body, const std::function<std::vector<float>()>& out,
               bool everyCall = true) {
    if (!cpuHasAvx512()) return state.SkipWithError("this CPU has no AVX-512 F/DQ/VL");
    std::vector<float> results[2];
    for (int level = 0; level < 2; ++level) {
        forceAll(level ? Isa::Avx512 : Isa::Avx2);
        prepare();
        body();
        results[level] = out();
    }
    if (memcmp(results[0].data(), results[1].data(), results[0].size() * 4) != 0)
        return state.SkipWithError("the two levels give different bits");
    forceAll(state.range(0) ? Isa::Avx512 : Isa::Avx2);
    for (auto _ : state) {
        if (everyCall) prepare();
        body();
        benchmark::ClobberMemory();
    }
    forceAll(bestIsa());
}

// An in-place vector operation on n elements, timed on its own results over and over (their
// values do not change its speed); args level, n.
void inPlace(benchmark::State& state, void (*op)(float*, int32_t), float lo, float hi) {
    const int32_t n = static_cast<int32_t>(state.range(1));
    Floats src(n, lo, hi, 1), v(n, lo, hi, 1);
    timeLevel(
        state, [&] { memcpy(v.v, src.v, n * 4u); }, [&] { op(v.v, n); },
        [&] { return std::vector<float>(v.v, v.v + n); }, false);
}

void BM_Abs(benchmark::State& s) {
    inPlace(
        s, [](float* v, int32_t n) { zelsbAbs1(v, n); }, -100, 100);
}
void BM_Thresh(benchmark::State& s) {
    inPlace(
        s, [](float* v, int32_t n) { zelsbThresh1(v, n, 10.0f, RelOpLess); }, -100, 100);
}
void BM_Mpy(benchmark::State& s) {
    inPlace(
        s, [](float* v, int32_t n) { zelsbMpy1(1.0f, v, n); }, -100, 100);
}
void BM_Sqrt(benchmark::State& s) {
    inPlace(
        s, [](float* v, int32_t n) { zelsbSqrt1(v, n); }, 0, 100);
}

void BM_Ln(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(1));
    Floats x(n, 0.001f, 100, 2), y(n, 0, 1, 3);
    timeLevel(
        state, [] {}, [&] { zelsbLn2(x.v, y.v, n); }, [&] { return std::vector<float>(y.v, y.v + n); });
}

// Factor 4 at 2^20 outputs (up) or inputs (down), phase 1.
void BM_UpSample(benchmark::State& state) {
    const int32_t outputs = 1 << 20, F = 4;
    Floats x(outputs / F, -1, 1, 4), y(outputs, 0, 1, 5);
    int32_t dstLen = 0, phase = 1;
    timeLevel(
        state, [&] { phase = 1; }, [&] { zelsUpSample(x.v, outputs / F, y.v, &dstLen, F, &phase); },
        [&] { return std::vector<float>(y.v, y.v + outputs); });
}

void BM_DownSample(benchmark::State& state) {
    const int32_t inputs = 1 << 20, F = 4;
    Floats x(inputs, -1, 1, 6), y(inputs / F, 0, 1, 7);
    int32_t dstLen = 0, phase = 1;
    timeLevel(
        state, [&] { phase = 1; }, [&] { zelsDownSample(x.v, inputs, y.v, &dstLen, F, &phase); },
        [&] { return std::vector<float>(y.v, y.v + inputs / F); });
}

// 4096 inputs through N taps, up by U and down by D (U = D = 1: single rate); args level, U, D, N.
void BM_Fir(benchmark::State& state) {
    const int32_t U = static_cast<int32_t>(state.range(1)), D = static_cast<int32_t>(state.range(2));
    const int32_t N = static_cast<int32_t>(state.range(3)), L = 4096 / D;
    Floats taps(N, -0.1f, 0.1f, 8), x(4096, -1, 1, 9), y(static_cast<size_t>(L) * U, 0, 1, 10);
    std::vector<float> t(taps.v, taps.v + N), line((N + U - 1) / U + 1);
    FirTapState tap;
    FirDelayState dly;
    zelsFirlInit(t.data(), N, &tap);
    if (U != 1 || D != 1) {
        tap.multiRate = 1;
        tap.upFactor = U;
        tap.downFactor = D;
    }
    zelsFirlInitDlyl(&tap, line.data(), &dly);
    timeLevel(
        state, [&] { zelsFirlSetDlyl(&tap, nullptr, &dly); }, [&] { zelsbFirl(&tap, &dly, x.v, y.v, L); },
        [&] { return std::vector<float>(y.v, y.v + static_cast<size_t>(L) * U); });
}

// 4096 samples through a cascade of range(1) sections.
void BM_Biquad(benchmark::State& state) {
    const int32_t q = static_cast<int32_t>(state.range(1)), L = 4096;
    std::vector<float> taps;
    for (int32_t s = 0; s < q; ++s) taps.insert(taps.end(), {0.2f, 0.3f, 0.2f, 1.0f, -0.6f, 0.2f});
    Floats x(L, -1, 1, 11), y(L, 0, 1, 12);
    IirState st;
    st.marker = 0;
    zelsIirInitBq(IirTypeDirect, taps.data(), q, &st);
    std::vector<float> zero(2 * q, 0.0f);
    timeLevel(
        state, [&] { memcpy(st.dlySt.delayLine, zero.data(), zero.size() * 4); },
        [&] { zelsbIir(&st, x.v, y.v, L); }, [&] { return std::vector<float>(y.v, y.v + L); });
    zelIirFree(&st);
}

void levels(benchmark::internal::Benchmark* b, const std::vector<std::vector<int64_t>>& rows) {
    for (const auto& row : rows) {
        for (int64_t level : {0, 1}) {
            std::vector<int64_t> args = {level};
            args.insert(args.end(), row.begin(), row.end());
            b->Args(args);
        }
    }
}

}  // namespace

BENCHMARK(BM_Abs)->Apply([](auto* b) { levels(b, {{1024}, {1 << 20}}); });
BENCHMARK(BM_Thresh)->Apply([](auto* b) { levels(b, {{1024}, {1 << 20}}); });
BENCHMARK(BM_Mpy)->Apply([](auto* b) { levels(b, {{1024}, {1 << 20}}); });
BENCHMARK(BM_Sqrt)->Apply([](auto* b) { levels(b, {{1024}, {65536}}); });
BENCHMARK(BM_Ln)->Apply([](auto* b) { levels(b, {{1024}, {65536}}); });
BENCHMARK(BM_UpSample)->Apply([](auto* b) { levels(b, {{}}); });
BENCHMARK(BM_DownSample)->Apply([](auto* b) { levels(b, {{}}); });
BENCHMARK(BM_Fir)->Apply([](auto* b) {
    levels(b, {{1, 1, 16}, {1, 1, 64}, {1, 1, 256}, {3, 2, 64}, {160, 147, 1024}, {1, 2, 32}, {2, 1, 32}});
});
BENCHMARK(BM_Biquad)->Apply([](auto* b) { levels(b, {{4}, {8}, {12}, {16}}); });
BENCHMARK_MAIN();
