// Products, sums, differences and quotients whose operand order and NaN results are fixed
// (of doubles; mulFloat is the one product of two floats rounded to float):
// where two NaNs meet, x86 returns the payload of the first source operand, and a compiler
// may swap the operands of + and *. Each is one instruction with the first operand written
// first, on every build, so that every input has one result bit pattern. The x86 results
// define the bits: on arm64 a NaN result is mended to what x86 gives (see x86Nan).
#pragma once

#include <stdint.h>

#include <bit>

#include "core/arch.h"

#if defined(VANTOREL_X86)
#if defined(__AVX__)
#include <immintrin.h>
#else
#include <emmintrin.h>
#endif
#elif defined(VANTOREL_ARM64)
#include <arm_neon.h>
#include <string.h>
#endif

namespace vantorel {

namespace pinned {

#if defined(VANTOREL_X86)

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
VANTOREL_PINNED_OP(mulFloat, float, "mulss", "xm")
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

// Neither operand order nor NaN can change here: x86 is the definition.
inline double sub(double a, double b) { return a - b; }
inline double div(double a, double b) { return a / b; }

#if defined(__FMA__)
// a + b and a - b on the multiply-add units, as a·1 + b and a·1 - b: the product is exact
// and the sum rounds once, so the values are those of addpd and subpd, signed zeros and
// infinities included. The 213 form computes src2·dst ± src3 and returns the NaN of its
// multiplicand (src2, here 1), then of its multiplier (dst, here a), then of its addend
// (b, unchanged in sign also for the subtraction): a's payload before b's, as addpd a, b.
// tests/test_fftkernels.cpp checks these forms on the CPU it runs on.
#define VANTOREL_PINNED_FMA_OP(name, type, insn)                                \
    inline __attribute__((always_inline)) type name(type a, type b, type one) { \
        asm(insn " %2, %1, %0" : "+x"(a) : "x"(one), "xm"(b));                  \
        return a;                                                               \
    }

VANTOREL_PINNED_FMA_OP(fusedAdd, __m128d, "vfmadd213pd")
VANTOREL_PINNED_FMA_OP(fusedSub, __m128d, "vfmsub213pd")
VANTOREL_PINNED_FMA_OP(fusedAdd, __m256d, "vfmadd213pd")
VANTOREL_PINNED_FMA_OP(fusedSub, __m256d, "vfmsub213pd")
#if defined(__AVX512F__)
// The same on eight lanes, in any of the 32 registers.
inline __attribute__((always_inline)) __m512d fusedAdd(__m512d a, __m512d b, __m512d one) {
    asm("vfmadd213pd %2, %1, %0" : "+v"(a) : "v"(one), "vm"(b));
    return a;
}
inline __attribute__((always_inline)) __m512d fusedSub(__m512d a, __m512d b, __m512d one) {
    asm("vfmsub213pd %2, %1, %0" : "+v"(a) : "v"(one), "vm"(b));
    return a;
}
#endif

#undef VANTOREL_PINNED_FMA_OP
#endif

#elif defined(VANTOREL_ARM64)

// x86's NaN for an operation on a and b whose result is a NaN: the first NaN operand,
// quieted, else (an invalid operation such as 0 * inf or inf - inf) the default NaN with its
// sign bit set. ARMv8 makes its default NaN with the sign bit clear and returns a signalling
// NaN in second place before a quiet one in first place.
template <class F, class U, U kQuiet, U kDefault>
[[gnu::cold, gnu::noinline]] inline F x86NanOf(F a, F b) {
    if (a != a) return std::bit_cast<F>(std::bit_cast<U>(a) | kQuiet);
    if (b != b) return std::bit_cast<F>(std::bit_cast<U>(b) | kQuiet);
    return std::bit_cast<F>(kDefault);
}

inline double x86Nan(double a, double b) {
    return x86NanOf<double, uint64_t, uint64_t{1} << 51, 0xFFF8000000000000ull>(a, b);
}

inline float x86Nan(float a, float b) { return x86NanOf<float, uint32_t, 1u << 22, 0xFFC00000u>(a, b); }

// The instruction itself, its operands in the written order; the rare NaN result mended.
#define VANTOREL_PINNED_OP(name, type, insn, reg)                                \
    inline __attribute__((always_inline)) type name(type a, type b) {            \
        type r;                                                                  \
        asm(insn " %" reg "0, %" reg "1, %" reg "2" : "=w"(r) : "w"(a), "w"(b)); \
        return __builtin_expect(r != r, 0) ? x86Nan(a, b) : r;                   \
    }

VANTOREL_PINNED_OP(add, double, "fadd", "d")
VANTOREL_PINNED_OP(sub, double, "fsub", "d")
VANTOREL_PINNED_OP(mul, double, "fmul", "d")
VANTOREL_PINNED_OP(div, double, "fdiv", "d")
VANTOREL_PINNED_OP(mulFloat, float, "fmul", "s")

#undef VANTOREL_PINNED_OP

// The same on NEON lanes: two doubles or four floats. The lanes go through memory only on
// the rare path where one of them is a NaN.
template <class V, class F>
[[gnu::cold, gnu::noinline]] inline V x86NanLanes(V r, V a, V b) {
    constexpr int kLanes = sizeof(V) / sizeof(F);
    F rl[kLanes], al[kLanes], bl[kLanes];
    memcpy(rl, &r, sizeof r);
    memcpy(al, &a, sizeof a);
    memcpy(bl, &b, sizeof b);
    for (int i = 0; i < kLanes; ++i)
        if (rl[i] != rl[i]) rl[i] = x86Nan(al[i], bl[i]);
    memcpy(&r, rl, sizeof r);
    return r;
}

inline __attribute__((always_inline)) float64x2_t mendedLanes(float64x2_t r, float64x2_t a, float64x2_t b) {
    const uint32x4_t ordered = vreinterpretq_u32_u64(vceqq_f64(r, r));
    return __builtin_expect(vminvq_u32(ordered) == 0, 0) ? x86NanLanes<float64x2_t, double>(r, a, b) : r;
}

inline __attribute__((always_inline)) float32x4_t mendedLanes(float32x4_t r, float32x4_t a, float32x4_t b) {
    const uint32x4_t ordered = vceqq_f32(r, r);
    return __builtin_expect(vminvq_u32(ordered) == 0, 0) ? x86NanLanes<float32x4_t, float>(r, a, b) : r;
}

#define VANTOREL_PINNED_LANES(name, type, insn, arrangement)                                             \
    inline __attribute__((always_inline)) type name(type a, type b) {                                    \
        type r;                                                                                          \
        asm(insn " %0." arrangement ", %1." arrangement ", %2." arrangement : "=w"(r) : "w"(a), "w"(b)); \
        return mendedLanes(r, a, b);                                                                     \
    }

VANTOREL_PINNED_LANES(add, float64x2_t, "fadd", "2d")
VANTOREL_PINNED_LANES(sub, float64x2_t, "fsub", "2d")
VANTOREL_PINNED_LANES(mul, float64x2_t, "fmul", "2d")
VANTOREL_PINNED_LANES(div, float64x2_t, "fdiv", "2d")
VANTOREL_PINNED_LANES(mulFloat, float32x4_t, "fmul", "4s")

#undef VANTOREL_PINNED_LANES

#else

// WebAssembly and other targets leave the sign and payload of NaN results open: the plain
// operations, which give the same bits everywhere else.
inline double add(double a, double b) { return a + b; }
inline double sub(double a, double b) { return a - b; }
inline double mul(double a, double b) { return a * b; }
inline double div(double a, double b) { return a / b; }
inline float mulFloat(float a, float b) { return a * b; }

#endif

}  // namespace pinned

}  // namespace vantorel
