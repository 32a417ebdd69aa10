// The caller's floating-point environment: every exported function leaves the control bits
// (x86: the SSE control bits and the x87 control and status words; arm64: the control
// register) as it found them, on success and on failure, and all but zelsbLn2 compute under
// the caller's rounding and flushing.
#include "core/arch.h"

#if defined(VANTOREL_X86)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "buffers.h"
#include "recorder.h"
#include "vantorel.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

#if defined(VANTOREL_X86)

struct FpEnv {
    uint32_t mxcsr;
    uint16_t x87Control;
    uint16_t x87Status;
};

FpEnv readFpEnv() {
    FpEnv e{_mm_getcsr(), 0, 0};
    asm volatile("fnstcw %0" : "=m"(e.x87Control));
    asm volatile("fnstsw %0" : "=m"(e.x87Status));
    return e;
}

// Loads the control words and clears the x87 flags, then raises those of `x87Flags` through
// the environment image, so that a function which clears flags is seen as well.
void writeFpEnv(uint32_t mxcsr, uint16_t x87Control, uint16_t x87Flags) {
    uint16_t environment[14];
    asm volatile("fnclex");
    asm volatile("fldcw %0" : : "m"(x87Control));
    asm volatile("fnstenv %0" : "=m"(environment));
    environment[2] = static_cast<uint16_t>((environment[2] & ~0x3Fu) | x87Flags);
    asm volatile("fldenv %0" : : "m"(environment));
    _mm_setcsr(mxcsr);
}

// The SSE control bits: denormals-are-zero, masks, rounding, flush-to-zero; bits 0-5 are flags.
constexpr uint32_t kMxcsrControl = 0xFFC0u;
// The x87 status word less the condition codes C0-C3, which every x87 comparison rewrites:
// exception flags, stack fault, error summary and the stack top.
constexpr uint16_t kX87StatusKept = 0x38FFu;

// A host's unusual but legal environments: rounding toward zero with flush-to-zero and
// denormals-are-zero; rounding down with only the precision exception unmasked on x87 and
// an inexact flag already raised; x87 at 64 bits rounding up.
struct Environment {
    uint32_t mxcsr;
    uint16_t x87Control;
    uint16_t x87Flags;
};
const Environment kEnvironments[] = {
    {0x1F80u | 0x6000u | 0x8000u | 0x0040u, 0x0C7Fu, 0x0000u},
    {0x1F80u | 0x2000u, 0x067Fu, 0x0020u},
    {0x1F80u | 0x4000u, 0x0B7Fu, 0x0001u},
};

void enter(const Environment& env) { writeFpEnv(env.mxcsr, env.x87Control, env.x87Flags); }

void restore(const FpEnv& caller) { writeFpEnv(caller.mxcsr, caller.x87Control, 0); }

void expectKept(const Environment& env, const FpEnv& before, const FpEnv& after) {
    EXPECT_EQ(after.mxcsr & kMxcsrControl, env.mxcsr & kMxcsrControl);
    EXPECT_EQ(after.x87Control, before.x87Control);
    EXPECT_EQ(after.x87Status & kX87StatusKept, before.x87Status & kX87StatusKept);
}

// The SSE settings of the arithmetic test: every exception masked with round to nearest,
// toward zero, denormals-are-zero, and all three with flush-to-zero.
const Environment kNearest = {0x1F80u, 0x037Fu, 0};
const Environment kTowardZero = {0x1F80u | 0x6000u, 0x037Fu, 0};
const Environment kSubnormalsAsZero = {0x1F80u | 0x0040u, 0x037Fu, 0};
const Environment kTowardZeroFlushing = {0x1F80u | 0x6000u | 0x8040u, 0x037Fu, 0};

std::string describe(const Environment& env) { return "mxcsr " + std::to_string(env.mxcsr); }

#elif defined(VANTOREL_ARM64)

// The control register (rounding in bits 22-23, flush-to-zero in bit 24) and the status
// register (the cumulative flags).
struct FpEnv {
    uint64_t fpcr;
    uint64_t fpsr;
};

FpEnv readFpEnv() {
    FpEnv e;
    asm volatile("mrs %0, fpcr" : "=r"(e.fpcr));
    asm volatile("mrs %0, fpsr" : "=r"(e.fpsr));
    return e;
}

using Environment = FpEnv;

