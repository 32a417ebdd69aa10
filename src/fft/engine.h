// The complex FFT engine: in-place, unscaled power-of-two transforms of bit-reversed
// ComplexFloat data, from radix-4 kernels up to 1024 points and radix-2 stages above.
#pragma once

#include <stdint.h>

#include "vantorel.h"

namespace vantorel {

// Largest transform that one radix-4 kernel finishes, and the block that the
// combining stages complete before the stages spanning the whole array.
constexpr int32_t kKernelSize = 1024;
constexpr int32_t kBlockSize = 16384;

// Puts count = 2^n points into n-bit-reversed order in place, following the bit-reversal
// list of order n; nothing happens below four points. Values move as bit patterns.
void bitReversePermute(ComplexFloat* data, int32_t count, const int32_t* list);

// Transforms count = 2^n bit-reversed points into natural order, forward for sign > 0
// (exponent -2 pi i mk/M), inverse otherwise, without scaling. `twiddles` is
// getTwiddleGroups(n); above 1024 points the order-10 groups must be cached as well,
// which getTwiddleGroups(n) ensures.
void complexFft(ComplexFloat* data, int32_t count, int32_t sign, const ComplexFloat* twiddles);

// bitReversePermute followed by complexFft on the same count points, with the list and
// the twiddles of its order: the transform of count points in natural order.
void permutedComplexFft(ComplexFloat* data, int32_t count, int32_t sign, const int32_t* list,
                        const ComplexFloat* twiddles);

// The complete transform of 4 <= count <= 1024 bit-reversed points with the twiddle
// groups of order log2 count.
void radix4KernelForward(ComplexFloat* data, int32_t count, const ComplexFloat* groups);
void radix4KernelInverse(ComplexFloat* data, int32_t count, const ComplexFloat* groups);

// Joins size/span transformed blocks of span >= 1024 points into one transform of
// size points; fullSize is the length of the whole transform, whose large twiddle
// table `twiddles` is.
void radix2CombineStages(ComplexFloat* data, int32_t size, int32_t span, const ComplexFloat* twiddles,
                         int32_t fullSize, int32_t sign);

}  // namespace vantorel
