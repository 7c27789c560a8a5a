// The built editor baking the harbour sample as a user does, on an X server
// and under openbox of the test's own, driven with xdotool: F10 opens "Light
// Build Options" with the level's settings, 256 is typed into "Width/Height"
// and "Build Lightmap" clicked; the perspective view then shows the baked
// quay with the crate's shadow. The tool bar's "Lightmap Options" opens the
// frame: the slider moved to 250 brightens the view 2.5 times, unticking "Use
// Lightmap" brings the unlit stone back. Both windows close and open again,
// and the level is saved while the frame is open. Pictures of each step are
// left in screenshots/ beside the test program.
//
// Where a control lies in the editor's window is taken from the same form
// built in this process (same toolkit, theme and fonts): the test asks that
// both come out the same size before it clicks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "Forms/DlgLightBuildOptions.h"
#include "Forms/FrameLightmapOptions.h"
#include "Utils/BitmapResources.h"
#include "buildPaths.h"
#include "orvane/core/matrix4.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"
// Last: it brings X11's headers.
#include "editorRunFixture.h"

namespace fs = std::filesystem;

namespace light_bake_editor_gui_test {

using lanthorn::test::ChildProcess;
using lanthorn::test::kGenerousWait;
using lanthorn::test::private_display::CPrivateDisplay;
using lanthorn::test::private_display::FindPerspectiveCanvas;
using lanthorn::test::private_display::FindShown;
using lanthorn::test::private_display::ReadWindowPixels;
using lanthorn::test::private_display::SCanvasWindow;
using lanthorn::test::private_display::SWindowPixels;
using lanthorn::test::private_display::WaitFor;

using lanthorn::test::editor_run::CEditorRunFixture;
using lanthorn::test::editor_run::FindBitmap;
using lanthorn::test::editor_run::kImport;
using lanthorn::test::editor_run::kXdotool;

// The forms as the editor builds them, for where their controls lie.
class CLayoutOfLightBuild : public DlgLightBuildOptions {
 public:
  using DlgLightBuildOptions::DlgLightBuildOptions;
  using DlgLightBuildOptions::m_buttonBuildLightmap;
  using DlgLightBuildOptions::m_buttonCancel;
  using DlgLightBuildOptions::m_textCtrlMapSize;
};
class CLayoutOfLightmapOptions : public FrameLightmapOptions {
 public:
  using FrameLightmapOptions::FrameLightmapOptions;
  using FrameLightmapOptions::m_checkBoxUseLightmap;
  using FrameLightmapOptions::m_sliderLightmapScale;
};

wxPoint CentreOf(const wxWindow* control) {
  const wxRect rect = control->GetRect();
  return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

struct SRgb {
  int r, g, b;
};
SRgb RgbOf(uint32_t pixel) {
  return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
          static_cast<int>(pixel & 0xFF)};
}
int Brightness(const SRgb& c) { return c.r + c.g + c.b; }
std::string Text(const SRgb& c) {
  return std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b);
}

// Where the editor's perspective camera shows a point, in canvas pixels:
// the camera stands where the settings put it and looks at the origin with
// Z up. Its settings' angle of 90 degrees is taken as a horizontal angle
// for the 4:3 shape the camera has when the settings reach it, and the
// camera takes the angle found, not twice it, as its vertical angle; its
// aspect then follows the canvas.
wxPoint ViewOf(const orvane::core::vector3df& point, const orvane::core::vector3df& camera, int width,
               int height) {
  const float fovY = std::atan(std::tan(static_cast<float>(orvane::core::DEGTORAD64) * 45.0f) * 3.0f / 4.0f);
  const orvane::core::matrix4 view = orvane::core::makeLookAtViewMatrix(
      camera, orvane::core::vector3df(0.0f, 0.0f, 0.0f), orvane::core::vector3df(0.0f, 0.0f, 1.0f));
  const orvane::core::matrix4 projection = orvane::scene::makePerspectiveProjection(
      fovY, static_cast<float>(width) / static_cast<float>(height), 10.0f, 100000.0f);
  orvane::core::vector4df clip(point.X, point.Y, point.Z, 1.0f);
  (projection * view).transformVect(clip);
  return wxPoint(static_cast<int>(width * 0.5f * (clip.X / clip.W + 1.0f)),
                 static_cast<int>(height * 0.5f * (1.0f - clip.Y / clip.W)));
}

