// IIR filter objects: set-up from the caller's coefficients, real and complex
// block filtering against references, the marker's life cycle and every failure.
#include <stdint.h>
#include <string.h>

#include <functional>
#include <random>
#include <vector>

#include "buffers.h"
#include "deathtests.h"
#include "iir_reference.h"
#include "recorder.h"
#include "vantorel.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Drives one IirState through set-up, filtering and release, and compares the outputs, the record
// and the list of error reports with exact expectations. Tests that apply to more than one set-up
// function loop over the kSetUps table, so real and complex, direct and biquad forms share one
// test body. A record must be set up before it can filter and is released with zelIirFree; its
// marker field tells the library which stage it is in. Reports pile up in the recorder and are
// compared as whole lists, so a test clears them before each new expectation.
class IirObjects : public RecordingTest {};

const char* const kAlready = "IIR filter state structure is already initialized! Use zelIirFree to free it";
const char* const kNotSet = "IIR filter wasn't initialized";
const char* const kNoMemory = "insufficiency of memory for IIR filter state";

// The last field is the unit name. Failures found by the object functions themselves carry
// "zeliirh", while those from the tap and block kernels below them carry "zeliirl".
Report inUnit(int32_t status, const char* function, const char* message) {
    return {status, function, message, "zeliirh"};
}
// The entry an object function adds after a lower-level failure. It carries no text of its own,
// hence kNullMessage.
Report backtrace(const char* function) { return {StatusBacktrace, function, kNullMessage, "zeliirh"}; }

using SetUpFn = void(VANTOREL_CALL*)(int32_t, const float*, int32_t, IirState*);

// One row per set-up function. The flag biquad decides whether the size argument counts sections
// or is the filter order, and complexSamples decides which block function may run on the resulting
// state.
struct Constructor {
    const char* name;
    SetUpFn fn;
    bool biquad, complexSamples;
};
const Constructor kSetUps[] = {
    {"zelsIirInit", zelsIirInit, false, false},
    {"zelsIirInitBq", zelsIirInitBq, true, false},
    {"zelcsIirInit", zelcsIirInit, false, true},
    {"zelcsIirInitBq", zelcsIirInitBq, true, true},
};

// Comparing bit patterns instead of floats tells +0 from -0 and lets equal NaNs compare equal.
std::vector<uint32_t> patternsOf(const float* v, size_t n) {
    std::vector<uint32_t> p(n);
    for (size_t i = 0; i < n; ++i) p[i] = bits(v[i]);
    return p;
}

// Compares raw bytes, so a write to any field shows, pointers and marker included.
bool sameRecord(const IirState& a, const IirState& b) { return memcmp(&a, &b, sizeof a) == 0; }

// Fills the record with a non-zero pattern, as uninitialised memory might hold. Set-up has to
// accept it as unset, and a field that set-up forgets cannot pass by happening to be zero.
IirState unsetRecord() {
    IirState st;
    memset(&st, 0x5A, sizeof st);
    return st;
}

// Runs x through the object in the given blocks, as real samples or as complex
// samples whose parts are x and the reversed x.
std::vector<ComplexFloat> runObject(IirState& st, bool complexSamples, const std::vector<float>& x,
                                    const std::vector<int32_t>& blocks) {
    const size_t n = x.size();
    std::vector<ComplexFloat> y(n);
    std::vector<float> real(n + 1);
    std::vector<ComplexFloat> cx(n + 1);
    // With x = 1, 2, 3 the complex samples are (1,3), (2,2), (3,1). The two parts carry different
    // signals, so a kernel that mixes them gives a wrong result.
    for (size_t i = 0; i < n; ++i) cx[i] = {x[i], x[n - 1 - i]};
    size_t at = 0;
    // The same st serves each block, so the delay line must carry the history across the cuts. The
    // block lengths must not add up to more than x.size(), or the pointers run off the arrays.
    for (int32_t len : blocks) {
        if (complexSamples) {
            EXPECT_EQ(zelcsbIir(&st, cx.data() + at, y.data() + at, len), StatusOk);
        } else {
            EXPECT_EQ(zelsbIir(&st, x.data() + at, real.data() + at, len), StatusOk);
            // Real results get a zero imaginary part so that both kinds return the same type;
            // callers must not compare that part with a reference.
            for (int32_t i = 0; i < len; ++i) y[at + i] = {real[at + i], 0.0f};
        }
        at += len;
    }
    return y;
}

}  // namespace

