// The complex-sample block kernels of the low-level IIR filter: the scalar reference,
// which filters the real and then the imaginary parts, and the SSE2 form that runs
// both parts side by side.
#pragma once

#include <stdint.h>

#include "vantorel.h"

namespace vantorel {

// Filters numIters complex samples (interleaved floats in `in` and `out`) through the path
// the tap state selects: real parts on the delay values z[0], z[2], ..., imaginary parts on
// z[1], z[3], ...; at order 1 the imaginary part feeds its output back as stored.
void complexFilterReference(const IirTapState& tapSt, float* z, const float* in, float* out,
                            int32_t numIters);
void complexFilterSse2(const IirTapState& tapSt, float* z, const float* in, float* out, int32_t numIters);

}  // namespace vantorel
