// The SSE2, AVX2 and NEON forms of the IIR kernels (real and complex samples) against the scalar
// references, bit for bit: every path (direct orders 0..12, biquad cascades on both sides
// of the pipelined section count), lengths of both parities, offsets, block splits and
// special values with NaN payloads; the operand order that decides which NaN comes out;
// sample positions past 2^30.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "buffers.h"
#include "core/cpu.h"
#include "iir/iirkern.h"
#include "iir_reference.h"
#include "variants.h"
#include "vantorel.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Input kinds: finite samples with signed zeros and subnormals among them; the same with
// one infinity in the even floats and one NaN with a payload in the odd ones; raw random
// patterns, where NaNs of many payloads meet; +-2^30 beside tiny values, which under
// coefficients of +-1 cancel and make any other grouping of the sums visible.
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

// "" when equal bit for bit, NaN payloads included (WebAssembly aside, see asResult).
std::string difference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
    for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
        if (asResult(got[i]) == asResult(want[i])) continue;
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

// A kernel family: floats per sample, its reference and one fast form.
struct Family {
    const char* name;
    size_t channels;
    IirKernelFn reference, fast;
};

// Every fast form this CPU runs.
std::vector<Family> families() {
    std::vector<Family> f;
#if defined(VANTOREL_X86)
    f.push_back({"real sse2", 1, realFilterReference, realFilterSse2});
    f.push_back({"complex sse2", 2, complexFilterReference, complexFilterSse2});
    if (cpuHasAvx2()) f.push_back({"real avx2", 1, realFilterReference, realFilterAvx2});
    if (cpuHasAvx512()) f.push_back({"real avx512", 1, realFilterReference, realFilterAvx512});
#elif defined(VANTOREL_ARM64)
    f.push_back({"real neon", 1, realFilterReference, realFilterNeon});
    f.push_back({"complex neon", 2, complexFilterReference, complexFilterNeon});
#elif defined(VANTOREL_WASM)
    f.push_back({"real simd128", 1, realFilterReference, realFilterSimd128});
    f.push_back({"complex simd128", 2, complexFilterReference, complexFilterSimd128});
#endif
    return f;
}

// Biquad cascades from one section to one past the pipelined count: odd and even counts,
// blocks with fewer pairs than sections (the pipeline only fills and drains) and more.
std::vector<Path> pathsToCompare() {
    std::vector<Path> paths;
    for (int32_t order = 0; order <= 12; ++order) paths.push_back({false, order});
    for (int32_t q : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 15, kPipelinedSections, kPipelinedSections + 1})
        paths.push_back({true, q});
    return paths;
}

}  // namespace

TEST(IirKernels, FastFormsMatchTheReferenceBitForBit) {
    std::mt19937 rng(41);
    for (const Family& f : families()) {
        for (const Path& p : pathsToCompare()) {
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
                    std::vector<int32_t> blocks{1 + trial, 2, 3, 40 + trial, 5,  6,
                                                7,         8, 9, 33,         64, 150 + trial};
                    if (trial == 5) blocks.assign(60, 1);
                    size_t total = 0;
                    for (int32_t L : blocks) total += L;
                    const size_t width = f.channels, lineLen = width * tapSt.order;
                    // With one NaN, even trials take it from a signalling NaN in the history (the
                    // first block then starts with a single step), odd ones from the input.
                    const bool nanInHistory = kind == Kind::OneInfOneNaN && trial % 2 == 0 && tapSt.order > 0;
                    const std::vector<uint32_t> input = samplesOf(kind, width * total, rng, !nanInHistory);
                    std::vector<uint32_t> history = kind == Kind::Patterns
                                                        ? randomPatterns(lineLen, rng())
                                                        : samplesOf(Kind::Finite, lineLen, rng);
                    if (nanInHistory) history[width * (rng() % tapSt.order) + width - 1] = 0x7FA12345u;
                    GuardedBuffer zWant(lineLen, trial % 2), zGot(lineLen, trial % 2);
                    zWant.fill(history);
                    zGot.fill(history);
                    std::vector<uint32_t> want, got;
                    size_t at = 0;
                    for (int32_t L : blocks) {
                        const size_t n = width * L, inOff = (at + trial) % 4, outOff = (at / 2 + 1) % 4;
                        GuardedBuffer in(n, inOff), outWant(n, outOff), outGot(n, outOff);
                        in.fill(std::vector<uint32_t>(input.begin() + at, input.begin() + at + n));
                        f.reference(tapSt, zWant.data(), in.data(), outWant.data(), 0, L);
                        f.fast(tapSt, zGot.data(), in.data(), outGot.data(), 0, L);
                        ASSERT_TRUE(outGot.guardIntact());
                        const std::vector<uint32_t> w = outWant.patterns(), g = outGot.patterns();
                        want.insert(want.end(), w.begin(), w.end());
                        got.insert(got.end(), g.begin(), g.end());
                        const std::vector<uint32_t> zw = zWant.patterns(), zg = zGot.patterns();
                        want.insert(want.end(), zw.begin(), zw.end());
                        got.insert(got.end(), zg.begin(), zg.end());
                        at += n;
                    }
                    ASSERT_EQ(difference(got, want), "")
                        << f.name << (p.biquad ? " sections " : " order ") << p.size << " kind "
                        << static_cast<int>(kind) << " trial " << trial;
                    ASSERT_TRUE(zGot.guardIntact());
                }
            }
        }
    }
}

