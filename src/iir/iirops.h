// Double arithmetic for the IIR kernels that keeps the written operand order of every product
// and sum (see core/pinned.h), so that expressions read as the recurrences are written.
#pragma once

#include "core/pinned.h"

namespace vantorel {

// One double; a * b and a + b take a as the first operand. Floats and doubles widen to it.
struct Pinned {
    double v;
    Pinned(double x) : v(x) {}  // NOLINT: implicit, so that expressions read as written
    explicit operator float() const { return static_cast<float>(v); }
    explicit operator double() const { return v; }
};

inline Pinned operator*(Pinned a, Pinned b) { return pinned::mul(a.v, b.v); }
inline Pinned operator+(Pinned a, Pinned b) { return pinned::add(a.v, b.v); }
inline Pinned operator-(Pinned a, Pinned b) { return pinned::sub(a.v, b.v); }

#if defined(VANTOREL_X86)
// Two doubles, lane by lane, with the same fixed operand order. The second operand may be
// read from memory: the kernels pass values in registers or in 16-byte aligned arrays.
inline __m128d mulPinned(__m128d a, __m128d b) {
    __asm__("mulpd %1, %0" : "+x"(a) : "xm"(b));
    return a;
}

inline __m128d addPinned(__m128d a, __m128d b) {
    __asm__("addpd %1, %0" : "+x"(a) : "xm"(b));
    return a;
}

#endif

}  // namespace vantorel
