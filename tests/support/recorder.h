// Test support: a recording error handler in a non-zero error mode, and
// helpers shared by the suites.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/memory.h"

namespace vantorel::test {

// One call of the error handler. `message` is "(null)" for a null message.
struct Report {
    int32_t status;
    std::string function;
    std::string message;
    std::string unit;
    bool operator==(const Report&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Report& r);

// Every test of a fixture derived from this one runs in error mode 1 with a
// handler that records each report; the stored status starts at StatusOk, and
// the default mode, handler and allocator are back in place afterwards.
class RecordingTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The reports made since SetUp (or since the last clearReports), in order.
    const std::vector<Report>& reports() const;
    void clearReports();
};

// A null message as it appears in a Report.
inline const char* const kNullMessage = "(null)";

}  // namespace vantorel::test