// Forcing a variant makes the block kernels that variant's, never the reference in its place
// (which would pass every comparison above without running the fast forms).
TEST(IirKernels, ForcingSelectsTheVariant) {
    const struct {
        Isa isa;
        IirKernelFn real, complex;
    } rows[] = {
        {Isa::Scalar, realFilterReference, complexFilterReference},
#if defined(VANTOREL_X86)
        {Isa::Sse2, realFilterSse2, complexFilterSse2},
        {Isa::Avx2, realFilterAvx2, complexFilterSse2},
#elif defined(VANTOREL_ARM64)
        {Isa::Neon, realFilterNeon, complexFilterNeon},
#endif
    };
    for (const auto& r : rows) {
        if (r.isa == Isa::Avx2 && !cpuHasAvx2()) continue;
        setIirKernels(r.isa);
        EXPECT_EQ(iirKernels().real, r.real) << static_cast<int>(r.isa);
        EXPECT_EQ(iirKernels().complex, r.complex) << static_cast<int>(r.isa);
    }
    setIirKernels(bestIsa());
}

// Where two NaNs meet, the first operand of the written expression gives the payload: A in
// the coefficient, B in the signal or the history, each case worked by hand from the
// recurrences. Every kernel variant, real samples and both parts of complex samples.
TEST(IirKernels, NaNPayloadsFollowTheWrittenOperandOrder) {
    const float A = fromBits(0x7FC00A00u), B = fromBits(0xFFC00B00u);
    struct Case {
        const char* what;
        bool biquad;
        int32_t size;
        std::vector<float> taps, history, x;
        std::vector<uint32_t> y, z;  // expected outputs and delay values
    };
    const uint32_t a = bits(A), b = bits(B), one = bits(1.0f);
    const std::vector<Case> cases = {
        // y = b0*x
        {"order 0", false, 0, {A, 1}, {}, {B}, {a}, {}},
        // u = b0*x + z0 = B; z0 = b1*x - u*a1 = A - B
        {"order 1", false, 1, {1, A, 1, 0.5f}, {0}, {B}, {b}, {a}},
        // u0 = B; u1 = ((b1*x0 + b0*x1) - a1*u0) + z1 = A; z0 = ((b1*x1 - a1*u1) + b2*x0) - a2*u0 = A;
        // z1 = b2*x1 - a2*u1 = A
        {"order 2 pair", false, 2, {1, A, 1, 1, 0.5f, 0.25f}, {0, 0}, {B, 1}, {b, a}, {a, a}},
        // wa = (g0 - w1*a1) - w2*a2 = B; ya = (w1*b1 + wa) + w2*b2 = B;
        // wb = (g1 - a1*wa) - a2*w1 = A; yb = (b1*wa + wb) + w1*b2 = B
        {"biquad pair", true, 1, {1, 1, 1, 1, A, 0.5f}, {B, 0}, {1, 1}, {b, b}, {a, b}},
        // w = (g - w1*a1) - w2*a2 = B; y = (w1*b1 + w) + w2*b2 = B; w2 takes w1
        {"biquad single", true, 1, {1, 1, 1, 1, 0.5f, A}, {1, B}, {1}, {b}, {b, one}},
        // the same pair in the second of two sections, behind a plain first one
        {"biquad pair, section 2",
         true,
         2,
         {1, 0, 0, 1, 0, 0, 1, 1, 1, 1, A, 0.5f},
         {0, 0, B, 0},
         {1, 1},
         {b, b},
         {one, one, a, b}},
    };
    for (const Case& c : cases) {
        std::vector<float> taps = c.taps;
        IirTapState tapSt{};
        if (c.biquad)
            zelsIirlInitBq(IirTypeDirect, taps.data(), c.size, &tapSt);
        else
            zelsIirlInit(IirTypeDirect, taps.data(), c.size, &tapSt);
        const ptrdiff_t n = static_cast<ptrdiff_t>(c.x.size());
        for (const Family& f : families()) {
            for (IirKernelFn kernel : {f.reference, f.fast}) {
                // Each part of a complex sample carries the same case.
                std::vector<float> z, x, y(f.channels * n);
                for (float v : c.history) z.insert(z.end(), f.channels, v);
                for (float v : c.x) x.insert(x.end(), f.channels, v);
                kernel(tapSt, z.data(), x.data(), y.data(), 0, n);
                for (size_t i = 0; i < y.size(); ++i)
                    EXPECT_EQ(asResult(bits(y[i])), asResult(c.y[i / f.channels]))
                        << c.what << ", " << f.name << " y " << i;
                for (size_t i = 0; i < z.size(); ++i)
                    EXPECT_EQ(asResult(bits(z[i])), asResult(c.z[i / f.channels]))
                        << c.what << ", " << f.name << " z " << i;
            }
        }
    }
}

