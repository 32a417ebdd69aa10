// The C++ interface of vantorel.hpp against the C calls it makes, both on the static library
// in one program: the same kernels, so any difference is the cost of the interface (its
// span checks, the error guard). Each benchmark first checks that both give the same bits,
// then times batches of C calls and batches of C++ calls in turn on the same buffers and
// reports the medians of both and of their ratio (counters c_ns, cpp_ns, ratio), so that a
// change in the machine's load meets both alike.
#include <benchmark/benchmark.h>
#include <string.h>

#include <algorithm>
#include <chrono>

#include <random>
#include <vector>

#include "vantorel.hpp"

namespace {

std::vector<float> signal(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x) v = u(rng);
    return x;
}

bool same(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && memcmp(a.data(), b.data(), 4 * a.size()) == 0;
}

// Four sections of a low-pass cascade.
const std::vector<float> kSections = {
    0.0201f, 0.0402f, 0.0201f, 1, -1.5610f, 0.6414f, 0.0201f, 0.0402f, 0.0201f, 1, -1.4590f, 0.5120f,
    0.0201f, 0.0402f, 0.0201f, 1, -1.3800f, 0.4200f, 0.0201f, 0.0402f, 0.0201f, 1, -1.3300f, 0.3700f};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Batches of `batch` calls of each, the one that goes first changing every iteration.
template <class C, class Cpp>
void timePair(benchmark::State& state, int batch, C&& cCall, Cpp&& cppCall) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> cTimes, cppTimes, ratios;
    bool cFirst = true;
    auto timeBatch = [batch](auto& call) {
        const auto t0 = Clock::now();
        for (int i = 0; i < batch; ++i) call();
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / batch;
    };
    for (auto _ : state) {
        double c, cpp;
        if (cFirst) {
            c = timeBatch(cCall);
            cpp = timeBatch(cppCall);
        } else {
            cpp = timeBatch(cppCall);
            c = timeBatch(cCall);
        }
        cFirst = !cFirst;
        cTimes.push_back(c);
        cppTimes.push_back(cpp);
        ratios.push_back(cpp / c);
    }
    state.counters["c_ns"] = median(cTimes);
    state.counters["cpp_ns"] = median(cppTimes);
    state.counters["ratio"] = median(ratios);
}

int batchFor(int64_t n) { return n >= 1024 ? 8 : 256; }

void BM_Abs(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> x = signal(n, 1), y = x;
    zelsbAbs1(x.data(), n);
    vantorel::abs(y);
    if (!same(x, y)) state.SkipWithError("vantorel::abs differs from zelsbAbs1");
    timePair(
        state, batchFor(n),
        [&] {
            zelsbAbs1(x.data(), n);
            benchmark::DoNotOptimize(x.data());
        },
        [&] {
            vantorel::abs(x);
            benchmark::DoNotOptimize(x.data());
        });
}
BENCHMARK(BM_Abs)->Arg(1)->Arg(64)->Arg(4096);

void BM_Biquad(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> x = signal(n, 2);
    std::vector<float> taps = kSections, line(8), y(n), y2(n);
    IirTapState tap;
    IirDelayState dly;
    zelsIirlInitBq(IirTypeDirect, taps.data(), 4, &tap);
    zelsIirlInitDlyl(&tap, line.data(), &dly);
    vantorel::BiquadCascade cascade(kSections);
    zelsbIirl(&tap, &dly, x.data(), y.data(), n);
    cascade.filter(x, y2);
    if (!same(y, y2)) state.SkipWithError("vantorel::BiquadCascade differs from zelsbIirl");
    timePair(
        state, batchFor(n),
        [&] {
            zelsbIirl(&tap, &dly, x.data(), y.data(), n);
            benchmark::DoNotOptimize(y.data());
        },
        [&] {
            cascade.filter(x, y);
            benchmark::DoNotOptimize(y.data());
        });
}
BENCHMARK(BM_Biquad)->Arg(64)->Arg(4096);

void BM_IirObject(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> x = signal(n, 3);
    std::vector<float> y(n), y2(n);
    IirState st{};
    zelsIirInitBq(IirTypeDirect, kSections.data(), 4, &st);
    auto object = vantorel::IirObject<float>::biquads(kSections);
    zelsbIir(&st, x.data(), y.data(), n);
    object.filter(x, y2);
    if (!same(y, y2)) state.SkipWithError("vantorel::IirObject differs from zelsbIir");
    timePair(
        state, batchFor(n),
        [&] {
            zelsbIir(&st, x.data(), y.data(), n);
            benchmark::DoNotOptimize(y.data());
        },
        [&] {
            object.filter(x, y);
            benchmark::DoNotOptimize(y.data());
        });
    zelIirFree(&st);
}
BENCHMARK(BM_IirObject)->Arg(64)->Arg(4096);

void BM_Fir(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> x = signal(n, 4), taps0 = signal(32, 5);
    std::vector<float> taps = taps0, line(32), y(n), y2(n);
    FirTapState tap;
    FirDelayState dly;
    zelsFirlInit(taps.data(), 32, &tap);
    zelsFirlInitDlyl(&tap, line.data(), &dly);
    zelsFirlSetDlyl(&tap, nullptr, &dly);
    vantorel::FirFilter fir(taps0);
    zelsbFirl(&tap, &dly, x.data(), y.data(), n);
    fir.filter(x, y2);
    if (!same(y, y2)) state.SkipWithError("vantorel::FirFilter differs from zelsbFirl");
    timePair(
        state, batchFor(n),
        [&] {
            zelsbFirl(&tap, &dly, x.data(), y.data(), n);
            benchmark::DoNotOptimize(y.data());
        },
        [&] {
            fir.filter(x, y);
            benchmark::DoNotOptimize(y.data());
        });
}
BENCHMARK(BM_Fir)->Arg(64)->Arg(4096);

// A forward and an inverse transform of 2^order samples.
void BM_Fft(benchmark::State& state) {
    const int32_t order = static_cast<int32_t>(state.range(0)), N = 1 << order;
    std::vector<float> x = signal(N + 2, 6), y = x;
    vantorel::Fft fft(order);
    zelsRealFft(x.data(), order, FftForward);
    zelsCcsFft(x.data(), order, FftInverse);
    fft.forward(y);
    fft.inverse(y);
    if (!same(x, y)) state.SkipWithError("vantorel::Fft differs from zelsRealFft and zelsCcsFft");
    timePair(
        state, batchFor(N),
        [&] {
            zelsRealFft(x.data(), order, FftForward);
            zelsCcsFft(x.data(), order, FftInverse);
            benchmark::DoNotOptimize(x.data());
        },
        [&] {
            fft.forward(x);
            fft.inverse(x);
            benchmark::DoNotOptimize(x.data());
        });
}
BENCHMARK(BM_Fft)->Arg(6)->Arg(12);

}  // namespace

BENCHMARK_MAIN();
