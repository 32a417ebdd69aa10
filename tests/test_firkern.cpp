// FIR filtering kernels: every SSE2, AVX2 and AVX-512 form against the scalar reference, bit for
// bit, directly and forced through zelsbFirl, over tap counts, lengths, offsets, splits
// and special values.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "buffers.h"
#include "core/cpu.h"
#include "fir/firkern.h"
#include "recorder.h"
#include "vantorel.h"
#include "variants.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

struct Variant {
    const char* name;
    Isa isa;
    FirKernels kernels;
};

#if defined(VANTOREL_X86)
const Variant kAvx512 = {
    "avx512", Isa::Avx512, {firstStretchAvx512, pairedStretchAvx512, stridedSumsAvx512, groupSumsAvx2}};
#endif

// The fast variants this machine runs (see Avx512FormsAreTheOnesChosenHere for a visible skip).
std::vector<Variant> fastFirVariants() {
    std::vector<Variant> v;
#if defined(VANTOREL_X86)
    v.push_back({"sse2", Isa::Sse2, {firstStretchSse2, pairedStretchSse2, stridedSumsSse2, nullptr}});
    if (cpuHasAvx2())
        v.push_back(
            {"avx2", Isa::Avx2, {firstStretchAvx2, pairedStretchAvx2, stridedSumsAvx2, groupSumsAvx2}});
    if (cpuHasAvx512()) v.push_back(kAvx512);
#elif defined(VANTOREL_ARM64)
    v.push_back({"neon", Isa::Neon, {firstStretchNeon, pairedStretchNeon, stridedSumsNeon, nullptr}});
#elif defined(VANTOREL_WASM)
    v.push_back(
        {"simd128", Isa::Simd128, {firstStretchSimd128, pairedStretchSimd128, stridedSumsSimd128, nullptr}});
#endif
    return v;
}

// Data of four kinds: raw patterns (a quarter special: signed zeros, subnormals, infinities,
// NaNs with payloads); finite floats with one special pattern in every `window` + 1
// samples, so that no filter window holds two; finite floats over a wide range; and +-2^30
// beside tiny values that cancel under taps of +-1 so that any other grouping of the sums shows.
enum class Kind { Patterns, IsolatedSpecials, Floats, Cancelling };

// A finite float of random sign with magnitude in [2^-30, 2^31).
uint32_t finiteFloat(std::mt19937& rng) {
    const uint32_t exponent = 127 - 30 + rng() % 61;
    return (rng() & 0x80000000u) | exponent << 23 | (rng() & 0x7FFFFFu);
}

std::vector<uint32_t> samplesOf(Kind kind, size_t n, uint32_t seed, size_t window) {
    if (kind == Kind::Patterns) return randomPatterns(n, seed);
    std::mt19937 rng(seed);
    const std::vector<uint32_t> special = specialPatterns();
    std::vector<uint32_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        if (kind == Kind::IsolatedSpecials && i % (window + 1) == seed % (window + 1)) {
            out[i] = special[rng() % special.size()];
        } else if (kind == Kind::Cancelling) {
            const float f = rng() & 2 ? 0x1p30f : (1.0f + static_cast<float>(rng() % 8) / 8) * 0x1p-30f;
            out[i] = bits(rng() & 1 ? -f : f);
        } else {
            out[i] = finiteFloat(rng);
        }
    }
    return out;
}

// Taps to go with each kind: finite ones (signed zeros and subnormals among them) beside
// isolated specials, +-1 beside cancelling data.
std::vector<uint32_t> tapsOf(Kind kind, size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    if (kind == Kind::Patterns) return randomPatterns(n, seed);
    const uint32_t odd[] = {0x00000000u, 0x80000000u, 0x00000001u, 0x807FFFFFu};
    std::vector<uint32_t> out(n);
    for (auto& p : out) {
        if (kind == Kind::Cancelling)
            p = rng() & 1 ? 0xBF800000u : 0x3F800000u;
        else
            p = rng() % 5 == 0 ? odd[rng() % 4] : finiteFloat(rng);
    }
    return out;
}

const Kind kKinds[] = {Kind::Patterns, Kind::IsolatedSpecials, Kind::Floats, Kind::Cancelling};

