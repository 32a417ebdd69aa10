// Linked into every test program: VANTOREL_TEST_MXCSR=<hex> runs each test under that SSE
// control word (rounding mode, flush-to-zero, denormals-are-zero), as a host that sets it
// would call the library; the word in force before the test comes back after it.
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
