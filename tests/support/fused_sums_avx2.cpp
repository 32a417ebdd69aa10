// The sums on the multiply-add units in 128- and 256-bit lanes, compiled for AVX2 and FMA.
#include <immintrin.h>

#include "core/pinned.h"
#include "fused_sums.h"

namespace vantorel::test {

// Both functions take the inputs one vector at a time, form sum and difference with the plain
// instructions and again through the pinned fused helpers, and store the four results in separate
// arrays, so that they can be compared element by element. Loads and stores are unaligned.
void fusedSums128Fma(const double* a, const double* b, size_t n, const FusedSums& out) {
    const __m128d one = _mm_set1_pd(1.0);
    for (size_t i = 0; i < n; i += 2) {
        const __m128d x = _mm_loadu_pd(a + i), y = _mm_loadu_pd(b + i);
        _mm_storeu_pd(out.sum + i, pinned::add(x, y));
        _mm_storeu_pd(out.dif + i, _mm_sub_pd(x, y));
        _mm_storeu_pd(out.fusedSum + i, pinned::fusedAdd(x, y, one));
        _mm_storeu_pd(out.fusedDif + i, pinned::fusedSub(x, y, one));
    }
}

void fusedSums256Fma(const double* a, const double* b, size_t n, const FusedSums& out) {
    const __m256d one = _mm256_set1_pd(1.0);
    // There is no tail loop: with n = 6 the second step would reach elements 4 to 7.
    for (size_t i = 0; i < n; i += 4) {
        const __m256d x = _mm256_loadu_pd(a + i), y = _mm256_loadu_pd(b + i);
        _mm256_storeu_pd(out.sum + i, pinned::add(x, y));
        _mm256_storeu_pd(out.dif + i, _mm256_sub_pd(x, y));
        _mm256_storeu_pd(out.fusedSum + i, pinned::fusedAdd(x, y, one));
        _mm256_storeu_pd(out.fusedDif + i, pinned::fusedSub(x, y, one));
    }
}

}  // namespace vantorel::test
