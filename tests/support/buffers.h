// Test support: float buffers at chosen offsets with guard zones, and bit-pattern helpers.
#pragma once

#include <stdint.h>
#include <string.h>

#include <random>
#include <vector>

namespace vantorel::test {

inline uint32_t bits(float f) {
    uint32_t b;
    memcpy(&b, &f, 4);
    return b;
}

inline float fromBits(uint32_t b) {
    float f;
    memcpy(&f, &b, 4);
    return f;
}

// The pattern of an arithmetic result as this build fixes it: the pattern itself, except on
// WebAssembly, which leaves the sign and payload of a NaN result open, where every NaN is
// 0x7FC00000. Compare results through it wherever NaNs come out of arithmetic.
inline uint32_t asResult(uint32_t p) {
#if defined(__wasm__)
    if ((p & 0x7FFFFFFFu) > 0x7F800000u) return 0x7FC00000u;
#endif
    return p;
}

// Patterns that float code most often gets wrong: signed zeros, subnormals,
// extremes, infinities, quiet and signalling NaNs of both signs with payloads.
std::vector<uint32_t> specialPatterns();

// n random 32-bit patterns, a quarter of them drawn from specialPatterns().
std::vector<uint32_t> randomPatterns(size_t n, uint32_t seed);

// n random finite floats whose magnitudes spread over [2^-minExp2, 2^maxExp2].
std::vector<float> randomFloats(size_t n, uint32_t seed, int minExp2 = -20, int maxExp2 = 20);

// `size` floats that start `offset` floats past a 32-byte boundary, followed by a
// guard zone that must keep its pattern.
class GuardedBuffer {
  public:
    GuardedBuffer(size_t size, size_t offset);
    float* data() { return storage_.data() + offset_; }
    size_t size() const { return size_; }
    float& operator[](size_t i) { return data()[i]; }
    void fill(const std::vector<uint32_t>& patterns);
    void fill(const std::vector<float>& values);
    std::vector<uint32_t> patterns() const;
    bool guardIntact() const;

  private:
    static constexpr size_t kGuard = 16;
    static constexpr uint32_t kGuardPattern = 0x7FA5A5A5u;
    std::vector<float> storage_;
    size_t size_;
    size_t offset_;
};

}  // namespace vantorel::test
