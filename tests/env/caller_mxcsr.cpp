// Linked into every test program: VANTOREL_TEST_MXCSR=<hex> runs each test under that SSE
// control word (rounding mode, flush-to-zero, denormals-are-zero), as a host that sets it
// would call the library; the word in force before the test comes back after it. On arm64
// VANTOREL_TEST_FPCR=<hex> does the same with the floating-point control register.
#include <stdio.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#if defined(__SSE2__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>

namespace {

class CallerMxcsr : public testing::EmptyTestEventListener {
  public:
    explicit CallerMxcsr(unsigned word) : word_(word) {}
    void OnTestStart(const testing::TestInfo&) override {
        saved_ = _mm_getcsr();
        _mm_setcsr(word_);
    }
    void OnTestEnd(const testing::TestInfo&) override { _mm_setcsr(saved_); }

  private:
    unsigned word_, saved_ = 0;
};

const bool kInstalled = [] {
    const char* value = getenv("VANTOREL_TEST_MXCSR");
    if (value == nullptr || *value == '\0') return false;
    const unsigned word = static_cast<unsigned>(strtoul(value, nullptr, 16));
    printf("Every test runs with MXCSR 0x%04X\n", word);
    testing::UnitTest::GetInstance()->listeners().Append(new CallerMxcsr(word));
    return true;
}();

}  // namespace
#endif
#if defined(__aarch64__)
#include <stdint.h>

namespace {

uint64_t readFpcr() {
    uint64_t word;
    asm volatile("mrs %0, fpcr" : "=r"(word));
    return word;
}

void writeFpcr(uint64_t word) { asm volatile("msr fpcr, %0" : : "r"(word)); }

class CallerFpcr : public testing::EmptyTestEventListener {
  public:
    explicit CallerFpcr(uint64_t word) : word_(word) {}
    void OnTestStart(const testing::TestInfo&) override {
        saved_ = readFpcr();
        writeFpcr(word_);
    }
    void OnTestEnd(const testing::TestInfo&) override { writeFpcr(saved_); }

  private:
    uint64_t word_, saved_ = 0;
};

const bool kInstalled = [] {
    const char* value = getenv("VANTOREL_TEST_FPCR");
    if (value == nullptr || *value == '\0') return false;
    const uint64_t word = strtoull(value, nullptr, 16);
    printf("Every test runs with FPCR 0x%08llX\n", static_cast<unsigned long long>(word));
    testing::UnitTest::GetInstance()->listeners().Append(new CallerFpcr(word));
    return true;
}();

}  // namespace
#endif
