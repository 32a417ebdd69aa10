/* A program outside the library's tree, built against an installed vantorel the way a user
 * builds one: it links the library, calls a few functions on inputs whose results are exact
 * and exits 0 when all of them hold. */
#include <stdint.h>
#include <stdio.h>

#include "vantorel.h"

enum { kOrder = 4, kN = 1 << kOrder };

static int failures = 0;

static void expect(const char* what, int i, float got, float want) {
    if (got != want) {
        fprintf(stderr, "%s[%d] = %g, expected %g\n", what, i, got, want);
        ++failures;
    }
}

/* A three-tap moving sum over two blocks: integers, so every output is exact. */
static void movingSum(void) {
    static const float input[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    static const float want[8] = {1, 3, 6, 9, 12, 15, 18, 21};
    float taps[3] = {1, 1, 1}, delay[3], out[8];
    FirTapState tapState;
    FirDelayState delayState;
    int i;
    zelsFirlInit(taps, 3, &tapState);
    zelsFirlInitDlyl(&tapState, delay, &delayState);
    zelsFirlSetDlyl(&tapState, NULL, &delayState);
    zelsbFirl(&tapState, &delayState, input, out, 5);
    zelsbFirl(&tapState, &delayState, input + 5, out + 5, 3);
    for (i = 0; i < 8; ++i) expect("moving sum", i, out[i], want[i]);
}

/* An impulse has a flat spectrum of ones, and the inverse transform brings it back. */
static void impulseSpectrum(void) {
    float samps[kN + 2] = {1};
    int k;
    zelsRealFft(samps, kOrder, FftForward);
    for (k = 0; k <= kN / 2; ++k) {
        expect("spectrum re", k, samps[2 * k], 1.0f);
        expect("spectrum im", k, samps[2 * k + 1], 0.0f);
    }
    zelsCcsFft(samps, kOrder, FftInverse);
    for (k = 0; k < kN; ++k) expect("inverse", k, samps[k], k == 0 ? 1.0f : 0.0f);
}

static void vectorOps(void) {
    float v[4] = {-1.5f, 0.25f, -0.0f, 3.0f};
    static const float want[4] = {2, 0.5f, 0, 2};
    int i;
    zelsbAbs1(v, 4);
    zelsbThresh1(v, 4, 1.0f, RelOpGreater);
    zelsbMpy1(2.0f, v, 4);
    for (i = 0; i < 4; ++i) expect("vector", i, v[i], want[i]);
}

int main(void) {
    movingSum();
    impulseSpectrum();
    vectorOps();
    if (failures) return 1;
    printf("vantorel %d.%d.%d: consumer checks passed\n", VANTOREL_VERSION_MAJOR, VANTOREL_VERSION_MINOR,
           VANTOREL_VERSION_PATCH);
    return 0;
}
