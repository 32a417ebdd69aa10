/* A host program that knows the library only by its header: it loads the module
 * given on the command line and filters random signals through random stable
 * direct-form filters (orders 0 to 8) and biquad cascades (1 to 6 sections)
 * with the filter objects and the low-level interface, real and complex, in
 * one block and in random block splits. Every output must lie within 2^-15 of
 * the peak output of its own double-precision reference filter.
 *   iir_host MODULE   exit 0 when every check holds, 2 otherwise */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "host.h"
#include "vantorel.h"

/* Builds each test case from one fixed random sequence: draws coefficients and signals, computes
   the expected output in double, then pushes the same input through the module's functions and
   compares. The generators and the references share one coefficient layout, numerator before
   denominator, with the leading denominator term not normalised to 1. The module's functions are
   reached through pointers cast to these types, so the compiler cannot check them against the
   module. Lookup misses, bad statuses and excessive errors add to one failure counter, which
   decides the exit code. */
typedef void(VANTOREL_CALL* InitFn)(int32_t, const float*, int32_t, IirState*);
typedef int32_t(VANTOREL_CALL* RealRunFn)(IirState*, const float*, float*, int32_t);
typedef int32_t(VANTOREL_CALL* ComplexRunFn)(IirState*, const ComplexFloat*, ComplexFloat*, int32_t);
typedef int32_t(VANTOREL_CALL* FreeFn)(IirState*);
typedef void(VANTOREL_CALL* TapInitFn)(int32_t, float*, int32_t, IirTapState*);
typedef void(VANTOREL_CALL* DlyInitFn)(const IirTapState*, float*, IirDelayState*);
typedef void(VANTOREL_CALL* KernelFn)(const IirTapState*, IirDelayState*, const float*, float*, int32_t);

/* Sizes the arrays, not the tests: the largest cases run are order 8 and 6 sections, needing 18
   and 36 of the 72 floats in taps. */
#define MAX_ORDER 12
#define LEN 500
#define TOLERANCE (1.0 / 32768)

static const double kPi = 3.14159265358979323846;
static int failures = 0;
static double worstError = 0;
static uint32_t rngState = 12345u;

/* The state must never be 0, since xorshift would then return 0 forever. Every draw comes from
   this one sequence, so adding or removing a draw changes all later filters, signals and block
   lengths. */
static uint32_t nextRandom(void) {
    rngState ^= rngState << 13;
    rngState ^= rngState >> 17;
    rngState ^= rngState << 5;
    return rngState;
}

/* The quotient lies strictly between 0 and 1; a draw of 0x80000000 with bounds -4 and 4 gives 0. */
static double uniform(double lo, double hi) { return lo + (hi - lo) * (nextRandom() / 4294967296.0); }

/* Multiplies p[0..n] (in z^-1) by 1 + c1 z^-1 + c2 z^-2. */
static void multiplyBy(double* p, int n, double c1, double c2) {
    int i;
    p[n + 1] = p[n + 2] = 0.0;
    /* Runs downwards so that p[i] is still the old coefficient when it is read. With p = {1, 0.5},
       n = 1, c1 = 2 and c2 = 3, the result is {1, 2.5, 4, 1.5}. */
    for (i = n; i >= 0; --i) {
        p[i + 2] += c2 * p[i];
        p[i + 1] += c1 * p[i];
    }
}

/* b0..bN, a0..aN of a stable filter: poles of radius at most 0.85, a0 not 1. */
static void randomDirect(int order, float* taps) {
    /* Starts as the constant polynomial 1. The spare entries leave room for multiplyBy, which
       writes p[n + 2] even when only one degree is added. */
    double a[MAX_ORDER + 3] = {1.0};
    double k = uniform(0.5, 2.0);
    int n = 0, i;
    for (; n + 2 <= order; n += 2) {
        double r = uniform(0.1, 0.85), theta = uniform(0.0, kPi);
        /* A conjugate pole pair at radius r and angle theta contributes 1 - 2r cos(theta) z^-1 +
           r^2 z^-2. */
        multiplyBy(a, n, -2.0 * r * cos(theta), r * r);
    }
    /* An odd order leaves one factor over, a real pole; order 3 is one pair plus this. */
    if (n < order) multiplyBy(a, n, -uniform(-0.85, 0.85), 0.0);
    for (i = 0; i <= order; ++i) taps[i] = (float)(k * uniform(-1.0, 1.0));
    /* a[0] is 1, so the stored a0 equals k. The b's carry the same factor, so k cancels in the
       response, but only if the filter divides by a0. */
    for (i = 0; i <= order; ++i) taps[order + 1 + i] = (float)(k * a[i]);
}

