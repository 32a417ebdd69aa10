// Moving floats as their 32-bit patterns, so that no value ever passes
// through float arithmetic or an x87 register (which would quiet a NaN).
#pragma once

#include <stdint.h>
#include <string.h>

namespace vantorel {

inline uint32_t bitsOf(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float floatOf(uint32_t bits) {
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

inline uint32_t loadBits(const float* p) {
    uint32_t bits;
    memcpy(&bits, p, sizeof bits);
    return bits;
}

inline void storeBits(float* p, uint32_t bits) { memcpy(p, &bits, sizeof bits); }

constexpr uint32_t kSignBit = 0x80000000u;

}  // namespace vantorel
