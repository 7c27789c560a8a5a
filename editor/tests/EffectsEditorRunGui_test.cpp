// The built editor on the harbour sample, on an X server and under openbox of
// the test's own, driven with xdotool as a user drives it: the tool bar's
// "Effect Editor" tool opens the effects window, a middle drag in its preview
// turns the camera (the preview's pixels change), the level is saved with Ctrl+S
// while the window is open, the window is closed (a new project asks
// nothing) and the tool opens it again. Pictures of each step are left in
// screenshots/ beside the test program.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include "Utils/BitmapResources.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"
// Last: it brings X11's headers.
#include "editorRunFixture.h"

namespace fs = std::filesystem;

namespace effects_editor_run_gui_test {

using lanthorn::test::ChildProcess;
using lanthorn::test::kGenerousWait;
using lanthorn::test::private_display::CPrivateDisplay;
using lanthorn::test::private_display::FindCanvases;
using lanthorn::test::private_display::FindShown;
using lanthorn::test::private_display::ReadWindowPixels;
using lanthorn::test::private_display::SCanvasWindow;
using lanthorn::test::private_display::SWindowPixels;
using lanthorn::test::private_display::WaitFor;

using lanthorn::test::editor_run::CEditorRunFixture;
using lanthorn::test::editor_run::FindBitmap;
using lanthorn::test::editor_run::kImport;
using lanthorn::test::editor_run::kXdotool;
constexpr char kEffectsTitle[] = "Cindel Effects Editor v2.21 - New Project";

class EffectsEditorRunGui : public CEditorRunFixture {
 protected:
  EffectsEditorRunGui() : CEditorRunFixture("lanthorn-effects-editor-run") {}

  // Clicks the tool bar's "Effect Editor" tool of the main window.
  bool ClickEffectTool(Window mainWindow) { return ClickTool(mainWindow, GetBitmapResource("effecteditor")); }
  // The preview: the largest canvas of the effects window.
  std::optional<SCanvasWindow> Preview(Window effects) {
    std::vector<SCanvasWindow> canvases;
    FindCanvases(mScreen->Connection(), effects, canvases);
    std::optional<SCanvasWindow> largest;
    for (const SCanvasWindow& canvas : canvases)
      if (!largest || canvas.width * canvas.height > largest->width * largest->height) largest = canvas;
    return largest;
  }
};

TEST_F(EffectsEditorRunGui, TheEffectToolOpensTheWindowWhichIsUsedClosedAndOpenedAgain) {
  if (const std::string missing = MissingForRun(); !missing.empty()) GTEST_SKIP() << missing;
  ASSERT_TRUE(StartWindows());
  const Window mainWindow = StartEditorOnSample();
  ASSERT_NE(mainWindow, 0u);
  Display* display = mScreen->Connection();

  // Opened by the tool.
  ASSERT_TRUE(ClickEffectTool(mainWindow)) << "the tool bar shows no \"Effect Editor\" tool";
  Window effects = WaitForWindow(kEffectsTitle);
  ASSERT_NE(effects, 0u) << mEditor->Stdout();
  std::optional<SCanvasWindow> preview;
  ASSERT_TRUE(WaitFor([&] {
    preview = Preview(effects);
    return preview && preview->width >= 200 && preview->height >= 200;
  }));
  Shoot(effects, "EffectsEditorRunGui.opened.png");

  // Used: a click gives the preview the focus (it then draws every frame);
  // with the record's scheme, "Quorl", a middle drag across it turns the
  // camera, which the preview then shows.
  const std::string canvas = std::to_string(preview->id);
  const int cx = preview->width / 2, cy = preview->height / 2;
  ASSERT_TRUE(Click(preview->id, wxPoint(cx, cy)));
  SWindowPixels before = ReadWindowPixels(display, preview->id);
  ASSERT_TRUE(WaitFor([&] {
    const SWindowPixels again = ReadWindowPixels(display, preview->id);
    const bool settled = again.rgb == before.rgb;
    before = again;
    return settled;
  }));
  ASSERT_TRUE(Xdotool({"mousedown", "2"}));
  for (int step = 1; step <= 6; ++step)
    ASSERT_TRUE(Xdotool({"mousemove", "--sync", "--window", canvas, std::to_string(cx + 15 * step),
                         std::to_string(cy + 5 * step)}));
  ASSERT_TRUE(Xdotool({"mouseup", "2"}));
  EXPECT_TRUE(WaitFor([&] { return ReadWindowPixels(display, preview->id).rgb != before.rgb; }))
      << "the preview did not change after the drag";
  Shoot(effects, "EffectsEditorRunGui.turned.png");

  // The level saved with Ctrl+S while the window is open; the window stays.
  ASSERT_TRUE(Keys(mainWindow, {"ctrl+s"}));
  EXPECT_TRUE(WaitFor([&] { return mEditor->Stdout().find("SAVE : Saved") != std::string::npos; }))
      << mEditor->Stdout();
  EXPECT_NE(FindShown(display, kEffectsTitle), 0u);

  // Closed: the new project asks nothing and the window goes; the tool
  // opens it again.
  ASSERT_TRUE(Keys(effects, {"alt+F4"}));
  EXPECT_TRUE(WaitFor([&] { return FindShown(display, kEffectsTitle) == 0; }));
  ASSERT_TRUE(ClickEffectTool(mainWindow));
  effects = WaitForWindow(kEffectsTitle);
  ASSERT_NE(effects, 0u) << mEditor->Stdout();
  Shoot(effects, "EffectsEditorRunGui.openedAgain.png");

  mEditor->Signal(SIGTERM);
  EXPECT_EQ(mEditor->Wait(kGenerousWait), 0) << mEditor->Stderr();
  EXPECT_EQ(mEditor->Stderr().find("X Window System error"), std::string::npos) << mEditor->Stderr();
  StopWindows();
}

}  // namespace effects_editor_run_gui_test
