// Main of every test executable: GoogleTest, with message boxes and assertion
// prompts answered by their defaults so nothing can wait for a person, and
// the per-user data and configuration folders and the temporary folder moved
// into one folder of the run's own, removed at the end, so tests never write
// into the real home and leave nothing behind: a test that stores a setting
// (the registry's engine path, say) would otherwise change what the editor
// run by hand next finds there. A test that needs a display gets one of its own
// for as long as it runs (see TakeDisplay).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/dialogs.h"

#if defined(__SANITIZE_THREAD__)
// GTK starts fontconfig on a thread of glib's pool and hands its results back
// through glib's futex locks, which ThreadSanitizer cannot see in these
// uninstrumented libraries: their reports are not about this program.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libfontconfig.so\n"
         "race:libglib-2.0.so\n";
}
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
  TakeDisplay();
  // Death-test children run this main again with the parent's environment:
  // they share the parent's folder, which the parent removes.
  std::string home;
  bool madeHome = false;
  if (std::getenv("LANTHORN_TEST_HOME") == nullptr) {
    home = (std::filesystem::temp_directory_path() / "lanthorn-test-home-XXXXXX").string();
    madeHome = mkdtemp(home.data()) != nullptr;
    if (madeHome) {
      setenv("LANTHORN_TEST_HOME", home.c_str(), 1);
      setenv("XDG_DATA_HOME", home.c_str(), 1);
      setenv("XDG_CONFIG_HOME", home.c_str(), 1);
      setenv("TMPDIR", home.c_str(), 1);
    }
  }

  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();

  if (madeHome) {
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }
  return result;
}