void enter(const Environment& env) {
    asm volatile("msr fpcr, %0" : : "r"(env.fpcr));
    asm volatile("msr fpsr, %0" : : "r"(env.fpsr));
}

void restore(const FpEnv& caller) { enter({caller.fpcr, 0}); }

// Flags raised by the arithmetic are the caller's to see; the control must come back.
void expectKept(const Environment& env, const FpEnv&, const FpEnv& after) { EXPECT_EQ(after.fpcr, env.fpcr); }

constexpr uint64_t kTowardZeroMode = 3u << 22, kDownMode = 2u << 22, kUpMode = 1u << 22,
                   kFlushToZero = 1u << 24;
constexpr uint64_t kInexactFlag = 1u << 4, kInvalidFlag = 1u << 0;

// A host's unusual but legal environments: rounding toward zero with flush-to-zero; rounding
// down with an inexact flag already raised; rounding up with the invalid flag raised.
const Environment kEnvironments[] = {
    {kTowardZeroMode | kFlushToZero, 0},
    {kDownMode, kInexactFlag},
    {kUpMode, kInvalidFlag},
};

// Flush-to-zero on arm64 reads subnormal inputs as zero too.
const Environment kNearest = {0, 0};
const Environment kTowardZero = {kTowardZeroMode, 0};
const Environment kSubnormalsAsZero = {kFlushToZero, 0};
const Environment kTowardZeroFlushing = {kTowardZeroMode | kFlushToZero, 0};

std::string describe(const Environment& env) { return "fpcr " + std::to_string(env.fpcr); }

#endif

struct Call {
    const char* name;
    std::function<void()> run;
};

// Buffers and records that every call below may use; each call is valid.
struct Workspace {
    std::vector<float> a = std::vector<float>(66, 0.0f);
    std::vector<float> b = std::vector<float>(66, 0.0f);
    std::vector<float> c = std::vector<float>(132, 0.0f);
    std::vector<ComplexFloat> z = std::vector<ComplexFloat>(33);
    std::vector<ComplexFloat> w = std::vector<ComplexFloat>(33);
    float firTaps[5] = {0.5f, -0.25f, 0.125f, 1.5f, 0.1f};
    float firLine[5] = {};
    FirTapState firTap{};
    FirDelayState firDelay{};
    // Coefficients for the objects (only read) and a copy that the low-level set-ups rewrite.
    const float iirTaps[8] = {0.2f, 0.3f, 0.1f, 0.0f, 1.0f, -0.4f, 0.1f, 0.0f};
    const float bqTaps[6] = {1.0f, 0.5f, 0.25f, 2.0f, -0.5f, 0.125f};
    float iirLow[8] = {};
    float bqLow[6] = {};
    float iirDelay[3] = {};
    IirTapState iirTap{};
    IirDelayState iirDelayState{};
    IirState object{};
    int32_t phase = 1;
    int32_t dstLen = 0;

    void refill() {
        for (size_t i = 0; i < a.size(); ++i) a[i] = 0.37f * static_cast<float>(i % 7) + 1.0e-39f - 1.3f;
        for (size_t i = 0; i < b.size(); ++i) b[i] = 6.0f + static_cast<float>(i);
        for (size_t i = 0; i < z.size(); ++i) z[i] = {a[i], a[i + 1]};
        std::copy(std::begin(iirTaps), std::end(iirTaps), iirLow);
        std::copy(std::begin(bqTaps), std::end(bqTaps), bqLow);
    }
};

