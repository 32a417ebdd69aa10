// Square root in groups of three and logarithm in pairs against long-double references,
// the negative-element report and the caller's floating-point control around the logarithm.
#include <math.h>
#include <stdint.h>
#include "core/arch.h"

#if defined(VANTOREL_X86)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <random>
#include <vector>

#include "buffers.h"
#include "core/cpu.h"
#include "deathtests.h"
#include "recorder.h"
#include "vantorel.h"
#include "variants.h"
#include "vector/rootln.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

class SqrtLn : public RecordingTest {};

const Report kNegative = {StatusBadArgument, "zelsbSqrt1", "Element of input vector is negative", "zelvec"};

// Distance in units in the last place between two non-NaN patterns, across zero too.
int64_t ulps(uint32_t a, uint32_t b) {
    auto line = [](uint32_t p) { return (p & 0x80000000u) ? -int64_t(p & 0x7FFFFFFFu) : int64_t(p); };
    const int64_t d = line(a) - line(b);
    return d < 0 ? -d : d;
}

bool isNaN(uint32_t p) { return (p & 0x7FFFFFFFu) > 0x7F800000u; }

uint32_t roundToFloat(long double v) { return bits(static_cast<float>(v)); }

// ln x in long double. WebAssembly's C library has a 128-bit long double whose logl is only
// the double logarithm (and overflows beyond the double range), so there the reference is
// x = m 2^e, ln x = e ln 2 + 2 atanh((m - 1) / (m + 1)), the series summed in long double.
#if defined(VANTOREL_WASM)
long double atanhSeries(long double s) {
    const long double s2 = s * s;
    long double term = s, sum = 0.0L;
    for (int k = 1; fabsl(term) > 1e-40L * fabsl(s); k += 2, term *= s2) sum += term / k;
    return sum;
}

long double lnReference(long double x) {
    int e;
    const long double m = frexpl(x, &e) * 2.0L;
    static const long double ln2 = 2.0L * atanhSeries(1.0L / 3.0L);
    return (e - 1) * ln2 + 2.0L * atanhSeries((m - 1.0L) / (m + 1.0L));
}
#else
long double lnReference(long double x) { return logl(x); }
#endif

// The value a pattern has when its exponent field E is read with an implicit leading one,
// 0 and 255 included: (1 + F / 2^23) * 2^(E - 127), sign ignored.
long double withImplicitOne(uint32_t X, int exponentOf255) {
    const int E = (X >> 23) & 0xFF;
    const long double m = 1.0L + (X & 0x7FFFFFu) / 8388608.0L;
    return ldexpl(m, E == 255 ? exponentOf255 : E - 127);
}

// A group element: within one unit of the root of its magnitude read with an implicit one.
void expectGroupRoot(uint32_t X, uint32_t got) {
    if (X == 0) {
        EXPECT_EQ(got, 0u);
        return;
    }
    const uint32_t want = roundToFloat(sqrtl(withImplicitOne(X, 128)));
    EXPECT_LE(ulps(got, want), 1) << std::hex << X << " gave " << got << " for " << want;
}

// An element alone: the correctly rounded root, a quieted NaN, or itself when its sign is set.
void expectAloneRoot(uint32_t X, uint32_t got) {
    uint32_t want = X;
    if (X & 0x80000000u)
        want = X;
    else if (isNaN(X))
        want = X | 0x00400000u;
    else
        want = roundToFloat(sqrtl(fromBits(X)));
    EXPECT_EQ(got, want) << std::hex << X;
}

// A pair element: the fixed patterns for sign set and +0.0, else within one unit of ln x,
// with the exponent of +inf and NaNs read as that of the double, 1024.
void expectPairLn(uint32_t X, uint32_t got) {
    if (X & 0x80000000u) {
        EXPECT_EQ(got, 0xFFC00000u) << std::hex << X;
    } else if (X == 0) {
        EXPECT_EQ(got, 0xFF800000u);
    } else {
        const long double x = ((X >> 23) == 0xFF) ? withImplicitOne(X, 1024) : fromBits(X);
        const uint32_t want = roundToFloat(lnReference(x));
        EXPECT_LE(ulps(got, want), 1) << std::hex << X << " gave " << got << " for " << want;
    }
}

