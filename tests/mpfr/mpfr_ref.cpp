// MPFR evaluations at rising precision until both ends of the error interval round to the
// same float (binary32 exponent range, subnormals included).
#include "mpfr_ref.h"

#include <mpfr.h>
#include <string.h>

namespace vantorel::test {

namespace {

uint32_t floatBits(float f) {
    uint32_t b;
    memcpy(&b, &f, 4);
    return b;
}

// The float nearest to v (any precision, exponent within MPFR's default range).
uint32_t nearestFloat(const mpfr_t v) {
    // The exponent range is global MPFR state, so it is saved here and put back below; the
    // evaluations in decide need the wide range.
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_t f;
    mpfr_init2(f, 24);
    // MPFR significands lie in [1/2, 1), so the smallest subnormal 2^-149 is 1/2 * 2^-148, and
    // floats just under 2^128 have exponent 128.
    mpfr_set_emin(-148);
    mpfr_set_emax(128);
    int inex = mpfr_set(f, v, MPFR_RNDN);
    // inex records which way the 24-bit rounding went. mpfr_subnormalize needs it to round again
    // to the fewer bits of a subnormal without a double-rounding error.
    inex = mpfr_check_range(f, inex, MPFR_RNDN);
    mpfr_subnormalize(f, inex, MPFR_RNDN);
    const float r = mpfr_get_flt(f, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    mpfr_clear(f);
    return floatBits(r);
}

// eval(out, prec) sets out to the value within 2^(2 - prec) relative; widens prec until the
// rounding is decided.
template <typename Eval>
uint32_t decide(Eval eval) {
    // A value exactly halfway between two floats would never be decided. The functions evaluated
    // here do not reach one: for nonzero arguments their results are irrational, and at zero they
    // are exact.
    for (mpfr_prec_t prec = 64;; prec *= 2) {
        mpfr_t v, lo, hi;
        // The callbacks reset v to prec bits, while lo and hi keep 8 more, so rounding the
        // interval ends is small against the margin.
        mpfr_inits2(prec + 8, v, lo, hi, (mpfr_ptr)0);
        eval(v, prec);
        uint32_t result = 0;
        bool done = false;
        if (mpfr_nan_p(v)) {
            result = 0xFFC00000u;
            done = true;
        } else if (mpfr_inf_p(v) || mpfr_zero_p(v)) {
            // Infinity must not reach the interval below, where inf - inf would give NaN.
            result = nearestFloat(v);
            done = true;
        } else {
            // lo first holds the margin, 2^-62 of v in the first round, so hi has to be computed
            // before lo is overwritten with the other end. Which end is the larger depends on v's
            // sign, but the comparison does not care.
            mpfr_mul_2si(lo, v, 2 - prec, MPFR_RNDN);
            mpfr_sub(hi, v, lo, MPFR_RNDN);
            mpfr_add(lo, v, lo, MPFR_RNDN);
            result = nearestFloat(lo);
            done = result == nearestFloat(hi);
        }
        mpfr_clears(v, lo, hi, (mpfr_ptr)0);
        if (done) return result;
    }
}

// fn must leave a nonzero value in v, as it is the divisor. With 200 bits, the cancellation in
// approx - v still leaves far more digits than the result needs.
template <typename Fn>
double relError(Fn fn, double approx) {
    mpfr_t v, d;
    mpfr_inits2(200, v, d, (mpfr_ptr)0);
    fn(v);
    mpfr_set_d(d, approx, MPFR_RNDN);
    mpfr_sub(d, d, v, MPFR_RNDN);
    mpfr_div(d, d, v, MPFR_RNDN);
    mpfr_abs(d, d, MPFR_RNDN);
    const double r = mpfr_get_d(d, MPFR_RNDN);
    mpfr_clears(v, d, (mpfr_ptr)0);
    return r;
}

}  // namespace

uint32_t mpfrSinBits(double x) {
    return decide([x](mpfr_t v, mpfr_prec_t prec) {
        mpfr_t a;
        // 53 bits hold a double exactly, so the only rounding is the one in mpfr_sin.
        mpfr_init2(a, 53);
        mpfr_set_d(a, x, MPFR_RNDN);
        // mpfr_set_prec discards v's old value, which is fine because the sine overwrites it.
        mpfr_set_prec(v, prec);
        mpfr_sin(v, a, MPFR_RNDN);
        mpfr_clear(a);
    });
}

uint32_t mpfrCosBits(double x) {
    return decide([x](mpfr_t v, mpfr_prec_t prec) {
        mpfr_t a;
        mpfr_init2(a, 53);
        mpfr_set_d(a, x, MPFR_RNDN);
        mpfr_set_prec(v, prec);
        mpfr_cos(v, a, MPFR_RNDN);
        mpfr_clear(a);
    });
}

uint32_t mpfrAtan2Bits(float y, float x) {
    return decide([y, x](mpfr_t v, mpfr_prec_t prec) {
        mpfr_t a, b;
        // 24 bits hold a float exactly, subnormals included.
        mpfr_inits2(24, a, b, (mpfr_ptr)0);
        mpfr_set_flt(a, y, MPFR_RNDN);
        mpfr_set_flt(b, x, MPFR_RNDN);
        mpfr_set_prec(v, prec);
        mpfr_atan2(v, a, b, MPFR_RNDN);
        mpfr_clears(a, b, (mpfr_ptr)0);
    });
}

namespace {

uint32_t trigTimes(float phase, float mag, bool sine) {
    return decide([phase, mag, sine](mpfr_t v, mpfr_prec_t prec) {
        mpfr_t p, m;
        mpfr_inits2(24, p, m, (mpfr_ptr)0);
        mpfr_set_flt(p, phase, MPFR_RNDN);
        mpfr_set_flt(m, mag, MPFR_RNDN);
        mpfr_set_prec(v, prec);
        if (sine)
            mpfr_sin(v, p, MPFR_RNDN);
        else
            mpfr_cos(v, p, MPFR_RNDN);
        // Widening v is exact and makes room for the product. The two roundings together stay well
        // under the 2^(2 - prec) that decide allows.
        mpfr_prec_round(v, prec + 8, MPFR_RNDN);
        mpfr_mul(v, v, m, MPFR_RNDN);  // one more rounding, at 2^-(prec + 8)
        mpfr_clears(p, m, (mpfr_ptr)0);
    });
}

}  // namespace

uint32_t mpfrCosTimesBits(float phase, float mag) { return trigTimes(phase, mag, false); }
uint32_t mpfrSinTimesBits(float phase, float mag) { return trigTimes(phase, mag, true); }

double mpfrSinRelError(double x, double approx) {
    return relError(
        [x](mpfr_t v) {
            // At 200 bits the double is stored exactly, and MPFR lets the same variable be input
            // and output.
            mpfr_set_d(v, x, MPFR_RNDN);
            mpfr_sin(v, v, MPFR_RNDN);
        },
        approx);
}

double mpfrCosRelError(double x, double approx) {
    return relError(
        [x](mpfr_t v) {
            mpfr_set_d(v, x, MPFR_RNDN);
            mpfr_cos(v, v, MPFR_RNDN);
        },
        approx);
}

double mpfrAtan2RelError(float y, float x, double approx) {
    return relError(
        [y, x](mpfr_t v) {
            mpfr_t a, b;
            mpfr_inits2(24, a, b, (mpfr_ptr)0);
            mpfr_set_flt(a, y, MPFR_RNDN);
            mpfr_set_flt(b, x, MPFR_RNDN);
            mpfr_atan2(v, a, b, MPFR_RNDN);
            mpfr_clears(a, b, (mpfr_ptr)0);
        },
        approx);
}

double mpfrSinOfFloatRelError(float phase, double approx) {
    return relError(
        [phase](mpfr_t v) {
            mpfr_set_flt(v, phase, MPFR_RNDN);
            mpfr_sin(v, v, MPFR_RNDN);
        },
        approx);
}

double mpfrCosOfFloatRelError(float phase, double approx) {
    return relError(
        [phase](mpfr_t v) {
            mpfr_set_flt(v, phase, MPFR_RNDN);
            mpfr_cos(v, v, MPFR_RNDN);
        },
        approx);
}

}  // namespace vantorel::test
