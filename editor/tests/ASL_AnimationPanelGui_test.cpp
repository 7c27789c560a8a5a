// The animation-selector animation panel over the harbour sample's guard
// library in the running main window: the library editor open on the guard
// template and its states page, the states pane and the animation panel in a
// frame of their own over the editor's library manager, whose frame step the
// test runs as the library window's would. The guard's own state Idle plays
// guard_skinned with an Effect track; the patrol's Walk plays it at 0.5.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>

#include "Library_AnimationSelector/AnimationSelectorLibraryWindow.h"
#include "AnimationTracks/AnimationTracksColumnRenderer.h"
#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/OrvaneCanvas.h"
#include "Library_AnimationSelector/ASL_AnimationWindow.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_SelectItemDialog.h"
#include "Library_AnimationSelector/ASL_StatesTree.h"
#include "Library_AnimationSelector/ASL_StatesWindow.h"
#include "aslPanesFixture.h"
#include "wxGuiTest.h"

namespace {

class AslAnimationPanelGui : public lanthorn::test::CAslPanesFixture {
 protected:
  void OpenPanes() {
    ASSERT_NO_FATAL_FAILURE(OpenGuardEditor());
    NewPanesFrame("Animations", wxPoint(20, 20), wxSize(1100, 420));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_states = new CASL_StatesWindow(m_manager, m_frame);
    m_panel = new CASL_AnimationWindow(m_manager, m_frame);
    sizer->Add(m_states, 0, wxEXPAND);
    sizer->Add(m_panel, 1, wxEXPAND);
    m_frame->SetSizer(sizer);
    // The timeline takes the track types as the library window's does.
    m_manager->LoadTemplateEnums();
    ASSERT_NO_FATAL_FAILURE(ShowPanesFrame());
  }
  void ClosePanes() {
    ClosePanesFrame();
    m_panel = nullptr;
    m_states = nullptr;
  }
  void PickState(const char* set, const char* state) { PickStateIn(m_states->GetStatesTree(), set, state); }
  void Click(wxButton* button) {
    ASSERT_TRUE(button->IsEnabled()) << button->GetLabel();
    ASSERT_NO_FATAL_FAILURE(ClickWindowAt(button, wxPoint(button->GetSize().x / 2, button->GetSize().y / 2)));
  }
  // A press of the button as its click sends it (for buttons a modal dialog
  // follows).
  void Press(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (unsigned i = 0; i < m_panel->GetList()->GetCount(); ++i)
      rows.push_back(m_panel->GetList()->GetString(i).utf8_string());
    return rows;
  }
  CAnimationTracksColumnRenderer* Renderer() const { return m_panel->GetTimeline()->GetEventsRenderer(); }
  IAnimatedObject* Player() const { return m_manager->GetLibraryObject()->GetAnimatedObject(); }