// An element alone: the correctly rounded ln x with the IEEE edge results.
void expectAloneLn(uint32_t X, uint32_t got) {
    uint32_t want;
    if ((X & 0x7FFFFFFFu) == 0)
        want = 0xFF800000u;
    else if (isNaN(X))
        want = X | 0x00400000u;
    else if (X & 0x80000000u)
        want = 0xFFC00000u;
    else
        want = roundToFloat(lnReference(fromBits(X)));
    EXPECT_EQ(got, want) << std::hex << X;
}

std::vector<float> asFloats(const std::vector<uint32_t>& patterns) {
    std::vector<float> v(patterns.size());
    for (size_t i = 0; i < v.size(); ++i) v[i] = fromBits(patterns[i]);
    return v;
}

std::vector<uint32_t> asPatterns(const std::vector<float>& v) {
    std::vector<uint32_t> p(v.size());
    for (size_t i = 0; i < v.size(); ++i) p[i] = bits(v[i]);
    return p;
}

#if defined(VANTOREL_X86)

// The thread's floating-point control: the SSE register, and the x87 control word on 32-bit x86.
struct FpControl {
    uint32_t mxcsr;
    uint16_t x87;
};

FpControl readFpControl() {
    FpControl c{_mm_getcsr(), 0};
#if defined(__i386__)
    asm volatile("fnstcw %0" : "=m"(c.x87));
#endif
    return c;
}

void writeFpControl(const FpControl& c) {
    _mm_setcsr(c.mxcsr);
#if defined(__i386__)
    asm volatile("fldcw %0" : : "m"(c.x87));
#endif
}

// Rounding toward zero, flush-to-zero and denormals-are-zero, invalid and divide-by-zero
// unmasked; on x87 rounding toward zero at single precision with invalid unmasked.
constexpr FpControl kOddControl = {0x6000u | 0x8000u | 0x0040u | (0x1F80u & ~0x0280u), 0x0C7Eu};
// Toward +inf, every exception masked.
constexpr FpControl kUpControl = {0x4000u | 0x1F80u, 0x037Fu};
// Masked with rounding toward zero and flush-to-zero.
constexpr FpControl kTowardZeroFlushing = {0x6000u | 0x8000u | 0x0040u | 0x1F80u, 0x037Fu};

// The setting that the logarithm computes in, as the control bits show it (flags aside).
bool isLibrarySetting(const FpControl& c) {
#if defined(__i386__)
    if ((c.x87 & 0x0F3Fu) != 0x023Fu) return false;
#endif
    return (c.mxcsr & ~0x3Fu) == 0x1F80u;
}

bool sameControl(const FpControl& a, const FpControl& b) {
#if defined(__i386__)
    if (a.x87 != b.x87) return false;
#endif
    return a.mxcsr == b.mxcsr;
}

#elif defined(VANTOREL_ARM64)

// The control register: rounding, flush-to-zero, default NaN, trap enables.
struct FpControl {
    uint64_t fpcr;
};

FpControl readFpControl() {
    FpControl c;
    asm volatile("mrs %0, fpcr" : "=r"(c.fpcr));
    return c;
}

void writeFpControl(const FpControl& c) { asm volatile("msr fpcr, %0" : : "r"(c.fpcr)); }

// Rounding toward zero with flush-to-zero; toward +inf.
constexpr FpControl kOddControl = {(3u << 22) | (1u << 24)};
constexpr FpControl kUpControl = {1u << 22};
constexpr FpControl kTowardZeroFlushing = kOddControl;

bool isLibrarySetting(const FpControl& c) { return c.fpcr == 0; }

bool sameControl(const FpControl& a, const FpControl& b) { return a.fpcr == b.fpcr; }

#endif

}  // namespace

