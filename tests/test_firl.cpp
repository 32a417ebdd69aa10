// FIR tap and delay-line states, block filtering in single-rate and multi-rate
// mode, and the internal byte fill and copy.
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <functional>
#include <random>
#include <vector>

#include "buffers.h"
#include "deathtests.h"
#include "fir/bytes.h"
#include "recorder.h"
#include "vantorel.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Exercises the filter through its public calls and checks the records, the delay line and the
// outputs against values worked out in the tests themselves. A filter goes through a fixed
// sequence: the taps are set up, rate fields are written by hand, the delay line is attached and
// loaded, and then blocks are filtered, with the delay line carrying the newest inputs from one
// call to the next. Later tests drive this sequence through a small owning wrapper and compare bit
// patterns with reference sums in double, or within an error bound in the convolution test. The
// references fix the order of additions as well as the values, so regrouping a sum in the filter
// can fail them.
class FirChecks : public RecordingTest {};

// The defaults describe single-rate mode, so an empty initializer in the tables below means one
// output for one input. With multiRate set, one period takes D inputs and gives U outputs; the
// phases must lie in [0, U) and [0, D).
struct Rates {
    int32_t U = 1, Pu = 0, D = 1, Pd = 0;
    bool multiRate = false;
};

// A filter on arrays of its own: the taps, and a guarded delay line loaded from
// `history` (oldest first, the count zelsFirlSetDlyl reads) or zeroed when it is empty.
class Filter {
  public:
    // The tap state points into taps_ and the delay state into line_, so both arrays must live as
    // long as the filter. The offset taken from the history length moves the line to different
    // alignments.
    Filter(const std::vector<float>& taps, Rates r, const std::vector<float>& history)
        : taps_(taps), rates_(r), line_(lineLength(taps.size(), r), history.size() % 3) {
        // This must come before the rate fields are written, because it resets them to factors of
        // 1, phases of 0 and single-rate mode.
        zelsFirlInit(taps_.data(), static_cast<int32_t>(taps_.size()), &tap);
        // The rates must be in place before zelsFirlInitDlyl, which derives the length of the line
        // from them: 7 taps with U 3 need 3 slots, not 7.
        if (r.multiRate) {
            tap.upFactor = r.U;
            tap.upPhase = r.Pu;
            tap.downFactor = r.D;
            tap.downPhase = r.Pd;
            tap.multiRate = 1;
        }
        // A NaN pattern goes in before the load, so that a slot left unloaded and then used in a
        // sum spoils the output visibly instead of passing as zero.
        line_.fill(std::vector<uint32_t>{0x7FC0DEADu});
        zelsFirlInitDlyl(&tap, line_.data(), &dly);
        // Null asks for a zeroed line. The test on empty() is needed because data() of an empty
        // vector need not be null. A single-rate filter of one tap has no history and also takes
        // this path.
        zelsFirlSetDlyl(&tap, history.empty() ? nullptr : history.data(), &dly);
    }
    // A copy would keep tap and dly pointing into the arrays of the filter it was copied from.
    // Deleting the copy constructor also keeps the compiler from supplying a move.
    Filter(const Filter&) = delete;

    // One call of numIters whole periods; the outputs, with the guard zones checked.
    std::vector<float> run(const std::vector<float>& in) {
        // Six inputs with U 2 and D 3 make two periods and four outputs. The division rounds down,
        // so inputs beyond the last whole period would be dropped without notice; callers pass
        // multiples of D.
        const size_t perIter = rates_.multiRate ? rates_.D : 1, outPerIter = rates_.multiRate ? rates_.U : 1;
        const size_t numIters = in.size() / perIter;
        // Taking the offset from the input length varies the alignment of the outputs from block
        // to block.
        GuardedBuffer out(numIters * outPerIter, in.size() % 4);
        zelsbFirl(&tap, &dly, in.data(), out.data(), static_cast<int32_t>(numIters));
        EXPECT_TRUE(out.guardIntact());
        EXPECT_TRUE(line_.guardIntact());
        std::vector<float> y(out.size());
        memcpy(y.data(), out.data(), y.size() * 4);
        return y;
    }
    std::vector<uint32_t> line() const { return line_.patterns(); }

    // The quotient rounded up is the length of the longest polyphase branch: 7 taps with U 3 split
    // into branches of 3, 2 and 2 terms. Single-rate mode keeps one slot for each tap, although a
    // load fills one fewer.
    static size_t lineLength(size_t N, Rates r) { return r.multiRate ? (N + r.U - 1) / r.U : N; }

    // Public so that tests can read the records after a run; they refer to the private arrays
    // below.
    FirTapState tap;
    FirDelayState dly;

  private:
    std::vector<float> taps_;
    Rates rates_;
    GuardedBuffer line_;
};

// Comparing patterns instead of floats tells -0.0 from +0.0 and lets a NaN equal itself, neither
// of which == on floats does.
std::vector<uint32_t> patternsOf(const std::vector<float>& v) {
    std::vector<uint32_t> out(v.size());
    memcpy(out.data(), v.data(), v.size() * 4);
    return out;
}

}  // namespace

