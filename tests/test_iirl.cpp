// Low-level IIR interface: tap set-up and normalisation, delay lines, and the
// block kernels for real and complex samples.
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <functional>
#include <random>
#include <vector>

#include "buffers.h"
#include "iir/iir.h"
#include "iir_reference.h"
#include "recorder.h"
#include "vantorel.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Fixture for the tests that expect or rule out error reports. The table tests call clearReports()
// before each row so that a comparison sees the reports of that row alone.
class IirLowLevel : public RecordingTest {};

// A quiet NaN built from its bit pattern, so that bitwise comparisons see a known payload.
const float kNaN = fromBits(0x7FC00000u);
// Reported once for each bad field of the tap state: a state with both null taps and an unusable
// kind yields this text twice, one with only the kind wrong yields it once.
const char* const kTapUnset = "structure *tapStPtr wasn't initialized";

// Builds the report expected for a rejected argument. Tests compare whole vectors of these, so the
// number and the order of reports are checked along with the text.
Report bad(const char* function, const char* message) {
    return {StatusBadArgument, function, message, "zeliirl"};
}

// Turns floats into their bit patterns so that equality is exact: -0.0 then differs from 0.0, and
// a NaN equals itself, neither of which holds when floats are compared directly.
std::vector<uint32_t> patternsOf(const std::vector<float>& v) {
    std::vector<uint32_t> p;
    for (float f : v) p.push_back(bits(f));
    return p;
}

// A filter in the low-level records, owning its arrays.
struct LowLevelFilter {
    // Normalised in place by the set-up, and tapSt points into it. A copy of the struct would
    // still point at the vectors of the original, so filters are built where they are used and
    // never copied.
    std::vector<float> taps;
    std::vector<float> delay;
    IirTapState tapSt{};
    IirDelayState dlySt{};

    // Runs the calls in the order they depend on: tap set-up, sizing of the delay vector, then
    // delay set-up. `size` is the order for a direct filter but the number of sections for a
    // cascade.
    LowLevelFilter(std::vector<float> coefficients, int32_t size, bool biquad, bool complexLine = false)
        : taps(std::move(coefficients)) {
        if (biquad)
            zelsIirlInitBq(IirTypeDirect, taps.data(), size, &tapSt);
        else
            zelsIirlInit(IirTypeDirect, taps.data(), size, &tapSt);
        // The order is known only after the tap set-up, which stores twice the section count for a
        // cascade. Two floats per order leave room for complex values: two sections give order 4
        // and 9 floats. The extra one keeps the vector non-empty at order 0.
        delay.assign(2 * tapSt.order + 1, 0.0f);
        if (complexLine)
            zelcIirlInitDlyl(&tapSt, reinterpret_cast<ComplexFloat*>(delay.data()), &dlySt);
        else
            zelsIirlInitDlyl(&tapSt, delay.data(), &dlySt);
    }
    // Filters x as one block. The delay line keeps its contents afterwards, so a second call
    // continues the same signal; a comparison from rest needs a new filter.
    std::vector<float> run(const std::vector<float>& x) {
        std::vector<float> y(x.size());
        zelsbIirl(&tapSt, &dlySt, x.data(), y.data(), static_cast<int32_t>(x.size()));
        return y;
    }
    // Filters x in consecutive blocks that share the delay line. The block lengths must not add up
    // to more than x.size(), or the kernel would run past both vectors; a shorter sum leaves zeros
    // at the end of y.
    std::vector<float> runSplit(const std::vector<float>& x, const std::vector<int32_t>& blocks) {
        std::vector<float> y(x.size());
        size_t at = 0;
        for (int32_t n : blocks) {
            zelsbIirl(&tapSt, &dlySt, x.data() + at, y.data() + at, n);
            at += n;
        }
        return y;
    }
};

// The grouping into steps and every expression of the kernels, transcribed on
// plain vectors; `storedFeedback` selects the order-1 rule of imaginary parts.
struct StepModel {
    // Direct layout: b0..bN, then a1..aN, with a0 gone. Cascade layout: the overall gain, then a1,
    // a2, b1/b0 and b2/b0 for each section. Values after these are leftovers of the input that the
    // model does not read.
    std::vector<float> t;  // normalised coefficients
    int32_t order;
    bool biquad;
    // State carried from one run() to the next. It needs `order` values, zeroed by whoever builds
    // the model, to match a freshly set-up delay line.
    std::vector<float> z;

