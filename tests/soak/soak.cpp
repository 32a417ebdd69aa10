// Streaming soak through the public interface: long signals through IIR objects (real and
// complex), FIR filters (single-rate and multi-rate) and up-/down-sampling, fed in random
// block sizes and compared sample for sample with one call over the whole signal; then FFT
// round trips of random orders with the tables freed and rebuilt in between.
// Usage: soak [samples per family, default 2000000] [seed, default 1]. Exit 0 when all holds.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "vantorel.h"

namespace {

int failures = 0;

void fail(const char* family, const char* what, int64_t at) {
    if (++failures <= 20) printf("  %s: %s at sample %lld\n", family, what, static_cast<long long>(at));
}

uint32_t bitsOf(float f) {
    uint32_t b;
    memcpy(&b, &f, 4);
    return b;
}

// |a - b| in units in the last place of max(|b|, 1): the signals are of order 1, so this
// measures a difference against the signal's scale, also where the signal crosses zero.
double scaledUlps(float a, float b) {
    const double scale = std::max(fabs(static_cast<double>(b)), 1.0);
    int exponent;
    frexp(scale, &exponent);
    return fabs(static_cast<double>(a) - b) / ldexp(1.0, exponent - 24);
}

std::vector<float> randomSignal(int64_t n, std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x) v = u(rng);
    return x;
}

// Block sizes: mostly short and medium, now and then long; `even` keeps them even.
class Blocks {
  public:
    Blocks(std::mt19937& rng, bool even) : rng_(rng), even_(even) {}
    int32_t next(int64_t left) {
        const uint32_t kind = rng_() % 8;
        int64_t n = kind < 4 ? 1 + rng_() % 8 : kind < 7 ? 1 + rng_() % 512 : 1 + rng_() % 65536;
        if (even_) n = std::max<int64_t>(2, n & ~int64_t{1});
        ++count_;
        return static_cast<int32_t>(std::min(n, left));
    }
    int64_t count() const { return count_; }

  private:
    std::mt19937& rng_;
    bool even_;
    int64_t count_ = 0;
};

struct Tally {
    int64_t samples = 0, differing = 0;
    double worstUlps = 0.0;
};

// Compares a block's outputs with the one-call outputs: bit for bit when maxUlps is 0,
// otherwise within maxUlps units of the signal's scale.
void compare(const char* family, const float* got, const float* want, int64_t n, int64_t at, double maxUlps,
             Tally* t) {
    for (int64_t i = 0; i < n; ++i) {
        if (bitsOf(got[i]) == bitsOf(want[i])) continue;
        ++t->differing;
        const double d = scaledUlps(got[i], want[i]);
        t->worstUlps = std::max(t->worstUlps, d);
        if (!(d <= maxUlps))
            fail(family, maxUlps > 0 ? "differs by more than the bound" : "differs from one call", at + i);
    }
    t->samples += n;
}

void report(const char* family, const Tally& t, int64_t blocks) {
    printf("%-38s %11lld values compared %7lld blocks %9lld differing (worst %.2f ulp)\n", family,
           static_cast<long long>(t.samples), static_cast<long long>(blocks),
           static_cast<long long>(t.differing), t.worstUlps);
}

// A stable direct-form filter of order 4 (two pole pairs of radius 0.9 and 0.7) and a
// three-section biquad cascade, in the set-up layouts; a0 is not 1 so that both normalise.
const float kDirect[10] = {0.05f, 0.1f, 0.2f, 0.1f, 0.05f, 2.0f, -2.3f, 1.6f, -0.6f, 0.1f};
const float kBiquads[18] = {0.5f, 0.3f,  0.1f, 2.0f,  -1.6f, 0.9f, 1.0f, -0.4f, 0.2f,
                            1.0f, -0.5f, 0.3f, -0.7f, 0.2f,  0.1f, 1.5f, 0.6f,  0.4f};
const float kOrder1[4] = {0.3f, 0.2f, 1.0f, -0.8f};

using RealSetUp = void (*)(int32_t, const float*, int32_t, IirState*);

// One filter object on the whole signal, another fed in blocks.
void iirReal(const char* family, RealSetUp setUp, const float* taps, int32_t size,
             const std::vector<float>& x, bool evenBlocks, double maxUlps, std::mt19937& rng) {
    const int64_t n = static_cast<int64_t>(x.size());
    IirState whole{}, blocked{};
    setUp(IirTypeDirect, taps, size, &whole);
    setUp(IirTypeDirect, taps, size, &blocked);
    std::vector<float> want(x.size()), got(65536);
    zelsbIir(&whole, x.data(), want.data(), static_cast<int32_t>(n));
    Blocks blocks(rng, evenBlocks);
    Tally t;
    for (int64_t at = 0; at < n;) {
        const int32_t len = blocks.next(n - at);
        zelsbIir(&blocked, x.data() + at, got.data(), len);
        compare(family, got.data(), want.data() + at, len, at, maxUlps, &t);
        at += len;
    }
    zelIirFree(&whole);
    zelIirFree(&blocked);
    report(family, t, blocks.count());
}

