// The split and merge passes that wrap the complex engine in the real and CCS transforms.
#pragma once

#include <stdint.h>

#include "vantorel.h"

namespace vantorel {

// Turns Z, the M-point transform of the signal's sample pairs, into bins 1..M-1 of the
// CCS spectrum in place (bins 0 and M are the caller's); table is the split table of the
// real order. Forward for sign > 0, inverse otherwise.
void realSplit(float* samps, int32_t count, int32_t sign, const float* table);

// Turns bins 1..M-1 of a CCS spectrum in src into the matching points of the M-point
// complex spectrum in dst (src == dst allowed); table is the merge table of the real order.
void ccsMerge(const float* src, float* dst, int32_t count, int32_t sign, const ComplexFloat* table);

}  // namespace vantorel
