// Scalar reference kernels of the elementwise operations: one element at a time.
#include "vector/veckern.h"

#include "core/bits.h"

namespace vantorel {

void absReference(float* vec, int32_t len) {
    for (int32_t i = 0; i < len; ++i) storeBits(vec + i, loadBits(vec + i) & ~kSignBit);
}

void threshReference(float* vec, int32_t len, uint32_t levelBits, bool less) {
    const int32_t levelKey = orderKey(levelBits);
    for (int32_t i = 0; i < len; ++i) {
        const int32_t key = orderKey(loadBits(vec + i));
        if (less ? key < levelKey : key > levelKey) storeBits(vec + i, levelBits);
    }
}

void mpyReference(float val, float* dst, int32_t n) {
    for (int32_t i = 0; i < n; ++i) dst[i] = val * dst[i];
}

}  // namespace vantorel