  CASL_StatesWindow* m_states = nullptr;
  CASL_AnimationWindow* m_panel = nullptr;
};

TEST_F(AslAnimationPanelGui, TheSelectedStatesAnimationPlaysWithItsTimelineAndTheButtonsSwitchThePreview) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPanes());
  EXPECT_EQ(m_panel->GetId(), CASL_AnimationWindow::ID_PANEL);
  EXPECT_EQ(m_panel->GetList()->GetId(), CASL_AnimationWindow::ID_LIST);
  EXPECT_EQ(m_panel->GetSpeedSlider()->GetMin(), -50);
  EXPECT_EQ(m_panel->GetSpeedSlider()->GetMax(), 50);
  EXPECT_EQ(m_panel->GetTracksSizer()->GetStaticBox()->GetLabel(), "Tracks");
  // The fill selected the patrol's Walk: its one animation at half speed.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"guard_skinned"}));
  EXPECT_EQ(m_panel->GetList()->GetSelection(), 0);
  EXPECT_EQ(m_manager->GetSelectedAnimation(), 0);
  EXPECT_EQ(m_panel->GetSpeedSlider()->GetValue(), 5);
  EXPECT_TRUE(m_panel->GetDeleteButton()->IsEnabled());

  ASSERT_NO_FATAL_FAILURE(PickState(nullptr, "Idle"));
  ASSERT_EQ(Rows(), (std::vector<std::string>{"guard_skinned"}));
  ASSERT_NE(Player(), nullptr);
  const int length = static_cast<int>(m_manager->GetSelectedAnimationLength());
  ASSERT_GT(length, 1) << "the guard's clip has no length";
  EXPECT_EQ(m_panel->GetLengthText()->GetLabel(), wxString::Format("Length: %d", length));
  EXPECT_EQ(Renderer()->GetLength(), length);
  EXPECT_EQ(m_panel->GetSpeedSlider()->GetValue(), 10);
  // The timeline lists the Effect track.
  bool effectRow = false;
  CAnimationTracksViewCtrl* timeline = m_panel->GetTimeline();
  for (int row = 0; row < static_cast<int>(timeline->GetItemCount()); ++row) {
    const TTrackData* data = timeline->GetRowData(timeline->RowToItem(row));
    effectRow = effectRow || (data != nullptr && data->name == "Effect");
  }
  EXPECT_TRUE(effectRow) << "no Effect row in the timeline";

  // The frame step plays it and the panel shows the time.
  const int step = std::max(1, length / 3);
  m_manager->Update(step);
  EXPECT_EQ(m_panel->GetTimeText()->GetLabel(), wxString::Format("Time: %d", Renderer()->GetCursorTime()));
  EXPECT_EQ(Renderer()->GetCursorTime(), Player()->GetElapsed() < length ? Player()->GetElapsed() : length - 1);
  EXPECT_TRUE(m_panel->GetSlowMotionText()->GetLabel().StartsWith("Slow Motion Real Time: "));
  SaveScreenshot(m_frame, "AslAnimationPanelGui_PlayingWithItsTimeline.png");

  // Paused, the preview follows the cursor.
  ASSERT_NO_FATAL_FAILURE(Click(m_panel->GetPauseButton()));
  ASSERT_TRUE(PumpUntil([this] { return m_manager->IsPaused(); })) << "the click did not pause";
  EXPECT_EQ(m_panel->GetPauseButton()->GetLabel(), "Play");
  Renderer()->SetCursorTime(length / 2);
  m_manager->Update(step);
  EXPECT_EQ(Player()->GetElapsed(), length / 2);
  EXPECT_EQ(m_panel->GetTimeText()->GetLabel(), wxString::Format("Time: %d", length / 2));
  ASSERT_NO_FATAL_FAILURE(Click(m_panel->GetPauseButton()));
  ASSERT_TRUE(PumpUntil([this] { return !m_manager->IsPaused(); }));
  EXPECT_EQ(m_panel->GetPauseButton()->GetLabel(), "Pause");

  const struct {
    wxButton* button;
    const char* first;
    const char* second;
  } toggles[] = {{m_panel->GetLoopButton(), "Loop On", "Loop Off"},
                 {m_panel->GetSlowMotionButton(), "SloMo Off", "SloMo On"}};
  EXPECT_EQ(m_panel->GetLoopButton()->GetLabel(), "Loop Off");
  EXPECT_EQ(m_panel->GetSlowMotionButton()->GetLabel(), "SlowMo On");
  for (const auto& toggle : toggles) {
    const wxString before = toggle.button->GetLabel();
    ASSERT_NO_FATAL_FAILURE(Click(toggle.button));
    ASSERT_TRUE(PumpUntil([&] { return toggle.button->GetLabel() != before; })) << before;
    EXPECT_EQ(toggle.button->GetLabel(), toggle.first);
    ASSERT_NO_FATAL_FAILURE(Click(toggle.button));
    ASSERT_TRUE(PumpUntil([&] { return toggle.button->GetLabel() == toggle.second; })) << toggle.first;
  }
  EXPECT_TRUE(m_manager->IsLooping());
  EXPECT_FALSE(m_manager->IsSlowMotion());

  // A state without animations: nothing to select or delete.
  ASSERT_NO_FATAL_FAILURE(PickState("AlarmStates", "Run"));
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(m_panel->GetDeleteButton()->IsEnabled());
  EXPECT_TRUE(m_panel->GetAddButton()->IsEnabled());
  EXPECT_EQ(m_manager->GetSelectedAnimation(), -1);
}

