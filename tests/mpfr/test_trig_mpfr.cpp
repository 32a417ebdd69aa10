// The library's sine, cosine and arctangent against GNU MPFR: sine-table entries of every
// order, the fast paths' error bounds, the exact reduction of large phases, and both polar
// conversions on random, edge, huge and hard inputs (values next to a rounding boundary).
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <mpfr.h>

#include "buffers.h"
#include "core/memory.h"
#include "core/trig.h"
#include "fft/tables.h"
#include "mpfr_ref.h"
#include "vantorel.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kUlp = 0x1p-53;  // one unit of double rounding, relative

// Inputs whose rounding the fast paths leave open (found by `trig_exhaustive search`), and
// the two kinds of exact products next to a boundary: sin(p) m with p m a float midpoint,
// atan2 with y/x at a subnormal midpoint.
constexpr uint32_t kHardPolar[][2] = {
    {0x770d3882u, 0xbcccfb31u}, {0x5105da40u, 0x8a650000u}, {0x69388000u, 0xab335500u},
    {0x2951ca92u, 0xbccd1116u}, {0x687adaaau, 0xbc2f5926u}, {0x3e5b0000u, 0x890667c0u},
    {0x35577c00u, 0x100d5000u}, {0x2a07f213u, 0x3ec7da8du}, {0x32087dbcu, 0xbc3fd35au},
    {0x7352aa33u, 0x3e2349e6u}, {0x656513beu, 0x3df78ebau}, {0x18624f60u, 0x334c0000u},
    {0x216d0243u, 0x3c11f1f9u}, {0x7f4bb265u, 0xbd7dca0eu}, {0x5d22de47u, 0x3df9d185u},
    {0x3c102d00u, 0x9405c000u}, {0x1f616bccu, 0x3fcd7644u}, {0x7830d863u, 0xc10452a0u},
    {0x610d2e66u, 0x440708ecu}, {0x7664a469u, 0x41e06024u}, {0x19141933u, 0x421dd510u},
    {0x05391794u, 0x3f8dc62fu}, {0x5d65904cu, 0x3fba8689u}, {0x197ac14au, 0xc25e2a48u},
};
constexpr uint32_t kHardAtan2[][2] = {
    {0xa3317f70u, 0x3a6e1c11u}, {0x15471231u, 0x5a58b000u}, {0x531a6ca3u, 0x4624b4a4u},
    {0x17097fc7u, 0x0a12a74eu}, {0xe67656b0u, 0x6309d4a4u}, {0xca08af59u, 0x3d11c903u},
};

// Random floats of every finite pattern (both signs, subnormals included).
float anyFinite(std::mt19937& rng) { return fromBits(rng() & 0xFF7FFFFFu); }

// Edge values of a float: zeros, subnormals, the ends of the normal range, infinities,
// values around 1 and pi.
const std::vector<uint32_t>& edgeBits() {
    static const std::vector<uint32_t> v = [] {
        std::vector<uint32_t> e = {0x00000000u, 0x00000001u, 0x00000002u, 0x007FFFFFu, 0x00800000u,
                                   0x00800001u, 0x3F800000u, 0x3F7FFFFFu, 0x3F800001u, 0x40490FDBu,
                                   0x3FC90FDBu, 0x3F490FDBu, 0x3F490FDCu, 0x7F7FFFFFu, 0x7F7FFFFEu,
                                   0x7F000000u, 0x4B000000u, 0x7F800000u};
        const size_t n = e.size();
        for (size_t i = 0; i < n; ++i) e.push_back(e[i] | 0x80000000u);
        return e;
    }();
    return v;
}

bool isInf(uint32_t b) { return (b & 0x7FFFFFFFu) == 0x7F800000u; }

