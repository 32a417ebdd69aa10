// Kernels of the elementwise operations: a scalar reference for each, its SSE2, AVX2 and
// AVX-512 forms, and the run-time choice between them.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/cpu.h"
#include "core/pinned.h"

namespace vantorel {

void absReference(float* vec, ptrdiff_t len);
void absSse2(float* vec, ptrdiff_t len);
void absAvx2(float* vec, ptrdiff_t len);
void absAvx512(float* vec, ptrdiff_t len);
void absNeon(float* vec, ptrdiff_t len);
void absSimd128(float* vec, ptrdiff_t len);

// Replaces the elements below (less) or above (!less) the level pattern by it.
void threshReference(float* vec, ptrdiff_t len, uint32_t levelBits, bool less);
void threshSse2(float* vec, ptrdiff_t len, uint32_t levelBits, bool less);
void threshAvx2(float* vec, ptrdiff_t len, uint32_t levelBits, bool less);
void threshAvx512(float* vec, ptrdiff_t len, uint32_t levelBits, bool less);
void threshNeon(float* vec, ptrdiff_t len, uint32_t levelBits, bool less);
void threshSimd128(float* vec, ptrdiff_t len, uint32_t levelBits, bool less);

// dst[i] = val * dst[i], val the first operand of every product (see mulFirst).
void mpyReference(float val, float* dst, ptrdiff_t n);
void mpySse2(float val, float* dst, ptrdiff_t n);
void mpyAvx2(float val, float* dst, ptrdiff_t n);
void mpyAvx512(float val, float* dst, ptrdiff_t n);
void mpyNeon(float val, float* dst, ptrdiff_t n);
void mpySimd128(float val, float* dst, ptrdiff_t n);

struct VecKernels {
    void (*abs)(float* vec, ptrdiff_t len);
    void (*thresh)(float* vec, ptrdiff_t len, uint32_t levelBits, bool less);
    void (*mpy)(float val, float* dst, ptrdiff_t n);
};

// The kernels zelsbAbs1, zelsbThresh1 and zelsbMpy1 run: chosen on first use from the CPU
// (the widest of Avx512, Avx2 and Sse2 it has).
const VecKernels& vecKernels();

// Makes the three operations run the given variant from now on (tests use it to force each
// one); Avx2 must only be chosen where cpuHasAvx2(), Avx512 where cpuHasAvx512().
void setVecKernels(Isa isa);

// The sign-and-magnitude order of float patterns as a signed integer order: the
// magnitude bits of sign-set patterns are flipped, so -0.0 maps to -1, just below +0.0.
inline int32_t orderKey(uint32_t bits) {
    const int32_t s = static_cast<int32_t>(bits);
    return s ^ ((s >> 31) & 0x7FFFFFFF);
}

// a * b with a as the instruction's first source, so that when both are NaNs the result is
// a's payload, quieted, whatever the compiler would make of a commutative product.
inline float mulFirst(float a, float b) { return pinned::mulFloat(a, b); }

// Runs body(i) for i = begin, begin + W, ... while W elements remain before n, four blocks
// per step while 4W remain; returns the first index left over. The loop conditions count
// what is left (n - i), which cannot overflow for begin <= i <= n.
template <ptrdiff_t W, class Body>
inline ptrdiff_t forEachBlock(ptrdiff_t begin, ptrdiff_t n, Body body) {
    ptrdiff_t i = begin;
    for (; n - i >= 4 * W; i += 4 * W) {
        body(i);
        body(i + W);
        body(i + 2 * W);
        body(i + 3 * W);
    }
    for (; n - i >= W; i += W) body(i);
    return i;
}

}  // namespace vantorel
