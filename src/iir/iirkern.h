// The block kernels of the low-level IIR filter: the scalar references, which follow the
// arithmetic literally, their SSE2 forms, and the run-time choice between them.
#pragma once

#include <stddef.h>

#include "core/cpu.h"
#include "vantorel.h"

namespace vantorel {

// Filters samples first..end-1 of `in` into the same positions of `out` through the path the
// tap state selects, starting the grouping into pair steps at `first` and advancing the delay
// line z. Real samples: one float each. Complex samples: interleaved floats, real parts on the
// delay values z[0], z[2], ..., imaginary parts on z[1], z[3], ...; at order 1 the imaginary
// part feeds its output back as stored.
using IirKernelFn = void (*)(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                             ptrdiff_t end);
void realFilterReference(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                         ptrdiff_t end);
void complexFilterReference(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                            ptrdiff_t end);
// Biquad cascades of up to kPipelinedSections sections run as a pipeline across sections,
// two (SSE2), four (AVX2) or eight (AVX-512) to a vector; every other path is the reference's.
void realFilterSse2(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                    ptrdiff_t end);
void realFilterAvx2(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                    ptrdiff_t end);
void realFilterAvx512(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                      ptrdiff_t end);
void complexFilterSse2(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                       ptrdiff_t end);
// The same two forms in NEON lanes (two sections, or the real and imaginary part, to a
// float64x2_t).
void realFilterNeon(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                    ptrdiff_t end);
void complexFilterNeon(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                       ptrdiff_t end);
void realFilterSimd128(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                    ptrdiff_t end);
void complexFilterSimd128(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                       ptrdiff_t end);

constexpr int kPipelinedSections = 16;

struct IirKernels {
    IirKernelFn real;
    IirKernelFn complex;
};

// The kernels zelsbIirl and zelcsbIirl run: chosen on first use from the CPU (the widest of
// Avx512, Avx2 and Sse2 it has).
const IirKernels& iirKernels();

// Makes the block kernels run the given variant from now on (Scalar: the references; the
// complex samples have no AVX2 or AVX-512 form and run the SSE2 one).
void setIirKernels(Isa isa);

}  // namespace vantorel
