// x86's NaN rules on every build, at the bit: an invalid operation (0 * inf, inf - inf, 0 / 0)
// makes the default NaN with its sign bit set, and where two NaNs meet the first operand wins,
// quieted, whether it or the second is the signalling one. ARMv8 differs in both; the pinned
// operations and every kernel built on them must give the x86 patterns there too.
#include <stdint.h>
#include <string.h>

#include <bit>
#include <vector>

#include "buffers.h"
#include "core/pinned.h"
#include "recorder.h"
#include "vantorel.h"
#include "variants.h"
#include "vector/veckern.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

constexpr uint64_t kDefaultNaN64 = 0xFFF8000000000000ull;
constexpr uint32_t kDefaultNaN = 0xFFC00000u;
constexpr uint32_t kInf = 0x7F800000u, kMinusInf = 0xFF800000u;

// Two quiet and two signalling NaNs with payloads and both signs, as doubles.
constexpr uint64_t kQuietA = 0x7FF800000000A000ull, kQuietB = 0xFFF800000000B000ull;
constexpr uint64_t kSignallingA = 0x7FF000000000A001ull, kSignallingB = 0xFFF000000000B001ull;
constexpr uint64_t kQuietBit = uint64_t{1} << 51;

double d(uint64_t b) { return std::bit_cast<double>(b); }
uint64_t bitsOf(double v) { return std::bit_cast<uint64_t>(v); }

struct Row {
    const char* name;
    uint64_t a, b;
    uint64_t add, sub, mul, div;
};

constexpr uint64_t kZero = 0, kOne = 0x3FF0000000000000ull, kPlusInf = 0x7FF0000000000000ull,
                   kMinusInf64 = 0xFFF0000000000000ull;

// Each row: a op b for the four operations, as x86 (SSE2) gives them.
const Row kRows[] = {
    {"0 * inf", kZero, kPlusInf, kPlusInf, kMinusInf64, kDefaultNaN64, kZero},
    {"inf, -inf", kPlusInf, kMinusInf64, kDefaultNaN64, kPlusInf, kMinusInf64, kDefaultNaN64},
    {"inf, inf", kPlusInf, kPlusInf, kPlusInf, kDefaultNaN64, kPlusInf, kDefaultNaN64},
    {"0, 0", kZero, kZero, kZero, kZero, kZero, kDefaultNaN64},
    {"-inf, 0", kMinusInf64, kZero, kMinusInf64, kMinusInf64, kDefaultNaN64, kMinusInf64},
    {"quiet, 1", kQuietA, kOne, kQuietA, kQuietA, kQuietA, kQuietA},
    {"1, quiet", kOne, kQuietB, kQuietB, kQuietB, kQuietB, kQuietB},
    {"quiet, quiet", kQuietA, kQuietB, kQuietA, kQuietA, kQuietA, kQuietA},
    {"signalling, 1", kSignallingA, kOne, kSignallingA | kQuietBit, kSignallingA | kQuietBit,
     kSignallingA | kQuietBit, kSignallingA | kQuietBit},
    {"1, signalling", kOne, kSignallingB, kSignallingB | kQuietBit, kSignallingB | kQuietBit,
     kSignallingB | kQuietBit, kSignallingB | kQuietBit},
    // ARMv8 returns the signalling operand here: x86 the first.
    {"quiet, signalling", kQuietA, kSignallingB, kQuietA, kQuietA, kQuietA, kQuietA},
    {"signalling, quiet", kSignallingA, kQuietB, kSignallingA | kQuietBit, kSignallingA | kQuietBit,
     kSignallingA | kQuietBit, kSignallingA | kQuietBit},
    {"signalling, signalling", kSignallingB, kSignallingA, kSignallingB | kQuietBit, kSignallingB | kQuietBit,
     kSignallingB | kQuietBit, kSignallingB | kQuietBit},
    // A NaN meeting an invalid operand pair keeps its own payload.
    {"quiet, inf", kQuietB, kPlusInf, kQuietB, kQuietB, kQuietB, kQuietB},
};

}  // namespace

