// Kernels of the elementwise operations: a scalar reference for each, and the
// SSE2 form (baseline on both builds) that the exported functions run.
#pragma once

#include <stdint.h>

namespace vantorel {

void absReference(float* vec, int32_t len);
void absSse2(float* vec, int32_t len);

// Replaces the elements below (less) or above (!less) the level pattern by it.
void threshReference(float* vec, int32_t len, uint32_t levelBits, bool less);
void threshSse2(float* vec, int32_t len, uint32_t levelBits, bool less);

void mpyReference(float val, float* dst, int32_t n);
void mpySse2(float val, float* dst, int32_t n);

// The sign-and-magnitude order of float patterns as a signed integer order: the
// magnitude bits of sign-set patterns are flipped, so -0.0 maps to -1, just below +0.0.
inline int32_t orderKey(uint32_t bits) {
    const int32_t s = static_cast<int32_t>(bits);
    return s ^ ((s >> 31) & 0x7FFFFFFF);
}

}  // namespace vantorel
