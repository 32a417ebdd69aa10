// Eight threads calling the library at the same time, each on records and buffers of its own,
// sharing one read-only FIR tap state, one read-only IIR tap state and FFT tables made
// beforehand with FftInitOnly. Built with -fsanitize=thread: any data race is reported.
// A ninth thread meanwhile makes failing calls in error mode 1, swapping the handler as it
// goes (vantorel_embed.h): no race, every failure reported once, and the others' results
// untouched by the failures stored meanwhile. Afterwards every thread's work is repeated
// on one thread and must give the same bits. Exit 0 when all holds.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "vantorel.h"
#include "vantorel_embed.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 200;
constexpr int32_t kLen = 1024;
constexpr int32_t kMaxOrder = 12;

// Read by every thread, written only before they start.
float sharedFirTaps[33];
FirTapState sharedFir;
float sharedIirTaps[8] = {0.2f, 0.3f, 0.1f, 0.05f, 1.0f, -0.5f, 0.2f, -0.05f};
IirTapState sharedIir;

struct Work {
    std::vector<float> samples, out, scratch;
    std::vector<ComplexFloat> z, w;
    uint32_t digest = 0;

    explicit Work(uint32_t seed)
        : samples(kLen), out(4 * kLen), scratch((1 << kMaxOrder) + 2), z(kLen), w(kLen) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> u(0.1f, 2.0f);
        for (float& v : samples) v = u(rng);
        for (ComplexFloat& c : z) c = {u(rng), u(rng)};
    }
    void fold(const float* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            uint32_t b;
            memcpy(&b, p + i, 4);
            digest = (digest ^ b) * 16777619u;
        }
    }
};

// One thread's calls: every family, on its own records; transforms only of prepared orders.
void run(Work& k, int id) {
    float firLine[33];
    FirDelayState firDelay;
    zelsFirlInitDlyl(&sharedFir, firLine, &firDelay);
    zelsFirlSetDlyl(&sharedFir, nullptr, &firDelay);
    float iirLine[3];
    IirDelayState iirDelay;
    zelsIirlInitDlyl(&sharedIir, iirLine, &iirDelay);

    for (int round = 0; round < kRounds; ++round) {
        const int32_t n = 64 + (round * 37 + id * 11) % (kLen - 64);
        zelsbFirl(&sharedFir, &firDelay, k.samples.data(), k.out.data(), n);
        k.fold(k.out.data(), n);
        zelsbIirl(&sharedIir, &iirDelay, k.samples.data(), k.out.data(), n);
        k.fold(k.out.data(), n);

        // A private multi-rate FIR filter, set up and run.
        float taps[17], line[9];
        for (int i = 0; i < 17; ++i) taps[i] = 0.05f * static_cast<float>(i - 8 + id);
        FirTapState tap;
        FirDelayState dly;
        zelsFirlInit(taps, 17, &tap);
        tap.multiRate = 1, tap.upFactor = 2, tap.downFactor = 3, tap.upPhase = 1, tap.downPhase = 2;
        zelsFirlInitDlyl(&tap, line, &dly);
        zelsFirlSetDlyl(&tap, nullptr, &dly);
        zelsbFirl(&tap, &dly, k.samples.data(), k.out.data(), n / 3);
        k.fold(k.out.data(), 2 * (n / 3));

        // Filter objects, real and complex, set up, run and freed.
        IirState real{}, complex{};
        const float bq[6] = {1.0f, 0.5f, 0.25f, 2.0f, -0.5f, 0.125f};
        zelsIirInitBq(IirTypeDirect, bq, 1, &real);
        zelsbIir(&real, k.samples.data(), k.out.data(), n);
        k.fold(k.out.data(), n);
        zelIirFree(&real);
        zelcsIirInit(IirTypeDirect, sharedIirTaps, 3, &complex);
        zelcsbIir(&complex, k.z.data(), k.w.data(), n);
        k.fold(&k.w[0].re, 2 * static_cast<size_t>(n));
        zelIirFree(&complex);

        // Vector operations, polar conversion and resampling on private buffers.
        std::copy(k.samples.begin(), k.samples.begin() + n, k.out.begin());
        zelsbMpy1(1.5f, k.out.data(), n);
        zelsbAbs1(k.out.data(), n);
        zelsbThresh1(k.out.data(), n, 1.0f, RelOpGreater);
        zelsbSqrt1(k.out.data(), n);
        zelsbLn2(k.out.data(), k.out.data() + kLen, n);
        k.fold(k.out.data(), 2 * kLen);
        zelcbCartToPolar(k.z.data(), k.out.data(), k.out.data() + kLen, n);
        zelcbPolarToCart(k.out.data(), k.out.data() + kLen, k.w.data(), n);
        k.fold(&k.w[0].re, 2 * static_cast<size_t>(n));
        int32_t outLen = 0, phase = 1;
        zelsUpSample(k.samples.data(), n, k.out.data(), &outLen, 3, &phase);
        k.fold(k.out.data(), outLen);
        zelsDownSample(k.samples.data(), n, k.out.data(), &outLen, 4, &phase);
        k.fold(k.out.data(), outLen);

        // Transforms of orders whose tables exist.
        const int32_t order = 1 + (round + id) % kMaxOrder;
        const int32_t N = 1 << order;
        std::copy(k.samples.begin(), k.samples.begin() + std::min(N, kLen), k.scratch.begin());
        zelsRealFft(k.scratch.data(), order, FftForward);
        k.fold(k.scratch.data(), N + 2);
        zelsCcsFft(k.scratch.data(), order, FftInverse);
        k.fold(k.scratch.data(), N);
    }
}

