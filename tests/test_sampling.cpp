// Up-sampling by zero insertion and down-sampling with a carried phase.
#include <stdint.h>
#include <string.h>

#include <functional>
#include <random>
#include <vector>

#include "buffers.h"
#include "core/cpu.h"
#include "deathtests.h"
#include "recorder.h"
#include "sampling/samplkern.h"
#include "vantorel.h"
#include "variants.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Checks resampling by an integer factor F with a phase p: going up, input k lands at p + k * F
// among zeros; going down, samples p, p + F and so on are kept and the phase is moved on for the
// next block. Expected outputs are built from that definition and compared as bit patterns, since
// samples are moved and not computed with. The plain tests use whatever kernels are selected,
// while the parameterised ones select each variant first and put the best one back afterwards.
// Most cases run both apart and in place, inside guarded buffers.
class SamplingChecks : public RecordingTest {};

using Resample = void(VANTOREL_CALL*)(const float*, int32_t, float*, int32_t*, int32_t, int32_t*);

// zelsUpSample only reads the phase; this gives it the shape of zelsDownSample for the tables.
void VANTOREL_CALL upSample(const float* src, int32_t srcLen, float* dst, int32_t* dstLen, int32_t factor,
                            int32_t* phase) {
    zelsUpSample(src, srcLen, dst, dstLen, factor, phase);
}

// Views the words in place instead of copying them as floats, which on some targets would quiet a
// signalling NaN. The vector must outlive the pointer and not be resized meanwhile.
float* asFloats(std::vector<uint32_t>& v) { return reinterpret_cast<float*>(v.data()); }

}  // namespace

TEST_F(SamplingChecks, ReportsTheFirstFailedCheckAndChangesNothing) {
    float src[4] = {1, 2, 3, 4};
    // The rows fix the order of the checks: source length, buffers, dstLen, phase pointer, factor,
    // then phase. Factor 0 with phase -1 reports the factor. A phase that is not below the factor,
    // such as 3 with factor 3, is also reported as an invalid factor; the phase message belongs to
    // negative phases.
    const struct {
        int32_t srcLen;
        bool nullSrc, nullDst, nullDstLen, nullPhase;
        int32_t factor, phase;
        const char* message;
        // Marks rows whose product srcLen * factor exceeds INT32_MAX: 0x40000000 * 2 is 2^31, one
        // too many, and 3 * 0x2AAAAAAB is 2^31 + 1.
        bool upOnly;
    } rows[] = {
        {0, true, true, true, true, 2, 0, "Invalid src array length", false},
        {-1, false, false, false, false, 2, 0, "Invalid src array length", false},
        {4, true, false, false, false, 2, 0, "Null buffer pointer", false},
        {4, false, true, true, true, 2, 0, "Null buffer pointer", false},
        {4, false, false, true, true, 2, 0, "Null dstLen pointer", false},
        {4, false, false, false, true, 0, 0, "Null phase pointer", false},
        {4, false, false, false, false, 0, -1, "Invalid factor value", false},
        {4, false, false, false, false, -3, 0, "Invalid factor value", false},
        {4, false, false, false, false, 3, -1, "Invalid phase value", false},
        {4, false, false, false, false, 3, 3, "Invalid factor value", false},
        {4, false, false, false, false, 1, 7, "Invalid factor value", false},
        // An output count beyond 32 bits could not be stored in dstLen.
        {0x40000000, false, false, false, false, 2, 1, "Invalid factor value", true},
        {3, false, false, false, false, 0x2AAAAAAB, 0, "Invalid factor value", true},
        {INT32_MAX, false, false, false, false, INT32_MAX, 0, "Invalid factor value", true},
    };
    const struct {
        Resample fn;
        const char* name;
    } functions[] = {{upSample, "zelsUpSample"}, {zelsDownSample, "zelsDownSample"}};
    for (const auto& f : functions) {
        for (const auto& row : rows) {
            // Down-sampling gives no more outputs than inputs, so these arguments are valid for
            // it, and a huge length would then make it read far past the four source elements.
            if (row.upOnly && f.fn != upSample) continue;
            // The marker is a NaN pattern that neither a copied sample nor an inserted zero could
            // produce, so any write to dst shows.
            std::vector<uint32_t> dst(8, 0x7FC0DEADu);
            int32_t dstLen = -77, phase = row.phase;
            clearReports();
            f.fn(row.nullSrc ? nullptr : src, row.srcLen, row.nullDst ? nullptr : asFloats(dst),
                 row.nullDstLen ? nullptr : &dstLen, row.factor, row.nullPhase ? nullptr : &phase);
            EXPECT_EQ(reports(), (std::vector<Report>{{StatusBadArgument, f.name, row.message, "zelsampl"}}))
                << row.srcLen << " " << row.factor << " " << row.phase;
            EXPECT_EQ(dst, std::vector<uint32_t>(8, 0x7FC0DEADu));
            EXPECT_EQ(dstLen, -77);
            // The caller's phase must survive a rejected call, or the stream could not be
            // continued with corrected arguments.
            EXPECT_EQ(phase, row.phase);
        }
    }
}

