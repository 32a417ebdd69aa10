// The SSE2 form of the complex-sample IIR kernels against the scalar reference, bit for
// bit: every path (direct orders 0..12, biquad cascades), lengths of both parities,
// offsets, block splits and special values.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buffers.h"
#include "iir/iirkern.h"
#include "iir_reference.h"
#include "vantorel.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Input kinds: finite samples with signed zeros and subnormals among them; the same with
// one infinity in the real parts and one NaN with a payload in the imaginary parts (each
// part then carries a single kind of NaN, so the bits are fixed); raw random patterns;
// +-2^30 beside tiny values, which under coefficients of +-1 cancel and make any other
// grouping of the sums visible.
enum class Kind { Finite, OneInfOneNaN, Patterns, Cancelling };

std::vector<uint32_t> samplesOf(Kind kind, size_t n, std::mt19937& rng, bool withNaN = true) {
    if (kind == Kind::Patterns) return randomPatterns(n, rng());
    if (kind == Kind::Cancelling) {
        std::vector<uint32_t> out(n);
        for (auto& p : out) {
            const float tiny = static_cast<float>(1 + (rng() & 0xFFFFFF)) * 0x1p-54f;
            const float f = rng() & 2 ? 0x1p30f : tiny;
            p = bits(rng() & 1 ? -f : f);
        }
        return out;
    }
    const uint32_t odd[] = {0x00000000u, 0x80000000u, 0x00000001u, 0x807FFFFFu, 0x00800000u};
    std::vector<uint32_t> out(n);
    const std::vector<float> values = randomFloats(n, rng(), -4, 4);
    for (size_t i = 0; i < n; ++i) out[i] = rng() % 8 == 0 ? odd[rng() % 5] : bits(values[i]);
    if (kind == Kind::OneInfOneNaN && n >= 2) {
        out[2 * (rng() % (n / 2))] = rng() & 1 ? 0x7F800000u : 0xFF800000u;
        if (withNaN) out[2 * (rng() % (n / 2)) + 1] = rng() & 1 ? 0x7FA12345u : 0xFFC00321u;
    }
    return out;
}

// "" when equal bit for bit; raw patterns (`anyNaN`) only need a NaN where the reference has
// one, since which of two NaNs meeting in one operation comes out depends on operand order.
std::string difference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, bool anyNaN) {
    const auto isNaN = [](uint32_t b) { return (b & 0x7FFFFFFFu) > 0x7F800000u; };
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] == want[i] || (anyNaN && isNaN(got[i]) && isNaN(want[i]))) continue;
        std::ostringstream s;
        s << "at " << i << " got " << std::hex << got[i] << " want " << want[i];
        return s.str();
    }
    return got.size() == want.size() ? "" : "sizes differ";
}

struct Path {
    bool biquad;
    int32_t size;  // order, or number of sections
};

// b0..bN (or per section b0 b1 b2 a0 a1 a2) of +-1 with a0 = 1 and small feedback +-1/8, +-1/16.
std::vector<float> cancellingFilter(const Path& p, std::mt19937& rng) {
    const auto unit = [&] { return rng() & 1 ? -1.0f : 1.0f; };
    const auto small = [&] { return unit() * (rng() & 1 ? 1.0f : 0.5f); };
    std::vector<float> taps;
    if (p.biquad) {
        for (int32_t s = 0; s < p.size; ++s)
            for (float c : {unit(), unit(), unit(), 1.0f, small(), small()}) taps.push_back(c);
    } else {
        for (int32_t i = 0; i <= p.size; ++i) taps.push_back(unit());
        taps.push_back(1.0f);
        for (int32_t i = 1; i <= p.size; ++i) taps.push_back(small());
    }
    return taps;
}

}  // namespace

TEST(IirKernels, ComplexSse2MatchesTheReferenceBitForBit) {
    std::vector<Path> paths;
    for (int32_t order = 0; order <= 12; ++order) paths.push_back({false, order});
    for (int32_t q = 1; q <= 5; ++q) paths.push_back({true, q});
    std::mt19937 rng(41);
    for (const Path& p : paths) {
        for (Kind kind : {Kind::Finite, Kind::OneInfOneNaN, Kind::Patterns, Kind::Cancelling}) {
            for (int32_t trial = 0; trial < 6; ++trial) {
                std::vector<float> taps = kind == Kind::Cancelling ? cancellingFilter(p, rng)
                                          : p.biquad               ? randomBiquadCascade(p.size, rng)
                                                                   : randomDirectFilter(p.size, rng);
                IirTapState tapSt{};
                if (p.biquad)
                    zelsIirlInitBq(IirTypeDirect, taps.data(), p.size, &tapSt);
                else
                    zelsIirlInit(IirTypeDirect, taps.data(), p.size, &tapSt);
                // Blocks of every length 1..9 in turn and longer ones, or single samples only; one
                // state carried through, the delay line compared after every block.
                std::vector<int32_t> blocks{1 + trial, 2, 3, 40 + trial, 5, 6, 7, 8, 9, 33, 64};
                if (trial == 5) blocks.assign(60, 1);
                size_t total = 0;
                for (int32_t L : blocks) total += L;
                // With one NaN, even trials take it from a signalling NaN in the history's
                // imaginary parts (the first block then starts with a single step), odd ones from the input.
                const bool nanInHistory = kind == Kind::OneInfOneNaN && trial % 2 == 0 && tapSt.order > 0;
                const std::vector<uint32_t> input = samplesOf(kind, 2 * total, rng, !nanInHistory);
                std::vector<uint32_t> history = kind == Kind::Patterns
                                                    ? randomPatterns(2 * tapSt.order, rng())
                                                    : samplesOf(Kind::Finite, 2 * tapSt.order, rng);
                if (nanInHistory) history[2 * (rng() % tapSt.order) + 1] = 0x7FA12345u;
                GuardedBuffer zWant(2 * tapSt.order, trial % 2), zGot(2 * tapSt.order, trial % 2);
                zWant.fill(history);
                zGot.fill(history);
                std::vector<uint32_t> want, got;
                size_t at = 0;
                for (int32_t L : blocks) {
                    const size_t inOff = (at + trial) % 4, outOff = (at / 2 + 1) % 4;
                    GuardedBuffer in(2 * L, inOff), outWant(2 * L, outOff), outGot(2 * L, outOff);
                    in.fill(std::vector<uint32_t>(input.begin() + at, input.begin() + at + 2 * L));
                    complexFilterReference(tapSt, zWant.data(), in.data(), outWant.data(), L);
                    complexFilterSse2(tapSt, zGot.data(), in.data(), outGot.data(), L);
                    ASSERT_TRUE(outGot.guardIntact());
                    const std::vector<uint32_t> w = outWant.patterns(), g = outGot.patterns();
                    want.insert(want.end(), w.begin(), w.end());
                    got.insert(got.end(), g.begin(), g.end());
                    const std::vector<uint32_t> zw = zWant.patterns(), zg = zGot.patterns();
                    want.insert(want.end(), zw.begin(), zw.end());
                    got.insert(got.end(), zg.begin(), zg.end());
                    at += 2 * L;
                }
                const bool anyNaN = kind == Kind::Patterns;
                ASSERT_EQ(difference(got, want, anyNaN), "")
                    << (p.biquad ? "sections " : "order ") << p.size << " kind " << static_cast<int>(kind)
                    << " trial " << trial;
                ASSERT_TRUE(zGot.guardIntact());
            }
        }
    }
}
