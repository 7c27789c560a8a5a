// The curve editor's key editor popup and tangent type popup as a user works
// them: the key shown in frames, typed and stepped times and values, several
// keys at once, no key, the tangent type buttons and the popup over them,
// opening on a right click, and bad texts, cleared tracks and missing tool
// pictures.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "CurveEditor/TangentTypePopup.h"
#include "curveEditorRecorder.h"
#include "formTable.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace curve_editor_popups_test {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// The helpers build each event by hand and give it straight to the control's own handler. No real
// pointer or keyboard is needed, and an event also gets through to a control that is hidden or
// disabled, which the test that clears the tracks depends on. A bare call of Heard() before an
// action drops what was recorded so far, so the next call returns just that action's
// notifications.
class CurvePopupsGui : public lanthorn::test::CurveEditorRecorderGui {
 protected:
  // Types the text into the field and presses Enter in it.
  void Enter(wxTextCtrl* field, const char* text) {
    // ChangeValue sets the text without sending a text event, unlike SetValue, so the popup hears
    // of the edit through the Enter event alone.
    field->ChangeValue(text);
    wxCommandEvent event(wxEVT_TEXT_ENTER, field->GetId());
    event.SetEventObject(field);
    event.SetString(text);
    field->GetEventHandler()->ProcessEvent(event);
  }
  void Spin(wxSpinButton* spin, bool up) {
    // The event alone is sent. The spin button's own position stays as it is, so a test sees the
    // step the popup makes from the event's direction.
    wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, spin->GetId());
    event.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(event);
  }
  void Click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }
  void ChooseTool(int id) {
    // The tool's id travels as the event's id. The bar need not be shown for this, so a choice can
    // also be sent after the popup has closed.
    wxToolBar* bar = mPopup->m_tangentPopup->m_toolBar;
    wxCommandEvent event(wxEVT_TOOL, id);
    event.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(event);
  }
  // These are the eight controls that are enabled or disabled by the number of selected keys: all
  // with one key, none without a key, and the value and tangent half with several.
  std::vector<wxWindow*> EditingControls() const {
    return {mPopup->m_prevKeyButton, mPopup->m_nextKeyButton, mPopup->m_timeText,           mPopup->m_valueText,
            mPopup->m_timeSpin,      mPopup->m_valueSpin,     mPopup->m_inTangentTypeButton, mPopup->m_outTangentTypeButton};
  }
  // Shows the window and lets the toolkit place it.
  void ShowTop() {
    // The size is set after the window is up, because the toolkit may lay the canvas out anew
    // while showing it. The pixel positions the tests work out depend on this size.
    mTop->Show();
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return mCanvas->IsShownOnScreen(); }));
    mCanvas->SetClientSize(625, 411);
  }
};