// Random stable filters through each set-up, in one block and in random splits,
// against the long-double references; the caller's coefficients stay as given.
TEST_F(IirObjects, FilterAsTheReferenceAndLeaveTheCallersArray) {
    // The fixed seed repeats the same filters, samples and splits on each run.
    std::mt19937 rng(99);
    for (const Constructor& setUp : kSetUps) {
        // Order 0 is a valid direct filter, a plain gain, but a cascade needs at least one
        // section, so the biquad sizes start at 1.
        for (int32_t size = setUp.biquad ? 1 : 0; size <= (setUp.biquad ? 6 : 8); ++size) {
            const std::vector<float> taps =
                setUp.biquad ? randomBiquadCascade(size, rng) : randomDirectFilter(size, rng);
            // Kept aside before set-up runs, for the bitwise comparison after both passes.
            const std::vector<float> callers = taps;
            const std::vector<float> x = randomFloats(200, rng(), -4, 4);
            std::vector<float> reversed(x.rbegin(), x.rend());
            const auto reference = [&](const std::vector<float>& s) {
                return setUp.biquad ? referenceBiquads(taps, size, s) : referenceDirect(taps, size, s);
            };
            // The coefficients are real, so the two parts of a complex signal filter
            // independently: the imaginary part must equal the reference run on the reversed
            // samples.
            const std::vector<long double> ref = reference(x), refIm = reference(reversed);
            for (bool split : {false, true}) {
                // A new record for each pass starts again from a cleared history, so the split run
                // must meet the same reference as the single block.
                IirState st = unsetRecord();
                setUp.fn(IirTypeDirect, taps.data(), size, &st);
                // Asserts instead of expecting, because filtering through a record that failed to
                // set up would make the remaining checks meaningless.
                ASSERT_EQ(st.marker, IirStateMarker) << setUp.name;
                EXPECT_NE(st.dlySt.delayLine, nullptr);
                const std::vector<int32_t> blocks = split ? randomSplit(200, rng) : std::vector<int32_t>{200};
                const std::vector<ComplexFloat> y = runObject(st, setUp.complexSamples, x, blocks);
                std::vector<float> re, im;
                for (const ComplexFloat& c : y) {
                    re.push_back(c.re);
                    im.push_back(c.im);
                }
                // The reference works in long double and the object in float, so the check is a
                // relative error bound and not bit equality.
                EXPECT_LE(relativeError(re, ref), kReferenceTolerance) << setUp.name << " " << size;
                if (setUp.complexSamples) {
                    EXPECT_LE(relativeError(im, refIm), kReferenceTolerance) << setUp.name << " " << size;
                }
                EXPECT_EQ(zelIirFree(&st), StatusOk);
                EXPECT_EQ(st.marker, 0);
            }
            EXPECT_EQ(patternsOf(taps.data(), taps.size()), patternsOf(callers.data(), callers.size()));
        }
    }
    EXPECT_TRUE(reports().empty());
}