// Counts the bytes of a UTF-16 text's ASCII characters: the light builder
// writes its settings in UTF-16.
std::string AsciiOfUtf16(const std::string& bytes) {
  std::string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    if (bytes[i + 1] == 0) text += bytes[i];
  return text;
}

// The baked quay's stone top lies at height 100 around (0, 1400); its lantern
// hangs at (0, 1350, 400). The crate at (-250, 1350) stands between the
// lantern and the stone at x = -380 on the lantern's row; the stone at
// x = 380, as far from the lantern, is in the open.
const orvane::core::vector3df kShadowedStone(-380.0f, 1350.0f, 100.0f);
const orvane::core::vector3df kOpenStone(380.0f, 1350.0f, 100.0f);
const orvane::core::vector3df kCamera(0.0f, 4000.0f, 3000.0f);

class LightBakeEditorGui : public CEditorRunFixture {
 protected:
  LightBakeEditorGui() : CEditorRunFixture("lanthorn-light-bake-editor") {}

  bool WaitUntilGone(const std::string& title) {
    return WaitFor([&] { return FindShown(mScreen->Connection(), title) == 0; });
  }

  // Takes the perspective canvas as it is now and where the two stone
  // points show on it; false while it has not its full size or a point
  // lies outside it.
  bool Place(const std::optional<SCanvasWindow>& canvas) {
    if (!canvas || canvas->width < 600) return false;
    mCanvas = *canvas;
    mShadowedAt = ViewOf(kShadowedStone, kCamera, mCanvas.width, mCanvas.height);
    mOpenAt = ViewOf(kOpenStone, kCamera, mCanvas.width, mCanvas.height);
    return mShadowedAt.x > 0 && mOpenAt.x < mCanvas.width && mShadowedAt.y < mCanvas.height &&
           mOpenAt.y < mCanvas.height && mShadowedAt.y > 0;
  }

  // The perspective canvas's pixels at the two stone points, read once the
  // view shows what `shows` accepts. The canvas is looked up at each read:
  // should the frame's layout settle after the first look (a loaded
  // machine), the points follow the canvas's new size rather than every
  // read being refused for the old one until the wait runs out.
  bool WaitForStone(const std::function<bool(SRgb, SRgb)>& shows) {
    return WaitFor([&] {
      const std::optional<SCanvasWindow> canvas = FindPerspectiveCanvas(mScreen->Connection(), mMainWindow);
      if (!canvas) return false;
      if ((canvas->id != mCanvas.id || canvas->width != mCanvas.width || canvas->height != mCanvas.height) &&
          !Place(canvas))
        return false;
      const SWindowPixels pixels = ReadWindowPixels(mScreen->Connection(), mCanvas.id);
      if (pixels.width != mCanvas.width || pixels.height != mCanvas.height) return false;
      mShadowed = RgbOf(pixels.At(mShadowedAt.x, mShadowedAt.y));
      mOpen = RgbOf(pixels.At(mOpenAt.x, mOpenAt.y));
      return shows(mShadowed, mOpen);
    });
  }
  // The canvas and points of the last read, for a failure's message.
  std::string Seen() const {
    return "on a canvas of " + std::to_string(mCanvas.width) + " x " + std::to_string(mCanvas.height) + " at (" +
           std::to_string(mShadowedAt.x) + ", " + std::to_string(mShadowedAt.y) + ") and (" +
           std::to_string(mOpenAt.x) + ", " + std::to_string(mOpenAt.y) + ")";
  }

  Window mMainWindow = 0;
  SCanvasWindow mCanvas{};
  wxPoint mShadowedAt, mOpenAt;
  SRgb mShadowed{}, mOpen{};
};

// The stone's texture is a checker of (200, 200, 190) and (176, 176, 166).
bool IsUnlitStone(const SRgb& c) {
  return c.r >= 176 && c.r <= 200 && c.g >= 176 && c.g <= 200 && c.b >= 166 && c.b <= 190;
}