TEST_F(CurvePopupsGui, TheKeyEditorIsMadeHiddenWithItsNameSizeAndTangentPopup) {
  EXPECT_EQ(mPopup->GetName(), "KeyEditor");
  EXPECT_EQ(mPopup->GetTitle(), "KeyEditor");
  EXPECT_EQ(mPopup->GetParent(), mCanvas);
  EXPECT_FALSE(mPopup->IsShown());
  EXPECT_EQ(mPopup->GetSize(), wxSize(126, 158));
  EXPECT_EQ(mPopup->m_prevKeyButton->GetLabel(), "<-");
  EXPECT_EQ(mPopup->m_nextKeyButton->GetLabel(), "->");
  EXPECT_EQ(mPopup->m_timeSpin->GetName(), "TimeEditSpin");
  EXPECT_EQ(mPopup->m_outTangentTypeButton->GetName(), "OutTangentType");

  TangentTypePopup* tangents = mPopup->m_tangentPopup;
  ASSERT_NE(tangents, nullptr);
  EXPECT_EQ(tangents->GetParent(), mPopup);
  EXPECT_FALSE(tangents->IsShown());
  EXPECT_EQ(tangents->GetSize(), wxSize(41, 117));
  // The mask picks out the four frame styles, and zero means that not one of them is set: the
  // tangent popup has no caption, border to drag, system menu or close box.
  EXPECT_EQ(tangents->GetWindowStyleFlag() & (wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX), 0);
  wxToolBar* bar = tangents->m_toolBar;
  EXPECT_EQ(bar->GetName(), "toolbar");
  EXPECT_TRUE(bar->HasFlag(wxTB_VERTICAL));
  // A tool whose picture can't be loaded is left out of the bar, so without the step tool the
  // checks on count and order below have nothing to look at.
  if (!bar->FindById(ID_TANGENT_POPUP_STEP)) GTEST_SKIP() << "the tangent pictures were not found";
  EXPECT_EQ(bar->GetToolsCount(), 3u);
  // The order linear, step, bezier from the top matters to the placing of the popup. Its height of
  // 117 gives each tool 39, so the popup is raised by 0, 39 or 78 to bring the wanted tool over
  // the button.
  EXPECT_EQ(bar->GetToolPos(6006), 0);
  EXPECT_EQ(bar->GetToolPos(6007), 1);
  EXPECT_EQ(bar->GetToolPos(6008), 2);
  EXPECT_EQ(bar->GetToolShortHelp(6007), "Step");
  EXPECT_EQ(bar->GetToolLongHelp(6008), "Use bezier tangent");
}

// The time field counts frames at 30 a unit, so the key at 0.5 reads 15.000, while the value field
// shows the plain value.
TEST_F(CurvePopupsGui, OneKeyShowsItsTimeInFramesAndTypedFramesSetItsTime) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 2.0f}, {1.0f, 0.0f}});
  Select(a, {1});
  mPopup->Update();
  EXPECT_EQ(mPopup->m_timeText->GetValue(), "15.000");
  EXPECT_EQ(mPopup->m_valueText->GetValue(), "2.000");
  EXPECT_EQ(mPopup->m_keyNoLabel->GetLabel(), "KeyNo : 1");
  for (wxWindow* control : EditingControls()) EXPECT_TRUE(control->IsEnabled()) << control->GetName();

  struct Case {
    const char* typed;
    float time;
  };
  // Typed 20 gives 20 / 30, about 0.667. Typed -3 would give -0.1 and is held at 0, where the
  // first key already stands, so the key is looked up through the selection and not by its index.
  const Case cases[] = {{"20", 20.0f / 30.0f}, {"-3", 0.0f}, {"15", 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Heard();
    Enter(mPopup->m_timeText, c.typed);
    EXPECT_EQ(a->m_selection.front()->m_time, c.time);
    EXPECT_EQ(a->m_selection.front()->m_value, 2.0f);
    // Each Enter gives one set of four, with the key move pair inside the modif pair.
    EXPECT_EQ(Heard(), (Strings{"ModifBegin A", "KeyMoveBegin A", "KeyMoveEnd A", "ModifEnd A"}));
  }
}

