// A test body run in a child process of its own, for bodies that change what
// the whole process shares and cannot put it back: destroying an application
// ends the process's thread manager, the debugger's update publishes counters
// that stay in the process-wide counter module.
#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

namespace tbx_test {

// With `skipExitHandlers`, the child ends without exit-time work, among it the
// leak checker's report, for tests whose X and GL libraries keep memory.
template <typename Body>
void RunIsolated(Body body, bool skipExitHandlers = false) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        body();
        const int code = ::testing::Test::HasFailure() ? 1 : 0;
        if (skipExitHandlers) std::_Exit(code);
        std::exit(code);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace tbx_test
