// Absolute value, threshold, scalar multiplication and the internal block copy.
#include <fenv.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "buffers.h"
#include "core/cpu.h"
#include "recorder.h"
#include "vantorel.h"
#include "variants.h"
#include "vector/arith.h"
#include "vector/veckern.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// The fixture adds nothing to its base; the tests below use the recorded reports both to match
// expected failures and, when empty, to show that valid arguments were accepted.
class VectorChecks : public RecordingTest {};

// Sign-and-magnitude order written out case by case, independent of the library's key mapping.
bool below(uint32_t a, uint32_t b) {
    // Bit 31 alone gives the sign, so zeros and NaNs need no special case here.
    const bool negA = a >> 31, negB = b >> 31;
    const uint32_t magA = a & 0x7FFFFFFFu, magB = b & 0x7FFFFFFFu;
    // With unlike signs the negative pattern is lower whatever the magnitudes, which puts
    // 0x80000000 (-0.0) below 0x00000000 (+0.0), although a float comparison calls them equal.
    if (negA != negB) return negA;
    if (!negA) return magA < magB;
    // Among negatives the larger magnitude is lower: -2.0 (0xC0000000) is below -1.0 (0xBF800000),
    // and negative NaNs fall below -inf. Equal patterns give false in both branches, so the order
    // is strict.
    return magA > magB;
}

}  // namespace

// Several rows break more than one rule at once, and the single expected report then fixes the
// order of the checks: length before pointer, and for the copy length, then source, then
// destination.
TEST_F(VectorChecks, ReportsTheFirstFailedCheckAndTouchesNothing) {
    float v[3] = {-1.0f, 2.0f, -3.0f};
    float s[3] = {4.0f, 5.0f, 6.0f};
    const struct {
        std::function<void()> call;
        Report expected;
    } rows[] = {
        {[&] { zelsbAbs1(v, 0); }, {StatusBadArgument, "zelsbAbs1", "len<=0", "zelvec"}},
        {[&] { zelsbAbs1(nullptr, -1); }, {StatusBadArgument, "zelsbAbs1", "len<=0", "zelvec"}},
        {[&] { zelsbAbs1(nullptr, 3); }, {StatusBadArgument, "zelsbAbs1", "vec==0", "zelvec"}},
        {[&] { zelsbThresh1(nullptr, 0, 0.0f, RelOpLess); },
         {StatusBadArgument, "zelsbThresh1", "len<=0", "zelvec"}},
        {[&] { zelsbThresh1(v, INT32_MIN, 0.0f, RelOpLess); },
         {StatusBadArgument, "zelsbThresh1", "len<=0", "zelvec"}},
        {[&] { zelsbThresh1(nullptr, 3, 0.0f, 1); }, {StatusBadArgument, "zelsbThresh1", "vec==0", "zelvec"}},
        {[&] { zelsbMpy1(2.0f, nullptr, 0); }, {StatusBadArgument, "zelsbMpy1", "n<=0", "zelarith"}},
        {[&] { zelsbMpy1(2.0f, v, -5); }, {StatusBadArgument, "zelsbMpy1", "n<=0", "zelarith"}},
        {[&] { zelsbMpy1(2.0f, nullptr, 3); }, {StatusBadArgument, "zelsbMpy1", "dst==0", "zelarith"}},
        {[&] { zelsbCopy(nullptr, nullptr, 0); }, {StatusBadArgument, "zelsbCopy", "n<=0", "zelarith"}},
        {[&] { zelsbCopy(nullptr, nullptr, 3); }, {StatusBadArgument, "zelsbCopy", "src==0", "zelarith"}},
        {[&] { zelsbCopy(s, nullptr, 3); }, {StatusBadArgument, "zelsbCopy", "dst==0", "zelarith"}},
        {[&] { zelsbCopy(s, v, 0); }, {StatusBadArgument, "zelsbCopy", "n<=0", "zelarith"}},
    };
    for (const auto& row : rows) {
        // Cleared before each call so that the comparison with a one-element vector demands
        // exactly one report from this row alone.
        clearReports();
        row.call();
        EXPECT_EQ(reports(), std::vector<Report>{row.expected});
        EXPECT_EQ(getErrorStatus(), StatusBadArgument);
    }
    // All rows share v and s, so one look after the loop covers every call. The negative elements
    // are the ones that an absolute value would have changed.
    EXPECT_EQ(bits(v[0]), bits(-1.0f));
    EXPECT_EQ(bits(v[2]), bits(-3.0f));
    EXPECT_EQ(bits(s[0]), bits(4.0f));
}

