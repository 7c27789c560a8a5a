// Main of every test executable: GoogleTest, with message boxes and assertion
// prompts answered by their defaults so nothing can wait for a person, and
// the per-user data folder and the temporary folder moved into one folder of
// the run's own, removed at the end, so tests never write into the real home
// and leave nothing behind.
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

int main(int argc, char** argv) {
  platform::dialogs::SetInteractive(false);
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
