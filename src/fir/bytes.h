// Byte fill and byte copy, used by the FIR set-ups and by up- and down-sampling.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace vantorel {

// Byte counts are 64-bit on both builds, so 4 times a 32-bit length never wraps.

// Sets the n bytes from dst on to the low 8 bits of value; returns dst.
// Does nothing when dst is null or n <= 0.
void* fillBytes(void* dst, int32_t value, int64_t n);

// Copies n bytes from src to dst, front to back; returns dst. Does nothing when
// dst or src is null, n <= 0 or dst == src. The regions must not overlap otherwise.
void* copyBytes(void* dst, const void* src, int64_t n);

}  // namespace vantorel
