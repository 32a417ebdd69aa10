// Included ahead of every test source where GoogleTest has no death tests (WebAssembly
// under Node: no process to fork). A death test there skips with its reason; the exit
// of the default mode is tested by a whole program instead (wasm_default_mode).
#pragma once

#include <gtest/gtest.h>

#if !GTEST_HAS_DEATH_TEST
namespace testing {
struct ExitedWithCode {
    explicit ExitedWithCode(int) {}
};
}  // namespace testing
// The statement is compiled, not run.
#define EXPECT_EXIT(statement, ...) \
    if (false) {                    \
        statement;                  \
    } else                          \
        GTEST_SKIP() << "no death tests on this build (no child processes)"
#endif