// The key passes neighbours: the track is kept in time order, the key stays selected.
TEST_F(CurvePopupsGui, ATypedOrSteppedTimePastANeighbourKeepsTheTrackInTimeOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, float>> keys;
    int selected;
    const char* typed;  // frames at 30 a unit; null: one step up
    std::vector<float> times;
  };
  // Typed 45 is 45 / 30 = 1.5, which lies between the keys at 1 and 2, and typed 60 is 2, past the
  // last key at 1. The null row steps from 0.995 by 0.01 to 1.005 and so passes the key at 1.
  const Case cases[] = {
      {"an inner key past its next", {{0, 0}, {0.5f, 2}, {1, 0}, {2, 0}}, 1, "45", {0, 1, 1.5f, 2}},
      {"an inner key past its previous", {{0, 0}, {1, 0}, {1.5f, 2}, {2, 0}}, 2, "15", {0, 0.5f, 1, 2}},
      {"the first key past the last", {{0, 0}, {1, 2}}, 0, "60", {1, 2}},
      {"a step past the next key", {{0, 0}, {0.995f, 2}, {1, 0}, {2, 0}}, 1, nullptr, {0, 1, 1.005f, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The canvas lets go of the old tracks before the fixture drops them, so it isn't left holding
    // tracks that are gone.
    mCanvas->ClearCurves();
    mTracks.clear();
    CurveTrack* a = Track(c.keys);
    Select(a, {c.selected});
    // The key is remembered by its address, since its index in the track changes when it passes a
    // neighbour.
    CurveKey* key = a->m_selection.front();
    mPopup->Update();
    if (c.typed)
      Enter(mPopup->m_timeText, c.typed);
    else
      Spin(mPopup->m_timeSpin, true);
    ASSERT_EQ(a->m_keys.size(), c.times.size());
    for (size_t i = 0; i < c.times.size(); ++i) EXPECT_NEAR(a->m_keys[i]->m_time, c.times[i], 1e-5f) << i;
    EXPECT_EQ(a->m_selection, std::vector<CurveKey*>{key});
    EXPECT_NE(key->m_selected, KEY_SEL_NONE);
    // The curve passes through the key at its new time.
    EXPECT_NEAR(a->Evaluate(key->m_time, false), key->m_value, 1e-4f);
  }
}

TEST_F(CurvePopupsGui, SeveralKeysShareTheTypedValueWithTheTimeControlsDisabled) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 2.0f}, {1.0f, 0.0f}});
  CurveTrack* b = Track({{0.0f, 1.0f}, {0.5f, -2.0f}, {1.0f, 1.0f}});
  Select(a, {1});
  // The first Update, with one key, fills the fields with 15.000 and 2.000. The second, with three
  // keys on two tracks, must leave these texts alone, so both calls are needed.
  mPopup->Update();
  Select(b, {0, 2});
  mPopup->Update();
  EXPECT_EQ(mPopup->m_keyNoLabel->GetLabel(), "");
  for (wxWindow* control : {static_cast<wxWindow*>(mPopup->m_prevKeyButton), static_cast<wxWindow*>(mPopup->m_nextKeyButton),
                            static_cast<wxWindow*>(mPopup->m_timeText), static_cast<wxWindow*>(mPopup->m_timeSpin)})
    EXPECT_FALSE(control->IsEnabled()) << control->GetName();
  for (wxWindow* control : {static_cast<wxWindow*>(mPopup->m_valueText), static_cast<wxWindow*>(mPopup->m_valueSpin),
                            static_cast<wxWindow*>(mPopup->m_inTangentTypeButton),
                            static_cast<wxWindow*>(mPopup->m_outTangentTypeButton)})
    EXPECT_TRUE(control->IsEnabled()) << control->GetName();
  // The fields keep what the single key showed.
  EXPECT_EQ(mPopup->m_timeText->GetValue(), "15.000");
  // Three frames would be 3 / 30 = 0.1. The text waits in the disabled time field, and the check
  // against 0.1 below shows that Enter in the value field doesn't apply it as well.
  mPopup->m_timeText->ChangeValue("3");
  Heard();
  Enter(mPopup->m_valueText, "2.5");
  for (const CurveKey* key : {a->m_keys[1], b->m_keys[0], b->m_keys[2]}) {
    EXPECT_EQ(key->m_value, 2.5f);
    EXPECT_NE(key->m_time, 0.1f);
  }
  EXPECT_EQ(a->m_keys[1]->m_time, 0.5f);
  // Keys of both tracks change, yet there is one set of notifications, and it names the first
  // track.
  EXPECT_EQ(Heard(), (Strings{"ModifBegin A", "KeyMoveBegin A", "KeyMoveEnd A", "ModifEnd A"}));
}