// "" when got equals want bit for bit, NaN payloads included (WebAssembly aside, see
// asResult), else the first difference.
std::string difference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
    if (got.size() != want.size()) return "sizes differ";
    for (size_t i = 0; i < got.size(); ++i) {
        if (asResult(got[i]) == asResult(want[i])) continue;
        std::ostringstream s;
        s << "at " << i << " got " << std::hex << got[i] << " want " << want[i];
        return s.str();
    }
    return "";
}

// Restores the run-time choice after a test has forced a variant.
class ForcedKernels : public RecordingTest {
  protected:
    void TearDown() override {
        setFirKernels(bestIsa());
        RecordingTest::TearDown();
    }
};

}  // namespace

TEST(FirKernels, PairedStretchMatchesTheReferenceBitForBit) {
    // Every even count up to 300 (each tail of every vector step), every tap count 2..70,
    // input and output offsets 0..3, guard zones behind the outputs.
    for (const Variant& v : fastFirVariants()) {
        for (Kind kind : kKinds) {
            for (int32_t N = 2; N <= 70; ++N) {
                const std::vector<uint32_t> taps = tapsOf(kind, N, 1000 + N);
                const std::vector<uint32_t> input = samplesOf(kind, N + 300 + 3, 2000 + N, N);
                for (int32_t count = 0; count <= 300; count += 2) {
                    const size_t inOff = (N + count / 2) % 4, outOff = (N / 4 + count / 2) % 4;
                    GuardedBuffer t(N, 0), x(N - 1 + count + inOff, 0), want(count, outOff),
                        got(count, outOff);
                    t.fill(taps);
                    x.fill(input);
                    const float* x0 = x.data() + inOff + N - 1;
                    pairedStretchReference(t.data(), N, x0, want.data(), count);
                    v.kernels.pairedStretch(t.data(), N, x0, got.data(), count);
                    ASSERT_EQ(difference(got.patterns(), want.patterns()), "")
                        << v.name << " kind " << static_cast<int>(kind) << " N " << N << " count " << count;
                    ASSERT_TRUE(got.guardIntact()) << v.name << " N " << N << " count " << count;
                }
            }
        }
    }
}

TEST(FirKernels, StridedSumsMatchTheReferenceBitForBit) {
    // Polyphase branches u below and beyond N (no terms: +0.0), input steps 1..5,
    // output steps 1..4, every count up to 40 and a few longer ones.
    const struct {
        int32_t U, u, xStep, yStep;
    } rows[] = {{1, 0, 1, 1}, {1, 0, 2, 1}, {1, 0, 5, 1}, {2, 1, 1, 2},
                {3, 2, 2, 3}, {4, 0, 3, 4}, {3, 1, 1, 1}};
    // The longer counts end in every kind of tail of the two- to eight-lane blocks.
    const int32_t counts[] = {65, 100, 111, 143, 191, 255};
    for (const Variant& v : fastFirVariants()) {
        for (Kind kind : kKinds) {
            for (const auto& r : rows) {
                for (int32_t N = 1; N <= 70; ++N) {
                    const std::vector<uint32_t> taps = tapsOf(kind, N, 3000 + N);
                    const int32_t back = (N + r.U - 1) / r.U;
                    for (int32_t count = 0; count <= 46; ++count) {
                        const int32_t c = count <= 40 ? count : counts[count - 41];
                        const size_t inOff = (N + c) % 4, outOff = (c / 3) % 4;
                        const size_t outLen = c == 0 ? 0 : (c - 1) * r.yStep + 1;
                        GuardedBuffer t(N, 0), x(back + c * r.xStep + inOff, 0), want(outLen, outOff),
                            got(outLen, outOff);
                        t.fill(taps);
                        x.fill(samplesOf(kind, x.size(), 4000 + N * 50 + count, N));
                        want.fill(std::vector<uint32_t>{0x7FC0BEEFu});
                        got.fill(std::vector<uint32_t>{0x7FC0BEEFu});
                        const float* x0 = x.data() + inOff + back;
                        stridedSumsReference(t.data(), N, r.U, r.u, x0, r.xStep, want.data(), r.yStep, c);
                        v.kernels.stridedSums(t.data(), N, r.U, r.u, x0, r.xStep, got.data(), r.yStep, c);
                        ASSERT_EQ(difference(got.patterns(), want.patterns()), "")
                            << v.name << " U " << r.U << " u " << r.u << " step " << r.xStep << " N " << N
                            << " count " << c;
                        ASSERT_TRUE(got.guardIntact()) << v.name << " N " << N << " count " << c;
                    }
                }
            }
        }
    }
}

