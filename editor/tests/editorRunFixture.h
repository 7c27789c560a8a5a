// The built editor run on an X server of the test's own and driven with
// xdotool as a user drives it: running a tool on that server, waiting for an
// editor window by its title, clicks, keys and pictures of a window. Include
// it last: it brings X11's headers.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include "childProcess.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "renderDeviceWindow.h"
#include "testSupport.h"
#include "wxGuiTest.h"
// Last: it brings X11's headers.
#include "privateDisplay.h"

namespace lanthorn::test::editor_run {

inline constexpr char kXdotool[] = "/usr/bin/xdotool";
inline constexpr char kImport[] = "/usr/bin/import";
// The main window's title with the sample's day level open.
inline constexpr char kSampleMainTitle[] = "Z.O.V.U. 2 - Level Editor - 0.3.3 rev. 2065 - opened level: harbour_day";

// The top left of the first place where the bitmap shows in the pixels.
inline std::optional<wxPoint> FindBitmap(const private_display::SWindowPixels& pixels, const wxBitmap& bitmap) {
  const wxImage image = bitmap.ConvertToImage();
  const int w = image.GetWidth(), h = image.GetHeight();
  std::vector<uint32_t> wanted;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      wanted.push_back((uint32_t(image.GetRed(x, y)) << 16) | (uint32_t(image.GetGreen(x, y)) << 8) |
                       image.GetBlue(x, y));
  for (int top = 0; top + h <= pixels.height; ++top)
    for (int left = 0; left + w <= pixels.width; ++left) {
      bool same = true;
      for (int y = 0; y < h && same; ++y)
        for (int x = 0; x < w && same; ++x) same = pixels.At(left + x, top + y) == wanted[y * w + x];
      if (same) return wxPoint(left, top);
    }
  return std::nullopt;
}

// A test that starts the built editor on mScreen as mEditor; its files go
// below mFolder.
class CEditorRunFixture : public WxGuiTest {
 protected:
  explicit CEditorRunFixture(const std::string& folderPrefix) : mFolder(folderPrefix) {}

  // Runs a tool on the test's server to its end; false when it failed. Its
  // output goes to a folder of its own, apart from the editor's.
  bool Tool(const std::string& program, const std::vector<std::string>& args) {
    const std::filesystem::path folder = mFolder.path() / "tools";
    std::filesystem::create_directories(folder);
    ChildProcess tool(program, args, folder, {{"DISPLAY", mScreen->Name()}});
    return tool.Started() && tool.Wait(kGenerousWait) == 0;
  }
  bool Xdotool(const std::vector<std::string>& args) { return Tool(kXdotool, args); }

