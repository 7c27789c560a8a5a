// The main window's frame step plays the open cinematic: over the harbour
// sample in the running main window, with the frame clock in the test's
// hands, a frame advances the cinematic by its milliseconds and draws the
// viewports again; without a manager nothing moves and nothing is logged;
// ten frames sail the ship along its keys in the perspective view, and the
// gizmo of the selected ship follows it. The views go to
// screenshots/cinematicShipSailing.png and cinematicGizmoFollowsTheShip.png.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "CinematicEditor/CINED_Manager.h"
#include "CinematicEditor/CINED_Window.h"
#include "Components/BaseProperty.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/Controls/ControlTransformation.h"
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

TEST_F(CinematicFrameGui, TheSelectedObjectsGizmoFollowsItAlongItsKeys) {
  CCINED_Manager* manager = OpenTheCinematic();
  ASSERT_NE(manager, nullptr);
  CLevelObject* ship = mWorld.mLevel.GetObjectById(kCinematicId);
  mWindow->SetTransformMode(2);
  mWorld.mLevel.SelectObject(ship);
  ASSERT_TRUE(ship->IsSelected());
  IControlTransformation* gizmo = mWindow->GetActiveControl();
  ASSERT_NE(gizmo, nullptr);
  const CSelectionManager* selection = CSelectionManager::GetSingleton();
  ASSERT_NE(selection, nullptr);
  Frame(16);
  const vector3df shipStart = ship->GetPosition();
  const vector3df gizmoStart = gizmo->GetPosition();
  // The gizmo stands on the selection's centre, measured afresh: the middle
  // of the ship's bounds, which sails with it along the quay.
  EXPECT_EQ(gizmoStart, selection->GetSelectionCentre());
  // Playing edits no property, with the selection told of every move: the
  // keys read for one frame serve the next.
  const uint64_t edits = CBaseProperty::GetEditCount();
  for (int frame = 0; frame < 10; ++frame) Frame(100);
  EXPECT_EQ(CBaseProperty::GetEditCount(), edits);
  const vector3df sailed = ship->GetPosition();
  EXPECT_GT(sailed.X, shipStart.X);
  EXPECT_EQ(gizmo->GetPosition(), selection->GetSelectionCentre());
  EXPECT_NEAR(gizmo->GetPosition().X - gizmoStart.X, sailed.X - shipStart.X, 0.5f);
  // A paused cinematic scrubbed back to its start takes the gizmo with it.
  manager->SetPaused(true);
  mWindow->GetCinematicEditor()->SetTime(0);
  Frame(16);
  EXPECT_LT(ship->GetPosition().X, sailed.X);
  EXPECT_EQ(gizmo->GetPosition(), selection->GetSelectionCentre());
  EXPECT_NEAR(gizmo->GetPosition().X - gizmoStart.X, ship->GetPosition().X - shipStart.X, 0.5f);
  SaveScreenshot(mWindow, "cinematicGizmoFollowsTheShip.png");
  mWindow->SetTransformMode(1);
}

}  // namespace cinematic_frame_gui
