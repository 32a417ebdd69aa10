// Cartesian to polar form and back: the rules on the real axis, long-double atan2, hypot,
// sin and cos references, round trips and untouched memory after the outputs.
#include <math.h>
#include <stdint.h>

#include <random>
#include <vector>

#include "buffers.h"
#include "recorder.h"
#include "vantorel.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Checks the conversion between complex floats and magnitude/phase arrays in both directions,
// mostly bit for bit. Expected patterns come from tables of special cases or from long-double
// functions rounded once to float, and inputs are drawn with fixed seeds so that a failure
// repeats. Rejected calls are seen through the recorded reports, which a test clears before each
// call it expects to fail. The round trip feeds the output of one direction into the other and is
// the one place where a tolerance replaces equality.
class Polar : public RecordingTest {};

constexpr uint32_t kPi = 0x40490FDBu;
// A quiet NaN with an empty payload. A NaN compares unequal even to itself, so the tests compare
// patterns, which also tells +0 from -0.
constexpr uint32_t kNaN = 0x7FC00000u;

// The cast goes straight from long double to float, so the reference is rounded once. A stop at
// double would round twice and could land on the neighbouring float.
uint32_t roundToFloat(long double v) { return bits(static_cast<float>(v)); }

// Random finite complex values with parts spread over [2^minExp2, 2^maxExp2], either sign.
std::vector<ComplexFloat> randomComplex(size_t n, uint32_t seed, int minExp2, int maxExp2) {
    // One draw supplies both parts: element i takes values 2i and 2i + 1, so z[1] is made of
    // values 2 and 3.
    const std::vector<float> parts = randomFloats(2 * n, seed, minExp2, maxExp2);
    std::vector<ComplexFloat> z(n);
    for (size_t i = 0; i < n; ++i) z[i] = {parts[2 * i], parts[2 * i + 1]};
    return z;
}

// Relies on a ComplexFloat being two adjacent floats, real part first. The buffer must therefore
// be made with twice as many floats as complex elements, as cart(2 * len, offset) is.
ComplexFloat* asComplex(GuardedBuffer& buf) { return reinterpret_cast<ComplexFloat*>(buf.data()); }

}  // namespace

TEST_F(Polar, ReportsTheFirstFailedCheckAndWritesNothing) {
    // These arrays serve every row and are not reset, so a write by a rejected call still shows in
    // the checks after the loop.
    ComplexFloat z[2] = {{1.0f, 2.0f}, {3.0f, 4.0f}};
    float m[2] = {7.0f, 7.0f}, p[2] = {7.0f, 7.0f};
    // A true flag passes a valid pointer. Most rows break several rules at once to fix the order
    // of the checks: length 0 with every pointer null must report the length, and length 2 with
    // every pointer null must report src in one direction and mag in the other.
    const struct {
        int32_t length;
        bool toPolar;
        bool src, mag, phase, dst;
        Report expected;
    } rows[] = {
        {0,
         true,
         false,
         false,
         false,
         false,
         {StatusBadArgument, "zelcbCartToPolar", "length<=0", "zelcvrts"}},
        {-1, true, true, true, true, true, {StatusBadArgument, "zelcbCartToPolar", "length<=0", "zelcvrts"}},
        {2, true, false, false, false, false, {StatusBadArgument, "zelcbCartToPolar", "src==0", "zelcvrts"}},
        {2, true, true, false, false, false, {StatusBadArgument, "zelcbCartToPolar", "mag==0", "zelcvrts"}},
        {2, true, true, true, false, false, {StatusBadArgument, "zelcbCartToPolar", "phase==0", "zelcvrts"}},
        {0,
         false,
         false,
         false,
         false,
         false,
         {StatusBadArgument, "zelcbPolarToCart", "length<=0", "zelcvrts"}},
        {2, false, false, false, false, false, {StatusBadArgument, "zelcbPolarToCart", "mag==0", "zelcvrts"}},
        {2,
         false,
         false,
         true,
         false,
         false,
         {StatusBadArgument, "zelcbPolarToCart", "phase==0", "zelcvrts"}},
        {2, false, false, true, true, false, {StatusBadArgument, "zelcbPolarToCart", "dst==0", "zelcvrts"}},
    };
    for (const auto& row : rows) {
        clearReports();
        if (row.toPolar)
            zelcbCartToPolar(row.src ? z : nullptr, row.mag ? m : nullptr, row.phase ? p : nullptr,
                             row.length);
        else
            zelcbPolarToCart(row.mag ? m : nullptr, row.phase ? p : nullptr, row.dst ? z : nullptr,
                             row.length);
        // Comparing the whole list also fails a call that goes on after its first failed check and
        // reports a second one.
        EXPECT_EQ(reports(), std::vector<Report>{row.expected});
    }
    EXPECT_EQ(bits(m[0]), bits(7.0f));
    EXPECT_EQ(bits(p[1]), bits(7.0f));
    EXPECT_EQ(bits(z[0].re), bits(1.0f));
    EXPECT_EQ(bits(z[1].im), bits(4.0f));
}

