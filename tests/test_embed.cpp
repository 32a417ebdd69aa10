// Recoverable errors as a host of the static library meets them, through the public
// headers only: the error controls of vantorel_embed.h, then every function's failed
// checks in mode 1, each returning after its reports with nothing written.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "deathtests.h"
#include "vantorel.h"
#include "vantorel_embed.h"

namespace {

// One handler call reduced to what the tests compare. The strings are copied, so a report stays
// valid after the handler returns, whatever the lifetime of the pointers it was given. The
// handler's last integer argument has no field here, so expectations do not depend on it.
struct Report {
    int32_t status;
    std::string function;
    std::string message;
    std::string unit;
    // Member-wise equality lets whole vectors of reports be compared in one expectation, which
    // checks the number and the order of reports as well as their contents. The defaulted form
    // needs C++20.
    bool operator==(const Report&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the same namespace
// as Report. Without it a mismatch would print as raw bytes, and streaming recorded.front() into
// an assertion would not compile.
std::ostream& operator<<(std::ostream& os, const Report& r) {
    return os << "{" << r.status << ", " << r.function << ", \"" << r.message << "\", " << r.unit << "}";
}

// Global because a handler is a plain function pointer with no context argument. It only grows
// while record is installed, so a test must clear it before the call whose reports it wants to
// count.
std::vector<Report> recorded;

// Returns the status unchanged, so a library function that passes on its handler's result returns
// the status itself. A null message is stored as "(null)", since building a std::string from a
// null pointer is undefined. The function name and source file have no such guard and must not be
// null.
int32_t record(int32_t status, const char* functionName, const char* message, const char* sourceFile,
               int32_t) {
    recorded.push_back({status, functionName, message ? message : "(null)", sourceFile});
    return status;
}

// Ignores its arguments and records nothing. A 42 that comes back from a library call therefore
// shows that the handler's result was passed on, not the status that was reported.
int32_t answer42(int32_t, const char*, const char*, const char*, int32_t) { return 42; }

// The unit is the source file string exactly as the library passes it to the handler, compared
// without trimming or case folding.
Report bad(const char* fn, const char* message, const char* unit) {
    return {StatusBadArgument, fn, message, unit};
}
// The second report of a filter object call whose kernel failed: the kernel reports its own bad
// argument first, then the object function adds this one. It carries no message, hence the
// "(null)" that record stores. The unit is fixed because both functions that are expected to send
// it report from zeliirh.
Report backtrace(const char* fn) { return {StatusBacktrace, fn, "(null)", "zeliirh"}; }

// Mode 1 and the recording handler for each test; what was there before comes back after.
class EmbeddedErrors : public ::testing::Test {
  protected:
    // The clear drops reports left by an earlier test. Mode 1 keeps the default handler from
    // ending the process should it be called, and record then replaces that handler, so failures
    // are collected while the calls return.
    void SetUp() override {
        recorded.clear();
        previousMode_ = zelSetErrorMode(1);
        previousHandler_ = zelSetErrorHandler(record);
    }
    // GoogleTest also runs this after a fatal assertion, so a test that stops early still leaves
    // the mode and handler as found. The ErrorControls tests rely on that, because they expect
    // mode 0 and the default handler at their start.
    void TearDown() override {
        zelSetErrorHandler(previousHandler_);
        zelSetErrorMode(previousMode_);
    }

  private:
    // Placeholders only: SetUp overwrites both members before a test body runs, and TearDown reads
    // them afterwards.
    int32_t previousMode_ = 0;
    ZelErrorHandler previousHandler_ = nullptr;
};

TEST(ErrorControls, EachSetterReturnsThePreviousValue) {
    // The calls form a chain, each expecting the value set by the one before: 0, then 7, then -1.
    // The first expectation holds only if the mode is still 0, so tests that change the mode must
    // put it back. The last call leaves 0 again.
    EXPECT_EQ(zelSetErrorMode(7), 0);
    EXPECT_EQ(zelSetErrorMode(-1), 7);
    EXPECT_EQ(zelSetErrorMode(0), -1);
    // The setter is the only way used here to get hold of the default handler: its return value is
    // the handler that was installed. This needs every earlier test to have restored its own
    // handler.
    const ZelErrorHandler atLoad = zelSetErrorHandler(record);
    ASSERT_NE(atLoad, nullptr);
    EXPECT_EQ(zelSetErrorHandler(answer42), record);
    // Null puts the default handler back, which the next call hands out.
    EXPECT_EQ(zelSetErrorHandler(nullptr), answer42);
    // Passing null on the call before must have installed the default handler, so this call has to
    // return the same pointer that was there at the start. Its argument also leaves that handler
    // in place for later tests.
    EXPECT_EQ(zelSetErrorHandler(atLoad), atLoad);
}

// GoogleTest runs suites whose names end in DeathTest before the others, so the suffix matters.
// The style has to be chosen before the first EXPECT_EXIT, which reads it when it starts the child
// process.
TEST(ErrorControlsDeathTest, ModeZeroWithTheDefaultHandlerEndsTheProcess) {
    vantorel::test::chooseDeathTestStyle();
    // The statement runs in a child process that must exit with code 1. The pattern "^$" also
    // demands that nothing was written to stderr. The handler changes made in the second check
    // stay in its child, so nothing needs restoring here.
    EXPECT_EXIT(zelsbAbs1(nullptr, 0), ::testing::ExitedWithCode(1), "^$");
    // A handler that was replaced by null is the default handler again.
    EXPECT_EXIT(
        {
            zelSetErrorHandler(answer42);
            zelSetErrorHandler(nullptr);
            zelsbIir(nullptr, nullptr, nullptr, 0);
        },
        ::testing::ExitedWithCode(1), "^$");
}

TEST(ErrorControls, TheDefaultHandlerReturnsInAnyOtherMode) {
    // Negative values and the lowest integer are included to show that only zero ends the process,
    // not, for instance, every mode below 1.
    for (int32_t mode : {1, -1, INT32_MIN}) {
        zelSetErrorMode(mode);
        // This test does not use the fixture, so the default handler answers. The value returned
        // shows that it hands back the status it was given, and the next line shows that the same
        // status was also stored.
        EXPECT_EQ(zelIirFree(nullptr), StatusBadArgument) << mode;
        EXPECT_EQ(zelGetErrorStatus(), StatusBadArgument);
    }
    // Puts back the mode that EachSetterReturnsThePreviousValue expects at its start, as these
    // tests may run in any order.
    zelSetErrorMode(0);
}

TEST(ErrorControls, AFunctionReturnsWhatTheHandlerReturns) {
    // The mode is the default handler's business: this handler returns in mode 0 too.
    const ZelErrorHandler previous = zelSetErrorHandler(answer42);
    // Zeroed so that the filter object counts as not set up. The call below then fails on that
    // check, before the null buffers or the zero length could matter.
    IirState unset{};
    EXPECT_EQ(zelsbIir(&unset, nullptr, nullptr, 0), 42);
    EXPECT_EQ(zelIirFree(nullptr), 42);
    zelSetErrorHandler(previous);
}

// Every buffer and record a host might hand over, in one block whose bytes are compared,
// and the contents of the library blocks that the filter objects own.
struct World {
    // Sources and destinations for the calls. Rows with huge lengths still pass these 64-element
    // arrays, so such calls must be refused before they touch the samples.
    float a[64], b[64], c[64];
    float firTaps[8], firLine[8], iirTaps[8], iirLine[8], objectTaps[8];
    // Stays null after prepare. Its address is passed as the coefficient pointer in the hand-over
    // rows, where the library reads a pointer through it and must find null.
    float* handOver;
    // One valid coefficient record and two copies, each altered in a way that a check must catch:
    // a rate setting with a zero factor, and a length that no longer matches the delay record.
    FirTapState fir, firBadRate, firLonger;
    FirDelayState firDly, firDlyUnloaded;
    IirTapState iir, iirUnset;
    IirDelayState iirDly;
    // The first two own blocks allocated by the library and must be freed with zelIirFree. The
    // third stays zero, the state in which an object may be initialized but not run or freed.
    IirState object, cobject, unset;
    int32_t dstLen, phase, negativePhase, phase3;
};

// Padding is copied too. That does no harm, because the two snapshots compared are taken from the
// same object with nothing but the tested call between them.
std::vector<unsigned char> snapshot(const World& w) {
    std::vector<unsigned char> bytes(sizeof(World));
    memcpy(bytes.data(), &w, sizeof(World));
    // Both objects are of order 2: 6 coefficients, and 2 real or 2 complex delay values.
    for (const IirState* st : {&w.object, &w.cobject}) {
        // These pointers are followed, so both objects must be set up before a snapshot and not
        // yet freed. The record bytes alone would show a changed pointer but not a write into the
        // block behind it.
        const auto* taps = reinterpret_cast<const unsigned char*>(st->tapSt.taps);
        const auto* line = reinterpret_cast<const unsigned char*>(st->dlySt.delayLine);
        bytes.insert(bytes.end(), taps, taps + 6 * sizeof(float));
        // With 4-byte floats the real object adds 24 + 8 = 32 bytes and the complex one 24 + 16 =
        // 40, so a snapshot is sizeof(World) + 72 bytes long.
        bytes.insert(bytes.end(), line, line + (st == &w.object ? 2 : 4) * sizeof(float));
    }
    return bytes;
}

// A host's state after valid set-ups, made in mode 1 with no report.
void prepare(World& w) {
    // Must come first: it gives the null handOver, the zero phase and the unset filter object that
    // the rows depend on, none of which is assigned later.
    memset(&w, 0, sizeof w);
    // The commas make all three assignments the loop body. a runs from 0.25 to 16 in distinct
    // steps, so a moved or scaled element would show in the snapshot.
    for (int i = 0; i < 64; ++i) w.a[i] = 0.25f * static_cast<float>(i + 1), w.b[i] = -1.5f, w.c[i] = 3.0f;
    const float firTaps[4] = {0.5f, 0.25f, 0.125f, 0.0625f};
    memcpy(w.firTaps, firTaps, sizeof firTaps);
    // The order matters: the delay record is built from the finished coefficient record, and the
    // line is then loaded. The null source is accepted here, as the test asserts that prepare
    // causes no report.
    zelsFirlInit(w.firTaps, 4, &w.fir);
    zelsFirlInitDlyl(&w.fir, w.firLine, &w.firDly);
    zelsFirlSetDlyl(&w.fir, nullptr, &w.firDly);
    // Copied only after loading, so it differs from the valid record in delayLoaded alone and the
    // row that uses it can fail for no other reason.
    w.firDlyUnloaded = w.firDly;
    w.firDlyUnloaded.delayLoaded = 0;
    w.firBadRate = w.fir;
    w.firBadRate.multiRate = 1;
    w.firBadRate.upFactor = 0;
    w.firLonger = w.fir;
    // The delay record was made for 4 coefficients, so running it with this record of 5 must be
    // refused as a mismatch.
    w.firLonger.tapsLen = 5;
    // Order 2 takes 2 * (2 + 1) = 6 values: three for the input side, then three for the output
    // side.
    const float iirTaps[6] = {1, 0.5f, 0.25f, 2, -0.5f, 0.125f};
    memcpy(w.iirTaps, iirTaps, sizeof iirTaps);
    memcpy(w.objectTaps, iirTaps, sizeof iirTaps);
    zelsIirlInit(IirTypeDirect, w.iirTaps, 2, &w.iir);
    zelsIirlInitDlyl(&w.iir, w.iirLine, &w.iirDly);
    // Filled in member order with a null coefficient pointer, so it looks like a record that was
    // never initialized. The row that uses it expects the same message twice, followed by the one
    // for the null delay line.
    w.iirUnset = {IirTypeDirect, nullptr, 2, 7};
    // From here the world owns library memory. Calling prepare again on the same world would wipe
    // these records and lose the blocks, so both objects have to be freed first.
    zelsIirInit(IirTypeDirect, w.objectTaps, 2, &w.object);
    zelcsIirInit(IirTypeDirect, w.objectTaps, 2, &w.cobject);
    // A negative length is not a plausible output, so a resampling call that stored one before
    // failing would change the snapshot.
    w.dstLen = -7;
    w.negativePhase = -1;
    // Equal to the factor of 3 in the rows that use it, the smallest phase that is out of range,
    // since valid phases run from 0 to factor - 1.
    w.phase3 = 3;
}

constexpr int32_t kVoid = INT32_MIN + 12345;  // stands for "the function returns nothing"

// The result defaults to kVoid, so a row for a function that returns a status must state it. The
// expected list must not be empty, because the test reads its first entry to check the stored
// status.
struct Row {
    const char* what;
    std::function<int32_t(World&)> call;
    std::vector<Report> expected;
    int32_t result = kVoid;
};

// Gives void library calls the signature that Row wants. The callable is captured by value, so the
// row can outlive the lambda expression it was built from.
template <class F>
std::function<int32_t(World&)> returnsNothing(F f) {
    return [f](World& w) {
        f(w);
        return kVoid;
    };
}

// Each complex value covers two floats, so a 64-element buffer holds 32 of them and the rows'
// length of 4 spans 8 floats.
ComplexFloat* cplx(float* p) { return reinterpret_cast<ComplexFloat*>(p); }

// One row per check, listed in each function's order of checks; the first row of a
// function breaks its first check and often later ones too, which must not be reported.
std::vector<Row> checkRows() {
    // Some rows use sizes picked for overflow. Upsampling 65536 values by 65536 would give 2^32
    // outputs, beyond int32_t. INT32_MAX / 2 + 1 quads is 2^30, and twice that is 2^31, one past
    // INT32_MAX. An order of 2^29 needs over 2^30 coefficients, more than 2^32 bytes.
    const char* kTapUnset = "structure *tapStPtr wasn't initialized";
    const char* kSetAlready = "IIR filter state structure is already initialized! Use zelIirFree to free it";
    const char* kNotSet = "IIR filter wasn't initialized";
    const char* kNull = "Null buffer pointer";
    return {
        {"abs len",
         returnsNothing([](World&) { zelsbAbs1(nullptr, 0); }),
         {bad("zelsbAbs1", "len<=0", "zelvec")}},
        {"abs vec",
         returnsNothing([](World&) { zelsbAbs1(nullptr, 4); }),
         {bad("zelsbAbs1", "vec==0", "zelvec")}},
        {"thresh len",
         returnsNothing([](World& w) { zelsbThresh1(w.a, -1, 1, RelOpLess); }),
         {bad("zelsbThresh1", "len<=0", "zelvec")}},
        {"thresh vec",
         returnsNothing([](World&) { zelsbThresh1(nullptr, 4, 1, RelOpGreater); }),
         {bad("zelsbThresh1", "vec==0", "zelvec")}},
        {"mpy n",
         returnsNothing([](World& w) { zelsbMpy1(2, w.a, 0); }),
         {bad("zelsbMpy1", "n<=0", "zelarith")}},
        {"mpy dst",
         returnsNothing([](World&) { zelsbMpy1(2, nullptr, 3); }),
         {bad("zelsbMpy1", "dst==0", "zelarith")}},
        {"sqrt len",
         returnsNothing([](World& w) { zelsbSqrt1(w.b, INT32_MIN); }),
         {bad("zelsbSqrt1", "len<=0", "zelvec")}},
        {"sqrt vec",
         returnsNothing([](World&) { zelsbSqrt1(nullptr, 1); }),
         {bad("zelsbSqrt1", "vec==0", "zelvec")}},
        {"ln len",
         returnsNothing([](World&) { zelsbLn2(nullptr, nullptr, 0); }),
         {bad("zelsbLn2", "len<=0", "zellnexp")}},
        {"ln src",
         returnsNothing([](World& w) { zelsbLn2(nullptr, w.b, 4); }),
         {bad("zelsbLn2", "src==0", "zellnexp")}},
        {"ln dst",
         returnsNothing([](World& w) { zelsbLn2(w.a, nullptr, 4); }),
         {bad("zelsbLn2", "dst==0", "zellnexp")}},
        {"to polar length",
         returnsNothing([](World&) { zelcbCartToPolar(nullptr, nullptr, nullptr, -3); }),
         {bad("zelcbCartToPolar", "length<=0", "zelcvrts")}},
        {"to polar src",
         returnsNothing([](World& w) { zelcbCartToPolar(nullptr, w.b, w.c, 4); }),
         {bad("zelcbCartToPolar", "src==0", "zelcvrts")}},
        {"to polar mag",
         returnsNothing([](World& w) { zelcbCartToPolar(cplx(w.a), nullptr, w.c, 4); }),
         {bad("zelcbCartToPolar", "mag==0", "zelcvrts")}},
        {"to polar phase",
         returnsNothing([](World& w) { zelcbCartToPolar(cplx(w.a), w.b, nullptr, 4); }),
         {bad("zelcbCartToPolar", "phase==0", "zelcvrts")}},
        {"to cart length",
         returnsNothing([](World&) { zelcbPolarToCart(nullptr, nullptr, nullptr, 0); }),
         {bad("zelcbPolarToCart", "length<=0", "zelcvrts")}},
        {"to cart mag",
         returnsNothing([](World& w) { zelcbPolarToCart(nullptr, w.b, cplx(w.c), 4); }),
         {bad("zelcbPolarToCart", "mag==0", "zelcvrts")}},
        {"to cart phase",
         returnsNothing([](World& w) { zelcbPolarToCart(w.a, nullptr, cplx(w.c), 4); }),
         {bad("zelcbPolarToCart", "phase==0", "zelcvrts")}},
        {"to cart dst",
         returnsNothing([](World& w) { zelcbPolarToCart(w.a, w.b, nullptr, 4); }),
         {bad("zelcbPolarToCart", "dst==0", "zelcvrts")}},

        {"fir init taps",
         returnsNothing([](World& w) { zelsFirlInit(nullptr, 0, &w.fir); }),
         {bad("zelsFirlInit", kNull, "zelfirl")}},
        {"fir init state",
         returnsNothing([](World& w) { zelsFirlInit(w.a, 4, nullptr); }),
         {bad("zelsFirlInit", kNull, "zelfirl")}},
        {"fir init length",
         returnsNothing([](World& w) { zelsFirlInit(w.a, 0, &w.fir); }),
         {bad("zelsFirlInit", "Invalid array length", "zelfirl")}},
        {"fir set taps",
         returnsNothing([](World& w) { zelsFirlSetTaps(w.a, nullptr); }),
         {bad("zelsFirlSetTaps", kNull, "zelfirl")}},
        {"fir init line",
         returnsNothing([](World& w) { zelsFirlInitDlyl(&w.fir, nullptr, &w.firDly); }),
         {bad("zelsFirlInitDlyl", kNull, "zelfirl")}},
        {"fir init line rate",
         returnsNothing([](World& w) { zelsFirlInitDlyl(&w.firBadRate, w.firLine, &w.firDly); }),
         {bad("zelsFirlInitDlyl", "Not filter mode", "zelfirl")}},
        {"fir set line",
         returnsNothing([](World& w) { zelsFirlSetDlyl(nullptr, w.a, &w.firDly); }),
         {bad("zelsFirlSetDlyl", kNull, "zelfirl")}},
        {"fir block pointer",
         returnsNothing([](World& w) { zelsbFirl(&w.fir, &w.firDly, w.a, nullptr, 0); }),
         {bad("zelsbFirl", kNull, "zelfirl")}},
        {"fir block length",
         returnsNothing([](World& w) { zelsbFirl(&w.fir, &w.firDly, w.a, w.b, 0); }),
         {bad("zelsbFirl", "Invalid array length", "zelfirl")}},
        {"fir block unloaded",
         returnsNothing([](World& w) { zelsbFirl(&w.fir, &w.firDlyUnloaded, w.a, w.b, 4); }),
         {bad("zelsbFirl", "Not filter mode", "zelfirl")}},
        {"fir block rate",
         returnsNothing([](World& w) { zelsbFirl(&w.firBadRate, &w.firDly, w.a, w.b, 4); }),
         {bad("zelsbFirl", "Not filter mode", "zelfirl")}},
        {"fir block line length",
         returnsNothing([](World& w) { zelsbFirl(&w.firLonger, &w.firDly, w.a, w.b, 4); }),
         {bad("zelsbFirl", "Not filter mode", "zelfirl")}},

        {"up srcLen",
         returnsNothing([](World&) { zelsUpSample(nullptr, 0, nullptr, nullptr, 0, nullptr); }),
         {bad("zelsUpSample", "Invalid src array length", "zelsampl")}},
        {"up dst",
         returnsNothing([](World& w) { zelsUpSample(w.a, 4, nullptr, &w.dstLen, 2, &w.phase); }),
         {bad("zelsUpSample", kNull, "zelsampl")}},
        {"up dstLen",
         returnsNothing([](World& w) { zelsUpSample(w.a, 4, w.b, nullptr, 2, &w.phase); }),
         {bad("zelsUpSample", "Null dstLen pointer", "zelsampl")}},
        {"up phase",
         returnsNothing([](World& w) { zelsUpSample(w.a, 4, w.b, &w.dstLen, 2, nullptr); }),
         {bad("zelsUpSample", "Null phase pointer", "zelsampl")}},
        {"up factor",
         returnsNothing([](World& w) { zelsUpSample(w.a, 4, w.b, &w.dstLen, 0, &w.phase); }),
         {bad("zelsUpSample", "Invalid factor value", "zelsampl")}},
        {"up phase < 0",
         returnsNothing([](World& w) { zelsUpSample(w.a, 4, w.b, &w.dstLen, 2, &w.negativePhase); }),
         {bad("zelsUpSample", "Invalid phase value", "zelsampl")}},
        {"up phase >= factor",
         returnsNothing([](World& w) { zelsUpSample(w.a, 4, w.b, &w.dstLen, 3, &w.phase3); }),
         {bad("zelsUpSample", "Invalid factor value", "zelsampl")}},
        {"up too long",
         returnsNothing([](World& w) { zelsUpSample(w.a, 65536, w.b, &w.dstLen, 65536, &w.phase); }),
         {bad("zelsUpSample", "Invalid factor value", "zelsampl")}},
        {"down srcLen",
         returnsNothing([](World& w) { zelsDownSample(w.a, -4, w.b, &w.dstLen, 2, &w.phase); }),
         {bad("zelsDownSample", "Invalid src array length", "zelsampl")}},
        {"down src",
         returnsNothing([](World& w) { zelsDownSample(nullptr, 4, w.b, nullptr, 0, nullptr); }),
         {bad("zelsDownSample", kNull, "zelsampl")}},
        {"down dstLen",
         returnsNothing([](World& w) { zelsDownSample(w.a, 4, w.b, nullptr, 2, &w.phase); }),
         {bad("zelsDownSample", "Null dstLen pointer", "zelsampl")}},
        {"down phase",
         returnsNothing([](World& w) { zelsDownSample(w.a, 4, w.b, &w.dstLen, 2, nullptr); }),
         {bad("zelsDownSample", "Null phase pointer", "zelsampl")}},
        {"down factor",
         returnsNothing([](World& w) { zelsDownSample(w.a, 4, w.b, &w.dstLen, -2, &w.phase); }),
         {bad("zelsDownSample", "Invalid factor value", "zelsampl")}},
        {"down phase < 0",
         returnsNothing([](World& w) { zelsDownSample(w.a, 4, w.b, &w.dstLen, 2, &w.negativePhase); }),
         {bad("zelsDownSample", "Invalid phase value", "zelsampl")}},
        {"down phase >= factor",
         returnsNothing([](World& w) { zelsDownSample(w.a, 4, w.a, &w.dstLen, 3, &w.phase3); }),
         {bad("zelsDownSample", "Invalid factor value", "zelsampl")}},

        {"iirl state",
         returnsNothing([](World&) { zelsIirlInit(7, nullptr, -1, nullptr); }),
         {bad("zelsIirlInit", "tapStPtr==0", "zeliirl")}},
        {"iirl taps",
         returnsNothing([](World& w) { zelsIirlInit(IirTypeDirect, nullptr, 2, &w.iir); }),
         {bad("zelsIirlInit", "taps==0", "zeliirl")}},
        {"iirl order",
         returnsNothing([](World& w) { zelsIirlInit(IirTypeDirect, w.iirTaps, -1, &w.iir); }),
         {bad("zelsIirlInit", "order < 0", "zeliirl")}},
        {"iirl type",
         returnsNothing([](World& w) { zelsIirlInit(3, w.iirTaps, 2, &w.iir); }),
         {bad("zelsIirlInit", "iirType is out of range", "zeliirl")}},
        {"iirl hand-over",
         returnsNothing([](World& w) {
             // The cast is needed because the parameter is a float pointer, while in this mode it
             // holds the address of one. That address is valid, so the plain null check on the
             // coefficients passes and only the pointer stored there fails.
             zelsIirlInit(IirTypeHandOver, reinterpret_cast<float*>(&w.handOver), 2, &w.iir);
         }),
         {bad("zelsIirlInit", "*((float**)taps)==0", "zeliirl")}},
        {"iirl bq state",
         returnsNothing([](World&) { zelsIirlInitBq(IirTypeDirect, nullptr, 0, nullptr); }),
         {bad("zelsIirlInitBq", "tapStPtr==0", "zeliirl")}},
        {"iirl bq taps",
         returnsNothing([](World& w) { zelsIirlInitBq(IirTypeDirect, nullptr, 1, &w.iir); }),
         {bad("zelsIirlInitBq", "taps==0", "zeliirl")}},
        {"iirl bq count",
         returnsNothing([](World& w) { zelsIirlInitBq(IirTypeDirect, w.iirTaps, 0, &w.iir); }),
         {bad("zelsIirlInitBq", "numQuads <= 0", "zeliirl")}},
        {"iirl bq count range",
         returnsNothing(
             [](World& w) { zelsIirlInitBq(IirTypeDirect, w.iirTaps, INT32_MAX / 2 + 1, &w.iir); }),
         {bad("zelsIirlInitBq", "numQuads is out of range", "zeliirl")}},
        {"iirl bq type",
         returnsNothing([](World& w) { zelsIirlInitBq(-1, w.iirTaps, 1, &w.iir); }),
         {bad("zelsIirlInitBq", "iirType is out of range", "zeliirl")}},
        {"iirl bq hand-over",
         returnsNothing([](World& w) {
             zelsIirlInitBq(IirTypeHandOver, reinterpret_cast<float*>(&w.handOver), 1, &w.iir);
         }),
         {bad("zelsIirlInitBq", "*((float**)taps)==0", "zeliirl")}},
        // The two groups of checks: every failure of the group that fails is reported.
        {"iirl line group 1",
         returnsNothing([](World& w) { zelsIirlInitDlyl(nullptr, w.iirLine, nullptr); }),
         {bad("zelsIirlInitDlyl", "tapStPtr==0", "zeliirl"),
          bad("zelsIirlInitDlyl", "dlyStPtr==0", "zeliirl")}},
        {"iirl line group 2",
         returnsNothing([](World& w) { zelsIirlInitDlyl(&w.iirUnset, nullptr, &w.iirDly); }),
         {bad("zelsIirlInitDlyl", kTapUnset, "zeliirl"), bad("zelsIirlInitDlyl", kTapUnset, "zeliirl"),
          bad("zelsIirlInitDlyl", "dlyl==0", "zeliirl")}},
        {"iirl block group 1",
         returnsNothing([](World&) { zelsbIirl(nullptr, nullptr, nullptr, nullptr, -1); }),
         {bad("zelsbIirl", "tapStPtr==0", "zeliirl"), bad("zelsbIirl", "dlyStPtr==0", "zeliirl"),
          bad("zelsbIirl", "inSamps==0", "zeliirl"), bad("zelsbIirl", "outSamps==0", "zeliirl")}},
        {"iirl block group 2",
         returnsNothing([](World& w) { zelsbIirl(&w.iir, &w.iirDly, w.a, w.b, -1); }),
         {bad("zelsbIirl", "numIters < 0", "zeliirl")}},

        {"object state",
         returnsNothing([](World& w) { zelsIirInit(IirTypeDirect, w.a, 2, nullptr); }),
         {bad("zelsIirInit", "statePtr==0", "zeliirh")}},
        {"object taps",
         returnsNothing([](World& w) { zelsIirInit(IirTypeDirect, nullptr, -1, &w.unset); }),
         {bad("zelsIirInit", "tapVals==0", "zeliirh")}},
        {"object order",
         returnsNothing([](World& w) { zelsIirInit(IirTypeDirect, w.a, -1, &w.unset); }),
         {bad("zelsIirInit", "order < 0", "zeliirh")}},
        {"object type",
         returnsNothing([](World& w) { zelsIirInit(IirTypeHandOver, w.a, 1, &w.unset); }),
         {bad("zelsIirInit", "iirType is out of range", "zeliirh")}},
        {"object set",
         returnsNothing([](World& w) { zelsIirInit(IirTypeDirect, w.a, 1, &w.object); }),
         {bad("zelsIirInit", kSetAlready, "zeliirh")}},
        {"object bq state",
         returnsNothing([](World& w) { zelsIirInitBq(IirTypeDirect, w.a, 0, nullptr); }),
         {bad("zelsIirInitBq", "statePtr==0", "zeliirh")}},
        {"object bq count",
         returnsNothing([](World& w) { zelsIirInitBq(IirTypeDirect, w.a, 0, &w.unset); }),
         {bad("zelsIirInitBq", "numQuads <= 0", "zeliirh")}},
        {"object bq set",
         returnsNothing([](World& w) { zelsIirInitBq(IirTypeDirectAlt, w.a, 1, &w.object); }),
         {bad("zelsIirInitBq", kSetAlready, "zeliirh")}},
        {"complex object taps",
         returnsNothing([](World& w) { zelcsIirInit(IirTypeDirect, nullptr, 1, &w.unset); }),
         {bad("zelcsIirInit", "tapVals==0", "zeliirh")}},
        {"complex object set",
         returnsNothing([](World& w) { zelcsIirInit(IirTypeDirect, w.a, 1, &w.cobject); }),
         {bad("zelcsIirInit", kSetAlready, "zeliirh")}},
        {"complex object bq state",
         returnsNothing([](World&) { zelcsIirInitBq(5, nullptr, 0, nullptr); }),
         {bad("zelcsIirInitBq", "statePtr==0", "zeliirh")}},
        {"complex object bq type",
         returnsNothing([](World& w) { zelcsIirInitBq(2, w.a, 1, &w.unset); }),
         {bad("zelcsIirInitBq", "iirType is out of range", "zeliirh")}},
        {"object block state",
         [](World& w) { return zelsbIir(nullptr, w.a, w.b, 4); },
         {{StatusBadArgument, "zelsbIir", "statePtr==0", "zeliirh"}},
         StatusBadArgument},
        {"object block unset",
         [](World& w) { return zelsbIir(&w.unset, w.a, w.b, 4); },
         {{StatusBadArgument, "zelsbIir", kNotSet, "zeliirh"}},
         StatusBadArgument},
        {"object block kernel",
         [](World& w) { return zelsbIir(&w.object, w.a, nullptr, 4); },
         {bad("zelsbIirl", "outSamps==0", "zeliirl"), backtrace("zelsbIir")},
         StatusBacktrace},
        {"complex block state",
         [](World& w) { return zelcsbIir(nullptr, cplx(w.a), cplx(w.b), 4); },
         {{StatusBadArgument, "zelcsbIir", "statePtr==0", "zeliirh"}},
         StatusBadArgument},
        {"complex block unset",
         [](World& w) { return zelcsbIir(&w.unset, cplx(w.a), cplx(w.b), 4); },
         {{StatusBadArgument, "zelcsbIir", kNotSet, "zeliirh"}},
         StatusBadArgument},
        {"complex block kernel",
         [](World& w) { return zelcsbIir(&w.cobject, cplx(w.a), cplx(w.b), -2); },
         {bad("zelcsbIirl", "numIters < 0", "zeliirl"), backtrace("zelcsbIir")},
         StatusBacktrace},
        {"free state",
         [](World&) { return zelIirFree(nullptr); },
         {{StatusBadArgument, "zelIirFree", "statePtr==0", "zeliirh"}},
         StatusBadArgument},
        {"free unset",
         [](World& w) { return zelIirFree(&w.unset); },
         {{StatusBadArgument, "zelIirFree", kNotSet, "zeliirh"}},
         StatusBadArgument},

        {"real fft order < 0",
         returnsNothing([](World& w) { zelsRealFft(w.a, -1, FftForward); }),
         {bad("zelsRealFft", "order<0", "zelffts")}},
        {"real fft order > 31",
         returnsNothing([](World& w) { zelsRealFft(w.a, 32, FftForward); }),
         {bad("zelsRealFft", "order>31", "zelffts")}},
        {"real fft samps",
         returnsNothing([](World&) { zelsRealFft(nullptr, 4, 0); }),
         {bad("zelsRealFft", "samps==0", "zelffts")}},
        {"real fft both",
         returnsNothing([](World& w) { zelsRealFft(w.a, 4, FftForward | FftInverse); }),
         {bad("zelsRealFft", "(flags & 1) && (flags & 2)", "zelffts")}},
        {"real fft none",
         returnsNothing([](World& w) { zelsRealFft(w.a, 4, FftNoScale); }),
         {bad("zelsRealFft", "(flags & 1)==0 && (flags & 2)==0", "zelffts")}},
        {"ccs fft order < 0",
         returnsNothing([](World&) { zelsCcsFft(nullptr, INT32_MIN, 0); }),
         {bad("zelsCcsFft", "order<0", "zelffts")}},
        {"ccs fft order > 31",
         returnsNothing([](World& w) { zelsCcsFft(w.a, INT32_MAX, FftInverse); }),
         {bad("zelsCcsFft", "order>31", "zelffts")}},
        {"ccs fft samps",
         returnsNothing([](World&) { zelsCcsFft(nullptr, 5, FftInverse); }),
         {bad("zelsCcsFft", "samps==0", "zelffts")}},
        {"ccs fft both",
         returnsNothing([](World& w) { zelsCcsFft(w.a, 1, FftForward | FftInverse); }),
         {bad("zelsCcsFft", "(flags & 1) && (flags & 2)", "zelffts")}},
        {"ccs fft none",
         returnsNothing([](World& w) { zelsCcsFft(w.a, 0, 0); }),
         {bad("zelsCcsFft", "(flags & 1)==0 && (flags & 2)==0", "zelffts")}},

        // Blocks that cannot be had: sizes beyond 32-bit byte counts, whatever memory there is.
        {"object memory",
         returnsNothing([](World& w) { zelsIirInit(IirTypeDirect, w.a, 1 << 29, &w.unset); }),
         {{StatusNoMemory, "zelsIirInit", "insufficiency of memory for IIR filter state", "zeliirh"}}},
        {"complex object memory",
         returnsNothing([](World& w) { zelcsIirInitBq(IirTypeDirect, w.a, 1 << 28, &w.unset); }),
         {{StatusNoMemory, "zelcsIirInitBq", "insufficiency of memory for IIR filter state", "zeliirh"}}},
        {"real fft tables",
         returnsNothing([](World& w) { zelsRealFft(w.a, 30, FftForward); }),
         {{StatusNoMemory, "zelsRealFft", "No working Twd memory", "zelffts"}}},
        {"ccs fft tables",
         returnsNothing([](World& w) { zelsCcsFft(w.a, 31, FftInverse); }),
         {{StatusNoMemory, "zelsCcsFft", "No working Twd memory", "zelffts"}}},
    };
}

// Each failed call returns after exactly the reports listed, with the handler's result
// where it has one, and leaves every byte of the host's buffers and records, and of the
// filter objects' own blocks, as it was.
TEST_F(EmbeddedErrors, EveryFailedCheckReturnsWithItsReportsAndWritesNothing) {
    World w;
    prepare(w);
    // Stops at once if a set-up call was refused, since the rows would then start from a broken
    // state. The streamed front() is evaluated only when the assertion fails, so it never reads an
    // empty vector.
    ASSERT_TRUE(recorded.empty()) << recorded.front();
    for (const Row& row : checkRows()) {
        // One world serves all rows, which works as long as no call changes it. Taking a fresh
        // snapshot per row pins a stray write on the row that made it instead of failing all the
        // later ones too.
        const std::vector<unsigned char> before = snapshot(w);
        recorded.clear();
        EXPECT_EQ(row.call(w), row.result) << row.what;
        EXPECT_EQ(recorded, row.expected) << row.what;
        // Compared inside EXPECT_TRUE so that a failure prints the row's name and not two long
        // byte vectors.
        EXPECT_TRUE(snapshot(w) == before) << row.what << ": something was written";
        // The first report decides. In the two kernel rows the call returns StatusBacktrace, but
        // the stored status must still be the kernel's StatusBadArgument, so a backtrace report
        // may not overwrite it.
        EXPECT_EQ(zelGetErrorStatus(), row.expected.front().status) << row.what;
    }
    // Freed only after the loop, because every snapshot reads the objects' blocks. StatusOk also
    // shows that the refused calls left both objects in a state that can be released.
    EXPECT_EQ(zelIirFree(&w.object), StatusOk);
    EXPECT_EQ(zelIirFree(&w.cobject), StatusOk);
}

// The stored status keeps the last failure, but no later call with valid arguments is
// stopped by it: every function works on as if nothing had failed.
TEST_F(EmbeddedErrors, AFailedCallStopsNoLaterCall) {
    zelsbMpy1(2, nullptr, 4);
    ASSERT_EQ(zelGetErrorStatus(), StatusBadArgument);
    // Drops the report of the deliberate failure above, so that the later check for an empty list
    // covers only the valid calls.
    recorded.clear();
    // y = x + 0.5 y[-1] on an impulse: 1, 0.5, 0.25, 0.125.
    const float taps[4] = {1, 0, 1, -0.5f};
    const float x[4] = {1, 0, 0, 0};
    float y[4] = {};
    // Has to be zeroed, as initialization refuses an object that already looks set up. The
    // low-level records further down are filled by their initializers and can start undefined.
    IirState st{};
    zelsIirInit(IirTypeDirect, taps, 1, &st);
    EXPECT_EQ(zelsbIir(&st, x, y, 4), StatusOk);
    EXPECT_EQ(zelIirFree(&st), StatusOk);
    // The low-level initializer takes a writable pointer, so it gets its own copy of the
    // coefficients. Order 1 needs a single delay value, which the delay initializer must clear,
    // because the array starts undefined and the expected output assumes a zero history.
    float lowTaps[4] = {1, 0, 1, -0.5f}, line[1];
    IirTapState tapSt;
    IirDelayState dlySt;
    float z[4] = {};
    zelsIirlInit(IirTypeDirect, lowTaps, 1, &tapSt);
    zelsIirlInitDlyl(&tapSt, line, &dlySt);
    zelsbIirl(&tapSt, &dlySt, x, z, 4);
    EXPECT_TRUE(recorded.empty()) << recorded.front();
    // All four values are powers of two and exact in float, so they can be compared for equality
    // without a tolerance. The object and the low-level functions must both produce them.
    const float want[4] = {1, 0.5f, 0.25f, 0.125f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(y[i], want[i]) << i;
        EXPECT_EQ(z[i], want[i]) << i;
    }
    // Successful calls return StatusOk but do not reset the stored status, so a host cannot use it
    // to tell whether its latest call succeeded.
    EXPECT_EQ(zelGetErrorStatus(), StatusBadArgument);
}

}  // namespace