constexpr int kFailingCalls = 4000;
std::atomic<int> reportsSeen{0};

int32_t countReport(int32_t status, const char*, const char*, const char*, int32_t) {
    reportsSeen.fetch_add(1, std::memory_order_relaxed);
    return status;
}
int32_t countReportToo(int32_t status, const char* fn, const char* message, const char* unit, int32_t line) {
    return countReport(status, fn, message, unit, line);
}

// Calls that fail their first check, one report each, with the handler swapped between them.
void fail() {
    float v[4] = {1, 2, 3, 4};
    for (int i = 0; i < kFailingCalls; ++i) {
        zelSetErrorHandler(i % 2 ? countReport : countReportToo);
        if (i % 4 == 0) zelsbAbs1(v, 0);
        if (i % 4 == 1) zelsbIir(nullptr, v, v, 4);
        if (i % 4 == 2) zelsRealFft(v, -1, FftForward);
        if (i % 4 == 3) zelsIirlInit(IirTypeDirect, nullptr, 1, nullptr);
    }
}

}  // namespace

int main() {
    for (int i = 0; i < 33; ++i) sharedFirTaps[i] = 0.01f * static_cast<float>((i * 7) % 13 - 6);
    zelsFirlInit(sharedFirTaps, 33, &sharedFir);
    zelsIirlInit(IirTypeDirect, sharedIirTaps, 3, &sharedIir);
    for (int32_t order = 1; order <= kMaxOrder; ++order) {
        zelsRealFft(nullptr, order, FftInitOnly);
        zelsCcsFft(nullptr, order, FftInitOnly);
    }

    std::vector<Work> parallel, serial;
    for (int t = 0; t < kThreads; ++t) {
        parallel.emplace_back(100u + static_cast<uint32_t>(t));
        serial.emplace_back(100u + static_cast<uint32_t>(t));
    }
    zelSetErrorMode(1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(run, std::ref(parallel[t]), t);
    threads.emplace_back(fail);
    for (std::thread& th : threads) th.join();
    if (reportsSeen.load() != kFailingCalls || zelGetErrorStatus() != StatusBadArgument) {
        printf("tsan_threads: %d reports of %d failing calls\n", reportsSeen.load(), kFailingCalls);
        return 1;
    }
    for (int t = 0; t < kThreads; ++t) run(serial[t], t);

    int differing = 0;
    for (int t = 0; t < kThreads; ++t) differing += parallel[t].digest != serial[t].digest;
    printf("tsan_threads: %d threads x %d rounds, %d differ from one thread\n", kThreads, kRounds, differing);
    return differing ? 1 : 0;
}