TEST_F(CurvePopupsGui, NoKeyEmptiesTheFieldsDisablesEveryControlAndHidesTheTangentPopup) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 2.0f}, {1.0f, 0.0f}});
  Select(a, {1});
  mPopup->Update();
  // The tangent popup is opened first, so that the later check sees it being hidden and not merely
  // never shown.
  Click(mPopup->m_outTangentTypeButton);
  EXPECT_TRUE(mPopup->m_tangentPopup->IsShown());
  a->ClearSelection();
  mPopup->Update();
  EXPECT_EQ(mPopup->m_keyNoLabel->GetLabel(), "");
  EXPECT_EQ(mPopup->m_timeText->GetValue(), "");
  EXPECT_EQ(mPopup->m_valueText->GetValue(), "");
  for (wxWindow* control : EditingControls()) EXPECT_FALSE(control->IsEnabled()) << control->GetName();
  EXPECT_FALSE(mPopup->m_tangentPopup->IsShown());
  // IsShown tells a window's own state and not its parent's, so this holds just when the bar has
  // been hidden itself along with the popup.
  EXPECT_FALSE(mPopup->m_tangentPopup->m_toolBar->IsShown());
  // The type buttons keep their labels.
  EXPECT_EQ(mPopup->m_outTangentTypeButton->GetLabel(), "LINEAR");
}

TEST_F(CurvePopupsGui, TimeStepsNeverGoBelowZeroAndValueStepsMoveThroughTheTrack) {
  // The key stands at 0.005, less than one time step of 0.01 from zero. The step down would reach
  // -0.005 and is held at 0, and the step up then gives 0.01, counted from the held time.
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.005f, 2.0f}, {1.0f, 0.0f}});
  Select(a, {1});
  mPopup->Update();
  Heard();
  Spin(mPopup->m_timeSpin, false);
  EXPECT_EQ(a->m_keys[1]->m_time, 0.0f);
  // The key now shares time 0 with the first key. Its value of 2 shows that it still has index 1
  // and that the tie didn't swap the two.
  EXPECT_EQ(a->m_keys[1]->m_value, 2.0f);
  EXPECT_EQ(mPopup->m_timeText->GetValue(), "0.000");
  Spin(mPopup->m_timeSpin, true);
  EXPECT_FLOAT_EQ(a->m_keys[1]->m_time, 0.01f);
  EXPECT_EQ(Heard(true), Strings{});

  Spin(mPopup->m_valueSpin, true);
  EXPECT_FLOAT_EQ(a->m_keys[1]->m_value, 2.01f);
  EXPECT_EQ(mPopup->m_valueText->GetValue(), "2.010");
  // A value step is announced by one KeyMove with the track and the key's index, whereas the two
  // time steps above left the record empty.
  EXPECT_EQ(Heard(true), Strings{"KeyMove A:1"});
  Spin(mPopup->m_valueSpin, false);
  Spin(mPopup->m_valueSpin, false);
  EXPECT_FLOAT_EQ(a->m_keys[1]->m_value, 1.99f);
  EXPECT_EQ(Heard(true), (Strings{"KeyMove A:1", "KeyMove A:1"}));
}

TEST_F(CurvePopupsGui, TypeButtonsNameTheTangentTypes) {
  struct Case {
    int type;
    const char* label;
  };
  const Case cases[] = {{TANGENT_STEP, "STEP"}, {TANGENT_LINEAR, "LINEAR"}, {TANGENT_BEZIER, "BEZIER"},
                        {3, "LINEAR"},          {-1, "LINEAR"}};
  wxButton* button = mPopup->m_inTangentTypeButton;
  for (const Case& c : cases) {
    // Without this the row for type 3 would start from the BEZIER label of the row before it.
    button->SetLabel("LINEAR");
    KeyEditorPopup::SetTangentTypeLabel(button, c.type);
    EXPECT_EQ(button->GetLabel(), c.label) << c.type;
  }
  CurveTrack* a = Track({{0.0f, 0.0f}, {1.0f, 0.0f}});
  // The in button stands for the key's left tangent and the out button for its right one, so two
  // different types show that they aren't mixed up.
  a->m_keys[0]->m_left.m_type = TANGENT_BEZIER;
  a->m_keys[0]->m_right.m_type = TANGENT_STEP;
  Select(a, {0});
  mPopup->Update();
  EXPECT_EQ(mPopup->m_inTangentTypeButton->GetLabel(), "BEZIER");
  EXPECT_EQ(mPopup->m_outTangentTypeButton->GetLabel(), "STEP");
}