// The records are part of the interface, since callers write their fields directly. The taps
// pointer is followed by eight 32-bit fields, which gives 8 + 32 = 40 bytes with 64-bit pointers
// and 4 + 32 = 36 with 32-bit ones; the delay state has two such fields, giving 16 and 12.
TEST(FirRecords, LayoutMatchesTheHeader) {
    const bool wide = sizeof(void*) == 8;
    EXPECT_EQ(sizeof(FirTapState), wide ? 40u : 36u);
    EXPECT_EQ(offsetof(FirTapState, taps), 0u);
    EXPECT_EQ(offsetof(FirTapState, tapsLen), wide ? 8u : 4u);
    EXPECT_EQ(offsetof(FirTapState, upFactor), wide ? 12u : 8u);
    EXPECT_EQ(offsetof(FirTapState, upPhase), wide ? 16u : 12u);
    EXPECT_EQ(offsetof(FirTapState, downFactor), wide ? 20u : 16u);
    EXPECT_EQ(offsetof(FirTapState, downPhase), wide ? 24u : 20u);
    EXPECT_EQ(offsetof(FirTapState, multiRate), wide ? 28u : 24u);
    EXPECT_EQ(offsetof(FirTapState, tapsLoaded), wide ? 32u : 28u);
    EXPECT_EQ(offsetof(FirTapState, reserved), wide ? 36u : 32u);
    EXPECT_EQ(sizeof(FirDelayState), wide ? 16u : 12u);
    EXPECT_EQ(offsetof(FirDelayState, delayLine), 0u);
    EXPECT_EQ(offsetof(FirDelayState, delayLen), wide ? 8u : 4u);
    EXPECT_EQ(offsetof(FirDelayState, delayLoaded), wide ? 12u : 8u);
}

// The rows also pin the order of the checks where two fail at once: a null pointer is reported
// before a bad length, and a bad length before a line that is not loaded.
TEST_F(FirChecks, ReportsTheFirstFailedCheckAndChangesNothing) {
    // A loaded single-rate filter of four taps; each row spoils it, then makes one call.
    struct Bench {
        float taps[4] = {1, 2, 3, 4};
        float line[4] = {5, 6, 7, 8};
        float in[4] = {1, 1, 1, 1};
        // The nines are a value no call may overwrite. Eight slots hold more than the four outputs
        // that two periods with U 2 would give.
        float out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        FirTapState tap;
        FirDelayState dly;
    };
    using Step = std::function<void(Bench&)>;
    const Step none = [](Bench&) {};
    // The numbers are captured by value because the returned step runs after this call has ended.
    // The fields are written straight into the record, past any check, as a caller would do it.
    const auto multi = [](int32_t U, int32_t Pu, int32_t D, int32_t Pd) {
        return [=](Bench& b) {
            b.tap.multiRate = 1;
            b.tap.upFactor = U;
            b.tap.upPhase = Pu;
            b.tap.downFactor = D;
            b.tap.downPhase = Pd;
        };
    };
    const auto firl = [](Bench& b) { zelsbFirl(&b.tap, &b.dly, b.in, b.out, 2); };
    const auto initDlyl = [](Bench& b) { zelsFirlInitDlyl(&b.tap, b.line, &b.dly); };
    // The status and the module name are the same in all rows, so a row states just the function
    // and the message.
    const auto report = [](const char* fn, const char* msg) {
        return Report{StatusBadArgument, fn, msg, "zelfirl"};
    };
    // The columns are the damage done to a good filter, the call made on it and the one report
    // expected. The last firl rows have plausible fields that disagree with each other: four taps
    // with U 2 need a line of 2 while the attached one has 4, and likewise five taps against a
    // line of 4, or a line of 3 against four taps.
    const struct {
        Step spoil;
        Step call;
        Report expected;
    } rows[] = {
        {none, [](Bench& b) { zelsFirlInit(nullptr, 0, &b.tap); },
         report("zelsFirlInit", "Null buffer pointer")},
        {none, [](Bench& b) { zelsFirlInit(b.taps, 4, nullptr); },
         report("zelsFirlInit", "Null buffer pointer")},
        {none, [](Bench& b) { zelsFirlInit(b.taps, 0, &b.tap); },
         report("zelsFirlInit", "Invalid array length")},
        {none, [](Bench& b) { zelsFirlInit(b.taps, -3, &b.tap); },
         report("zelsFirlInit", "Invalid array length")},
        {none, [](Bench& b) { zelsFirlSetTaps(b.in, nullptr); },
         report("zelsFirlSetTaps", "Null buffer pointer")},
        {none, [](Bench& b) { zelsFirlInitDlyl(nullptr, b.line, &b.dly); },
         report("zelsFirlInitDlyl", "Null buffer pointer")},
        {none, [](Bench& b) { zelsFirlInitDlyl(&b.tap, nullptr, &b.dly); },
         report("zelsFirlInitDlyl", "Null buffer pointer")},
        {none, [](Bench& b) { zelsFirlInitDlyl(&b.tap, b.line, nullptr); },
         report("zelsFirlInitDlyl", "Null buffer pointer")},
        // Rate fields out of bounds would divide by zero here or run outside the arrays later.
        {multi(0, 0, 1, 0), initDlyl, report("zelsFirlInitDlyl", "Not filter mode")},
        {multi(-2, 0, 1, 0), initDlyl, report("zelsFirlInitDlyl", "Not filter mode")},
        {multi(2, 0, 0, 0), initDlyl, report("zelsFirlInitDlyl", "Not filter mode")},
        {multi(2, 2, 1, 0), initDlyl, report("zelsFirlInitDlyl", "Not filter mode")},
        {multi(2, -1, 1, 0), initDlyl, report("zelsFirlInitDlyl", "Not filter mode")},
        {multi(2, 0, 3, 3), initDlyl, report("zelsFirlInitDlyl", "Not filter mode")},
        {multi(2, 0, 3, -1), initDlyl, report("zelsFirlInitDlyl", "Not filter mode")},
        {none, [](Bench& b) { zelsFirlSetDlyl(nullptr, b.in, &b.dly); },
         report("zelsFirlSetDlyl", "Null buffer pointer")},
        {none, [](Bench& b) { zelsFirlSetDlyl(&b.tap, b.in, nullptr); },
         report("zelsFirlSetDlyl", "Null buffer pointer")},
        {none, [](Bench& b) { zelsbFirl(&b.tap, nullptr, b.in, b.out, 0); },
         report("zelsbFirl", "Null buffer pointer")},
        {none, [](Bench& b) { zelsbFirl(nullptr, &b.dly, b.in, b.out, 2); },
         report("zelsbFirl", "Null buffer pointer")},
        {none, [](Bench& b) { zelsbFirl(&b.tap, &b.dly, nullptr, b.out, 2); },
         report("zelsbFirl", "Null buffer pointer")},
        {none, [](Bench& b) { zelsbFirl(&b.tap, &b.dly, b.in, nullptr, 2); },
         report("zelsbFirl", "Null buffer pointer")},
        {none, [](Bench& b) { zelsbFirl(&b.tap, &b.dly, b.in, b.out, 0); },
         report("zelsbFirl", "Invalid array length")},
        {[](Bench& b) { b.dly.delayLoaded = 0; },
         [](Bench& b) { zelsbFirl(&b.tap, &b.dly, b.in, b.out, -1); },
         report("zelsbFirl", "Invalid array length")},
        {[](Bench& b) { b.dly.delayLoaded = 0; }, firl, report("zelsbFirl", "Not filter mode")},
        {[](Bench& b) { b.dly.delayLoaded = 2; }, firl, report("zelsbFirl", "Not filter mode")},
        {[](Bench& b) { b.tap.tapsLoaded = 2; }, firl, report("zelsbFirl", "Not filter mode")},
        {[](Bench& b) { b.tap.tapsLoaded = 0; }, firl, report("zelsbFirl", "Not filter mode")},
        // Rate fields out of bounds, and delay lines that no longer fit the tap state.
        {multi(1, 0, 0, 0), firl, report("zelsbFirl", "Not filter mode")},
        {multi(0, 0, 2, 0), firl, report("zelsbFirl", "Not filter mode")},
        {multi(1, 0, 2, 2), firl, report("zelsbFirl", "Not filter mode")},
        {multi(2, 3, 1, 0), firl, report("zelsbFirl", "Not filter mode")},
        {multi(1, 0, 2, -1), firl, report("zelsbFirl", "Not filter mode")},
        {multi(2, 0, 1, 0), firl, report("zelsbFirl", "Not filter mode")},
        {[](Bench& b) { b.tap.tapsLen = 5; }, firl, report("zelsbFirl", "Not filter mode")},
        {[](Bench& b) { b.dly.delayLen = 3; }, firl, report("zelsbFirl", "Not filter mode")},
    };
    for (const auto& row : rows) {
        // A new bench for each row keeps the damage of one row out of the next.
        Bench b;
        zelsFirlInit(b.taps, 4, &b.tap);
        zelsFirlInitDlyl(&b.tap, b.line, &b.dly);
        // The line serves as its own history, so this load reverses its first three values in
        // place: 5, 6, 7, 8 becomes 7, 6, 5, 8.
        zelsFirlSetDlyl(&b.tap, b.line, &b.dly);
        // The damage comes after the setup, since bad rate fields would otherwise already be
        // reported by zelsFirlInitDlyl there.
        row.spoil(b);
        // The snapshots are taken after the damage and before the call, so the comparisons below
        // see just what the call itself changed. The copied bench still has pointers into b, which
        // is harmless because its arrays alone are compared.
        const FirTapState tap = b.tap;
        const FirDelayState dly = b.dly;
        const Bench before = b;
        // Leaves the list empty so that the comparison below also fails when the call reports
        // twice.
        clearReports();
        row.call(b);
        EXPECT_EQ(reports(), std::vector<Report>{row.expected});
        EXPECT_EQ(memcmp(&tap, &b.tap, sizeof tap), 0) << row.expected;
        EXPECT_EQ(memcmp(&dly, &b.dly, sizeof dly), 0) << row.expected;
        EXPECT_EQ(memcmp(before.taps, b.taps, sizeof b.taps), 0) << row.expected;
        EXPECT_EQ(memcmp(before.line, b.line, sizeof b.line), 0) << row.expected;
        EXPECT_EQ(memcmp(before.out, b.out, sizeof b.out), 0) << row.expected;
    }
    EXPECT_EQ(getErrorStatus(), StatusBadArgument);
}

