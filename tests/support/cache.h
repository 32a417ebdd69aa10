// Test support: the FFT table cache seen from the tests.
#pragma once

#include <string>

#include "recorder.h"

namespace vantorel::test {

// The filled slots of the cache, e.g. "lists 4 large 11 groups 4,10 split 5 merge -".
std::string cacheState();

// A recording fixture that starts and ends with an empty cache, so that each test sees
// only the tables it builds and the leak checker sees every block released.
class FftCacheTest : public RecordingTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace vantorel::test