TEST_F(CurvePopupsGui, BadTextsChangeNoKeyButTheEditIsStillAnnounced) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 2.0f}, {1.0f, 0.0f}});
  CurveTrack* b = Track({{0.0f, 1.0f}, {1.0f, 1.0f}});
  // The largest float is about 3.4e38, so 1e39 and 0x1p200, about 1.6e60, are numbers that don't
  // fit. The text 2x starts with a number but is refused as a whole.
  const char* const bad[] = {"nan", "inf", "-inf", "1e39", "", "abc", "2x", "0x1p200"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    a->ClearSelection();
    b->ClearSelection();
    Select(a, {1});
    mPopup->Update();
    Heard();
    for (wxTextCtrl* field : {mPopup->m_timeText, mPopup->m_valueText}) {
      // Filling the fields again from the key removes the bad text left in the time field before
      // the value field has its turn.
      mPopup->Update();
      Enter(field, text);
      EXPECT_EQ(a->m_keys[1]->m_time, 0.5f);
      EXPECT_EQ(a->m_keys[1]->m_value, 2.0f);
    }
    // Two fields with four notifications each make eight: a refused text still runs through the
    // whole begin and end sequence.
    EXPECT_EQ(Heard().size(), 8u);
    // Several keys: the value alone.
    Select(b, {0});
    Enter(mPopup->m_valueText, text);
    EXPECT_EQ(a->m_keys[1]->m_value, 2.0f);
    EXPECT_EQ(b->m_keys[0]->m_value, 1.0f);
  }
  // The largest floats are taken, and stay finite.
  a->ClearSelection();
  b->ClearSelection();
  Select(a, {1});
  mPopup->Update();
  Enter(mPopup->m_valueText, "1e38");
  EXPECT_EQ(a->m_selection.front()->m_value, 1e38f);
  mPopup->Update();
  // As a time, 1e38 frames are about 3.3e36 units, which moves the key to the end of the track.
  // The checks after it therefore go over all keys.
  Enter(mPopup->m_timeText, "1e38");
  for (const CurveKey* key : a->m_keys) EXPECT_TRUE(std::isfinite(key->m_time) && std::isfinite(key->m_value));
  Spin(mPopup->m_valueSpin, true);
  Spin(mPopup->m_timeSpin, true);
  for (const CurveKey* key : a->m_keys) EXPECT_TRUE(std::isfinite(key->m_time) && std::isfinite(key->m_value));
}

TEST_F(CurvePopupsGui, ARightPressOnAKeySelectsItAloneAndOpensThePopupBesideIt) {
  ShowTop();
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 10.0f}, {1.0f, 0.0f}});
  CurveTrack* b = Track({{0.0f, -20.0f}, {1.0f, -20.0f}});
  // A key of the other track is selected beforehand, so that the right press has a selection to
  // clear.
  Select(b, {0});
  const int x = X(0.5f), y = Y(10.0f);
  Mouse(wxEVT_RIGHT_DOWN, x, y);
  EXPECT_EQ(a->m_selection, std::vector<CurveKey*>{a->m_keys[1]});
  EXPECT_TRUE(b->m_selection.empty());
  EXPECT_TRUE(mPopup->IsShown());
  EXPECT_EQ(mPopup->m_valueText->GetValue(), "10.000");
  EXPECT_EQ(mCanvas->m_rightClickX, x);
  EXPECT_EQ(mCanvas->m_mode, EDIT_SELECT);
  // Beside the pointer on the screen, and whole on it.
  const wxPoint pointer = mCanvas->ClientToScreen(wxPoint(x, y));
  const wxRect shown = mPopup->GetScreenRect();
  EXPECT_LE(std::abs(shown.x - pointer.x), 40) << shown.x << " " << pointer.x;
  EXPECT_LE(std::abs(shown.y - pointer.y), 40) << shown.y << " " << pointer.y;
  // GetFromPoint gives -1 when no display holds the point, and the maximum with 0 then falls back
  // on the first display.
  const wxRect screen = wxDisplay(static_cast<unsigned>(std::max(wxDisplay::GetFromPoint(pointer), 0))).GetClientArea();
  EXPECT_TRUE(screen.Contains(mPopup->GetRect())) << shown.x << "," << shown.y;

  // A second right press on the selected key only focuses the open popup.
  mPopup->SetSize(300, 300, -1, -1);
  // The popup was just moved to (300, 300), so a press that placed it beside the pointer again
  // would show in its position.
  Mouse(wxEVT_RIGHT_DOWN, x, y);
  EXPECT_EQ(mPopup->GetPosition(), wxPoint(300, 300));
  EXPECT_TRUE(mPopup->IsShown());
  // A right press beside the keys opens nothing and keeps the selection.
  mPopup->Hide();
  Mouse(wxEVT_RIGHT_DOWN, X(0.8f), Y(15.0f));
  EXPECT_FALSE(mPopup->IsShown());
  EXPECT_EQ(a->m_selection.size(), 1u);
}