// The object's copy holds the normalised coefficients and a cleared delay line.
TEST_F(IirObjects, CopiesNormaliseAndDelayLinesStartCleared) {
    // Order 2, laid out as b0 b1 b2 a0 a1 a2, with a0 = 2 as the divisor.
    const float direct[] = {1, 2, 3, 2, 4, 6};
    IirState st = unsetRecord();
    zelcsIirInit(IirTypeDirectAlt, direct, 2, &st);
    EXPECT_NE(st.tapSt.taps, direct);
    // Dividing by a0 = 2 gives b = 0.5, 1, 1.5 and a1, a2 = 2, 3. The a0 slot is closed up, so a1
    // and a2 move down one place and the last slot still holds the caller's 6.
    EXPECT_EQ(patternsOf(st.tapSt.taps, 6), patternsOf(std::vector<float>{0.5f, 1, 1.5f, 2, 3, 6}.data(), 6));
    EXPECT_EQ(st.tapSt.iirType, IirTypeDirectAlt);
    // Complex samples need two floats for each delay value: order 2 gives 4.
    EXPECT_EQ(patternsOf(st.dlySt.delayLine, 4), std::vector<uint32_t>(4, 0u));
    EXPECT_EQ(zelIirFree(&st), StatusOk);

    // Order 0 leaves only b0 / a0 = 3 / 2 = 1.5, so the outputs are 1.5, -3 and 0.375, all exact
    // in float.
    const float scale[] = {3, 2};
    st = unsetRecord();
    zelsIirInit(IirTypeDirect, scale, 0, &st);
    const float x[3] = {1, -2, 0.25f};
    float y[3];
    EXPECT_EQ(zelsbIir(&st, x, y, 3), StatusOk);
    EXPECT_EQ(patternsOf(y, 3), patternsOf(std::vector<float>{1.5f, -3, 0.375f}.data(), 3));
    EXPECT_EQ(zelIirFree(&st), StatusOk);

    // Three sections of six values, b0 b1 b2 a0 a1 a2 each. The first has a0 = 4, so its b0
    // becomes 2 / 4 = 0.5.
    const float sections[] = {2, 4, 6, 4, 8, 12, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2};
    st = unsetRecord();
    zelsIirInitBq(IirTypeDirect, sections, 3, &st);
    // Each section counts as order 2, so three sections store order 6 and, for real samples, six
    // delay values.
    EXPECT_EQ(st.tapSt.order, 6);
    EXPECT_EQ(st.tapSt.kind, IirKindBiquad);
    EXPECT_EQ(patternsOf(st.dlySt.delayLine, 6), std::vector<uint32_t>(6, 0u));
    EXPECT_EQ(bits(st.tapSt.taps[0]), bits(0.5f));
    EXPECT_EQ(zelIirFree(&st), StatusOk);
    EXPECT_TRUE(reports().empty());
}

// Most rows break several rules at once, yet exactly one report is expected. Together they fix the
// order of the checks: null state, null taps, size, type, and the marker last.
TEST_F(IirObjects, SetUpChecksReportTheFirstFailureAndLeaveTheRecord) {
    const float taps[6] = {1, 0, 0, 1, 0, 0};
    for (const Constructor& setUp : kSetUps) {
        const char* sizeMessage = setUp.biquad ? "numQuads <= 0" : "order < 0";
        // Zero is the nearest refused section count, but a valid order, so direct filters need -1.
        const int32_t badSize = setUp.biquad ? 0 : -1;
        IirState marked = unsetRecord();
        marked.marker = 31725;
        const struct {
            int32_t iirType;
            const float* tapVals;
            int32_t size;
            bool nullState, preMarked;
            const char* message;
        } rows[] = {
            {7, nullptr, badSize, true, false, "statePtr==0"},
            {7, nullptr, badSize, false, true, "tapVals==0"},
            {7, taps, badSize, false, true, sizeMessage},
            {2, taps, 1, false, true, "iirType is out of range"},
            {-1, taps, 1, false, false, "iirType is out of range"},
            {IirTypeDirect, taps, 1, false, true, kAlready},
        };
        for (const auto& row : rows) {
            clearReports();
            IirState st = row.preMarked ? marked : unsetRecord();
            const IirState before = st;
            setUp.fn(row.iirType, row.tapVals, row.size, row.nullState ? nullptr : &st);
            EXPECT_EQ(reports(), std::vector<Report>{inUnit(StatusBadArgument, setUp.name, row.message)});
            EXPECT_TRUE(sameRecord(st, before)) << setUp.name << " " << row.message;
        }
    }
}

