// The level view of the running main window over a copy of the harbour
// sample under a window manager, its solution given a "post_process"
// element naming a render-target configuration declaring "Scene" and a define file "Look.xml"
// whose chain "Look" has one pass that notes when it runs: each frame draws the scene into "Scene", then runs
// the define with "Scene" no longer the current target, and the manager's screen size follows the viewport.
// The view goes to screenshots/postProcessView.png.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bdaeWriter.h"
#include "bloomChain.h"
#include "childProcess.h"
#include "commonExtend/CRTMgr.h"
#include "commonExtend/CXMLCompositorSet.h"
#include "compositorEffects.h"
#include "mainWindowFixture.h"
#include "openboxSession.h"
#include "orvane/video/IVideoDriver.h"
#include "platform/glCanvas.h"
#include "sampleViewFixture.h"

namespace post_process_view_gui {

// What the noting pass saw.
struct SNoted {
  int runs = 0;
  bool sceneWasCurrent = false;
};
SNoted sNoted;

void NotePostProcessPass(orvane::video::IVideoDriver* driver, comext::CXMLCompositorSet*, const FixedString&,
                         void*) {
  ++sNoted.runs;
  const orvane::video::IRenderTargetPtr scene = comext::CRTMgr::getSingleton()->getRenderTarget("Scene");
  sNoted.sceneWasCurrent |= scene && driver->getCurrentRenderTarget() == scene.get();
}

int Brightness(const lanthorn::test::Rgb& c) { return c.r + c.g + c.b; }

class PostProcessViewGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    ASSERT_NO_FATAL_FAILURE(m_windowManager.Start(mFolder.path() / "openbox"));
    sNoted = SNoted();
  }
  void TearDown() override {
    CSampleViewFixture::TearDown();
    m_windowManager.End(mFolder.path() / "borders",
                        [this](const std::function<bool()>& done) { return PumpUntil(done); });
  }
  // The copy of the sample's solution gains a post_process element naming
  // files written beside it: the render-target configuration declaring
  // "Scene", the define file with the chains and the material parameters.
  void AddPostProcessToTheSample(const char* define, const std::string& chains, const std::string& params) {
    const std::filesystem::path folder = mFolder.path() / "harbour";
    const auto write = [&](const char* name, const std::string& bytes) {
      std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    write("Targets.xml", lanthorn::test::ParamSetFile(lanthorn::test::bloom::TargetsBody()));
    write(define, lanthorn::test::ParamSetFile(chains));
    write("Params.xml", lanthorn::test::ParamSetFile(params));
    write("Factory.xml", lanthorn::test::ParamSetFile(""));
    write("Sequence.xml", lanthorn::test::ParamSetFile(""));
    const std::filesystem::path solution = folder / "harbour.lvs";
    std::string text = lanthorn::test::ReadAll(solution);
    const size_t end = text.rfind("</solution>");
    ASSERT_NE(end, std::string::npos);
    text.insert(
        end, std::string("<post_process><define name=\"") + define +
                 "\"/><params name=\"Params.xml\"/>"
                 "<sequence name=\"Sequence.xml\"/><cfcfg name=\"Factory.xml\"/><rtcfg name=\"Targets.xml\"/>"
                 "</post_process>\n");
    std::ofstream(solution, std::ios::binary) << text;
  }
  // The "Bloom" chain with its two effects beside the solution.
  void AddBloomToTheSample() {
    const std::filesystem::path folder = mFolder.path() / "harbour";
    ASSERT_TRUE(lanthorn::test::bdae::WriteFile((folder / "bloom_combine.bdae").string(),
                                                lanthorn::test::bdae::BloomCombineFile()));
    ASSERT_TRUE(lanthorn::test::bdae::WriteFile((folder / "compositor_copy.bdae").string(),
                                                lanthorn::test::bdae::CompositorCopyFile()));
    AddPostProcessToTheSample("Bloom.xml", lanthorn::test::bloom::PassesBody(),
                              lanthorn::test::bloom::MaterialsBody());
  }
  // File > Open Solution and then File > Open Level, as a user opens the
  // copy's solution and its day level, not saving the level open before.
  void OpenSolutionAndDayLevel() {
    lanthorn::test::ScriptedDialogs dialogs;
    dialogs.answer = platform::dialogs::Answer::No;
    dialogs.paths = {(mFolder.path() / "harbour" / "harbour.lvs").string(),
                     (mFolder.path() / "harbour" / "levels" / "harbour_day.lv").string()};
    for (int command : {MainWindow::ID_OPEN_SOLUTION, MainWindow::ID_OPEN_LEVEL}) {
      wxCommandEvent menu(wxEVT_MENU, command);
      mWindow->GetEventHandler()->ProcessEvent(menu);
    }
    EXPECT_TRUE(dialogs.paths.empty()) << "both choosers were asked";
  }
  // The main window's frame resized by the window manager, as when the user
  // drags its corner: xdotool asks the window manager for the size of the
  // window it manages (the one holding the canvases that carries WM_STATE).
  // Returns once the perspective viewport has another size.
  void ResizeThroughTheWindowManager(wxSize size) {
    Display* display = wxGetX11Display();
    const Atom state = XInternAtom(display, "WM_STATE", False);
    Window managed = 0;
    for (Window window = Perspective()->GetXWindow(); window != 0 && managed == 0;) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, left = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, window, state, 0, 2, False, AnyPropertyType, &type, &format, &items,
                             &left, &data) == Success &&
          type != None)
        managed = window;
      if (data) XFree(data);
      Window root = 0, parent = 0, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display, window, &root, &parent, &children, &count)) break;
      if (children) XFree(children);
      window = parent == root ? 0 : parent;
    }
    ASSERT_NE(managed, 0u) << "no window of the main window is managed";
    const wxSize before = Perspective()->GetClientSize();
    const std::filesystem::path folder = mFolder.path() / "xdotool";
    std::filesystem::create_directories(folder);
    lanthorn::test::ChildProcess xdotool(
        "/usr/bin/xdotool",
        {"windowsize", std::to_string(managed), std::to_string(size.x), std::to_string(size.y)}, folder, {});
    ASSERT_TRUE(xdotool.Started());
    ASSERT_EQ(xdotool.Wait(lanthorn::test::kGenerousWait), 0) << xdotool.Stderr();
    ASSERT_TRUE(PumpUntil([&] { return Perspective()->GetClientSize() != before; }))
        << "the window manager did not resize the main window";
  }
  // Whether the display server has the canvas's window at the canvas's
  // size, so that the pixels read back are the whole picture.
  static bool WindowHasTheCanvasSize(wxGLCanvas* canvas) {
    int width = 0, height = 0;
    return platform::gl::GetDrawableSize(canvas, width, height) &&
           wxSize(width, height) == canvas->GetClientSize();
  }
  // Whether every viewport has drawn since it last changed and the server
  // has each one's window at its size.
  bool EveryViewportDrawnAtItsSize() const {
    for (int i = 0; i < 4; ++i) {
      CLevelCanvas* canvas = mWindow->GetLevelWindow(i)->GetCanvas();
      if (canvas->IsDrawPending() || !WindowHasTheCanvasSize(canvas)) return false;
    }
    return true;
  }
  // Frame steps until every viewport is drawn at its size; then every
  // viewport draws once more, the perspective last.
  bool DrawEveryViewportThenThePerspective() {
    const bool settled = DrawUntil([this] { return EveryViewportDrawnAtItsSize(); });
    for (int i = 3; i >= 0; --i) {
      mWindow->GetLevelWindow(i)->GetCanvas()->RequestDraw();
      mWindow->GetLevelWindow(i)->GetCanvas()->Render();
    }
    return settled && EveryViewportDrawnAtItsSize();
  }
  // What the display shows of the four viewports, and their sizes.
  struct SViewports {
    std::vector<std::vector<lanthorn::test::Rgb>> pixels;
    std::vector<wxSize> sizes;
  };
  SViewports ReadViewports() const {
    SViewports read;
    for (int i = 0; i < 4; ++i) {
      CLevelCanvas* canvas = mWindow->GetLevelWindow(i)->GetCanvas();
      read.pixels.push_back(lanthorn::test::sample_view::CanvasPixels(canvas));
      read.sizes.push_back(canvas->GetClientSize());
    }
    return read;
  }
  // The viewports as they drew after a change of size, in their own time.
  SViewports ReadViewportsAsDrawn() {
    EXPECT_TRUE(DrawUntil([this] { return EveryViewportDrawnAtItsSize(); }))
        << "the viewports were not drawn at their new sizes";
    return ReadViewports();
  }
  // The viewports drawn again once their windows have their sizes.
  SViewports ReadViewportsRedrawn() {
    EXPECT_TRUE(DrawEveryViewportThenThePerspective());
    return ReadViewports();
  }
  // Each glowing viewport is the plain one at its size with light added:
  // no pixel of it is darker than the plain view's pixels around the same
  // place (a few steps of rounding, and a line that falls on the next row
  // of pixels, aside).
  static void ExpectNoDarkerPixels(const SViewports& glowing, const SViewports& plain, const char* how) {
    for (int v = 0; v < 4; ++v) {
      ASSERT_EQ(glowing.sizes[v], plain.sizes[v]) << how << ", viewport " << v;
      ASSERT_EQ(glowing.pixels[v].size(), plain.pixels[v].size()) << how << ", viewport " << v;
      const int width = plain.sizes[v].x, height = plain.sizes[v].y;
      size_t darker = 0;
      int firstDarkerRow = -1;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          int least = 3 * 255;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              if (x + dx >= 0 && x + dx < width && y + dy >= 0 && y + dy < height)
                least = std::min(least,
                                 Brightness(plain.pixels[v][static_cast<size_t>(y + dy) * width + x + dx]));
          if (Brightness(glowing.pixels[v][static_cast<size_t>(y) * width + x]) + 12 >= least) continue;
          ++darker;
          if (firstDarkerRow < 0) firstDarkerRow = y;
        }
      EXPECT_EQ(darker, 0u) << how << ", viewport " << v
                            << ": pixels of the glowing view darker than the plain view, the first in row "
                            << firstDarkerRow << " of " << height;
    }
  }
  void AddPostProcessToTheSample() {
    AddPostProcessToTheSample("Look.xml",
                              lanthorn::test::bloom::Text("Look", "STR_TOKENS(look)") +
                                  "<group name=\"look\">" +
                                  lanthorn::test::bloom::Text("Delegate", "Noting") + "</group>",
                              "");
  }

  lanthorn::test::COpenboxSession m_windowManager;
};

