// SSE2 kernels of the elementwise operations: sixteen elements per step as four
// vectors, then four, then one at a time; every lane does what the reference does.
#include <emmintrin.h>

#include "core/bits.h"
#include "vector/veckern.h"

namespace vantorel {

namespace {

inline __m128i load4(const float* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store4(float* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

template <bool less>
void threshLanes(float* vec, ptrdiff_t len, uint32_t levelBits) {
    const __m128i level = _mm_set1_epi32(static_cast<int32_t>(levelBits));
    const __m128i levelKey = _mm_set1_epi32(orderKey(levelBits));
    const __m128i magnitude = _mm_set1_epi32(0x7FFFFFFF);
    const ptrdiff_t done = forEachBlock<4>(0, len, [&](ptrdiff_t i) {
        const __m128i x = load4(vec + i);
        const __m128i key = _mm_xor_si128(x, _mm_and_si128(_mm_srai_epi32(x, 31), magnitude));
        const __m128i replace = less ? _mm_cmplt_epi32(key, levelKey) : _mm_cmpgt_epi32(key, levelKey);
        store4(vec + i, _mm_or_si128(_mm_and_si128(replace, level), _mm_andnot_si128(replace, x)));
    });
    threshReference(vec + done, len - done, levelBits, less);
}

}  // namespace

void absSse2(float* vec, ptrdiff_t len) {
    const __m128i magnitude = _mm_set1_epi32(0x7FFFFFFF);
    const ptrdiff_t done = forEachBlock<4>(
        0, len, [&](ptrdiff_t i) { store4(vec + i, _mm_and_si128(load4(vec + i), magnitude)); });
    absReference(vec + done, len - done);
}

void threshSse2(float* vec, ptrdiff_t len, uint32_t levelBits, bool less) {
    if (less) return threshLanes<true>(vec, len, levelBits);
    threshLanes<false>(vec, len, levelBits);
}

void mpySse2(float val, float* dst, ptrdiff_t n) {
    const __m128 v = _mm_set1_ps(val);
    const ptrdiff_t done = forEachBlock<4>(0, n, [&](ptrdiff_t i) {
        // v * x with v as the first source: mulps overwrites its first operand.
        __m128 product = v;
        asm("mulps %1, %0" : "+x"(product) : "x"(_mm_loadu_ps(dst + i)));
        _mm_storeu_ps(dst + i, product);
    });
    mpyReference(val, dst + done, n - done);
}

}  // namespace vantorel
