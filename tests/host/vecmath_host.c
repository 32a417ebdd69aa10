/* A host program that knows the library only through its header: it loads the module
 * given on the command line and checks square root, logarithm and polar conversion on
 * random vectors of every length from 1 to 64 and on special values, against its own
 * long-double references, and that the logarithm leaves the host's floating-point
 * control as it was.
 *   vecmath_host MODULE   exit 0 when every check holds, 2 otherwise */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "host.h"
#include "vantorel.h"

/* The checks reach the library through these pointer types alone, and main fills all four pointers
   before any check runs. Each check builds its inputs, calls the library once per vector, and then
   hands bit patterns, not floats, to expectExact or expectNear, which share the counters that main
   prints and turns into the exit code. Which of the two applies depends on an element's place:
   full groups of three or pairs are approximate, and leftover elements must match bit for bit. */
typedef void(VANTOREL_CALL* SqrtFn)(float*, int32_t);
typedef void(VANTOREL_CALL* LnFn)(const float*, float*, int32_t);
typedef void(VANTOREL_CALL* ToPolarFn)(const ComplexFloat*, float*, float*, int32_t);
typedef void(VANTOREL_CALL* ToCartFn)(const float*, const float*, ComplexFloat*, int32_t);

static SqrtFn sqrtFn;
static LnFn lnFn;
static ToPolarFn toPolarFn;
static ToCartFn toCartFn;

static int failures = 0;
static long checked = 0;
/* Raised by expectNear alone, before its pass test, so it also records distances that fail. */
static long worstUlps = 0;

/* The reference stays in long double until this one narrowing to float. */
static uint32_t rounded(long double v) { return bitsOf((float)v); }

/* Infinity is exactly 0x7F800000 once the sign is masked off, so anything larger has a nonzero
   fraction and is a NaN of either sign. */
static int isNaN(uint32_t p) { return (p & 0x7FFFFFFFu) > 0x7F800000u; }

/* Units in the last place between two non-NaN patterns, across zero too. */
static long ulps(uint32_t a, uint32_t b) {
    /* Sign and magnitude become one ordered integer scale on which both zeros are 0. For example
       0x80000001 maps to -1 and 0x00000001 to 1, a distance of 2. */
    long la = (a & 0x80000000u) ? -(long)(a & 0x7FFFFFFFu) : (long)a;
    long lb = (b & 0x80000000u) ? -(long)(b & 0x7FFFFFFFu) : (long)b;
    return la > lb ? la - lb : lb - la;
}

/* Printing stops after 20 failures but counting goes on, so the exit code and the final total
   still see every one. */
static void fail(const char* what, int len, int i, uint32_t in, uint32_t got, uint32_t want) {
    if (failures < 20)
        fprintf(stderr, "%s len %d [%d] of 0x%08lX: 0x%08lX, expected 0x%08lX\n", what, len, i,
                (unsigned long)in, (unsigned long)got, (unsigned long)want);
    ++failures;
}

/* Compares patterns, so -0 differs from +0 and two NaNs with different payloads differ as well. */
static void expectExact(const char* what, int len, int i, uint32_t in, uint32_t got, uint32_t want) {
    ++checked;
    if (got != want) fail(what, len, i, in, got, want);
}

/* Allows a distance of 1. Unlike expectExact it accepts -0 for +0, whose distance is 0. */
static void expectNear(const char* what, int len, int i, uint32_t in, uint32_t got, uint32_t want) {
    long d;
    ++checked;
    /* Two NaNs agree whatever their payload, and a NaN on one side only is a failure. Returning
       here keeps NaNs out of ulps, which has no meaning for them. */
    if (isNaN(got) || isNaN(want)) {
        if (isNaN(got) != isNaN(want)) fail(what, len, i, in, got, want);
        return;
    }
    d = ulps(got, want);
    if (d > worstUlps) worstUlps = d;
    if (d > 1) fail(what, len, i, in, got, want);
}

/* The state must not start at zero, because the shifts and exclusive-ors would then return zero
   forever. The seed is fixed, so adding or reordering draws changes the inputs of every later
   check. */
static uint32_t state = 0x12345678u;
static uint32_t nextRandom(void) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