// Written without the recording fixture, so a failed check takes its default course. The pattern
// "^$" matches empty text, so the process must end with code 1 and write nothing to standard
// error. The statements run in a child process, which lets the second one follow the first.
TEST(FirDeath, AFailedCheckEndsTheProcessInTheDefaultMode) {
    chooseDeathTestStyle();
    float in[2] = {1, 2}, out[2];
    FirTapState tap{};
    FirDelayState dly{};
    EXPECT_EXIT(zelsbFirl(&tap, &dly, in, out, 0), ::testing::ExitedWithCode(1), "^$");
    EXPECT_EXIT(zelsFirlInit(nullptr, 3, &tap), ::testing::ExitedWithCode(1), "^$");
}

TEST_F(FirChecks, InitFillsTheRecordAndLeavesTheTapsAlone) {
    // The patterns include -0.0, a subnormal and two NaNs, one of them signalling, so taps that
    // passed through arithmetic or were normalized would come back changed.
    const std::vector<uint32_t> pattern = {0x80000000u, 0x7FA00001u, 0x3F800000u, 0xFFC12345u, 0x00000001u};
    std::vector<uint32_t> taps = pattern;
    FirTapState tap;
    // With the record full of 0xAB, a field that the call forgets to write cannot hold its
    // expected 0 or 1 by chance.
    memset(&tap, 0xAB, sizeof tap);
    zelsFirlInit(reinterpret_cast<float*>(taps.data()), 5, &tap);
    EXPECT_EQ(tap.taps, reinterpret_cast<float*>(taps.data()));
    EXPECT_EQ(tap.tapsLen, 5);
    EXPECT_EQ(tap.upFactor, 1);
    EXPECT_EQ(tap.upPhase, 0);
    EXPECT_EQ(tap.downFactor, 1);
    EXPECT_EQ(tap.downPhase, 0);
    EXPECT_EQ(tap.multiRate, 0);
    EXPECT_EQ(tap.tapsLoaded, 1);
    EXPECT_EQ(tap.reserved, 0);
    EXPECT_EQ(taps, pattern);
    EXPECT_TRUE(reports().empty());
}