TEST(FirKernels, LongRunsOfStridedSumsMatchTheReferenceAcrossChunks) {
    // Newest samples one or two apart are summed from chunks of widened phases: runs of
    // several chunks, branches of up to 256 terms and just beyond, each a few outputs off a
    // chunk boundary.
    const struct {
        int32_t N, U, u, xStep;
    } rows[] = {{4, 1, 0, 1},   {70, 1, 0, 2},  {255, 1, 0, 1}, {256, 1, 0, 2}, {257, 1, 0, 1},
                {300, 3, 1, 2}, {768, 3, 0, 1}, {771, 3, 2, 2}, {40, 5, 4, 1}};
    for (const Variant& v : fastFirVariants()) {
        for (Kind kind : {Kind::Patterns, Kind::Cancelling}) {
            for (const auto& r : rows) {
                const int32_t back = (r.N + r.U - 1) / r.U;
                for (int32_t c : {1000, 1531, 1532, 1533, 4100}) {
                    GuardedBuffer t(r.N, 1), x(back + c * r.xStep, 2), want(c, 3), got(c, 3);
                    t.fill(tapsOf(kind, r.N, 7000 + r.N));
                    x.fill(samplesOf(kind, x.size(), 7100 + c, r.N));
                    const float* x0 = x.data() + back;
                    stridedSumsReference(t.data(), r.N, r.U, r.u, x0, r.xStep, want.data(), 1, c);
                    v.kernels.stridedSums(t.data(), r.N, r.U, r.u, x0, r.xStep, got.data(), 1, c);
                    ASSERT_EQ(difference(got.patterns(), want.patterns()), "")
                        << v.name << " N " << r.N << " step " << r.xStep << " count " << c;
                    ASSERT_TRUE(got.guardIntact()) << v.name << " N " << r.N << " count " << c;
                }
            }
        }
    }
}

TEST(FirKernels, GroupedBranchesMatchTheReferenceBitForBit) {
    // Four neighbouring branches side by side: newest samples spread over up to four inputs,
    // branches of equal and of unequal length (lanes that stop early), input steps of three
    // and more, every count up to 30 with one to four lanes in the last period, guard zones;
    // the input beginning at the oldest sample period 0 takes, or a little before it.
    const struct {
        int32_t N, U, u[4], newest[4], xStep;
    } rows[] = {{64, 8, {0, 1, 2, 3}, {0, 1, 2, 3}, 3},    {1024, 160, {0, 147, 134, 121}, {0, 0, 1, 2}, 147},
                {70, 16, {5, 1, 13, 9}, {0, 1, 1, 3}, 15}, {30, 7, {6, 2, 5, 1}, {0, 1, 1, 2}, 4},
                {20, 5, {0, 4, 3, 2}, {0, 0, 0, 0}, 3},    {9, 6, {2, 5, 1, 4}, {0, 1, 1, 2}, 5},
                {500, 4, {0, 1, 2, 3}, {0, 1, 2, 3}, 3},   {40, 12, {11, 10, 9, 0}, {0, 1, 2, 3}, 11}};
    std::vector<Variant> grouped;
    for (const Variant& v : fastFirVariants())
        if (v.kernels.groupSums != nullptr) grouped.push_back(v);
    if (grouped.empty()) GTEST_SKIP() << "no variant with grouped branches on this CPU";
    for (const Variant& v : grouped) {
        for (Kind kind : kKinds) {
            for (const auto& r : rows) {
                const std::vector<uint32_t> taps = tapsOf(kind, r.N, 9500 + r.N);
                // The input runs exactly from the oldest sample a lane needs to the newest one,
                // so that a sanitizer sees any read outside.
                int32_t back = 0;
                for (int m = 0; m < 4; ++m)
                    back = std::max(back, branchTerms(r.N, r.U, r.u[m]) - 1 - r.newest[m]);
                // With `room` more samples before the oldest one, period 0 may read into them.
                for (int32_t c = 0; c <= 30; ++c) {
                    for (int32_t room : {0, 1, 5}) {
                        const size_t outOff = (c / 2) % 4, outLen = c == 0 ? 0 : (c - 1) * r.U + 4;
                        const int32_t full = 1 + c % 4;
                        int32_t newest = r.newest[3];
                        for (int m = 0; m < 4 && c > 0; ++m)
                            newest = std::max(newest, r.newest[m] + (m < full ? c - 1 : c - 2) * r.xStep);
                        std::vector<float> x(room + back + newest + 1);
                        GuardedBuffer t(r.N, 0), want(outLen, outOff), got(outLen, outOff);
                        t.fill(taps);
                        const std::vector<uint32_t> samples = samplesOf(kind, x.size(), 9600 + c, r.N);
                        memcpy(x.data(), samples.data(), 4 * x.size());
                        want.fill(std::vector<uint32_t>{0x7FC0BEEFu});
                        got.fill(std::vector<uint32_t>{0x7FC0BEEFu});
                        const float* x0 = x.data() + room + back;
                        groupSumsReference(t.data(), r.N, r.U, r.u, r.newest, x0, room + back, r.xStep,
                                           want.data(), r.U, c, full);
                        v.kernels.groupSums(t.data(), r.N, r.U, r.u, r.newest, x0, room + back, r.xStep,
                                            got.data(), r.U, c, full);
                        ASSERT_EQ(difference(got.patterns(), want.patterns()), "")
                            << v.name << " U " << r.U << " N " << r.N << " count " << c << " kind "
                            << static_cast<int>(kind);
                        ASSERT_TRUE(got.guardIntact()) << v.name << " U " << r.U << " count " << c;
                    }
                }
            }
        }
    }
}

