// The built editor on a display, used as a user would: a level file with
// elements this editor cannot read is opened, saved with Ctrl+S, and comes
// back byte for byte; a level whose fragment file is missing says so in a
// box and the editor closes.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Application.h"
#include "childProcess.h"
#include "platform/files.h"
#include "renderDeviceWindow.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace fs = std::filesystem;

namespace {

constexpr char kXdotool[] = "/usr/bin/xdotool";
constexpr char kImport[] = "/usr/bin/import";
constexpr char kConvert[] = "/usr/bin/convert";

// Runs a tool to its end; its standard output, or nothing when it failed.
std::optional<std::string> RunTool(const std::string& program, const std::vector<std::string>& args,
                               const fs::path& folder) {
  lanthorn::test::ChildProcess tool(program, args, folder, {});
  if (!tool.Started() || tool.Wait(lanthorn::test::kGenerousWait) != 0) return std::nullopt;
  return tool.Stdout();
}

void Insert(std::string& text, const std::string& before, const std::string& added) {
  const size_t at = text.find(before);
  ASSERT_NE(at, std::string::npos) << before;
  text.insert(at, added);
}

// The sample project under "harbour", the engine's and the editor's files
// beside it; returns the folder the tools run in.
fs::path StageEditor(const fs::path& folder) {
  const fs::path samples = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";
  fs::copy(samples, folder / "harbour", fs::copy_options::recursive);
  const fs::path tools = folder / "tools";
  fs::create_directories(tools);
  lanthorn::test::StageEngineFiles(folder);
  for (const fs::directory_entry& model :
       fs::directory_iterator(fs::path(LANTHORN_EXECUTABLE).parent_path() / "editor_data"))
    fs::copy_file(model.path(), folder / "editor_data" / model.path().filename());
  return tools;
}

// The first visible window whose title matches the pattern, once the
// editor shows it; empty when the editor ends or the wait runs out first.
std::string WaitForEditorWindow(lanthorn::test::ChildProcess& editor, const std::string& pattern,
                                const fs::path& tools) {
  const auto deadline = std::chrono::steady_clock::now() + lanthorn::test::kGenerousWait;
  while (std::chrono::steady_clock::now() < deadline && !editor.Wait(std::chrono::milliseconds(0))) {
    const std::optional<std::string> found = RunTool(kXdotool, {"search", "--onlyvisible", "--name", pattern}, tools);
    if (found && !found->empty()) return found->substr(0, found->find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::string();
}

// Keys pressed on the focused window until the condition holds (the first
// press may come before the window takes keys); false when it never does.
bool PressUntil(const std::string& window, const std::string& keys, const std::function<bool()>& done,
                const fs::path& tools) {
  // The answer is the check that ended the wait: a key pressed again while a
  // slow first press was still at work (Ctrl+R opening the level) can start
  // the work anew, and a check made after that would see it half done.
  const auto deadline = std::chrono::steady_clock::now() + lanthorn::test::kGenerousWait;
  bool met = done();
  while (!met && std::chrono::steady_clock::now() < deadline) {
    RunTool(kXdotool, {"windowfocus", "--sync", window}, tools);
    RunTool(kXdotool, {"key", "--clearmodifiers", keys}, tools);
    const auto pressed = std::chrono::steady_clock::now();
    while (!(met = done()) && std::chrono::steady_clock::now() - pressed < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return met;
}

TEST(LevelFileGui, CtrlSWritesBackWhatTheLoadCouldNotRead) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  for (const char* tool : {kXdotool, kImport})
    if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";

  lanthorn::test::ScopedTempDir folder("lanthorn-gui-unread");
  const fs::path tools = StageEditor(folder.path());

  // The sample level with an element of another tool among the objects and
  // an unknown property element in an object's content.
  const fs::path level = folder.path() / "harbour" / "levels" / "harbour_day.lv";
  std::string text = lanthorn::test::ReadAll(level);
  Insert(text, "\t\t<group name=\"Docks\"",
         "\t\t<waypoints owner=\"tools\">\n\t\t\t<point x=\"1\" y=\"2\">first &amp; last</point>\n"
         "\t\t\t<point x=\"3\" y=\"4\" />\n\t\t</waypoints>\n");
  Insert(text, "\t\t\t\t</component>\n\t\t\t\t<component name=\"Mesh\">", "\t\t\t\t\t<legacy value=\"9\" />\n");
  lanthorn::test::WriteAll(level, text);

  auto environment = lanthorn::test::SanitizerEnvironment(folder.path());
  environment["XDG_CONFIG_HOME"] = folder.path().string();
  environment["TMPDIR"] = folder.path().string();  // the backup copies
  lanthorn::test::ChildProcess editor(lanthorn::test::PlaceEditor(folder.path()), {"-l", level.string()}, folder.path(),
                                      environment);
  ASSERT_TRUE(editor.Started());

  // The main window, once its title names the loaded level.
  std::string window;
  const auto deadline = std::chrono::steady_clock::now() + lanthorn::test::kGenerousWait;
  while (window.empty() && std::chrono::steady_clock::now() < deadline &&
         !editor.Wait(std::chrono::milliseconds(0))) {
    const std::optional<std::string> found =
        RunTool(kXdotool, {"search", "--onlyvisible", "--name", "opened level: harbour_day$"}, tools);
    if (found && !found->empty())
      window = found->substr(0, found->find('\n'));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(window.empty()) << editor.Stdout() << editor.Stderr();
  const std::string loaded = editor.Stdout();
  EXPECT_NE(loaded.find("ERROR: LOAD : WRONG TAG FOUND - expected 'group' or 'object'!!!"), std::string::npos)
      << loaded;
  EXPECT_NE(loaded.find("ERROR: LOAD : WRONG TAG FOUND - expected 'component' or 'property'!!!"), std::string::npos)
      << loaded;

  // Ctrl+S on the focused window; pressed again should the first press come
  // before the window takes keys.
  ASSERT_TRUE(RunTool(kXdotool, {"windowfocus", "--sync", window}, tools));
  while (editor.Stdout().find("SAVE : Saved") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(RunTool(kXdotool, {"key", "--clearmodifiers", "ctrl+s"}, tools));
    const auto pressed = std::chrono::steady_clock::now();
    while (editor.Stdout().find("SAVE : Saved") == std::string::npos &&
           std::chrono::steady_clock::now() - pressed < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(editor.Stdout().find("SAVE : Saved"), std::string::npos) << editor.Stdout();
  const fs::path screenshots = fs::path(platform::files::GetExecutableFolder()) / "screenshots";
  fs::create_directories(screenshots);
  EXPECT_TRUE(RunTool(kImport, {"-silent", "-window", window, (screenshots / "LevelFileGui.png").string()}, tools));

  editor.Signal(SIGTERM);
  EXPECT_EQ(editor.Wait(lanthorn::test::kGenerousWait), 0) << editor.Stderr();
  EXPECT_EQ(lanthorn::test::ReadAll(level), text);
}

// Saves killed between writing their new file and renaming it left hidden
// partial files beside the level: the editor that opens the level removes
// those of its own saves (the level file's and its autosave copy's), leaves
// every other file alone, and the level opens and saves as usual.
TEST(LevelFileGui, OpeningALevelRemovesWhatKilledSavesLeftBesideIt) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  for (const char* tool : {kXdotool, kImport})
    if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";

  lanthorn::test::ScopedTempDir folder("lanthorn-gui-leftovers");
  const fs::path tools = StageEditor(folder.path());
  const fs::path levels = folder.path() / "harbour" / "levels";
  const fs::path level = levels / "harbour_day.lv";
  const std::string text = lanthorn::test::ReadAll(level);
  ASSERT_FALSE(text.empty());
  // A save killed halfway: the first part of the level's text.
  const std::vector<std::string> leftovers{".harbour_day.lv.k3Xq9Z", ".harbour_day.autosave.Pw70aB"};
  const std::vector<std::string> others{".harbour_day.lv.k3Xq9", ".harbour_night.lv.k3Xq9Z", "notes.txt"};
  for (const std::string& name : leftovers) lanthorn::test::WriteAll(levels / name, text.substr(0, text.size() / 2));
  for (const std::string& name : others) lanthorn::test::WriteAll(levels / name, "someone else's");

  auto environment = lanthorn::test::SanitizerEnvironment(folder.path());
  environment["XDG_CONFIG_HOME"] = folder.path().string();
  environment["TMPDIR"] = folder.path().string();  // the backup copies
  lanthorn::test::ChildProcess editor(lanthorn::test::PlaceEditor(folder.path()), {"-l", level.string()}, folder.path(),
                                      environment);
  ASSERT_TRUE(editor.Started());
  const std::string window = WaitForEditorWindow(editor, "opened level: harbour_day$", tools);
  ASSERT_FALSE(window.empty()) << editor.Stdout() << editor.Stderr();
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(levels / name)) << name;
  for (const std::string& name : others) EXPECT_EQ(lanthorn::test::ReadAll(levels / name), "someone else's") << name;
  EXPECT_EQ(editor.Stdout().find("ERROR: LOAD"), std::string::npos) << editor.Stdout();

  // Saved while it is open: the level is written whole, and nothing is left
  // beside it.
  EXPECT_TRUE(PressUntil(window, "ctrl+s", [&] { return editor.Stdout().find("SAVE : Saved") != std::string::npos; },
                         tools))
      << editor.Stdout();
  const fs::path screenshots = fs::path(platform::files::GetExecutableFolder()) / "screenshots";
  fs::create_directories(screenshots);
  EXPECT_TRUE(
      RunTool(kImport, {"-silent", "-window", window, (screenshots / "LevelFileGuiLeftovers.png").string()}, tools));
  editor.Signal(SIGTERM);
  EXPECT_EQ(editor.Wait(lanthorn::test::kGenerousWait), 0) << editor.Stderr();
  EXPECT_EQ(lanthorn::test::ReadAll(level), text);
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(levels / name)) << name;
  for (const std::string& name : others) EXPECT_TRUE(fs::exists(levels / name)) << name;
}

// A level opened, the editor ended and started again in the same home:
// Ctrl+R opens the level again, found by its whole path in the settings.
TEST(LevelFileGui, CtrlRAfterARestartReopensTheLastLevel) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  for (const char* tool : {kXdotool, kImport})
    if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";

  lanthorn::test::ScopedTempDir folder("lanthorn-gui-reopen");
  const fs::path tools = StageEditor(folder.path());
  const fs::path level = folder.path() / "harbour" / "levels" / "harbour_day.lv";
  auto environment = lanthorn::test::SanitizerEnvironment(folder.path());
  environment["XDG_CONFIG_HOME"] = folder.path().string();
  environment["TMPDIR"] = folder.path().string();
  const fs::path program = lanthorn::test::PlaceEditor(folder.path());
  const fs::path firstRun = folder.path() / "first";
  const fs::path secondRun = folder.path() / "second";
  fs::create_directories(firstRun);
  fs::create_directories(secondRun);
  {
    lanthorn::test::ChildProcess editor(program.string(), {"-l", level.string()}, firstRun, environment);
    ASSERT_TRUE(editor.Started());
    ASSERT_FALSE(WaitForEditorWindow(editor, "opened level: harbour_day$", tools).empty())
        << editor.Stdout() << editor.Stderr();
    editor.Signal(SIGTERM);
    ASSERT_EQ(editor.Wait(lanthorn::test::kGenerousWait), 0) << editor.Stderr();
  }
  EXPECT_NE(lanthorn::test::ReadAll(folder.path() / "config.xml").find("path=\"" + level.string() + "\""),
            std::string::npos)
      << lanthorn::test::ReadAll(folder.path() / "config.xml");

  // Started from another folder, without a level.
  lanthorn::test::ChildProcess editor(program.string(), {}, secondRun, environment);
  ASSERT_TRUE(editor.Started());
  const std::string window =
      WaitForEditorWindow(editor, std::string("^") + kEditorTitle + " - " + kEditorVersion + "$", tools);
  ASSERT_FALSE(window.empty()) << editor.Stdout() << editor.Stderr();
  EXPECT_TRUE(PressUntil(window, "ctrl+r",
                         [&] {
                           const std::optional<std::string> found = RunTool(
                               kXdotool, {"search", "--onlyvisible", "--name", "opened level: harbour_day$"}, tools);
                           return found && !found->empty();
                         },
                         tools))
      << editor.Stdout();
  const fs::path screenshots = fs::path(platform::files::GetExecutableFolder()) / "screenshots";
  fs::create_directories(screenshots);
  EXPECT_TRUE(RunTool(kImport, {"-silent", "-window", window, (screenshots / "ReopenAfterRestart.png").string()}, tools));
  const std::string log = editor.Stdout();
  EXPECT_EQ(log.find("cannot be found"), std::string::npos) << log;
  EXPECT_EQ(log.find("CANNOT OPEN FILE"), std::string::npos) << log;
  editor.Signal(SIGTERM);
  EXPECT_EQ(editor.Wait(lanthorn::test::kGenerousWait), 0) << editor.Stderr();
}

// A session ended by the system (SIGTERM) without an edit since the level
// was opened writes neither an autosave copy nor an information file: the
// level file holds everything, and nothing offers a recovery at the next
// open. (With an edit both are written: MainWindowFileGui's terminate tests.)
TEST(LevelFileGui, TerminateWithoutAnEditWritesNeitherAutosaveCopyNorInformationFile) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  for (const char* tool : {kXdotool, kImport})
    if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";

  lanthorn::test::ScopedTempDir folder("lanthorn-gui-terminate");
  const fs::path tools = StageEditor(folder.path());
  const fs::path levels = folder.path() / "harbour" / "levels";
  const std::string text = lanthorn::test::ReadAll(levels / "harbour_day.lv");
  auto environment = lanthorn::test::SanitizerEnvironment(folder.path());
  environment["XDG_CONFIG_HOME"] = folder.path().string();
  environment["TMPDIR"] = folder.path().string();
  lanthorn::test::ChildProcess editor(lanthorn::test::PlaceEditor(folder.path()),
                                      {"-l", (levels / "harbour_day.lv").string()}, folder.path(), environment);
  ASSERT_TRUE(editor.Started());
  const std::string window = WaitForEditorWindow(editor, "opened level: harbour_day$", tools);
  ASSERT_FALSE(window.empty()) << editor.Stdout() << editor.Stderr();
  const fs::path screenshots = fs::path(platform::files::GetExecutableFolder()) / "screenshots";
  fs::create_directories(screenshots);
  EXPECT_TRUE(RunTool(kImport, {"-silent", "-window", window, (screenshots / "TerminateWithoutAnEdit.png").string()},
                      tools));
  editor.Signal(SIGTERM);
  EXPECT_EQ(editor.Wait(lanthorn::test::kGenerousWait), 0) << editor.Stderr();
  EXPECT_EQ(lanthorn::test::ReadAll(levels / "harbour_day.lv"), text);
  EXPECT_FALSE(fs::exists(levels / "harbour_day.autosave"));
  EXPECT_FALSE(fs::exists(levels / "harbour_day.lvi"));
}

// The group "Docks" belongs to ann, whose fragment file was never
// committed: the editor says so, and closes once the box is answered, with
// the level file untouched.
TEST(LevelFileGui, MissingFragmentClosesTheEditorAfterItsBox) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  for (const char* tool : {kXdotool, kImport, kConvert})
    if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";

  lanthorn::test::ScopedTempDir folder("lanthorn-gui-fragment");
  const fs::path tools = StageEditor(folder.path());
  const fs::path level = folder.path() / "harbour" / "levels" / "harbour_day.lv";
  std::string text = lanthorn::test::ReadAll(level);
  const std::string docks = "<group name=\"Docks\" id=\"1000\" user=\"NONE\" hasfile=\"F\">";
  const size_t at = text.find(docks);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, docks.size(), "<group name=\"Docks\" id=\"1000\" user=\"ann\" hasfile=\"T\">");
  lanthorn::test::WriteAll(level, text);