// Three sources are tried in turn on the same record: a foreign array, which is copied; the array
// the record already points to, which keeps its contents; and null, which zeroes the taps.
TEST_F(FirChecks, SetTapsCopiesPatternsZeroFillsOrLeavesItsOwnArray) {
    const std::vector<uint32_t> other = randomPatterns(37, 4);
    std::vector<uint32_t> own(37, 0xBF800000u);
    FirTapState tap;
    zelsFirlInit(reinterpret_cast<float*>(own.data()), 37, &tap);
    // Cleared by hand because zelsFirlInit has already set it to 1; otherwise the check below
    // could not show that zelsFirlSetTaps sets it.
    tap.tapsLoaded = 0;
    zelsFirlSetTaps(reinterpret_cast<const float*>(other.data()), &tap);
    EXPECT_EQ(own, other);
    EXPECT_EQ(tap.taps, reinterpret_cast<float*>(own.data()));
    EXPECT_EQ(tap.tapsLoaded, 1);
    zelsFirlSetTaps(tap.taps, &tap);
    EXPECT_EQ(own, other);
    // An odd value that is neither 0 nor 1 shows that the null case writes the flag as well.
    tap.tapsLoaded = 7;
    zelsFirlSetTaps(nullptr, &tap);
    EXPECT_EQ(own, std::vector<uint32_t>(37, 0u));
    EXPECT_EQ(tap.tapsLoaded, 1);
    EXPECT_TRUE(reports().empty());
}

// A load turns a history given oldest first into a line held newest first. Single-rate mode loads
// one value fewer than there are taps and leaves the last slot alone; multi-rate mode fills the
// whole line. Null zeroes the full line in both modes, even one that is already loaded.
TEST_F(FirChecks, DelayLineLengthsAndLoads) {
    const uint32_t x = 0x7FC0BEEFu;  // a value that must stay where it is
    const float h123[3] = {1, 2, 3};
    // Self passes the line as its own history. It is then reversed in place if the loaded flag is
    // 0, and left as it is with any of the nonzero flags tried here; without that rule a second
    // load would turn the order back.
    enum Source { Null, Other, Self };
    // Reading a row: 7 taps in multi-rate mode with U 3 give a line of (7 + 2) / 3 = 3 slots, and
    // the history 1, 2, 3 is stored as 3, 2, 1. With 4 taps in single-rate mode the same history
    // fills three of four slots, and x stays in the fourth.
    const struct {
        int32_t tapsLen;
        int32_t multiRate, U;
        std::vector<uint32_t> lineBefore;
        Source source;
        int32_t loadedBefore;
        int32_t delayLen;
        std::vector<uint32_t> lineAfter;
        int32_t loadedAfter;
    } rows[] = {
        {4, 0, 1, {x, x, x, x}, Other, 0, 4, {bits(3), bits(2), bits(1), x}, 1},
        {4, 0, 1, {bits(1), bits(2), bits(3), bits(9)}, Self, 0, 4, {bits(3), bits(2), bits(1), bits(9)}, 1},
        // A second in-place load of a loaded line changes nothing.
        {4, 0, 1, {bits(3), bits(2), bits(1), bits(9)}, Self, 1, 4, {bits(3), bits(2), bits(1), bits(9)}, 1},
        {4, 0, 1, {bits(3), bits(2), bits(1), bits(9)}, Self, 2, 4, {bits(3), bits(2), bits(1), bits(9)}, 2},
        {5,
         0,
         1,
         {bits(1), bits(2), bits(3), bits(4), x},
         Self,
         0,
         5,
         {bits(4), bits(3), bits(2), bits(1), x},
         1},
        {1, 0, 1, {x}, Other, 0, 1, {x}, 1},
        {1, 0, 1, {x}, Self, 0, 1, {x}, 1},
        {4, 0, 1, {x, x, x, x}, Null, 1, 4, {0, 0, 0, 0}, 1},
        {7, 1, 3, {x, x, x}, Other, 0, 3, {bits(3), bits(2), bits(1)}, 1},
        {7, 1, 3, {bits(1), bits(2), bits(3)}, Self, 0, 3, {bits(3), bits(2), bits(1)}, 1},
        {6, 1, 3, {x, x}, Other, 0, 2, {bits(2), bits(1)}, 1},
        {6, 1, 3, {x, x}, Null, 0, 2, {0, 0}, 1},
        {3, 1, 5, {x}, Other, 0, 1, {bits(1)}, 1},
        {3, 1, 1, {x, x, x}, Other, 0, 3, {bits(3), bits(2), bits(1)}, 1},
        // Rate fields are ignored in single-rate mode.
        {7, 0, 3, {x, x, x, x, x, x, x}, Null, 0, 7, {0, 0, 0, 0, 0, 0, 0}, 1},
    };
    for (const auto& row : rows) {
        std::vector<float> taps(row.tapsLen, 1.0f);
        FirTapState tap;
        zelsFirlInit(taps.data(), row.tapsLen, &tap);
        tap.multiRate = row.multiRate;
        // The phases and the down factor keep the values from zelsFirlInit, which are valid with
        // the factors used here.
        tap.upFactor = row.U;
        GuardedBuffer line(row.lineBefore.size(), 1);
        line.fill(row.lineBefore);
        FirDelayState dly;
        // The garbage makes sure that the cleared loaded flag checked below was written by the
        // call.
        memset(&dly, 0xCD, sizeof dly);
        zelsFirlInitDlyl(&tap, line.data(), &dly);
        EXPECT_EQ(dly.delayLine, line.data());
        EXPECT_EQ(dly.delayLen, row.delayLen) << row.tapsLen << "/" << row.U;
        EXPECT_EQ(dly.delayLoaded, 0);
        EXPECT_EQ(line.patterns(), row.lineBefore);
        // Set by hand after the setup has cleared it, to reach the rows that begin with a loaded
        // line.
        dly.delayLoaded = row.loadedBefore;
        // The Other rows read at most three values, which is what h123 holds.
        const float* history = row.source == Null ? nullptr : row.source == Self ? line.data() : h123;
        zelsFirlSetDlyl(&tap, history, &dly);
        EXPECT_EQ(line.patterns(), row.lineAfter) << row.tapsLen << "/" << row.U << " source " << row.source;
        EXPECT_EQ(dly.delayLoaded, row.loadedAfter);
        EXPECT_TRUE(line.guardIntact());
        // Setting the state up again unloads it and leaves the array alone.
        zelsFirlInitDlyl(&tap, line.data(), &dly);
        EXPECT_EQ(dly.delayLoaded, 0);
        EXPECT_EQ(line.patterns(), row.lineAfter);
    }
    EXPECT_TRUE(reports().empty());
}