/* Edges of the IEEE 754 single format: both zeros, the ends of the subnormal range, the smallest
   normal, the largest finite value, infinities, and quiet and signalling NaNs. */
static const uint32_t specials[] = {0x00000000u, 0x80000000u, 0x00000001u, 0x007FFFFFu, 0x00800000u,
                                    0x3F800000u, 0xBF800000u, 0x7F7FFFFFu, 0x7F800000u, 0xFF800000u,
                                    0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0xFFA12345u, 0x40490FDBu};

/* A random pattern, one in four a special one. */
static uint32_t randomPattern(void) {
    uint32_t r = nextRandom();
    /* The low two bits decide whether to take a special, and the index comes from bits 8 and up,
       so the two choices don't share bits. */
    if (r % 4 == 0) return specials[(r >> 8) % (sizeof specials / sizeof specials[0])];
    return nextRandom();
}

/* A random finite float with magnitude in [2^lo, 2^(hi+1)) and either sign. */
static float randomFloat(int lo, int hi) {
    /* 23 random fraction bits over 2^23 give a value in [1, 2) that a normal float holds exactly. */
    long double m = 1.0L + (nextRandom() & 0x7FFFFFu) / 8388608.0L;
    /* Both ends are included: -10 and 1 give 12 possible exponents. */
    int e = lo + (int)(nextRandom() % (uint32_t)(hi - lo + 1));
    /* Near 2^-149 the result is subnormal and the conversion rounds: 1.5 * 2^-149 becomes 2^-148
       under round-to-nearest. */
    float f = (float)ldexpl(m, e);
    return (nextRandom() & 1) ? -f : f;
}

/* A pattern read with an implicit leading one and its exponent field taken as is, 255 as
 * `exponentOf255`: what the group and pair approximations decompose. */
static long double withImplicitOne(uint32_t x, int exponentOf255) {
    /* The mask drops the sign bit, so the result is positive for every pattern. */
    int e = (int)((x >> 23) & 0xFF);
    long double m = 1.0L + (x & 0x7FFFFFu) / 8388608.0L;
    /* An exponent field of 0 still gets the leading one, so pattern 0 would give 2^-127, not 0.
       Callers must handle zero themselves. */
    return ldexpl(m, e == 255 ? exponentOf255 : e - 127);
}

static void checkSqrt(int len) {
    float v[64];
    uint32_t in[64];
    /* For len 8 this is 6: elements 0 to 5 form two groups, and 6 and 7 are computed alone. */
    int i, groupsEnd = len - len % 3;
    for (i = 0; i < len; ++i) {
        in[i] = randomPattern() & 0x7FFFFFFFu; /* a sign bit would end this process */
        v[i] = floatOf(in[i]);
    }
    /* The root is taken in place, so the inputs survive only in `in`. */
    sqrtFn(v, len);
    for (i = 0; i < len; ++i) {
        uint32_t got = bitsOf(v[i]);
        /* In a group, infinity is read as 2^128 and its root is 2^64, pattern 0x5F800000; NaNs
           likewise get a finite reference. Alone, infinity stays infinity and a NaN returns with
           its quiet bit set. */
        if (i < groupsEnd)
            expectNear("zelsbSqrt1 group", len, i, in[i], got,
                       in[i] == 0 ? 0u : rounded(sqrtl(withImplicitOne(in[i], 128))));
        else
            expectExact("zelsbSqrt1 alone", len, i, in[i], got,
                        isNaN(in[i]) ? (in[i] | 0x00400000u) : rounded(sqrtl(floatOf(in[i]))));
    }
}

/* The order of the tests matters. Zero comes before the sign test so that -0 gives minus infinity,
   and NaN comes before it so that a negative NaN keeps its payload: 0xFFA12345 gives 0xFFE12345. */
static uint32_t lnAloneReference(uint32_t x) {
    if ((x & 0x7FFFFFFFu) == 0) return 0xFF800000u;
    if (isNaN(x)) return x | 0x00400000u;
    if (x & 0x80000000u) return 0xFFC00000u;
    return rounded(logl(floatOf(x)));
}

