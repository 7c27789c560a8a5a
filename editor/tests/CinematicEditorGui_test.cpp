// The cinematic editor in the running main window over the harbour sample,
// under a window manager: "Edit Cinematic..." on the sample's cinematic
// object opens the dialog with its panes and the sample's tracks; "Play"
// sails the ship while the frame step runs; an event's start edited in the
// event-properties pane moves it on the timeline; a key is recorded from a
// move of the ship; the level is saved while the dialog is open; closing puts
// the ship back, and the dialog opens again with its layout. Screenshots:
// screenshots/cinematicEditorTimeline.png and cinematicEventProperties.png.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "AnimationTracks/AnimationTracksColumnRenderer.h"
#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "CinematicEditor/CINED_AnimationWindow.h"
#include "CinematicEditor/CINED_ArrayPropertyGrid.h"
#include "CinematicEditor/CINED_Manager.h"
#include "CinematicEditor/CINED_PropertiesGridManager.h"
#include "CinematicEditor/CINED_PropertiesWindow.h"
#include "CinematicEditor/CINED_Window.h"
#include "Components/ArrayProperties.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelCanvas.h"
#include "MainWindow/EditorProperties.h"
#include "messageBoxes.h"
#include "openboxSession.h"
#include "sampleViewFixture.h"