TEST(FirBytes, FillAndCopyAtEveryLengthAndAlignment) {
    constexpr ptrdiff_t kMax = 200, kPad = 16;
    // The 16 extra bytes cover the source offsets of up to 7 used below.
    std::vector<unsigned char> source(kMax + 16);
    // The factor 37 is odd, so the bytes repeat after 256 steps at the earliest and the 216 values
    // here are distinct; a copy from a shifted position cannot go unnoticed.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 37 + 11);
    for (ptrdiff_t offset = 0; offset < 8; ++offset) {
        for (ptrdiff_t n = 0; n <= kMax; ++n) {
            // Aligned to 8 so that offset is the real misalignment of dst. At the largest offset
            // and length the target ends at 16 + 7 + 200 = 223 of 240 bytes, which leaves
            // untouched bytes to check on both sides.
            alignas(8) unsigned char area[kMax + 2 * kPad + 8];
            memset(area, 0xEE, sizeof area);
            unsigned char* dst = area + kPad + offset;
            // The fill value is wider than a byte, and its low byte 0x34 is what must be written.
            ASSERT_EQ(fillBytes(dst, 0x1234, n), dst);
            for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(sizeof area); ++i) {
                const bool inside = i >= kPad + offset && i < kPad + offset + n;
                ASSERT_EQ(area[i], inside ? 0x34 : 0xEE) << n << "@" << offset << " byte " << i;
            }
            memset(area, 0xEE, sizeof area);
            // Multiplying by 3 pairs the destination offsets with other source offsets, such as 1
            // with 3 and 2 with 6, while 0 and 4 keep both sides equally aligned.
            const unsigned char* src = source.data() + (offset * 3) % 8;
            ASSERT_EQ(copyBytes(dst, src, n), dst);
            for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(sizeof area); ++i) {
                const bool inside = i >= kPad + offset && i < kPad + offset + n;
                ASSERT_EQ(area[i], inside ? src[i - kPad - offset] : 0xEE)
                    << n << "@" << offset << " byte " << i;
            }
        }
    }
}

// A null pointer, a length of zero or below, and a copy onto itself leave memory alone, and the
// destination is still what comes back, null included.
TEST(FirBytes, NoOpCases) {
    unsigned char a[40], b[40];
    memset(a, 1, sizeof a);
    memset(b, 2, sizeof b);
    EXPECT_EQ(fillBytes(nullptr, 0, 10), nullptr);
    EXPECT_EQ(fillBytes(a, 0, 0), a);
    EXPECT_EQ(fillBytes(a, 0, -5), a);
    EXPECT_EQ(copyBytes(nullptr, b, 10), nullptr);
    EXPECT_EQ(copyBytes(a, nullptr, 10), a);
    EXPECT_EQ(copyBytes(a, b, 0), a);
    EXPECT_EQ(copyBytes(a, b, -1), a);
    EXPECT_EQ(copyBytes(a, a, 40), a);
    EXPECT_EQ(std::vector<unsigned char>(a, a + 40), std::vector<unsigned char>(40, 1));
    EXPECT_EQ(std::vector<unsigned char>(b, b + 40), std::vector<unsigned char>(40, 2));
}

