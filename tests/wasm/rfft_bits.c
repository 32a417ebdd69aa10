/* The native library's real FFT of one block given as bit patterns: reads N = 2^order
 * hexadecimal float patterns from standard input, prints the N + 2 patterns of
 * zelsRealFft's forward spectrum, one per line. The browser test compares the spectrum the
 * page computed in WebAssembly with these. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vantorel.h"

int main(void) {
    enum { kMaxOrder = 20 };
    static float block[(1 << kMaxOrder) + 2];
    unsigned int pattern;
    int32_t n = 0, order = 0;
    while (n < (1 << kMaxOrder) && scanf("%x", &pattern) == 1) {
        const uint32_t bits = pattern;
        memcpy(&block[n++], &bits, 4);
    }
    while ((int32_t)1 << order < n) ++order;
    if (n == 0 || (int32_t)1 << order != n) {
        fprintf(stderr, "rfft_bits: %d patterns, not a power of two\n", (int)n);
        return 2;
    }
    zelsRealFft(block, order, FftForward);
    for (int32_t i = 0; i < n + 2; ++i) {
        uint32_t bits;
        memcpy(&bits, &block[i], 4);
        printf("%08x\n", (unsigned int)bits);
    }
    return 0;
}
