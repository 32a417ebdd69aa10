// The FFT kernel family: the scalar reference of each step and the variants for wider
// instruction sets, chosen once at run time; tests force each variant in turn.
#pragma once

#include <stdint.h>

#include "core/cpu.h"
#include "vantorel.h"

namespace vantorel {

// One variant of every step the real and CCS transforms run; the arguments are those
// of the dispatched functions of the same names in engine.h and transforms.h.
struct FftKernels {
    void (*bitReversePermute)(ComplexFloat* data, int32_t count, const int32_t* list);
    void (*radix4KernelForward)(ComplexFloat* data, int32_t count, const ComplexFloat* groups);
    void (*radix4KernelInverse)(ComplexFloat* data, int32_t count, const ComplexFloat* groups);
    void (*radix2CombineStages)(ComplexFloat* data, int32_t size, int32_t span, const ComplexFloat* twiddles,
                                int32_t fullSize, int32_t sign);
    // The transform of count > 1024 points after its permutation: the kernel on every
    // 1024-point stretch of each block, the combining stages of the block, then those
    // spanning the whole array. groups is the twiddle group table of order 10.
    void (*largeFft)(ComplexFloat* data, int32_t count, int32_t sign, const ComplexFloat* twiddles,
                     const ComplexFloat* groups);
    // The permutation by the bit-reversal list followed by the transform of count >= 4
    // points (the kernel up to 1024 points, largeFft above), as one step, so that a
    // variant may fold the permutation into its first stage. groups is twiddles up to
    // 1024 points and the order-10 group table above.
    void (*permutedFft)(ComplexFloat* data, int32_t count, int32_t sign, const int32_t* list,
                        const ComplexFloat* twiddles, const ComplexFloat* groups);
    void (*realSplit)(float* samps, int32_t count, int32_t sign, const float* table);
    void (*ccsMerge)(const float* src, float* dst, int32_t count, int32_t sign, const ComplexFloat* table);
};

// The scalar reference, which follows the arithmetic literally.
void bitReversePermuteReference(ComplexFloat* data, int32_t count, const int32_t* list);
void radix4KernelForwardReference(ComplexFloat* data, int32_t count, const ComplexFloat* groups);
void radix4KernelInverseReference(ComplexFloat* data, int32_t count, const ComplexFloat* groups);
void radix2CombineStagesReference(ComplexFloat* data, int32_t size, int32_t span,
                                  const ComplexFloat* twiddles, int32_t fullSize, int32_t sign);
void largeFftReference(ComplexFloat* data, int32_t count, int32_t sign, const ComplexFloat* twiddles,
                       const ComplexFloat* groups);
void permutedFftReference(ComplexFloat* data, int32_t count, int32_t sign, const int32_t* list,
                          const ComplexFloat* twiddles, const ComplexFloat* groups);
void realSplitReference(float* samps, int32_t count, int32_t sign, const float* table);
void ccsMergeReference(const float* src, float* dst, int32_t count, int32_t sign, const ComplexFloat* table);

// The permutation with 16-byte moves (SSE2), which both wider variants use.
void bitReversePermuteSse2(ComplexFloat* data, int32_t count, const int32_t* list);

extern const FftKernels kFftReference;
extern const FftKernels kFftSse2;     // baseline of both builds
extern const FftKernels kFftAvx2;     // only where cpuHasAvx2()
extern const FftKernels kFftAvx512;   // only where cpuHasAvx512()
extern const FftKernels kFftNeon;     // the arm64 build
extern const FftKernels kFftSimd128;  // the WebAssembly build

// The variant in charge: the best this machine runs, picked on first use.
const FftKernels& fftKernels();

// Puts the given variant in charge (Scalar is the reference); Avx2 must only be
// forced where cpuHasAvx2(), Avx512 where cpuHasAvx512(). For tests.
void forceFftKernels(Isa isa);

}  // namespace vantorel
