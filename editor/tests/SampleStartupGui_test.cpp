// The harbour sample opened as the command line's "-l" opens it (the main
// window shown, its viewports made, the level loaded), then left alone: once
// the showing is over, no viewport draws while nothing changes, and a change
// makes exactly one more picture of each.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <wx/uiaction.h>

#include <wx/dialog.h>

#include "LevelWindow/CanvasDraws.h"
#include "WxEx/wxFourWaySplitter.h"
#include "canvasPixel.h"
#include "sampleViewFixture.h"

namespace {

using lanthorn::test::Rgb;
using lanthorn::test::sample_view::sNow;
using lanthorn::test::sample_view::TestClock;

// The editor left alone: no window of the program has the focus.
wxWindow* NoFocus() { return nullptr; }

using lanthorn::test::Differing;

class SampleStartupGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  CLevelCanvas* View(int i) const { return mWindow->GetLevelWindow(i)->GetCanvas(); }

  std::array<int, 4> Draws() const {
    std::array<int, 4> draws{};
    for (int i = 0; i < 4; ++i) draws[i] = CountCanvasDraws(View(i));
    return draws;
  }
  bool AnyDrawPending() const {
    for (int i = 0; i < 4; ++i)
      if (View(i)->IsDrawPending()) return true;
    return false;
  }

  // Rounds of the running editor's event loop until the condition holds (at
  // most the generous wait): the events waiting are handled (paints, sizes,
  // calls queued for later), then, the loop being idle, the frame step runs.
  bool StepUntil(const std::function<bool()>& done) {
    MainWindow::SetFrameClock(&TestClock);
    MainWindow::SetFocusSource(&NoFocus);
    const auto deadline = std::chrono::steady_clock::now() + lanthorn::test::kGenerousWait;
    do {
      sNow += 16;
      wxTheApp->Yield(true);
      mWindow->UpdateFrame();
    } while (!done() && std::chrono::steady_clock::now() < deadline);
    return done();
  }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) StepUntil([] { return true; });
  }
};

TEST_F(SampleStartupGui, AfterTheShowingEachChangeDrawsEachViewportOnce) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  // The pointer out of the viewports' way: over a viewport it is input there,
  // which asks for a picture of its own.
  wxUIActionSimulator().MouseMove(wxGetDisplaySize().x - 1, wxGetDisplaySize().y - 1);
  // Every level window's paint after the showing: the toolkit draws the tool
  // bars and frames around the canvases again once the showing's events ran.
  std::vector<std::unique_ptr<CPaintFilter>> paints;
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  for (int i = 0; i < 4; ++i) {
    paints.push_back(std::make_unique<CPaintFilter>(mWindow->GetLevelWindow(i)));
    ASSERT_FALSE(View(i)->GetScreenRect().Contains(wxGetMousePosition())) << "the pointer is over viewport " << i;
  }
  const auto settled = [&] {
    for (const std::unique_ptr<CPaintFilter>& paint : paints)
      if (!paint->painted) return false;
    return !AnyDrawPending() && !mWindow->NeedsAnotherFrame();
  };
  ASSERT_TRUE(StepUntil(settled));
  // Idle from here on: whatever the toolkit still had to do comes in these
  // rounds, and then nothing is drawn again.
  Steps(30);
  const std::array<int, 4> started = Draws();
  for (int i = 0; i < 4; ++i) EXPECT_GE(started[i], 1) << "viewport " << i;
  Steps(30);
  EXPECT_EQ(Draws(), started);
  EXPECT_FALSE(AnyDrawPending());

  // Input in one viewport may change any of them: each draws once more.
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.SetEventObject(View(3));
  const wxSize size = View(3)->GetClientSize();
  wheel.m_x = size.x / 2;
  wheel.m_y = size.y / 2;
  wheel.m_wheelRotation = 120;
  wheel.m_wheelDelta = 120;
  View(3)->GetEventHandler()->ProcessEvent(wheel);
  ASSERT_TRUE(StepUntil([&] { return !AnyDrawPending(); }));
  Steps(30);
  std::array<int, 4> once = started;
  for (int& draws : once) ++draws;
  EXPECT_EQ(Draws(), once);
  SaveScreenshot(mWindow, "SampleStartupGui.AfterAChange.png");
}