    // One sample of the transposed direct form, for orders of 2 and up. The output is rounded to
    // float first and the rounded value is fed back, unlike in directPair, which feeds back the
    // double.
    float directSingle(double x) {
        const int N = order;
        const float* b = t.data();
        // Offset by N rather than N + 1, so that a[1] is the first feedback coefficient, t[N + 1].
        // a[0] aliases b[N] and must not be used as a feedback term.
        const float* a = t.data() + N;
        const float y = static_cast<float>(b[0] * x + z[0]);
        // Going upwards, each slot takes its successor's value before that successor is
        // overwritten, so the shift needs no copy.
        for (int l = 1; l < N; ++l) z[l - 1] = static_cast<float>((b[l] * x - (double)y * a[l]) + z[l]);
        z[N - 1] = static_cast<float>(b[N] * x - (double)y * a[N]);
        return y;
    }
    // Advances two samples in one step. Both outputs stay in double while they feed back and are
    // rounded only when stored, so the result can differ in its last bits, or by more under
    // cancellation, from two directSingle calls. Needs order 2 or more because it reads z[1].
    void directPair(double x0, double x1, float& y0, float& y1) {
        const int N = order;
        const float* b = t.data();
        const float* a = t.data() + N;
        const double u0 = b[0] * x0 + z[0];
        // Equals b0*x1 plus what z[0] would become after x0, but without rounding that
        // intermediate to float. The brackets fix the order of additions; regrouping them would
        // break the bitwise comparison.
        const double u1 = ((b[1] * x0 + b[0] * x1) - a[1] * u0) + z[1];
        std::vector<float> old = z;
        // Each slot combines the effect of both samples with the value two places further on. At
        // order 2 the loop is empty and the two lines after it set the whole state.
        for (int k = 2; k < N; ++k)
            z[k - 2] =
                static_cast<float>((((b[k - 1] * x1 - a[k - 1] * u1) + b[k] * x0) - a[k] * u0) + old[k]);
        // The last two slots have no older value two places ahead to add, so they are written
        // apart from the loop.
        z[N - 2] = static_cast<float>(((b[N - 1] * x1 - a[N - 1] * u1) + b[N] * x0) - a[N] * u0);
        z[N - 1] = static_cast<float>(b[N] * x1 - a[N] * u1);
        y0 = static_cast<float>(u0);
        y1 = static_cast<float>(u1);
    }
    // One sample through the cascade. The gain is applied once at the front and each section then
    // acts as if its b0 were 1, which is why w is added without a factor. The signal stays in
    // double between sections.
    float biquadSingle(double x) {
        double g = t[0] * x;
        for (int s = 0; s < order / 2; ++s) {
            const float* c = t.data() + 1 + 4 * s;
            const double w1 = z[2 * s], w2 = z[2 * s + 1];
            // Slot 2s holds the newest internal value of the section and slot 2s + 1 the one
            // before it.
            const double w = (g - w1 * c[0]) - w2 * c[1];
            g = (w1 * c[2] + w) + w2 * c[3];
            // The shift must come before the new value is stored, or both slots would end up
            // holding w.
            z[2 * s + 1] = z[2 * s];
            z[2 * s] = static_cast<float>(w);
        }
        return static_cast<float>(g);
    }
    // Two samples through the cascade, both passing one section before either enters the next.
    void biquadPair(double x0, double x1, float& y0, float& y1) {
        double g0 = t[0] * x0, g1 = t[0] * x1;
        for (int s = 0; s < order / 2; ++s) {
            const float* c = t.data() + 1 + 4 * s;
            const double w1 = z[2 * s], w2 = z[2 * s + 1];
            const double wa = (g0 - w1 * c[0]) - w2 * c[1];
            const double ya = (w1 * c[2] + wa) + w2 * c[3];
            // The second sample uses wa as its newest past value and w1 as the older one. Taking
            // wa in double, not as the float that gets stored, is what separates a pair from two
            // single steps.
            const double wb = (g1 - c[0] * wa) - c[1] * w1;
            const double yb = (c[2] * wa + wb) + w1 * c[3];
            // After two samples the newest value is wb and the one before it wa, so neither old
            // slot survives.
            z[2 * s] = static_cast<float>(wb);
            z[2 * s + 1] = static_cast<float>(wa);
            g0 = ya;
            g1 = yb;
        }
        y0 = static_cast<float>(g0);
        y1 = static_cast<float>(g1);
    }
    // Runs one block. Pairs are counted from the start of each call, so block boundaries affect
    // the rounding: five samples make two pairs and a single, while blocks of 3 and 2 make a pair,
    // a single and a pair.
    std::vector<float> run(const std::vector<float>& x, bool storedFeedback = false) {
        const int n = static_cast<int>(x.size());
        std::vector<float> y(n);
        if (!biquad && order == 0) {
            for (int i = 0; i < n; ++i) y[i] = static_cast<float>((double)t[0] * x[i]);
            return y;
        }
        // Order 1 goes sample by sample with no pairing. The feedback is the double u by default,
        // or the output already rounded to float when `storedFeedback` is set.
        if (!biquad && order == 1) {
            for (int i = 0; i < n; ++i) {
                const double u = (double)t[0] * x[i] + z[0];
                y[i] = static_cast<float>(u);
                const double feedback = storedFeedback ? (double)y[i] : u;
                z[0] = static_cast<float>((double)t[1] * x[i] - feedback * t[2]);
            }
            return y;
        }
        int i = 0;
        // The bound i + 1 < n keeps the second sample of a pair inside the block; an odd length
        // leaves one sample for the single step below.
        for (; i + 1 < n; i += 2)
            biquad ? biquadPair(x[i], x[i + 1], y[i], y[i + 1]) : directPair(x[i], x[i + 1], y[i], y[i + 1]);
        if (i < n) y[i] = biquad ? biquadSingle(x[i]) : directSingle(x[i]);
        return y;
    }
};

}  // namespace

// Pins sizes and offsets so that a reordered or resized field fails here. Only the two pointer
// widths are told apart.
TEST(IirRecords, LayoutOnThisPlatform) {
    if (sizeof(void*) == 8) {
        // With 8-byte pointers the 4-byte order is followed by 4 bytes of padding, so taps starts
        // at 8 and the two type fields fill 16 to 24.
        EXPECT_EQ(sizeof(IirTapState), 24u);
        EXPECT_EQ(offsetof(IirTapState, taps), 8u);
        EXPECT_EQ(offsetof(IirTapState, iirType), 16u);
        EXPECT_EQ(offsetof(IirTapState, kind), 20u);
        EXPECT_EQ(sizeof(IirDelayState), 8u);
        EXPECT_EQ(sizeof(IirState), 48u);
        EXPECT_EQ(offsetof(IirState, reserved), 24u);
        EXPECT_EQ(offsetof(IirState, dlySt), 32u);
        EXPECT_EQ(offsetof(IirState, marker), 40u);
    } else {
        // With 4-byte pointers nothing needs padding: four fields of 4 bytes make 16.
        EXPECT_EQ(sizeof(IirTapState), 16u);
        EXPECT_EQ(offsetof(IirTapState, taps), 4u);
        EXPECT_EQ(offsetof(IirTapState, iirType), 8u);
        EXPECT_EQ(offsetof(IirTapState, kind), 12u);
        EXPECT_EQ(sizeof(IirDelayState), 4u);
        EXPECT_EQ(sizeof(IirState), 28u);
        EXPECT_EQ(offsetof(IirState, reserved), 16u);
        EXPECT_EQ(offsetof(IirState, dlySt), 20u);
        EXPECT_EQ(offsetof(IirState, marker), 24u);
    }
    EXPECT_EQ(offsetof(IirTapState, order), 0u);
    EXPECT_EQ(offsetof(IirDelayState, delayLine), 0u);
    EXPECT_EQ(offsetof(IirState, tapSt), 0u);
    EXPECT_EQ(IirStateMarker, 0x7BED);
}

