// The C++ interface of vantorel.hpp, built as C++20 (std::span) and as C++17 (its own
// span): every call gives the bits of the C calls it makes, failures arrive as
// vantorel::Error with the report's status, function and message, and the value types and
// RAII objects copy, move and release as documented.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "buffers.h"
#include "vantorel.hpp"

namespace vantorel::test {
// Runs the same input through the C++ wrapper and the C functions and compares the results as bit
// patterns, so that equal NaNs match and -0 differs from +0. Errors go through expectError,
// whether the library reports them or the header refuses the call first. The object tests also
// copy, move and destroy filters and transforms, then check that each remaining object carries on
// from its own state; the FFT test reads the table cache through this function.
std::string cacheState();  // tests/support/cache.h, whose other parts want C++20
}

using vantorel::test::bits;
using vantorel::test::randomFloats;
using vantorel::test::randomPatterns;

namespace {

std::vector<uint32_t> patterns(const float* v, size_t n) {
    std::vector<uint32_t> p(n);
    for (size_t i = 0; i < n; ++i) p[i] = bits(v[i]);
    return p;
}
std::vector<uint32_t> patterns(const std::vector<float>& v) { return patterns(v.data(), v.size()); }

// Copies bytes instead of converting integers to floats, so each pattern arrives unchanged, NaN
// payloads included.
std::vector<float> fromPatterns(const std::vector<uint32_t>& p) {
    std::vector<float> v(p.size());
    memcpy(v.data(), p.data(), 4 * p.size());
    return v;
}

// The call must throw an Error with exactly this status, function and message.
template <class F>
void expectError(F&& call, int32_t status, const char* function, const char* message) {
    try {
        call();
        // Reached only when the call returns normally. An exception of another type is not caught
        // here and leaves the helper.
        ADD_FAILURE() << "no Error; expected " << function << ": " << message;
    } catch (const vantorel::Error& e) {
        EXPECT_EQ(e.status(), status);
        EXPECT_EQ(e.function(), function);
        EXPECT_EQ(e.message(), message);
        EXPECT_EQ(std::string(e.what()), std::string(function) + ": " + message);
    }
}

#ifdef VANTOREL_HPP_STD_SPAN
TEST(CppInterface, SpanIsStdSpanUnderCpp20) {
    // The extra parentheses keep the comma between the template arguments from splitting the macro
    // argument.
    EXPECT_TRUE((std::is_same_v<vantorel::Span<float>, std::span<float>>));
}
#else
TEST(CppInterface, OwnSpanUnderCpp17) {
    float a[3] = {1, 2, 3};
    std::vector<float> v(5);
    const std::array<float, 2> c{{4, 5}};
    const vantorel::Span<float> fromArray(a);
    // A read-only span can be made from a mutable span, a vector or a const std::array. It views
    // the source's storage, as the pointer comparison below shows, so the source has to outlive
    // it.
    const vantorel::Span<const float> fromConst(fromArray), fromVector(v), fromStdArray(c);
    EXPECT_EQ(fromArray.size(), 3u);
    EXPECT_EQ(fromConst.data(), a);
    EXPECT_EQ(fromVector.size(), 5u);
    EXPECT_EQ(fromStdArray[1], 5.0f);
    float sum = 0;
    for (float x : fromConst) sum += x;
    EXPECT_EQ(sum, 6.0f);
}
#endif

TEST(CppInterface, VectorOperationsGiveTheBitsOfTheCCalls) {
    // 1, 7 and 1001 are not multiples of a vector width, so the remainder after the last full
    // vector is covered as well; 64 has none.
    for (size_t n : {1u, 7u, 64u, 1001u}) {
        const std::vector<uint32_t> input = randomPatterns(n, static_cast<uint32_t>(n));
        std::vector<float> ours = fromPatterns(input), theirs = fromPatterns(input);
        // The steps work in place and feed each other on both sides, so the comparison after the
        // last one covers the whole chain. abs has to come before sqrt: a negative element makes
        // the wrapper throw and the C call end the process.
        vantorel::abs(ours);
        zelsbAbs1(theirs.data(), static_cast<int32_t>(n));
        vantorel::threshold(ours, 0.5f, RelOpLess);
        zelsbThresh1(theirs.data(), static_cast<int32_t>(n), 0.5f, RelOpLess);
        vantorel::scale(ours, 1.25f);
        zelsbMpy1(1.25f, theirs.data(), static_cast<int32_t>(n));
        vantorel::sqrt(ours);
        zelsbSqrt1(theirs.data(), static_cast<int32_t>(n));
        std::vector<float> ourLn(n), theirLn(n);
        vantorel::ln(ours, ourLn);
        zelsbLn2(theirs.data(), theirLn.data(), static_cast<int32_t>(n));
        EXPECT_EQ(patterns(ours), patterns(theirs)) << n;
        EXPECT_EQ(patterns(ourLn), patterns(theirLn)) << n;

        // Each complex value takes two floats, hence 2n of them and the 8 * n bytes copied below.
        const std::vector<float> re = randomFloats(2 * n, 7);
        std::vector<ComplexFloat> z(n), ourZ(n), theirZ(n);
        memcpy(z.data(), re.data(), 8 * n);
        std::vector<float> mag(n), phase(n), mag2(n), phase2(n);
        vantorel::cartToPolar(z, mag, phase);
        zelcbCartToPolar(z.data(), mag2.data(), phase2.data(), static_cast<int32_t>(n));
        EXPECT_EQ(patterns(mag), patterns(mag2));
        EXPECT_EQ(patterns(phase), patterns(phase2));
        // Both conversions back start from the wrapper's mag and phase, so a mismatch here comes
        // from this step alone.
        vantorel::polarToCart(mag, phase, ourZ);
        zelcbPolarToCart(mag.data(), phase.data(), theirZ.data(), static_cast<int32_t>(n));
        EXPECT_EQ(patterns(&ourZ[0].re, 2 * n), patterns(&theirZ[0].re, 2 * n));
    }
}

TEST(CppInterface, SamplingCarriesThePhase) {
    const std::vector<float> x = randomFloats(37, 3);
    std::vector<float> up(3 * 37), upC(3 * 37);
    // 37 samples times a factor of 3 make 111 outputs.
    EXPECT_EQ(vantorel::upSample(x, up, 3, 2), 111);
    int32_t n = 0, phase = 2;
    zelsUpSample(x.data(), 37, upC.data(), &n, 3, &phase);
    EXPECT_EQ(patterns(up), patterns(upC));
    std::vector<float> down(10), downC(10);
    int32_t ours = 1, theirs = 1;
    // A factor of 4 from phase 1 takes samples 1, 5, ... 33, nine in all. The buffers hold ten
    // floats, so the comparison also covers the unused last one.
    EXPECT_EQ(vantorel::downSample(x, down, 4, ours), 9);
    zelsDownSample(x.data(), 37, downC.data(), &n, 4, &theirs);
    EXPECT_EQ(n, 9);
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(patterns(down), patterns(downC));
}

// The library's own report: the first one of the call, with its status, name and message.
TEST(CppInterface, FailedChecksThrowTheReport) {
    std::vector<float> v{1, -2, 3};
    // An empty span is passed on with length 0, so the report comes from the C function's own
    // length check.
    expectError([] { vantorel::abs(vantorel::Span<float>()); }, StatusBadArgument, "zelsbAbs1", "len<=0");
    expectError(
        [&] { vantorel::threshold(vantorel::Span<float>(static_cast<float*>(nullptr), 3), 1, RelOpLess); },
        StatusBadArgument, "zelsbThresh1", "vec==0");
    int32_t phase = 5;
    expectError([&] { vantorel::downSample(v, v, 4, phase); }, StatusBadArgument, "zelsDownSample",
                "Invalid factor value");
    // A refused call must leave the caller's phase untouched.
    EXPECT_EQ(phase, 5);
    // A negative element: the whole vector is processed, then the report.
    expectError([&] { vantorel::sqrt(v); }, StatusBadArgument, "zelsbSqrt1",
                "Element of input vector is negative");
    EXPECT_EQ(bits(v[2]), bits(1.7320508f));
    // The filter object's set-up: the tap set-up's report, not the pass-on that follows.
    const float zeroA0[4] = {1, 1, 0, 0.5f};
    // Four values mean order 1, b0 b1 a0 a1, so taps[order + 1] is index 2, the zero.
    expectError([&] { vantorel::IirObject<float>::direct(zeroA0); }, StatusBadArgument, "zelsIirlInit",
                "taps[order+1] equals zero");
    const float nanB0[6] = {NAN, 0, 0, 1, 0, 0};
    // Braces are needed: with parentheses the statement would declare a variable named nanB0. The
    // a0 of this section is 1, so it is the NaN in b0 that gets refused, with the message used for
    // a zero.
    expectError([&] { vantorel::BiquadCascade{nanB0}; }, StatusBadArgument, "zelsIirlInitBq",
                "taps[?] equals zero");
    expectError([] { vantorel::Fft(32); }, StatusBadArgument, "zelsRealFft", "order>31");
    // Order 30 passes the range check that stops 32 and fails later, when the tables cannot be
    // allocated. Both errors come out of the constructor, before any transform is asked for.
    expectError([] { vantorel::Fft(30); }, StatusNoMemory, "zelsRealFft", "No working Twd memory");
}

// Checks of the header itself, where a span is too short for what the C function writes.
TEST(CppInterface, SpansTooShortAreRefusedBeforeTheCall) {
    // One float shorter than src, and filled with -1 so that the last check of this test can tell
    // whether a refused call wrote to it.
    std::vector<float> src(8, 2.0f), shortDst(7, -1.0f);
    std::vector<ComplexFloat> z(8);
    expectError([&] { vantorel::ln(src, shortDst); }, StatusBadArgument, "vantorel::ln",
                "dst is shorter than src");
    expectError([&] { vantorel::cartToPolar(z, src, shortDst); }, StatusBadArgument, "vantorel::cartToPolar",
                "mag or phase is shorter than src");
    expectError([&] { vantorel::upSample(src, shortDst, 2, 0); }, StatusBadArgument, "vantorel::upSample",
                "dst is shorter than src.size() * factor");
    int32_t phase = 0;
    // Eight samples at factor 2 from phase 0 give four outputs, one more than the span holds.
    expectError([&] { vantorel::downSample(src, vantorel::Span<float>(shortDst.data(), 3), 2, phase); },
                StatusBadArgument, "vantorel::downSample", "dst is too short for the outputs");
    const float taps[3] = {1, 2, 3};
    vantorel::FirFilter fir(taps);
    expectError([&] { fir.filter(src, shortDst); }, StatusBadArgument, "vantorel::FirFilter::filter",
                "out is too short");
    // Filtering in place is refused, although the length would be enough.
    expectError([&] { fir.filter(src, src); }, StatusBadArgument, "vantorel::FirFilter::filter",
                "out overlaps in");
    // With a down factor of 3 the input has to come in threes, and eight samples do not.
    vantorel::FirFilter decimator(taps, 1, 3);
    expectError([&] { decimator.filter(src, shortDst); }, StatusBadArgument, "vantorel::FirFilter::filter",
                "in is not a whole number of periods");
    // The coefficients are split into equal halves for b and a, which three values do not allow.
    const float odd[3] = {1, 0.5f, 1};
    expectError([&] { vantorel::IirFilter f(odd); }, StatusBadArgument, "vantorel::IirFilter",
                "not b0..bN and a0..aN");
    // Zero is a multiple of six, yet an empty cascade is refused too.
    expectError([&] { vantorel::BiquadCascade f{vantorel::Span<const float>()}; }, StatusBadArgument,
                "vantorel::BiquadCascade", "not a whole number of sections");
    // Order 3 means N = 8, and the spectrum replaces the samples in the same buffer with N + 2 =
    // 10 floats, so nine are one too few.
    expectError([&] { vantorel::Fft(3).forward(vantorel::Span<float>(src.data(), 9)); }, StatusBadArgument,
                "vantorel::Fft::forward", "samps has fewer than N + 2 elements");
    EXPECT_EQ(patterns(shortDst), patterns(std::vector<float>(7, -1.0f)));
}

TEST(CppInterfaceDeathTest, CCallsOutsideTheInterfaceStillEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The wrapper's error is thrown and caught first. The plain C call after it must still end the
    // process with code 1 and no output, which shows that turning reports into exceptions does not
    // outlast the wrapper call.
    EXPECT_EXIT(
        {
            try {
                vantorel::abs(vantorel::Span<float>());
            } catch (const vantorel::Error&) {
            }
            zelsbAbs1(nullptr, 0);
        },
        ::testing::ExitedWithCode(1), "^$");
}

TEST(CppInterface, FirFilterAsTheCCallsAndCopiesCarryOnAlone) {
    const std::vector<float> taps = randomFloats(33, 11), x = randomFloats(300, 12);
    // The C sequence over the whole signal.
    std::vector<float> cTaps = taps, line(33), want(300);
    FirTapState tap;
    FirDelayState dly;
    zelsFirlInit(cTaps.data(), 33, &tap);
    zelsFirlInitDlyl(&tap, line.data(), &dly);
    zelsFirlSetDlyl(&tap, nullptr, &dly);
    zelsbFirl(&tap, &dly, x.data(), want.data(), 300);

    vantorel::FirFilter fir(taps);
    std::vector<float> got(300), fromCopy(300);
    fir.filter(vantorel::Span<const float>(x.data(), 100), vantorel::Span<float>(got.data(), 100));
    // Taken after 100 samples, so the copy starts with the history of that moment. Both filters
    // then process the same 200 samples; if they shared a delay line, the first run would disturb
    // the second.
    vantorel::FirFilter copy = fir;
    fir.filter(vantorel::Span<const float>(x.data() + 100, 200),
               vantorel::Span<float>(got.data() + 100, 200));
    copy.filter(vantorel::Span<const float>(x.data() + 100, 200),
                vantorel::Span<float>(fromCopy.data(), 200));
    EXPECT_EQ(patterns(got), patterns(want));
    EXPECT_EQ(patterns(fromCopy.data(), 200), patterns(want.data() + 100, 200));

    vantorel::FirFilter moved = std::move(copy);
    // Using the moved-from filter is deliberate: it must be left in a state that the C function
    // refuses with an error.
    expectError([&] { copy.filter(x, got); }, StatusBadArgument, "zelsbFirl", "Not filter mode");
    // Clears the history, so that filtering the whole signal from its start gives the C result
    // again.
    moved.reset();
    moved.filter(x, got);
    EXPECT_EQ(patterns(got), patterns(want));
}

TEST(CppInterface, MultiRateFirAsTheCCalls) {
    // With an up factor of 3 the 24 taps need a delay line of 8, and 50 periods turn 100 inputs
    // into 150 outputs.
    const std::vector<float> taps = randomFloats(24, 21), x = randomFloats(2 * 50, 22);
    std::vector<float> cTaps = taps, line(8), want(3 * 50), got(3 * 50);
    FirTapState tap;
    FirDelayState dly;
    zelsFirlInit(cTaps.data(), 24, &tap);
    tap.multiRate = 1, tap.upFactor = 3, tap.downFactor = 2, tap.upPhase = 1, tap.downPhase = 1;
    zelsFirlInitDlyl(&tap, line.data(), &dly);
    zelsFirlSetDlyl(&tap, nullptr, &dly);
    // The count here is in periods, each of two inputs and three outputs, not in samples.
    zelsbFirl(&tap, &dly, x.data(), want.data(), 50);
    vantorel::FirFilter fir(taps, 3, 2, 1, 1);
    EXPECT_EQ(fir.outputsFor(100), 150u);
    EXPECT_EQ(fir.delayLine().size(), 8u);
    fir.filter(x, got);
    EXPECT_EQ(patterns(got), patterns(want));
}

// IirFilter and BiquadCascade against zelsbIirl on the same coefficients, in blocks; the
// delay line saved and put back restarts the filter where it was.
TEST(CppInterface, LowLevelIirFiltersAsTheCCalls) {
    const std::vector<float> x = randomFloats(257, 31);
    const std::vector<float> direct{0.2f, 0.3f, 0.1f, 0.05f, 1.0f, -0.5f, 0.2f, -0.05f};
    // Two sections of six values each; the first has an a0 of 2, so a set-up that ignored a0 would
    // show up in the output.
    const std::vector<float> sections{1, 0.5f, 0.25f, 2, -0.5f, 0.125f, 0.5f, -1, 0.5f, 1, 0.25f, 0.5f};
    for (bool biquad : {false, true}) {
        std::vector<float> cTaps = biquad ? sections : direct, line(4), want(257), got(257);
        IirTapState tap;
        IirDelayState dly;
        if (biquad)
            zelsIirlInitBq(IirTypeDirect, cTaps.data(), 2, &tap);
        else
            zelsIirlInit(IirTypeDirect, cTaps.data(), 3, &tap);
        zelsIirlInitDlyl(&tap, line.data(), &dly);
        // The delay state carries over between the two calls, with the signal cut at the same
        // place as in the wrapper's run below.
        zelsbIirl(&tap, &dly, x.data(), want.data(), 100);
        zelsbIirl(&tap, &dly, x.data() + 100, want.data() + 100, 157);

        // A generic lambda, so that both filter classes go through the same steps.
        auto run = [&](auto& filter) {
            filter.filter(vantorel::Span<const float>(x.data(), 100), vantorel::Span<float>(got.data(), 100));
            // The values have to be copied out, because delayLine() gives access to the filter's
            // own storage, which the next filter call changes.
            const std::vector<float> saved(filter.delayLine().begin(), filter.delayLine().end());
            auto copy = filter;
            filter.filter(vantorel::Span<const float>(x.data() + 100, 157),
                          vantorel::Span<float>(got.data() + 100, 157));
            EXPECT_EQ(patterns(got), patterns(want)) << biquad;
            // Compared with cTaps as the C set-up left it, not with the original coefficients, so
            // whatever the set-up does to them has to agree.
            EXPECT_EQ(patterns(filter.taps().data(), filter.taps().size()),
                      patterns(cTaps.data(), cTaps.size()));
            // The copy and a restored state both give the second block again.
            std::vector<float> again(157);
            copy.filter(vantorel::Span<const float>(x.data() + 100, 157), again);
            EXPECT_EQ(patterns(again), patterns(want.data() + 100, 157)) << biquad;
            std::copy(saved.begin(), saved.end(), filter.delayLine().begin());
            filter.filter(vantorel::Span<const float>(x.data() + 100, 157), again);
            EXPECT_EQ(patterns(again), patterns(want.data() + 100, 157)) << biquad;
        };
        if (biquad) {
            vantorel::BiquadCascade f(sections);
            run(f);
        } else {
            vantorel::IirFilter f(direct);
            run(f);
        }
    }
}

TEST(CppInterface, IirObjectsAsTheCCallsAndMoveTheirBlocks) {
    // The real filter reads the first 129 floats, while the complex one takes all 258 as 129
    // pairs.
    const std::vector<float> x = randomFloats(2 * 129, 41);
    const std::vector<float> sections{1, 0.5f, 0.25f, 2, -0.5f, 0.125f};
    IirState real{}, cplx{};
    zelsIirInitBq(IirTypeDirect, sections.data(), 1, &real);
    zelcsIirInitBq(IirTypeDirect, sections.data(), 1, &cplx);
    std::vector<float> want(129), got(129);
    std::vector<ComplexFloat> z(129), wantZ(129), gotZ(129);
    memcpy(z.data(), x.data(), 8 * 129);
    zelsbIir(&real, x.data(), want.data(), 129);
    zelcsbIir(&cplx, z.data(), wantZ.data(), 129);
    zelIirFree(&real);
    zelIirFree(&cplx);

    auto object = vantorel::IirObject<float>::biquads(sections);
    object.filter(vantorel::Span<const float>(x.data(), 129), got);
    EXPECT_EQ(patterns(got), patterns(want));
    auto complexObject = vantorel::IirObject<ComplexFloat>::biquads(sections);
    auto moved = std::move(complexObject);
    // The moved-from object must be refused as uninitialised, not filter with a block that now
    // belongs to moved.
    expectError([&] { complexObject.filter(z, gotZ); }, StatusBadArgument, "zelcsbIir",
                "IIR filter wasn't initialized");
    moved.filter(z, gotZ);
    EXPECT_EQ(patterns(&gotZ[0].re, 258), patterns(&wantZ[0].re, 258));
    EXPECT_EQ(moved.state().marker, IirStateMarker);
}

// The tables of an order live from the first Fft of that order to the last.
TEST(CppInterface, FftTablesAreSharedAndReleasedByTheLastObject) {
    const int32_t order = 7, N = 1 << order;
    // Drops tables of this order that an earlier transform may have left, so that what is seen
    // later comes from the objects of this test. Freeing needs no data, hence the null pointer.
    zelsRealFft(nullptr, order, FftFreeTables);
    zelsCcsFft(nullptr, order, FftFreeTables);
    // The split and merge slots of order 7, as in "... split 5,7 merge 7".
    const auto hasTables = [] {
        // The added space ends the last list of the text, so the search for a closing space finds
        // one there too.
        const std::string state = vantorel::test::cacheState() + " ";
        bool both = true;
        for (const char* kind : {"split ", "merge "}) {
            const size_t at = state.find(kind) + strlen(kind);
            // Commas around the list make the match exact: "5,7" becomes ",5,7," and contains
            // ",7,", while ",17," does not.
            const std::string list = "," + state.substr(at, state.find(' ', at) - at) + ",";
            both = both && list.find(",7,") != std::string::npos;
        }
        return both;
    };
    const std::vector<float> x = randomFloats(N, 51);
    std::vector<float> ours(N + 2), theirs(N + 2);
    {
        vantorel::Fft fft(order);
        EXPECT_EQ(fft.size(), static_cast<size_t>(N));
        EXPECT_TRUE(hasTables()) << vantorel::test::cacheState();
        {
            // This copy is destroyed at the end of the inner block while fft still lives, so the
            // tables must survive it; the check after the block tests that.
            vantorel::Fft shared = fft;
            std::copy(x.begin(), x.end(), ours.begin());
            shared.forward(ours);
        }
        EXPECT_TRUE(hasTables()) << vantorel::test::cacheState();
        std::copy(x.begin(), x.end(), theirs.begin());
        zelsRealFft(theirs.data(), order, FftForward);
        EXPECT_EQ(patterns(ours), patterns(theirs));
        fft.inverse(ours);
        zelsCcsFft(theirs.data(), order, FftInverse);
        EXPECT_EQ(patterns(ours), patterns(theirs));
        // The buffers now hold a signal rather than a spectrum. That does not matter, as both
        // sides start from the same bits and only the unscaled results are compared.
        fft.inverse(ours, false);
        zelsCcsFft(theirs.data(), order, FftInverse | FftNoScale);
        EXPECT_EQ(patterns(ours), patterns(theirs));
    }
    // The last owner went with the block above, and its tables must be gone even though plain C
    // calls used the same order in between.
    EXPECT_FALSE(hasTables()) << vantorel::test::cacheState();
}

}  // namespace