static void checkLn(int len) {
    float src[64] = {0}, dst[64];
    /* For len 7 this is 6, leaving element 6 to the lone rule. */
    int i, pairsEnd = len - len % 2;
    for (i = 0; i < len; ++i) src[i] = floatOf(randomPattern());
    lnFn(src, dst, len);
    for (i = 0; i < len; ++i) {
        uint32_t x = bitsOf(src[i]), got = bitsOf(dst[i]);
        /* The same input can have two right answers. In a pair any set sign bit, even that of -0
           or a NaN, gives 0xFFC00000, while -0 alone gives minus infinity. Subnormals use their
           true value here, unlike in checkSqrt; only exponent field 255 is reread, as 2^1024 for
           infinity. */
        if (i >= pairsEnd)
            expectExact("zelsbLn2 alone", len, i, x, got, lnAloneReference(x));
        else if (x & 0x80000000u)
            expectExact("zelsbLn2 pair", len, i, x, got, 0xFFC00000u);
        else if (x == 0)
            expectExact("zelsbLn2 pair", len, i, x, got, 0xFF800000u);
        else
            expectNear("zelsbLn2 pair", len, i, x, got,
                       rounded(logl((x >> 23) == 0xFF ? withImplicitOne(x, 1024) : floatOf(x))));
    }
}

static void checkPolar(int len) {
    ComplexFloat z[64] = {{0}}, back[64];
    float mag[64], phase[64], m[64] = {0}, p[64] = {0};
    int i;
    for (i = 0; i < len; ++i) {
        z[i].re = randomFloat(-149, 127);
        z[i].im = randomFloat(-149, 127);
        /* Magnitudes stay below 2^61, so the products with sine and cosine cannot overflow a
           float; phases stay below 4 in absolute value. */
        m[i] = randomFloat(-60, 60);
        p[i] = randomFloat(-10, 1);
    }
    toPolarFn(z, mag, phase, len);
    toCartFn(m, p, back, len);
    for (i = 0; i < len; ++i) {
        long double re = z[i].re, im = z[i].im;
        /* A failure line has room for one input only, so it shows the real part here and the phase
           in the reverse direction. */
        expectNear("zelcbCartToPolar mag", len, i, bitsOf(z[i].re), bitsOf(mag[i]), rounded(hypotl(re, im)));
        expectNear("zelcbCartToPolar phase", len, i, bitsOf(z[i].re), bitsOf(phase[i]),
                   rounded(atan2l(im, re)));
        expectNear("zelcbPolarToCart re", len, i, bitsOf(p[i]), bitsOf(back[i].re),
                   rounded(cosl(p[i]) * (long double)m[i]));
        expectNear("zelcbPolarToCart im", len, i, bitsOf(p[i]), bitsOf(back[i].im),
                   rounded(sinl(p[i]) * (long double)m[i]));
    }
}