// The polar conversion of one element against MPFR.
void expectPolarMatches(uint32_t magBits, uint32_t phaseBits) {
    const float mag = fromBits(magBits), phase = fromBits(phaseBits);
    ComplexFloat z = {7.0f, 7.0f};
    zelcbPolarToCart(&mag, &phase, &z, 1);
    EXPECT_EQ(bits(z.re), mpfrCosTimesBits(phase, mag)) << std::hex << magBits << " at " << phaseBits;
    EXPECT_EQ(bits(z.im), mpfrSinTimesBits(phase, mag)) << std::hex << magBits << " at " << phaseBits;
}

// The phase of one element off the real axis against MPFR.
void expectPhaseMatches(uint32_t reBits, uint32_t imBits) {
    const ComplexFloat z = {fromBits(reBits), fromBits(imBits)};
    float mag = 7.0f, phase = 7.0f;
    zelcbCartToPolar(&z, &mag, &phase, 1);
    EXPECT_EQ(bits(phase), mpfrAtan2Bits(z.im, z.re)) << std::hex << reBits << ", " << imBits;
}

}  // namespace

TEST(SineTables, SampledEntriesOfEveryOrderAreTheFloatsNearestToTheirSineOrCosine) {
    // Orders up to 24 through the table builder itself; above it the entry formula of the
    // builder (the float nearest to sin or cos of i * step), which keeps memory small.
    std::mt19937 rng(29);
    for (int32_t n = 0; n <= 29; ++n) {
        const int64_t L = int64_t{1} << n, Q = L / 4, eighth = L / 8;
        const double step = kTwoPi / static_cast<double>(L);
        float* s = n <= 24 ? buildSineQuarterTable(n) : nullptr;
        ASSERT_TRUE(n > 24 || s != nullptr) << n;
        std::vector<int64_t> picks = {0, Q, eighth, eighth + 1, Q - 1, 1};
        for (int k = 0; k < 1500; ++k)
            picks.push_back(static_cast<int64_t>(rng() % static_cast<uint64_t>(Q + 1)));
        for (int64_t i : picks) {
            if (i < 0 || i > Q) continue;
            const bool sine = i <= eighth;
            const double x = static_cast<double>(sine ? i : Q - i) * step;
            const uint32_t got = s ? bits(s[i]) : sine ? sinRoundedBits(x) : cosRoundedBits(x);
            ASSERT_EQ(got, sine ? mpfrSinBits(x) : mpfrCosBits(x)) << "order " << n << " entry " << i;
        }
        libFree(s);
    }
}

TEST(SineTables, EntriesThatTakeTheAccuratePath) {
    // (order, entry) found by `trig_exhaustive tables`: their sine or cosine from the fast
    // path is too close to a float rounding boundary.
    const struct {
        int32_t order;
        int64_t entry;
    } rows[] = {
#include "hard_table_entries.inc"
    };
    for (const auto& row : rows) {
        const int64_t L = int64_t{1} << row.order, Q = L / 4;
        const bool sine = row.entry <= L / 8;
        const double x =
            static_cast<double>(sine ? row.entry : Q - row.entry) * (kTwoPi / static_cast<double>(L));
        const double fast = sine ? sinFast(x) : cosFast(x);
        const double e = fabs(fast) * kSinCosFastBound;
        EXPECT_NE(bits(static_cast<float>(fast - e)), bits(static_cast<float>(fast + e))) << row.order;
        EXPECT_EQ(sine ? sinRoundedBits(x) : cosRoundedBits(x), sine ? mpfrSinBits(x) : mpfrCosBits(x))
            << "order " << row.order << " entry " << row.entry;
    }
}