TEST_F(Polar, CartToPolarSpecialRules) {
    const uint32_t halfPi = roundToFloat(acosl(0.0L));
    // The axis rows are written out because atan2 has other rules there: atan2(-0, -2.5) is -pi,
    // while +pi is expected here. A NaN imaginary part counts as lying on the axis, so 5 with NaN
    // gives magnitude 5 and phase 0. The squares of 3e30 and 4e30, 9e60 and 1.6e61, exceed the
    // float range but fit a double.
    const struct {
        uint32_t re, im;
        uint32_t mag, phase;
    } rows[] = {
        {bits(3.0f), bits(4.0f), bits(5.0f), bits(0.92729521f)},
        {bits(-1.0f), 0x00000000u, bits(1.0f), kPi},
        {0x00000000u, bits(-2.0f), bits(2.0f), halfPi | 0x80000000u},
        // On the real axis: zero or NaN real parts give +0 twice, negative ones +pi.
        {0x80000000u, 0x00000000u, 0u, 0u},
        {0x00000000u, 0x80000000u, 0u, 0u},
        {kNaN, 0x00000000u, 0u, 0u},
        {0xFFC12345u, 0xFFC00000u, 0u, 0u},
        {bits(5.0f), kNaN, bits(5.0f), 0u},
        {bits(-5.0f), kNaN, bits(5.0f), kPi},
        {bits(-2.5f), 0x80000000u, bits(2.5f), kPi},
        {0xFF800000u, 0x80000000u, 0x7F800000u, kPi},
        {0x7F800000u, 0x00000000u, 0x7F800000u, 0u},
        {0x00000001u, 0x80000000u, 0x00000001u, 0u},
        // Off the axis a NaN real part is both results.
        {kNaN, bits(1.0f), kNaN, kNaN},
        {0x7F812345u, bits(-3.0f), 0x7FC12345u, 0x7FC12345u},
        // Squares in double: no overflow for the largest floats, no underflow for subnormals.
        {bits(3e30f), bits(4e30f), bits(5e30f), roundToFloat(atan2l(4e30f, 3e30f))},
        {0x7F7FFFFFu, 0x7F7FFFFFu, 0x7F800000u, roundToFloat(atanl(1.0L))},
        {0x00000003u, 0x00000004u, 0x00000005u, bits(0.92729521f)},
        {bits(-1.0f), 0x00000001u, bits(1.0f), kPi},
        {bits(1.0f), 0x7F800000u, 0x7F800000u, halfPi},
        {0xFF800000u, 0xFF800000u, 0x7F800000u, roundToFloat(-3 * atanl(1.0L))},
    };
    for (const auto& row : rows) {
        const ComplexFloat z = {fromBits(row.re), fromBits(row.im)};
        // Both outputs start at 7, which no row expects, so a result left unwritten fails.
        float mag = 7.0f, phase = 7.0f;
        zelcbCartToPolar(&z, &mag, &phase, 1);
        EXPECT_EQ(bits(mag), row.mag) << std::hex << row.re << ", " << row.im;
        EXPECT_EQ(bits(phase), row.phase) << std::hex << row.re << ", " << row.im;
    }
    // NaNs, infinities and an overflowing magnitude are ordinary input and output here, not errors
    // to report.
    EXPECT_TRUE(reports().empty());
}

TEST_F(Polar, PolarToCartGivenValues) {
    const uint32_t halfPi = roundToFloat(acosl(0.0L));
    // The float nearest pi/2 lies about 4.37e-8 above it, so its cosine is -4.37e-8 and magnitude
    // 2 gives the real part -8.74e-8. For a NaN result both parts must carry the same pattern,
    // with no sign taken from the cosine or sine.
    const struct {
        uint32_t mag, phase;
        uint32_t re, im;
    } rows[] = {
        // The cosine of the float nearest pi/2 is not zero.
        {bits(2.0f), halfPi, bits(-8.7422777e-08f), bits(2.0f)},
        {bits(2.0f), kPi, bits(-2.0f), bits(-1.7484555e-07f)},  // the float pi lies above pi
        {bits(3.0f), 0u, bits(3.0f), 0u},
        {bits(3.0f), 0x80000000u, bits(3.0f), 0x80000000u},
        {0u, bits(1.0f), 0u, 0u},
        {0x7F7FFFFFu, 0u, 0x7F7FFFFFu, 0u},
        // NaNs, one pattern on every build: the phase's payload (quieted) comes first, an
        // infinite phase gives the default NaN, then the magnitude's payload.
        {0x7FC00123u, bits(1.0f), 0x7FC00123u, 0x7FC00123u},
        {0xFF800123u, bits(-2.0f), 0xFFC00123u, 0xFFC00123u},
        {bits(2.0f), 0xFFC00456u, 0xFFC00456u, 0xFFC00456u},
        {0x7FC00123u, 0x7F800456u, 0x7FC00456u, 0x7FC00456u},
        {bits(1.0f), 0x7F800000u, 0xFFC00000u, 0xFFC00000u},
        {0x7FC00123u, 0xFF800000u, 0xFFC00000u, 0xFFC00000u},
        // An infinite magnitude at phase 0: cos 0 * inf = inf, sin 0 * inf is invalid.
        {0x7F800000u, 0u, 0x7F800000u, 0xFFC00000u},
    };
    for (const auto& row : rows) {
        const float mag = fromBits(row.mag), phase = fromBits(row.phase);
        ComplexFloat z = {7.0f, 7.0f};
        zelcbPolarToCart(&mag, &phase, &z, 1);
        EXPECT_EQ(bits(z.re), row.re) << std::hex << row.mag << " at " << row.phase;
        EXPECT_EQ(bits(z.im), row.im) << std::hex << row.mag << " at " << row.phase;
    }
}

