// The processor family a unit is compiled for: x86 (SSE2 and AVX2 kernels), arm64 (NEON
// kernels), WebAssembly (SIMD128 kernels) or any other (scalar references only, plain C++).
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define VANTOREL_X86 1
#elif defined(__aarch64__)
#define VANTOREL_ARM64 1
#elif defined(__wasm_simd128__)
#define VANTOREL_WASM 1
#endif