TEST(FastPaths, ErrorsStayWithinTheProvenBounds) {
    // sin and cos within 3 ulp on |x| <= 0.8, atan2 within 12: the rounding test allows
    // 16 and 32, so a bound that held only by luck would show here first.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> wide(0.0, 0.8);
    double worstSin = 0, worstCos = 0, worstAtan = 0;
    for (int k = 0; k < 30000; ++k) {
        double x = wide(rng);
        if (k % 3 == 0) x = ldexp(x, -static_cast<int>(rng() % 60));
        if (k % 2) x = -x;
        worstSin = std::max(worstSin, mpfrSinRelError(x, sinFast(x)));
        worstCos = std::max(worstCos, mpfrCosRelError(x, cosFast(x)));
        float y = anyFinite(rng), xf = anyFinite(rng);
        if (k % 4 == 0) y = xf * (1.0f + 0x1p-20f * static_cast<float>(rng() % 64));  // near the diagonal
        if (y == 0 || isinf(y)) continue;
        worstAtan = std::max(worstAtan, mpfrAtan2RelError(y, xf, atan2Fast(y, xf)));
    }
    EXPECT_LE(worstSin, 3 * kUlp);
    EXPECT_LE(worstCos, 3 * kUlp);
    EXPECT_LE(worstAtan, 12 * kUlp);
    EXPECT_LT(4 * kUlp, kSinCosFastBound);
    EXPECT_LT(12 * kUlp, kAtanFastBound);
}

TEST(FastPaths, SineAndCosineOfFloatPhasesStayWithinTheProvenBound) {
    // Phases of every size, the hardest remainders and the neighbours of k pi/16, where the
    // table's entry and the correction nearly cancel.
    std::mt19937 rng(8);
    std::vector<float> phases;
    for (int k = 0; k < 20000; ++k) phases.push_back(k % 2 ? anyFinite(rng) : fromBits(rng() % 0x44800000u));
    for (int k = 1; k < 5200; k += 7)
        for (int d = -2; d <= 2; ++d)
            phases.push_back(fromBits(bits(static_cast<float>(k * 0.19634954084936207)) + d));
    for (uint32_t b : {
#include "hard_phases.inc"
         })
        phases.push_back(fromBits(b));
    double worst = 0;
    for (float p : phases) {
        double s, c;
        sinCosFast(p, s, c);
        worst = std::max({worst, mpfrSinOfFloatRelError(p, s), mpfrCosOfFloatRelError(p, c)});
    }
    EXPECT_LE(worst, 8 * kUlp);
    EXPECT_LT(9 * kUlp, kPolarFastBound);
}

TEST(Reduction, RemaindersOfLargePhasesMatchMpfrToAHundredBits) {
    // Phases of every exponent from pi/4 to the largest float: quadrant and remainder of
    // |phase| mod pi/2 against MPFR's with 600-bit pi.
    std::mt19937 rng(11);
    mpfr_t pi2, p, q, r, got;
    mpfr_inits2(600, pi2, p, q, r, got, (mpfr_ptr)0);
    mpfr_const_pi(pi2, MPFR_RNDN);
    mpfr_div_2ui(pi2, pi2, 1, MPFR_RNDN);
    for (uint32_t exponent = 126; exponent <= 254; ++exponent) {
        for (int k = 0; k < 40; ++k) {
            const uint32_t b = (exponent << 23) | (rng() & 0x7FFFFFu);
            if (b <= 0x3F490FDBu) continue;
            const HalfPiRemainder red = reduceHalfPi(fromBits(b));
            mpfr_set_flt(p, fromBits(b), MPFR_RNDN);
            mpfr_div(q, p, pi2, MPFR_RNDN);
            mpfr_rint(q, q, MPFR_RNDN);
            mpfr_mul(r, q, pi2, MPFR_RNDN);
            mpfr_sub(r, p, r, MPFR_RNDN);
            mpfr_fmod_ui(q, q, 4, MPFR_RNDN);
            ASSERT_EQ(red.quadrant, static_cast<int>(mpfr_get_si(q, MPFR_RNDN))) << std::hex << b;
            mpfr_set_d(got, red.hi, MPFR_RNDN);
            mpfr_add_d(got, got, red.lo, MPFR_RNDN);
            mpfr_sub(got, got, r, MPFR_RNDN);
            mpfr_div(got, got, r, MPFR_RNDN);
            ASSERT_LT(fabs(mpfr_get_d(got, MPFR_RNDN)), 0x1p-100) << std::hex << b;
        }
    }
    mpfr_clears(pi2, p, q, r, got, (mpfr_ptr)0);
}