TEST_F(PostProcessViewGui, TheViewDrawsIntoSceneThenRunsTheDefineAndFollowsTheViewportsSize) {
  ASSERT_NO_FATAL_FAILURE(AddPostProcessToTheSample());
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  comext::CXMLCompositorSet* compositors = comext::CXMLCompositorSet::getSingleton();
  ASSERT_NE(compositors, nullptr);
  ASSERT_TRUE(compositors->isEnabled()) << mWorld.Entries();
  compositors->registerPassDelegate("Noting", &NotePostProcessPass, nullptr);
  ASSERT_TRUE(DrawLaidOut(2));

  Perspective()->RequestDraw();
  ASSERT_TRUE(DrawUntil([] { return sNoted.runs > 0; })) << mWorld.Entries();
  EXPECT_TRUE(comext::CRTMgr::getSingleton()->getRenderTarget("Scene"));
  EXPECT_FALSE(sNoted.sceneWasCurrent) << "the define runs once \"Scene\" is popped";
  const wxSize before = Perspective()->GetClientSize();
  EXPECT_EQ(comext::CRTMgr::getSingleton()->getScreenSize(),
            orvane::core::dimension2d<orvane::s32>(before.x, before.y));
  SaveScreenshot(mWindow, "postProcessView.png");

  // A smaller main window: the manager takes the viewport's new size.
  mWindow->SetSize(wxSize(900, 700));
  ASSERT_TRUE(PumpUntil([&] { return Perspective()->GetClientSize() != before; }));
  const int runs = sNoted.runs;
  ASSERT_TRUE(DrawEveryViewportThenThePerspective());
  EXPECT_GT(sNoted.runs, runs);
  const wxSize after = Perspective()->GetClientSize();
  EXPECT_EQ(comext::CRTMgr::getSingleton()->getScreenSize(),
            orvane::core::dimension2d<orvane::s32>(after.x, after.y));
  EXPECT_FALSE(sNoted.sceneWasCurrent);
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  EXPECT_EQ(mWorld.ErrorEntries(), "");
}

