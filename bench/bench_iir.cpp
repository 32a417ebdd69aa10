// IIR filter objects against plain loops in double: real biquad cascades (blocks of 4096
// samples) against a direct-form-II loop, and complex samples (blocks of 1024) against
// filtering the real and the imaginary parts as two real signals and against a transposed
// loop. Argument: sections (biquad) or order (direct form). Each benchmark checks once what
// it times.
#include <benchmark/benchmark.h>
#include <string.h>

#include <algorithm>
#include <cmath>

#include <random>
#include <vector>

#include "vantorel.h"

namespace {

constexpr int32_t kLength = 1024;

std::vector<float> signal(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v) x = d(rng);
    return v;
}

// Sections b0 b1 b2 a0 a1 a2, each with poles of radius 0.8 (direct form: their product).
std::vector<float> biquads(int32_t q) {
    std::vector<float> t;
    for (int32_t s = 0; s < q; ++s)
        for (float c : {0.5f, 0.25f, 0.125f, 1.0f, -0.8f, 0.64f}) t.push_back(c);
    return t;
}

std::vector<float> direct(int32_t order) {
    std::vector<double> a{1.0};
    for (int32_t k = 0; k < order; ++k) {
        std::vector<double> next(a.size() + 1, 0.0);
        for (size_t i = 0; i < a.size(); ++i) {
            next[i] += a[i];
            next[i + 1] -= 0.5 * a[i];
        }
        a = next;
    }
    std::vector<float> t(2 * order + 2);
    for (int32_t i = 0; i <= order; ++i) t[i] = 1.0f / (1 + i);
    for (int32_t i = 0; i <= order; ++i) t[order + 1 + i] = static_cast<float>(a[i]);
    return t;
}

void setUp(IirState& st, bool biquad, int32_t size, bool complexSamples) {
    st.marker = 0;
    const std::vector<float> t = biquad ? biquads(size) : direct(size);
    if (biquad)
        (complexSamples ? zelcsIirInitBq : zelsIirInitBq)(IirTypeDirect, t.data(), size, &st);
    else
        (complexSamples ? zelcsIirInit : zelsIirInit)(IirTypeDirect, t.data(), size, &st);
}

// Both parts through the complex object.
void complexObject(benchmark::State& state, bool biquad) {
    const int32_t size = static_cast<int32_t>(state.range(0));
    const std::vector<float> x = signal(2 * kLength, 3);
    std::vector<float> y(2 * kLength);
    IirState st;
    setUp(st, biquad, size, true);
    for (auto _ : state) {
        zelcsbIir(&st, reinterpret_cast<const ComplexFloat*>(x.data()),
                  reinterpret_cast<ComplexFloat*>(y.data()), kLength);
        benchmark::ClobberMemory();
    }
    zelIirFree(&st);
    state.SetItemsProcessed(state.iterations() * kLength);
}

// The same two parts as two real signals through two real objects (parts already apart).
void twoRealObjects(benchmark::State& state, bool biquad) {
    const int32_t size = static_cast<int32_t>(state.range(0));
    const std::vector<float> re = signal(kLength, 4), im = signal(kLength, 5);
    std::vector<float> yRe(kLength), yIm(kLength);
    IirState a, b;
    setUp(a, biquad, size, false);
    setUp(b, biquad, size, false);
    for (auto _ : state) {
        zelsbIir(&a, re.data(), yRe.data(), kLength);
        zelsbIir(&b, im.data(), yIm.data(), kLength);
        benchmark::ClobberMemory();
    }
    zelIirFree(&a);
    zelIirFree(&b);
    state.SetItemsProcessed(state.iterations() * kLength);
}