// The values are small enough for exact float results. In the "resample" row the inputs 1 to 6 sit
// at fine positions 0, 2, 4 and so on, and outputs are taken at 0, 3, 6 and 9: 1*1 = 1, 2*2 = 4,
// 1*4 + 3*3 = 13 and 2*5 = 10. In the "history" row the output is 1 + 7 + 5 = 13.
TEST_F(FirChecks, SmallFiltersGiveTheirExactOutputs) {
    const struct {
        const char* name;
        std::vector<float> taps;
        Rates rates;
        std::vector<float> history;
        std::vector<std::vector<float>> calls;
        std::vector<std::vector<float>> outputs;
        std::vector<float> lineAfter;
    } rows[] = {
        {"impulse", {1, 2, 3}, {}, {}, {{1, 0, 0, 0, 0}}, {{1, 2, 3, 0, 0}}, {0, 0, 0}},
        {"short blocks", {1, 2, 3}, {}, {}, {{1, 0}, {0, 0, 0}}, {{1, 2}, {3, 0, 0}}, {0, 0, 0}},
        {"history", {1, 1, 1}, {}, {5, 7}, {{1}}, {{13}}, {1, 7, 5}},
        {"one tap", {2}, {}, {}, {{1, 2, 3}}, {{2, 4, 6}}, {3}},
        {"decimate phase 0", {1, 1}, {1, 0, 2, 0, true}, {}, {{1, 2, 3, 4, 5, 6}}, {{1, 5, 9}}, {6, 5}},
        {"decimate phase 1", {1, 1}, {1, 0, 2, 1, true}, {}, {{1, 2, 3, 4, 5, 6}}, {{3, 7, 11}}, {6, 5}},
        {"interpolate", {0.5f, 1, 0.5f}, {2, 0, 1, 0, true}, {}, {{2, 4}}, {{1, 2, 3, 4}}, {4, 2}},
        {"interpolate phase 1", {0.5f, 1, 0.5f}, {2, 1, 1, 0, true}, {}, {{2, 4}}, {{0, 1, 2, 3}}, {4, 2}},
        {"interpolate in two calls",
         {0.5f, 1, 0.5f},
         {2, 0, 1, 0, true},
         {},
         {{2}, {4}},
         {{1, 2}, {3, 4}},
         {4, 2}},
        {"resample", {1, 2, 3}, {2, 0, 3, 0, true}, {}, {{1, 2, 3, 4, 5, 6}}, {{1, 4, 13, 10}}, {6, 5}},
        {"resample phases 1, 2",
         {1, 2, 3},
         {2, 1, 3, 2, true},
         {},
         {{1, 2, 3, 4, 5, 6}},
         {{2, 9, 8, 21}},
         {6, 5}},
        // Fewer taps than the up factor: outputs at odd distances from the newest input have no terms.
        {"one tap, U 2", {3}, {2, 0, 1, 0, true}, {7}, {{1, 2}}, {{3, 0, 6, 0}}, {2}},
        {"one tap, U 2, phase 1", {3}, {2, 1, 1, 0, true}, {7}, {{1, 2}}, {{0, 3, 0, 6}}, {2}},
    };
    for (const auto& row : rows) {
        // One filter serves all calls of a row, so later calls depend on the line that the earlier
        // ones left behind.
        Filter f(row.taps, row.rates, row.history);
        for (size_t c = 0; c < row.calls.size(); ++c)
            EXPECT_EQ(patternsOf(f.run(row.calls[c])), patternsOf(row.outputs[c]))
                << row.name << " call " << c;
        EXPECT_EQ(f.line(), patternsOf(row.lineAfter)) << row.name;
        EXPECT_EQ(f.dly.delayLoaded, 1);
    }
    EXPECT_TRUE(reports().empty());
}

namespace {

// Cuts `total` samples into blocks of random lengths in [1, maxBlock].
std::vector<size_t> randomSplit(size_t total, size_t maxBlock, std::mt19937& rng) {
    std::vector<size_t> blocks;
    for (size_t done = 0; done < total;) {
        // Capping at what is left makes the lengths add up to exactly total, so the last block may
        // be shorter than the one drawn.
        const size_t len = std::min<size_t>(total - done, 1 + rng() % maxBlock);
        blocks.push_back(len);
        done += len;
    }
    return blocks;
}

// A signal with its history: sample j (j may be negative, down to -history) of `samples`.
struct Signal {
    std::vector<float> samples;
    size_t history;
    // A negative j wraps when it is converted to size_t, and the addition wraps back, so history 3
    // and j -2 give index 1. The conversion from float to double is exact. There is no range
    // check.
    double at(ptrdiff_t j) const { return samples[history + j]; }
};

}  // namespace

// Bit equality is not asked for here, because the reference sums with another precision and
// grouping than the filter.
TEST_F(FirChecks, SingleRateMatchesADirectConvolutionInAnySplit) {
    // Convolution in long double; the library must be within one float rounding of it,
    // plus what a double sum of N products can lose.
    std::mt19937 rng(2024);
    for (int32_t N = 1; N <= 64; ++N) {
        const std::vector<float> taps = randomFloats(N, 100 + N, -3, 3);
        const size_t length = 3 * N + 40;
        Signal x{randomFloats(length + N - 1, 200 + N, -3, 3), static_cast<size_t>(N - 1)};
        const std::vector<float> history(x.samples.begin(), x.samples.begin() + N - 1);
        const std::vector<float> input(x.samples.begin() + N - 1, x.samples.end());
        for (int split = 0; split < 4; ++split) {
            // Split 0 is one block; the others mix blocks shorter and longer than the filter.
            const std::vector<size_t> blocks =
                split == 0 ? std::vector<size_t>{length} : randomSplit(length, 2 * N + 3, rng);
            Filter f(taps, {}, history);
            std::vector<float> y;
            size_t at = 0;
            for (size_t len : blocks) {
                const std::vector<float> out =
                    f.run(std::vector<float>(input.begin() + at, input.begin() + at + len));
                y.insert(y.end(), out.begin(), out.end());
                at += len;
            }
            for (size_t n = 0; n < length; ++n) {
                long double exact = 0, magnitude = 0;
                for (int32_t k = 0; k < N; ++k) {
                    exact += static_cast<long double>(taps[k]) * x.at(n - k);
                    magnitude += fabsl(static_cast<long double>(taps[k]) * x.at(n - k));
                }
                // Rounding to a float's 24 bits costs at most 2^-24 of the result. The second term
                // grows with the sum of absolute products, not with the result, because
                // cancellation can leave a small result that carries the rounding errors of large
                // partial sums.
                const double bound = ldexp(fabsl(exact), -24) + N * ldexp(magnitude, -51);
                const double err = fabsl(y[n] - exact);
                ASSERT_LE(err, bound) << "N " << N << " split " << split << " n " << n;
            }
            // The delay line ends with the newest N inputs, newest first.
            const std::vector<uint32_t> line = f.line();
            for (int32_t j = 0; j < N; ++j) ASSERT_EQ(line[j], bits(input[length - 1 - j])) << N << " " << j;
        }
    }
    EXPECT_TRUE(reports().empty());
}