/* Six floats per section, b0 b1 b2 a0 a1 a2, poles of radius at most 0.9. */
static void randomCascade(int numQuads, float* taps) {
    int s;
    for (s = 0; s < numQuads; ++s) {
        double r = uniform(0.1, 0.9), theta = uniform(0.0, kPi), k = uniform(0.5, 2.0);
        float* c = taps + 6 * s;
        /* b0/a0 keeps a magnitude of about 0.5 to 1.5 with either sign, while b1 and b2 may come
           close to 0. */
        c[0] = (float)(k * (nextRandom() & 1 ? uniform(0.5, 1.5) : -uniform(0.5, 1.5)));
        c[1] = (float)(k * uniform(-1.0, 1.0));
        c[2] = (float)(k * uniform(-1.0, 1.0));
        c[3] = (float)k;
        /* For k = 2, r = 0.5 and theta = 0, the denominator is 2, -2, 0.5. */
        c[4] = (float)(k * -2.0 * r * cos(theta));
        c[5] = (float)(k * r * r);
    }
}

/* The difference equation a0 y[n] = sum bk x[n-k] - sum ai y[n-i], in double. */
static void referenceDirect(const float* taps, int order, const float* x, double* y, int len) {
    const float* a = taps + order + 1;
    int n, k;
    for (n = 0; n < len; ++n) {
        double acc = 0.0;
        /* The k <= n limits treat samples before the start as zero, so the filter under test must
           also start from a cleared history. */
        for (k = 0; k <= order && k <= n; ++k) acc += (double)taps[k] * x[n - k];
        for (k = 1; k <= order && k <= n; ++k) acc -= (double)a[k] * y[n - k];
        /* Dividing last applies a0 to both sums. Order 1 with b = {1, 0}, a = {2, -1} turns x =
           {4, 0} into y = {2, 1}. */
        y[n] = acc / a[0];
    }
}

/* Each section's difference equation in turn, in double. */
static void referenceCascade(const float* taps, int numQuads, const float* x, double* y, int len) {
    /* Holds the current section's input; len must not exceed LEN. */
    static double v[LEN];
    int n, s;
    for (n = 0; n < len; ++n) v[n] = x[n];
    for (s = 0; s < numQuads; ++s) {
        const float* c = taps + 6 * s;
        for (n = 0; n < len; ++n) {
            double acc = (double)c[0] * v[n];
            if (n >= 1) acc += (double)c[1] * v[n - 1] - (double)c[4] * y[n - 1];
            if (n >= 2) acc += (double)c[2] * v[n - 2] - (double)c[5] * y[n - 2];
            y[n] = acc / c[3];
        }
        /* Copied only after the whole pass, because the section still reads v[n - 1] and v[n - 2],
           its unfiltered input. */
        for (n = 0; n < len; ++n) v[n] = y[n];
    }
}

/* stride applies to y only; ref is always contiguous. */
static void expectClose(const char* what, int size, const float* y, int stride, const double* ref, int len) {
    double worst = 0.0, peak = 0.0;
    int n;
    for (n = 0; n < len; ++n) {
        double d = fabs(y[n * stride] - ref[n]);
        if (d > worst) worst = d;
        if (fabs(ref[n]) > peak) peak = fabs(ref[n]);
    }
    /* Scaled by the peak, not sample by sample, so outputs near zero are not held to a tiny bound:
       a peak of 8 allows an error of about 0.00024. An all-zero reference leaves the error
       absolute. */
    worst = peak > 0.0 ? worst / peak : worst;
    if (worst > worstError) worstError = worst;
    if (!(worst <= TOLERANCE)) {
        fprintf(stderr, "%s of size %d: relative error %g\n", what, size, worst);
        ++failures;
    }
}

/* The next block length of a split: 0 to 12, or the whole signal at once. */
static int nextBlock(int split, int left) {
    /* A draw of 0 makes an empty call, which must leave the filter's history unchanged; the
       caller's loop then simply draws again. */
    int n = split ? (int)(nextRandom() % 13) : left;
    return n < left ? n : left;
}