std::vector<Call> everyFunction(Workspace& s) {
    return {
        {"zelsbAbs1", [&] { zelsbAbs1(s.a.data(), 33); }},
        {"zelsbThresh1", [&] { zelsbThresh1(s.a.data(), 33, 0.2f, RelOpLess); }},
        {"zelsbMpy1", [&] { zelsbMpy1(1.1f, s.a.data(), 33); }},
        {"zelsbSqrt1", [&] { zelsbSqrt1(s.b.data(), 34); }},
        {"zelsbLn2", [&] { zelsbLn2(s.b.data(), s.c.data(), 33); }},
        {"zelcbCartToPolar", [&] { zelcbCartToPolar(s.z.data(), s.b.data(), s.c.data(), 33); }},
        {"zelcbPolarToCart", [&] { zelcbPolarToCart(s.b.data(), s.a.data(), s.w.data(), 33); }},
        {"zelsFirlInit", [&] { zelsFirlInit(s.firTaps, 5, &s.firTap); }},
        {"zelsFirlSetTaps",
         [&] { zelsFirlSetTaps(nullptr, &s.firTap), zelsFirlSetTaps(s.firTaps, &s.firTap); }},
        {"zelsFirlInitDlyl", [&] { zelsFirlInitDlyl(&s.firTap, s.firLine, &s.firDelay); }},
        {"zelsFirlSetDlyl", [&] { zelsFirlSetDlyl(&s.firTap, s.a.data(), &s.firDelay); }},
        {"zelsbFirl", [&] { zelsbFirl(&s.firTap, &s.firDelay, s.a.data(), s.c.data(), 33); }},
        {"zelsUpSample", [&] { zelsUpSample(s.a.data(), 33, s.c.data(), &s.dstLen, 3, &s.phase); }},
        {"zelsDownSample", [&] { zelsDownSample(s.a.data(), 33, s.c.data(), &s.dstLen, 3, &s.phase); }},
        {"zelsIirlInit", [&] { zelsIirlInit(IirTypeDirect, s.iirLow, 3, &s.iirTap); }},
        {"zelsIirlInitBq", [&] { zelsIirlInitBq(IirTypeDirect, s.bqLow, 1, &s.iirTap); }},
        {"zelsIirlInitDlyl", [&] { zelsIirlInitDlyl(&s.iirTap, s.iirDelay, &s.iirDelayState); }},
        {"zelsbIirl", [&] { zelsbIirl(&s.iirTap, &s.iirDelayState, s.a.data(), s.c.data(), 33); }},
        {"zelsIirInit", [&] { zelsIirInit(IirTypeDirect, s.iirTaps, 3, &s.object); }},
        {"zelsbIir", [&] { zelsbIir(&s.object, s.a.data(), s.c.data(), 33); }},
        {"zelIirFree", [&] { zelIirFree(&s.object); }},
        {"zelsIirInitBq",
         [&] { zelsIirInitBq(IirTypeDirect, s.bqTaps, 1, &s.object), zelIirFree(&s.object); }},
        {"zelcsIirInit", [&] { zelcsIirInit(IirTypeDirect, s.iirTaps, 3, &s.object); }},
        {"zelcsbIir", [&] { zelcsbIir(&s.object, s.z.data(), s.w.data(), 33), zelIirFree(&s.object); }},
        {"zelcsIirInitBq",
         [&] { zelcsIirInitBq(IirTypeDirect, s.bqTaps, 1, &s.object), zelIirFree(&s.object); }},
        // Table creation, a transform with cached tables, an inverse, and the release.
        {"zelsRealFft",
         [&] { zelsRealFft(s.a.data(), 6, FftForward), zelsRealFft(s.a.data(), 6, FftInverse); }},
        {"zelsCcsFft", [&] { zelsCcsFft(s.a.data(), 6, FftForward), zelsCcsFft(s.a.data(), 6, FftInverse); }},
        {"FftFreeTables",
         [&] { zelsRealFft(nullptr, 6, FftFreeTables), zelsCcsFft(nullptr, 6, FftFreeTables); }},
    };
}