namespace {

struct Rates {
    int32_t U = 1, Pu = 0, D = 1, Pd = 0;
    bool multiRate = false;
};

// Filters `input` in the given blocks (numIters each) with the kernels of `isa` forced; the
// outputs and the final delay line as patterns, guard zones of both checked.
struct Filtered {
    std::vector<uint32_t> out, line;
};

Filtered filterWith(Isa isa, const std::vector<uint32_t>& taps, Rates r, const std::vector<uint32_t>& history,
                    const std::vector<uint32_t>& input, const std::vector<int32_t>& blocks) {
    setFirKernels(isa);
    const int32_t N = static_cast<int32_t>(taps.size());
    GuardedBuffer t(N, 0), line(r.multiRate ? (N + r.U - 1) / r.U : N, 1);
    t.fill(taps);
    FirTapState tap;
    FirDelayState dly;
    zelsFirlInit(t.data(), N, &tap);
    if (r.multiRate) {
        tap.multiRate = 1;
        tap.upFactor = r.U;
        tap.upPhase = r.Pu;
        tap.downFactor = r.D;
        tap.downPhase = r.Pd;
    }
    zelsFirlInitDlyl(&tap, line.data(), &dly);
    std::vector<float> h(history.size());
    if (!h.empty()) memcpy(h.data(), history.data(), h.size() * 4);
    zelsFirlSetDlyl(&tap, h.data(), &dly);
    const size_t perIter = r.multiRate ? r.D : 1, outPerIter = r.multiRate ? r.U : 1;
    Filtered result;
    size_t at = 0;
    for (int32_t L : blocks) {
        GuardedBuffer in(L * perIter, (at + 1) % 4), out(L * outPerIter, (at + 2) % 4);
        in.fill(std::vector<uint32_t>(input.begin() + at, input.begin() + at + L * perIter));
        zelsbFirl(&tap, &dly, in.data(), out.data(), L);
        EXPECT_TRUE(out.guardIntact());
        const std::vector<uint32_t> o = out.patterns();
        result.out.insert(result.out.end(), o.begin(), o.end());
        at += L * perIter;
    }
    EXPECT_TRUE(line.guardIntact());
    result.line = line.patterns();
    return result;
}

}  // namespace

