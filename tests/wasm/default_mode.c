/* In the default error mode a failed check ends the program with exit code 1 and prints
 * nothing, under Node as natively (the death tests that show this elsewhere need a child
 * process). A call that returned would print and exit with 3.
 *   default_mode CASE   CASE 0..3 picks the failing call */
#include <stdio.h>
#include <stdlib.h>

#include "vantorel.h"

int main(int argc, char** argv) {
    static float v[8];
    int32_t len = 0, phase = 0;
    IirState s = {0};
    switch (argc > 1 ? atoi(argv[1]) : 0) {
        case 0: zelsRealFft(v, -1, FftForward); break;
        case 1: zelsbSqrt1(v, 0); break;
        case 2: zelsUpSample(v, 2, v, &len, 0, &phase); break;
        default: zelsbIir(&s, v, v, 4); break;
    }
    printf("returned\n");
    return 3;
}