// One failing call per function, in error mode 1.
std::vector<Call> everyFailure(Workspace& s) {
    return {
        {"zelsbAbs1", [&] { zelsbAbs1(nullptr, 1); }},
        {"zelsbThresh1", [&] { zelsbThresh1(s.a.data(), 0, 0.0f, 0); }},
        {"zelsbMpy1", [&] { zelsbMpy1(1.0f, nullptr, 1); }},
        {"zelsbSqrt1", [&] { zelsbSqrt1(s.a.data(), 35); }},
        {"zelsbLn2", [&] { zelsbLn2(s.a.data(), nullptr, 1); }},
        {"zelcbCartToPolar", [&] { zelcbCartToPolar(s.z.data(), nullptr, s.c.data(), 3); }},
        {"zelcbPolarToCart", [&] { zelcbPolarToCart(s.b.data(), s.a.data(), nullptr, 3); }},
        {"zelsFirlInit", [&] { zelsFirlInit(s.firTaps, 0, &s.firTap); }},
        {"zelsFirlSetTaps", [&] { zelsFirlSetTaps(s.firTaps, nullptr); }},
        {"zelsFirlInitDlyl", [&] { zelsFirlInitDlyl(&s.firTap, nullptr, &s.firDelay); }},
        {"zelsFirlSetDlyl", [&] { zelsFirlSetDlyl(nullptr, s.a.data(), &s.firDelay); }},
        {"zelsbFirl", [&] { zelsbFirl(&s.firTap, &s.firDelay, s.a.data(), s.c.data(), -1); }},
        {"zelsUpSample", [&] { zelsUpSample(s.a.data(), 33, s.c.data(), &s.dstLen, 0, &s.phase); }},
        {"zelsDownSample", [&] { zelsDownSample(s.a.data(), 33, s.c.data(), nullptr, 3, &s.phase); }},
        {"zelsIirlInit", [&] { zelsIirlInit(IirTypeDirect, s.iirLow, -1, &s.iirTap); }},
        {"zelsIirlInitBq", [&] { zelsIirlInitBq(7, s.bqLow, 1, &s.iirTap); }},
        {"zelsIirlInitDlyl", [&] { zelsIirlInitDlyl(&s.iirTap, s.iirDelay, nullptr); }},
        {"zelsbIirl", [&] { zelsbIirl(&s.iirTap, &s.iirDelayState, s.a.data(), nullptr, 33); }},
        {"zelsIirInit", [&] { zelsIirInit(IirTypeDirect, nullptr, 3, &s.object); }},
        {"zelsIirInitBq", [&] { zelsIirInitBq(IirTypeDirect, s.bqTaps, 0, &s.object); }},
        {"zelcsIirInit", [&] { zelcsIirInit(5, s.iirTaps, 3, &s.object); }},
        {"zelcsIirInitBq", [&] { zelcsIirInitBq(IirTypeDirect, s.bqTaps, 1, nullptr); }},
        {"zelsbIir", [&] { zelsbIir(nullptr, s.a.data(), s.c.data(), 3); }},
        {"zelcsbIir", [&] { zelcsbIir(&s.object, s.z.data(), s.w.data(), 3); }},
        {"zelIirFree", [&] { zelIirFree(&s.object); }},
        {"zelsRealFft", [&] { zelsRealFft(s.a.data(), 32, FftForward); }},
        {"zelsCcsFft", [&] { zelsCcsFft(s.a.data(), 4, FftForward | FftInverse); }},
    };
}

class FpEnvironment : public RecordingTest {};

// Runs each call under each environment; the control bits (and the x87 words) must come back.
void expectEnvironmentKept(const std::vector<Call>& calls, Workspace& s) {
    for (const Environment& env : kEnvironments) {
        for (const Call& call : calls) {
            s.refill();
            const FpEnv caller = readFpEnv();
            enter(env);
            const FpEnv before = readFpEnv();
            call.run();
            const FpEnv after = readFpEnv();
            restore(caller);
            SCOPED_TRACE(std::string(call.name) + " under " + describe(env));
            expectKept(env, before, after);
        }
    }
}

}  // namespace

TEST_F(FpEnvironment, EveryFunctionLeavesTheCallersControlOnSuccess) {
    Workspace s;
    s.refill();
    const std::vector<Call> calls = everyFunction(s);
    expectEnvironmentKept(calls, s);
    EXPECT_EQ(reports(), std::vector<Report>{});
    EXPECT_EQ(getErrorStatus(), StatusOk);
}

TEST_F(FpEnvironment, EveryFunctionLeavesTheCallersControlOnFailure) {
    Workspace s;
    s.refill();
    zelsFirlInit(s.firTaps, 5, &s.firTap);
    zelsFirlInitDlyl(&s.firTap, s.firLine, &s.firDelay);
    zelsFirlSetDlyl(&s.firTap, nullptr, &s.firDelay);
    zelsIirlInit(IirTypeDirect, s.iirLow, 3, &s.iirTap);
    zelsIirlInitDlyl(&s.iirTap, s.iirDelay, &s.iirDelayState);
    ASSERT_EQ(reports(), std::vector<Report>{});
    const std::vector<Call> calls = everyFailure(s);
    expectEnvironmentKept(calls, s);
    // Every call reported (zelsbSqrt1 on its negative element); none went through silently.
    EXPECT_GE(reports().size(), std::size(kEnvironments) * calls.size());
    zelsCcsFft(nullptr, 4, FftFreeTables);
}

