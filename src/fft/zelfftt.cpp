// The FFT table cache: each table is derived from one temporary quarter-wave sine
// table, stored in a slot of the error context by order and handed out until released.
#include <stddef.h>
#include <stdint.h>

#include "core/bits.h"
#include "core/context.h"
#include "core/memory.h"
#include "core/trig.h"
#include "fft/tables.h"

namespace vantorel {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

bool validOrder(int32_t n) { return n >= 0 && n < kCacheSlots; }

// A library block of `bytes`; a size beyond a 32-bit signed count counts as no memory.
void* allocate(int64_t bytes) { return bytes > INT32_MAX ? nullptr : libAlloc(static_cast<int32_t>(bytes)); }

void releaseSlot(void*& slot) {
    libFree(slot);
    slot = nullptr;
}

// W^m of order log2 L from its sine table, for 0 <= m < 3L/4. The bounds are taken
// exactly as written (m = Q in the first form, m = L/2 in the second): they fix the
// signs of the zero parts.
ComplexFloat twiddleFromSines(const float* s, ptrdiff_t L, ptrdiff_t m) {
    const ptrdiff_t Q = L / 4;
    if (m <= Q) return {s[Q - m], -s[m]};
    if (m <= L / 2) return {-s[m - Q], -s[L / 2 - m]};
    return {-s[3 * L / 4 - m], s[m - L / 2]};
}

// Fills the B + 1 words of a list, B = 2^(n-2) >= 1, keeping c, the (n-2)-bit reversal
// of i, by adding 1 at the top bit and carrying downwards.
void fillBitReversalList(int32_t* list, ptrdiff_t B) {
    ptrdiff_t front = 0, back = B - 1, c = 0;
    for (ptrdiff_t i = 1; i < B; ++i) {
        ptrdiff_t e = B / 2;
        while (e <= c) {
            c -= e;
            e /= 2;
        }
        c += e;
        if (i < c) {
            list[front++] = static_cast<int32_t>(4 * i);
            list[front++] = static_cast<int32_t>(4 * c);
        } else if (i == c) {
            list[back--] = static_cast<int32_t>(4 * i);
        }
    }
    list[front] = 0;
    list[B] = 0;
}

}  // namespace

float* buildSineQuarterTable(int32_t n) {
    if (!validOrder(n)) return nullptr;
    const int64_t L = int64_t{1} << n;
    const int64_t Q = L / 4;
    auto* s = static_cast<float*>(allocate(Q * 4 + 4));
    if (s == nullptr) return nullptr;
    const double step = kTwoPi / static_cast<double>(L);
    // Sines up to an eighth of the circle, cosines of the complementary angle above it:
    // every argument stays at or below pi/4. Each entry is the float nearest to the sine
    // or cosine of the double i * step.
    const ptrdiff_t eighth = static_cast<ptrdiff_t>(L / 8);
    for (ptrdiff_t i = 0; i <= eighth; ++i) storeBits(s + i, sinRoundedBits(static_cast<double>(i) * step));
    for (ptrdiff_t i = eighth + 1; i <= Q; ++i)
        storeBits(s + i, cosRoundedBits(static_cast<double>(Q - i) * step));
    return s;
}

ComplexFloat* getTwiddleGroups(int32_t n) {
    if (!validOrder(n)) return nullptr;
    if (n > kGroupOrderMax) return getTwiddleGroups(kGroupOrderMax) ? getLargeTwiddles(n) : nullptr;
    void*& slot = getErrorContext()->twiddleGroupTables[n];
    if (slot != nullptr) return static_cast<ComplexFloat*>(slot);

    const ptrdiff_t L = ptrdiff_t{1} << n, Q = L / 4;
    auto* groups = static_cast<ComplexFloat*>(libAlloc(Q * 32 + 32));
    if (groups == nullptr) return nullptr;
    float* s = buildSineQuarterTable(n);
    if (s == nullptr) {
        libFree(groups);
        return nullptr;
    }
    for (ptrdiff_t j = 0; j <= Q; ++j) {
        groups[3 * j] = twiddleFromSines(s, L, j);
        groups[3 * j + 1] = twiddleFromSines(s, L, 2 * j);
        groups[3 * j + 2] = twiddleFromSines(s, L, 3 * j);
    }
    libFree(s);
    slot = groups;
    return groups;
}