  // The editor's window of that title, once it is shown (0 when the editor
  // ended first or the wait ran out).
  Window WaitForWindow(const std::string& title) {
    Window window = 0;
    private_display::WaitFor([&] {
      window = private_display::FindShown(mScreen->Connection(), title);
      return window != 0 || mEditor->Wait(std::chrono::milliseconds(0)).has_value();
    });
    return window;
  }
  // Moves the main window to the screen's top left and gives it the size,
  // once the server reports both. A request sent while the editor is still
  // setting its frame up can be undone by the frame's own first size, so it
  // is sent again while the window keeps another size.
  bool PlaceMainWindow(Window window, int width, int height) {
    const std::vector<std::string> move{"windowmove", "--sync", std::to_string(window), "0", "0"};
    const std::vector<std::string> size{"windowsize", "--sync", std::to_string(window), std::to_string(width),
                                        std::to_string(height)};
    if (!Xdotool(move) || !Xdotool(size)) return false;
    auto sent = std::chrono::steady_clock::now();
    return private_display::WaitFor([&] {
      XWindowAttributes shown{};
      if (XGetWindowAttributes(mScreen->Connection(), window, &shown) && shown.width == width &&
          shown.height == height)
        return true;
      if (std::chrono::steady_clock::now() - sent > std::chrono::seconds(2)) {
        Xdotool(move);
        Xdotool(size);
        sent = std::chrono::steady_clock::now();
      }
      return false;
    });
  }
  // Puts the pointer at a point of a window's inside; done once the server
  // has it there. xdotool's own --sync waits for the pointer to leave the
  // point it was on, for up to 15 s: on a second click at the same point it
  // never does, and each such click cost the whole 15 s.
  bool MovePointer(Window window, wxPoint at) {
    if (!Xdotool({"mousemove", "--window", std::to_string(window), std::to_string(at.x), std::to_string(at.y)}))
      return false;
    return private_display::WaitFor([&] {
      Window root = 0, child = 0;
      int rootX = 0, rootY = 0, x = 0, y = 0;
      unsigned int buttons = 0;
      return XQueryPointer(mScreen->Connection(), window, &root, &child, &rootX, &rootY, &x, &y, &buttons) &&
             x == at.x && y == at.y;
    });
  }
  // Clicks the left button at a point of a window's inside (twice for a
  // double click).
  bool Click(Window window, wxPoint at, bool twice = false) {
    if (!MovePointer(window, at)) return false;
    return twice ? Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}) : Xdotool({"click", "1"});
  }
  // Keys pressed on a window that has taken the focus.
  bool Keys(Window window, const std::vector<std::string>& keys) {
    if (!Xdotool({"windowfocus", "--sync", std::to_string(window)})) return false;
    std::vector<std::string> args{"key", "--clearmodifiers", "--delay", "20"};
    args.insert(args.end(), keys.begin(), keys.end());
    return Xdotool(args);
  }
  // What a run on a server of its own needs and lacks, "" when nothing:
  // a display for this process's pictures, Xvfb, openbox, xdotool, import.
  static std::string MissingForRun() {
    if (!platform::dialogs::HasDisplay()) return "no display for this process's pictures";
    for (const char* program : {"/usr/bin/Xvfb", "/usr/bin/openbox", kXdotool, kImport})
      if (!std::filesystem::exists(program)) return std::string(program) + " is not installed";
    return "";
  }
  // The test's server under openbox, a copy of the harbour sample with
  // editor settings that open no live-link port (and the test's further
  // elements of the settings file), and the built editor on its day level:
  // its main window, placed, or 0.
  Window StartEditorOnSample(const std::string& moreSettings = "") {
    mScreen.emplace(mFolder.path(), "/usr/bin/openbox", "1920x1200x24");
    if (!mScreen->Started()) {
      ADD_FAILURE() << mScreen->Problem();
      return 0;
    }
    const std::filesystem::path level = StageSampleFolder(mFolder.path());
    WriteAll(mFolder.path() / "config.xml",
             "<?xml version=\"1.0\" ?>\n<Config>\n    <Options LiveLinkPort=\"0\" />\n" + moreSettings + "</Config>\n");
    const Window mainWindow = StartEditorOn(level, kSampleMainTitle);
    if (mainWindow == 0) ADD_FAILURE() << (mEditor ? mEditor->Stdout() + mEditor->Stderr() : std::string());
    return mainWindow;
  }
  // Starts the built editor on the level (staged with its engine files and
  // editor data), on the test's server; its main window of that title,
  // placed at the top left and sized 1900 x 1150, or 0.
  Window StartEditorOn(const std::filesystem::path& level, const std::string& mainTitle) {
    auto environment = SanitizerEnvironment(mFolder.path());
    environment["XDG_CONFIG_HOME"] = mFolder.path().string();
    environment["TMPDIR"] = mFolder.path().string();
    environment["DISPLAY"] = mScreen->Name();
    mEditor.emplace(PlaceEditor(mFolder.path()).string(), std::vector<std::string>{"-l", level.string()},
                    mFolder.path(), environment);
    if (!mEditor->Started()) return 0;
    const Window mainWindow = WaitForWindow(mainTitle);
    if (mainWindow == 0) return 0;
    if (!PlaceMainWindow(mainWindow, 1900, 1150)) return 0;
    return mainWindow;
  }
  // Clicks the tool of the window's tool bar that shows the bitmap, once it
  // shows; false when it does not.
  bool ClickTool(Window window, const wxBitmap& tool) {
    std::optional<wxPoint> at;
    if (!private_display::WaitFor([&] {
          at = FindBitmap(private_display::ReadWindowPixels(mScreen->Connection(), window), tool);
          return at.has_value();
        }))
      return false;
    return Click(window, wxPoint(at->x + tool.GetWidth() / 2, at->y + tool.GetHeight() / 2));
  }
  // A window's picture as the display shows it, as screenshots/<name>.
  void Shoot(Window window, const std::string& name) {
    const std::filesystem::path shots = std::filesystem::path(platform::files::GetExecutableFolder()) / "screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(Tool(kImport, {"-silent", "-window", std::to_string(window), (shots / name).string()})) << name;
  }

  ScopedTempDir mFolder;
  std::optional<private_display::CPrivateDisplay> mScreen;
  std::optional<ChildProcess> mEditor;
};

}  // namespace lanthorn::test::editor_run