namespace cinematic_editor_gui {

using orvane::core::vector3df;

constexpr int kHarbourCinematic = 1020;
constexpr int kHarbourLantern = 1022;

class CinematicEditorGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    ASSERT_NO_FATAL_FAILURE(m_windowManager.Start(mFolder.path() / "openbox"));
    OpenTheSample();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(DrawLaidOut(2));
  }
  void TearDown() override {
    lanthorn::test::sample_view::CSampleViewFixture::TearDown();
    m_windowManager.End(mFolder.path() / "borders",
                        [this](const std::function<bool()>& done) { return PumpUntil(done); });
  }
  CLevelObject* Ship() const { return mWorld.mLevel.GetObjectById(kHarbourCinematic); }
  // "Edit Cinematic..." of the perspective view's menu on the object.
  CCINED_Window* EditCinematic(CLevelObject* object) {
    mWorld.mLevel.SetLinkObject(object);
    wxCommandEvent command(wxEVT_MENU, CLevelCanvas::kEditCinematicId);
    Perspective()->GetEventHandler()->ProcessEvent(command);
    CCINED_Window* editor = mWindow->GetCinematicEditor();
    if (editor) EXPECT_TRUE(PumpUntil([editor] { return editor->IsShownOnScreen(); }));
    return editor;
  }
  void Frames(int count, int milliseconds) {
    for (int i = 0; i < count; ++i) {
      lanthorn::test::sample_view::sNow += static_cast<uint64_t>(milliseconds);
      mWindow->UpdateFrame();
      wxTheApp->Yield(true);
    }
  }
  static void Click(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
  }
  static void Slide(wxSlider* slider, int value) {
    slider->SetValue(value);
    wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
    moved.SetEventObject(slider);
    moved.SetInt(value);
    slider->GetEventHandler()->ProcessEvent(moved);
  }
  static void Enter(wxTextCtrl* field, const wxString& text) {
    field->ChangeValue(text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
    enter.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(enter);
  }
  static void Check(wxCheckBox* box, bool on) {
    box->SetValue(on);
    wxCommandEvent checked(wxEVT_CHECKBOX, box->GetId());
    checked.SetEventObject(box);
    checked.SetInt(on ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(checked);
  }

  lanthorn::test::COpenboxSession m_windowManager;
};

TEST_F(CinematicEditorGui, TheSamplesCinematicIsPlayedEditedRecordedSavedClosedAndOpenedAgain) {
  CLevelObject* ship = Ship();
  ASSERT_NE(ship, nullptr);
  const vector3df shipBase = ship->GetPosition();
  // Without a context object nothing opens.
  mWorld.mLevel.SetLinkObject(nullptr);
  mWindow->OpenCinematicEditor();
  EXPECT_EQ(mWindow->GetCinematicEditor(), nullptr);

  CCINED_Window* editor = EditCinematic(ship);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetTitle(), "Cinematic Editor");
  wxAuiPaneInfo& properties = editor->GetAuiManager().GetPane(wxT("Event Properties Window"));
  ASSERT_TRUE(properties.IsOk());
  EXPECT_EQ(properties.caption, "Event Properties");
  EXPECT_EQ(properties.dock_direction, wxAUI_DOCK_RIGHT);
  EXPECT_TRUE(properties.HasPinButton());
  EXPECT_EQ(properties.best_size.x, 200);
  wxAuiPaneInfo& tracks = editor->GetAuiManager().GetPane(wxT("Tracks"));
  ASSERT_TRUE(tracks.IsOk());
  EXPECT_EQ(tracks.dock_direction, wxAUI_DOCK_CENTER);
  CCINED_Manager* manager = editor->GetManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetCinematicObject(), ship);
  CCINED_AnimationWindow* playback = editor->GetAnimationWindow();
  CAnimationTracksViewCtrl* timeline = playback->GetTimeline();
  EXPECT_TRUE(timeline->IsParentTrackType(manager->GetAnimatedObjectType()));
  // The sample's five rows below the timeline's own.
  EXPECT_EQ(timeline->GetItemCount(), 6);
  EXPECT_EQ(playback->GetPlayButton()->GetLabel(), "Play");
  EXPECT_EQ(playback->GetLengthField()->GetValue(), "6000");
  EXPECT_EQ(playback->GetSpeedSlider()->GetValue(), 10);
  EXPECT_EQ(timeline->GetEventsRenderer()->GetLength(), 6000);
  SaveScreenshot(editor, "cinematicEditorTimeline.png");

  // Play: the ship sails while the frame step runs.
  Click(playback->GetPlayButton());
  EXPECT_EQ(playback->GetPlayButton()->GetLabel(), "Pause");
  EXPECT_FALSE(manager->IsPaused());
  lanthorn::test::sample_view::sFocused = Perspective();
  Frames(1, 16);
  const std::vector<lanthorn::test::Rgb> before = lanthorn::test::sample_view::CanvasPixels(Perspective());
  const vector3df first = ship->GetPosition();
  Frames(10, 100);
  EXPECT_GT(ship->GetPosition().X, first.X);
  EXPECT_NE(lanthorn::test::sample_view::CanvasPixels(Perspective()), before);
  EXPECT_EQ(editor->GetTime(), 1016);
  // Backwards at speed -5 and standing at 0 although it plays.
  Slide(playback->GetSpeedSlider(), -50);
  EXPECT_FLOAT_EQ(manager->GetSpeed(), -5.0f);
  Frames(1, 100);
  EXPECT_EQ(editor->GetTime(), 516);
  Slide(playback->GetSpeedSlider(), 0);
  Frames(2, 100);
  EXPECT_EQ(editor->GetTime(), 516);
  EXPECT_EQ(playback->GetPlayButton()->GetLabel(), "Pause");
  manager->SetSpeed(1.25f);
  manager->OnPropertyChanged(ship, ship->GetTemplate()->FindProperty(wxT("Speed"), wxT("Cinematic")), nullptr);
  EXPECT_EQ(playback->GetSpeedSlider()->GetValue(), 13);
  Slide(playback->GetSpeedSlider(), 10);
  Click(playback->GetPlayButton());
  EXPECT_TRUE(manager->IsPaused());
  EXPECT_EQ(playback->GetPlayButton()->GetLabel(), "Play");

  // The ship's first position key, selected on the timeline, shows in the
  // event-properties pane; its start edited there moves it on the timeline.
  ASSERT_GE(manager->SelectTrackByName(wxT(" + 1020 Position"), false), 0);
  timeline->GetEventsRenderer()->BeginEventEdit(1);
  CCINED_PropertiesGridManager* grid = editor->GetPropertiesWindow()->GetGridManager();
  CCINED_ArrayPropertyGrid* page = grid->GetCurrentEventPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(grid->GetPageName(grid->GetSelectedPage()), "1020");
  wxPGProperty* start = page->GetPropertyByName(wxT("Start"));
  ASSERT_NE(start, nullptr);
  const int oldStart = manager->GetSelectedTrackEventStart(1);
  grid->GetGrid()->ChangePropertyValue(start, wxVariant(static_cast<long>(oldStart + 100)));
  EXPECT_EQ(manager->GetSelectedTrackEventStart(1), oldStart + 100);
  EXPECT_EQ(timeline->GetEventsRenderer()->GetWorkingStart(), oldStart + 100);
  SaveScreenshot(editor, "cinematicEventProperties.png");

  // A key recorded: with "Edit key frames" on, the cursor inside the key,
  // the ship moved by hand writes its offset into the key.
  Check(playback->GetEditKeyFramesBox(), true);
  EXPECT_TRUE(manager->IsEditingKeyFrames());
  const CArrayProperty* keys = manager->GetSelectedEvents();
  const int keyStart = manager->GetEventStart(1, keys);
  editor->SetTime(keyStart + 10);
  Frames(1, 16);
  const vector3df atKey = ship->GetPosition();
  ship->SetPosition(atKey + vector3df(0, 50, 0), true, true);
  vector3df recorded;
  ASSERT_TRUE(manager->GetEventVector(1, keys, wxT("KeyFramePosition"), recorded));
  EXPECT_EQ(recorded, atKey + vector3df(0, 50, 0) - shipBase);
  Check(playback->GetEditKeyFramesBox(), false);

  // The length: "abc" is 0, the timeline follows.
  Enter(playback->GetLengthField(), "abc");
  EXPECT_EQ(manager->GetLength(), 0);
  EXPECT_EQ(timeline->GetEventsRenderer()->GetLength(), 0);
  // Leaving the field applies it too.
  playback->GetLengthField()->ChangeValue("4000");
  wxFocusEvent left(wxEVT_KILL_FOCUS, playback->GetLengthField()->GetId());
  left.SetEventObject(playback->GetLengthField());
  playback->GetLengthField()->GetEventHandler()->ProcessEvent(left);
  EXPECT_EQ(manager->GetLength(), 4000);
  EXPECT_EQ(timeline->GetEventsRenderer()->GetLength(), 4000);
  Enter(playback->GetLengthField(), "6000");
  EXPECT_EQ(manager->GetLength(), 6000);

  // The cinematic camera: the perspective view follows the camera track.
  Check(playback->GetCinematicCameraBox(), true);
  EXPECT_TRUE(manager->IsCinematicCamera());
  const vector3df cameraBefore = Camera()->getPosition();
  editor->SetTime(1500);
  Frames(1, 16);
  EXPECT_NE(Camera()->getPosition(), cameraBefore);
  Check(playback->GetCinematicCameraBox(), false);
  EXPECT_FALSE(manager->IsCinematicCamera());

  // The level saved while the editor is open holds the ship's base.
  Frames(2, 16);
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  const std::string saved = lanthorn::test::ReadAll(mFolder.path() / "harbour" / "levels" / "harbour_day.lv");
  EXPECT_NE(saved.find("0, -700.000, 0"), std::string::npos);

  // Closing puts the ship back; the dialog opens again where it was.
  editor->SetSize(wxSize(900, 560));
  ASSERT_TRUE(PumpUntil([editor] { return std::abs(editor->GetSize().x - 900) < 40; }));
  const wxString layout = editor->GetAuiManager().SavePerspective();
  editor->Close();
  EXPECT_EQ(mWindow->GetCinematicEditor(), nullptr);
  EXPECT_EQ(CCINED_Manager::GetSingleton(), nullptr);
  EXPECT_TRUE(PumpUntil([editor] { return wxTopLevelWindows.Find(editor) == nullptr; }));
  EXPECT_EQ(ship->GetPosition(), shipBase);
  // The window manager has the last word on the size: what was kept is
  // what the dialog had.
  const wxSize size = mWorld.mSettings.GetCINEDWindowSize();
  EXPECT_NEAR(size.x, 900, 40);
  EXPECT_EQ(mWorld.mSettings.GetCINEDPerspective(), layout);

  wxCommandEvent tool(wxEVT_MENU, 6081);
  mWindow->GetEventHandler()->ProcessEvent(tool);
  editor = mWindow->GetCinematicEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(PumpUntil([editor] { return editor->IsShownOnScreen(); }));
  EXPECT_EQ(editor->GetSize(), size);
  EXPECT_EQ(editor->GetManager()->GetCinematicObject(), ship);
  // A second request closes the first and opens another.
  Click(editor->GetAnimationWindow()->GetPlayButton());
  Frames(5, 100);
  EXPECT_NE(ship->GetPosition(), shipBase);
  CCINED_Window* second = EditCinematic(ship);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, editor);
  EXPECT_EQ(ship->GetPosition(), shipBase);
}