TEST_F(AslAnimationPanelGui, SpeedsShowAsTenthsAndTheCursorIsHeldToTheAnimation) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPanes());
  // Walk's animation keeps a speed of its own.
  ASSERT_EQ(m_manager->GetSelectedAnimation(), 0);
  const struct {
    float speed;
    int shown;
  } speeds[] = {{1.0f, 10}, {-1.0f, -10}, {0.25f, 3}, {-0.25f, -2}, {5.0f, 50}};
  for (const auto& each : speeds) {
    m_manager->SetSelectedAnimationSpeed(each.speed);
    m_panel->SelectAnimation(0);
    EXPECT_EQ(m_panel->GetSpeedSlider()->GetValue(), each.shown) << each.speed;
  }
  // The slider sets the speed in tenths.
  m_panel->GetSpeedSlider()->SetValue(-7);
  wxCommandEvent moved(wxEVT_SLIDER, m_panel->GetSpeedSlider()->GetId());
  moved.SetEventObject(m_panel->GetSpeedSlider());
  m_panel->GetSpeedSlider()->GetEventHandler()->ProcessEvent(moved);
  EXPECT_FLOAT_EQ(m_manager->GetSelectedAnimationSpeed(), -0.7f);

  const int length = Renderer()->GetLength();
  ASSERT_GT(length, 1);
  m_panel->SetTime(-40);
  EXPECT_EQ(m_panel->GetTimeText()->GetLabel(), "Time: 0");
  m_panel->SetTime(length + 5000);
  EXPECT_EQ(m_panel->GetTimeText()->GetLabel(), wxString::Format("Time: %d", length - 1));
  m_panel->SetSlowMotionRealTime(320);
  EXPECT_EQ(m_panel->GetSlowMotionText()->GetLabel(), "Slow Motion Real Time: 320");
}

// Mended: a player's length that is not finite or past the 32-bit range was
// converted out of range; the timeline is reset to 0 instead.
TEST(AslAnimationTimelineLength, LengthsTheTimelineCannotHoldBecomeZero) {
  const struct {
    float length;
    int expected;
  } cases[] = {{2400.7f, 2400},
               {0.0f, 0},
               {std::numeric_limits<float>::quiet_NaN(), 0},
               {std::numeric_limits<float>::infinity(), 0},
               {3.0e9f, 0},
               {-5.0f, 0},
               {7.2e6f, 7200000}};
  for (const auto& each : cases)
    EXPECT_EQ(CASL_AnimationWindow::TimelineLengthOf(each.length), each.expected) << each.length;
}

