// AVX-512 kernels of the elementwise operations: vectors of sixteen elements, aligned to 64
// bytes, four per step; the elements before the first boundary and after the last whole
// vector go through the same lanes under a mask. Every lane does what the reference does.
#include <immintrin.h>

#include "core/bits.h"
#include "vector/veckern.h"

namespace vantorel {

namespace {

inline __m512i load16(const float* p) { return _mm512_load_si512(p); }
inline void store16(float* p, __m512i v) { _mm512_store_si512(p, v); }

// Elements before the first 64-byte boundary of vec (all of them when there is none).
inline ptrdiff_t headLength(const float* vec, ptrdiff_t len) {
    const ptrdiff_t toBoundary =
        static_cast<ptrdiff_t>((64 - reinterpret_cast<uintptr_t>(vec) % 64) % 64 / 4);
    return toBoundary < len ? toBoundary : len;
}

// The first n (below 16) of sixteen lanes.
inline __mmask16 firstLanes(ptrdiff_t n) { return static_cast<__mmask16>((1u << n) - 1u); }

// Runs lanes(x, all) on the patterns of vec, all telling whether every lane is in use, and
// stores what it returns: the head and the tail each as one vector under a mask, whose
// other lanes are neither read nor written.
template <class Lanes>
inline void sweep(float* vec, ptrdiff_t len, Lanes lanes) {
    const auto partial = [&](float* p, ptrdiff_t n) {
        const __mmask16 k = firstLanes(n);
        _mm512_mask_storeu_epi32(p, k, lanes(_mm512_maskz_loadu_epi32(k, p), k));
    };
    const ptrdiff_t head = headLength(vec, len);
    if (head > 0) partial(vec, head);
    const ptrdiff_t done =
        forEachBlock<16>(head, len, [&](ptrdiff_t i) { store16(vec + i, lanes(load16(vec + i), 0xFFFF)); });
    if (len > done) partial(vec + done, len - done);
}

// Whether x lies beyond the level in the sign-and-magnitude order, as in the AVX2 form: for a
// level with its sign clear the signed order of the patterns; for one with its sign set, only
// patterns with their sign set lie below it, the larger signed pattern the lower.
template <bool less, bool negativeLevel>
inline __mmask16 beyond(__m512i x, __m512i level) {
    if (!negativeLevel) return less ? _mm512_cmpgt_epi32_mask(level, x) : _mm512_cmpgt_epi32_mask(x, level);
    const __m512i zero = _mm512_setzero_si512();
    if (less) return _mm512_mask_cmpgt_epi32_mask(_mm512_cmplt_epi32_mask(x, zero), x, level);
    return _mm512_cmpge_epi32_mask(x, zero) | _mm512_cmpgt_epi32_mask(level, x);
}

template <bool less, bool negativeLevel>
void threshLanes(float* vec, ptrdiff_t len, uint32_t levelBits) {
    const __m512i level = _mm512_set1_epi32(static_cast<int32_t>(levelBits));
    sweep(vec, len, [&](__m512i x, __mmask16) {
        return _mm512_mask_mov_epi32(x, beyond<less, negativeLevel>(x, level), level);
    });
}

}  // namespace

void absAvx512(float* vec, ptrdiff_t len) {
    const __m512i magnitude = _mm512_set1_epi32(0x7FFFFFFF);
    sweep(vec, len, [&](__m512i x, __mmask16) { return _mm512_and_si512(x, magnitude); });
}

void threshAvx512(float* vec, ptrdiff_t len, uint32_t levelBits, bool less) {
    const bool negativeLevel = (levelBits & kSignBit) != 0;
    if (less) {
        if (negativeLevel) return threshLanes<true, true>(vec, len, levelBits);
        return threshLanes<true, false>(vec, len, levelBits);
    }
    if (negativeLevel) return threshLanes<false, true>(vec, len, levelBits);
    threshLanes<false, false>(vec, len, levelBits);
}

void mpyAvx512(float val, float* dst, ptrdiff_t n) {
    const __m512 v = _mm512_set1_ps(val);
    sweep(dst, n, [&](__m512i x, __mmask16 k) {
        // v * x with v as the first source; the lanes outside the mask are not multiplied, so
        // they raise no floating-point exception.
        __m512 product;
        if (k == 0xFFFF)
            asm("vmulps %2, %1, %0" : "=v"(product) : "v"(v), "vm"(_mm512_castsi512_ps(x)));
        else
            asm("vmulps %2, %1, %0%{%3%}%{z%}"
                : "=v"(product)
                : "v"(v), "v"(_mm512_castsi512_ps(x)), "Yk"(k));
        return _mm512_castps_si512(product);
    });
}

}  // namespace vantorel