  auto environment = lanthorn::test::SanitizerEnvironment(folder.path());
  environment["XDG_CONFIG_HOME"] = folder.path().string();
  environment["TMPDIR"] = folder.path().string();
  lanthorn::test::ChildProcess editor(lanthorn::test::PlaceEditor(folder.path()), {"-l", level.string()}, folder.path(),
                                      environment);
  ASSERT_TRUE(editor.Started());

  // The box, found by its caption.
  std::string box;
  const auto deadline = std::chrono::steady_clock::now() + lanthorn::test::kGenerousWait;
  while (box.empty() && std::chrono::steady_clock::now() < deadline && !editor.Wait(std::chrono::milliseconds(0))) {
    const std::optional<std::string> found = RunTool(kXdotool, {"search", "--onlyvisible", "--name", "^Error$"}, tools);
    if (found && !found->empty())
      box = found->substr(0, found->find('\n'));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(box.empty()) << editor.Stdout() << editor.Stderr();
  EXPECT_NE(editor.Stdout().find("/ann/harbour_day_1000.lvf !!! File was not found.  Ask ann To Commit it to SVN ! "
                                 "Editor will EXIT to prevent lost of data, and ALL Export Will Fail!"),
            std::string::npos)
      << editor.Stdout();
  const fs::path screenshots = fs::path(platform::files::GetExecutableFolder()) / "screenshots";
  fs::create_directories(screenshots);
  // Taken again until the box has drawn itself (not all black).
  const std::string shot = (screenshots / "MissingFragmentBox.png").string();
  std::optional<std::string> brightest;
  do {
    ASSERT_TRUE(RunTool(kImport, {"-silent", "-window", box, shot}, tools));
    brightest = RunTool(kConvert, {shot, "-format", "%[max]", "info:"}, tools);
  } while ((!brightest || *brightest == "0") && std::chrono::steady_clock::now() < deadline);
  EXPECT_NE(brightest.value_or("0"), "0");

  // Answered with Return (again, should the first press come before the box
  // takes keys): the editor ends by itself.
  while (!editor.Wait(std::chrono::milliseconds(0)) && std::chrono::steady_clock::now() < deadline) {
    RunTool(kXdotool, {"windowfocus", "--sync", box}, tools);
    RunTool(kXdotool, {"key", "--clearmodifiers", "Return"}, tools);
    const auto pressed = std::chrono::steady_clock::now();
    while (!editor.Wait(std::chrono::milliseconds(0)) && std::chrono::steady_clock::now() - pressed < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(editor.Wait(lanthorn::test::kGenerousWait), 0) << editor.Stdout() << editor.Stderr();
  EXPECT_EQ(lanthorn::test::ReadAll(level), text);
}

}  // namespace