// Worked layouts, plus two cases that only a double-precision reciprocal (5/3)
// and a gain kept in double across sections (1/3 * 5/2) get right.
TEST_F(IirLowLevel, SetUpsNormaliseBothLayoutsInPlace) {
    // Direct rows list b0..bN and then a0..aN; cascade rows list b0, b1, b2, a0, a1, a2 per
    // section. For {2, 4, 6, 4, 8, 12} the gain is 2/4 = 0.5, the feedback values are 8/4 = 2 and
    // 12/4 = 3, and the numerator values 4/2 = 2 and 6/2 = 3.
    const struct {
        bool biquad;
        int32_t iirType, size;
        std::vector<float> in, out;
        // For a cascade this is twice the number of sections, not `size` itself.
        int32_t order;
    } rows[] = {
        {false, 1, 0, {3, 2}, {1.5f, 2}, 0},
        {false, 1, 2, {1, 2, 3, 2, 4, 6}, {0.5f, 1, 1.5f, 2, 3, 6}, 2},
        {false, 0, 2, {1, 2, 3, 2, 4, 6}, {0.5f, 1, 1.5f, 2, 3, 6}, 2},
        {false, 1, 1, {5, 7, 3, 1}, {float(5.0 / 3), float(7.0 / 3), float(1.0 / 3), 1}, 1},
        {true, 1, 1, {2, 4, 6, 4, 8, 12}, {0.5f, 2, 3, 2, 3, 12}, 2},
        {true,
         0,
         2,
         {1, 2, 4, 3, 6, 9, 5, 10, 15, 2, 6, 4},
         {float(5.0 / 6), 2, 3, 2, 4, 3, 2, 2, 3, 2, 6, 4},
         4},
    };
    for (const auto& row : rows) {
        std::vector<float> taps = row.in;
        // Filled with values that no row expects, so a field the set-up left alone would show up
        // in the checks.
        IirTapState st{-7, nullptr, -7, -7};
        if (row.biquad)
            zelsIirlInitBq(row.iirType, taps.data(), row.size, &st);
        else
            zelsIirlInit(row.iirType, taps.data(), row.size, &st);
        // The tail counts too. Normalising drops a0 and closes the gap, so the last direct
        // coefficient keeps its input value, and a cascade of n sections leaves its last 2n - 1
        // values as they were: 2, 6, 4 in the two-section row.
        EXPECT_EQ(patternsOf(taps), patternsOf(row.out)) << row.size;
        EXPECT_EQ(st.order, row.order);
        EXPECT_EQ(st.taps, taps.data());
        EXPECT_EQ(st.iirType, row.iirType);
        EXPECT_EQ(st.kind, row.biquad ? IirKindBiquad : IirKindDirect);
    }
    // G rounded after each section would give the float above 5/6.
    EXPECT_NE(bits(float(5.0 / 6)), bits(float(2.5 * double(float(1.0 / 3)))));
    EXPECT_TRUE(reports().empty());
}

