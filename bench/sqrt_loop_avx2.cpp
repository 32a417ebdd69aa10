// The square-root loop a user would write, built with -O3 -mavx2 -fno-math-errno so that
// GCC vectorises it into vsqrtps: the peer of the vector square root.
#include <math.h>
#include <stdint.h>

void sqrtLoopAvx2(float* v, int32_t n) {
    for (int32_t i = 0; i < n; ++i) v[i] = sqrtf(v[i]);
}
