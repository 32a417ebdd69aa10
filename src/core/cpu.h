// The instruction sets this CPU and operating system offer, for choosing kernels at run time.
#pragma once

#include "core/arch.h"

namespace vantorel {

// The kernel variants a family may offer. Sse2 is the baseline of the x86 builds, Neon that
// of the arm64 build, Simd128 that of the WebAssembly build; other targets run the scalar
// references.
enum class Isa { Scalar, Sse2, Avx2, Avx512, Neon, Simd128 };

// True when the CPU has AVX2 and FMA and the operating system saves the YMM registers
// (never off x86).
bool cpuHasAvx2();

// True when cpuHasAvx2() and the CPU has AVX-512 F, DQ and VL, and the operating system saves
// the opmask and all 32 ZMM registers (never off x86).
bool cpuHasAvx512();

// The best variant this machine runs: Avx512 where cpuHasAvx512(), else Avx2 where
// cpuHasAvx2(), else Sse2 on x86; Neon on arm64; Simd128 on WebAssembly;
// Scalar elsewhere.
Isa bestIsa();

}  // namespace vantorel
