// The instruction sets this CPU and operating system offer, for choosing kernels at run time.
#pragma once

namespace vantorel {

// The kernel variants a family may offer. Sse2 is the baseline of both builds.
enum class Isa { Scalar, Sse2, Avx2, Avx512 };

// True when the CPU has AVX2 and FMA and the operating system saves the YMM registers.
bool cpuHasAvx2();

// True when cpuHasAvx2() and the CPU has AVX-512 F, DQ and VL, and the operating system saves
// the opmask and all 32 ZMM registers.
bool cpuHasAvx512();

// The best variant this machine runs: Avx512 where cpuHasAvx512(), else Avx2 where
// cpuHasAvx2(), else Sse2.
Isa bestIsa();

}  // namespace vantorel
