// Byte fill and byte copy: short counts byte by byte, longer ones in 8-byte words
// once the destination is aligned.
#include "fir/bytes.h"

#include <string.h>

namespace vantorel {

namespace {

// Counts up to this many bytes go one byte at a time.
constexpr int64_t kBytewiseMax = 32;

inline bool alignedTo8(const unsigned char* p) { return reinterpret_cast<uintptr_t>(p) % 8 == 0; }

// Moves `words` 8-byte words from src to dst; memcpy keeps an unaligned source legal.
inline void moveWords(unsigned char* dst, const unsigned char* src, int words) {
    for (int w = 0; w < words; ++w) {
        uint64_t word;
        memcpy(&word, src + 8 * w, 8);
        memcpy(dst + 8 * w, &word, 8);
    }
}

inline void storeWords(unsigned char* dst, uint64_t word, int words) {
    for (int w = 0; w < words; ++w) memcpy(dst + 8 * w, &word, 8);
}

}  // namespace

void* fillBytes(void* dst, int32_t value, int64_t n) {
    if (dst == nullptr || n <= 0) return dst;
    unsigned char* d = static_cast<unsigned char*>(dst);
    const unsigned char byte = static_cast<unsigned char>(value);
    if (n > kBytewiseMax) {
        // Single bytes up to an 8-byte boundary, then 64-byte and 32-byte blocks of words.
        for (; !alignedTo8(d); --n) *d++ = byte;
        const uint64_t word = 0x0101010101010101ull * byte;
        for (; n >= 64; n -= 64, d += 64) storeWords(d, word, 8);
        for (; n >= 32; n -= 32, d += 32) storeWords(d, word, 4);
    }
    for (; n > 0; --n) *d++ = byte;
    return dst;
}

void* copyBytes(void* dst, const void* src, int64_t n) {
    if (dst == nullptr || src == nullptr || n <= 0 || dst == src) return dst;
    unsigned char* d = static_cast<unsigned char*>(dst);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    if (n > kBytewiseMax) {
        // Single bytes up to an 8-byte boundary of the destination, then 64-byte and 32-byte blocks.
        for (; !alignedTo8(d); --n) *d++ = *s++;
        for (; n >= 64; n -= 64, d += 64, s += 64) moveWords(d, s, 8);
        for (; n >= 32; n -= 32, d += 32, s += 32) moveWords(d, s, 4);
    }
    for (; n > 0; --n) *d++ = *s++;
    return dst;
}

}  // namespace vantorel