void iirComplex(const char* family, RealSetUp setUp, const float* taps, int32_t size,
                const std::vector<ComplexFloat>& x, bool evenBlocks, double maxUlps, std::mt19937& rng) {
    const int64_t n = static_cast<int64_t>(x.size());
    IirState whole{}, blocked{};
    setUp(IirTypeDirect, taps, size, &whole);
    setUp(IirTypeDirect, taps, size, &blocked);
    std::vector<ComplexFloat> want(x.size()), got(65536);
    zelcsbIir(&whole, x.data(), want.data(), static_cast<int32_t>(n));
    Blocks blocks(rng, evenBlocks);
    Tally t;
    for (int64_t at = 0; at < n;) {
        const int32_t len = blocks.next(n - at);
        zelcsbIir(&blocked, x.data() + at, got.data(), len);
        compare(family, &got[0].re, &want[static_cast<size_t>(at)].re, 2 * int64_t{len}, 2 * at, maxUlps, &t);
        at += len;
    }
    zelIirFree(&whole);
    zelIirFree(&blocked);
    report(family, t, blocks.count());
}

// A FIR tap state with its delay line, single-rate or multi-rate (U, D), from zero history.
struct Fir {
    std::vector<float> taps, line;
    FirTapState tap{};
    FirDelayState dly{};
    Fir(const std::vector<float>& t, int32_t U, int32_t D, int32_t upPhase, int32_t downPhase) : taps(t) {
        zelsFirlInit(taps.data(), static_cast<int32_t>(taps.size()), &tap);
        if (U != 1 || D != 1) {
            tap.upFactor = U, tap.downFactor = D, tap.upPhase = upPhase, tap.downPhase = downPhase;
            tap.multiRate = 1;
        }
        line.resize(taps.size());
        zelsFirlInitDlyl(&tap, line.data(), &dly);
        zelsFirlSetDlyl(&tap, nullptr, &dly);
    }
};

// numIters blocks: U outputs from D inputs each (1 and 1 single-rate).
void fir(const char* family, int32_t tapsLen, int32_t U, int32_t D, int64_t samples, double maxUlps,
         std::mt19937& rng) {
    const std::vector<float> taps = randomSignal(tapsLen, rng);
    const int64_t iters = samples / std::max(U, D);
    const std::vector<float> x = randomSignal(iters * D, rng);
    Fir whole(taps, U, D, U / 2, D - 1), blocked(taps, U, D, U / 2, D - 1);
    std::vector<float> want(static_cast<size_t>(iters * U)), got(static_cast<size_t>(65536 * int64_t{U}));
    zelsbFirl(&whole.tap, &whole.dly, x.data(), want.data(), static_cast<int32_t>(iters));
    Blocks blocks(rng, false);
    Tally t;
    for (int64_t at = 0; at < iters;) {
        const int32_t len = blocks.next(iters - at);
        zelsbFirl(&blocked.tap, &blocked.dly, x.data() + at * D, got.data(), len);
        compare(family, got.data(), want.data() + at * U, int64_t{len} * U, at * U, maxUlps, &t);
        at += len;
    }
    report(family, t, blocks.count());
}

void upSampling(int64_t samples, std::mt19937& rng) {
    const int32_t factor = 3, phase = 2;
    const int64_t n = samples / factor;
    const std::vector<float> x = randomSignal(n, rng);
    std::vector<float> want(static_cast<size_t>(n * factor)), got(static_cast<size_t>(65536 * factor));
    int32_t wantLen = 0, len = 0;
    zelsUpSample(x.data(), static_cast<int32_t>(n), want.data(), &wantLen, factor, &phase);
    if (wantLen != n * factor) fail("up-sampling", "wrong output count", 0);
    Blocks blocks(rng, false);
    Tally t;
    for (int64_t at = 0; at < n;) {
        const int32_t srcLen = blocks.next(n - at);
        zelsUpSample(x.data() + at, srcLen, got.data(), &len, factor, &phase);
        if (len != srcLen * factor) fail("up-sampling", "wrong output count", at);
        compare("up-sampling by 3", got.data(), want.data() + at * factor, len, at * factor, 0, &t);
        at += srcLen;
    }
    report("up-sampling by 3", t, blocks.count());
}