TEST_F(CurvePopupsGui, TheArrowButtonsSelectThePreviousAndTheNextKey) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 2.0f}, {1.0f, 0.0f}});
  Select(a, {1});
  mPopup->Update();
  const float center = mCanvas->m_viewCenterTime;
  struct Step {
    wxButton* button;
    int selected;
  };
  // Next on the last key and previous on the first one change nothing: from 1 the selection goes
  // 2, 2, 1, 0, 0.
  const Step steps[] = {{mPopup->m_nextKeyButton, 2}, {mPopup->m_nextKeyButton, 2}, {mPopup->m_prevKeyButton, 1},
                        {mPopup->m_prevKeyButton, 0}, {mPopup->m_prevKeyButton, 0}};
  for (const Step& step : steps) {
    Click(step.button);
    EXPECT_EQ(a->m_selection, std::vector<CurveKey*>{a->m_keys[static_cast<size_t>(step.selected)]});
    // A selection is kept twice, in the track's list and as a mark in each key, and the two have
    // to agree.
    for (size_t i = 0; i < a->m_keys.size(); ++i)
      EXPECT_EQ(a->m_keys[i]->m_selected != KEY_SEL_NONE, static_cast<int>(i) == step.selected);
    EXPECT_EQ(mPopup->m_keyNoLabel->GetLabel(), wxString::Format("KeyNo : %d", step.selected));
  }
  EXPECT_EQ(mCanvas->m_viewCenterTime, center);
}