TEST(NanRules, PinnedDoubleOperationsGiveTheX86Patterns) {
    for (const Row& r : kRows) {
        // Through volatile copies, so that nothing is folded at compile time.
        volatile double va = d(r.a), vb = d(r.b);
        const double a = va, b = vb;
        EXPECT_EQ(bitsOf(pinned::add(a, b)), r.add) << r.name;
        EXPECT_EQ(bitsOf(pinned::sub(a, b)), r.sub) << r.name;
        EXPECT_EQ(bitsOf(pinned::mul(a, b)), r.mul) << r.name;
        EXPECT_EQ(bitsOf(pinned::div(a, b)), r.div) << r.name;
    }
}

TEST(NanRules, PinnedFloatProductGivesTheX86Patterns) {
    const uint32_t qA = 0x7FC0A000u, qB = 0xFFC0B000u, sA = 0x7F80A001u, sB = 0xFF80B001u;
    const struct {
        uint32_t a, b, want;
    } rows[] = {
        {0x00000000u, kInf, kDefaultNaN},
        {kMinusInf, 0x80000000u, kDefaultNaN},
        {qA, 0x3F800000u, qA},
        {0x3F800000u, sB, sB | 0x00400000u},
        {qA, sB, qA},
        {sA, qB, sA | 0x00400000u},
        {sB, sA, sB | 0x00400000u},
        {qB, qA, qB},
    };
    for (const auto& r : rows) {
        volatile float va = fromBits(r.a), vb = fromBits(r.b);
        EXPECT_EQ(bits(pinned::mulFloat(va, vb)), r.want) << std::hex << r.a << " * " << r.b;
    }
}

class NanRulesThroughTheFunctions : public RecordingTest {
  protected:
    void TearDown() override {
        setVecKernels(bestIsa());
        RecordingTest::TearDown();
    }
};