TEST_F(FpEnvironment, ArithmeticFollowsTheCallersRoundingAndDenormalControl) {
    // Rounding toward zero: the root of 6.0 taken alone rounds down.
    // Subnormals read as zero: a subnormal's root is +0.0.
    struct Row {
        Environment env;
        uint32_t in;
        uint32_t want;
    };
    const Row rows[] = {
        {kNearest, 0x40C00000u, bits(2.44948983f)},
        {kTowardZero, 0x40C00000u, bits(2.44948959f)},
        {kNearest, 0x00000003u, 0x1A9CC471u},
        {kSubnormalsAsZero, 0x00000003u, 0x00000000u},
    };
    for (const Row& r : rows) {
        float v = fromBits(r.in);
        const FpEnv caller = readFpEnv();
        enter(r.env);
        zelsbSqrt1(&v, 1);
        restore(caller);
        EXPECT_EQ(bits(v), r.want) << describe(r.env) << " " << std::hex << r.in;
    }
    // The logarithm sets its own control: the caller's rounding does not change its bits.
    const float x[3] = {6.0f, 0.3f, fromBits(0x41178FEBu)};
    float want[3], got[3];
    zelsbLn2(x, want, 3);
    const FpEnv caller = readFpEnv();
    enter(kTowardZeroFlushing);
    zelsbLn2(x, got, 3);
    restore(caller);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bits(got[i]), bits(want[i])) << i;
}

#if defined(VANTOREL_X86)

TEST_F(FpEnvironment, LoneLogarithmNearARoundingBoundaryLeavesNoX87FlagBehind) {
    // 0x41178FEB lies next to a rounding boundary; with the precision exception unmasked, an
    // x87 flag left raised would fault at the caller's next x87 instruction.
    const float src[3] = {2.0f, 3.0f, fromBits(0x41178FEBu)};
    for (int32_t offset : {2, 0}) {
        float dst[3] = {};
        const FpEnv caller = readFpEnv();
        writeFpEnv(0x1F80u, 0x035Fu, 0);
        zelsbLn2(src + offset, dst + offset, 3 - offset);
        const FpEnv after = readFpEnv();
        volatile long double probe = 1.0L;
        probe = probe * 3.0L;
        writeFpEnv(caller.mxcsr, caller.x87Control, 0);
        EXPECT_EQ(after.x87Control, 0x035Fu) << offset;
        EXPECT_EQ(after.x87Status & 0x3Fu, 0u) << offset;
        // ln 2.2484072446823... rounded once to float (the double logarithm would give 0x400FE5E8).
        EXPECT_EQ(bits(dst[2]), 0x400FE5E7u) << offset;
    }
}

TEST_F(FpEnvironment, HostWithTheX87PrecisionExceptionUnmaskedMeetsNoFault) {
    // The C library's sin, cos and atan2 run on the x87 unit in the 32-bit build, from polar
    // conversion and from table building; an inexact result there must neither fault inside
    // the call nor leave a flag that faults at the host's next x87 instruction.
    Workspace s;
    s.refill();
    const std::vector<Call> calls = {
        {"zelcbCartToPolar", [&] { zelcbCartToPolar(s.z.data(), s.b.data(), s.c.data(), 33); }},
        {"zelcbPolarToCart", [&] { zelcbPolarToCart(s.b.data(), s.a.data(), s.w.data(), 33); }},
        {"zelsRealFft",
         [&] { zelsRealFft(nullptr, 7, FftFreeTables), zelsRealFft(s.c.data(), 7, FftForward); }},
        {"zelsCcsFft", [&] { zelsCcsFft(nullptr, 7, FftFreeTables), zelsCcsFft(s.c.data(), 7, FftInverse); }},
    };
    for (const Call& call : calls) {
        const FpEnv caller = readFpEnv();
        writeFpEnv(0x1F80u, 0x035Fu, 0);
        call.run();
        const FpEnv after = readFpEnv();
        volatile long double probe = 1.0L;
        probe = probe * 3.0L;
        writeFpEnv(caller.mxcsr, caller.x87Control, 0);
        EXPECT_EQ(after.x87Control, 0x035Fu) << call.name;
        EXPECT_EQ(after.x87Status & 0x3Fu, 0u) << call.name;
    }
    zelsRealFft(nullptr, 7, FftFreeTables);
    zelsCcsFft(nullptr, 7, FftFreeTables);
}

#endif
