// Kernels of up- and down-sampling by a factor of at least 2: the scalar references, their
// SSE2, AVX2 and AVX-512 forms, and the run-time choice between them. Samples move as bit patterns.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/cpu.h"

namespace vantorel {

// dst[p + k*F] = src[k] for k < srcLen and +0.0 at every other position below srcLen*F,
// for F >= 2 and 0 <= p < F. Each sample is read before anything at or below its own index
// is written, so dst may be src.
using UpSampleFn = void (*)(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p);
void upSampleReference(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p);
void upSampleSse2(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p);
void upSampleAvx2(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p);
void upSampleNeon(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p);
void upSampleSimd128(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p);
void upSampleAvx512(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p);

// The samples of the reference's top part: positions from k*F to the end, written from the
// end downwards exactly as the reference writes them (the F - 1 zeros below sample k
// included), for the samples k .. srcLen - 1. The fast forms finish with it and then fill
// the positions below k*F.
void upSampleTop(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p, ptrdiff_t k);

// dst[i] = src[p + i*F] while p + i*F < srcLen, for F >= 2 and p >= 0; returns the count.
// Reads run ahead of writes, so dst may be src.
using DownSampleFn = ptrdiff_t (*)(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p);
ptrdiff_t downSampleReference(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p);
ptrdiff_t downSampleAvx2(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p);
ptrdiff_t downSampleNeon(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p);
ptrdiff_t downSampleAvx512(const float* src, ptrdiff_t srcLen, float* dst, ptrdiff_t F, ptrdiff_t p);

struct SamplingKernels {
    UpSampleFn upSample;
    DownSampleFn downSample;
};

// The kernels zelsUpSample and zelsDownSample run: chosen on first use from the CPU (the
// widest of Avx512, Avx2 and Sse2 it has; Neon on arm64).
const SamplingKernels& samplingKernels();

// Makes both operations run the given variant from now on (tests use it to force each one);
// Avx2 must only be chosen where cpuHasAvx2(), Avx512 where cpuHasAvx512().
void setSamplingKernels(Isa isa);

}  // namespace vantorel