// Samples at positions past 2^30 (complex: float offsets past INT32_MAX): the last three
// samples of a block of 2^30 + 2, reached by starting the kernels there on arrays placed so
// that those positions fall on a small buffer. They match the same three samples at 0..2.
#if defined(VANTOREL_X86)
TEST(IirKernels, Avx512FormsAreTheOnesChosenHere) {
    // Where the CPU has AVX-512 the comparisons above include its real-sample form, and the
    // filters run it.
    VANTOREL_SKIP_UNLESS_CPU_RUNS(Isa::Avx512);
    setIirKernels(bestIsa());
    EXPECT_EQ(iirKernels().real, &realFilterAvx512);
}
#endif

TEST(IirKernels, SamplePositionsPastTwoToTheThirty) {
    if (sizeof(void*) < 8) GTEST_SKIP() << "positions past 2^30 complex samples need a 64-bit address space";
    const ptrdiff_t first = (ptrdiff_t{1} << 30) - 1;
    std::mt19937 rng(7);
    for (const Path& p : {Path{true, 2}, Path{false, 3}, Path{false, 0}}) {
        std::vector<float> taps =
            p.biquad ? randomBiquadCascade(p.size, rng) : randomDirectFilter(p.size, rng);
        IirTapState tapSt{};
        if (p.biquad)
            zelsIirlInitBq(IirTypeDirect, taps.data(), p.size, &tapSt);
        else
            zelsIirlInit(IirTypeDirect, taps.data(), p.size, &tapSt);
        for (const Family& f : families()) {
            for (IirKernelFn kernel : {f.reference, f.fast}) {
                const size_t n = 3 * f.channels, lineLen = f.channels * tapSt.order;
                const std::vector<float> x = randomFloats(n, rng());
                std::vector<float> yFar(n + 8, 0.0f), yNear(n), zFar(lineLen + 1, 0.5f),
                    zNear(lineLen + 1, 0.5f);
                const ptrdiff_t shift = first * static_cast<ptrdiff_t>(f.channels);
                kernel(tapSt, zFar.data(), x.data() - shift, yFar.data() - shift, first, first + 3);
                kernel(tapSt, zNear.data(), x.data(), yNear.data(), 0, 3);
                yFar.resize(n);
                EXPECT_EQ(yFar, yNear) << f.name << (p.biquad ? " sections " : " order ") << p.size;
                EXPECT_EQ(zFar, zNear) << f.name << (p.biquad ? " sections " : " order ") << p.size;
            }
        }
    }
}