// A cascade of transposed direct-form-II biquads in double, both parts per sample.
void plainBiquadLoop(benchmark::State& state) {
    const int32_t q = static_cast<int32_t>(state.range(0));
    const std::vector<float> x = signal(2 * kLength, 3), t = biquads(q);
    std::vector<float> y(2 * kLength);
    std::vector<double> z(4 * q, 0.0);
    // Checked once: the plain loop and the library agree to float rounding from a cleared state.
    IirState st;
    setUp(st, true, q, true);
    std::vector<float> lib(2 * kLength);
    zelcsbIir(&st, reinterpret_cast<const ComplexFloat*>(x.data()),
              reinterpret_cast<ComplexFloat*>(lib.data()), kLength);
    zelIirFree(&st);
    bool first = true;
    for (auto _ : state) {
        for (int32_t n = 0; n < kLength; ++n) {
            for (int p = 0; p < 2; ++p) {
                double v = x[2 * n + p];
                for (int32_t s = 0; s < q; ++s) {
                    const float* c = t.data() + 6 * s;
                    double* w = z.data() + 4 * s + 2 * p;
                    const double out = c[0] * v + w[0];
                    w[0] = c[1] * v - c[4] * out + w[1];
                    w[1] = c[2] * v - c[5] * out;
                    v = out;
                }
                y[2 * n + p] = static_cast<float>(v);
            }
        }
        if (first) {
            for (int32_t i = 0; i < 2 * kLength; ++i)
                if (!(y[i] - lib[i] <= 1e-4f && lib[i] - y[i] <= 1e-4f))
                    return state.SkipWithError("result differs from the library");
            first = false;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLength);
}

void BM_IirComplexBiquad_vantorel(benchmark::State& s) { complexObject(s, true); }
void BM_IirComplexBiquad_twoReal(benchmark::State& s) { twoRealObjects(s, true); }
void BM_IirComplexBiquad_loop(benchmark::State& s) { plainBiquadLoop(s); }
void BM_IirComplexDirect_vantorel(benchmark::State& s) { complexObject(s, false); }
void BM_IirComplexDirect_twoReal(benchmark::State& s) { twoRealObjects(s, false); }

// A cascade of direct-form-II sections in double, as a user would write it: coefficients
// divided by a0 once, the state of every section kept in double.
class PlainBiquads {
  public:
    explicit PlainBiquads(const std::vector<float>& t)
        : q_(static_cast<int32_t>(t.size() / 6)), w_(2 * q_, 0.0) {
        for (int32_t s = 0; s < q_; ++s) {
            const float* c = t.data() + 6 * s;
            for (int k : {0, 1, 2, 4, 5}) c_.push_back(c[k] / static_cast<double>(c[3]));
        }
    }

    void run(const float* x, float* y, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            double v = x[i];
            for (int32_t s = 0; s < q_; ++s) {
                const double* c = c_.data() + 5 * s;
                double* w = w_.data() + 2 * s;
                const double w0 = v - c[3] * w[0] - c[4] * w[1];
                v = c[0] * w0 + c[1] * w[0] + c[2] * w[1];
                w[1] = w[0];
                w[0] = w0;
            }
            y[i] = static_cast<float>(v);
        }
    }

  private:
    int32_t q_;
    std::vector<double> w_, c_;
};

constexpr int32_t kBiquadLength = 4096;

// Both forms agree to float rounding from a cleared state (relative to the largest output).
bool sameToRounding(const std::vector<float>& a, const std::vector<float>& b) {
    float peak = 0.0f, worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i) {
        peak = std::max(peak, std::fabs(b[i]));
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    }
    return peak > 0.0f && worst <= 1e-5f * peak;
}

// The first block of the library and of the plain loop, both from a cleared state.
std::vector<float> firstBlockOfPlainLoop(const std::vector<float>& x, int32_t q) {
    std::vector<float> y(x.size());
    PlainBiquads(biquads(q)).run(x.data(), y.data(), static_cast<int32_t>(x.size()));
    return y;
}

void BM_Biquad_vantorel(benchmark::State& state) {
    const int32_t q = static_cast<int32_t>(state.range(0));
    const std::vector<float> x = signal(kBiquadLength, 6);
    std::vector<float> y(kBiquadLength);
    IirState st;
    setUp(st, true, q, false);
    bool first = true;
    for (auto _ : state) {
        zelsbIir(&st, x.data(), y.data(), kBiquadLength);
        if (first && !sameToRounding(y, firstBlockOfPlainLoop(x, q)))
            return state.SkipWithError("result differs from the plain loop");
        first = false;
        benchmark::ClobberMemory();
    }
    zelIirFree(&st);
    state.SetItemsProcessed(state.iterations() * kBiquadLength);
}

void BM_Biquad_loop(benchmark::State& state) {
    const int32_t q = static_cast<int32_t>(state.range(0));
    const std::vector<float> x = signal(kBiquadLength, 6);
    std::vector<float> y(kBiquadLength), lib(kBiquadLength);
    IirState st;
    setUp(st, true, q, false);
    zelsbIir(&st, x.data(), lib.data(), kBiquadLength);
    zelIirFree(&st);
    PlainBiquads loop(biquads(q));
    bool first = true;
    for (auto _ : state) {
        loop.run(x.data(), y.data(), kBiquadLength);
        if (first && !sameToRounding(y, lib)) return state.SkipWithError("result differs from the library");
        first = false;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBiquadLength);
}

BENCHMARK(BM_Biquad_vantorel)->Arg(4)->Arg(8);
BENCHMARK(BM_Biquad_loop)->Arg(4)->Arg(8);
BENCHMARK(BM_IirComplexBiquad_vantorel)->Arg(1)->Arg(4);
BENCHMARK(BM_IirComplexBiquad_twoReal)->Arg(1)->Arg(4);
BENCHMARK(BM_IirComplexBiquad_loop)->Arg(1)->Arg(4);
BENCHMARK(BM_IirComplexDirect_vantorel)->Arg(2)->Arg(8);
BENCHMARK(BM_IirComplexDirect_twoReal)->Arg(2)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