TEST_F(LightBakeEditorGui, F10BakesTheSampleAndTheLightmapOptionsChangeTheView) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display for the forms' layout";
  for (const char* program : {"/usr/bin/Xvfb", "/usr/bin/openbox", kXdotool, kImport})
    if (!fs::exists(program)) GTEST_SKIP() << program << " is not installed";
  ASSERT_TRUE(StartWindows());

  mScreen.emplace(mFolder.path(), "/usr/bin/openbox", "1920x1200x24");
  ASSERT_TRUE(mScreen->Started()) << mScreen->Problem();
  Display* display = mScreen->Connection();

  // The user's copy of the sample; the editor's settings place the
  // perspective camera.
  const fs::path level = lanthorn::test::StageSampleFolder(mFolder.path());
  const fs::path levels = level.parent_path();
  lanthorn::test::WriteAll(mFolder.path() / "config.xml",
                           "<?xml version=\"1.0\" ?>\n<Config>\n    <Options LiveLinkPort=\"0\" />\n"
                           "    <EditorCameraPosX value=\"0\" />\n    <EditorCameraPosY value=\"4000\" />\n"
                           "    <EditorCameraPosZ value=\"3000\" />\n</Config>\n");
  auto environment = lanthorn::test::SanitizerEnvironment(mFolder.path());
  environment["XDG_CONFIG_HOME"] = mFolder.path().string();
  environment["TMPDIR"] = mFolder.path().string();
  environment["DISPLAY"] = mScreen->Name();
  mEditor.emplace(lanthorn::test::PlaceEditor(mFolder.path()).string(),
                  std::vector<std::string>{"-l", level.string()}, mFolder.path(), environment);
  ASSERT_TRUE(mEditor->Started());

  const Window mainWindow = WaitForWindow(lanthorn::test::editor_run::kSampleMainTitle);
  ASSERT_NE(mainWindow, 0u) << mEditor->Stdout() << mEditor->Stderr();
  // The whole screen, so that every tool bar shows.
  ASSERT_TRUE(PlaceMainWindow(mainWindow, 1900, 1150));

  // The unlit quay, drawn once the canvas has its new size.
  mMainWindow = mainWindow;
  std::optional<SCanvasWindow> canvas;
  ASSERT_TRUE(WaitFor([&] {
    canvas = FindPerspectiveCanvas(display, mainWindow);
    return Place(canvas);
  })) << (canvas ? std::to_string(canvas->width) : std::string("no canvas"));
  const bool unlit =
      WaitForStone([](SRgb shadowed, SRgb open) { return IsUnlitStone(shadowed) && IsUnlitStone(open); });
  Shoot(mainWindow, "LightBakeEditorGui.unlit.png");
  ASSERT_TRUE(unlit) << Seen() << ": shadowed " << Text(mShadowed) << "; open " << Text(mOpen);
  const SRgb unlitShadowed = mShadowed, unlitOpen = mOpen;

  // F10: the dialog, laid out as this process lays the form out.
  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_TRUE(Keys(mainWindow, {"F10"}));
  Window dialog = WaitForWindow("Light Build Options");
  ASSERT_NE(dialog, 0u) << mEditor->Stdout();
  std::cout << "\"Light Build Options\" shown "
            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     pressed)
                   .count()
            << " ms after F10 was sent\n";
  // Moved off the perspective view, which the test reads.
  ASSERT_TRUE(Xdotool({"windowmove", "--sync", std::to_string(dialog), "1040", "540"}));
  auto* layout = new CLayoutOfLightBuild(nullptr);
  XWindowAttributes shown;
  ASSERT_TRUE(XGetWindowAttributes(display, dialog, &shown));
  EXPECT_EQ(wxSize(shown.width, shown.height), layout->GetClientSize()) << "the dialog is laid out otherwise";
  const wxPoint mapSize = CentreOf(layout->m_textCtrlMapSize);
  const wxPoint build = CentreOf(layout->m_buttonBuildLightmap);
  const wxPoint cancel = CentreOf(layout->m_buttonCancel);
  layout->Destroy();
  Shoot(dialog, "LightBakeEditorGui.dialog.png");

  // 256 typed over the level's 512, then the bake.
  ASSERT_TRUE(Click(dialog, mapSize));
  ASSERT_TRUE(Keys(dialog, {"ctrl+a", "2", "5", "6"}));
  ASSERT_TRUE(Click(dialog, build));
  // The crate's shadow: the stone behind it darker than the stone in the open.
  const bool baked =
      WaitForStone([](SRgb shadowed, SRgb open) { return Brightness(shadowed) * 10 < Brightness(open) * 8; });
  Shoot(mainWindow, "LightBakeEditorGui.baked.png");
  ASSERT_TRUE(baked) << Seen() << ": shadowed " << Text(mShadowed) << "; open " << Text(mOpen) << "\n"
                     << mEditor->Stdout();
  const SRgb bakedShadowed = mShadowed, bakedOpen = mOpen;
  // The page, in the export folder "textures" beside the level, is 256
  // texels a side (a TGA's width and height at bytes 12 to 15).
  const fs::path page = levels / "textures" / "g0000_lm.tga";
  const std::string tga = lanthorn::test::ReadAll(page);
  ASSERT_GE(tga.size(), 18u) << page;
  EXPECT_EQ((uint8_t(tga[12]) | uint8_t(tga[13]) << 8), 256);
  EXPECT_EQ((uint8_t(tga[14]) | uint8_t(tga[15]) << 8), 256);

  // The close box stores the settings in the level's file; opened again and
  // left with "Cancel", the dialog writes nothing.
  const fs::path settings = levels / "harbour_day_LightBuilder.xml";
  ASSERT_TRUE(Keys(dialog, {"alt+F4"}));
  ASSERT_TRUE(WaitUntilGone("Light Build Options"));
  const std::string stored = lanthorn::test::ReadAll(settings);
  EXPECT_NE(AsciiOfUtf16(stored).find("<int name=\"LightmapDimension\" value=\"256\" />"), std::string::npos)
      << AsciiOfUtf16(stored);
  ASSERT_TRUE(Keys(mainWindow, {"F10"}));
  dialog = WaitForWindow("Light Build Options");
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(Xdotool({"windowmove", "--sync", std::to_string(dialog), "1040", "540"}));
  Shoot(dialog, "LightBakeEditorGui.dialogAgain.png");
  ASSERT_TRUE(Click(dialog, cancel));
  ASSERT_TRUE(WaitUntilGone("Light Build Options"));
  EXPECT_EQ(lanthorn::test::ReadAll(settings), stored);

  // The tool bar's "Lightmap Options" tool.
  const wxBitmap tool = GetBitmapResource("lightmapres");
  std::optional<wxPoint> toolAt;
  ASSERT_TRUE(WaitFor([&] {
    toolAt = FindBitmap(ReadWindowPixels(display, mainWindow), tool);
    return toolAt.has_value();
  })) << "the tool bar shows no \"Lightmap Options\" tool";
  const wxPoint toolCentre(toolAt->x + tool.GetWidth() / 2, toolAt->y + tool.GetHeight() / 2);
  ASSERT_TRUE(Click(mainWindow, toolCentre));
  Window frame = WaitForWindow("Lightmap Options");
  ASSERT_NE(frame, 0u) << mEditor->Stdout();
  ASSERT_TRUE(Xdotool({"windowmove", "--sync", std::to_string(frame), "1300", "640"}));
  auto* options = new CLayoutOfLightmapOptions(nullptr);
  ASSERT_TRUE(XGetWindowAttributes(display, frame, &shown));
  EXPECT_EQ(wxSize(shown.width, shown.height), options->GetClientSize()) << "the frame is laid out otherwise";
  const wxPoint slider = CentreOf(options->m_sliderLightmapScale);
  const wxPoint useLightmap = CentreOf(options->m_checkBoxUseLightmap);
  options->Destroy();

  // The slider from 100 to 250: Home takes it to 0, each Right one step on.
  // The view brightens while the steps come in.
  ASSERT_TRUE(Click(frame, slider));
  std::vector<std::string> steps{"Home"};
  steps.insert(steps.end(), 250, "Right");
  ASSERT_TRUE(Keys(frame, steps));
  const auto brighter = [](SRgb now, SRgb before) {
    const auto up = [](int value, int from) { return value >= std::min(255, from * 3 / 2); };
    return up(now.r, before.r) && up(now.g, before.g) && up(now.b, before.b);
  };
  EXPECT_TRUE(WaitForStone([&](SRgb shadowed, SRgb open) {
    return brighter(shadowed, bakedShadowed) && brighter(open, bakedOpen);
  })) << Seen() << ": shadowed "
      << Text(mShadowed) << " from " << Text(bakedShadowed) << "; open " << Text(mOpen) << " from "
      << Text(bakedOpen);
  Shoot(frame, "LightBakeEditorGui.options.png");
  Shoot(mainWindow, "LightBakeEditorGui.brightened.png");

  // "Use Lightmap" unticked: the unlit stone again. The click comes after
  // the steps, so every step has been taken once it shows.
  ASSERT_TRUE(Click(frame, useLightmap));
  const auto same = [](SRgb a, SRgb b) {
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
  };
  const auto unlitAgain = [&](SRgb shadowed, SRgb open) {
    return same(shadowed, unlitShadowed) && same(open, unlitOpen);
  };
  EXPECT_TRUE(WaitForStone(unlitAgain)) << Seen() << ": shadowed " << Text(mShadowed) << " (unlit " << Text(unlitShadowed)
                                        << "); open " << Text(mOpen) << " (unlit " << Text(unlitOpen) << ")";
  Shoot(mainWindow, "LightBakeEditorGui.unticked.png");

  // Ticked again: the lightmap at 2.5 times its light, up to white (the
  // read-back values are rounded, and 2.5 times a rounding is 1.25).
  ASSERT_TRUE(Click(frame, useLightmap));
  const auto times2_5 = [](SRgb now, SRgb before) {
    const auto near = [](int value, int from) {
      return std::abs(value - std::min(255.0, from * 2.5)) <= 2.5;
    };
    return near(now.r, before.r) && near(now.g, before.g) && near(now.b, before.b);
  };
  const auto brightened = [&](SRgb shadowed, SRgb open) {
    return times2_5(shadowed, bakedShadowed) && times2_5(open, bakedOpen);
  };
  EXPECT_TRUE(WaitForStone(brightened)) << Seen() << ": shadowed " << Text(mShadowed) << " from " << Text(bakedShadowed)
                                        << "; open " << Text(mOpen) << " from " << Text(bakedOpen);

  // Saved with Ctrl+S while the frame is open; the frame stays.
  ASSERT_TRUE(Keys(mainWindow, {"ctrl+s"}));
  EXPECT_TRUE(WaitFor([&] { return mEditor->Stdout().find("SAVE : Saved") != std::string::npos; }))
      << mEditor->Stdout();
  EXPECT_NE(FindShown(display, "Lightmap Options"), 0u);

  // Closed and opened again: "Use Lightmap" shows the display's state (on:
  // a click turns the lightmap off), and the slider, back at 100, leaves
  // the intensity set: ticked again, the view is as bright as before.
  ASSERT_TRUE(Keys(frame, {"alt+F4"}));
  ASSERT_TRUE(WaitUntilGone("Lightmap Options"));
  ASSERT_TRUE(Click(mainWindow, toolCentre));
  frame = WaitForWindow("Lightmap Options");
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(Xdotool({"windowmove", "--sync", std::to_string(frame), "1300", "640"}));
  Shoot(frame, "LightBakeEditorGui.optionsAgain.png");
  ASSERT_TRUE(Click(frame, useLightmap));
  EXPECT_TRUE(WaitForStone(unlitAgain)) << Seen() << ": shadowed " << Text(mShadowed) << "; open " << Text(mOpen);
  ASSERT_TRUE(Click(frame, useLightmap));
  EXPECT_TRUE(WaitForStone(brightened)) << Seen() << ": shadowed " << Text(mShadowed) << "; open " << Text(mOpen);

  mEditor->Signal(SIGTERM);
  EXPECT_EQ(mEditor->Wait(kGenerousWait), 0) << mEditor->Stderr();
  // The bake had the quay's and the crates' textures.
  for (const char* fault : {"Cannot open file", "not given to the bake"})
    EXPECT_EQ(mEditor->Stdout().find(fault), std::string::npos) << mEditor->Stdout();
  EXPECT_EQ(mEditor->Stderr().find("X Window System error"), std::string::npos) << mEditor->Stderr();
  StopWindows();
}

}  // namespace light_bake_editor_gui_test