// Right tangents of type step and bezier: the step tool is put over the button.
TEST_F(CurvePopupsGui, TheTangentPopupOpensOverTheButtonAndGivesEveryListedTangentTheType) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 2.0f}, {1.0f, 0.0f}}, TANGENT_BEZIER);
  a->SetRightTangentType(a->m_keys[0], TANGENT_STEP);
  Select(a, {0, 1});
  mPopup->Update();
  mPopup->Show();
  Click(mPopup->m_outTangentTypeButton);
  TangentTypePopup* tangents = mPopup->m_tangentPopup;
  EXPECT_TRUE(tangents->IsShown());
  EXPECT_TRUE(tangents->m_toolBar->IsShown());
  EXPECT_FALSE(tangents->m_leftSide);
  ASSERT_EQ(tangents->m_entries.size(), 2u);
  // The entries point at the tangents inside the keys, so they mustn't outlive the keys.
  EXPECT_EQ(tangents->m_entries[1].m_tangent, &a->m_keys[1]->m_right);
  const wxPoint button = mPopup->m_outTangentTypeButton->GetScreenPosition();
  // The first listed tangent decides the place. It is of type step, the second tool, so the popup
  // is raised by 39. The bezier tangent of the second key would have given 78.
  EXPECT_EQ(tangents->GetPosition(), button - wxPoint(0, 39));
  Heard();
  ChooseTool(ID_TANGENT_POPUP_BEZIER);
  EXPECT_EQ(a->m_keys[0]->m_right.m_type, TANGENT_BEZIER);
  EXPECT_EQ(a->m_keys[1]->m_right.m_type, TANGENT_BEZIER);
  EXPECT_FALSE(tangents->IsShown());
  EXPECT_EQ(mPopup->m_outTangentTypeButton->GetLabel(), "BEZIER");
  // Two tangents change within a single pair of notifications.
  EXPECT_EQ(Heard(), (Strings{"RightTangentTypeBeginChange A", "RightTangentTypeEndChange A"}));

  // The same type again: both notifications, and the popup closes.
  Click(mPopup->m_outTangentTypeButton);
  EXPECT_EQ(tangents->GetPosition(), button - wxPoint(0, 78));
  ChooseTool(ID_TANGENT_POPUP_BEZIER);
  EXPECT_FALSE(tangents->IsShown());
  EXPECT_EQ(Heard(), (Strings{"RightTangentTypeBeginChange A", "RightTangentTypeEndChange A"}));

  // The in button over a linear left tangent: the linear tool over the button.
  a->ClearSelection();
  a->m_keys[2]->m_left.m_type = TANGENT_LINEAR;
  Select(a, {2});
  mPopup->Update();
  Click(mPopup->m_inTangentTypeButton);
  EXPECT_TRUE(tangents->m_leftSide);
  EXPECT_EQ(tangents->GetPosition(), mPopup->m_inTangentTypeButton->GetScreenPosition());
  ChooseTool(ID_TANGENT_POPUP_STEP);
  EXPECT_EQ(a->m_keys[2]->m_left.m_type, TANGENT_STEP);
  EXPECT_EQ(mPopup->m_inTangentTypeButton->GetLabel(), "STEP");
  EXPECT_EQ(Heard(), (Strings{"LeftTangentTypeBeginChange A", "LeftTangentTypeEndChange A"}));
}

TEST_F(CurvePopupsGui, MovingTheKeyPopupDragsTheTangentPopupAlong) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 2.0f}, {1.0f, 0.0f}});
  Select(a, {1});
  mPopup->Update();
  Click(mPopup->m_outTangentTypeButton);
  TangentTypePopup* tangents = mPopup->m_tangentPopup;
  const wxPoint before = tangents->GetPosition();
  // The popup moves its tangent popup by the difference to the position it last remembered.
  // Starting from that position makes the difference exactly (30, -20), wherever the window really
  // stands.
  wxMoveEvent moved(wxPoint(mPopup->m_lastX + 30, mPopup->m_lastY - 20), mPopup->GetId());
  moved.SetEventObject(mPopup);
  mPopup->GetEventHandler()->ProcessEvent(moved);
  EXPECT_EQ(tangents->GetPosition(), before + wxPoint(30, -20));
  EXPECT_EQ(tangents->GetSize(), wxSize(41, 117));
}

