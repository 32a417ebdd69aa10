// The bit-reversal permutation by 16-byte moves, written once over the move: kExchange(data,
// H, i, c) does the four exchanges of the pair (i, c = reverse(i)) of a count-point array,
// H = count / 2 (for i = c, the one within itself).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "vantorel.h"

namespace vantorel::quadpermute {

using ExchangeFn = void (*)(ComplexFloat* data, ptrdiff_t H, ptrdiff_t i, ptrdiff_t c);

// The exchanges of the list in its own order: pairs (i, c), then the i equal to c.
template <ExchangeFn kExchange>
void exchangeListed(ComplexFloat* data, ptrdiff_t H, const int32_t* list) {
    ptrdiff_t w = 0;
    for (; list[w] != 0; w += 2) kExchange(data, H, list[w] / 4, list[w + 1] / 4);
    kExchange(data, H, 0, 0);  // i = 0, its own reversal, is not listed
    for (++w; list[w] != 0; ++w) kExchange(data, H, list[w] / 4, list[w] / 4);
}

// The same exchanges, bits bits >= 4 per i, taken in groups that fill whole cache lines
// on both sides: i = (hi, mid, lo) with two-bit hi and lo has the reversal c = (rev lo,
// rev mid, rev hi), so the 16 i of one mid and their 16 c each cover four runs of four
// consecutive indices. Each pair is taken once, from the side with the smaller mid or,
// for mid = rev mid, the smaller i; i = c exchanges within itself.
template <ExchangeFn kExchange>
void exchangeBlocked(ComplexFloat* data, ptrdiff_t H, int bits) {
    static constexpr ptrdiff_t kRev2[4] = {0, 2, 1, 3};
    const int hiShift = bits - 2;
    const ptrdiff_t mids = ptrdiff_t{1} << (bits - 4);
    ptrdiff_t revMid = 0;
    for (ptrdiff_t mid = 0; mid < mids; ++mid) {
        // revMid follows mid by adding 1 at the top of its bits - 4 and carrying downwards.
        if (mid > 0) {
            ptrdiff_t e = mids / 2;
            while (e <= revMid) {
                revMid -= e;
                e /= 2;
            }
            revMid += e;
        }
        if (revMid < mid) continue;
        for (ptrdiff_t hi = 0; hi < 4; ++hi) {
            for (ptrdiff_t lo = 0; lo < 4; ++lo) {
                const ptrdiff_t i = (hi << hiShift) | (mid << 2) | lo;
                const ptrdiff_t c = (kRev2[lo] << hiShift) | (revMid << 2) | kRev2[hi];
                if (mid < revMid || i <= c) kExchange(data, H, i, c);
            }
        }
    }
}

// count points into bit-reversed order. i runs over count/4 values of bits bits. Below 4096
// points (32 KiB) the data stays in the first-level cache and the list's order costs nothing.
template <ExchangeFn kExchange>
void permute(ComplexFloat* data, int32_t count, const int32_t* list) {
    if (count < 4) return;
    const ptrdiff_t H = count / 2;
    int bits = 0;
    while ((ptrdiff_t{4} << bits) < count) ++bits;
    if (bits < 10)
        exchangeListed<kExchange>(data, H, list);
    else
        exchangeBlocked<kExchange>(data, H, bits);
}

}  // namespace vantorel::quadpermute