// The expected value is a plain mask, so NaNs must keep their payload: 0xFFC00001 has to become
// 0x7FC00001. The 320 pairs of length and offset vary both the alignment of the data and the
// number of elements left after whole vector steps.
TEST_F(VectorChecks, AbsClearsOnlyTheSignBitAtEveryLengthAndOffset) {
    const std::vector<uint32_t> input = randomPatterns(64, 11);
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t len = 1; len <= 40; ++len) {
            GuardedBuffer buf(len, offset);
            // There are 64 patterns and at most 40 elements, so each run works on a prefix of the
            // same input and out[i] can be compared with input[i] directly.
            buf.fill(input);
            zelsbAbs1(buf.data(), static_cast<int32_t>(len));
            const std::vector<uint32_t> out = buf.patterns();
            for (size_t i = 0; i < len; ++i)
                ASSERT_EQ(out[i], input[i] & 0x7FFFFFFFu) << len << "@" << offset;
            // Checked for every pair because a vector store that runs past a short tail could
            // leave all the elements themselves correct.
            ASSERT_TRUE(buf.guardIntact()) << len << "@" << offset;
        }
    }
    EXPECT_TRUE(reports().empty());
}

// The expected results follow the order of the bit patterns by sign and magnitude, not the IEEE
// comparison, in which NaNs are unordered and the two zeros are equal. For example, with level
// +0.0 and RelOpLess, posNaN stays while negNaN becomes +0.0.
TEST_F(VectorChecks, ThresholdOnSignsZerosInfinitiesAndNaNs) {
    const uint32_t posZero = 0x00000000u, negZero = 0x80000000u, posInf = 0x7F800000u, negInf = 0xFF800000u;
    const uint32_t posNaN = 0x7FC00001u, negNaN = 0xFFC00001u, one = 0x3F800000u, minusOne = 0xBF800000u;
    const uint32_t tiny = 0x00000001u, minusTiny = 0x80000001u, two = 0x40000000u;
    // Each out list below gives its eleven results in this order, so a pattern added or moved here
    // needs the same change in every row.
    const std::vector<uint32_t> in = {posZero, negZero,  posInf, negInf,    posNaN, negNaN,
                                      one,     minusOne, tiny,   minusTiny, two};
    const struct {
        uint32_t level;
        int32_t relOp;
        std::vector<uint32_t> out;
    } rows[] = {
        // +0.0 from below: -0.0 and every negative pattern rise to +0.0.
        {posZero,
         RelOpLess,
         {posZero, posZero, posInf, posZero, posNaN, posZero, one, posZero, tiny, posZero, two}},
        // -0.0 from above: +0.0 and every positive pattern fall to -0.0.
        {negZero,
         RelOpGreater,
         {negZero, negZero, negZero, negInf, negZero, negNaN, negZero, minusOne, negZero, minusTiny,
          negZero}},
        // A finite level from above catches +inf and positive NaNs too; relOp 2 and -1 act as "greater".
        {one,
         RelOpGreater,
         {posZero, negZero, one, negInf, one, negNaN, one, minusOne, tiny, minusTiny, one}},
        {one, 2, {posZero, negZero, one, negInf, one, negNaN, one, minusOne, tiny, minusTiny, one}},
        {one, -1, {posZero, negZero, one, negInf, one, negNaN, one, minusOne, tiny, minusTiny, one}},
        // From below it catches -inf and negative NaNs.
        {minusOne,
         RelOpLess,
         {posZero, negZero, posInf, minusOne, posNaN, minusOne, one, minusOne, tiny, minusTiny, two}},
        // A NaN level is a bit pattern like any other.
        {posNaN,
         RelOpLess,
         {posNaN, posNaN, posNaN, posNaN, posNaN, posNaN, posNaN, posNaN, posNaN, posNaN, posNaN}},
        {negNaN,
         RelOpGreater,
         {negNaN, negNaN, negNaN, negNaN, negNaN, negNaN, negNaN, negNaN, negNaN, negNaN, negNaN}},
    };
    for (const auto& row : rows) {
        // The threshold is applied in place, so each row starts from a fresh copy of the input.
        std::vector<uint32_t> v = in;
        // The level travels as a float but is expected back as an exact pattern, so the NaN rows
        // also require that its payload survives the call.
        zelsbThresh1(reinterpret_cast<float*>(v.data()), static_cast<int32_t>(v.size()), fromBits(row.level),
                     row.relOp);
        EXPECT_EQ(v, row.out) << std::hex << row.level << " relOp " << row.relOp;
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(VectorChecks, ThresholdMatchesTheSignMagnitudeOrderOnRandomPatterns) {
    // 257 is one more than a multiple of 16, so vector steps of 4, 8 or 16 elements would each
    // leave a single element over.
    const std::vector<uint32_t> input = randomPatterns(257, 5);
    const std::vector<uint32_t> levels = randomPatterns(40, 6);
    for (uint32_t level : levels) {
        for (int32_t relOp : {RelOpLess, RelOpGreater}) {
            // Taking the offset from the random level varies it between 0 and 3 without another
            // loop; both relations for one level use the same offset.
            GuardedBuffer buf(input.size(), level % 4);
            buf.fill(input);
            zelsbThresh1(buf.data(), static_cast<int32_t>(input.size()), fromBits(level), relOp);
            const std::vector<uint32_t> out = buf.patterns();
            for (size_t i = 0; i < input.size(); ++i) {
                // Swapping the arguments turns the same strict order into "greater". With level
                // 1.0 and RelOpGreater, an input of 2.0 gives below(1.0, 2.0), which is true, so
                // 1.0 is expected. An input equal to the level counts as not replaced, with the
                // same result either way.
                const bool replace = relOp == RelOpLess ? below(input[i], level) : below(level, input[i]);
                ASSERT_EQ(out[i], replace ? level : input[i]) << std::hex << input[i] << " vs " << level;
            }
            ASSERT_TRUE(buf.guardIntact());
        }
    }
}

// Two 24-bit significands multiply to at most 48 bits, which fit in the 53 of a double.
TEST_F(VectorChecks, MultiplyRoundsOnceAtEveryLengthAndOffset) {
    // The double product of two floats is exact, so its rounding to float is the reference.
    const std::vector<float> input = randomFloats(64, 21, -140, 120);
    // The last two factors reach the ends of the float range: 1.0e-30 times 1.0e-10 is subnormal,
    // and 7.0e25 times 1.0e20 overflows to infinity.
    for (float val : {3.1f, -0.7f, 1.0e-30f, 7.0e25f}) {
        for (size_t offset = 0; offset < 4; ++offset) {
            for (size_t len = 1; len <= 33; ++len) {
                GuardedBuffer buf(len, offset);
                buf.fill(input);
                zelsbMpy1(val, buf.data(), static_cast<int32_t>(len));
                for (size_t i = 0; i < len; ++i) {
                    const float want = static_cast<float>(static_cast<double>(val) * input[i]);
                    // Compared as bits because float equality would accept a zero of the wrong
                    // sign and would reject matching NaNs.
                    ASSERT_EQ(bits(buf[i]), bits(want)) << val << " * " << input[i];
                }
                ASSERT_TRUE(buf.guardIntact());
            }
        }
    }
}

// Quieting a NaN sets bit 22 and keeps the rest, so 0x7F812345 becomes 0x7FC12345. The sign rule
// for products does not reach NaNs: -1.0 times 0x7FC12345 keeps its sign bit clear. The rows with
// two NaNs fail if the operands of the multiplication are exchanged. The subnormal rows assume
// rounding to nearest.
TEST_F(VectorChecks, MultiplySpecialValues) {
    const float inf = fromBits(0x7F800000u);
    const struct {
        float val;
        uint32_t in;
        uint32_t out;
    } rows[] = {
        {0.0f, bits(5.0f), 0x00000000u},
        {0.0f, bits(-5.0f), 0x80000000u},
        {-0.0f, bits(5.0f), 0x80000000u},
        {0.0f, 0x7F800000u, 0xFFC00000u},   // 0 * inf gives the x86 default NaN
        {0.5f, 0x00000001u, 0x00000000u},   // half the smallest subnormal rounds to even (zero)
        {0.75f, 0x00000002u, 0x00000002u},  // 1.5 ulp rounds to 2
        {2.0f, 0x7F7FFFFFu, 0x7F800000u},   // overflow to +inf
        {inf, bits(-1.0f), 0xFF800000u},
        {-1.0f, 0x7FC12345u, 0x7FC12345u},  // a quiet NaN operand passes through with its payload
        {1.0f, 0x7F812345u, 0x7FC12345u},   // a signalling one comes out quiet
        // Two NaNs: val is the first operand of val * x, so its payload wins, quieted.
        {fromBits(0x7FC00001u), 0xFFC00002u, 0x7FC00001u},
        {fromBits(0xFF800003u), 0x7FC00004u, 0xFFC00003u},
        {fromBits(0x7FC00005u), 0x7F800006u, 0x7FC00005u},
    };
    for (const auto& row : rows) {
        float v[1] = {fromBits(row.in)};
        // One element per call tests the value rules alone; the VectorKernels tests carry them
        // over to longer vectors by comparing with the scalar form.
        zelsbMpy1(row.val, v, 1);
        EXPECT_EQ(asResult(bits(v[0])), asResult(row.out)) << row.val << " * " << std::hex << row.in;
    }
}

// The product and its reference are both computed under the same directed mode, so a kernel that
// forced rounding to nearest would differ wherever the product is inexact.
TEST_F(VectorChecks, MultiplyFollowsTheCallersRoundingMode) {
    const std::vector<float> input = randomFloats(50, 3);
    const float val = 1.1f;
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::vector<float> v = input;
        ASSERT_EQ(fesetround(mode), 0);
        zelsbMpy1(val, v.data(), static_cast<int32_t>(v.size()));
        std::vector<float> want(input.size());
        for (size_t i = 0; i < input.size(); ++i) {
            // The double product is exact in any mode, so only the narrowing on the next line
            // rounds. Being volatile, it must be stored and read back, which keeps the compiler
            // from merging the two steps.
            volatile double exact = static_cast<double>(val) * input[i];
            want[i] = static_cast<float>(exact);
        }
        // Restored before the comparisons, since a failing ASSERT leaves the function at once and
        // would carry the directed mode into later tests.
        fesetround(FE_TONEAREST);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ(bits(v[i]), bits(want[i])) << mode << " " << input[i];
    }
}

TEST_F(VectorChecks, CopyMovesPatternsAndToleratesADestinationAbove) {
    const std::vector<uint32_t> input = randomPatterns(40, 9);
    for (size_t n = 1; n <= 40; ++n) {
        // The destination offset cycles through 0, 1 and 2 as the length grows.
        GuardedBuffer dst(n, n % 3);
        zelsbCopy(reinterpret_cast<const float*>(input.data()), dst.data(), static_cast<int32_t>(n));
        const std::vector<uint32_t> out = dst.patterns();
        ASSERT_EQ(out, std::vector<uint32_t>(input.begin(), input.begin() + n));
        ASSERT_TRUE(dst.guardIntact());
    }
    // Overlapping, destination three elements above the source.
    std::vector<uint32_t> buf = input;
    // Elements 0 to 29 go to 3 to 32, inside the 40 available. A simple ascending copy of one
    // element at a time would overwrite element 3 before reading it and repeat the first three
    // patterns.
    zelsbCopy(reinterpret_cast<const float*>(buf.data()), reinterpret_cast<float*>(buf.data() + 3), 30);
    // The comparison uses input, because the source part of buf has itself been overwritten from
    // element 3 on.
    for (size_t i = 0; i < 30; ++i) ASSERT_EQ(buf[i + 3], input[i]) << i;
    EXPECT_TRUE(reports().empty());
}

class VectorKernels : public RecordingTest {
  protected:
    // The forced kernel choice outlives the test object, so it is put back here, which also
    // happens after an ASSERT has ended the test early.
    void TearDown() override {
        setVecKernels(bestIsa());
        RecordingTest::TearDown();
    }
    // Returns void because the ASSERT macros require it; a failure leaves this function, not the
    // test that called it.
    void compareWithReference(const std::vector<Isa>& fast);
};

// Patterns from every class (NaN payloads of both signs included) for the data and for the
// scalar operands, every length through several vector steps and every offset from a 64-byte
// boundary, through the exported functions with each variant forced.
void VectorKernels::compareWithReference(const std::vector<Isa>& fast) {
    const std::vector<uint32_t> input = randomPatterns(80, 31);
    std::vector<uint32_t> operands = randomPatterns(24, 32);
    // One quiet NaN and two signalling ones, of both signs, are always present among the operands,
    // whatever the random patterns hold.
    for (uint32_t nan : {0x7FC00001u, 0xFF812345u, 0x7F800001u}) operands.push_back(nan);
    for (size_t offset = 0; offset < 16; ++offset) {
        for (int32_t len = 1; len <= 70; ++len) {
            for (uint32_t operand : operands) {
                // The lambdas hold len and operand by reference, so the table is rebuilt inside
                // the loops and used only within the same pass. The absolute value ignores the
                // operand and simply repeats.
                const struct {
                    const char* name;
                    std::function<void(float*)> call;
                } ops[] = {
                    {"abs", [&](float* v) { zelsbAbs1(v, len); }},
                    {"thresh less", [&](float* v) { zelsbThresh1(v, len, fromBits(operand), RelOpLess); }},
                    {"thresh greater", [&](float* v) { zelsbThresh1(v, len, fromBits(operand), 1); }},
                    {"mpy", [&](float* v) { zelsbMpy1(fromBits(operand), v, len); }},
                };
                for (const auto& op : ops) {
                    GuardedBuffer want(len, offset);
                    want.fill(input);
                    // The choice of kernels is shared by all calls, so it is set immediately
                    // before each one: first the scalar form for the expected patterns, then each
                    // fast form on a newly filled buffer.
                    setVecKernels(Isa::Scalar);
                    op.call(want.data());
                    for (const Isa isa : fast) {
                        GuardedBuffer got(len, offset);
                        got.fill(input);
                        setVecKernels(isa);
                        op.call(got.data());
                        ASSERT_EQ(got.patterns(), want.patterns())
                            << op.name << " " << isaName(isa) << " len " << len << " @" << offset
                            << " operand " << std::hex << operand;
                        ASSERT_TRUE(got.guardIntact()) << op.name << " len " << len;
                    }
                }
            }
        }
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(VectorKernels, FastFormsMatchTheScalarReferenceBitForBit) {
    std::vector<Isa> fast = fastVariants();
    std::erase(fast, Isa::Avx512);  // compared below, or skipped there with the reason
    compareWithReference(fast);
}

TEST_F(VectorKernels, Avx512FormsMatchTheScalarReferenceBitForBit) {
    // This has to come first, since forcing these kernels on a processor without AVX-512 would run
    // instructions it does not have.
    VANTOREL_SKIP_WITHOUT_AVX512();
    compareWithReference({Isa::Avx512});
}

TEST(VectorBlocks, StepsStayInsideVectorsEndingNearTheLargestLength) {
    // Blocks of 4 and 8 elements for vectors of up to INT32_MAX elements: the last block starts
    // where it still fits and the leftover count is below one block, with no index past the
    // end (a test of i + W <= n in 32 bits wraps here). The bodies only record indices.
    for (const ptrdiff_t n : {ptrdiff_t{INT32_MAX}, ptrdiff_t{INT32_MAX} - 1, ptrdiff_t{INT32_MAX} - 15,
                              ptrdiff_t{INT32_MAX} - 16, ptrdiff_t{INT32_MAX} - 31}) {
        // The distances cover several cases: 100 is whole blocks of 4 but leaves 4 after blocks of
        // 8, 33 leaves one element for both, 7 is too short for a block of 8, and 0 must call no
        // body and return n.
        for (const ptrdiff_t begin : {n - 100, n - 33, n - 7, n}) {
            std::vector<ptrdiff_t> seen4, seen8;
            const ptrdiff_t rest4 = forEachBlock<4>(begin, n, [&](ptrdiff_t i) { seen4.push_back(i); });
            const ptrdiff_t rest8 = forEachBlock<8>(begin, n, [&](ptrdiff_t i) { seen8.push_back(i); });
            EXPECT_EQ(seen4.size(), static_cast<size_t>((n - begin) / 4)) << n << " from " << begin;
            EXPECT_EQ(seen8.size(), static_cast<size_t>((n - begin) / 8)) << n << " from " << begin;
            for (size_t k = 0; k < seen4.size(); ++k)
                ASSERT_EQ(seen4[k], begin + 4 * static_cast<ptrdiff_t>(k));
            for (size_t k = 0; k < seen8.size(); ++k)
                ASSERT_EQ(seen8[k], begin + 8 * static_cast<ptrdiff_t>(k));
            // The return value is the first index not covered by a block. From n - 7, one block of
            // 4 gives n - 3, while blocks of 8 never start and give n - 7, the starting index.
            EXPECT_EQ(rest4, n - (n - begin) % 4);
            EXPECT_EQ(rest8, n - (n - begin) % 8);
        }
    }
}
