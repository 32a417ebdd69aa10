// The FFT table cache: bit-reversal lists and twiddle, split and merge tables,
// built from a temporary quarter-wave sine table and kept per order in the error context.
#pragma once

#include <stdint.h>

#include "vantorel.h"

namespace vantorel {

// Orders of the lengths that the twiddle groups serve directly; longer transforms
// keep a quarter circle (and, from order 15 up, the 16384-point appendix).
constexpr int32_t kGroupOrderMax = 10;
constexpr int32_t kAppendixOrder = 14;
constexpr int32_t kAppendixSize = 4096;

// Q + 1 floats s[i] = sin(2 pi i / L), L = 2^n, Q = L/4; null when memory runs out
// or the size cannot be represented. The caller releases it with libFree.
float* buildSineQuarterTable(int32_t n);

// Every get operation returns the cached table of its order, building it on first use,
// or null (nothing reported, nothing left allocated) for an order outside 0..31 or when
// memory runs out. Tables stay owned by the cache.

// n <= 10: Q + 1 groups of three values W^j, W^2j, W^3j (W = e^(-2 pi i / 2^n)).
// n >= 11: the large table of order n, after making sure the order-10 groups exist.
ComplexFloat* getTwiddleGroups(int32_t n);
// Q values W^i, i < Q; for n >= 15 followed by V^i, i < 4096, V = e^(-2 pi i / 16384).
ComplexFloat* getLargeTwiddles(int32_t n);
// Pairs (4i, 4c) with c = reverse(i) > i, a 0, the self-reversed 4i downwards, a 0.
int32_t* getBitReversalList(int32_t n);
// Real order: N/4 pairs (0.5 cos(2 pi i/N), 0.5 - 0.5 sin(2 pi i/N)), as floats a, b.
float* getRealSplitTable(int32_t order);
// Real order: N/4 values e^(-2 pi i i/N).
ComplexFloat* getCcsMergeTable(int32_t order);

// Release one order's table and empty its slot; an order outside 0..31 or an empty
// slot is ignored. freeTwiddleGroups(n > 10) also frees the large table of order n
// and the order-10 groups.
void freeTwiddleGroups(int32_t n);
void freeLargeTwiddles(int32_t n);
void freeBitReversalList(int32_t n);
void freeRealSplitTable(int32_t order);
void freeCcsMergeTable(int32_t order);

// Empties every slot of the cache.
void releaseAllFftTables();

}  // namespace vantorel
