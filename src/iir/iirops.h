// Double arithmetic for the IIR kernels that keeps the written operand order of every product
// and sum: when two NaNs meet, x86 returns the first operand's payload, and a compiler is free
// to swap the operands of a commutative operation. These never swap, so every input has one
// output bit pattern on every build.
#pragma once

#include <emmintrin.h>

namespace vantorel {

// One double; a * b and a + b take a as the first operand. Floats and doubles widen to it.
struct Pinned {
    double v;
    Pinned(double x) : v(x) {}  // NOLINT: implicit, so that expressions read as written
    explicit operator float() const { return static_cast<float>(v); }
    explicit operator double() const { return v; }
};

inline Pinned operator*(Pinned a, Pinned b) {
    __asm__("mulsd %1, %0" : "+x"(a.v) : "xm"(b.v));
    return a;
}

inline Pinned operator+(Pinned a, Pinned b) {
    __asm__("addsd %1, %0" : "+x"(a.v) : "xm"(b.v));
    return a;
}

inline Pinned operator-(Pinned a, Pinned b) { return a.v - b.v; }

// Two doubles, lane by lane, with the same fixed operand order.
inline __m128d mulPinned(__m128d a, __m128d b) {
    __asm__("mulpd %1, %0" : "+x"(a) : "xm"(b));
    return a;
}

inline __m128d addPinned(__m128d a, __m128d b) {
    __asm__("addpd %1, %0" : "+x"(a) : "xm"(b));
    return a;
}

}  // namespace vantorel
