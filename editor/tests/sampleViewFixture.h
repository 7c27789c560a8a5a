// The harbour sample's day level in the running main window, as a new user
// first sees it: the engine files and a copy of the sample in a working
// folder of the test's own, the main window on screen with its viewports,
// the frame step's clock and focus in the test's hands, and what the
// perspective viewport shows read back from the display.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>

#include "Camera/EditorCamera.h"
#include "LevelManager/LevelManager.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/MainWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Solution/Solution.h"
#include "Utils/Utils.h"
#include "levelObjectFixture.h"
#include "overlayLabels.h"
#include "platform/dialogs.h"
#include "renderDeviceWindow.h"
#include "testSupport.h"
#include "wxGuiTest.h"
// Last: it brings in the X headers.
#include "canvasPixel.h"
#include "buildPaths.h"

namespace lanthorn::test::sample_view {

inline const std::filesystem::path kSamples =
    std::filesystem::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

// The frame step's clock and focus, in the test's hands.
inline uint64_t sNow = 0;
inline wxWindow* sFocused = nullptr;
inline uint64_t TestClock() { return sNow; }
inline wxWindow* TestFocus() { return sFocused; }

// What the display shows of the canvas, row by row.
inline std::vector<lanthorn::test::Rgb> CanvasPixels(wxGLCanvas* canvas) {
  const wxSize size = canvas->GetClientSize();
  std::vector<lanthorn::test::Rgb> pixels;
  Display* display = wxGetX11Display();
  XSync(display, False);
  XImage* image = XGetImage(display, canvas->GetXWindow(), 0, 0, size.x, size.y, AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      pixels.push_back({static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                        static_cast<int>(pixel & 0xFF)});
    }
  XDestroyImage(image);
  return pixels;
}

class CSampleViewFixture : public WxGuiTest {
 protected:
  CSampleViewFixture() : mCwd(mFolder.path()) {
    lanthorn::test::StageEngineFiles(mFolder.path());
    lanthorn::test::StageEditorData(mFolder.path());
    std::filesystem::copy(kSamples, mFolder.path() / "harbour", std::filesystem::copy_options::recursive);
    SLibraryFiles files;
    files.builtinFolder = wxString::FromUTF8(kSamples.string());
    mWorld.mObjects.SetLibraryFiles(files);
  }
  void TearDown() override {
    MainWindow::SetFrameClock(nullptr);
    MainWindow::SetFocusSource(nullptr);
    delete mWindow;
    mWindow = nullptr;
    if (wxTheApp) wxTheApp->Yield(true);
    StopWindows();
  }

  // The main window on screen with its viewports, holding the sample's day
  // level as the command line's "-l" opens it; beforeLoad runs once the
  // viewports' device exists, before the level is read.
  void OpenTheSample(const std::function<void()>& beforeLoad = nullptr) {
    mWindow = new MainWindow("Harbour sample");
    mWindow->Show();
    const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
    // Under a window manager the first canvas, which makes the device, is
    // mapped after the frame.
    const auto onScreen = [this] {
      return mWindow->GetLevelWindow(3)->IsShownOnScreen() && mWindow->GetLevelWindow(0)->GetCanvas()->IsShownOnScreen();
    };
    while (!onScreen() && wxGetLocalTimeMillis() < deadline) {
      wxTheApp->Yield(true);
      wxMilliSleep(5);
    }
    ASSERT_TRUE(onScreen()) << "the main window did not appear";
    ASSERT_EQ(mWindow->InitViewports(), 0);
    if (beforeLoad) beforeLoad();
    const std::filesystem::path level = mFolder.path() / "harbour" / "levels" / "harbour_day.lv";
    mWorld.mLevel.SetLevelPath(wxString::FromUTF8(level.string()));
    mWorld.mSettings.SetWorkingDirectory(mWorld.mLevel.GetLevelPath());
    ASSERT_TRUE(mWorld.mLevel.Load(false)) << mWorld.Entries();
    // With what ./run.sh gives the editor, the sample opens without an error.
    EXPECT_EQ(mWorld.ErrorEntries(), "");
  }

  // Runs the event loop until the condition holds, at most for the generous
  // wait.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + lanthorn::test::kGenerousWait;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      wxTheApp->Yield(true);
      wxMilliSleep(5);
    }
    return done();
  }
  // A left click on the perspective canvas, drawn after.
  void LeftClick(const wxPoint& at) {
    Mouse(wxEVT_MOTION, at);
    Draw(1);
    Mouse(wxEVT_LEFT_DOWN, at, 0, false, true);
    Draw(1);
    Mouse(wxEVT_LEFT_UP, at);
    Draw(2);
  }

  CLevelCanvas* Perspective() const { return mWindow->GetLevelWindow(0)->GetCanvas(); }
  CEditorCamera* Camera() const { return mWindow->GetLevelWindow(0)->GetCamera(); }

  // Runs the frame step, 16 ms apart, with the perspective viewport's canvas
  // holding the focus (it draws that viewport, then steps its camera), until
  // the condition holds, at most for the generous wait.
  bool DrawUntil(const std::function<bool()>& done) {
    sFocused = Perspective();
    MainWindow::SetFrameClock(&TestClock);
    MainWindow::SetFocusSource(&TestFocus);
    const auto deadline = std::chrono::steady_clock::now() + lanthorn::test::kGenerousWait;
    do {
      sNow += 16;
      mWindow->UpdateFrame();
      wxTheApp->Yield(true);
    } while (!done() && std::chrono::steady_clock::now() < deadline);
    return done();
  }
  void Draw(int frames) {
    for (int i = 0; i < frames; ++i) DrawUntil([] { return true; });
  }
  // Frame steps until the perspective viewport has a size, then `frames`
  // more: a window manager maps and lays out the main window in its own
  // time, and a point aimed through an unsized viewport's picture is no
  // point of the level.
  bool DrawLaidOut(int frames) {
    if (!DrawUntil([this] { return CanvasArea() > 0; })) return false;
    Draw(frames);
    return true;
  }

  size_t CanvasArea() const {
    const wxSize size = Perspective()->GetClientSize();
    return static_cast<size_t>(size.x) * static_cast<size_t>(size.y);
  }
  // Where a point of the level shows in the perspective viewport, as its
  // last draw projected it.
  wxPoint ScreenOf(const orvane::core::vector3df& point) {
    orvane::core::vector2df screen;
    EXPECT_TRUE(ProjectToScreen(point, screen, Camera()));
    return wxPoint(static_cast<int>(screen.X), static_cast<int>(screen.Y));
  }

  void Mouse(wxEventType type, wxPoint at, int wheel = 0, bool middle = false, bool left = false) {
    wxMouseEvent event(type);
    event.SetEventObject(Perspective());
    event.m_x = at.x;
    event.m_y = at.y;
    event.m_leftDown = left;
    event.m_middleDown = middle;
    event.m_wheelRotation = wheel;
    event.m_wheelDelta = 120;
    Perspective()->GetEventHandler()->ProcessEvent(event);
  }

  lanthorn::test::ScopedTempDir mFolder{"lanthorn-sample-view"};
  lanthorn::test::ScopedWorkingDirectory mCwd;
  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  CMainOrvaneDevice mDevice{1, mArgv};
  // The pixels read are the level's.
  lanthorn::test::SLabelsLeftOut mLabelsLeftOut{mDevice};
  // The level singletons, the settings at their defaults.
  lanthorn::test::SLevelWorld mWorld;
  CSolution mSolution;
  MainWindow* mWindow = nullptr;
};

}  // namespace lanthorn::test::sample_view
