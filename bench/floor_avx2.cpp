// The floor of down-sampling: every input read once with AVX2 loads (F vectors per output
// vector, combined with OR so that no load can be dropped) and the outputs written once,
// nothing else. Built with -O2 -mavx2, beside bench_sampling.
#include <immintrin.h>
#include <stddef.h>

void readWriteFloorAvx2(const float* src, ptrdiff_t outputs, ptrdiff_t F, float* dst) {
    for (ptrdiff_t i = 0; outputs - i >= 8; i += 8) {
        const float* block = src + i * F;
        __m256i acc = _mm256_load_si256(reinterpret_cast<const __m256i*>(block));
#pragma GCC unroll 4
        for (ptrdiff_t m = 1; m < F; ++m)
            acc = _mm256_or_si256(acc, _mm256_load_si256(reinterpret_cast<const __m256i*>(block + 8 * m)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i), acc);
    }
}
