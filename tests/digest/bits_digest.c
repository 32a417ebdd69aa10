/* Runs every exported function on fixed pseudo-random inputs and prints one FNV-1a
 * hash of the output bits per case. The Linux and the Windows builds must print the
 * same lines, and with --nan-class the WebAssembly build too: scripts/test-all.sh
 * compares them. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vantorel.h"

/* 4096 + 3, so block loops leave a remainder: three elements after steps of four or sixteen, one
   after the pairs of zelsbLn2 and one after the groups of three of zelsbSqrt1. */
enum { kLen = 4099 };

/* The one generator state behind all inputs. It must not be zero, as the shifts and xors in next
   would then return zero forever. Since the cases draw from it in turn, adding, removing or moving
   a draw changes the inputs, and so the hashes, of the cases after it. */
static uint32_t state = 0x9E3779B9u;

static uint32_t next(void) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

/* Copies the pattern through memcpy, since reading an integer through a float pointer would break
   C's aliasing rules. */
static float fromBits(uint32_t b) {
    float f;
    memcpy(&f, &b, 4);
    return f;
}

/* A sample in [-0.5, 0.5). */
static float sample(void) { return fromBits((next() >> 9) | 0x3F800000u) - 1.5f; }

static void fillSamples(float* v, int n) {
    int i;
    for (i = 0; i < n; ++i) v[i] = sample();
}

/* The bits set in clear are forced to zero: 0x80000000 yields no negative values, while 0 lets
   through every pattern, infinities and NaNs included. */
static void fillPatterns(float* v, int n, uint32_t clear) {
    int i;
    for (i = 0; i < n; ++i) v[i] = fromBits(next() & ~clear);
}

/* Set by --nan-class: every NaN output is hashed as one pattern, so that builds whose NaN
 * results may differ in sign and payload (WebAssembly) compare every other bit exactly. */
static int nanClass = 0;

/* The hash takes the bytes in memory order, so equal lines need builds of the same byte order. The
   size must be a multiple of four, because whole words are read and a shorter tail would be
   overrun. */
static void report(const char* name, const void* data, size_t bytes) {
    const unsigned char* p = (const unsigned char*)data;
    uint64_t h = 1469598103934665603ull;
    size_t i, j;
    for (i = 0; i < bytes; i += 4) {
        uint32_t word;
        unsigned char canonical[4];
        const unsigned char* w = p + i;
        memcpy(&word, w, 4);
        /* With the sign masked off, a pattern above that of infinity is a NaN: 0xFFC00001 gives
           0x7FC00001 and is hashed as 0x7FC00000, while 0xFF800000, an infinity, is hashed as it
           is. */
        if (nanClass && (word & 0x7FFFFFFFu) > 0x7F800000u) {
            word = 0x7FC00000u;
            memcpy(canonical, &word, 4);
            w = canonical;
        }
        for (j = 0; j < 4; ++j) h = (h ^ w[j]) * 1099511628211ull;
    }
    printf("%-22s %016llx\n", name, (unsigned long long)h);
}

/* Scratch buffers shared by the cases, each of which fills what it reads. d has room for three
   outputs per input, for the upsampling by 3. */
static float a[kLen], b[kLen], d[3 * kLen];
static ComplexFloat za[kLen], zb[kLen];

static void vectorCases(void) {
    fillPatterns(a, kLen, 0);
    zelsbAbs1(a, kLen);
    report("zelsbAbs1", a, sizeof a);
    fillPatterns(a, kLen, 0);
    zelsbThresh1(a, kLen, 0.25f, RelOpGreater);
    report("zelsbThresh1", a, sizeof a);
    fillSamples(a, kLen);
    zelsbMpy1(0.7f, a, kLen);
    report("zelsbMpy1", a, sizeof a);
    /* The sign bits are cleared because zelsbSqrt1 reports an argument error when it meets one;
       infinities and NaNs stay in. */
    fillPatterns(a, kLen, 0x80000000u);
    zelsbSqrt1(a, kLen);
    report("zelsbSqrt1", a, sizeof a);
    fillPatterns(a, kLen, 0x80000000u);
    zelsbLn2(a, b, kLen);
    report("zelsbLn2", b, sizeof b);
    fillSamples((float*)za, 2 * kLen);
    zelcbCartToPolar(za, a, b, kLen);
    report("zelcbCartToPolar", a, sizeof a);
    report("zelcbCartToPolar phase", b, sizeof b);
    /* Takes the magnitudes and phases just computed, so a difference in the conversion to polar
       form can show up in this line as well. */
    zelcbPolarToCart(a, b, zb, kLen);
    report("zelcbPolarToCart", zb, sizeof zb);
}

