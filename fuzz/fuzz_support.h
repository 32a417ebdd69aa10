// Shared pieces of the fuzz targets: an input reader that favours edge values, a
// recording error handler in error mode 1, guarded float arrays and the verdict macro.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "core/context.h"
#include "core/cpu.h"
#include "vantorel_embed.h"

namespace vantorel::fuzz {

// A failed property ends the run at once, so that libFuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                                \
    do {                                                                                \
        if (!(cond)) {                                                                  \
            fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
            abort();                                                                    \
        }                                                                               \
    } while (0)

// Reads the fuzzer's bytes; once they run out every read gives zero.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        return v;
    }
    // A value in [0, n).
    uint32_t below(uint32_t n) { return n ? byte() % n : 0; }
    bool flag() { return byte() & 1; }

    // An int32 anywhere from INT32_MIN to INT32_MAX, most often a small one or an edge.
    int32_t anyInt() {
        static const int32_t kEdges[] = {
            INT32_MIN, INT32_MIN + 1, -65536,        -2,       -1, 0, 1, 2, 3, (1 << 30) - 1,
            1 << 30,   (1 << 30) + 1, INT32_MAX - 1, INT32_MAX};
        switch (byte() % 4) {
            case 0: return kEdges[byte() % (sizeof(kEdges) / sizeof(kEdges[0]))];
            case 1: return static_cast<int32_t>(u32());
            default: return static_cast<int32_t>(byte() % 40) - 4;
        }
    }
    // A float pattern: a special value or random bits.
    uint32_t pattern() {
        static const uint32_t kSpecial[] = {0x00000000u, 0x80000000u, 0x00000001u, 0x807FFFFFu, 0x7F7FFFFFu,
                                            0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00B00u, 0x7F800001u,
                                            0x3F800000u, 0xBF800000u, 0x41178FEBu, 0x40C00000u};
        if (byte() % 8 == 0) return kSpecial[byte() % (sizeof(kSpecial) / sizeof(kSpecial[0]))];
        // Mostly moderate magnitudes, so that filters and transforms do not all overflow.
        const uint32_t r = u32();
        return (r & 0x807FFFFFu) | ((0x70u + (r >> 23 & 0x1Fu)) << 23);
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Error mode 1 with a handler that counts the reports and keeps the last status; every
// call starts with the stored status at StatusOk.
struct Recorder {
    static inline int32_t reportCount = 0;
    static inline int32_t lastStatus = 0;
    static int32_t record(int32_t status, const char* functionName, const char*, const char* sourceFile,
                          int32_t) {
        FUZZ_CHECK(functionName != nullptr && sourceFile != nullptr);
        ++reportCount;
        lastStatus = status;
        return status;
    }
    // Through the error controls a host of the static library has (vantorel_embed.h).
    static void install() {
        zelSetErrorMode(1);
        zelSetErrorHandler(record);
    }
    static void reset() {
        reportCount = 0;
        lastStatus = 0;
        getErrorContext()->status = StatusOk;
    }
};

// `capacity` float patterns with a guard zone on each side that must keep its pattern.
class Guarded {
  public:
    explicit Guarded(size_t capacity) : storage_(capacity + 2 * kGuard, kGuardPattern), capacity_(capacity) {}
    float* data() { return reinterpret_cast<float*>(storage_.data() + kGuard); }
    const float* data() const { return reinterpret_cast<const float*>(storage_.data() + kGuard); }
    uint32_t* bits() { return storage_.data() + kGuard; }
    size_t capacity() const { return capacity_; }
    // Fills from a generator seeded by the input: random moderate values with a few
    // special patterns, then up to 8 patterns the input places itself.
    void fill(Input& in) {
        uint32_t state = in.u32() | 1u;
        for (size_t i = 0; i < capacity_; ++i) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            bits()[i] = (state & 0x807FFFFFu) | ((0x74u + (state >> 23 & 0x0Fu)) << 23);
        }
        for (uint32_t k = in.below(9); k > 0; --k) {
            const size_t at = in.byte() % capacity_;
            bits()[at] = in.pattern();
        }
    }
    bool guardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i)
            if (storage_[i] != kGuardPattern || storage_[kGuard + capacity_ + i] != kGuardPattern)
                return false;
        return true;
    }
    std::vector<uint32_t> snapshot() const { return storage_; }
    // Element i of the array as a snapshot holds it; putting a snapshot back.
    static uint32_t element(const std::vector<uint32_t>& snapshot, size_t i) { return snapshot[kGuard + i]; }
    void restore(const std::vector<uint32_t>& snapshot) { storage_ = snapshot; }
    bool equals(const std::vector<uint32_t>& s) const { return storage_ == s; }

  private:
    static constexpr size_t kGuard = 8;
    static constexpr uint32_t kGuardPattern = 0x7FA5A5A5u;
    std::vector<uint32_t> storage_;
    size_t capacity_;
};

// A target's arrays taken together: all guard zones intact, all contents saved, all unchanged.
template <size_t N>
bool allGuardsIntact(Guarded* const (&all)[N]) {
    for (const Guarded* g : all)
        if (!g->guardsIntact()) return false;
    return true;
}
template <size_t N>
std::vector<std::vector<uint32_t>> snapshotAll(Guarded* const (&all)[N]) {
    std::vector<std::vector<uint32_t>> arrays;
    for (const Guarded* g : all) arrays.push_back(g->snapshot());
    return arrays;
}
template <size_t N>
bool allEqual(Guarded* const (&all)[N], const std::vector<std::vector<uint32_t>>& arrays) {
    for (size_t i = 0; i < N; ++i)
        if (!all[i]->equals(arrays[i])) return false;
    return true;
}

// Results compared with the reference: equal bit patterns, NaN payloads included.
inline bool sameBits(const float* x, const float* y, ptrdiff_t n) {
    return n == 0 || memcmp(x, y, static_cast<size_t>(n) * 4) == 0;
}
inline bool sameBits(const std::vector<uint32_t>& x, const std::vector<uint32_t>& y) { return x == y; }

template <class T>
bool sameBytes(const T& a, const T& b) {
    return memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace vantorel::fuzz
