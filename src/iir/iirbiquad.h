// The pipelined biquad cascade for real and complex samples: the state it runs on, the fill and drain
// of the pipeline, and the vector ticks between, one form per instruction set.
#pragma once

#include <stddef.h>

#include "iir/iirkern.h"

namespace vantorel {

// Section s takes pair p at tick p + 2s: it uses the outputs that section s-1 gave two ticks
// before, so that handing them over (through memory where registers run out) is never on the
// path of the recurrence, which is wa -> wb -> w1 as stored -> the next pair's wa.
constexpr ptrdiff_t kLag = 2;

// The cascade while a block runs, one entry per section (real samples) or per part of a
// section (complex samples: real part, imaginary part), padded with zeros to whole vectors: coefficients, w1
// and w2 as stored (float values in double), and the outputs ya, yb (unrounded) of the last two ticks: at
// tick t, outA[t % 2] and outB[t % 2] hold those of tick t-2, which the next sections take, and each section
// overwrites its own with those of tick t. Delay values, coefficients and outputs of an entry are those of
// its section and part. Aligned, since the SSE2 ticks read its arrays as memory operands.
struct alignas(16) Pipeline {
    double a1[kPipelinedSections], a2[kPipelinedSections], b1[kPipelinedSections], b2[kPipelinedSections];
    double w1[kPipelinedSections], w2[kPipelinedSections];
    double outA[kLag][kPipelinedSections], outB[kLag][kPipelinedSections];
};

// Ticks t = tBegin..tEnd-1 of a Q-section cascade on the pairs of x, in which every section
// has a pair: section 0 takes pair t, the last section gives the outputs of pair
// t - kLag*(Q - 1) into y.
using VectorTicksFn = void (*)(Pipeline& p, ptrdiff_t Q, float G, const float* x, float* y, ptrdiff_t tBegin,
                               ptrdiff_t tEnd);

// The vector ticks of each form for a Q-section cascade (1 <= Q <= kPipelinedSections); the
// AVX2 form hands short cascades to the SSE2 ticks, the AVX-512 form to the AVX2 ones.
VectorTicksFn vectorTicksSse2(ptrdiff_t Q);
VectorTicksFn vectorTicksAvx2(ptrdiff_t Q);
VectorTicksFn vectorTicksNeon(ptrdiff_t Q);
VectorTicksFn vectorTicksSimd128(ptrdiff_t Q);
VectorTicksFn vectorTicksAvx512(ptrdiff_t Q);

// Samples first..end-1 through the tap state's biquad cascade with the given vector ticks, or
// through the reference where the cascade is not pipelined (direct forms, no section, more
// than kPipelinedSections): the reference's grouping into steps, bit for bit.
void pipelinedFilter(VectorTicksFn (*ticksFor)(ptrdiff_t Q), const IirTapState& tapSt, float* z,
                     const float* in, float* out, ptrdiff_t first, ptrdiff_t end);

// Complex samples through a biquad cascade of 1..kPipelinedComplexSections sections, the two
// parts of each section side by side in one vector of doubles (the given ticks); samples
// first..end-1 as the reference's complex kernel groups them, bit for bit.
constexpr ptrdiff_t kPipelinedComplexSections = kPipelinedSections / 2;
VectorTicksFn complexVectorTicksSse2(ptrdiff_t Q);
VectorTicksFn complexVectorTicksNeon(ptrdiff_t Q);
VectorTicksFn complexVectorTicksSimd128(ptrdiff_t Q);
void pipelinedComplexBiquads(VectorTicksFn (*ticksFor)(ptrdiff_t Q), const IirTapState& tapSt, float* z,
                             const float* in, float* out, ptrdiff_t first, ptrdiff_t end);

}  // namespace vantorel