/* The patterns fixed for given inputs. */
static void checkGivenValues(void) {
    /* Both tables share this type, and `v` and `d` below hold 5 elements too, so a longer case
       means enlarging all of them. These compare exactly even for groups: the root of 0x40C00000
       must be 0x401CC470 in a group and 0x401CC471 alone. */
    static const struct {
        int len;
        uint32_t in[5];
        uint32_t out[5];
    } roots[] =
        {
            {3, {0x40800000u, 0x41100000u, 0x40000000u}, {0x40000000u, 0x40400000u, 0x3FB504F3u}},
            {3, {0x40C00000u, 0x40C00000u, 0x40C00000u}, {0x401CC470u, 0x401CC470u, 0x401CC470u}},
            {1, {0x40C00000u}, {0x401CC471u}},
            {5,
             {0x7F800000u, 0x00000000u, 0x3E800000u, 0x7F800000u, 0x00000000u},
             {0x5F800000u, 0x00000000u, 0x3F000000u, 0x7F800000u, 0x00000000u}},
        },
      logs[] = {
          {2, {0x3F800000u, 0x40000000u}, {0x00000000u, 0x3F317218u}},
          {2, {0x41200000u, 0x3F000000u}, {0x40135D8Eu, 0xBF317218u}},
          {2, {0x00000000u, 0xBF800000u}, {0xFF800000u, 0xFFC00000u}},
          {2, {0x80000000u, 0x3F800000u}, {0xFFC00000u, 0x00000000u}},
          {1, {0x80000000u}, {0xFF800000u}},
          {2, {0x7F800000u, 0x3F800000u}, {0x44317218u, 0x00000000u}},
          {1, {0x7F800000u}, {0x7F800000u}},
          {3, {0x00000001u, 0x00000001u, 0x00000001u}, {0xC2CE8ED0u, 0xC2CE8ED0u, 0xC2CE8ED0u}},
      };
    /* (re, im) -> (mag, phase) */
    static const uint32_t polar[][4] = {
        {0x40400000u, 0x40800000u, 0x40A00000u, 0x3F6D6338u},
        {0xBF800000u, 0x00000000u, 0x3F800000u, 0x40490FDBu},
        {0x00000000u, 0xC0000000u, 0x40000000u, 0xBFC90FDBu},
        {0x80000000u, 0x00000000u, 0x00000000u, 0x00000000u},
        {0x7FC00000u, 0x00000000u, 0x00000000u, 0x00000000u},
        {0x40A00000u, 0x7FC00000u, 0x40A00000u, 0x00000000u},
        {0xC0A00000u, 0x7FC00000u, 0x40A00000u, 0x40490FDBu},
        {0xC0200000u, 0x80000000u, 0x40200000u, 0x40490FDBu},
    };
    float v[5], d[5], mag, phase;
    ComplexFloat z;
    unsigned r;
    int i;
    for (r = 0; r < sizeof roots / sizeof roots[0]; ++r) {
        for (i = 0; i < roots[r].len; ++i) v[i] = floatOf(roots[r].in[i]);
        sqrtFn(v, roots[r].len);
        for (i = 0; i < roots[r].len; ++i)
            expectExact("zelsbSqrt1 given", roots[r].len, i, roots[r].in[i], bitsOf(v[i]), roots[r].out[i]);
    }
    for (r = 0; r < sizeof logs / sizeof logs[0]; ++r) {
        for (i = 0; i < logs[r].len; ++i) v[i] = floatOf(logs[r].in[i]);
        lnFn(v, d, logs[r].len);
        for (i = 0; i < logs[r].len; ++i)
            expectExact("zelsbLn2 given", logs[r].len, i, logs[r].in[i], bitsOf(d[i]), logs[r].out[i]);
    }
    for (r = 0; r < sizeof polar / sizeof polar[0]; ++r) {
        z.re = floatOf(polar[r][0]);
        z.im = floatOf(polar[r][1]);
        toPolarFn(&z, &mag, &phase, 1);
        expectExact("zelcbCartToPolar given mag", 1, (int)r, polar[r][0], bitsOf(mag), polar[r][2]);
        expectExact("zelcbCartToPolar given phase", 1, (int)r, polar[r][0], bitsOf(phase), polar[r][3]);
    }
    /* The float nearest pi/2 lies slightly above it, so the expected real part is a tiny negative
       number, not zero. */
    mag = 2.0f;
    phase = floatOf(0x3FC90FDBu);
    toCartFn(&mag, &phase, &z, 1);
    expectExact("zelcbPolarToCart given re", 1, 0, 0x3FC90FDBu, bitsOf(z.re), 0xB3BBBD2Eu);
    expectExact("zelcbPolarToCart given im", 1, 0, 0x3FC90FDBu, bitsOf(z.im), 0x40000000u);
}

/* The host's floating-point control: rounding toward zero, flush-to-zero and
 * denormals-are-zero, invalid unmasked; on 32-bit x86 also the x87 unit rounding toward
 * zero at single precision. The logarithm must compute as under the default control and
 * hand this one back unchanged. */