// A delay value that rounds to a subnormal float is kept as the reference keeps it, under
// every control word a host may set. Where subnormal inputs read as zero but results are not
// flushed, a stored subnormal, widened again, reads as zero. One section b0 = 1e-10 on inputs
// 1e-30 .. 4e-30 leaves both delay values subnormal: 4e-40 and 3e-40 unless flush-to-zero
// makes them zero. Further sections that pass their input on (b0 = a0 = 1) get subnormal
// delay values too, so that cascades as long as the widest vectors face the same case.
// `setWord` puts a word in force and returns the one it replaced.
template <class Word, class SetWord>
void expectSubnormalDelays(Word word, uint32_t w1, uint32_t w2, SetWord setWord) {
    for (const int32_t sections : {1, 8, 16}) {
        std::vector<float> taps{1e-10f, 0, 0, 1, 0, 0};
        for (int32_t s = 1; s < sections; ++s) taps.insert(taps.end(), {1, 0, 0, 1, 0, 0});
        IirTapState tapSt{};
        zelsIirlInitBq(IirTypeDirect, taps.data(), sections, &tapSt);
        for (const Family& f : families()) {
            std::vector<uint32_t> zWant;
            for (IirKernelFn kernel : {f.reference, f.fast}) {
                std::vector<float> z(2 * sections * f.channels, 0.0f), x, y(4 * f.channels);
                for (float v : {1e-30f, 2e-30f, 3e-30f, 4e-30f}) x.insert(x.end(), f.channels, v);
                const Word saved = setWord(word);
                kernel(tapSt, z.data(), x.data(), y.data(), 0, 4);
                setWord(saved);
                for (size_t c = 0; c < f.channels; ++c) {
                    EXPECT_EQ(bits(z[c]), w1) << f.name << " control word " << std::hex << word;
                    EXPECT_EQ(bits(z[f.channels + c]), w2) << f.name << " control word " << std::hex << word;
                }
                std::vector<uint32_t> zGot;
                for (float v : z) zGot.push_back(bits(v));
                if (kernel == f.reference) zWant = zGot;
                EXPECT_EQ(zGot, zWant)
                    << f.name << " sections " << sections << " control word " << std::hex << word;
            }
        }
    }
}

constexpr uint32_t kSubnormalW1 = 0x00045B0Au, kSubnormalW2 = 0x00034447u;

#if defined(__aarch64__)
uint64_t swapFpcr(uint64_t word) {
    uint64_t old;
    asm volatile("mrs %0, fpcr" : "=r"(old));
    asm volatile("msr fpcr, %0" : : "r"(word));
    return old;
}

// FPCR's flush-inputs-to-zero (FIZ, bit 0), where the CPU has it (FEAT_AFP: the bit then
// reads back as written).
constexpr uint64_t kFpcrFiz = 0x1u, kFpcrFz = 0x01000000u;
bool cpuHoldsFiz() {
    const uint64_t saved = swapFpcr(kFpcrFiz);
    const uint64_t held = swapFpcr(saved);
    return (held & kFpcrFiz) != 0;
}
#endif

TEST(IirKernels, SubnormalDelayValuesUnderEveryControlWord) {
#if defined(__SSE2__)
    const struct {
        unsigned mxcsr;
        uint32_t w1, w2;
    } words[] = {{0x1F80u, kSubnormalW1, kSubnormalW2},
                 {0x1FC0u, kSubnormalW1, kSubnormalW2},
                 {0x9F80u, 0, 0},
                 {0x9FC0u, 0, 0}};
    const auto setMxcsr = [](unsigned word) {
        const unsigned old = _mm_getcsr();
        _mm_setcsr(word);
        return old;
    };
    for (const auto& w : words) expectSubnormalDelays(w.mxcsr, w.w1, w.w2, setMxcsr);
#elif defined(__aarch64__)
    // FZ flushes subnormal inputs and results alike, in the vector lanes as in scalar code.
    expectSubnormalDelays(uint64_t{0}, kSubnormalW1, kSubnormalW2, swapFpcr);
    expectSubnormalDelays(kFpcrFz, 0, 0, swapFpcr);
#else
    GTEST_SKIP() << "the control word is read on x86 and arm64 only";
#endif
}

#if defined(__aarch64__)
// FIZ alone is arm64's denormals-are-zero without flush-to-zero; FIZ with FZ flushes both.
TEST(IirKernels, SubnormalDelayValuesWithFlushInputsToZero) {
    if (!cpuHoldsFiz())
        GTEST_SKIP() << "this CPU lacks FPCR.FIZ (FEAT_AFP): inputs are flushed only with results (FZ)";
    expectSubnormalDelays(kFpcrFiz, kSubnormalW1, kSubnormalW2, swapFpcr);
    expectSubnormalDelays(kFpcrFiz | kFpcrFz, 0, 0, swapFpcr);
}
#endif
