// The sums on the multiply-add units in 512-bit lanes, compiled for AVX-512 F/DQ/VL.
#include <immintrin.h>

#include "core/pinned.h"
#include "fused_sums.h"

namespace vantorel::test {

void fusedSums512(const double* a, const double* b, size_t n, const FusedSums& out) {
    const __m512d one = _mm512_set1_pd(1.0);
    for (size_t i = 0; i < n; i += 8) {
        const __m512d x = _mm512_loadu_pd(a + i), y = _mm512_loadu_pd(b + i);
        _mm512_storeu_pd(out.sum + i, pinned::add(x, y));
        _mm512_storeu_pd(out.dif + i, _mm512_sub_pd(x, y));
        _mm512_storeu_pd(out.fusedSum + i, pinned::fusedAdd(x, y, one));
        _mm512_storeu_pd(out.fusedDif + i, pinned::fusedSub(x, y, one));
    }
}

}  // namespace vantorel::test