// The pointer crossing a viewport's edge with no button held changes nothing
// it shows, nor do the leave and enter the toolkit reports of its own when a
// grab starts or ends with the pointer inside: no viewport draws. Leaving
// with a button held ends that button's drag, which may: that viewport draws.
TEST_F(SampleStartupGui, CrossingAViewportsEdgeWithNoButtonHeldDrawsNothing) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  wxUIActionSimulator().MouseMove(wxGetDisplaySize().x - 1, wxGetDisplaySize().y - 1);
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(StepUntil([&] { return !AnyDrawPending() && !mWindow->NeedsAnotherFrame(); }));
  Steps(30);
  const std::array<int, 4> settled = Draws();

  const wxSize size = View(3)->GetClientSize();
  const auto cross = [&](wxEventType type, int x, int y, bool leftHeld) {
    wxMouseEvent crossing(type);
    crossing.SetEventObject(View(3));
    crossing.m_x = x;
    crossing.m_y = y;
    crossing.m_leftDown = leftHeld;
    View(3)->GetEventHandler()->ProcessEvent(crossing);
  };
  const struct {
    wxEventType type;
    int x;
    int y;
  } crossings[] = {{wxEVT_ENTER_WINDOW, size.x / 2, size.y / 2},
                   {wxEVT_LEAVE_WINDOW, size.x / 2, size.y / 2},
                   {wxEVT_ENTER_WINDOW, size.x / 2, size.y / 2},
                   {wxEVT_LEAVE_WINDOW, -1, size.y / 2},
                   {wxEVT_ENTER_WINDOW, 0, size.y / 2}};
  for (const auto& crossing : crossings) {
    cross(crossing.type, crossing.x, crossing.y, false);
    EXPECT_FALSE(AnyDrawPending()) << (crossing.type == wxEVT_ENTER_WINDOW ? "enter" : "leave") << " at "
                                   << crossing.x << ", " << crossing.y;
  }
  Steps(10);
  EXPECT_EQ(Draws(), settled);

  cross(wxEVT_LEAVE_WINDOW, -1, size.y / 2, true);
  EXPECT_TRUE(View(3)->IsDrawPending()) << "a leave with the left button held";
  ASSERT_TRUE(StepUntil([&] { return !AnyDrawPending(); }));
  EXPECT_EQ(Draws()[3], settled[3] + 1);
  SaveScreenshot(mWindow, "SampleStartupGui.Crossings.png");
}

// From the level's opening on, every picture is taken from where the
// viewport's mode puts its camera: the editor getting the focus afterwards
// (its per-frame step then animates the scene and the cameras) changes no
// picture.
TEST_F(SampleStartupGui, OpeningTheLevelDrawsFromThePlacedCamerasAndTheFocusDrawsNothingMore) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  wxUIActionSimulator().MouseMove(wxGetDisplaySize().x - 1, wxGetDisplaySize().y - 1);
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(StepUntil([&] { return !AnyDrawPending() && !mWindow->NeedsAnotherFrame(); }));
  Steps(30);
  const std::array<int, 4> opened = Draws();
  for (int i = 0; i < 4; ++i) EXPECT_GE(opened[i], 1) << "viewport " << i;
  // The perspective view from the configured camera place, the others
  // orthographic, each camera where its last picture saw it.
  EXPECT_FALSE(View(0)->GetCamera()->isOrthogonal());
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(View(i)->GetCamera()->isOrthogonal()) << "viewport " << i;
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(View(i)->HasViewChanged()) << "viewport " << i;
  EXPECT_NE(View(0)->GetCamera()->getAbsolutePosition(), orvane::core::vector3df(0.0f, 0.0f, 0.0f));

  lanthorn::test::sample_view::sFocused = View(0);
  MainWindow::SetFocusSource(&lanthorn::test::sample_view::TestFocus);
  for (int i = 0; i < 30; ++i) {
    sNow += 16;
    wxTheApp->Yield(true);
    mWindow->UpdateFrame();
  }
  EXPECT_EQ(Draws(), opened);
  SaveScreenshot(mWindow, "SampleStartupGui.Opened.png");
}

// A paint request of the toolkit's own (a refresh, a layout pass) finds the
// pictures up to date and on screen: nothing is drawn and the viewports
// show what they showed. A window laid over the viewports and taken away
// again took their pixels: each draws once more, and shows its picture.
TEST_F(SampleStartupGui, APaintRequestDrawsAnUpToDateViewportOnlyOnceItsPixelsWereTaken) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  wxUIActionSimulator().MouseMove(wxGetDisplaySize().x - 1, wxGetDisplaySize().y - 1);
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(StepUntil([&] { return !AnyDrawPending() && !mWindow->NeedsAnotherFrame(); }));
  Steps(30);
  const std::array<int, 4> settled = Draws();
  std::vector<lanthorn::test::CanvasImage> shown;
  for (int i = 0; i < 4; ++i) shown.emplace_back(View(i));

  std::vector<std::unique_ptr<CPaintFilter>> paints;
  for (int i = 0; i < 4; ++i) {
    paints.push_back(std::make_unique<CPaintFilter>(View(i)));
    View(i)->Refresh();
  }
  ASSERT_TRUE(StepUntil([&] {
    for (const std::unique_ptr<CPaintFilter>& paint : paints)
      if (!paint->painted) return false;
    return true;
  })) << "a refreshed viewport was never painted";
  Steps(10);
  EXPECT_EQ(Draws(), settled);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Differing(lanthorn::test::CanvasImage(View(i)), shown[i]), 0);
  }

  // Over the whole splitter, in one colour, then gone.
  wxWindow* splitter = mWindow->GetSplitter();
  wxDialog* cover = new wxDialog(mWindow, wxID_ANY, "Cover", splitter->GetScreenPosition(),
                                 splitter->GetSize(), wxBORDER_NONE);
  cover->SetBackgroundColour(wxColour(255, 0, 255));
  cover->Show();
  ASSERT_TRUE(StepUntil([&] {
    return lanthorn::test::CanvasImage(View(3)).At(5, 5) == (Rgb{255, 0, 255});
  })) << "the cover did not show over the viewports";
  cover->Destroy();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(StepUntil([&] { return Differing(lanthorn::test::CanvasImage(View(i)), shown[i]) == 0; }))
        << "the viewport keeps the cover's remnant";
  }
  Steps(10);
  std::array<int, 4> once = settled;
  for (int& draws : once) ++draws;
  EXPECT_EQ(Draws(), once);
  SaveScreenshot(mWindow, "SampleStartupGui.Uncovered.png");
}

}  // namespace