// The lighthouse lamp's bright texel (the sample's "lighthouse_lamp"
// texture).
bool IsLampTexel(const lanthorn::test::Rgb& c) {
  return std::abs(c.r - 255) <= 3 && std::abs(c.g - 240) <= 3 && std::abs(c.b - 160) <= 3;
}

// Where the lamp shows in a view and how bright the pixels around it are.
struct SAroundTheLamp {
  // Lamp texels, and the pixels two to six pixels from the nearest of them.
  std::vector<bool> lamp, ring;
  size_t lampTexels = 0, ringPixels = 0;

  SAroundTheLamp(const std::vector<lanthorn::test::Rgb>& pixels, wxSize size) {
    lamp.assign(pixels.size(), false);
    ring.assign(pixels.size(), false);
    for (size_t i = 0; i < pixels.size(); ++i) lamp[i] = IsLampTexel(pixels[i]);
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x) {
        if (!lamp[static_cast<size_t>(y) * size.x + x]) continue;
        ++lampTexels;
        for (int dy = -6; dy <= 6; ++dy)
          for (int dx = -6; dx <= 6; ++dx) {
            const int rx = x + dx, ry = y + dy;
            if (std::max(std::abs(dx), std::abs(dy)) < 2 || rx < 0 || ry < 0 || rx >= size.x || ry >= size.y)
              continue;
            ring[static_cast<size_t>(ry) * size.x + rx] = true;
          }
      }
    // A ring pixel is none of the lamp's, and none that is near a lamp texel.
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x) {
        const size_t i = static_cast<size_t>(y) * size.x + x;
        if (!ring[i]) continue;
        for (int dy = -1; dy <= 1 && ring[i]; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < size.x && ny < size.y &&
                lamp[static_cast<size_t>(ny) * size.x + nx]) {
              ring[i] = false;
              break;
            }
          }
        ringPixels += ring[i] ? 1 : 0;
      }
  }
  // The mean brightness (red + green + blue) of the ring's pixels in the view.
  double RingBrightness(const std::vector<lanthorn::test::Rgb>& pixels) const {
    if (pixels.size() != ring.size() || ringPixels == 0) return -1;
    double sum = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
      if (ring[i]) sum += Brightness(pixels[i]);
    return sum / static_cast<double>(ringPixels);
  }
};