TEST_F(AslAnimationPanelGui, AddingThroughTheDialogAndDeletingKeepTheListAndTheSelectionInStep) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPanes());
  ASSERT_NO_FATAL_FAILURE(PickState(nullptr, "Idle"));
  // The library's animation property offers three names.
  CBaseProperty* offered = m_manager->GetLibraryObject()->GetTemplate()->GetSyncAnimationProperty();
  ASSERT_NE(offered, nullptr);
  offered->SetLabels({"guard_skinned", "wave", "crouch"});

  // Cancelled: nothing changes and rendering is on again.
  bool renderingWhileOpen = true;
  wxTheApp->CallAfter([&] {
    renderingWhileOpen = COrvaneCanvas::IsRenderingEnabled();
    auto* dialog = dynamic_cast<CASL_SelectItemDialog*>(wxGetActiveWindow());
    if (dialog == nullptr)
      for (wxWindow* top : wxTopLevelWindows)
        if ((dialog = dynamic_cast<CASL_SelectItemDialog*>(top)) != nullptr) break;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Add Animation");
    SaveScreenshot(dialog, "AslAnimationPanelGui_AddAnimation.png");
    dialog->EndModal(wxID_CANCEL);
  });
  Press(m_panel->GetAddButton());
  EXPECT_FALSE(renderingWhileOpen);
  EXPECT_TRUE(COrvaneCanvas::IsRenderingEnabled());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"guard_skinned"}));

  // Three added, each chosen in the dialog.
  for (const char* name : {"wave", "crouch", "wave"}) {
    wxTheApp->CallAfter([name] {
      for (wxWindow* top : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CASL_SelectItemDialog*>(top)) {
          dialog->GetSearch()->SetValue(name);
          wxCommandEvent twice(wxEVT_LISTBOX_DCLICK, dialog->GetList()->GetId());
          twice.SetEventObject(dialog->GetList());
          twice.SetInt(dialog->GetList()->FindString(name, true));
          dialog->GetList()->GetEventHandler()->ProcessEvent(twice);
          return;
        }
      ADD_FAILURE() << "no dialog";
    });
    Press(m_panel->GetAddButton());
    EXPECT_EQ(m_panel->GetList()->GetString(m_panel->GetList()->GetSelection()), name);
  }
  ASSERT_EQ(Rows(), (std::vector<std::string>{"guard_skinned", "wave", "crouch", "wave"}));
  EXPECT_EQ(m_manager->GetAnimationCount(), 4);
  EXPECT_EQ(m_manager->GetSelectedAnimation(), 3);

  // Row 3 goes: row 2 is selected; row 0 goes: the new row 0.
  Press(m_panel->GetDeleteButton());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"guard_skinned", "wave", "crouch"}));
  EXPECT_EQ(m_panel->GetList()->GetSelection(), 2);
  EXPECT_EQ(m_manager->GetSelectedAnimation(), 2);
  m_panel->GetList()->SetSelection(0);
  m_panel->SelectAnimation(0);
  Press(m_panel->GetDeleteButton());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"wave", "crouch"}));
  EXPECT_EQ(m_panel->GetList()->GetSelection(), 0);
  EXPECT_EQ(m_manager->GetSelectedAnimation(), 0);
  Press(m_panel->GetDeleteButton());
  // The only one left goes: empty texts, no length, no delete.
  m_panel->SetTime(5);
  Press(m_panel->GetDeleteButton());
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(m_manager->GetAnimationCount(), 0);
  EXPECT_EQ(m_manager->GetSelectedAnimation(), -1);
  EXPECT_TRUE(m_panel->GetLengthText()->GetLabel().empty());
  EXPECT_TRUE(m_panel->GetTimeText()->GetLabel().empty());
  EXPECT_TRUE(m_panel->GetSlowMotionText()->GetLabel().empty());
  EXPECT_EQ(Renderer()->GetLength(), 0);
  EXPECT_FALSE(m_panel->GetDeleteButton()->IsEnabled());
}

// The panel opened, used, closed and opened again; the level saved while it
// is open.
TEST_F(AslAnimationPanelGui, ThePanelOpensAgainAfterItClosedAndTheLevelSavesWhileItIsOpen) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPanes());
  ASSERT_NO_FATAL_FAILURE(PickState(nullptr, "Idle"));
  m_manager->Update(10);
  ClosePanes();
  // Without the panel the frame step has nowhere to show the time.
  m_manager->Update(10);
  ASSERT_NO_FATAL_FAILURE(OpenPanes());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"guard_skinned"}));
  std::filesystem::last_write_time(Level(), std::filesystem::last_write_time(Level()) - std::chrono::hours(1));
  const auto stale = std::filesystem::last_write_time(Level());
  CLibraryEditorsFixture::Command(MainWindow::ID_SAVE_LEVEL);
  EXPECT_TRUE(PumpUntil([&] { return std::filesystem::last_write_time(Level()) != stale; })) << Entries();
  m_manager->Update(10);
  EXPECT_TRUE(m_panel->GetTimeText()->GetLabel().StartsWith("Time: "));
}

}  // namespace
