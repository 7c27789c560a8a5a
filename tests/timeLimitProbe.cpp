// A test program with the shared test main, for timeLimit_test.sh: its tests
// end at once or hang, on purpose, so the script can see what the time limit
// does with each. Not registered with CTest.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace {

// Stands for a wait on something that never happens (a frame, a window).
__attribute__((noinline)) void WaitForAFrameThatNeverComes() {
  for (;;) pause();
}

// With PROBE_HANG_IN_TEAR_DOWN set, the run's tear-down hangs.
class TearDownHang : public testing::Environment {
 public:
  void TearDown() override {
    if (std::getenv("PROBE_HANG_IN_TEAR_DOWN") != nullptr) WaitForAFrameThatNeverComes();
  }
};

const testing::Environment* const sTearDownHang = testing::AddGlobalTestEnvironment(new TearDownHang);

TEST(TimeLimitProbe, EndsAtOnce) { SUCCEED(); }

// Starts a program that would outlive it (its number goes to the file
// PROBE_PID_FILE names), then hangs.
TEST(TimeLimitProbe, HangsWithAProgramItStarted) {
  char sleep[] = "sleep";
  char forever[] = "100000";
  char* argv[] = {sleep, forever, nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
  if (const char* file = std::getenv("PROBE_PID_FILE")) std::ofstream(file) << child << "\n";
  WaitForAFrameThatNeverComes();
}

}  // namespace