namespace {

// One output in the two groupings the filter uses, in double from the float samples:
// products added one at a time from 0.0, or coefficient pairs added first (t[0] alone first when N is odd).
double sequentialAt(const std::vector<float>& t, const Signal& x, ptrdiff_t pos) {
    double y = 0.0;
    for (size_t k = 0; k < t.size(); ++k) y = y + static_cast<double>(t[k]) * x.at(pos - k);
    return y;
}

double pairedAt(const std::vector<float>& t, const Signal& x, ptrdiff_t pos) {
    const size_t N = t.size();
    // With N odd the sum starts from the product itself instead of adding it to 0.0, which keeps a
    // result of -0.0. Five taps group as t[0], then t[1] with t[2], then t[3] with t[4].
    double y = N % 2 ? static_cast<double>(t[0]) * x.at(pos) : 0.0;
    for (size_t k = N % 2; k < N; k += 2)
        y = y +
            (static_cast<double>(t[k]) * x.at(pos - k) + static_cast<double>(t[k + 1]) * x.at(pos - k - 1));
    return y;
}

// What a block of L samples from position `start` must give: outputs that reach into the
// history sum one product at a time, as does an odd first output of the rest; the others pair.
std::vector<float> expectedBlock(const std::vector<float>& t, const Signal& x, ptrdiff_t start, ptrdiff_t L) {
    const ptrdiff_t N = t.size();
    std::vector<float> y(L);
    for (ptrdiff_t n = 0; n < L; ++n) {
        const ptrdiff_t pos = start + n;
        // One tap returns the plain product; starting from 0.0 would turn -0.0 into +0.0.
        if (N == 1)
            y[n] = static_cast<float>(static_cast<double>(t[0]) * x.at(pos));
        else if (n < N || (n == N && (L - N) % 2 != 0))
            y[n] = static_cast<float>(sequentialAt(t, x, pos));
        else
            y[n] = static_cast<float>(pairedAt(t, x, pos));
    }
    return y;
}

// Values +-2^30 and small ones 2^60 below them: with taps of +-1 the large products
// cancel exactly in many outputs, which then rest on small terms that another grouping loses.
std::vector<float> cancellingValues(size_t n, std::mt19937& rng) {
    std::vector<float> v(n);
    for (auto& f : v) {
        const float m = rng() & 2 ? 0x1p30f : (1.0f + static_cast<float>(rng() % 8) / 8) * 0x1p-30f;
        f = rng() & 1 ? -m : m;
    }
    return v;
}

}  // namespace

TEST_F(FirChecks, SingleRateGroupsItsSumsExactlyAsDocumented) {
    std::mt19937 rng(77);
    // Counts the outputs in which the two groupings differ after rounding to float.
    size_t sensitive = 0;
    for (int32_t N : {1, 2, 3, 4, 5, 8, 9, 16, 17, 31}) {
        std::vector<float> taps(N);
        for (auto& t : taps) t = rng() & 1 ? -1.0f : 1.0f;
        const size_t length = 10 * N + 40;
        Signal x{cancellingValues(length + N - 1, rng), static_cast<size_t>(N - 1)};
        const std::vector<float> history(x.samples.begin(), x.samples.begin() + N - 1);
        for (int split = 0; split < 3; ++split) {
            // Blocks of 1 to 2N + 4 samples: shorter than the filter, as long, and with paired
            // rests of both parities.
            const std::vector<size_t> blocks =
                split == 0 ? std::vector<size_t>{length} : randomSplit(length, 2 * N + 4, rng);
            Filter f(taps, {}, history);
            ptrdiff_t at = 0;
            for (size_t len : blocks) {
                // Skips the history, so that at counts from the first input just as Signal::at
                // does.
                const auto first = x.samples.begin() + x.history + at;
                const std::vector<float> out = f.run(std::vector<float>(first, first + len));
                ASSERT_EQ(patternsOf(out), patternsOf(expectedBlock(taps, x, at, len)))
                    << "N " << N << " at " << at;
                // One tap has no second grouping, and the first N outputs of a block are never
                // paired, so neither is counted.
                for (ptrdiff_t n = N; N > 1 && n < static_cast<ptrdiff_t>(len); ++n)
                    sensitive += static_cast<float>(sequentialAt(taps, x, at + n)) !=
                                 static_cast<float>(pairedAt(taps, x, at + n));
                at += len;
            }
        }
    }
    // The data must be able to tell the groupings apart, or the test above proves nothing.
    EXPECT_GT(sensitive, 100u) << sensitive;
}

