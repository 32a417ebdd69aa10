// AVX2 kernels of the elementwise operations: one element at a time until the address is a
// multiple of 32 bytes, then aligned vectors of eight, four per step, then the rest one at a
// time; every lane does what the reference does.
#include <immintrin.h>

#include "core/bits.h"
#include "vector/veckern.h"

namespace vantorel {

namespace {

inline __m256i load8(const float* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }
inline void store8(float* p, __m256i v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }

// Elements before the first 32-byte boundary of vec (all of them when there is none).
inline ptrdiff_t headLength(const float* vec, ptrdiff_t len) {
    const ptrdiff_t toBoundary =
        static_cast<ptrdiff_t>((32 - reinterpret_cast<uintptr_t>(vec) % 32) % 32 / 4);
    return toBoundary < len ? toBoundary : len;
}

// Whether x lies beyond the level in the sign-and-magnitude order, from signed comparisons
// of the patterns themselves. For a level with its sign clear, a pattern with its sign set is
// a negative integer and lies below, so the signed order of patterns is the order. For a level
// with its sign set, only patterns with their sign set lie below it, and among those the
// larger magnitude, the larger signed pattern, lies lower.
template <bool less, bool negativeLevel>
inline __m256i beyond(__m256i x, __m256i level) {
    if (!negativeLevel) return less ? _mm256_cmpgt_epi32(level, x) : _mm256_cmpgt_epi32(x, level);
    const __m256i signSet = _mm256_srai_epi32(x, 31);
    if (less) return _mm256_and_si256(signSet, _mm256_cmpgt_epi32(x, level));
    return _mm256_or_si256(_mm256_andnot_si256(signSet, _mm256_set1_epi32(-1)), _mm256_cmpgt_epi32(level, x));
}

template <bool less, bool negativeLevel>
void threshLanes(float* vec, ptrdiff_t len, uint32_t levelBits) {
    const ptrdiff_t head = headLength(vec, len);
    threshReference(vec, head, levelBits, less);
    const __m256i level = _mm256_set1_epi32(static_cast<int32_t>(levelBits));
    const ptrdiff_t done = forEachBlock<8>(head, len, [&](ptrdiff_t i) {
        const __m256i x = load8(vec + i);
        store8(vec + i, _mm256_blendv_epi8(x, level, beyond<less, negativeLevel>(x, level)));
    });
    threshReference(vec + done, len - done, levelBits, less);
}

}  // namespace

void absAvx2(float* vec, ptrdiff_t len) {
    const ptrdiff_t head = headLength(vec, len);
    absReference(vec, head);
    const __m256i magnitude = _mm256_set1_epi32(0x7FFFFFFF);
    const ptrdiff_t done = forEachBlock<8>(
        head, len, [&](ptrdiff_t i) { store8(vec + i, _mm256_and_si256(load8(vec + i), magnitude)); });
    absReference(vec + done, len - done);
}

void threshAvx2(float* vec, ptrdiff_t len, uint32_t levelBits, bool less) {
    const bool negativeLevel = (levelBits & kSignBit) != 0;
    if (less) {
        if (negativeLevel) return threshLanes<true, true>(vec, len, levelBits);
        return threshLanes<true, false>(vec, len, levelBits);
    }
    if (negativeLevel) return threshLanes<false, true>(vec, len, levelBits);
    threshLanes<false, false>(vec, len, levelBits);
}

void mpyAvx2(float val, float* dst, ptrdiff_t n) {
    const ptrdiff_t head = headLength(dst, n);
    // Skipped when empty: the call would keep val on the stack and the vector loop would wait
    // for it to be read back.
    if (head > 0) mpyReference(val, dst, head);
    const __m256 v = _mm256_set1_ps(val);
    const ptrdiff_t done = forEachBlock<8>(head, n, [&](ptrdiff_t i) {
        // v * x with v as the first source.
        __m256 product;
        asm("vmulps %2, %1, %0" : "=x"(product) : "x"(v), "xm"(*reinterpret_cast<const __m256*>(dst + i)));
        _mm256_store_ps(dst + i, product);
    });
    mpyReference(val, dst + done, n - done);
}

}  // namespace vantorel
