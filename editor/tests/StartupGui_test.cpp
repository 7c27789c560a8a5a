// The built editor on a display: its main window appears, is captured to a
// screenshot, and a terminate request closes the editor cleanly.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Application.h"
#include "childProcess.h"
#include "renderDeviceWindow.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace fs = std::filesystem;

namespace {

// Captures the window with that title into `file`; false while no such window
// is on the screen.
bool CaptureWindow(const std::string& title, const fs::path& folder, const fs::path& file) {
  lanthorn::test::ChildProcess xwd("/usr/bin/xwd", {"-name", title, "-silent", "-out", file.string()}, folder,
                                   {});
  if (!xwd.Started()) return false;
  const std::optional<int> status = xwd.Wait(lanthorn::test::kGenerousWait);
  return status == 0 && fs::exists(file) && fs::file_size(file) > 0;
}

// Captures the editor's window with that title as soon as it is on the
// screen; false when the editor ends or the wait runs out first.
bool WaitForWindow(lanthorn::test::ChildProcess& editor, const std::string& title, const fs::path& folder,
                   const fs::path& file) {
  const auto deadline = std::chrono::steady_clock::now() + lanthorn::test::kGenerousWait;
  while (std::chrono::steady_clock::now() < deadline && !editor.Wait(std::chrono::milliseconds(0))) {
    if (CaptureWindow(title, folder, file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(LanthornGui, MainWindowAppearsAndTerminateClosesCleanly) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  if (!fs::exists("/usr/bin/xwd")) GTEST_SKIP() << "xwd (x11-apps) is not installed";

  lanthorn::test::ScopedTempDir folder("lanthorn-gui");
  const fs::path editorOutput = folder.path() / "editor";
  const fs::path xwdOutput = folder.path() / "xwd";
  fs::create_directories(editorOutput);
  fs::create_directories(xwdOutput);
  auto environment = lanthorn::test::SanitizerEnvironment(folder.path());
  environment["XDG_CONFIG_HOME"] = folder.path().string();

  // The window is found by its title on a display that other tests share
  // (one at a time): wait until an editor window left by an earlier test is
  // gone, so the one captured below is this test's own.
  const std::string title = std::string(kEditorTitle) + " - " + kEditorVersion;
  const fs::path screenshot = folder.path() / "mainWindow.xwd";
  const auto leftoverDeadline = std::chrono::steady_clock::now() + lanthorn::test::kGenerousWait;
  while (CaptureWindow(title, xwdOutput, screenshot) && std::chrono::steady_clock::now() < leftoverDeadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  fs::remove(screenshot);

  lanthorn::test::ChildProcess editor(lanthorn::test::PlaceEditor(folder.path()), {}, editorOutput, environment);
  ASSERT_TRUE(editor.Started());

  ASSERT_TRUE(WaitForWindow(editor, title, xwdOutput, screenshot)) << editor.Stdout() << editor.Stderr();
  // The capture holds the window's pixels, not only a header.
  EXPECT_GT(fs::file_size(screenshot), 100u);

  editor.Signal(SIGTERM);
  EXPECT_EQ(editor.Wait(lanthorn::test::kGenerousWait), 0) << editor.Stderr();
  EXPECT_EQ(editor.Stderr().find("assertion"), std::string::npos) << editor.Stderr();
  // A first start has no light builder settings yet: nothing is wrong, and
  // the log says so in a plain line.
  EXPECT_NE(editor.Stdout().find("Load LightBuilder.xml: there is no such file yet, using default values."),
            std::string::npos)
      << editor.Stdout();
  EXPECT_EQ(editor.Stdout().find("ERROR: Load LightBuilder.xml"), std::string::npos) << editor.Stdout();
}

// "-l" opens a sample level: the title names it, and the log (echoed on
// standard output) holds no error.
TEST(LanthornGui, SampleLevelOpensFromTheCommandLine) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  if (!fs::exists("/usr/bin/xwd")) GTEST_SKIP() << "xwd (x11-apps) is not installed";

  lanthorn::test::ScopedTempDir folder("lanthorn-gui-level");
  // The shaders, default effects and editor data the render device mounts
  // from the working folder when no engine path is registered.
  const fs::path level = lanthorn::test::StageSampleFolder(folder.path());
  const fs::path xwdOutput = folder.path() / "xwd";
  fs::create_directories(xwdOutput);
  auto environment = lanthorn::test::SanitizerEnvironment(folder.path());
  environment["XDG_CONFIG_HOME"] = folder.path().string();

  const std::string title = "Z.O.V.U. 2 - Level Editor - 0.3.3 rev. 2065 - opened level: harbour_day";
  const fs::path screenshot = folder.path() / "level.xwd";
  lanthorn::test::ChildProcess editor(lanthorn::test::PlaceEditor(folder.path()), {"-l", level.string()}, folder.path(),
                                      environment);
  ASSERT_TRUE(editor.Started());
  ASSERT_TRUE(WaitForWindow(editor, title, xwdOutput, screenshot)) << editor.Stdout() << editor.Stderr();

  editor.Signal(SIGTERM);
  EXPECT_EQ(editor.Wait(lanthorn::test::kGenerousWait), 0) << editor.Stderr();
  // The first level canvas made the engine device: the sample's meshes load.
  // A missing light builder settings file is no error.
  std::istringstream lines(editor.Stdout());
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(line.find("ERROR: "), std::string::npos) << line;
  EXPECT_EQ(editor.Stdout().find("LOAD : "), std::string::npos) << editor.Stdout();
}

}  // namespace

namespace {

// Replaces the staged shader archive by an empty one: the archive mounts,
// but no shader source is in it.
void EmptyShaderArchive(const fs::path& folder) {
  const char endOfCentralDirectory[22] = {'P', 'K', 5, 6};
  std::ofstream out(folder / "Shaders.zip", std::ios::binary | std::ios::trunc);
  out.write(endOfCentralDirectory, sizeof endOfCentralDirectory);
}

size_t CountLinesWith(const std::string& text, const std::vector<std::string>& parts) {
  size_t count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    bool all = true;
    for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
    if (all) ++count;
  }
  return count;
}

}  // namespace

// Without its shader sources the editor draws the pink fallback; the console
// (echoed on standard output) names the missing source once, with the places
// it was looked for. Information lines of the engine stay out.
TEST(LanthornGui, MissingShaderSourcesReachTheConsoleOnce) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  if (!fs::exists("/usr/bin/xwd")) GTEST_SKIP() << "xwd (x11-apps) is not installed";

  lanthorn::test::ScopedTempDir folder("lanthorn-gui-noshaders");
  const fs::path level = lanthorn::test::StageSampleFolder(folder.path());
  EmptyShaderArchive(folder.path());
  const fs::path xwdOutput = folder.path() / "xwd";
  fs::create_directories(xwdOutput);
  auto environment = lanthorn::test::SanitizerEnvironment(folder.path());
  environment["XDG_CONFIG_HOME"] = folder.path().string();

  const std::string title = "Z.O.V.U. 2 - Level Editor - 0.3.3 rev. 2065 - opened level: harbour_day";
  const fs::path screenshot = folder.path() / "missingShaders.xwd";
  lanthorn::test::ChildProcess editor(lanthorn::test::PlaceEditor(folder.path()), {"-l", level.string()}, folder.path(),
                                      environment);
  ASSERT_TRUE(editor.Started());
  ASSERT_TRUE(WaitForWindow(editor, title, xwdOutput, screenshot)) << editor.Stdout() << editor.Stderr();
  editor.Signal(SIGTERM);
  EXPECT_EQ(editor.Wait(lanthorn::test::kGenerousWait), 0) << editor.Stderr();

  const std::string out = editor.Stdout();
  EXPECT_EQ(CountLinesWith(out, {"ERROR: ", "shader source", "DefaultVS.glsl", folder.path().filename().string()}),
            1u)
      << out;
  EXPECT_LE(CountLinesWith(out, {"Cannot open file DefaultVS.glsl"}), 1u) << out;
  EXPECT_EQ(out.find("Orvane Engine version"), std::string::npos) << out;
}