void downSampling(int64_t samples, std::mt19937& rng) {
    const int32_t factor = 5;
    const std::vector<float> x = randomSignal(samples, rng);
    std::vector<float> want(x.size()), got(65536);
    int32_t wantLen = 0, len = 0, wholePhase = 3, phase = 3;
    zelsDownSample(x.data(), static_cast<int32_t>(samples), want.data(), &wantLen, factor, &wholePhase);
    Blocks blocks(rng, false);
    Tally t;
    int64_t out = 0;
    for (int64_t at = 0; at < samples;) {
        const int32_t srcLen = blocks.next(samples - at);
        zelsDownSample(x.data() + at, srcLen, got.data(), &len, factor, &phase);
        if (out + len > wantLen) {
            fail("down-sampling", "more outputs than one call", at);
            break;
        }
        compare("down-sampling by 5", got.data(), want.data() + out, len, out, 0, &t);
        out += len;
        at += srcLen;
    }
    if (out != wantLen || phase != wholePhase)
        fail("down-sampling", "count or phase differs from one call", out);
    report("down-sampling by 5", t, blocks.count());
}

// Forward real transform, inverse CCS transform, back to the signal within a bound that
// grows with the order; the forward transform repeated on tables freed and rebuilt gives
// the same bits.
void fftRoundTrips(int64_t samples, std::mt19937& rng) {
    int64_t done = 0, trips = 0, rebuilt = 0;
    double worst = 0.0;
    std::vector<float> x, spectrum, again;
    while (done < samples) {
        const int32_t order = 1 + static_cast<int32_t>(rng() % 16);
        const int64_t N = int64_t{1} << order;
        x = randomSignal(N, rng);
        x.resize(static_cast<size_t>(N + 2));
        spectrum = x;
        zelsRealFft(spectrum.data(), order, FftForward);
        std::vector<float> back = spectrum;
        zelsCcsFft(back.data(), order, FftInverse);
        double err = 0.0;
        for (int64_t i = 0; i < N; ++i) err = std::max(err, fabs(static_cast<double>(back[i]) - x[i]));
        worst = std::max(worst, err);
        if (err > 1e-6 * (order + 1)) fail("FFT round trip", "error above bound", done);
        if (rng() % 3 == 0) {
            zelsRealFft(nullptr, order, FftFreeTables);
            zelsCcsFft(nullptr, order, FftFreeTables);
            again = x;
            zelsRealFft(again.data(), order, FftForward);
            if (memcmp(again.data(), spectrum.data(), static_cast<size_t>(N + 2) * 4) != 0)
                fail("FFT round trip", "rebuilt tables change the spectrum", done);
            ++rebuilt;
        }
        done += N;
        ++trips;
    }
    printf("%-38s %11lld values transformed %4lld trips %6lld rebuilt (worst error %.3g)\n",
           "FFT round trips, orders 1-16", static_cast<long long>(done), static_cast<long long>(trips),
           static_cast<long long>(rebuilt), worst);
}

}  // namespace

int main(int argc, char** argv) {
    const int64_t samples = argc > 1 ? atoll(argv[1]) : 2000000;
    const uint32_t seed = argc > 2 ? static_cast<uint32_t>(atoi(argv[2])) : 1u;
    if (samples < 1 || samples > INT32_MAX) {
        printf("samples must lie in 1..%d\n", INT32_MAX);
        return 2;
    }
    std::mt19937 rng(seed);
    printf("soak: %lld samples per family, seed %u\n", static_cast<long long>(samples), seed);
    {
        const std::vector<float> x = randomSignal(samples, rng);
        // Two samples per step from order 2 on: even blocks keep the steps of one call.
        iirReal("IIR real, order 4, even blocks", zelsIirInit, kDirect, 4, x, true, 0, rng);
        iirReal("IIR real, 3 biquads, even blocks", zelsIirInitBq, kBiquads, 3, x, true, 0, rng);
        iirReal("IIR real, order 1, any blocks", zelsIirInit, kOrder1, 1, x, false, 0, rng);
        iirReal("IIR real, order 4, any blocks", zelsIirInit, kDirect, 4, x, false, 64, rng);
    }
    {
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        std::vector<ComplexFloat> z(static_cast<size_t>(samples));
        for (ComplexFloat& v : z) v = {u(rng), u(rng)};
        iirComplex("IIR complex, order 4, even blocks", zelcsIirInit, kDirect, 4, z, true, 0, rng);
        iirComplex("IIR complex, 3 biquads, even blocks", zelcsIirInitBq, kBiquads, 3, z, true, 0, rng);
        iirComplex("IIR complex, 3 biquads, any blocks", zelcsIirInitBq, kBiquads, 3, z, false, 64, rng);
    }
    // Single-rate sums reaching into the delay line go one product at a time, the others in
    // pairs, so a block split may move an output by one unit; multi-rate sums never change.
    fir("FIR single-rate, 31 taps", 31, 1, 1, samples, 1, rng);
    fir("FIR multi-rate, 37 taps, up 3, down 2", 37, 3, 2, samples, 0, rng);
    fir("FIR decimating, 24 taps, down 4", 24, 1, 4, samples, 0, rng);
    upSampling(samples, rng);
    downSampling(samples, rng);
    fftRoundTrips(samples, rng);
    printf("soak: %s\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}
