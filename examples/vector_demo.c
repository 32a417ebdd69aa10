/* Demonstration: the vector operations of vantorel on a small signal. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "vantorel.h"

/* Prints a signal of eight floats, then the results of three in-place vector operations on it, one
   of them called with two relations. Each call overwrites its array, so v is refilled from signal
   first and no row builds on an earlier result. */
static void show(const char* title, const float* v, int n) {
    int i;
    printf("%-34s", title);
    for (i = 0; i < n; ++i) printf(" %9.4g", v[i]);
    printf("\n");
}

int main(void) {
    float signal[8] = {0.5f, -1.25f, 3.0f, -0.0f, 2.5f, -4.0f, 0.125f, 7.0f};
    float v[8];
    const int n = 8;

    show("signal:", signal, n);

    memcpy(v, signal, sizeof v);
    zelsbAbs1(v, n);
    show("zelsbAbs1 (absolute value):", v, n);

    memcpy(v, signal, sizeof v);
    zelsbThresh1(v, n, 0.0f, RelOpLess);
    show("zelsbThresh1 (below 0 -> 0):", v, n);

    memcpy(v, signal, sizeof v);
    zelsbThresh1(v, n, 2.0f, RelOpGreater);
    show("zelsbThresh1 (above 2 -> 2):", v, n);

    memcpy(v, signal, sizeof v);
    zelsbMpy1(0.5f, v, n);
    show("zelsbMpy1 (times 0.5):", v, n);

    return 0;
}