TEST_F(NanRulesThroughTheFunctions, ScalarProductKeepsValFirstInEveryVariant) {
    // val * dst[i]: 0 * inf and inf * -0 are invalid; a signalling NaN in either position.
    const uint32_t sVal = 0x7F80A001u, qDst = 0xFFC0B000u, sDst = 0xFF80B001u, qVal = 0x7FC0A000u;
    const struct {
        uint32_t val, x, want;
    } rows[] = {
        {0x00000000u, kInf, kDefaultNaN},        {kInf, 0x80000000u, kDefaultNaN},
        {sVal, qDst, sVal | 0x00400000u},        {qVal, sDst, qVal},
        {0x3F800000u, sDst, sDst | 0x00400000u},
    };
    for (const Isa isa : everyVariant()) {
        setVecKernels(isa);
        for (const auto& r : rows) {
            // Long enough for the vector body, with the row's element in every position.
            std::vector<float> v(37, fromBits(r.x));
            zelsbMpy1(fromBits(r.val), v.data(), static_cast<int32_t>(v.size()));
            for (size_t i = 0; i < v.size(); ++i)
                ASSERT_EQ(bits(v[i]), r.want)
                    << isaName(isa) << " " << std::hex << r.val << " * " << r.x << " @" << i;
        }
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(NanRulesThroughTheFunctions, InvalidOperationsInTheTransformsGiveTheDefaultNaN) {
    // Order 1: bin 0 is r + j, bin 1 is r - j: inf - inf there. Order 2 (two points of
    // pairs): a signalling NaN in each position, which the widening to double quiets.
    float two[4] = {fromBits(kInf), fromBits(kInf), 0.0f, 0.0f};
    zelsRealFft(two, 1, FftForward);
    EXPECT_EQ(bits(two[0]), kInf);
    EXPECT_EQ(bits(two[2]), kDefaultNaN);
    const uint32_t sA = 0x7F80A001u, qB = 0xFFC0B000u;
    for (const auto& [first, second] : {std::pair{sA, qB}, std::pair{qB, sA}}) {
        float four[6] = {fromBits(first), fromBits(second), 0.0f, 0.0f, 0.0f, 0.0f};
        zelsRealFft(four, 2, FftForward);
        // Bin 0 = (x0 + x2) + (x1 + x3): the first NaN, quieted, wins.
        EXPECT_EQ(bits(four[0]), first | 0x00400000u) << std::hex << first;
    }
    zelsRealFft(nullptr, 1, FftFreeTables);
    zelsRealFft(nullptr, 2, FftFreeTables);
    EXPECT_TRUE(reports().empty());
}

TEST_F(NanRulesThroughTheFunctions, InvalidOperationsInTheFiltersGiveTheDefaultNaN) {
    // FIR taps (0, 1): y[0] = 0 * inf, the default NaN; y[1] = 0 * 1 + 1 * inf = inf.
    float firTaps[2] = {0.0f, 1.0f}, firLine[2] = {0.0f, 0.0f};
    FirTapState fir{};
    FirDelayState firDelay{};
    zelsFirlInit(firTaps, 2, &fir);
    zelsFirlInitDlyl(&fir, firLine, &firDelay);
    zelsFirlSetDlyl(&fir, nullptr, &firDelay);
    const float firIn[2] = {fromBits(kInf), 1.0f};
    float firOut[2];
    zelsbFirl(&fir, &firDelay, firIn, firOut, 2);
    EXPECT_EQ(bits(firOut[0]), kDefaultNaN);
    EXPECT_EQ(bits(firOut[1]), kInf);

    // IIR order 1 with b = (1, 1), a = (1, 1): z = x - y = inf - inf after the first sample.
    float iirTaps[4] = {1.0f, 1.0f, 1.0f, 1.0f}, iirLine[1];
    IirTapState iir{};
    IirDelayState iirDelay{};
    zelsIirlInit(IirTypeDirect, iirTaps, 1, &iir);
    zelsIirlInitDlyl(&iir, iirLine, &iirDelay);
    const float iirIn[2] = {fromBits(kInf), 0.0f};
    float iirOut[2];
    zelsbIirl(&iir, &iirDelay, iirIn, iirOut, 2);
    EXPECT_EQ(bits(iirOut[0]), kInf);
    EXPECT_EQ(bits(iirOut[1]), kDefaultNaN);
    EXPECT_TRUE(reports().empty());
}

TEST_F(NanRulesThroughTheFunctions, SquareRootAndLogarithmEdgesAtTheBit) {
    // An element alone: NaNs come back quiet with their payload, a root's input with its sign
    // set stays as it is, the logarithm of a negative input is the default NaN, of zero -inf.
    const struct {
        uint32_t x, rootAlone, lnAlone;
    } rows[] = {
        {0x7F80A001u, 0x7FC0A001u, 0x7FC0A001u},
        {0xFFC0B000u, 0xFFC0B000u, 0xFFC0B000u},
        {0x80000000u, 0x80000000u, kMinusInf},
        {0x00000000u, 0x00000000u, kMinusInf},
        {0xBF800000u, 0xBF800000u, kDefaultNaN},
        {kMinusInf, kMinusInf, kDefaultNaN},
        {kInf, kInf, kInf},
        {0x3F800000u, 0x3F800000u, 0x00000000u},
    };
    for (const auto& r : rows) {
        float root = fromBits(r.x), ln = 0.0f;
        const float x = fromBits(r.x);
        zelsbSqrt1(&root, 1);
        zelsbLn2(&x, &ln, 1);
        EXPECT_EQ(bits(root), r.rootAlone) << std::hex << r.x;
        EXPECT_EQ(bits(ln), r.lnAlone) << std::hex << r.x;
        // In a pair a set sign bit gives the default NaN and +0.0 gives -inf, by pattern.
        const float pair[2] = {2.0f, x};
        float lnPair[2];
        zelsbLn2(pair, lnPair, 2);
        if (r.x == 0) {
            EXPECT_EQ(bits(lnPair[1]), kMinusInf);
        } else if (r.x & 0x80000000u) {
            EXPECT_EQ(bits(lnPair[1]), kDefaultNaN) << std::hex << r.x;
        }
    }
}