TEST_F(ForcedKernels, SingleRateFilteringIsTheSameWithEveryVariant) {
    // Each tap count 1..70 with every block length 1..300 (tail-only, body-only and both, both
    // parities of the paired rest; the data kind turning with the length), and one long signal
    // of each kind cut into random blocks shorter and longer than the filter.
    std::mt19937 rng(5);
    for (int32_t N = 1; N <= 70; ++N) {
        for (size_t kindIndex = 0; kindIndex < 4; ++kindIndex) {
            const Kind kind = kKinds[kindIndex];
            const std::vector<uint32_t> taps = tapsOf(kind, N, 5000 + N);
            const std::vector<uint32_t> signal = samplesOf(kind, N - 1 + 1500, 6000 + N, N);
            const std::vector<uint32_t> history(signal.begin(), signal.begin() + N - 1);
            const std::vector<uint32_t> input(signal.begin() + N - 1, signal.end());
            std::vector<std::vector<int32_t>> splits;
            for (int32_t L = 1 + kindIndex; L <= 300; L += 4) splits.push_back({L});
            std::vector<int32_t> random;
            for (int32_t done = 0; done < 1200;) done += random.emplace_back(1 + rng() % (3 * N + 20));
            splits.push_back(random);
            for (const auto& blocks : splits) {
                const Filtered want = filterWith(Isa::Scalar, taps, {}, history, input, blocks);
                for (const Variant& v : fastFirVariants()) {
                    const Filtered got = filterWith(v.isa, taps, {}, history, input, blocks);
                    ASSERT_EQ(difference(got.out, want.out), "")
                        << v.name << " N " << N << " blocks " << blocks.size() << " first " << blocks[0];
                    ASSERT_EQ(got.line, want.line) << v.name << " N " << N;
                }
            }
        }
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(ForcedKernels, LongFiltersAroundTheWindowLimitAreTheSameWithEveryVariant) {
    // The first stretch sums from a window of 1024 floats while history and block fit in it,
    // else from the delay line: tap counts on both sides, block lengths around the tap count.
    // The paired outputs of up to 512 taps read the input widened in chunks of 2048 minus
    // the history: blocks of several chunks.
    for (int32_t N : {16, 100, 512, 513, 600}) {
        for (Kind kind : {Kind::IsolatedSpecials, Kind::Cancelling}) {
            const std::vector<uint32_t> taps = tapsOf(kind, N, 9000 + N);
            const std::vector<uint32_t> signal = samplesOf(kind, N - 1 + 2900, 9100 + N, N);
            const std::vector<uint32_t> history(signal.begin(), signal.begin() + N - 1);
            const std::vector<uint32_t> input(signal.begin() + N - 1, signal.end());
            for (const std::vector<int32_t>& blocks :
                 {std::vector<int32_t>{2900}, {1, 300, 511, 512, 513, 514, 549}}) {
                const Filtered want = filterWith(Isa::Scalar, taps, {}, history, input, blocks);
                for (const Variant& v : fastFirVariants()) {
                    const Filtered got = filterWith(v.isa, taps, {}, history, input, blocks);
                    ASSERT_EQ(difference(got.out, want.out), "") << v.name << " N " << N;
                    ASSERT_EQ(got.line, want.line) << v.name << " N " << N;
                }
            }
        }
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(ForcedKernels, MultiRateFilteringIsTheSameWithEveryVariant) {
    const Rates rows[] = {{1, 0, 2, 1, true},   {1, 0, 3, 0, true}, {2, 1, 1, 0, true}, {3, 2, 2, 1, true},
                          {4, 0, 3, 2, true},   {5, 3, 1, 0, true}, {1, 0, 1, 0, true}, {7, 3, 6, 5, true},
                          {16, 9, 15, 2, true}, {9, 0, 4, 3, true}};
    for (Kind kind : kKinds) {
        for (const Rates& r : rows) {
            for (int32_t N = 1; N <= 70; N += 3) {
                const std::vector<uint32_t> taps = tapsOf(kind, N, 8000 + N);
                const size_t M = (N + r.U - 1) / r.U;
                const std::vector<uint32_t> signal = samplesOf(kind, M + 300 * r.D, 8100 + N, N);
                const std::vector<uint32_t> history(signal.begin(), signal.begin() + M);
                const std::vector<uint32_t> input(signal.begin() + M, signal.end());
                for (const std::vector<int32_t>& blocks :
                     {std::vector<int32_t>{300}, {1, 2, 3, 40, 17, 100, 37}, {N % 13 + 1, 61, 9}}) {
                    const Filtered want = filterWith(Isa::Scalar, taps, r, history, input, blocks);
                    for (const Variant& v : fastFirVariants()) {
                        const Filtered got = filterWith(v.isa, taps, r, history, input, blocks);
                        ASSERT_EQ(difference(got.out, want.out), "")
                            << v.name << " U " << r.U << " D " << r.D << " N " << N;
                        ASSERT_EQ(got.line, want.line) << v.name << " U " << r.U << " N " << N;
                    }
                }
            }
        }
    }
    EXPECT_TRUE(reports().empty());
}

#if defined(VANTOREL_X86)
TEST(FirKernels, Avx512FormsAreTheOnesChosenHere) {
    // Where the CPU has AVX-512 the comparisons above include its forms, and the filter runs them.
    VANTOREL_SKIP_UNLESS_CPU_RUNS(Isa::Avx512);
    setFirKernels(bestIsa());
    EXPECT_EQ(firKernels().pairedStretch, kAvx512.kernels.pairedStretch);
    EXPECT_EQ(firKernels().stridedSums, kAvx512.kernels.stridedSums);
    EXPECT_EQ(firKernels().firstStretch, kAvx512.kernels.firstStretch);
}
#endif

TEST(FirKernels, TheStackWindowRefusesWhatDoesNotFit) {
    // History N - 1 plus count inputs must fit in the window's 1024 floats, without the
    // sum wrapping for tap counts near the largest 32-bit length.
    const struct {
        int32_t N, count;
        bool fits;
    } rows[] = {{2, 1, true},
                {2, 1023, true},
                {2, 1024, false},
                {1000, 25, true},
                {1000, 26, false},
                {1025, 1, false},
                {INT32_MAX, 1, false},
                {INT32_MAX, 2, false},
                {INT32_MAX, 1024, false},
                {INT32_MAX - 1, 3, false},
                {2, INT32_MAX, false}};
    for (const auto& r : rows)
        EXPECT_EQ(firstStretchFitsWindow(r.N, r.count), r.fits) << "N " << r.N << " count " << r.count;
}

TEST(FirKernels, PolyphaseBranchesOfTheLargestFactorStopAtTheLastTap) {
    // U = INT32_MAX: after t[u] the next tap index u + U lies beyond every 32-bit length.
    // Taps (1, 2): branch 0 gives 1*x, branch 1 gives 2*x, a branch beyond the taps +0.0.
    const float t[] = {1.0f, 2.0f};
    std::vector<float> x(40);
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(3 + 2 * i);
    for (int32_t u : {0, 1, 2, INT32_MAX - 1}) {
        const float factor = u < 2 ? t[u] : 0.0f;
        EXPECT_EQ(bits(sequentialSum(t, 2, INT32_MAX, u, x.data() + 5, -1)), bits(factor * x[5]))
            << "u " << u;
        for (const Variant& v : fastFirVariants()) {
            // Every lane width and the tail: 19 outputs, newest inputs two apart.
            std::vector<float> y(19, -1.0f);
            v.kernels.stridedSums(t, 2, INT32_MAX, u, x.data(), 2, y.data(), 1, 19);
            for (size_t j = 0; j < y.size(); ++j)
                ASSERT_EQ(bits(y[j]), bits(factor * x[2 * j])) << v.name << " u " << u << " j " << j;
        }
    }
}

TEST_F(ForcedKernels, NaNPayloadsFollowTheOperandOrderOfEverySum) {
    // Taps (1, NaN A, 1, 1, 1, 1), input NaN B at every fifth sample, 1.5 elsewhere, zero
    // history. The product t[1]*x is A in every output, also where x is B (tap first); an
    // output whose newest sample is B starts its sum with 1*B, and B then stays against A
    // (sum first, and the pair's first product first). So y[n] is B where n is a multiple
    // of 5 and A elsewhere, in every grouping and block split.
    const uint32_t A = 0x7FC00A00u, B = 0xFFC00B00u;
    const std::vector<uint32_t> taps = {0x3F800000u, A, 0x3F800000u, 0x3F800000u, 0x3F800000u, 0x3F800000u};
    std::vector<uint32_t> input(40, 0x3FC00000u);
    for (size_t n = 0; n < input.size(); n += 5) input[n] = B;
    const std::vector<uint32_t> zeros(5, 0);
    for (Isa isa : everyVariant()) {
        for (const std::vector<int32_t>& blocks : {std::vector<int32_t>{40}, {3, 4, 33}, {7, 2, 31}}) {
            const Filtered got = filterWith(isa, taps, {}, zeros, input, blocks);
            for (size_t n = 0; n < got.out.size(); ++n)
                ASSERT_EQ(asResult(got.out[n]), asResult(n % 5 == 0 ? B : A))
                    << "isa " << static_cast<int>(isa) << " blocks " << blocks[0] << " n " << n;
        }
    }
    EXPECT_TRUE(reports().empty());
}