TEST_F(FirChecks, SingleRateSignedZerosFollowTheGrouping) {
    // Every product is -0.0: sums that start from 0.0 give +0.0, paired sums with N odd start
    // at t[0]*x and stay -0.0; the one-tap filter returns the product itself.
    const uint32_t pz = 0x00000000u, nz = 0x80000000u;
    // Taps of -1 on zeros give -0.0 products. Adding -0.0 to +0.0 gives +0.0, while -0.0 plus -0.0
    // stays -0.0. Three taps and 8 samples leave a rest of five, whose first output is sequential
    // and so +0.0; with 7 samples the rest is even and begins at -0.0. Two taps pair from 0.0 and
    // never show a -0.0.
    const struct {
        std::vector<float> taps;
        size_t length;
        std::vector<uint32_t> out;
    } rows[] = {
        {{-1}, 3, {nz, nz, nz}},
        {{-1, -1, -1}, 7, {pz, pz, pz, nz, nz, nz, nz}},
        {{-1, -1, -1}, 8, {pz, pz, pz, pz, nz, nz, nz, nz}},
        {{-1, -1}, 6, {pz, pz, pz, pz, pz, pz}},
    };
    for (const auto& row : rows) {
        // With one tap the history is empty, which the wrapper loads as null.
        Filter f(row.taps, {}, std::vector<float>(row.taps.size() - 1, 0.0f));
        EXPECT_EQ(patternsOf(f.run(std::vector<float>(row.length, 0.0f))), row.out) << row.taps.size();
    }
}

namespace {

// The multi-rate outputs built literally: the input (history included) up-sampled by U
// with zeros, the first input at grid point Pu; filtered at the fine rate in double,
// products added one at a time in increasing tap index from 0.0; every D-th output from Pd.
std::vector<float> literalResampler(const std::vector<float>& t, Rates r, const Signal& x, size_t numInputs) {
    const ptrdiff_t N = t.size(), M = x.history;
    // The extra U points keep all indices positive. The oldest sample lands at U + Pu, and the
    // lowest point read is at least U + 1, since N - 1 is below M * U.
    const ptrdiff_t origin = (M + 1) * r.U;  // fine-grid index of grid point 0
    std::vector<double> fine(origin + numInputs * r.U, 0.0);
    for (ptrdiff_t q = -M; q < static_cast<ptrdiff_t>(numInputs); ++q)
        fine[origin + r.Pu + q * r.U] = x.at(q);
    std::vector<float> y;
    // The limit is the number of whole periods times U * D fine points. Six inputs with U 2 and D
    // 3 give 12 points and outputs at Pd, Pd + 3, Pd + 6 and Pd + 9, which is U for each of the
    // two periods.
    for (ptrdiff_t g = r.Pd; g < static_cast<ptrdiff_t>(numInputs / r.D * r.U * r.D); g += r.D) {
        double sum = 0.0;
        for (ptrdiff_t j = 0; j < N; ++j) sum = sum + static_cast<double>(t[j]) * fine[origin + g - j];
        y.push_back(static_cast<float>(sum));
    }
    return y;
}

}  // namespace

// The reference treats the signal as one run while the filter gets it in six calls, so a mistake
// in carrying the line over a block boundary shows up as a wrong output.
TEST_F(FirChecks, MultiRateMatchesZeroInsertionFilteringAndDecimation) {
    // Among the ratios are pure decimation, pure interpolation, factors with a common divisor (2
    // and 2), and 1 to 1, which in multi-rate mode sums one product at a time throughout.
    const Rates rows[] = {
        {1, 0, 2, 1, true}, {1, 0, 3, 2, true}, {1, 0, 1, 0, true},  {2, 1, 1, 0, true}, {3, 2, 1, 0, true},
        {2, 1, 3, 2, true}, {3, 0, 2, 1, true}, {4, 3, 3, 2, true},  {5, 4, 2, 1, true}, {3, 1, 4, 3, true},
        {7, 3, 5, 4, true}, {2, 0, 2, 1, true}, {16, 7, 3, 2, true}, {3, 2, 7, 0, true},
    };
    const int32_t tapCounts[] = {1, 2, 3, 5, 9, 12, 20, 64};
    std::mt19937 rng(99);
    for (const Rates& r : rows) {
        for (int32_t N : tapCounts) {
            // N below U, equal to it, a multiple of it and not.
            const std::vector<float> taps = randomFloats(N, rng(), -4, 4);
            // Multi-rate mode loads the whole line, so the history has M samples, not one fewer as
            // in single-rate mode.
            const size_t M = (N + r.U - 1) / r.U;
            std::vector<size_t> periods;
            // Periods for each call, not samples; a call takes D times as many inputs.
            for (int c = 0; c < 6; ++c) periods.push_back(std::vector<size_t>{1, 2, 3, 5, 24}[rng() % 5]);
            size_t numInputs = 0;
            for (size_t L : periods) numInputs += L * r.D;
            const Signal x{randomFloats(M + numInputs, rng(), -4, 4), M};
            const std::vector<float> want = literalResampler(taps, r, x, numInputs);
            Filter f(taps, r, std::vector<float>(x.samples.begin(), x.samples.begin() + M));
            ASSERT_EQ(f.dly.delayLen, static_cast<int32_t>(M));
            std::vector<float> y;
            // Indexes the samples directly, so it starts behind the M values of history.
            size_t at = M;
            for (size_t L : periods) {
                const std::vector<float> in(x.samples.begin() + at, x.samples.begin() + at + L * r.D);
                const std::vector<float> out = f.run(in);
                y.insert(y.end(), out.begin(), out.end());
                at += L * r.D;
            }
            ASSERT_EQ(patternsOf(y), patternsOf(want))
                << "U " << r.U << " Pu " << r.Pu << " D " << r.D << " Pd " << r.Pd << " N " << N;
            // The delay line ends with the newest M inputs, newest first.
            const std::vector<uint32_t> line = f.line();
            for (size_t m = 0; m < M; ++m) ASSERT_EQ(line[m], bits(x.samples[x.samples.size() - 1 - m]));
        }
    }
    EXPECT_TRUE(reports().empty());
}