static void firCases(void) {
    float taps[37], dly[37], hist[37];
    FirTapState t;
    FirDelayState s;
    int32_t n, phase = 2;
    fillSamples(taps, 37);
    fillSamples(hist, 37);
    fillSamples(a, kLen);
    zelsFirlInit(taps, 37, &t);
    zelsFirlInitDlyl(&t, dly, &s);
    zelsFirlSetDlyl(&t, hist, &s);
    zelsbFirl(&t, &s, a, b, 1000);
    /* Continues the stream where the first block stopped, so the hash also covers the history that
       the delay line carries from one call to the next. */
    zelsbFirl(&t, &s, a + 1000, b + 1000, kLen - 1000);
    report("zelsbFirl", b, sizeof b);
    t.multiRate = 1;
    t.upFactor = 3;
    t.upPhase = 1;
    t.downFactor = 2;
    t.downPhase = 1;
    /* The rate fields of the tap state have just changed, so the delay line is set up again from
       it and reloaded with the same history before filtering. */
    zelsFirlInitDlyl(&t, dly, &s);
    zelsFirlSetDlyl(&t, hist, &s);
    zelsbFirl(&t, &s, a, b, 1000);
    /* 1000 iterations at an up factor of 3 fill 3000 floats; the rest of b still holds the
       single-rate output and is left out. */
    report("zelsbFirl multi-rate", b, 3000 * sizeof(float));
    zelsUpSample(a, 1000, d, &n, 3, &phase);
    report("zelsUpSample", d, (size_t)n * sizeof(float));
    /* Uses the same phase variable as the upsampling above, so it starts from whatever that call
       left there. */
    zelsDownSample(a, kLen, b, &n, 3, &phase);
    report("zelsDownSample", b, (size_t)n * sizeof(float));
}

static void iirCases(void) {
    /* A fourth-order direct form and a three-section cascade, both stable. */
    static const float direct[10] = {0.02f, 0.08f, 0.12f, 0.08f, 0.02f, 1.0f, -1.6f, 1.2f, -0.45f, 0.07f};
    /* Three sections of six coefficients each. */
    static const float quads[18] = {1.0f, 2.0f,  1.0f, 1.0f, -1.2f, 0.5f, 1.0f, -0.5f, 0.25f,
                                    2.0f, -1.0f, 0.3f, 0.5f, 0.1f,  0.0f, 1.0f, 0.9f,  0.4f};
    IirState s;
    memset(&s, 0, sizeof s);
    fillSamples(a, kLen);
    fillSamples((float*)za, 2 * kLen);
    zelsIirInit(IirTypeDirect, direct, 4, &s);
    zelsbIir(&s, a, b, 1001);
    /* The second block starts at an odd offset and relies on the filter state left by the first. */
    zelsbIir(&s, a + 1001, b + 1001, kLen - 1001);
    report("zelsbIir direct", b, sizeof b);
    /* The same variable serves the next filter, so its state is freed before each new
       initialization. */
    zelIirFree(&s);
    zelsIirInitBq(IirTypeDirect, quads, 3, &s);
    zelsbIir(&s, a, b, kLen);
    report("zelsbIir biquad", b, sizeof b);
    zelIirFree(&s);
    zelcsIirInit(IirTypeDirect, direct, 4, &s);
    zelcsbIir(&s, za, zb, kLen);
    report("zelcsbIir direct", zb, sizeof zb);
    zelIirFree(&s);
    zelcsIirInitBq(IirTypeDirect, quads, 3, &s);
    zelcsbIir(&s, za, zb, kLen);
    report("zelcsbIir biquad", zb, sizeof zb);
    zelIirFree(&s);
}

static void fftCases(void) {
    /* Room for the largest order: 2^17 reals become 2^16 + 1 complex bins, two floats more than
       the input. Static, as half a megabyte is much for a stack. */
    static float x[(1 << 17) + 2];
    int32_t order;
    char name[32];
    for (order = 0; order <= 17; ++order) {
        const int32_t n = (int32_t)1 << order;
        fillSamples(x, n);
        zelsRealFft(x, order, FftForward);
        sprintf(name, "zelsRealFft %d", (int)order);
        report(name, x, (size_t)(n + 2) * sizeof(float));
        /* Works on the spectrum just hashed rather than on fresh input, so a difference in the
           forward transform carries over into this line. */
        zelsCcsFft(x, order, FftInverse);
        sprintf(name, "zelsCcsFft %d", (int)order);
        report(name, x, (size_t)n * sizeof(float));
    }
}

