// Main of every test executable: GoogleTest, with message boxes and assertion
// prompts answered by their defaults so nothing can wait for a person, and a
// home of the run's own: HOME, the per-user data, configuration and cache
// folders and the temporary folder all lie in one temporary folder, and the
// process works in a folder of its own inside it; both are removed at the
// end. So tests never write into the real home or the checkout and leave
// nothing behind (a test that stores a setting, the registry's engine path
// say, would otherwise change what the editor run by hand next finds there;
// the toolkit's default settings file, Mesa's shader cache and fontconfig's
// cache all follow HOME and XDG_CACHE_HOME), and no test depends on the
// folder it was started from: tests find their data through absolute paths.
// A test that needs a display gets one of its own for as long as it runs
// (see TakeDisplay). Each test, and each stretch between tests, has a time
// limit (testTimeLimit.h): a test that hangs stops the process with its name.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "runHome.h"
#include "sanitizers.h"
#include "testTimeLimit.h"

#if LANTHORN_THREAD_SANITIZER
// Reports inside system libraries that are not about this program
// (sanitizers.h says which and why).
extern "C" const char* __tsan_default_suppressions() { return lanthorn::test::kThreadSanitizerSuppressions; }
#endif

namespace {

// Tests labelled `gui` (cmake/LanthornTesting.cmake) ask CTest for one slot
// of a "display" resource. When ./test.sh hands CTest its list of X servers,
// CTest names the server in CTEST_RESOURCE_GROUP_0_DISPLAY ("id:91,slots:1")
// and the test draws there, beside tests on the other servers. Without that
// list the tests share $DISPLAY and take turns through a lock file named
// after it, held until the process ends: a test that looks for its window by
// title must not find another test's window.
void TakeDisplay() {
  if (std::getenv("LANTHORN_TEST_NEEDS_DISPLAY") == nullptr) return;
  // Children (death tests, programs a test starts) run on the display their
  // parent holds.
  unsetenv("LANTHORN_TEST_NEEDS_DISPLAY");
  if (const char* granted = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAY")) {
    const std::string slot(granted);
    const std::string::size_type begin = slot.find("id:");
    if (begin != std::string::npos) {
      const std::string id = slot.substr(begin + 3, slot.find(',', begin) - begin - 3);
      setenv("DISPLAY", (":" + id).c_str(), 1);
      return;
    }
  }
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) return;
  std::string name = display;
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const std::string lockPath = (std::filesystem::temp_directory_path() / ("lanthorn-test-display-" + name + ".lock")).string();
  // Kept open, and so locked, until the process exits.
  const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lock >= 0) flock(lock, LOCK_EX);
}

}  // namespace

int main(int argc, char** argv) {
  platform::dialogs::SetInteractive(false);
  // Before the home moves: the display lock lies in the machine's shared
  // temporary folder.
  TakeDisplay();
  // Death-test children run this main again with the parent's environment:
  // they share the parent's home, which the parent removes, and start in its
  // working folder as the parent did.
  const char* shared = std::getenv("LANTHORN_TEST_HOME");
  const bool madeRoot = shared == nullptr;
  const std::filesystem::path root = madeRoot ? lanthorn::support::MakeRunHome("lanthorn-test") : std::filesystem::path(shared).parent_path();

  // The framework's remote debugger listens only in the tests that open it
  // themselves (and in no editor a test starts): none depends on its ports
  // being free.
  setenv("TBX_REMOTE_DEBUGGER", "off", 1);

  // GoogleTest takes the folder it starts in for relative output paths
  // (--gtest_output) before the process moves to its own.
  testing::InitGoogleTest(&argc, argv);
  const std::filesystem::path started = std::filesystem::current_path();
  std::error_code ignored;
  if (!root.empty()) std::filesystem::current_path(root / "work", ignored);
  // A death test's child leaves the shared home to the parent.
  lanthorn::support::WatchTestTimes(lanthorn::support::TestTimeLimit(), madeRoot ? root : std::filesystem::path());
  const int result = RUN_ALL_TESTS();

  if (madeRoot) {
    std::filesystem::current_path(started, ignored);
    std::filesystem::remove_all(root, ignored);
  }
  return result;
}