// Uses no fixture, so no recording handler is set up and the default reaction to a failed check
// applies: exit code 1. The pattern "^$" also demands that nothing is written to the error stream.
TEST(SamplingDeath, AFailedCheckEndsTheProcessInTheDefaultMode) {
    chooseDeathTestStyle();
    float v[2] = {1, 2};
    int32_t len = 0, phase = 0;
    EXPECT_EXIT(zelsUpSample(v, 2, v, &len, 0, &phase), ::testing::ExitedWithCode(1), "^$");
    EXPECT_EXIT(zelsDownSample(v, 0, v, &len, 2, &phase), ::testing::ExitedWithCode(1), "^$");
}

TEST_F(SamplingChecks, SmallBlocksGiveTheirExactOutputs) {
    // For down-sampling, phaseAfter is the next wanted index minus the block length. Seven samples
    // with factor 3 and phase 2 give samples 2 and 5; the next would be 8, and 8 - 7 = 1. Two
    // samples with factor 4 and phase 3 give no output and leave 3 - 2 = 1. Up-sampling leaves its
    // phase unchanged.
    const struct {
        bool up;
        std::vector<float> src;
        int32_t factor, phase;
        bool inPlace;
        std::vector<float> dst;
        int32_t phaseAfter;
    } rows[] = {
        {true, {1, 2, 3}, 3, 1, false, {0, 1, 0, 0, 2, 0, 0, 3, 0}, 1},
        {true, {1, 2, 3}, 3, 0, false, {1, 0, 0, 2, 0, 0, 3, 0, 0}, 0},
        {true, {1, 2, 3}, 3, 2, false, {0, 0, 1, 0, 0, 2, 0, 0, 3}, 2},
        {true, {1, 2, 3}, 3, 1, true, {0, 1, 0, 0, 2, 0, 0, 3, 0}, 1},
        {true, {1, 2, 3}, 1, 0, false, {1, 2, 3}, 0},
        {true, {1, 2, 3}, 1, 0, true, {1, 2, 3}, 0},
        {true, {5}, 4, 3, true, {0, 0, 0, 5}, 3},
        {false, {0, 1, 2, 3, 4, 5, 6}, 3, 1, false, {1, 4}, 0},
        {false, {0, 1, 2, 3, 4, 5, 6}, 3, 2, false, {2, 5}, 1},
        {false, {0, 1, 2, 3, 4, 5, 6}, 3, 0, true, {0, 3, 6}, 2},
        {false, {7, 8}, 4, 3, false, {}, 1},
        {false, {1, 2, 3}, 1, 0, false, {1, 2, 3}, 0},
        {false, {1, 2, 3}, 1, 0, true, {1, 2, 3}, 0},
    };
    for (const auto& row : rows) {
        // Down-sampling gets room for the whole input, not just for its outputs, because in place
        // the same buffer first holds the source.
        const size_t room = row.up ? row.src.size() * row.factor : row.src.size();
        GuardedBuffer dst(room, 1);
        std::vector<float> src = row.src;
        if (row.inPlace) memcpy(dst.data(), src.data(), src.size() * 4);
        const float* from = row.inPlace ? dst.data() : src.data();
        // Starts at a count no call can return, so an empty result must still store its 0.
        int32_t dstLen = -1, phase = row.phase;
        if (row.up)
            zelsUpSample(from, static_cast<int32_t>(src.size()), dst.data(), &dstLen, row.factor, &phase);
        else
            zelsDownSample(from, static_cast<int32_t>(src.size()), dst.data(), &dstLen, row.factor, &phase);
        // Has to stop the test on failure: dstLen is used below as the end of a range in out.
        ASSERT_EQ(dstLen, static_cast<int32_t>(row.dst.size()));
        std::vector<uint32_t> want;
        // As floats, -0.0 would pass for an inserted +0.0; as patterns they differ.
        for (float v : row.dst) want.push_back(bits(v));
        const std::vector<uint32_t> out = dst.patterns();
        // In a down-sampling row the words after dstLen are left out of the comparison, as they
        // are not outputs.
        EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.begin() + dstLen), want)
            << (row.up ? "up " : "down ") << row.factor << " phase " << row.phase
            << (row.inPlace ? " in place" : "");
        EXPECT_EQ(phase, row.phaseAfter);
        EXPECT_TRUE(dst.guardIntact());
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(SamplingChecks, UpSamplingInsertsPositiveZerosAndMovesPatterns) {
    const std::vector<uint32_t> input = randomPatterns(40, 31);
    for (int32_t F = 1; F <= 6; ++F) {
        for (int32_t p = 0; p < F; ++p) {
            for (int32_t srcLen : {1, 2, 3, 7, 16, 40}) {
                std::vector<uint32_t> want(srcLen * F, 0u);
                // With F = 3 and p = 1, input 2 is expected at index 7. The other places keep the
                // pattern 0, which is +0.0.
                for (int32_t k = 0; k < srcLen; ++k) want[p + k * F] = input[k];
                for (bool inPlace : {false, true}) {
                    GuardedBuffer dst(srcLen * F, (srcLen + p) % 4);
                    // In place the outputs spread over inputs that are still needed: with F = 3
                    // and p = 0, a pass from the front would write the zero for index 1 over input
                    // 1 before reading it.
                    if (inPlace) dst.fill(input);
                    const float* src = inPlace ? dst.data() : reinterpret_cast<const float*>(input.data());
                    int32_t dstLen = 0, phase = p;
                    zelsUpSample(src, srcLen, dst.data(), &dstLen, F, &phase);
                    ASSERT_EQ(dstLen, srcLen * F);
                    ASSERT_EQ(phase, p);
                    ASSERT_EQ(dst.patterns(), want) << F << " " << p << " " << srcLen << " " << inPlace;
                    ASSERT_TRUE(dst.guardIntact());
                }
            }
        }
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(SamplingChecks, DownSamplingCarriesItsPhaseAcrossAnySplit) {
    const std::vector<uint32_t> signal = randomPatterns(300, 8);
    std::mt19937 rng(12);
    for (int32_t F = 1; F <= 6; ++F) {
        for (int32_t p0 = 0; p0 < F; ++p0) {
            std::vector<uint32_t> want;
            // The expected stream is taken from the unsplit signal, so that block borders cannot
            // influence it.
            for (size_t j = p0; j < signal.size(); j += F) want.push_back(signal[j]);
            for (int split = 0; split < 4; ++split) {
                // Split 0 is one call; the others use blocks from 1 to 3F + 2 samples, some shorter than F.
                std::vector<uint32_t> got;
                // Set once for each split and then handed from call to call; setting it again for
                // each block would lose the position in the signal.
                int32_t phase = p0;
                const bool inPlace = split % 2 == 1;
                for (size_t at = 0; at < signal.size();) {
                    // Each block has at least one sample, since length 0 is rejected and would
                    // also keep the loop from advancing. The last block is cut to what is left.
                    const size_t len = split == 0
                                           ? signal.size()
                                           : std::min<size_t>(signal.size() - at, 1 + rng() % (3 * F + 2));
                    std::vector<uint32_t> block(signal.begin() + at, signal.begin() + at + len);
                    // As long as the block, which is enough for any factor and lets the source sit
                    // in it for the in-place splits.
                    GuardedBuffer dst(len, len % 3);
                    if (inPlace) dst.fill(block);
                    const float* src = inPlace ? dst.data() : asFloats(block);
                    int32_t dstLen = -1;
                    zelsDownSample(src, static_cast<int32_t>(len), dst.data(), &dstLen, F, &phase);
                    // Zero outputs are valid here: a block shorter than F may fall between two
                    // wanted samples.
                    ASSERT_GE(dstLen, 0);
                    // The phase must stay in this range because the next call would report
                    // anything outside it as an error.
                    ASSERT_TRUE(phase >= 0 && phase < F) << phase;
                    const std::vector<uint32_t> out = dst.patterns();
                    got.insert(got.end(), out.begin(), out.begin() + dstLen);
                    ASSERT_TRUE(dst.guardIntact());
                    at += len;
                }
                ASSERT_EQ(got, want) << "F " << F << " phase " << p0 << " split " << split;
                // The index of the next wanted sample, counted from the end of the signal. Since
                // 300 is a multiple of each factor from 1 to 6, this comes back to the starting
                // phase: F = 4 with p0 = 3 gives 75 outputs, and 3 + 75 * 4 - 300 = 3.
                const int32_t end = static_cast<int32_t>(p0 + want.size() * F - signal.size());
                EXPECT_EQ(phase, F == 1 ? p0 : end);
            }
        }
    }
    EXPECT_TRUE(reports().empty());
}

// Each variant forced, against outputs built from the definition: factors through every
// permutation width and the wide runs (multiples of the vector width and not), every phase,
// lengths across the block tails, buffer offsets 0..3, in place and apart.
// One instance per variant, skipped where the CPU lacks it.
class SamplingVariants : public RecordingTest, public ::testing::WithParamInterface<Isa> {
  protected:
    // The CPU check has to come before the selection, because running kernels with instructions
    // the CPU lacks would end the whole test program.
    void SetUp() override {
        RecordingTest::SetUp();
        VANTOREL_SKIP_UNLESS_CPU_RUNS(GetParam());
        setSamplingKernels(GetParam());
    }
    void TearDown() override {
        // The selection outlives the test object, so without this later tests would go on using
        // the forced variant.
        setSamplingKernels(bestIsa());
        RecordingTest::TearDown();
    }

    // Factor 1 is missing here; the tests above cover it with the kernels selected by default.
    static std::vector<int32_t> factors() {
        std::vector<int32_t> f;
        for (int32_t F = 2; F <= 20; ++F) f.push_back(F);
        for (int32_t F : {24, 31, 1000}) f.push_back(F);
        return f;
    }

    static std::vector<int32_t> lengths(int32_t F) {
        std::vector<int32_t> n;
        for (int32_t len = 1; len <= 34; ++len) n.push_back(len);
        // A factor of 1000 gets 41 instead of 333 as its long length, which keeps the up-sampled
        // buffer at 41000 floats instead of 333000.
        n.push_back(F > 100 ? 41 : 333);
        return n;
    }

    // Up to factor 9 each phase is tried. Above that four represent them, the two lowest, the
    // middle and the last: 0, 1, 500 and 999 for factor 1000. Phases must be below F.
    static std::vector<int32_t> phases(int32_t F) {
        if (F <= 9) {
            std::vector<int32_t> all;
            for (int32_t p = 0; p < F; ++p) all.push_back(p);
            return all;
        }
        return {0, 1, F / 2, F - 1};
    }
};

TEST_P(SamplingVariants, UpSamplingVariantsGiveTheDefinedOutputs) {
    // Must hold at least the longest length that lengths() returns, 333.
    const std::vector<uint32_t> input = randomPatterns(333, 51);
    for (const int32_t F : factors()) {
        for (const int32_t p : phases(F)) {
            for (const int32_t srcLen : lengths(F)) {
                std::vector<uint32_t> want(static_cast<size_t>(srcLen) * F, 0u);
                for (int32_t k = 0; k < srcLen; ++k) want[p + static_cast<size_t>(k) * F] = input[k];
                for (size_t offset = 0; offset < 4; ++offset) {
                    for (const bool inPlace : {false, true}) {
                        GuardedBuffer dst(want.size(), offset);
                        // The marker fills the buffer first and in place the source then covers
                        // its start, so an output the kernel skips keeps a wrong pattern instead
                        // of a zero that happens to fit.
                        dst.fill(std::vector<uint32_t>(want.size(), 0x7FC0DEADu));
                        if (inPlace) dst.fill(std::vector<uint32_t>(input.begin(), input.begin() + srcLen));
                        const float* src =
                            inPlace ? dst.data() : reinterpret_cast<const float*>(input.data());
                        int32_t dstLen = 0, phase = p;
                        zelsUpSample(src, srcLen, dst.data(), &dstLen, F, &phase);
                        ASSERT_EQ(dstLen, srcLen * F);
                        ASSERT_EQ(dst.patterns(), want)
                            << isaName(GetParam()) << " F " << F << " p " << p << " len " << srcLen << " @"
                            << offset << (inPlace ? " in place" : "");
                        ASSERT_TRUE(dst.guardIntact()) << isaName(GetParam()) << " F " << F;
                    }
                }
            }
        }
    }
    EXPECT_TRUE(reports().empty());
}

TEST_P(SamplingVariants, DownSamplingVariantsGiveTheDefinedOutputs) {
    // The longest length below is 37 * F + 5, which is 37005 for factor 1000, so a longer list of
    // factors or lengths may need more input.
    const std::vector<uint32_t> input = randomPatterns(40000, 52);
    for (const int32_t F : factors()) {
        for (const int32_t p : phases(F)) {
            // Every length to 40, then around one and two blocks of eight or sixteen outputs and beyond.
            std::vector<int32_t> lens;
            for (int32_t len = 1; len <= 40; ++len) lens.push_back(len);
            // The lengths with p added sit exactly at a change in the output count. With F = 4 and
            // p = 3, 67 samples give 16 outputs, the last from index 63, and sample 68, at index
            // 67, adds the seventeenth.
            for (int32_t len : {8 * F - 1, 8 * F, 8 * F + 1, 16 * F - 1, 16 * F + p, 16 * F + p + 1,
                                32 * F + p, 37 * F + 5})
                lens.push_back(len);
            for (const int32_t srcLen : lens) {
                std::vector<uint32_t> want;
                for (int64_t j = p; j < srcLen; j += F) want.push_back(input[j]);
                // Also holds when a block gives no output: F = 4, p = 3 and two samples leave 3 +
                // 0 - 2 = 1.
                const int32_t phaseAfter =
                    static_cast<int32_t>(p + static_cast<int64_t>(want.size()) * F - srcLen);
                for (size_t offset = 0; offset < 4; offset += 3) {
                    for (const bool inPlace : {false, true}) {
                        GuardedBuffer dst(srcLen, offset);
                        const std::vector<uint32_t> block(input.begin(), input.begin() + srcLen);
                        // Every word of the buffer is known before the call, which is what allows
                        // the whole buffer to be compared afterwards.
                        dst.fill(inPlace ? block : std::vector<uint32_t>(srcLen, 0x7FC0DEADu));
                        const float* src =
                            inPlace ? dst.data() : reinterpret_cast<const float*>(input.data());
                        int32_t dstLen = -1, phase = p;
                        zelsDownSample(src, srcLen, dst.data(), &dstLen, F, &phase);
                        ASSERT_EQ(dstLen, static_cast<int32_t>(want.size()));
                        ASSERT_EQ(phase, phaseAfter);
                        // Beyond the outputs the buffer keeps what it held.
                        std::vector<uint32_t> expected =
                            inPlace ? block : std::vector<uint32_t>(srcLen, 0x7FC0DEADu);
                        // The outputs replace the start of the old contents. They fit because
                        // there are at most srcLen of them.
                        std::copy(want.begin(), want.end(), expected.begin());
                        ASSERT_EQ(dst.patterns(), expected)
                            << isaName(GetParam()) << " F " << F << " p " << p << " len " << srcLen << " @"
                            << offset << (inPlace ? " in place" : "");
                        ASSERT_TRUE(dst.guardIntact());
                    }
                }
            }
        }
    }
    EXPECT_TRUE(reports().empty());
}

// The reference variant is among the instances, so it too is held to the definition and does not
// merely serve as the measure for the fast ones.
INSTANTIATE_TEST_SUITE_P(Variants, SamplingVariants, referenceAndFastIsas(), isaParamName);