ComplexFloat* getLargeTwiddles(int32_t n) {
    if (!validOrder(n)) return nullptr;
    void*& slot = getErrorContext()->largeTwiddleTables[n];
    if (slot != nullptr) return static_cast<ComplexFloat*>(slot);

    const int64_t Q = (int64_t{1} << n) / 4;
    const bool withAppendix = n > kAppendixOrder;
    auto* table = static_cast<ComplexFloat*>(allocate((withAppendix ? Q + kAppendixSize : Q) * 8));
    if (table == nullptr) return nullptr;
    float* s = buildSineQuarterTable(n);
    if (s == nullptr) {
        libFree(table);
        return nullptr;
    }
    for (ptrdiff_t i = 0; i < Q; ++i) table[i] = {s[Q - i], -s[i]};
    if (withAppendix) {
        // V^i = W^(t i): the 16384-point quarter circle taken from the same sines.
        const ptrdiff_t t = ptrdiff_t{1} << (n - kAppendixOrder);
        for (ptrdiff_t i = 0; i < kAppendixSize; ++i) table[Q + i] = {s[t * (kAppendixSize - i)], -s[t * i]};
    }
    libFree(s);
    slot = table;
    return table;
}

int32_t* getBitReversalList(int32_t n) {
    if (!validOrder(n)) return nullptr;
    void*& slot = getErrorContext()->bitReversalLists[n];
    if (slot != nullptr) return static_cast<int32_t*>(slot);

    const int32_t words = n >= 2 ? (1 << (n - 2)) + 1 : 1;
    auto* list = static_cast<int32_t*>(libAlloc32(words));
    if (list == nullptr) return nullptr;
    if (n >= 2) fillBitReversalList(list, words - 1);
    slot = list;
    return list;
}

namespace {

// The split and merge tables share their size and their source, the sine table of
// their own order; fill(table, s, Q) writes the Q pairs.
template <class Fill>
void* getEdgeTable(int32_t order, void*& slot, Fill fill) {
    if (slot != nullptr) return slot;
    void* table = allocate(order >= 4 ? (int64_t{1} << (order - 2)) * 8 : 16);
    if (table == nullptr) return nullptr;
    float* s = buildSineQuarterTable(order);
    if (s == nullptr) {
        libFree(table);
        return nullptr;
    }
    fill(table, s, static_cast<ptrdiff_t>((int64_t{1} << order) / 4));
    libFree(s);
    slot = table;
    return table;
}

}  // namespace

float* getRealSplitTable(int32_t order) {
    if (!validOrder(order)) return nullptr;
    return static_cast<float*>(getEdgeTable(order, getErrorContext()->realSplitTables[order],
                                            [](void* block, const float* s, ptrdiff_t Q) {
                                                auto* table = static_cast<float*>(block);
                                                for (ptrdiff_t i = 0; i < Q; ++i) {
                                                    table[2 * i] = static_cast<float>(0.5 * s[Q - i]);
                                                    table[2 * i + 1] = static_cast<float>(0.5 - 0.5 * s[i]);
                                                }
                                            }));
}

ComplexFloat* getCcsMergeTable(int32_t order) {
    if (!validOrder(order)) return nullptr;
    return static_cast<ComplexFloat*>(getEdgeTable(order, getErrorContext()->ccsMergeTables[order],
                                                   [](void* block, const float* s, ptrdiff_t Q) {
                                                       auto* table = static_cast<ComplexFloat*>(block);
                                                       for (ptrdiff_t i = 0; i < Q; ++i)
                                                           table[i] = {s[Q - i], -s[i]};
                                                   }));
}

void freeTwiddleGroups(int32_t n) {
    if (!validOrder(n)) return;
    releaseSlot(getErrorContext()->twiddleGroupTables[n]);
    if (n > kGroupOrderMax) {
        freeLargeTwiddles(n);
        freeTwiddleGroups(kGroupOrderMax);
    }
}

void freeLargeTwiddles(int32_t n) {
    if (validOrder(n)) releaseSlot(getErrorContext()->largeTwiddleTables[n]);
}

void freeBitReversalList(int32_t n) {
    if (validOrder(n)) releaseSlot(getErrorContext()->bitReversalLists[n]);
}

void freeRealSplitTable(int32_t order) {
    if (validOrder(order)) releaseSlot(getErrorContext()->realSplitTables[order]);
}

void freeCcsMergeTable(int32_t order) {
    if (validOrder(order)) releaseSlot(getErrorContext()->ccsMergeTables[order]);
}

void releaseAllFftTables() {
    ErrorContext* context = getErrorContext();
    for (void*& slot : context->largeTwiddleTables) releaseSlot(slot);
    for (void*& slot : context->twiddleGroupTables) releaseSlot(slot);
    for (void*& slot : context->realSplitTables) releaseSlot(slot);
    for (void*& slot : context->ccsMergeTables) releaseSlot(slot);
    for (void*& slot : context->bitReversalLists) releaseSlot(slot);
}

}  // namespace vantorel