TEST_F(SqrtLn, ReportsTheFirstFailedCheckAndTouchesNothing) {
    float v[3] = {4.0f, 9.0f, 16.0f};
    float d[3] = {7.0f, 7.0f, 7.0f};
    const struct {
        void (*call)(float*, float*);
        Report expected;
    } rows[] = {
        {[](float* v, float*) { zelsbSqrt1(v, 0); }, {StatusBadArgument, "zelsbSqrt1", "len<=0", "zelvec"}},
        {[](float*, float*) { zelsbSqrt1(nullptr, 0); },
         {StatusBadArgument, "zelsbSqrt1", "len<=0", "zelvec"}},
        {[](float*, float*) { zelsbSqrt1(nullptr, 3); },
         {StatusBadArgument, "zelsbSqrt1", "vec==0", "zelvec"}},
        {[](float*, float*) { zelsbLn2(nullptr, nullptr, -2); },
         {StatusBadArgument, "zelsbLn2", "len<=0", "zellnexp"}},
        {[](float*, float* d) { zelsbLn2(nullptr, d, 3); },
         {StatusBadArgument, "zelsbLn2", "src==0", "zellnexp"}},
        {[](float* v, float*) { zelsbLn2(v, nullptr, 3); },
         {StatusBadArgument, "zelsbLn2", "dst==0", "zellnexp"}},
    };
    for (const auto& row : rows) {
        clearReports();
        row.call(v, d);
        EXPECT_EQ(reports(), std::vector<Report>{row.expected});
    }
    EXPECT_EQ(asPatterns({v[0], v[1], v[2], d[0], d[1], d[2]}),
              asPatterns({4.0f, 9.0f, 16.0f, 7.0f, 7.0f, 7.0f}));
}

TEST_F(SqrtLn, SqrtGivenValuesAndTheNegativeReport) {
    const uint32_t sqrt2 = 0x3FB504F3u, sqrt6Group = 0x401CC470u, sqrt6 = 0x401CC471u;
    const struct {
        std::vector<uint32_t> in;
        std::vector<uint32_t> out;
        bool reported;
    } rows[] = {
        {{bits(4.0f), bits(9.0f), bits(2.0f)}, {bits(2.0f), bits(3.0f), sqrt2}, false},
        {{bits(16.0f), bits(0.25f), bits(1.0f)}, {bits(4.0f), bits(0.5f), bits(1.0f)}, false},
        // In a group 6 gets one unit below its correctly rounded root; alone it gets the latter.
        {{bits(6.0f), bits(6.0f), bits(6.0f)}, {sqrt6Group, sqrt6Group, sqrt6Group}, false},
        {{bits(6.0f)}, {sqrt6}, false},
        {{bits(6.0f), bits(6.0f), bits(6.0f), bits(6.0f), bits(6.0f)},
         {sqrt6Group, sqrt6Group, sqrt6Group, sqrt6, sqrt6},
         false},
        {{0u, 0u, 0u}, {0u, 0u, 0u}, false},
        // A group takes the magnitude; an element alone with its sign set stays as it is.
        {{bits(1.0f), bits(-4.0f), bits(9.0f)}, {bits(1.0f), bits(2.0f), bits(3.0f)}, true},
        {{bits(1.0f), bits(4.0f), bits(9.0f), bits(-16.0f)},
         {bits(1.0f), bits(2.0f), bits(3.0f), bits(-16.0f)},
         true},
        {{0x80000000u}, {0x80000000u}, true},
        {{bits(4.0f), 0xFFC00001u}, {bits(2.0f), 0xFFC00001u}, true},
        // In a group +inf reads as 2^128 and -0.0 as 2^-127; alone +inf and +0.0 stay.
        {{0x7F800000u, 0x80000000u, bits(0.25f)}, {0x5F800000u, 0x1FB504F3u, bits(0.5f)}, true},
        {{bits(9.0f), 0x7F800000u}, {bits(3.0f), 0x7F800000u}, false},
        {{0u}, {0u}, false},
        // Alone: subnormals get their true root, a signalling NaN comes back quiet.
        {{bits(1.0f), bits(1.0f), bits(1.0f), 0x00000002u, 0x7F800001u},
         {bits(1.0f), bits(1.0f), bits(1.0f), 0x1A800000u, 0x7FC00001u},
         false},
    };
    for (const auto& row : rows) {
        clearReports();
        std::vector<float> v = asFloats(row.in);
        zelsbSqrt1(v.data(), static_cast<int32_t>(v.size()));
        EXPECT_EQ(asPatterns(v), row.out) << std::hex << row.in[0] << " len " << row.in.size();
        EXPECT_EQ(reports(), row.reported ? std::vector<Report>{kNegative} : std::vector<Report>{});
    }
}