// With this type the `taps` argument is the address of a float* variable, cast to float*. The
// set-up takes the array from the variable and stores null there.
TEST_F(IirLowLevel, HandOverTakesTheArrayAndNullsTheVariable) {
    for (bool biquad : {false, true}) {
        std::vector<float> taps = biquad ? std::vector<float>{2, 4, 6, 4, 8, 12} : std::vector<float>{3, 2};
        // The vector still owns the memory; only this variable is given up, so the array can be
        // inspected afterwards.
        float* variable = taps.data();
        IirTapState st{};
        if (biquad)
            zelsIirlInitBq(IirTypeHandOver, reinterpret_cast<float*>(&variable), 1, &st);
        else
            zelsIirlInit(IirTypeHandOver, reinterpret_cast<float*>(&variable), 0, &st);
        EXPECT_EQ(variable, nullptr);
        EXPECT_EQ(st.taps, taps.data());
        EXPECT_EQ(st.iirType, IirTypeHandOver);
        // Shows that the handed-over array itself was normalised: 3/2 = 1.5 for the scale and 2/4
        // = 0.5 for the section.
        EXPECT_EQ(bits(taps[0]), bits(biquad ? 0.5f : 1.5f));
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(IirLowLevel, SetUpChecksReportTheFirstFailureAndTouchNothing) {
    std::vector<float> taps{1, 2, 3, 4, 5, 6};
    float* nullVariable = nullptr;
    // A valid outer pointer to a null inner one. It passes the plain null check and fails only at
    // the later check of the variable it points to.
    float* handOverNull = reinterpret_cast<float*>(&nullVariable);
    // Distinct values in each field, compared at the end to show that no refused call wrote to the
    // state.
    IirTapState st{11, nullptr, 12, 13};
    // Most rows pass several bad arguments at once, so the single report shows which check comes
    // first. The calls are wrapped in functions so that each runs after the reports are cleared.
    // The lowest refused section count, INT32_MAX / 2 + 1, is 2^30, whose double is 2^31, one
    // above INT32_MAX.
    const struct {
        std::function<void()> call;
        Report expected;
    } rows[] = {
        {[&] { zelsIirlInit(9, nullptr, -1, nullptr); }, bad("zelsIirlInit", "tapStPtr==0")},
        {[&] { zelsIirlInit(9, nullptr, -1, &st); }, bad("zelsIirlInit", "taps==0")},
        {[&] { zelsIirlInit(9, taps.data(), -1, &st); }, bad("zelsIirlInit", "order < 0")},
        {[&] { zelsIirlInit(3, taps.data(), 2, &st); }, bad("zelsIirlInit", "iirType is out of range")},
        {[&] { zelsIirlInit(-1, taps.data(), 2, &st); }, bad("zelsIirlInit", "iirType is out of range")},
        {[&] { zelsIirlInit(2, handOverNull, 2, &st); }, bad("zelsIirlInit", "*((float**)taps)==0")},
        {[&] { zelsIirlInitBq(9, nullptr, 0, nullptr); }, bad("zelsIirlInitBq", "tapStPtr==0")},
        {[&] { zelsIirlInitBq(9, nullptr, 0, &st); }, bad("zelsIirlInitBq", "taps==0")},
        {[&] { zelsIirlInitBq(9, taps.data(), 0, &st); }, bad("zelsIirlInitBq", "numQuads <= 0")},
        {[&] { zelsIirlInitBq(9, taps.data(), -3, &st); }, bad("zelsIirlInitBq", "numQuads <= 0")},
        // An order of twice the section count would not fit in the tap state.
        {[&] { zelsIirlInitBq(0, taps.data(), INT32_MAX / 2 + 1, &st); },
         bad("zelsIirlInitBq", "numQuads is out of range")},
        {[&] { zelsIirlInitBq(1, taps.data(), INT32_MAX, &st); },
         bad("zelsIirlInitBq", "numQuads is out of range")},
        {[&] { zelsIirlInitBq(3, taps.data(), 1, &st); }, bad("zelsIirlInitBq", "iirType is out of range")},
        {[&] { zelsIirlInitBq(2, handOverNull, 1, &st); }, bad("zelsIirlInitBq", "*((float**)taps)==0")},
        // With a section count out of range as well, the type checks still come first.
        {[&] { zelsIirlInitBq(9, taps.data(), INT32_MAX, &st); },
         bad("zelsIirlInitBq", "iirType is out of range")},
        {[&] { zelsIirlInitBq(2, handOverNull, INT32_MAX, &st); },
         bad("zelsIirlInitBq", "*((float**)taps)==0")},
    };
    for (const auto& row : rows) {
        clearReports();
        row.call();
        // Exactly one report is expected: unlike the delay-line and kernel checks, the set-up
        // stops at its first failure.
        EXPECT_EQ(reports(), std::vector<Report>{row.expected});
    }
    EXPECT_EQ(patternsOf(taps), patternsOf({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(st.order, 11);
    EXPECT_EQ(st.taps, nullptr);
    EXPECT_EQ(st.iirType, 12);
    EXPECT_EQ(st.kind, 13);
}

// A leading coefficient of +-0 or NaN is refused after the fields are stored;
// a cascade keeps the sections rewritten before the failing one.
TEST_F(IirLowLevel, ZeroOrNaNLeadingCoefficients) {
    // -0.0f is listed because it compares equal to zero although its bits differ; NaN compares
    // equal to nothing, so an equality test with zero would let it through.
    for (float a0 : {0.0f, -0.0f, kNaN}) {
        clearReports();
        // At order 2 the leading feedback coefficient sits at index 3, which is the order + 1
        // named in the message.
        std::vector<float> taps{1, 2, 3, a0, 4, 5};
        const std::vector<uint32_t> before = patternsOf(taps);
        float* variable = taps.data();
        IirTapState st{};
        zelsIirlInit(IirTypeHandOver, reinterpret_cast<float*>(&variable), 2, &st);
        EXPECT_EQ(reports(), std::vector<Report>{bad("zelsIirlInit", "taps[order+1] equals zero")});
        EXPECT_EQ(patternsOf(taps), before);
        // The variable is emptied even though the set-up fails, so afterwards the array can be
        // reached only through st.taps.
        EXPECT_EQ(variable, nullptr);
        EXPECT_EQ(st.taps, taps.data());
        EXPECT_EQ(st.order, 2);
        EXPECT_EQ(st.kind, IirKindDirect);
    }
#if defined(__linux__) && defined(__x86_64__)
    // Order INT32_MAX: a0 sits at position 2^31, in 16 GiB of coefficients mapped lazily
    // (all zero, so only its page is read).
    {
        clearReports();
        // 2 * (2^31 - 1) + 2 is 2^32 floats, or 2^34 bytes. The product is formed in size_t
        // because 32-bit arithmetic would overflow. An index of order + 1 computed in int32_t
        // would overflow in the same way.
        const size_t bytes = (2 * size_t{INT32_MAX} + 2) * sizeof(float);
        void* map =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        ASSERT_NE(map, MAP_FAILED);
        IirTapState st{};
        zelsIirlInit(IirTypeDirect, static_cast<float*>(map), INT32_MAX, &st);
        EXPECT_EQ(reports(), std::vector<Report>{bad("zelsIirlInit", "taps[order+1] equals zero")});
        EXPECT_EQ(st.order, INT32_MAX);
        munmap(map, bytes);
    }
#endif
    // Both b0 and a0 of a section are checked. In the first two rows section two fails: positions
    // 1 to 4 already hold the rewritten first section, yet taps[0] is still 2 rather than 0.5, so
    // the gain is stored only after the last section succeeds. In the third row the first section
    // fails and nothing changes.
    const struct {
        std::vector<float> in, out;
    } cascades[] = {
        {{2, 4, 6, 4, 8, 12, 0, 1, 1, 1, 1, 1}, {2, 2, 3, 2, 3, 12, 0, 1, 1, 1, 1, 1}},
        {{2, 4, 6, 4, 8, 12, 1, 1, 1, -0.0f, 1, 1}, {2, 2, 3, 2, 3, 12, 1, 1, 1, -0.0f, 1, 1}},
        {{kNaN, 4, 6, 4, 8, 12}, {kNaN, 4, 6, 4, 8, 12}},
    };
    for (const auto& row : cascades) {
        clearReports();
        std::vector<float> taps = row.in;
        IirTapState st{};
        // Six coefficients per section give the count here, and two orders per section make the
        // order a third of the array length below.
        zelsIirlInitBq(IirTypeDirect, taps.data(), static_cast<int32_t>(taps.size() / 6), &st);
        EXPECT_EQ(reports(), std::vector<Report>{bad("zelsIirlInitBq", "taps[?] equals zero")});
        EXPECT_EQ(patternsOf(taps), patternsOf(row.out));
        EXPECT_EQ(st.kind, IirKindBiquad);
        EXPECT_EQ(st.order, static_cast<int32_t>(taps.size() / 3));
    }
}

// Each buffer is one value longer than needed and filled with a non-zero number, so both a short
// clear and an overrun would show.
TEST_F(IirLowLevel, DelayLinesClearExactlyOrderValues) {
    std::vector<float> direct{1, 1, 1, 1, 1, 1, 1, 1};
    IirTapState order3{};
    zelsIirlInit(IirTypeDirect, direct.data(), 3, &order3);
    std::vector<float> taps{2, 4, 6, 4, 8, 12, 2, 4, 6, 4, 8, 12};
    IirTapState twoSections{};
    zelsIirlInitBq(IirTypeDirect, taps.data(), 2, &twoSections);

    // Order 3 clears three values; the 9 must survive.
    std::vector<float> line{7, 7, 7, 9};
    IirDelayState dly{};
    zelsIirlInitDlyl(&order3, line.data(), &dly);
    EXPECT_EQ(dly.delayLine, line.data());
    EXPECT_EQ(patternsOf(line), patternsOf({0, 0, 0, 9}));

    // Two sections have order 4: four floats for real samples, and four complex values, or eight
    // floats, for complex ones.
    std::vector<float> real(5, 7.0f), complexLine(9, 7.0f);
    zelsIirlInitDlyl(&twoSections, real.data(), &dly);
    EXPECT_EQ(patternsOf(real), patternsOf({0, 0, 0, 0, 7}));
    zelcIirlInitDlyl(&twoSections, reinterpret_cast<ComplexFloat*>(complexLine.data()), &dly);
    EXPECT_EQ(patternsOf(complexLine), patternsOf({0, 0, 0, 0, 0, 0, 0, 0, 7}));
    EXPECT_EQ(dly.delayLine, complexLine.data());

    std::vector<float> scale{3, 2};
    IirTapState order0{};
    zelsIirlInit(IirTypeDirect, scale.data(), 0, &order0);
    // Preset to a non-null pointer so that the null seen afterwards must have been stored by the
    // call. An order-0 filter has no state, and a null line is accepted without a report.
    dly.delayLine = line.data();
    zelsIirlInitDlyl(&order0, nullptr, &dly);
    EXPECT_EQ(dly.delayLine, nullptr);
    dly.delayLine = line.data();
    zelcIirlInitDlyl(&order0, nullptr, &dly);
    EXPECT_EQ(dly.delayLine, nullptr);
    EXPECT_TRUE(reports().empty());
}

// Each group reports every failed check, then stops on the stored status.
TEST_F(IirLowLevel, DelayLineChecksComeInTwoGroups) {
    std::vector<float> taps{1, 1, 1, 1, 1, 1};
    IirTapState good{};
    zelsIirlInit(IirTypeDirect, taps.data(), 2, &good);
    // Fails on two fields, the null taps and the kind, which is why its row expects the same
    // message twice.
    IirTapState unset{2, nullptr, 1, 4};
    IirTapState kindOnly = good;
    kindOnly.kind = -1;
    for (bool complexLine : {false, true}) {
        const char* fn = complexLine ? "zelcIirlInitDlyl" : "zelsIirlInitDlyl";
        // The first group covers the two record pointers, the second their contents and the line.
        // The first row also passes a null line, but no "dlyl==0" is expected because the first
        // group has already failed.
        const struct {
            const IirTapState* tapSt;
            bool lineGiven, dlyGiven;
            std::vector<Report> expected;
        } rows[] = {
            {nullptr, false, false, {bad(fn, "tapStPtr==0"), bad(fn, "dlyStPtr==0")}},
            {nullptr, true, true, {bad(fn, "tapStPtr==0")}},
            {&good, true, false, {bad(fn, "dlyStPtr==0")}},
            {&unset, false, true, {bad(fn, kTapUnset), bad(fn, kTapUnset), bad(fn, "dlyl==0")}},
            {&kindOnly, true, true, {bad(fn, kTapUnset)}},
            {&good, false, true, {bad(fn, "dlyl==0")}},
        };
        for (const auto& row : rows) {
            // Each row starts from a clean status, so nothing left by the row before can influence
            // it.
            getErrorContext()->status = StatusOk;
            clearReports();
            float line[3] = {5, 5, 5};
            // Points at line + 2, which no call here would store, so an unchanged pointer shows
            // that a refused set-up did not write the record.
            IirDelayState dly{line + 2};
            float* dlyl = row.lineGiven ? line : nullptr;
            IirDelayState* dlySt = row.dlyGiven ? &dly : nullptr;
            if (complexLine)
                zelcIirlInitDlyl(row.tapSt, reinterpret_cast<ComplexFloat*>(dlyl), dlySt);
            else
                zelsIirlInitDlyl(row.tapSt, dlyl, dlySt);
            EXPECT_EQ(reports(), row.expected);
            EXPECT_EQ(dly.delayLine, line + 2);
            EXPECT_EQ(patternsOf({line[0], line[1], line[2]}), patternsOf({5, 5, 5}));
        }
    }
    // A failure stored by an earlier call does not stop a set-up whose own arguments are valid.
    getErrorContext()->status = StatusNoMemory;
    clearReports();
    float line[2] = {5, 5};
    IirDelayState dly{nullptr};
    zelsIirlInitDlyl(&good, line, &dly);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(dly.delayLine, line);
    EXPECT_EQ(patternsOf({line[0], line[1]}), patternsOf({0, 0}));
    // A successful call leaves the earlier error status in place rather than resetting it.
    EXPECT_EQ(getErrorStatus(), StatusNoMemory);
}

TEST_F(IirLowLevel, KernelChecksComeInTwoGroupsAndStopBeforeAnyWrite) {
    std::vector<float> taps{1, 2, 3, 1, 0.5f, 0.25f};
    IirTapState good{};
    zelsIirlInit(IirTypeDirect, taps.data(), 2, &good);
    IirTapState unset{2, nullptr, 1, 7};
    IirTapState kind4 = good;
    kind4.kind = 4;
    // Four floats cover order 2 for both sample types: two real values or two complex ones.
    float line[4] = {5, 5, 5, 5};
    float in[4] = {1, 2, 3, 4};
    for (bool complexSamples : {false, true}) {
        const char* fn = complexSamples ? "zelcsbIirl" : "zelsbIirl";
        // The first group covers the four pointers, the second the contents of the records and the
        // count. Rows one and two also pass -1 as the count, yet "numIters < 0" is absent because
        // a null pointer has already ended the call. The `unset` row fails everything in the
        // second group and yields four reports.
        const struct {
            const IirTapState* tapSt;
            bool dlyGiven, lineGiven, inGiven, outGiven;
            int32_t numIters;
            std::vector<Report> expected;
        } rows[] = {
            {nullptr,
             false,
             true,
             false,
             false,
             -1,
             {bad(fn, "tapStPtr==0"), bad(fn, "dlyStPtr==0"), bad(fn, "inSamps==0"), bad(fn, "outSamps==0")}},
            {&good, true, true, true, false, -1, {bad(fn, "outSamps==0")}},
            {&unset,
             true,
             false,
             true,
             true,
             -1,
             {bad(fn, kTapUnset), bad(fn, kTapUnset), bad(fn, "structure *dlyStPtr wasn't initialized"),
              bad(fn, "numIters < 0")}},
            {&kind4, true, true, true, true, 2, {bad(fn, kTapUnset)}},
            {&good, true, true, true, true, -1, {bad(fn, "numIters < 0")}},
            {&good, true, false, true, true, 2, {bad(fn, "structure *dlyStPtr wasn't initialized")}},
        };
        for (const auto& row : rows) {
            getErrorContext()->status = StatusOk;
            clearReports();
            float out[4] = {9, 9, 9, 9};
            IirDelayState dly{row.lineGiven ? line : nullptr};
            IirDelayState* dlySt = row.dlyGiven ? &dly : nullptr;
            const float* x = row.inGiven ? in : nullptr;
            float* y = row.outGiven ? out : nullptr;
            if (complexSamples)
                zelcsbIirl(row.tapSt, dlySt, reinterpret_cast<const ComplexFloat*>(x),
                           reinterpret_cast<ComplexFloat*>(y), row.numIters);
            else
                zelsbIirl(row.tapSt, dlySt, x, y, row.numIters);
            // The order of the reports within a group is part of the expectation.
            EXPECT_EQ(reports(), row.expected);
            EXPECT_EQ(patternsOf({out[0], out[1], out[2], out[3]}), patternsOf({9, 9, 9, 9}));
            EXPECT_EQ(patternsOf({line[0], line[1], line[2], line[3]}), patternsOf({5, 5, 5, 5}));
        }
    }
    // A failure stored by an earlier call does not stop a block with valid arguments.
    getErrorContext()->status = StatusBadArgument;
    clearReports();
    float zeros[4] = {0, 0, 0, 0};
    IirDelayState dly{zeros};
    float out[2] = {9, 9};
    zelsbIirl(&good, &dly, in, out, 2);
    EXPECT_TRUE(reports().empty());
    // Normalised taps b = 1, 2, 3, a1 = 0.5, a2 = 0.25: y0 = 1, y1 = 2 + 2 - 0.5 = 3.5.
    EXPECT_EQ(patternsOf({out[0], out[1]}), patternsOf({1, 3.5f}));
    // The block before left state in this line, so it is cleared by hand to start the complex run
    // from rest.
    for (float& z : zeros) z = 0;
    ComplexFloat cout[1] = {{9, 9}};
    zelcsbIirl(&good, &dly, reinterpret_cast<const ComplexFloat*>(in), cout, 1);
    EXPECT_TRUE(reports().empty());
    // From a cleared line the first output is b0 times the input, so with b0 = 1 the sample (1, 2)
    // comes back unchanged.
    EXPECT_EQ(patternsOf({cout[0].re, cout[0].im}), patternsOf({1, 2}));
    EXPECT_EQ(getErrorStatus(), StatusBadArgument);
}

// The rows cover order 0, order 1, order 2, a higher order and a cascade, each with real and
// complex samples.
TEST_F(IirLowLevel, ZeroIterationsTouchNothingOnEveryPath) {
    const struct {
        bool biquad;
        int32_t size;
        std::vector<float> taps;
    } rows[] = {
        {false, 0, {3, 2}},
        {false, 1, {1, 0, 1, -0.5f}},
        {false, 2, {0.2f, 0.3f, 0.1f, 1, -0.5f, 0.25f}},
        {false, 5, std::vector<float>(12, 1.0f)},
        {true, 2, {1, 1, 0, 1, 0, 0, 1, 2, 3, 2, 1, 0.5f}},
    };
    for (const auto& row : rows) {
        for (bool complexSamples : {false, true}) {
            LowLevelFilter f(row.taps, row.size, row.biquad, complexSamples);
            // Set-up zeroes the filter's own line, which would hide a stray clear. A line full of
            // fours takes its place, with null at order 0 where no line is needed.
            std::vector<float> line(f.delay.size(), 4.0f);
            f.dlySt.delayLine = row.size == 0 ? nullptr : line.data();
            float x[2] = {1, 1}, y[2] = {8, 8};
            if (complexSamples)
                zelcsbIirl(&f.tapSt, &f.dlySt, reinterpret_cast<const ComplexFloat*>(x),
                           reinterpret_cast<ComplexFloat*>(y), 0);
            else
                zelsbIirl(&f.tapSt, &f.dlySt, x, y, 0);
            EXPECT_EQ(patternsOf(line), patternsOf(std::vector<float>(line.size(), 4.0f)));
            EXPECT_EQ(patternsOf({y[0], y[1]}), patternsOf({8, 8}));
        }
    }
    EXPECT_TRUE(reports().empty());
}

// Impulse responses worked by hand; order 2 also in blocks of 1, 2, 3 and 1.
TEST_F(IirLowLevel, WorkedImpulseResponses) {
    // A tolerance of 0 demands exact results, possible because those rows work in short binary
    // fractions. The order-2 row does not: y0 = 0.2, y1 = 0.3 + 0.5*0.2 = 0.4, y2 = 0.1 + 0.5*0.4
    // - 0.25*0.2 = 0.25.
    const struct {
        bool biquad;
        int32_t size;
        std::vector<float> taps;
        std::vector<double> response;
        double tolerance;
    } rows[] = {
        {false, 0, {0.5f, 1}, {0.5, 0, 0, 0, 0, 0, 0}, 0},
        {false, 1, {1, 0, 1, -0.5f}, {1, 0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625}, 0},
        {false,
         2,
         {0.2f, 0.3f, 0.1f, 1, -0.5f, 0.25f},
         {0.2, 0.4, 0.25, 0.025, -0.05, -0.03125, -0.003125},
         1e-7},
        {true, 1, {1, 1, 0, 1, 0, 0}, {1, 1, 0, 0, 0, 0, 0}, 0},
        {true, 2, {1, 0.5f, 0, 1, -0.5f, 0, 1, 0.5f, 0, 1, -0.5f, 0}, {1, 2, 2, 1.5, 1, 0.625, 0.375}, 0},
    };
    for (const auto& row : rows) {
        std::vector<float> x(row.response.size(), 0.0f);
        x[0] = 1.0f;
        LowLevelFilter one(row.taps, row.size, row.biquad);
        const std::vector<float> y = one.run(x);
        LowLevelFilter split(row.taps, row.size, row.biquad);
        // The blocks add up to the seven samples of each response. They mix single steps, a pair,
        // and a pair followed by a single, all continuing one delay line.
        const std::vector<float> ys = split.runSplit(x, {1, 2, 3, 1});
        for (size_t n = 0; n < x.size(); ++n) {
            EXPECT_NEAR(y[n], row.response[n], row.tolerance) << row.size << " n=" << n;
            EXPECT_NEAR(ys[n], row.response[n], row.tolerance) << row.size << " n=" << n;
        }
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(IirLowLevel, KindsOneAndThreeFilterAsDirectForm) {
    std::mt19937 rng(5);
    const std::vector<float> taps = randomDirectFilter(3, rng);
    const std::vector<float> x = randomFloats(9, 6, -3, 3);
    LowLevelFilter reference(taps, 3, false);
    const std::vector<float> want = reference.run(x);
    for (int32_t kind : {1, 3}) {
        LowLevelFilter f(taps, 3, false);
        // Changed after the set-up, which stores IirKindDirect itself. The kernel must accept 1
        // and 3 without a report and give identical bits.
        f.tapSt.kind = kind;
        EXPECT_EQ(patternsOf(f.run(x)), patternsOf(want)) << kind;
    }
    EXPECT_TRUE(reports().empty());
}

// Against the long-double difference equations: random stable filters of orders
// 0 to 8 and cascades of 1 to 6 sections, in one block and in random splits.
TEST_F(IirLowLevel, MatchesTheReferenceInOneBlockAndInSplits) {
    // One seeded generator supplies filters, signals and splits in sequence, so runs repeat
    // exactly, but adding or skipping a draw changes all the data after it.
    std::mt19937 rng(2024);
    double worst = 0;
    for (int trial = 0; trial < 6; ++trial) {
        for (int32_t size = 0; size <= 8; ++size) {
            for (bool biquad : {false, true}) {
                if (biquad && (size == 0 || size > 6)) continue;
                const std::vector<float> taps =
                    biquad ? randomBiquadCascade(size, rng) : randomDirectFilter(size, rng);
                const std::vector<float> x = randomFloats(301, rng(), -4, 4);
                const std::vector<long double> ref =
                    biquad ? referenceBiquads(taps, size, x) : referenceDirect(taps, size, x);
                // Two separate filters, because a run leaves its state in the delay line and the
                // second would otherwise not start from rest.
                LowLevelFilter one(taps, size, biquad);
                LowLevelFilter split(taps, size, biquad);
                const double e1 = relativeError(one.run(x), ref);
                const double e2 = relativeError(split.runSplit(x, randomSplit(301, rng)), ref);
                EXPECT_LE(e1, kReferenceTolerance) << size << (biquad ? " sections" : " order");
                EXPECT_LE(e2, kReferenceTolerance) << size << (biquad ? " sections" : " order");
                // Kept across all trials and recorded below, so the margin to the tolerance can be
                // seen even when the test passes.
                worst = std::max({worst, e1, e2});
            }
        }
    }
    RecordProperty("worstRelativeError", std::to_string(worst));
    EXPECT_TRUE(reports().empty());
}

// Bit for bit against the transcribed steps over lengths 1..13 at output offsets
// 1-3 with guard zones, in one block and in splits; the data spread over many
// binades so that roundings of every kind occur.
TEST_F(IirLowLevel, StepsAndGroupingMatchBitForBit) {
    std::mt19937 rng(77);
    // Covers order 0, order 1, order 2 where the inner loop of a pair is empty, and larger orders;
    // cascades stop at four sections.
    for (int32_t size : {0, 1, 2, 3, 4, 7}) {
        for (bool biquad : {false, true}) {
            if (biquad && (size == 0 || size > 4)) continue;
            const std::vector<float> taps =
                biquad ? randomBiquadCascade(size, rng) : randomDirectFilter(size, rng);
            for (int32_t len = 1; len <= 13; ++len) {
                const std::vector<float> x = randomFloats(len, rng(), -12, 12);
                LowLevelFilter f(taps, size, biquad);
                // The model gets the coefficients after the filter's own set-up has normalised
                // them, so a mismatch points at the filtering steps and not at the normalisation.
                StepModel model{f.taps, f.tapSt.order, biquad, std::vector<float>(f.tapSt.order, 0.0f)};
                const std::vector<float> want = model.run(x);
                // The offset cycles with the length: 2 for one sample, 3 for two, 1 for three.
                GuardedBuffer out(len, 1 + len % 3);
                zelsbIirl(&f.tapSt, &f.dlySt, x.data(), out.data(), len);
                std::vector<float> got(out.data(), out.data() + len);
                ASSERT_EQ(patternsOf(got), patternsOf(want)) << size << (biquad ? "q" : "") << " len " << len;
                ASSERT_TRUE(out.guardIntact());
                // The final state must match as well. A wrong delay value might not reach any
                // output of this block but would spoil the next one.
                ASSERT_EQ(patternsOf(std::vector<float>(f.delay.begin(), f.delay.begin() + f.tapSt.order)),
                          patternsOf(model.z));
            }
            // A split regroups the steps: each block follows the rule on its own.
            const std::vector<float> x = randomFloats(40, rng(), -12, 12);
            const std::vector<int32_t> blocks = randomSplit(40, rng);
            LowLevelFilter f(taps, size, biquad);
            StepModel model{f.taps, f.tapSt.order, biquad, std::vector<float>(f.tapSt.order, 0.0f)};
            std::vector<float> want;
            size_t at = 0;
            for (int32_t n : blocks) {
                // Calling the model once per block restarts its pairing while model.z carries on,
                // which is what consecutive kernel calls do.
                const std::vector<float> part = model.run({x.begin() + at, x.begin() + at + n});
                want.insert(want.end(), part.begin(), part.end());
                at += n;
            }
            EXPECT_EQ(patternsOf(f.runSplit(x, blocks)), patternsOf(want)) << size;
        }
    }
    EXPECT_TRUE(reports().empty());
}

// Cancelling terms make the grouping visible. With b = (1, 1, 0), a = (1, 1, 0)
// the filter is the identity, but in a pair step b1*x0 + b0*x1 - a1*u0 loses
// x1 = 1 against 2^60 while two single steps keep it; the lost 1 then comes
// out one sample late.
TEST_F(IirLowLevel, PairStepsRoundUnlikeSingleSteps) {
    const std::vector<float> taps{1, 1, 0, 1, 1, 0};
    const float big = ldexpf(1.0f, 60);
    const std::vector<float> x{big, 1, 0};
    LowLevelFilter pairThenSingle(taps, 2, false);
    // The pair gives u1 = (2^60 + 1) - 2^60 = 0, since a double cannot hold 2^60 + 1. z[0] then
    // becomes b1*x1 - a1*u1 = 1, and the closing single step puts it out as the third sample.
    EXPECT_EQ(patternsOf(pairThenSingle.run(x)), patternsOf({big, 0, 1}));
    LowLevelFilter singles(taps, 2, false);
    // Blocks of one sample never form a pair: the first step cancels 2^60 - 2^60 before the 1
    // arrives, so the input comes through unchanged.
    EXPECT_EQ(patternsOf(singles.runSplit(x, {1, 1, 1})), patternsOf({big, 1, 0}));
    EXPECT_TRUE(reports().empty());
}

// The complex kernel: real parts bit for bit as the real kernel on them, and
// imaginary parts too, except at order 1 where the feedback of the imaginary
// part uses the stored output.
TEST_F(IirLowLevel, ComplexSamplesRunAsTwoRealSignals) {
    std::mt19937 rng(31);
    for (int32_t size = 0; size <= 6; ++size) {
        for (bool biquad : {false, true}) {
            if (biquad && (size == 0 || size > 3)) continue;
            const std::vector<float> taps =
                biquad ? randomBiquadCascade(size, rng) : randomDirectFilter(size, rng);
            const std::vector<float> re = randomFloats(37, rng(), -8, 8), im = randomFloats(37, rng(), -8, 8);
            std::vector<ComplexFloat> x(37);
            for (size_t n = 0; n < x.size(); ++n) x[n] = {re[n], im[n]};
            const std::vector<int32_t> blocks = randomSplit(37, rng);

            LowLevelFilter c(taps, size, biquad, true);
            std::vector<ComplexFloat> y(37);
            size_t at = 0;
            for (int32_t n : blocks) {
                zelcsbIirl(&c.tapSt, &c.dlySt, x.data() + at, y.data() + at, n);
                at += n;
            }
            // One real filter per part, run with the same blocks as the complex one. Other block
            // lengths would pair the samples differently and could change the last bits.
            LowLevelFilter fr(taps, size, biquad), fi(taps, size, biquad);
            const std::vector<float> wantRe = fr.runSplit(re, blocks);
            std::vector<float> wantIm = fi.runSplit(im, blocks);
            // The real kernel is no yardstick for the imaginary part at order 1, so its result is
            // replaced by the model with stored feedback, again block by block with the state
            // carried over.
            if (!biquad && size == 1) {
                StepModel model{fi.taps, 1, false, {0.0f}};
                wantIm.clear();
                at = 0;
                for (int32_t n : blocks) {
                    const std::vector<float> part = model.run({im.begin() + at, im.begin() + at + n}, true);
                    wantIm.insert(wantIm.end(), part.begin(), part.end());
                    at += n;
                }
            }
            for (size_t n = 0; n < y.size(); ++n) {
                ASSERT_EQ(bits(y[n].re), bits(wantRe[n])) << size << (biquad ? "q" : "") << " n=" << n;
                ASSERT_EQ(bits(y[n].im), bits(wantIm[n])) << size << (biquad ? "q" : "") << " n=" << n;
            }
        }
    }
    EXPECT_TRUE(reports().empty());
}

// At order 1 the same signal in both parts comes out different, and the stored
// feedback is what the imaginary part follows; zero imaginary parts stay zero.
TEST_F(IirLowLevel, OrderOneImaginaryFeedbackUsesTheStoredOutput) {
    // Coefficients such as 0.7 and -0.9 have no exact binary form, so outputs need rounding and
    // the two feedback rules can drift apart.
    const std::vector<float> taps{1, 0.7f, 1, -0.9f};
    const std::vector<float> s = randomFloats(64, 3, -6, 6);
    std::vector<ComplexFloat> x(s.size()), y(s.size()), zeroIm(s.size()), yz(s.size());
    for (size_t n = 0; n < s.size(); ++n) {
        x[n] = {s[n], s[n]};
        zeroIm[n] = {s[n], 0.0f};
    }
    LowLevelFilter c(taps, 1, false, true);
    zelcsbIirl(&c.tapSt, &c.dlySt, x.data(), y.data(), 64);
    // A second filter from rest, so the run with zero imaginary parts does not inherit state from
    // the first.
    LowLevelFilter cz(taps, 1, false, true);
    zelcsbIirl(&cz.tapSt, &cz.dlySt, zeroIm.data(), yz.data(), 64);
    LowLevelFilter r(taps, 1, false);
    const std::vector<float> real = r.run(s);
    int differing = 0;
    for (size_t n = 0; n < s.size(); ++n) {
        // Counts samples whose parts differ although their inputs are equal. If both parts used
        // the same feedback rule, the count would stay 0 and the check after the loop would fail.
        differing += bits(y[n].re) != bits(y[n].im);
        EXPECT_EQ(bits(yz[n].re), bits(real[n]));
        // The pattern 0 stands for +0 only, so a negative zero in the imaginary part would fail
        // here too.
        EXPECT_EQ(bits(yz[n].im), 0u);
    }
    EXPECT_GT(differing, 0);
    EXPECT_TRUE(reports().empty());
}