// Glow switched on as a user does it: the solution's file gains the
// "post_process" element of a "Bloom" chain, then File > Open of the
// solution and its day level. The pixels around the lighthouse lamp are
// brighter than the same view showed without the element, no set-up is
// skipped and the level saves while the glow shows. A smaller main window,
// resized through the window manager and then by the program, gives the
// render targets its viewport's size, and every viewport shows its picture
// where it belongs: nothing in it is darker than the same viewport without
// the glow at that size, and the lamp still glows. The solution as it was,
// opened again the same way, shows the view without glow: the lamp's
// texels and the view's background in their own colours. The views go to
// screenshots/glowOff.png, glowOn.png, glowOnResized.png,
// glowOnResizedAgain.png and glowOffAgain.png.
TEST_F(PostProcessViewGui, BloomMakesTheLighthouseLampGlowAndTheViewIsPlainAgainWithoutIt) {
  const std::filesystem::path solution = mFolder.path() / "harbour" / "harbour.lvs";
  const std::string plainSolution = lanthorn::test::ReadAll(solution);
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(DrawLaidOut(2));
  const auto lampShows = [this] {
    const std::vector<lanthorn::test::Rgb> pixels = lanthorn::test::sample_view::CanvasPixels(Perspective());
    return SAroundTheLamp(pixels, Perspective()->GetClientSize()).lampTexels >= 4;
  };
  ASSERT_TRUE(DrawUntil(lampShows)) << "the lamp is in the default view";
  const wxSize size = Perspective()->GetClientSize();
  const std::vector<lanthorn::test::Rgb> plain = lanthorn::test::sample_view::CanvasPixels(Perspective());
  const SAroundTheLamp around(plain, size);
  ASSERT_GT(around.ringPixels, 0u);
  const double plainRing = around.RingBrightness(plain);
  SaveScreenshot(mWindow, "glowOff.png");

  // Glow on.
  ASSERT_NO_FATAL_FAILURE(AddBloomToTheSample());
  const size_t logged = mWorld.Entries().size();
  OpenSolutionAndDayLevel();
  ASSERT_EQ(Perspective()->GetClientSize(), size);
  comext::CXMLCompositorSet* compositors = comext::CXMLCompositorSet::getSingleton();
  ASSERT_NE(compositors, nullptr);
  EXPECT_TRUE(compositors->isEnabled()) << mWorld.Entries();
  EXPECT_EQ(mWorld.Entries().find("Post-process set-up skipped", logged), std::string::npos)
      << mWorld.Entries();
  // The blur is at least a twentieth of the way to white around the lamp.
  const double brighter = plainRing + (3 * 255 - plainRing) / 20;
  std::vector<lanthorn::test::Rgb> glowing;
  const bool glows = DrawUntil([&] {
    glowing = lanthorn::test::sample_view::CanvasPixels(Perspective());
    return around.RingBrightness(glowing) > brighter;
  });
  SaveScreenshot(mWindow, "glowOn.png");
  EXPECT_TRUE(glows) << "around the lamp: " << around.RingBrightness(glowing) << ", without the glow "
                     << plainRing << "\n"
                     << mWorld.Entries();
  EXPECT_EQ(mWorld.ErrorEntries(), "");

  // The level saves while the view shows the glow.
  const std::filesystem::path level = mFolder.path() / "harbour" / "levels" / "harbour_day.lv";
  std::filesystem::remove(level);
  {
    wxCommandEvent save(wxEVT_MENU, MainWindow::ID_SAVE_LEVEL);
    mWindow->GetEventHandler()->ProcessEvent(save);
  }
  EXPECT_NE(lanthorn::test::ReadAll(level).find("<p name=\"MeshFile\" value=\"meshes\\lighthouse.bdae\" />"),
            std::string::npos);
  EXPECT_EQ(mWorld.ErrorEntries(), "");

  // A smaller main window, resized through the window manager; then smaller
  // again by the program, as a change of layout resizes the viewports. Each
  // viewport draws in its own time (the frame step the focused one, paint
  // requests the others), once its window has its new size: what the
  // display shows of each is read as it comes, with nothing drawn again on
  // purpose, so a picture drawn into a window not yet resized stays there.
  ASSERT_NO_FATAL_FAILURE(ResizeThroughTheWindowManager(mWindow->GetSize() - wxSize(160, 100)));
  const SViewports byWindowManager = ReadViewportsAsDrawn();
  ASSERT_FALSE(HasFatalFailure());
  SaveScreenshot(mWindow, "glowOnResized.png");
  const wxSize mainByWindowManager = mWindow->GetSize();
  mWindow->SetSize(mainByWindowManager - wxSize(80, 50));
  ASSERT_TRUE(PumpUntil([&] { return Perspective()->GetClientSize() != byWindowManager.sizes[0]; }));
  const SViewports byProgram = ReadViewportsAsDrawn();
  ASSERT_FALSE(HasFatalFailure());
  SaveScreenshot(mWindow, "glowOnResizedAgain.png");
  const wxSize resized = Perspective()->GetClientSize();
  // Every viewport that draws gives the manager its size: drawn last, the
  // perspective's.
  Perspective()->RequestDraw();
  Perspective()->Render();
  EXPECT_EQ(comext::CRTMgr::getSingleton()->getScreenSize(),
            orvane::core::dimension2d<orvane::s32>(resized.x, resized.y));

  // Glow off: the solution as it was, opened again at each of the two sizes.
  // The final pass adds the blur to the scene, so a glowing view is never
  // darker than the plain one, which a picture shifted in its window, with
  // a black band along its top, breaks.
  std::ofstream(solution, std::ios::binary) << plainSolution;
  OpenSolutionAndDayLevel();
  const bool lampShowsAgain = DrawUntil(lampShows);
  const SViewports plainAgain = ReadViewportsRedrawn();
  SaveScreenshot(mWindow, "glowOffAgain.png");
  ASSERT_TRUE(lampShowsAgain) << mWorld.Entries();
  ExpectNoDarkerPixels(byProgram, plainAgain, "resized by the program");
  mWindow->SetSize(mainByWindowManager);
  ASSERT_TRUE(PumpUntil([&] { return Perspective()->GetClientSize() == byWindowManager.sizes[0]; }));
  ExpectNoDarkerPixels(byWindowManager, ReadViewportsRedrawn(), "resized through the window manager");
  // And the lamp still glows: around it the resized view is brighter than
  // the plain one.
  const std::vector<lanthorn::test::Rgb>& offAgain = plainAgain.pixels[0];
  const SAroundTheLamp resizedAround(offAgain, resized);
  ASSERT_GT(resizedAround.ringPixels, 0u);
  const double resizedPlainRing = resizedAround.RingBrightness(offAgain);
  EXPECT_GT(resizedAround.RingBrightness(byProgram.pixels[0]),
            resizedPlainRing + (3 * 255 - resizedPlainRing) / 20)
      << "around the lamp after the resize: " << resizedAround.RingBrightness(byProgram.pixels[0])
      << ", without the glow " << resizedPlainRing;
  // The background shows in its own colour again (the glow brightens it).
  const wxColour background = CEditorProperties::GetSingleton()->GetEditorBGColor();
  const lanthorn::test::Rgb corner = offAgain[static_cast<size_t>(resized.y - 2) * resized.x + resized.x - 2];
  EXPECT_EQ(std::abs(corner.r - background.Red()) + std::abs(corner.g - background.Green()) +
                std::abs(corner.b - background.Blue()),
            0)
      << corner.r << ", " << corner.g << ", " << corner.b;
  EXPECT_EQ(mWorld.ErrorEntries(), "");
}

}  // namespace post_process_view_gui
