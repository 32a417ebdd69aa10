// The instruction sets this CPU and operating system offer, for choosing kernels at run time.
#pragma once

namespace vantorel {

// The kernel variants a family may offer. Sse2 is the baseline of both builds.
enum class Isa { Scalar, Sse2, Avx2 };

// True when the CPU has AVX2 and FMA and the operating system saves the YMM registers.
bool cpuHasAvx2();

// The best variant this machine runs: Avx2 where cpuHasAvx2(), else Sse2.
Isa bestIsa();

}  // namespace vantorel