#if defined(__x86_64__) || defined(__i386__)
static void checkFloatingPointControl(void) {
    /* Works out to 0xFF40. The sticky exception flags are clear in it, so a flag left behind by
       the logarithm shows up in the comparison below. */
    const uint32_t odd = 0x6000u | 0x8000u | 0x0040u | (0x1F80u & ~0x0080u);
    float src[64], want[64], got[64];
    uint32_t callerCsr, afterCsr;
    int i;
#if defined(__i386__)
    const uint16_t oddCw = 0x0C7Eu;
    uint16_t callerCw, afterCw;
#endif
    /* Every eighth input is drawn from the subnormal range, where flushing to zero would change
       the result. */
    for (i = 0; i < 64; ++i) src[i] = floatOf(i % 8 == 0 ? (nextRandom() & 0x007FFFFFu) : randomPattern());
    /* The wanted results come from the same function under the control in force before the change.
       63 elements make 31 pairs and one lone element, so both paths run. */
    lnFn(src, want, 63);
    callerCsr = _mm_getcsr();
#if defined(__i386__)
    __asm__ __volatile__("fnstcw %0" : "=m"(callerCw));
    __asm__ __volatile__("fldcw %0" : : "m"(oddCw));
#endif
    /* Set last and read back straight after the call, then restored before any comparison or
       printing runs under the altered control. */
    _mm_setcsr(odd);
    lnFn(src, got, 63);
    afterCsr = _mm_getcsr();
    _mm_setcsr(callerCsr);
#if defined(__i386__)
    __asm__ __volatile__("fnstcw %0" : "=m"(afterCw));
    __asm__ __volatile__("fldcw %0" : : "m"(callerCw));
    expectExact("x87 control word after zelsbLn2", 63, 0, oddCw, afterCw, oddCw);
#endif
    expectExact("MXCSR after zelsbLn2", 63, 0, odd, afterCsr, odd);
    for (i = 0; i < 63; ++i)
        expectExact("zelsbLn2 under the host's control", 63, i, bitsOf(src[i]), bitsOf(got[i]),
                    bitsOf(want[i]));
}
#elif defined(__aarch64__)
/* arm64: rounding toward zero with flush-to-zero in the control register. */
static void checkFloatingPointControl(void) {
    /* Both fields lie in the low 32 bits, so the narrowing casts below keep all of this value, but
       they compare only the low half of what is read back. */
    const uint64_t odd = (3u << 22) | (1u << 24);
    float src[64], want[64], got[64];
    uint64_t callerCr, afterCr;
    int i;
    for (i = 0; i < 64; ++i) src[i] = floatOf(i % 8 == 0 ? (nextRandom() & 0x007FFFFFu) : randomPattern());
    lnFn(src, want, 63);
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(callerCr));
    __asm__ __volatile__("msr fpcr, %0" : : "r"(odd));
    lnFn(src, got, 63);
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(afterCr));
    __asm__ __volatile__("msr fpcr, %0" : : "r"(callerCr));
    expectExact("FPCR after zelsbLn2", 63, 0, (uint32_t)odd, (uint32_t)afterCr, (uint32_t)odd);
    for (i = 0; i < 63; ++i)
        expectExact("zelsbLn2 under the host's control", 63, i, bitsOf(src[i]), bitsOf(got[i]),
                    bitsOf(want[i]));
}
#endif

int main(int argc, char** argv) {
    Handle h;
    int len, round;
    if (argc < 2) {
        fprintf(stderr, "usage: vecmath_host MODULE\n");
        return 2;
    }
    h = openModule(argv[1]);
    if (!h) {
        fprintf(stderr, "cannot load %s\n", argv[1]);
        return 2;
    }
    /* The ordinals are checked on Windows only. All four lookups run before the test of
       `failures`, so one run reports every missing export and no null pointer is called. */
    sqrtFn = (SqrtFn)resolve(h, "zelsbSqrt1", 26, &failures);
    lnFn = (LnFn)resolve(h, "zelsbLn2", 24, &failures);
    toPolarFn = (ToPolarFn)resolve(h, "zelcbCartToPolar", 2, &failures);
    toCartFn = (ToCartFn)resolve(h, "zelcbPolarToCart", 3, &failures);
    if (failures) return 2;

    checkGivenValues();
    /* One round covers 1 + 2 + ... + 64 = 2080 elements per function, and new random values are
       drawn each time. */
    for (round = 0; round < 20; ++round) {
        for (len = 1; len <= 64; ++len) {
            checkSqrt(len);
            checkLn(len);
            checkPolar(len);
        }
    }
#if defined(__x86_64__) || defined(__i386__) || defined(__aarch64__)
    checkFloatingPointControl();
#endif
    printf("vecmath_host: %ld results checked, %d failures, worst approximate result %ld ulp\n", checked,
           failures, worstUlps);
    return failures ? 2 : 0;
}