TEST_F(CinematicEditorGui, OpeningALevelLeavesTheObjectsAndDeletingTheCinematicObjectCloses) {
  CLevelObject* ship = Ship();
  ASSERT_NE(ship, nullptr);
  CCINED_Window* editor = EditCinematic(ship);
  ASSERT_NE(editor, nullptr);
  // The countdown: the first tick counts nothing.
  editor->SetUpdateDelay(500);
  editor->Tick(1000);
  editor->Tick(1020);
  editor->Tick(1040);
  EXPECT_EQ(editor->GetUpdateDelay(), 460);
  EXPECT_TRUE(editor->IsTimerRunning());

  Click(editor->GetAnimationWindow()->GetPlayButton());
  Frames(5, 100);
  const vector3df played = ship->GetPosition();
  editor->CloseKeepingObjects();
  EXPECT_EQ(mWindow->GetCinematicEditor(), nullptr);
  EXPECT_EQ(CCINED_Manager::GetSingleton(), nullptr);
  EXPECT_EQ(ship->GetPosition(), played);

  // A kept layout that is none, or that names panes the dialog has not,
  // leaves the default one; a length of 40 digits is held to the largest.
  for (const char* layout :
       {"garbage", "layout2|name=Nowhere;caption=x;state=0;dir=1;layer=0;row=0;pos=0;prop=100000;bestw=10;besth=10;"
                   "minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"}) {
    SCOPED_TRACE(layout);
    mWorld.mSettings.SetCINEDPerspective(layout);
    editor = EditCinematic(ship);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->GetAuiManager().GetPane(wxT("Tracks")).IsShown());
    EXPECT_TRUE(editor->GetAuiManager().GetPane(wxT("Event Properties Window")).IsShown());
  }
  Enter(editor->GetAnimationWindow()->GetLengthField(), "1234567890123456789012345678901234567890");
  EXPECT_EQ(editor->GetManager()->GetLength(), 2147483647);
  Frames(2, 100);

  // Opening a level ends the cinematic without touching its objects.
  {
    lanthorn::test::ScopedMessageBoxes boxes(platform::dialogs::Answer::No);
    wxCommandEvent reopen(wxEVT_MENU, 6004);
    mWindow->GetEventHandler()->ProcessEvent(reopen);
  }
  EXPECT_EQ(mWindow->GetCinematicEditor(), nullptr);
  EXPECT_EQ(CCINED_Manager::GetSingleton(), nullptr);
  ship = Ship();
  ASSERT_NE(ship, nullptr);

  // The explorer's delete of the cinematic object closes its editor.
  editor = EditCinematic(mWorld.mLevel.GetObjectById(kHarbourLantern)->GetParent());
  ASSERT_NE(editor, nullptr);
  editor->CloseEditor();
  EXPECT_EQ(mWindow->GetCinematicEditor(), nullptr);
  EXPECT_EQ(CCINED_Manager::GetSingleton(), nullptr);
}

}  // namespace cinematic_editor_gui
