// The death-test style of this test environment.
#include "deathtests.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

namespace vantorel::test {

bool childCanReexecute() {
    const char* value = getenv("VANTOREL_TEST_NO_REEXEC");
    return value == nullptr || strcmp(value, "1") != 0;
}

void chooseDeathTestStyle() { GTEST_FLAG_SET(death_test_style, childCanReexecute() ? "threadsafe" : "fast"); }

}  // namespace vantorel::test
