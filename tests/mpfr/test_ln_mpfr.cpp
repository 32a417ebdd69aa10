// The lone-element logarithm of zelsbLn2 against GNU MPFR's correctly rounded ln: the inputs
// whose plain double value lies too near a float rounding boundary to decide it (every such
// positive float, found by a scan of all of them), alone and as the odd last element, and
// random positive floats of every exponent. The whole range is the long run of
// scripts/ln-alone-mpfr.sh.
#include <stdint.h>
#include <string.h>

#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <mpfr.h>

#include "vantorel.h"

namespace {

constexpr uint32_t kHardInputs[] = {
#include "hard_ln_inputs.inc"
};

uint32_t mpfrLnBits(uint32_t X) {
    float x;
    memcpy(&x, &X, sizeof x);
    mpfr_t v, r;
    mpfr_init2(v, 24);
    mpfr_init2(r, 24);
    mpfr_set_flt(v, x, MPFR_RNDN);
    mpfr_log(r, v, MPFR_RNDN);
    const float want = mpfr_get_flt(r, MPFR_RNDN);
    mpfr_clear(v);
    mpfr_clear(r);
    uint32_t bits;
    memcpy(&bits, &want, sizeof bits);
    return bits;
}

uint32_t lnAloneBits(uint32_t X, int32_t len) {
    // The element under test is the last, odd one of the call.
    std::vector<float> src(static_cast<size_t>(len), 2.0f), dst(static_cast<size_t>(len));
    memcpy(&src.back(), &X, sizeof X);
    zelsbLn2(src.data(), dst.data(), len);
    uint32_t bits;
    memcpy(&bits, &dst.back(), sizeof bits);
    return bits;
}

TEST(LoneLogarithm, InputsNextToARoundingBoundaryMatchMpfr) {
    ASSERT_GT(sizeof kHardInputs / sizeof kHardInputs[0], 600u);
    for (const uint32_t X : kHardInputs) {
        const uint32_t want = mpfrLnBits(X);
        EXPECT_EQ(lnAloneBits(X, 1), want) << std::hex << X;
        EXPECT_EQ(lnAloneBits(X, 3), want) << std::hex << X;
    }
}

TEST(LoneLogarithm, RandomPositiveFloatsOfEveryExponentMatchMpfr) {
    std::mt19937 rng(7);
    for (uint32_t exponent = 0; exponent < 255; ++exponent)
        for (int i = 0; i < 400; ++i) {
            const uint32_t X = (exponent << 23) | (rng() & 0x7FFFFFu);
            if (X == 0) continue;
            EXPECT_EQ(lnAloneBits(X, 1), mpfrLnBits(X)) << std::hex << X;
        }
}

}  // namespace
