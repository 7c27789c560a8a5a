// The main window's frame step plays the open cinematic: over the harbour
// sample in the running main window, with the frame clock in the test's
// hands, a frame advances the cinematic by its milliseconds and draws the
// viewports again; without a manager nothing moves and nothing is logged;
// ten frames sail the ship along its keys in the perspective view. The view
// goes to screenshots/cinematicShipSailing.png.
#include <string>

#include <gtest/gtest.h>

#include "CinematicEditor/CINED_Manager.h"
#include "CinematicEditor/CINED_Window.h"
#include "LevelManager/LevelObject.h"
#include "sampleViewFixture.h"

namespace cinematic_frame_gui {

using orvane::core::vector3df;

constexpr int kCinematicId = 1020;

class CinematicFrameGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
  }
  void TearDown() override {
    CCINED_Manager::DestroySingleton();
    lanthorn::test::sample_view::CSampleViewFixture::TearDown();
  }
  // The sample on screen with the cinematic editor open on its cinematic
  // object, playing.
  CCINED_Manager* OpenTheCinematic() {
    OpenTheSample();
    if (HasFatalFailure()) return nullptr;
    EXPECT_TRUE(DrawLaidOut(2));
    CLevelObject* cinematic = mWorld.mLevel.GetObjectById(kCinematicId);
    EXPECT_NE(cinematic, nullptr);
    mWorld.mLevel.SetLinkObject(cinematic);
    mWindow->OpenCinematicEditor();
    EXPECT_NE(mWindow->GetCinematicEditor(), nullptr);
    // Without a window manager the dialog would sit over the viewports whose
    // pixels are read.
    if (CCINED_Window* editor = mWindow->GetCinematicEditor()) editor->Hide();
    CCINED_Manager* manager = CCINED_Manager::CreateSingleton(nullptr);
    if (manager->GetCinematicObject() == nullptr) manager->SetCinematicObject(cinematic);
    EXPECT_EQ(manager->GetCinematicObject(), cinematic);
    manager->SetPaused(false);
    return manager;
  }
  void Frame(int milliseconds) {
    lanthorn::test::sample_view::sNow += static_cast<uint64_t>(milliseconds);
    mWindow->UpdateFrame();
  }
};

TEST_F(CinematicFrameGui, AFrameAdvancesTheOpenCinematicByItsTimeAndDrawsTheViewports) {
  CCINED_Manager* manager = OpenTheCinematic();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(mWindow->IsAnimating());
  const int before = manager->GetTime();
  for (int i = 0; i < 4; ++i) lanthorn::test::PaintRed(mWindow->GetLevelWindow(i)->GetCanvas());
  const lanthorn::test::Rgb red{255, 0, 0};
  Frame(33);
  EXPECT_EQ(manager->GetTime(), before + 33);
  for (int i = 0; i < 4; ++i) {
    CLevelCanvas* canvas = mWindow->GetLevelWindow(i)->GetCanvas();
    const wxSize size = canvas->GetClientSize();
    EXPECT_NE(lanthorn::test::PixelAt(canvas, 2, size.y - 3), red) << i;
  }
  manager->SetPaused(true);
  EXPECT_FALSE(mWindow->IsAnimating());

  // Without a manager the frame step has nothing to advance.
  CLevelObject* ship = mWorld.mLevel.GetObjectById(kCinematicId);
  CCINED_Manager::DestroySingleton();
  const vector3df shipAt = ship->GetPosition();
  const std::string logged = mWorld.Entries();
  for (int frame = 0; frame < 3; ++frame) Frame(33);
  EXPECT_EQ(ship->GetPosition(), shipAt);
  EXPECT_EQ(mWorld.Entries(), logged);
  EXPECT_FALSE(mWindow->IsAnimating());
}

TEST_F(CinematicFrameGui, TenFramesSailTheShipAlongItsKeysInThePerspectiveView) {
  CCINED_Manager* manager = OpenTheCinematic();
  ASSERT_NE(manager, nullptr);
  CLevelObject* ship = mWorld.mLevel.GetObjectById(kCinematicId);
  lanthorn::test::sample_view::sFocused = Perspective();
  Frame(16);
  const vector3df start = ship->GetPosition();
  const std::vector<lanthorn::test::Rgb> first = lanthorn::test::sample_view::CanvasPixels(Perspective());
  for (int frame = 0; frame < 10; ++frame) {
    Frame(100);
    wxTheApp->Yield(true);
  }
  // A second of the cinematic: the ship is a sixth of its way along the
  // quay, on the line between its first two keys.
  const vector3df end = ship->GetPosition();
  EXPECT_GT(end.X, start.X);
  EXPECT_EQ(end.Y, start.Y);
  EXPECT_NE(lanthorn::test::sample_view::CanvasPixels(Perspective()), first);
  SaveScreenshot(mWindow, "cinematicShipSailing.png");
}

}  // namespace cinematic_frame_gui