TEST_F(IirObjects, MarkerLifeCycle) {
    const float taps[] = {1, 0.5f, 2, 1};
    IirState st = unsetRecord();
    zelsIirInit(IirTypeDirect, taps, 1, &st);
    EXPECT_EQ(st.marker, IirStateMarker);
    // Setting up a live record again would lose the only pointers to its blocks. The call is
    // refused, the record keeps them, and the single release below still succeeds.
    zelsIirInit(IirTypeDirect, taps, 1, &st);
    EXPECT_EQ(reports(), std::vector<Report>{inUnit(StatusBadArgument, "zelsIirInit", kAlready)});
    clearReports();
    EXPECT_EQ(zelIirFree(&st), StatusOk);
    EXPECT_EQ(st.marker, 0);
    EXPECT_TRUE(reports().empty());

    // Unset: filtering and release are refused and return the report's result.
    float x[2] = {1, 1}, y[2] = {7, 7};
    ComplexFloat cx[1] = {{1, 1}}, cy[1] = {{7, 7}};
    EXPECT_EQ(zelsbIir(&st, x, y, 2), StatusBadArgument);
    EXPECT_EQ(zelcsbIir(&st, cx, cy, 1), StatusBadArgument);
    EXPECT_EQ(zelIirFree(&st), StatusBadArgument);
    EXPECT_EQ(zelsbIir(nullptr, x, y, 2), StatusBadArgument);
    EXPECT_EQ(zelcsbIir(nullptr, cx, cy, 1), StatusBadArgument);
    EXPECT_EQ(zelIirFree(nullptr), StatusBadArgument);
    // The object functions find these faults themselves, so each gives one report with no
    // Backtrace entry and returns StatusBadArgument directly. A null state and an unset one have
    // different messages.
    EXPECT_EQ(reports(), (std::vector<Report>{
                             inUnit(StatusBadArgument, "zelsbIir", kNotSet),
                             inUnit(StatusBadArgument, "zelcsbIir", kNotSet),
                             inUnit(StatusBadArgument, "zelIirFree", kNotSet),
                             inUnit(StatusBadArgument, "zelsbIir", "statePtr==0"),
                             inUnit(StatusBadArgument, "zelcsbIir", "statePtr==0"),
                             inUnit(StatusBadArgument, "zelIirFree", "statePtr==0"),
                         }));
    // The 7s placed in the outputs beforehand are still there, so the refused calls wrote nothing.
    EXPECT_EQ(bits(y[0]), bits(7.0f));
    EXPECT_EQ(bits(cy[0].re), bits(7.0f));

    // After the release the record sets up again.
    getErrorContext()->status = StatusOk;
    clearReports();
    zelsIirInit(IirTypeDirect, taps, 1, &st);
    EXPECT_EQ(st.marker, IirStateMarker);
    EXPECT_EQ(zelIirFree(&st), StatusOk);
    EXPECT_TRUE(reports().empty());
}

// A zero or NaN leading coefficient: the tap set-up reports under its own name,
// then the object passes it on; both blocks are released (the leak checker of
// the sanitizer build sees to it) and the marker is 0.
TEST_F(IirObjects, TapSetUpFailuresArePassedOn) {
    // Order 1 is b0 b1 a0 a1, so the zero at index 2 is a0.
    const float direct[] = {1, 2, 0, 3};
    // The first section is valid; the zero at index 9 = 6 + 3 is the second section's a0, so the
    // check must go past the first section.
    const float sections[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1};
    for (const Constructor& setUp : kSetUps) {
        clearReports();
        getErrorContext()->status = StatusOk;
        IirState st = unsetRecord();
        setUp.fn(IirTypeDirect, setUp.biquad ? sections : direct, setUp.biquad ? 2 : 1, &st);
        const Report first =
            setUp.biquad ? Report{StatusBadArgument, "zelsIirlInitBq", "taps[?] equals zero", "zeliirl"}
                         : Report{StatusBadArgument, "zelsIirlInit", "taps[order+1] equals zero", "zeliirl"};
        EXPECT_EQ(reports(), (std::vector<Report>{first, backtrace(setUp.name)}));
        // The record started with the fill pattern, so a zero marker shows that set-up wrote it on
        // failure and left the record unset.
        EXPECT_EQ(st.marker, 0);
        // The stored status is the cause reported by the tap set-up; the Backtrace entry does not
        // replace it.
        EXPECT_EQ(getErrorStatus(), StatusBadArgument);
    }
}

// Both allocations are attempted and both results released; the record is unchanged.
TEST_F(IirObjects, OutOfMemoryReleasesBothBlocks) {
    // Size 2 means order 2 for a direct filter, which reads six of these values, and two sections
    // for a cascade, which reads all twelve.
    const float taps[12] = {1, 0.5f, 0.25f, 1, 0.1f, 0.2f, 1, 0.5f, 0.25f, 1, 0.1f, 0.2f};
    for (const Constructor& setUp : kSetUps) {
        // The pairs make the first allocation fail alone, then the second alone, then both. Each
        // round expects a single report, even when both fail.
        for (const auto& [skip, count] : {std::pair{0, 1}, {1, 1}, {0, 2}}) {
            clearReports();
            IirState st = unsetRecord();
            const IirState before = st;
            failAllocations(skip, count);
            setUp.fn(IirTypeDirect, taps, 2, &st);
            // Turns the forced failures off again before the checks and the next round.
            failAllocations(0, 0);
            EXPECT_EQ(reports(), std::vector<Report>{inUnit(StatusNoMemory, setUp.name, kNoMemory)});
            EXPECT_TRUE(sameRecord(st, before));
        }
    }
}