TEST_F(Polar, BothDirectionsMatchLongDoubleReferencesAtEveryLengthAndOffset) {
    // The lower bound reaches into the subnormals, which begin below 2^-126. The upper one leaves
    // room for the magnitude, at most sqrt(2) times the larger part, below the float limit.
    const std::vector<ComplexFloat> z = randomComplex(64, 3, -140, 120);
    const std::vector<float> mags = randomFloats(64, 4, -100, 100);
    const std::vector<float> phases = randomFloats(64, 5, -8, 1);
    for (size_t offset = 0; offset < 4; ++offset) {
        for (size_t len = 1; len <= 64; ++len) {
            // The magnitude and phase buffers get offsets that add up to 3, so the two outputs of
            // one call do not share an offset.
            GuardedBuffer mag(len, offset), phase(len, 3 - offset), cart(2 * len, offset);
            zelcbCartToPolar(z.data(), mag.data(), phase.data(), static_cast<int32_t>(len));
            zelcbPolarToCart(mags.data(), phases.data(), asComplex(cart), static_cast<int32_t>(len));
            for (size_t i = 0; i < len; ++i) {
                // Widening a float to long double is exact, so the references start from the very
                // values the functions received.
                const long double re = z[i].re, im = z[i].im, m = mags[i], p = phases[i];
                ASSERT_EQ(bits(mag[i]), roundToFloat(hypotl(re, im))) << re << ", " << im;
                // atan2l can serve as the reference because the drawn parts are finite and
                // nonzero, which keeps the special rules of the real axis out of play.
                ASSERT_EQ(bits(phase[i]), roundToFloat(atan2l(im, re))) << re << ", " << im;
                ASSERT_EQ(bits(asComplex(cart)[i].re), roundToFloat(cosl(p) * m)) << m << " at " << p;
                ASSERT_EQ(bits(asComplex(cart)[i].im), roundToFloat(sinl(p) * m)) << m << " at " << p;
            }
            ASSERT_TRUE(mag.guardIntact() && phase.guardIntact() && cart.guardIntact())
                << len << "@" << offset;
        }
    }
}

TEST_F(Polar, MagnitudesAndPhasesOverTheWholeRange) {
    // The squares, their sum and the root in double round once to float, like hypot itself.
    const std::vector<ComplexFloat> z = randomComplex(20000, 5, -149, 127);
    std::vector<float> mag(z.size()), phase(z.size());
    zelcbCartToPolar(z.data(), mag.data(), phase.data(), static_cast<int32_t>(z.size()));
    for (size_t i = 0; i < z.size(); ++i) {
        const long double re = z[i].re, im = z[i].im;
        ASSERT_EQ(bits(mag[i]), roundToFloat(hypotl(re, im))) << re << ", " << im;
        ASSERT_EQ(bits(phase[i]), roundToFloat(atan2l(im, re))) << re << ", " << im;
    }
}

TEST_F(Polar, RoundTripsWithinAFewUnitsOfTheMagnitude) {
    const std::vector<ComplexFloat> z = randomComplex(5000, 6, -60, 60);
    std::vector<float> mag(z.size()), phase(z.size());
    std::vector<ComplexFloat> back(z.size());
    zelcbCartToPolar(z.data(), mag.data(), phase.data(), static_cast<int32_t>(z.size()));
    zelcbPolarToCart(mag.data(), phase.data(), back.data(), static_cast<int32_t>(z.size()));
    // The bound is relative to the magnitude, not to each part, since a small part can be lost
    // altogether. With re = 2^-60 and im = 2^60 the phase rounds to the float nearest pi/2, and
    // the real part comes back as about -4.37e-8 * 2^60, an error of 0.73 units. A phase between 2
    // and pi is rounded by up to 2^-23, which alone moves the point by two units.
    for (size_t i = 0; i < z.size(); ++i) {
        // Each part comes back within 3 units of float rounding of the magnitude.
        const long double unit = ldexpl(hypotl(z[i].re, z[i].im), -24);
        EXPECT_LE(fabsl(static_cast<long double>(back[i].re) - z[i].re), 3 * unit)
            << z[i].re << ", " << z[i].im;
        EXPECT_LE(fabsl(static_cast<long double>(back[i].im) - z[i].im), 3 * unit)
            << z[i].re << ", " << z[i].im;
    }
}
