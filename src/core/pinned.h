// Products and sums whose operand order is fixed: where two NaNs meet, x86 returns the
// payload of the first source operand, and a compiler may swap the operands of + and *.
// Each is one instruction with the first operand written first, on every build, so that
// every input has one result bit pattern.
#pragma once

#if defined(__AVX__)
#include <immintrin.h>
#else
#include <emmintrin.h>
#endif

namespace vantorel {

namespace pinned {

// VEX forms where the unit is compiled for AVX (no mixing with legacy SSE encodings), the
// two-operand SSE2 forms elsewhere, whose destination is the first source. The second
// operand may stay in memory where the instruction accepts any alignment: always for VEX
// and for one double; a legacy SSE2 vector operand in memory would have to be aligned, and
// the compiler may hand over the unaligned source of a load, so there it is a register.
// Units compiled for AVX-512 VL may use all 32 vector registers ("v"), others the first 16.
#if defined(__AVX512VL__)
#define VANTOREL_PINNED_OP(name, type, insn, second)                  \
    inline __attribute__((always_inline)) type name(type a, type b) { \
        type r;                                                       \
        asm("v" insn " %2, %1, %0" : "=v"(r) : "v"(a), "vm"(b));      \
        return r;                                                     \
    }
#elif defined(__AVX__)
#define VANTOREL_PINNED_OP(name, type, insn, second)                  \
    inline __attribute__((always_inline)) type name(type a, type b) { \
        type r;                                                       \
        asm("v" insn " %2, %1, %0" : "=x"(r) : "x"(a), "xm"(b));      \
        return r;                                                     \
    }
#else
#define VANTOREL_PINNED_OP(name, type, insn, second)                  \
    inline __attribute__((always_inline)) type name(type a, type b) { \
        asm(insn " %1, %0" : "+x"(a) : second(b));                    \
        return a;                                                     \
    }
#endif

VANTOREL_PINNED_OP(add, double, "addsd", "xm")
VANTOREL_PINNED_OP(mul, double, "mulsd", "xm")
VANTOREL_PINNED_OP(add, __m128d, "addpd", "x")
VANTOREL_PINNED_OP(mul, __m128d, "mulpd", "x")
#if defined(__AVX__)
VANTOREL_PINNED_OP(add, __m256d, "addpd", "xm")
VANTOREL_PINNED_OP(mul, __m256d, "mulpd", "xm")
#endif
#if defined(__AVX512F__)
VANTOREL_PINNED_OP(add, __m512d, "addpd", "vm")
VANTOREL_PINNED_OP(mul, __m512d, "mulpd", "vm")
#endif

#undef VANTOREL_PINNED_OP

}  // namespace pinned

}  // namespace vantorel