// Sizes whose element count or byte count does not fit in 32 bits fail as an
// allocation, never as a short block that the copy would overrun.
TEST_F(IirObjects, OversizedFiltersFailAsAllocations) {
    // Only six floats exist, far fewer than the sizes below claim, so set-up has to fail before it
    // copies any taps.
    const float taps[6] = {1, 0, 0, 1, 0, 0};
    for (const Constructor& setUp : kSetUps) {
        // A cascade takes 6 * size floats: 0x2AAAAAAB gives 2^32 + 2, which would wrap to 2. A
        // direct filter takes 2 * (size + 1): INT32_MAX gives 2^32, which would wrap to 0. For
        // 0x20000000 the count, 2^30 + 2, still fits, but its 2^32 + 8 bytes would wrap to 8.
        const std::vector<int32_t> sizes =
            setUp.biquad ? std::vector<int32_t>{INT32_MAX, 0x40000000, 0x2AAAAAAB, 0x15555556}
                         : std::vector<int32_t>{INT32_MAX, 0x7FFFFFFE, 0x3FFFFFFF, 0x20000000};
        for (int32_t size : sizes) {
            clearReports();
            IirState st = unsetRecord();
            const IirState before = st;
            setUp.fn(IirTypeDirect, taps, size, &st);
            EXPECT_EQ(reports(), std::vector<Report>{inUnit(StatusNoMemory, setUp.name, kNoMemory)})
                << setUp.name << " " << size;
            EXPECT_TRUE(sameRecord(st, before));
        }
    }
}

// A failing block: the kernel's report, then the object's Backtrace, whose
// result comes back; nothing is written.
TEST_F(IirObjects, BlockFailuresArePassedOn) {
    const float taps[] = {1, 0.5f, 0.25f, 1, -0.5f, 0.25f};
    IirState real = unsetRecord(), cplx = unsetRecord();
    zelsIirInit(IirTypeDirect, taps, 2, &real);
    zelcsIirInit(IirTypeDirect, taps, 2, &cplx);
    float x[2] = {1, 2}, y[2] = {7, 7};
    ComplexFloat cx[2] = {{1, 2}, {3, 4}}, cy[2] = {{7, 7}, {7, 7}};
    // The lambdas capture by reference and run only in the loop below, after the status and
    // reports are reset, so both states must stay set up until then.
    const struct {
        std::function<int32_t()> call;
        std::vector<Report> expected;
    } rows[] = {
        {[&] { return zelsbIir(&real, x, y, -1); },
         {{StatusBadArgument, "zelsbIirl", "numIters < 0", "zeliirl"}, backtrace("zelsbIir")}},
        {[&] { return zelsbIir(&real, nullptr, nullptr, 2); },
         {{StatusBadArgument, "zelsbIirl", "inSamps==0", "zeliirl"},
          {StatusBadArgument, "zelsbIirl", "outSamps==0", "zeliirl"},
          backtrace("zelsbIir")}},
        {[&] { return zelcsbIir(&cplx, cx, cy, -1); },
         {{StatusBadArgument, "zelcsbIirl", "numIters < 0", "zeliirl"}, backtrace("zelcsbIir")}},
        {[&] { return zelcsbIir(&cplx, cx, nullptr, 1); },
         {{StatusBadArgument, "zelcsbIirl", "outSamps==0", "zeliirl"}, backtrace("zelcsbIir")}},
    };
    for (const auto& row : rows) {
        getErrorContext()->status = StatusOk;
        clearReports();
        // The return value is the result of the last report, the Backtrace, while the stored
        // status keeps the kernel's StatusBadArgument.
        EXPECT_EQ(row.call(), StatusBacktrace);
        EXPECT_EQ(reports(), row.expected);
        EXPECT_EQ(getErrorStatus(), StatusBadArgument);
    }
    EXPECT_EQ(bits(y[0]), bits(7.0f));
    EXPECT_EQ(bits(cy[1].im), bits(7.0f));
    // The delay lines are still zero, so a refused block leaves the history as it was and the
    // state can go on filtering.
    EXPECT_EQ(patternsOf(real.dlySt.delayLine, 2), std::vector<uint32_t>(2, 0u));
    EXPECT_EQ(patternsOf(cplx.dlySt.delayLine, 4), std::vector<uint32_t>(4, 0u));
    EXPECT_EQ(zelIirFree(&real), StatusOk);
    EXPECT_EQ(zelIirFree(&cplx), StatusOk);
}

