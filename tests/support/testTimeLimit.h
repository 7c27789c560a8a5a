// A time limit for each test of a test program, and for each stretch between
// tests (a suite's set-up and tear-down, the program's start and end). A
// test that hangs, waiting for a frame that is never drawn or in a modal
// loop that nobody ends, then stops its own process, named, long before
// CTest's limit for the whole suite:
//   [ TIMEOUT  ] Suite.Test did not end within 600 s: stopped.
// followed by where the main thread stood and GoogleTest's own
// "[  FAILED  ] Suite.Test" line. The programs the test started (an editor,
// a private X server) are stopped with it, the run's home is removed, and
// the process exits with status 1.
#pragma once

#include <filesystem>

namespace lanthorn::support {

// The limit in seconds: LANTHORN_TEST_TIME_LIMIT when set (0 for none), else
// the build's (LANTHORN_TEST_TIME_LIMIT in CMake, the same figure CTest's
// limit for each suite is made from).
int TestTimeLimit();

// Starts the watch from the main thread, before RUN_ALL_TESTS, with a limit
// of `seconds` (none when 0) for each phase. `runHome`, when not empty, is
// removed when the limit stops the process.
void WatchTestTimes(int seconds, const std::filesystem::path& runHome);

}  // namespace lanthorn::support