TEST_F(SqrtLn, SqrtOfRandomPatternsAtEveryLengthAndOffset) {
    const std::vector<uint32_t> input = randomPatterns(64, 31);
    for (size_t offset = 0; offset < 4; ++offset) {
        for (size_t len = 1; len <= 64; ++len) {
            clearReports();
            GuardedBuffer buf(len, offset);
            buf.fill(input);
            zelsbSqrt1(buf.data(), static_cast<int32_t>(len));
            const std::vector<uint32_t> out = buf.patterns();
            const size_t groupsEnd = len - len % 3;
            bool signSeen = false;
            for (size_t i = 0; i < len; ++i) {
                signSeen |= (input[i] >> 31) != 0;
                if (i < groupsEnd)
                    expectGroupRoot(input[i], out[i]);
                else
                    expectAloneRoot(input[i], out[i]);
            }
            EXPECT_EQ(reports(), signSeen ? std::vector<Report>{kNegative} : std::vector<Report>{}) << len;
            ASSERT_TRUE(buf.guardIntact()) << len << "@" << offset;
            if (HasFailure()) return;
        }
    }
}

TEST_F(SqrtLn, SqrtOverTheWholePositiveRange) {
    // Every positive pattern is as likely; the first 3 * 40000 go in groups, the last two alone.
    std::mt19937 rng(8);
    std::vector<uint32_t> in(120002);
    for (auto& p : in) p = rng() & 0x7FFFFFFFu;
    std::vector<float> v = asFloats(in);
    zelsbSqrt1(v.data(), static_cast<int32_t>(v.size()));
    size_t exact = 0, normals = 0;
    for (size_t i = 0; i + 2 < in.size(); ++i) {
        expectGroupRoot(in[i], bits(v[i]));
        if (in[i] >= 0x00800000u && in[i] < 0x7F800000u) {
            ++normals;
            exact += bits(v[i]) == roundToFloat(sqrtl(fromBits(in[i])));
        }
    }
    expectAloneRoot(in[in.size() - 2], bits(v[in.size() - 2]));
    expectAloneRoot(in[in.size() - 1], bits(v[in.size() - 1]));
    // Most group results are the correctly rounded root (about 91 in 100).
    EXPECT_GT(exact, normals * 85 / 100);
    EXPECT_TRUE(reports().empty());
}

