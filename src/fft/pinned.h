// Sums whose operand order is fixed: where two NaNs meet, x86 returns the payload of the
// first source operand, and a compiler may swap the operands of +. Each is one instruction
// with the first operand written first, on every build. Products need no such care in
// the transforms: one factor is always a table value, never a NaN.
#pragma once

#if defined(__AVX__)
#include <immintrin.h>
#else
#include <emmintrin.h>
#endif

namespace vantorel {

namespace pinned {

// VEX forms where the unit is compiled for AVX (no mixing with legacy SSE encodings),
// the two-operand SSE2 forms elsewhere, whose destination is the first source.
#if defined(__AVX__)
#define VANTOREL_PINNED_OP(name, type, insn)                          \
    inline __attribute__((always_inline)) type name(type a, type b) { \
        type r;                                                       \
        asm("v" insn " %2, %1, %0" : "=x"(r) : "x"(a), "xm"(b));      \
        return r;                                                     \
    }
#else
#define VANTOREL_PINNED_OP(name, type, insn)                          \
    inline __attribute__((always_inline)) type name(type a, type b) { \
        asm(insn " %1, %0" : "+x"(a) : "x"(b));                       \
        return a;                                                     \
    }
#endif

VANTOREL_PINNED_OP(add, double, "addsd")
VANTOREL_PINNED_OP(add, __m128d, "addpd")
#if defined(__AVX__)
VANTOREL_PINNED_OP(add, __m256d, "addpd")
#endif

#undef VANTOREL_PINNED_OP

}  // namespace pinned

}  // namespace vantorel
