// Guarded buffers and pattern generators for the test suites.
#include "buffers.h"

#include <math.h>

namespace vantorel::test {

// The values come in pairs of both signs except for the last two finite ones. randomPatterns picks
// from this list by index, so adding, removing or reordering entries changes what it returns for a
// given seed.
std::vector<uint32_t> specialPatterns() {
    return {0x00000000u, 0x80000000u, 0x00000001u, 0x80000001u, 0x007FFFFFu, 0x807FFFFFu,
            0x00800000u, 0x80800000u, 0x3F800000u, 0xBF800000u, 0x7F7FFFFFu, 0xFF7FFFFFu,
            0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0xFF800001u,
            0x7FA00000u, 0xFFA12345u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x40490FDBu, 0x3EAAAAABu};
}

std::vector<uint32_t> randomPatterns(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    const std::vector<uint32_t> special = specialPatterns();
    std::vector<uint32_t> out(n);
    // Each element takes two draws whichever branch is chosen. The plain draws cover all 32-bit
    // values, so NaNs and infinities can come from them too.
    for (auto& p : out) p = (rng() % 4 == 0) ? special[rng() % special.size()] : rng();
    return out;
}

std::vector<float> randomFloats(size_t n, uint32_t seed, int minExp2, int maxExp2) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(minExp2, maxExp2);
    std::vector<float> out(n);
    for (auto& v : out) {
        // The mantissa lies in [1, 2) and both exponent limits are included, so the defaults -20
        // and 20 give magnitudes from 2^-20 up to about 2^21, with each power of two equally
        // likely.
        const double m = ldexp(mantissa(rng), exponent(rng));
        v = static_cast<float>((rng() & 1) ? -m : m);
    }
    return out;
}

GuardedBuffer::GuardedBuffer(size_t size, size_t offset)
    : storage_(size + offset + kGuard + 8), size_(size), offset_(offset) {
    // Shift the start so that data() lies `offset` floats past a 32-byte boundary.
    const uintptr_t base = reinterpret_cast<uintptr_t>(storage_.data());
    // From here offset_ counts from the start of storage_. With base % 32 == 16 it grows by 4
    // floats; the outer % 32 keeps an aligned base at 0. The shift is at most 7 floats, which the
    // 8 spare ones in storage_ cover.
    offset_ += ((32 - base % 32) % 32) / sizeof(float);
    // The guard pattern is a signalling NaN, so it is copied as bytes; a float assignment may
    // quiet it on some targets.
    for (size_t i = 0; i < storage_.size(); ++i) memcpy(&storage_[i], &kGuardPattern, 4);
}

// Repeats the patterns until size_ floats are written, so the list must not be empty unless size_
// is 0.
void GuardedBuffer::fill(const std::vector<uint32_t>& patterns) {
    for (size_t i = 0; i < size_; ++i) memcpy(data() + i, &patterns[i % patterns.size()], 4);
}

void GuardedBuffer::fill(const std::vector<float>& values) {
    for (size_t i = 0; i < size_; ++i) data()[i] = values[i % values.size()];
}

std::vector<uint32_t> GuardedBuffer::patterns() const {
    std::vector<uint32_t> out(size_);
    if (size_ != 0) memcpy(out.data(), storage_.data() + offset_, size_ * 4);
    return out;
}

bool GuardedBuffer::guardIntact() const {
    for (size_t i = offset_ + size_; i < offset_ + size_ + kGuard; ++i) {
        uint32_t b;
        memcpy(&b, &storage_[i], 4);
        // Compared as bits, because a NaN never equals itself as a float.
        if (b != kGuardPattern) return false;
    }
    return true;
}

}  // namespace vantorel::test
