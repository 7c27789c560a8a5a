// Running a GL test body in a child process of its own (the framework
// application ends with its process's threads), on a fresh window with its
// driver and the engine's log lines kept.
#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

#include "glWindowSupport.h"
#include "logCapture.h"

namespace orvane::video::test {

template <typename Body>
void RunIsolated(Body body) {
  // For a debugger or a failure's details: runs in this process (one test at a time then).
  if (std::getenv("LANTHORN_GL_TEST_INLINE")) {
    body();
    return;
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        body();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// body(world, driver, log).
template <typename Body>
void RunOnWindow(Body body, s32 extraContexts = 0) {
  RunIsolated([&] {
    orvane::test::LogCapture log;
    CGLWindowWorld world(320, 240, extraContexts);
    COpenGLDriver* driver = world.driver();
    ASSERT_NE(driver, nullptr) << "no OpenGL driver on the window";
    body(world, *driver, log);
  });
}

}  // namespace orvane::video::test
