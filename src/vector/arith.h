// The internal block copy used by the IIR filter objects.
#pragma once

#include <stdint.h>

namespace vantorel {

// dst[i] = src[i] as bit patterns for i < n, from the last element down.
// Reports "n<=0", "src==0", "dst==0" under the name "zelsbCopy".
void zelsbCopy(const float* src, float* dst, int32_t n);

}  // namespace vantorel