/* Raw patterns (infinities, NaN payloads, huge values whose stores overflow) through the
 * arithmetic: invalid operations and NaNs meeting, whose results x86 defines and the arm64
 * build mends to. */
static void specialValueCases(void) {
    static float x[(1 << 12) + 2];
    static const float direct[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float taps[5] = {0.0f, 1.0f, -1.0f, 0.0f, 2.0f}, dly[5];
    FirTapState t;
    FirDelayState s;
    IirState iir;
    fillPatterns(a, kLen, 0);
    /* Zero times an infinity is an invalid operation and gives a NaN; zero times a finite element
       gives a zero with the sign of the element. */
    zelsbMpy1(0.0f, a, kLen);
    report("zelsbMpy1 0 patterns", a, sizeof a);
    fillPatterns(a, kLen, 0);
    /* A signalling NaN, its quiet bit 0x00400000 being clear. Where the element is a NaN too, the
       result depends on which operand comes first, so this case pins the operand order. */
    zelsbMpy1(fromBits(0x7F80A001u), a, kLen);
    report("zelsbMpy1 sNaN patterns", a, sizeof a);
    fillPatterns(x, 1 << 12, 0);
    zelsRealFft(x, 12, FftForward);
    report("zelsRealFft patterns", x, sizeof x);
    /* Fills only the first 4096 floats; the last two keep what the forward transform left there,
       so this input depends on the case before it. */
    fillPatterns(x, 1 << 12, 0);
    zelsCcsFft(x, 12, FftInverse);
    report("zelsCcsFft patterns", x, (1 << 12) * sizeof(float));
    fillPatterns(a, kLen, 0);
    zelsFirlInit(taps, 5, &t);
    zelsFirlInitDlyl(&t, dly, &s);
    zelsFirlSetDlyl(&t, NULL, &s);
    zelsbFirl(&t, &s, a, b, kLen);
    report("zelsbFirl patterns", b, sizeof b);
    memset(&iir, 0, sizeof iir);
    fillPatterns(a, kLen, 0);
    zelsIirInit(IirTypeDirect, direct, 1, &iir);
    /* The feedback term keeps a NaN alive: once one has entered, the later outputs are NaNs too,
       and the hash then mostly checks their signs and payloads. */
    zelsbIir(&iir, a, b, kLen);
    report("zelsbIir patterns", b, sizeof b);
    zelIirFree(&iir);
}

/* Transforms of orders 20 to 24, whose tables hold sines next to float rounding boundaries. */
static void largeFftCases(void) {
    int32_t order;
    char name[32];
    /* One buffer for all orders, sized for the largest: 2^24 floats and the two extra ones of the
       spectrum, a little over 64 MiB. */
    float* x = (float*)malloc(((size_t)1 << 24) * sizeof(float) + 2 * sizeof(float));
    /* Skipping the case also skips its draws from the generator, so the random inputs of
       polarBoundaryCases change as well. */
    if (x == NULL) {
        printf("largeFftCases: no memory\n");
        return;
    }
    for (order = 20; order <= 24; ++order) {
        const int32_t n = (int32_t)1 << order;
        fillSamples(x, n);
        zelsRealFft(x, order, FftForward);
        sprintf(name, "zelsRealFft %d", (int)order);
        report(name, x, (size_t)(n + 2) * sizeof(float));
        /* Comes after the hash, so nothing this call does to x can reach the output. */
        zelsRealFft(x, order, FftFreeTables);
    }
    free(x);
}

/* Polar conversions whose results lie next to a float rounding boundary (magnitude, phase
 * and (imaginary, real) bit patterns), phases of every size, and a grid of edge values. */
static const uint32_t hardPolar[][2] = {
    {0x770d3882u, 0xbcccfb31u}, {0x5105da40u, 0x8a650000u}, {0x69388000u, 0xab335500u},
    {0x2951ca92u, 0xbccd1116u}, {0x687adaaau, 0xbc2f5926u}, {0x3e5b0000u, 0x890667c0u},
    {0x35577c00u, 0x100d5000u}, {0x2a07f213u, 0x3ec7da8du}, {0x32087dbcu, 0xbc3fd35au},
    {0x7352aa33u, 0x3e2349e6u}, {0x656513beu, 0x3df78ebau}, {0x18624f60u, 0x334c0000u},
    {0x216d0243u, 0x3c11f1f9u}, {0x7f4bb265u, 0xbd7dca0eu}, {0x5d22de47u, 0x3df9d185u},
    {0x3c102d00u, 0x9405c000u}, {0x1f616bccu, 0x3fcd7644u}, {0x7830d863u, 0xc10452a0u},
    {0x610d2e66u, 0x440708ecu}, {0x7664a469u, 0x41e06024u}, {0x19141933u, 0x421dd510u},
    {0x05391794u, 0x3f8dc62fu}, {0x5d65904cu, 0x3fba8689u}, {0x197ac14au, 0xc25e2a48u},
    {0x3f800000u, 0x6f79be45u}, {0x3f800000u, 0x50a3e87fu}, {0x3f800000u, 0x437ce5f1u},
    {0x7f7fffffu, 0x77584625u}, {0xff800000u, 0x7f7fffffu}, {0x7f800000u, 0x00000000u}};
/* Each pair is the imaginary part first, then the real part, in the order of atan2's arguments. */
static const uint32_t hardAtan2[][2] = {{0xa3317f70u, 0x3a6e1c11u}, {0x15471231u, 0x5a58b000u},
                                        {0x531a6ca3u, 0x4624b4a4u}, {0x17097fc7u, 0x0a12a74eu},
                                        {0xe67656b0u, 0x6309d4a4u}, {0xca08af59u, 0x3d11c903u}};
/* Both infinities are in the grid but no NaN: without its sign, no entry exceeds 0x7F800000. */
static const uint32_t edges[] = {0x00000000u, 0x00000001u, 0x007FFFFFu, 0x00800000u, 0x3F800000u, 0x40490FDBu,
                                 0x3FC90FDBu, 0x3F490FDBu, 0x7F7FFFFFu, 0x7F800000u, 0x80000000u, 0x80000001u,
                                 0xBF800000u, 0xC0490FDBu, 0xFF7FFFFFu, 0xFF800000u};

static void polarBoundaryCases(void) {
    enum { kHard = sizeof hardPolar / sizeof hardPolar[0], kAtan = sizeof hardAtan2 / sizeof hardAtan2[0] };
    enum { kEdges = sizeof edges / sizeof edges[0] };
    int i, j;
    for (i = 0; i < kHard; ++i) {
        a[i] = fromBits(hardPolar[i][0]);
        b[i] = fromBits(hardPolar[i][1]);
    }
    zelcbPolarToCart(a, b, zb, kHard);
    report("zelcbPolarToCart hard", zb, kHard * sizeof(ComplexFloat));
    for (i = 0; i < kAtan; ++i) {
        za[i].im = fromBits(hardAtan2[i][0]);
        za[i].re = fromBits(hardAtan2[i][1]);
    }
    zelcbCartToPolar(za, a, b, kAtan);
    /* Only the phases are hashed here; the magnitudes written to a are not. */
    report("zelcbCartToPolar hard", b, kAtan * sizeof(float));
    for (i = 0; i < kEdges; ++i)
        for (j = 0; j < kEdges; ++j) {
            /* Every value is paired with every other and with itself: 16 values make 256 pairs,
               well within kLen. The pair (2, 3) lands at index 35. */
            a[i * kEdges + j] = fromBits(edges[i]);
            b[i * kEdges + j] = fromBits(edges[j]);
            za[i * kEdges + j].re = fromBits(edges[i]);
            za[i * kEdges + j].im = fromBits(edges[j]);
        }
    /* Has to run before the conversion below, which overwrites a and b with its results; its own
       input za was filled in the same loop. */
    zelcbPolarToCart(a, b, zb, kEdges * kEdges);
    report("zelcbPolarToCart edges", zb, kEdges * kEdges * sizeof(ComplexFloat));
    zelcbCartToPolar(za, a, b, kEdges * kEdges);
    report("zelcbCartToPolar edges", b, kEdges * kEdges * sizeof(float));
    /* Finite phases and magnitudes of every exponent. */
    for (i = 0; i < kLen; ++i) {
        /* Clearing the lowest exponent bit keeps the exponent field from being all ones, so
           neither an infinity nor a NaN can occur: 0x7FC00000 becomes 0x7F400000. */
        a[i] = fromBits(next() & 0xFF7FFFFFu);
        b[i] = fromBits(next() & 0xFF7FFFFFu);
    }
    zelcbPolarToCart(a, b, zb, kLen);
    report("zelcbPolarToCart any", zb, sizeof zb);
}

int main(int argc, char** argv) {
    /* Only the first argument is looked at, and it must be set before the first report, as it
       changes how NaNs are hashed. */
    nanClass = argc > 1 && strcmp(argv[1], "--nan-class") == 0;
    /* The order of the calls is part of the expected output: it fixes both the order of the lines
       and the share of the random sequence that each case gets. */
    vectorCases();
    firCases();
    iirCases();
    fftCases();
    specialValueCases();
    largeFftCases();
    polarBoundaryCases();
    return 0;
}
