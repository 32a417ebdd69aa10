// Byte fill and byte copy, used by the FIR set-ups and by up- and down-sampling.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace vantorel {

// Sets the n bytes from dst on to the low 8 bits of value; returns dst.
// Does nothing when dst is null or n <= 0.
void* fillBytes(void* dst, int32_t value, ptrdiff_t n);

// Copies n bytes from src to dst, front to back; returns dst. Does nothing when
// dst or src is null, n <= 0 or dst == src. The regions must not overlap otherwise.
void* copyBytes(void* dst, const void* src, ptrdiff_t n);

}  // namespace vantorel