int main(int argc, char** argv) {
    static float taps[6 * MAX_ORDER], work[6 * MAX_ORDER], x[LEN], xi[LEN], y[LEN], delay[MAX_ORDER];
    static ComplexFloat cx[LEN], cy[LEN];
    static double ref[LEN], refIm[LEN];
    InitFn init[4];
    RealRunFn runReal;
    ComplexRunFn runComplex;
    FreeFn freeFn;
    TapInitFn tapInit, tapInitBq;
    DlyInitFn dlyInit;
    KernelFn kernel;
    Handle h;
    int variant, size, split, n, at;

    if (argc < 2 || !(h = openModule(argv[1]))) {
        fprintf(stderr, "cannot load the module\n");
        return 2;
    }
    /* The index is the variant number used in the loop below, so the order of these four matters. */
    init[0] = (InitFn)resolve(h, "zelsIirInit", 13, &failures);
    init[1] = (InitFn)resolve(h, "zelsIirInitBq", 14, &failures);
    init[2] = (InitFn)resolve(h, "zelcsIirInit", 4, &failures);
    init[3] = (InitFn)resolve(h, "zelcsIirInitBq", 5, &failures);
    runReal = (RealRunFn)resolve(h, "zelsbIir", 22, &failures);
    runComplex = (ComplexRunFn)resolve(h, "zelcsbIir", 6, &failures);
    freeFn = (FreeFn)resolve(h, "zelIirFree", 1, &failures);
    tapInit = (TapInitFn)resolve(h, "zelsIirlInit", 15, &failures);
    tapInitBq = (TapInitFn)resolve(h, "zelsIirlInitBq", 16, &failures);
    dlyInit = (DlyInitFn)resolve(h, "zelsIirlInitDlyl", 17, &failures);
    kernel = (KernelFn)resolve(h, "zelsbIirl", 23, &failures);
    /* Checked after all lookups, so one run reports every missing export. */
    if (failures) return 2;

    /* Variants 0-3: the filter objects (real/complex, direct/biquad); 4-5: the low-level interface. */
    for (variant = 0; variant < 6; ++variant) {
        const int biquad = variant % 2, complexSamples = variant == 2 || variant == 3;
        for (size = biquad ? 1 : 0; size <= (biquad ? 6 : 8); ++size) {
            /* Floats in use: order 3 takes 8 (b0..b3, a0..a3), two sections take 12. */
            const int count = biquad ? 6 * size : 2 * size + 2;
            for (split = 0; split < 2; ++split) {
                /* Each split gets a new filter and signal, so the two runs are each compared with
                   a reference, not with each other. */
                if (biquad)
                    randomCascade(size, taps);
                else
                    randomDirect(size, taps);
                for (n = 0; n < LEN; ++n) {
                    x[n] = (float)uniform(-4.0, 4.0);
                    xi[n] = (float)uniform(-4.0, 4.0);
                    cx[n].re = x[n];
                    cx[n].im = xi[n];
                }
                if (biquad) {
                    referenceCascade(taps, size, x, ref, LEN);
                    /* The coefficients are real, so the real and imaginary parts filter
                       independently and two real references cover the complex case. */
                    referenceCascade(taps, size, xi, refIm, LEN);
                } else {
                    referenceDirect(taps, size, x, ref, LEN);
                    referenceDirect(taps, size, xi, refIm, LEN);
                }
                if (variant < 4) {
                    IirState st;
                    memset(&st, 0, sizeof st);
                    init[variant](IirTypeDirect, taps, size, &st);
                    /* The same state goes through every call, so history must carry across block
                       boundaries for the output to match the unsplit reference. */
                    for (at = 0; at < LEN;) {
                        int len = nextBlock(split, LEN - at);
                        int32_t status = complexSamples ? runComplex(&st, cx + at, cy + at, len)
                                                        : runReal(&st, x + at, y + at, len);
                        if (status != StatusOk) ++failures;
                        at += len;
                    }
                    if (freeFn(&st) != StatusOk || st.marker != 0) ++failures;
                    if (complexSamples) {
                        /* Stride 2 relies on ComplexFloat being two adjacent floats. */
                        expectClose("complex object, real parts", size, &cy[0].re, 2, ref, LEN);
                        expectClose("complex object, imaginary parts", size, &cy[0].im, 2, refIm, LEN);
                    } else {
                        expectClose("real object", size, y, 1, ref, LEN);
                    }
                } else {
                    IirTapState tapSt;
                    IirDelayState dlySt;
                    /* The low-level initialisers take a non-const pointer, so they get a copy and
                       taps stays as drawn. */
                    memcpy(work, taps, sizeof(float) * count);
                    if (biquad)
                        tapInitBq(IirTypeDirect, work, size, &tapSt);
                    else
                        tapInit(IirTypeDirect, work, size, &tapSt);
                    /* Reads the tap state, so it must follow the tap initialiser. */
                    dlyInit(&tapSt, delay, &dlySt);
                    for (at = 0; at < LEN;) {
                        int len = nextBlock(split, LEN - at);
                        /* Returns no status; only the comparison below can reveal a failure here. */
                        kernel(&tapSt, &dlySt, x + at, y + at, len);
                        at += len;
                    }
                    expectClose("low-level filter", size, y, 1, ref, LEN);
                }
            }
        }
    }
    printf("iir_host: worst error %.3g of the peak output (bound %.3g), %d failures\n", worstError, TOLERANCE,
           failures);
    return failures ? 2 : 0;
}