TEST_F(SqrtLn, LnGivenValues) {
    const uint32_t ln2 = 0x3F317218u, minusInf = 0xFF800000u, negative = 0xFFC00000u;
    const uint32_t minSub = 0x00000001u, lnMinSub = bits(-103.278931f);
    const struct {
        std::vector<uint32_t> in;
        std::vector<uint32_t> out;
    } rows[] = {
        {{bits(1.0f), bits(2.0f)}, {0u, ln2}},
        {{bits(10.0f), bits(0.5f)}, {bits(2.30258512f), ln2 | 0x80000000u}},
        {{0u, bits(-1.0f)}, {minusInf, negative}},
        {{0x80000000u, bits(1.0f)}, {negative, 0u}},
        {{0x80000000u}, {minusInf}},
        {{0x7F800000u, bits(1.0f)}, {bits(709.78271484375f), 0u}},
        {{0x7F800000u}, {0x7F800000u}},
        {{minSub, minSub}, {lnMinSub, lnMinSub}},
        {{minSub}, {lnMinSub}},
        // Length 3: a pair, then the last element alone.
        {{bits(4.0f), 0u, 0u}, {bits(1.38629436f), minusInf, minusInf}},
        {{0xFF800000u, 0xBF800000u, 0xFF800000u}, {negative, negative, negative}},
        // Alone: -0.0 and -inf take their IEEE results, a NaN comes back quiet with its payload.
        {{bits(1.0f), bits(1.0f), 0x7F800001u}, {0u, 0u, 0x7FC00001u}},
        {{bits(1.0f), bits(1.0f), 0xFF812345u}, {0u, 0u, 0xFFC12345u}},
    };
    for (const auto& row : rows) {
        std::vector<float> dst(row.in.size(), 7.0f);
        zelsbLn2(asFloats(row.in).data(), dst.data(), static_cast<int32_t>(dst.size()));
        EXPECT_EQ(asPatterns(dst), row.out) << std::hex << row.in[0] << " len " << row.in.size();
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(SqrtLn, LnOfRandomPatternsAtEveryLengthAndOffset) {
    const std::vector<uint32_t> input = randomPatterns(64, 41);
    for (size_t offset = 0; offset < 4; ++offset) {
        for (size_t len = 1; len <= 64; ++len) {
            GuardedBuffer src(len, offset), dst(len, 3 - offset);
            src.fill(input);
            zelsbLn2(src.data(), dst.data(), static_cast<int32_t>(len));
            const std::vector<uint32_t> out = dst.patterns();
            for (size_t i = 0; i < len; ++i) {
                if (i + 1 < len || len % 2 == 0)
                    expectPairLn(input[i], out[i]);
                else
                    expectAloneLn(input[i], out[i]);
            }
            // In place gives the same bits.
            zelsbLn2(src.data(), src.data(), static_cast<int32_t>(len));
            ASSERT_EQ(src.patterns(), out) << len;
            ASSERT_TRUE(src.guardIntact() && dst.guardIntact()) << len << "@" << offset;
            if (HasFailure()) return;
        }
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(SqrtLn, LnOverTheWholePositiveRange) {
    std::mt19937 rng(9);
    std::vector<uint32_t> in(200001);
    for (auto& p : in) p = rng() & 0x7FFFFFFFu;
    std::vector<float> out(in.size());
    zelsbLn2(asFloats(in).data(), out.data(), static_cast<int32_t>(in.size()));
    for (size_t i = 0; i + 1 < in.size(); ++i) expectPairLn(in[i], bits(out[i]));
    expectAloneLn(in.back(), bits(out.back()));
}

TEST_F(SqrtLn, LnAloneIsCorrectlyRoundedNextToARoundingBoundary) {
    // Inputs whose logarithm lies within 2^-29 units of the midpoint between two floats:
    // the first five are rounded the wrong way from the double logarithm. Expected patterns
    // from ln x evaluated to 60 decimal digits.
    const struct {
        uint32_t x, ln;
    } rows[] = {
        {0x3C413D3Au, 0xC08E158Fu}, {0x41178FEBu, 0x400FE5E7u}, {0x4C5D65A5u, 0x418F034Bu},
        {0x65D890D3u, 0x4254D1F9u}, {0x6F31A8ECu, 0x42845A89u}, {0x198AC819u, 0xC25264ACu},
        {0x198B00EEu, 0xC252630Au}, {0x198C899Fu, 0xC25257CDu},
    };
    for (const auto& row : rows) {
        float x = fromBits(row.x), y = 0.0f;
        zelsbLn2(&x, &y, 1);
        EXPECT_EQ(bits(y), row.ln) << std::hex << row.x;
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(SqrtLn, LnResultDependsOnThePositionOfItsElement) {
    // 0.50403213... is one of the rare inputs whose pair result is one unit off; alone it
    // gets the correctly rounded logarithm, so its result differs between positions 0 and 2.
    const float x = fromBits(0x3F008460u);
    const uint32_t exact = roundToFloat(lnReference(x));
    const float src[3] = {x, x, x};
    float dst[3];
    zelsbLn2(src, dst, 3);
    EXPECT_EQ(bits(dst[2]), exact);
    EXPECT_EQ(ulps(bits(dst[0]), exact), 1);
    EXPECT_EQ(bits(dst[1]), bits(dst[0]));
}

TEST_F(SqrtLn, LnZeroOrNegativeElementsLeaveTheirPartnerAsBesideOne) {
    // A zero or negative element takes part in the shared division with a stand-in just
    // below 1; its partner's result is the one it gets beside 1.0.
    std::mt19937 rng(12);
    for (int i = 0; i < 2000; ++i) {
        const float x = fromBits(rng() % 0x7F800000u);
        const float besideOne[2] = {1.0f, x};
        float want[2];
        zelsbLn2(besideOne, want, 2);
        for (uint32_t stand : {0x00000000u, 0x80000000u, 0xBF800000u, 0xFF800000u, 0xFFC00000u}) {
            const float pair[2] = {x, fromBits(stand)};
            float got[2];
            zelsbLn2(pair, got, 2);
            ASSERT_EQ(bits(got[0]), bits(want[1])) << x << " beside " << std::hex << stand;
        }
    }
}

// WebAssembly has no floating-point control to set: it always rounds to nearest.
#if defined(VANTOREL_X86) || defined(VANTOREL_ARM64)

TEST_F(SqrtLn, LnSetsItsOwnFloatingPointControlAndRestoresTheCallers) {
    std::vector<uint32_t> in = randomPatterns(301, 77);
    for (uint32_t sub : {0x00000001u, 0x00000123u, 0x007FFFFFu, 0x0040000Au}) in.push_back(sub);
    std::mt19937 rng(5);
    for (int i = 0; i < 200; ++i) in.push_back(rng() & 0x7FFFFFFFu);
    const std::vector<float> src = asFloats(in);
    for (int32_t len : {static_cast<int32_t>(in.size()), static_cast<int32_t>(in.size()) - 1}) {
        std::vector<float> want(len), got(len);
        zelsbLn2(src.data(), want.data(), len);

        const FpControl caller = readFpControl();
        writeFpControl(kOddControl);
        zelsbLn2(src.data(), got.data(), len);
        const FpControl after = readFpControl();
        writeFpControl(caller);

        EXPECT_TRUE(sameControl(after, kOddControl));
        EXPECT_EQ(asPatterns(got), asPatterns(want)) << len;
    }
}

namespace {
FpControl atReport;
int32_t noteFpControl(int32_t status, const char*, const char*, const char*, int32_t) {
    atReport = readFpControl();
    return status;
}
}  // namespace

TEST_F(SqrtLn, LnRestoresTheCallersControlAfterAFailedCheck) {
    // The setting holds from the first check on, and the caller's is back after the report.
    setErrorHandler(noteFpControl);
    float v[2] = {1.0f, 2.0f};
    for (int32_t len : {0, 2}) {
        atReport = {};
        const FpControl caller = readFpControl();
        writeFpControl(kOddControl);
        zelsbLn2(len ? nullptr : v, v, len);
        const FpControl after = readFpControl();
        writeFpControl(caller);
        EXPECT_TRUE(isLibrarySetting(atReport)) << len;
        EXPECT_TRUE(sameControl(after, kOddControl)) << len;
    }
    EXPECT_EQ(getErrorStatus(), StatusBadArgument);
}

#endif

// Each fast variant forced against the scalar reference through the operations themselves,
// so that the lone elements and the negative report are compared too.
// One instance per fast variant, skipped where the CPU lacks it.
class SqrtLnKernels : public RecordingTest, public ::testing::WithParamInterface<Isa> {
  protected:
    void SetUp() override {
        RecordingTest::SetUp();
        VANTOREL_SKIP_UNLESS_CPU_RUNS(GetParam());
    }
    void TearDown() override {
        setRootLnKernels(bestIsa());
        RecordingTest::TearDown();
    }

    struct Run {
        std::vector<uint32_t> out;
        std::vector<Report> reports;
        bool guardsIntact;
    };

    Run sqrtWith(Isa isa, const std::vector<uint32_t>& in, size_t len, size_t offset) {
        setRootLnKernels(isa);
        clearReports();
        GuardedBuffer buf(len, offset);
        buf.fill(in);
        zelsbSqrt1(buf.data(), static_cast<int32_t>(len));
        return {buf.patterns(), reports(), buf.guardIntact()};
    }

    // Out of place the destination sits one element further off than the source.
    Run lnWith(Isa isa, const std::vector<uint32_t>& in, size_t len, size_t offset, bool inPlace) {
        setRootLnKernels(isa);
        clearReports();
        GuardedBuffer src(len, offset), dst(len, (offset + 1) % 4);
        src.fill(in);
        dst.fill(std::vector<uint32_t>(len, 0x12345678u));
        zelsbLn2(src.data(), inPlace ? src.data() : dst.data(), static_cast<int32_t>(len));
        const bool srcKept = inPlace || src.patterns() == std::vector<uint32_t>(in.begin(), in.begin() + len);
        return {inPlace ? src.patterns() : dst.patterns(), reports(),
                src.guardIntact() && dst.guardIntact() && srcKept};
    }
};

// Random patterns over the whole 32-bit range with the special ones, and patterns on both
// sides of where the logarithm's split of f changes: normal, subnormal (whose normalised
// fraction crosses it) and E = 255 (signalling and quiet NaNs).
std::vector<uint32_t> kernelPatterns(size_t n, uint32_t seed) {
    std::vector<uint32_t> edges;
    for (uint32_t high : {0x3F800000u, 0x00800000u, 0x4B000000u, 0x7F800000u, 0x7FC00000u, 0x00000000u}) {
        for (uint32_t F : {0x3504EFu, 0x3504F0u}) edges.push_back(high | F);
    }
    for (int shift = 1; shift <= 12; ++shift) {
        const uint32_t F = 0xB504F0u >> shift;
        edges.push_back(F);
        edges.push_back(F - 1);
    }
    std::vector<uint32_t> out = randomPatterns(n, seed);
    std::mt19937 rng(seed + 1);
    for (auto& p : out) {
        if (rng() % 5 == 0) p = edges[rng() % edges.size()] | (rng() % 3 == 0 ? 0x80000000u : 0u);
    }
    return out;
}

// Lengths 1..100 cover every tail after the four-wide steps, then a few long ones.
std::vector<size_t> kernelLengths() {
    std::vector<size_t> lengths;
    for (size_t n = 1; n <= 100; ++n) lengths.push_back(n);
    for (size_t n : {383u, 1024u, 4097u, 65538u}) lengths.push_back(n);
    return lengths;
}

TEST_P(SqrtLnKernels, SqrtVariantsMatchTheReferenceBitForBit) {
    const std::vector<uint32_t> mixed = kernelPatterns(65538, 41);
    std::vector<uint32_t> positive = kernelPatterns(65538, 42);
    for (auto& p : positive) p &= 0x7FFFFFFFu;
    for (const size_t len : kernelLengths()) {
        // No sign bit but one, in each of the last thirteen places and in the middle: the
        // report comes from any lane of the last steps, the groups after them or an element alone.
        std::vector<std::vector<uint32_t>> inputs = {mixed, positive};
        for (size_t back = 1; back <= 14 && back <= len; ++back) {
            inputs.push_back(positive);
            inputs.back()[back == 14 ? len / 2 : len - back] |= 0x80000000u;
        }
        for (const auto& in : inputs) {
            for (size_t offset = 0; offset < (len > 100 ? 2u : 4u); ++offset) {
                const Run want = sqrtWith(Isa::Scalar, in, len, offset);
                ASSERT_TRUE(want.guardsIntact);
                const Run got = sqrtWith(GetParam(), in, len, offset);
                ASSERT_EQ(got.out, want.out) << "len " << len << " @" << offset;
                ASSERT_EQ(got.reports, want.reports) << "len " << len;
                ASSERT_TRUE(got.guardsIntact) << "len " << len << " @" << offset;
            }
        }
    }
}

TEST_P(SqrtLnKernels, LnVariantsMatchTheReferenceBitForBit) {
    const std::vector<uint32_t> in = kernelPatterns(65538, 43);
    for (const size_t len : kernelLengths()) {
        for (size_t offset = 0; offset < (len > 100 ? 2u : 4u); ++offset) {
            for (const bool inPlace : {false, true}) {
                const Run want = lnWith(Isa::Scalar, in, len, offset, inPlace);
                ASSERT_TRUE(want.guardsIntact);
                ASSERT_TRUE(want.reports.empty());
                const Run got = lnWith(GetParam(), in, len, offset, inPlace);
                ASSERT_EQ(got.out, want.out) << "len " << len << " @" << offset << " in place " << inPlace;
                ASSERT_TRUE(got.reports.empty());
                ASSERT_TRUE(got.guardsIntact) << "len " << len << " @" << offset;
            }
        }
    }
}

TEST_P(SqrtLnKernels, GroupsAndPairsNeverComputeWithANaN) {
    // Every sign and exponent field with fractions at both ends and in between, NaNs and
    // infinities included: the group roots and pair logarithms come out finite (or as the
    // logarithm's fixed patterns), so no product or sum ever meets a NaN and the order of
    // their operands cannot choose a payload.
    std::vector<uint32_t> in;
    for (uint32_t high = 0; high < 512; ++high) {
        for (uint32_t F : {0x000000u, 0x000001u, 0x3504F3u, 0x400000u, 0x7FFFFFu})
            in.push_back(high << 23 | F);
    }
    std::mt19937 rng(46);
    std::shuffle(in.begin(), in.end(), rng);
    in.resize(in.size() - in.size() % 6);
    const auto finite = [](uint32_t p) { return (p & 0x7F800000u) != 0x7F800000u; };
    for (const Isa isa : {Isa::Scalar, GetParam()}) {
        const Run roots = sqrtWith(isa, in, in.size(), 0);
        const Run logs = lnWith(isa, in, in.size(), 0, false);
        for (size_t i = 0; i < in.size(); ++i) {
            ASSERT_TRUE(finite(roots.out[i])) << std::hex << in[i] << " gave " << roots.out[i];
            const bool fixed =
                in[i] >> 31 ? logs.out[i] == 0xFFC00000u : in[i] == 0 && logs.out[i] == 0xFF800000u;
            ASSERT_TRUE(fixed || (!(in[i] >> 31) && in[i] != 0 && finite(logs.out[i])))
                << std::hex << in[i] << " gave " << logs.out[i];
        }
    }
}

TEST_P(SqrtLnKernels, BlockSplitsAtGroupAndPairBoundariesMatchOneCall) {
    const std::vector<uint32_t> in = kernelPatterns(2003, 44);
    setRootLnKernels(GetParam());
    std::vector<float> whole = asFloats(in), halves = asFloats(in);
    zelsbSqrt1(whole.data(), 2003);
    zelsbSqrt1(halves.data(), 3 * 333);
    zelsbSqrt1(halves.data() + 3 * 333, 2003 - 3 * 333);
    EXPECT_EQ(asPatterns(halves), asPatterns(whole));

    const std::vector<float> src = asFloats(in);
    std::vector<float> lnWhole(2003), lnHalves(2003);
    zelsbLn2(src.data(), lnWhole.data(), 2003);
    zelsbLn2(src.data(), lnHalves.data(), 2 * 501);
    zelsbLn2(src.data() + 2 * 501, lnHalves.data() + 2 * 501, 2003 - 2 * 501);
    EXPECT_EQ(asPatterns(lnHalves), asPatterns(lnWhole));
}

#if defined(VANTOREL_X86) || defined(VANTOREL_ARM64)

TEST_P(SqrtLnKernels, SqrtVariantsMatchTheReferenceUnderTheCallersRounding) {
    // The square root runs in the caller's setting: toward zero with flush-to-zero and
    // denormals-are-zero, every exception masked, and toward +inf.
    const std::vector<uint32_t> in = kernelPatterns(997, 45);
    const FpControl caller = readFpControl();
    for (const FpControl& control : {kTowardZeroFlushing, kUpControl}) {
        for (const size_t len : {995u, 996u, 997u}) {
            writeFpControl(control);
            const Run want = sqrtWith(Isa::Scalar, in, len, 1);
            const Run got = sqrtWith(GetParam(), in, len, 1);
            writeFpControl(caller);
            EXPECT_EQ(got.out, want.out) << " len " << len;
        }
    }
}

#endif

TEST_P(SqrtLnKernels, SqrtMatchesTheReferenceForEveryFractionOfTwoExponents) {
    // The seed, both Heron steps and the group product depend on the fraction alone, and the
    // scaling on the exponent's lowest bit: every fraction with an even and an odd exponent, in
    // groups that mix neighbouring fractions, covers each element's arithmetic completely (the
    // fused seed a * m + b included).
    std::vector<uint32_t> in;
    for (const uint32_t high : {0x3F800000u, 0x40000000u})
        for (uint32_t F = 0; F < 0x800000u; ++F) in.push_back(high | F);
    std::vector<float> want = asFloats(in), got = asFloats(in);
    const int32_t len = static_cast<int32_t>(in.size());
    setRootLnKernels(Isa::Scalar);
    zelsbSqrt1(want.data(), len);
    setRootLnKernels(GetParam());
    zelsbSqrt1(got.data(), len);
    ASSERT_EQ(asPatterns(got), asPatterns(want));
}

INSTANTIATE_TEST_SUITE_P(Variants, SqrtLnKernels, fastIsas(), isaParamName);
// Targets without fast variants have no instance.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SqrtLnKernels);

TEST(SqrtLnDefaultMode, ANegativeElementEndsTheProcess) {
    chooseDeathTestStyle();
    float v[4] = {1.0f, 4.0f, 9.0f, -16.0f};
    EXPECT_EXIT(zelsbSqrt1(v, 4), ::testing::ExitedWithCode(1), "^$");
}