TEST_F(CurvePopupsGui, AMissingPictureLeavesItsToolOutAndTheOffsetsStay) {
  const fs::path pictures = fs::path(LANTHORN_ENGINE_FOLDER) / ".." / "wxWidgets" / "CurveEditor" / "resource";
  if (!fs::exists(pictures / "linear.bmp")) GTEST_SKIP() << "no tangent pictures at " << pictures;
  lanthorn::test::ScopedTempDir folder("lanthorn-tangent-pictures");
  fs::copy_file(pictures / "linear.bmp", folder.path() / "linear.bmp");
  fs::copy_file(pictures / "bezier.bmp", folder.path() / "bezier.bmp");
  // This is a second tangent popup beside the one mPopup already has, made to read its pictures
  // from the folder without a step picture.
  auto* tangents = new TangentTypePopup(mPopup, folder.path().string() + "/");
  EXPECT_NE(tangents->m_toolBar->FindById(6006), nullptr);
  EXPECT_EQ(tangents->m_toolBar->FindById(6007), nullptr);
  EXPECT_EQ(tangents->m_stepTool, nullptr);
  EXPECT_NE(tangents->m_toolBar->FindById(6008), nullptr);
  EXPECT_EQ(tangents->GetSize(), wxSize(41, 117));
  struct Case {
    int type;
    int offset;
  };
  // The offsets depend on the type and not on the tools present: even with the step tool left out,
  // step still gives 39 and bezier 78.
  const Case cases[] = {{TANGENT_LINEAR, 0}, {TANGENT_STEP, 39}, {TANGENT_BEZIER, 78}};
  CurveKey key(0.0f, 0.0f, TANGENT_LINEAR, TANGENT_LINEAR);
  // The list points into the local key, so it is emptied and the popup deleted before the key goes
  // out of scope.
  tangents->m_entries = {{&key, &key.m_right}};
  for (const Case& c : cases) {
    key.m_right.m_type = c.type;
    tangents->PlaceAt(wxPoint(200, 300));
    EXPECT_EQ(tangents->GetPosition(), wxPoint(200, 300 - c.offset)) << c.type;
  }
  // For an unknown type, and below for an empty list, PlaceAt leaves the popup where the bezier
  // case put it, at (200, 222), and ignores the new point.
  key.m_right.m_type = 7;
  tangents->PlaceAt(wxPoint(10, 10));
  EXPECT_EQ(tangents->GetPosition(), wxPoint(200, 300 - 78));
  tangents->m_entries.clear();
  tangents->PlaceAt(wxPoint(10, 10));
  EXPECT_EQ(tangents->GetPosition(), wxPoint(200, 300 - 78));
  delete tangents;
}

TEST_F(CurvePopupsGui, ClearingTheTracksMakesBothPopupsLetGoOfTheKeys) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 2.0f}, {1.0f, 0.0f}});
  Select(a, {1});
  mPopup->Update();
  mPopup->Show();
  Click(mPopup->m_outTangentTypeButton);
  ASSERT_TRUE(mPopup->m_tangentPopup->IsShown());
  mCanvas->ClearCurves();
  // The tracks are gone as far as the editor knows; their keys must not be used.
  mTracks.clear();
  EXPECT_TRUE(mPopup->m_tangentPopup->m_entries.empty());
  EXPECT_FALSE(mPopup->m_tangentPopup->IsShown());
  EXPECT_EQ(mPopup->m_valueText->GetValue(), "");
  for (wxWindow* control : EditingControls()) EXPECT_FALSE(control->IsEnabled()) << control->GetName();
  // Whatever still arrives from the controls finds nothing to change.
  Heard();
  ChooseTool(ID_TANGENT_POPUP_STEP);
  Spin(mPopup->m_timeSpin, true);
  Spin(mPopup->m_valueSpin, false);
  Enter(mPopup->m_timeText, "3");
  Enter(mPopup->m_valueText, "3");
  Click(mPopup->m_inTangentTypeButton);
  // Ten notifications come from three of the six actions: two from the tool and four from each
  // Enter. The dash stands where a track's name would be, and the tangent pair is the right one
  // because the popup was last opened from the out button. The steps and the in button announce
  // nothing.
  EXPECT_EQ(Heard(), (Strings{"RightTangentTypeBeginChange -", "RightTangentTypeEndChange -", "ModifBegin -",
                              "KeyMoveBegin -", "KeyMoveEnd -", "ModifEnd -", "ModifBegin -", "KeyMoveBegin -",
                              "KeyMoveEnd -", "ModifEnd -"}));
}

TEST_F(CurvePopupsGui, TheCloseBoxOnlyHidesThePopup) {
  mPopup->Show();
  wxCloseEvent close(wxEVT_CLOSE_WINDOW, mPopup->GetId());
  close.SetEventObject(mPopup);
  // A close event that can be vetoed is what the close box sends. The popup has to answer it by
  // hiding, since the canvas keeps it as its key editor and opens it again later.
  close.SetCanVeto(true);
  mPopup->GetEventHandler()->ProcessEvent(close);
  EXPECT_FALSE(mPopup->IsShown());
  EXPECT_EQ(mCanvas->m_keyEditor, mPopup);
  EXPECT_FALSE(mPopup->IsBeingDeleted());
}

}  // namespace curve_editor_popups_test
