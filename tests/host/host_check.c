/* A host program that knows nothing of the library but its header: it loads the
 * module given on the command line, resolves the functions by name (and on
 * Windows by ordinal), and checks the bit patterns they produce.
 *   host_check MODULE        exit 0 when every check holds, 2 otherwise
 *   host_check MODULE fail   makes a call with a bad length: the library ends the
 *                            process with exit code 1 and prints nothing */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "host.h"
#include "vantorel.h"

typedef void(VANTOREL_CALL* AbsFn)(float*, int32_t);
typedef void(VANTOREL_CALL* ThreshFn)(float*, int32_t, float, int32_t);
typedef void(VANTOREL_CALL* MpyFn)(float, float*, int32_t);

static int failures = 0;

static void expectPatterns(const char* what, const float* got, const uint32_t* want, int n) {
    int i;
    for (i = 0; i < n; ++i) {
        if (bitsOf(got[i]) != want[i]) {
            fprintf(stderr, "%s[%d]: 0x%08lX, expected 0x%08lX\n", what, i, (unsigned long)bitsOf(got[i]),
                    (unsigned long)want[i]);
            ++failures;
        }
    }
}

int main(int argc, char** argv) {
    static const uint32_t in[8] = {0x80000000u, 0x00000000u, 0xFF800000u, 0x7F800000u,
                                   0xFFC00001u, 0x7FA00000u, 0xBF800000u, 0x40400000u};
    float v[8];
    Handle h;
    AbsFn absFn;
    ThreshFn threshFn;
    MpyFn mpyFn;

    if (argc < 2) {
        fprintf(stderr, "usage: host_check MODULE [fail]\n");
        return 2;
    }
    h = openModule(argv[1]);
    if (!h) {
        fprintf(stderr, "cannot load %s\n", argv[1]);
        return 2;
    }
    absFn = (AbsFn)resolve(h, "zelsbAbs1", 20, &failures);
    threshFn = (ThreshFn)resolve(h, "zelsbThresh1", 27, &failures);
    mpyFn = (MpyFn)resolve(h, "zelsbMpy1", 25, &failures);
    if (failures) return 2;

    if (argc > 2 && strcmp(argv[2], "fail") == 0) {
        absFn(v, 0);
        return 3; /* not reached: the failed length check ends the process */
    }

    {
        static const uint32_t want[8] = {0x00000000u, 0x00000000u, 0x7F800000u, 0x7F800000u,
                                         0x7FC00001u, 0x7FA00000u, 0x3F800000u, 0x40400000u};
        memcpy(v, in, sizeof v);
        absFn(v, 8);
        expectPatterns("zelsbAbs1", v, want, 8);
    }
    {
        /* Level +0.0 from below: -0.0, -inf, the negative NaN and -1 become +0.0. */
        static const uint32_t want[8] = {0x00000000u, 0x00000000u, 0x00000000u, 0x7F800000u,
                                         0x00000000u, 0x7FA00000u, 0x00000000u, 0x40400000u};
        memcpy(v, in, sizeof v);
        threshFn(v, 8, floatOf(0x00000000u), RelOpLess);
        expectPatterns("zelsbThresh1 less", v, want, 8);
    }
    {
        /* Level 2.0 from above: +inf, the positive NaN and 3 become 2.0. */
        static const uint32_t want[8] = {0x80000000u, 0x00000000u, 0xFF800000u, 0x40000000u,
                                         0xFFC00001u, 0x40000000u, 0xBF800000u, 0x40000000u};
        memcpy(v, in, sizeof v);
        threshFn(v, 8, 2.0f, RelOpGreater);
        expectPatterns("zelsbThresh1 greater", v, want, 8);
    }
    {
        static const float x[4] = {1.5f, -3.0f, 1.0e-38f, 3.0e38f};
        static const uint32_t want[4] = {0x40100000u, 0xC0900000u, 0x00A355E5u, 0x7F800000u};
        memcpy(v, x, sizeof x);
        mpyFn(1.5f, v, 4);
        expectPatterns("zelsbMpy1", v, want, 4);
    }
    if (failures == 0) printf("host_check: all patterns as expected\n");
    return failures ? 2 : 0;
}