// A failure stored by an earlier call stays stored, but it does not stop later calls with
// valid arguments: set-ups and blocks decide by their own reports only.
TEST_F(IirObjects, AnEarlierFailureStopsNoLaterCall) {
    // Usable in both layouts: order 1 reads a0 = 2 at index 2, and a single section reads a0 = 1
    // at index 3.
    const float taps[6] = {1, 0.5f, 2, 1, 0.5f, 0.25f};
    for (const Constructor& setUp : kSetUps) {
        getErrorContext()->status = StatusNoMemory;
        clearReports();
        IirState st = unsetRecord();
        setUp.fn(IirTypeDirect, taps, 1, &st);
        EXPECT_TRUE(reports().empty()) << setUp.name;
        EXPECT_EQ(st.marker, IirStateMarker) << setUp.name;
        // Success does not clear the stored status either; the caller has to reset it.
        EXPECT_EQ(getErrorStatus(), StatusNoMemory);
        EXPECT_EQ(zelIirFree(&st), StatusOk);
    }
    // b0 = 2, b1 = 0.5, a1 = 0.5 on x = 1, 0.5: y0 = 2, y1 = 2 * 0.5 + (0.5 * 1 - 0.5 * 2) = 0.5.
    const float direct[4] = {2, 0.5f, 1, 0.5f};
    IirState real = unsetRecord(), cplx = unsetRecord();
    zelsIirInit(IirTypeDirect, direct, 1, &real);
    zelcsIirInit(IirTypeDirect, direct, 1, &cplx);
    // Planted after the two set-ups, so this part tests the block functions alone.
    getErrorContext()->status = StatusBadArgument;
    clearReports();
    const float x[2] = {1, 0.5f};
    float y[2] = {7, 7};
    // The imaginary parts are the real inputs negated, so by linearity the outputs must be 2, -2
    // and 0.5, -0.5.
    const ComplexFloat cx[2] = {{1, -1}, {0.5f, -0.5f}};
    ComplexFloat cy[2] = {{7, 7}, {7, 7}};
    EXPECT_EQ(zelsbIir(&real, x, y, 2), StatusOk);
    EXPECT_EQ(zelcsbIir(&cplx, cx, cy, 2), StatusOk);
    EXPECT_TRUE(reports().empty());
    const float wantY[2] = {2, 0.5f}, wantCy[4] = {2, -2, 0.5f, -0.5f};
    EXPECT_EQ(patternsOf(y, 2), patternsOf(wantY, 2));
    // Reads the complex array as four floats in the order re, im, re, im.
    EXPECT_EQ(patternsOf(&cy[0].re, 4), patternsOf(wantCy, 4));
    EXPECT_EQ(getErrorStatus(), StatusBadArgument);
    EXPECT_EQ(zelIirFree(&real), StatusOk);
    EXPECT_EQ(zelIirFree(&cplx), StatusOk);
}

// Uses plain TEST, without the RecordingTest fixture, so the library's default error handling
// applies: the first report ends the process with exit code 1 and nothing on stderr.
TEST(IirObjectsDeathTest, DefaultModeEndsTheProcess) {
    chooseDeathTestStyle();
    float x[1] = {1};
    EXPECT_EXIT(zelsbIir(nullptr, x, x, 1), ::testing::ExitedWithCode(1), "^$");
    EXPECT_EXIT(zelsIirInit(IirTypeDirect, nullptr, 0, nullptr), ::testing::ExitedWithCode(1), "^$");
}