TEST(PolarToCart, RandomPhasesOfEverySizeMatchMpfr) {
    std::mt19937 rng(13);
    for (int k = 0; k < 6000; ++k) {
        const uint32_t mag = rng() & 0xFF7FFFFFu;
        // Phases within a few turns, then of any size up to the largest float.
        const uint32_t phase =
            k % 2 ? (rng() & 0x80000000u) | (0x38000000u + rng() % 0x8000000u) : rng() & 0xFF7FFFFFu;
        expectPolarMatches(mag, phase);
    }
}

TEST(PolarToCart, EdgeValuesMatchMpfr) {
    // Every pair of edge magnitudes and edge phases, infinite phases left out (they give the
    // default NaN, tested with the other NaN rules). Among them: magnitude -inf at phase
    // 3.4028235e38, whose signs once depended on the C library.
    for (uint32_t mag : edgeBits())
        for (uint32_t phase : edgeBits())
            if (!isInf(phase)) expectPolarMatches(mag, phase);
    const float mag = -INFINITY, phase = 3.4028235e38f;
    ComplexFloat z;
    zelcbPolarToCart(&mag, &phase, &z, 1);
    EXPECT_EQ(bits(z.re), 0xFF800000u);  // cos(3.4028235e38) > 0
    EXPECT_EQ(bits(z.im), 0x7F800000u);  // sin(3.4028235e38) < 0
}

TEST(PolarToCart, HardInputsMatchMpfr) {
    for (const auto& row : kHardPolar) {
        expectPolarMatches(row[0], row[1]);
        expectPolarMatches(row[0] ^ 0x80000000u, row[1] ^ 0x80000000u);
    }
}

TEST(PolarToCart, PhasesNearestToMultiplesOfHalfPiMatchMpfr) {
    // The floats nearest to k pi/2 for small k, and phases whose remainder is among the
    // smallest of all floats (from `trig_exhaustive phases`): the reduction's hardest inputs.
    std::vector<uint32_t> phases = {
#include "hard_phases.inc"
    };
    for (int k = 1; k <= 2000; ++k) {
        const float near = static_cast<float>(k * 1.5707963267948966);
        phases.push_back(bits(near));
        phases.push_back(bits(near) + 1);
        phases.push_back(bits(near) - 1);
    }
    for (uint32_t phase : phases)
        for (uint32_t mag : {0x3F800000u, 0x40400000u, 0x7F7FFFFFu, 0x00000001u}) {
            expectPolarMatches(mag, phase);
            expectPolarMatches(mag, phase ^ 0x80000000u);
        }
}

TEST(CartToPolar, RandomPhasesMatchMpfr) {
    std::mt19937 rng(17);
    for (int k = 0; k < 20000; ++k) {
        uint32_t re = rng() & 0xFF7FFFFFu, im = rng() & 0xFF7FFFFFu;
        if (k % 3 == 0) im = (re & 0x7F800000u) | (rng() & 0x807FFFFFu);  // parts of one size
        if ((im & 0x7FFFFFFFu) == 0) continue;
        expectPhaseMatches(re, im);
    }
}

TEST(CartToPolar, EdgeAndHardValuesMatchMpfr) {
    // Off the real axis every edge pair, infinities included (atan2(inf, -inf) = 3pi/4).
    for (uint32_t re : edgeBits())
        for (uint32_t im : edgeBits())
            if ((im & 0x7FFFFFFFu) != 0) expectPhaseMatches(re, im);
    for (const auto& row : kHardAtan2) {
        expectPhaseMatches(row[1], row[0]);
        expectPhaseMatches(row[1] ^ 0x80000000u, row[0]);
        expectPhaseMatches(row[1], row[0] ^ 0x80000000u);
    }
}
