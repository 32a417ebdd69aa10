// SSE2 kernels of the elementwise operations: sixteen elements per step as four
// vectors, then four, then one at a time; every lane does what the reference does.
#include <emmintrin.h>

#include "core/bits.h"
#include "vector/veckern.h"

namespace vantorel {

namespace {

// Runs body(i) for vectors of four at i = 0, 4, ... while four remain, unrolled
// four times; returns the index of the first element left over.
template <class Body>
inline int32_t forEachVector(int32_t n, Body body) {
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        body(i);
        body(i + 4);
        body(i + 8);
        body(i + 12);
    }
    for (; i + 4 <= n; i += 4) body(i);
    return i;
}

}  // namespace

void absSse2(float* vec, int32_t len) {
    const __m128i magnitude = _mm_set1_epi32(0x7FFFFFFF);
    const int32_t done = forEachVector(len, [&](int32_t i) {
        __m128i* p = reinterpret_cast<__m128i*>(vec + i);
        _mm_storeu_si128(p, _mm_and_si128(_mm_loadu_si128(p), magnitude));
    });
    absReference(vec + done, len - done);
}

void threshSse2(float* vec, int32_t len, uint32_t levelBits, bool less) {
    const __m128i level = _mm_set1_epi32(static_cast<int32_t>(levelBits));
    const __m128i levelKey = _mm_set1_epi32(orderKey(levelBits));
    const __m128i magnitude = _mm_set1_epi32(0x7FFFFFFF);
    const int32_t done = forEachVector(len, [&](int32_t i) {
        __m128i* p = reinterpret_cast<__m128i*>(vec + i);
        const __m128i x = _mm_loadu_si128(p);
        const __m128i key = _mm_xor_si128(x, _mm_and_si128(_mm_srai_epi32(x, 31), magnitude));
        const __m128i replace = less ? _mm_cmplt_epi32(key, levelKey) : _mm_cmpgt_epi32(key, levelKey);
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(replace, level), _mm_andnot_si128(replace, x)));
    });
    threshReference(vec + done, len - done, levelBits, less);
}

void mpySse2(float val, float* dst, int32_t n) {
    const __m128 v = _mm_set1_ps(val);
    const int32_t done =
        forEachVector(n, [&](int32_t i) { _mm_storeu_ps(dst + i, _mm_mul_ps(v, _mm_loadu_ps(dst + i))); });
    mpyReference(val, dst + done, n - done);
}

}  // namespace vantorel
