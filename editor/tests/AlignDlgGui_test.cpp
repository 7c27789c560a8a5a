// The align tool's dialog form as built on screen: its control tree and
// connect table against the built window, its fixed size and centring, the
// initial state of its controls, and typing into its value texts.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "Forms/AlignDlg.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace {

using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

// Shared by the tests of this file: the recording form appends a handler's name at its call, and
// SetUp empties the list. Names left over from an earlier test would spoil the exact count in
// CloseEndsTheDialogAsOk.
std::vector<std::string> sCalls;

// Records every handler call and lets the event go on, as the form does.
class CRecordingAlignDlg : public AlignDlg {
 public:
  using AlignDlg::AlignDlg;
  using AlignDlg::m_buttonApply;
  using AlignDlg::m_buttonClose;
  using AlignDlg::m_buttonSourceUseSelection;
  using AlignDlg::m_buttonTargetUseSelection;
  using AlignDlg::m_checkBoxSourceRevertNormals;
  using AlignDlg::m_checkBoxTargetRevertNormals;
  using AlignDlg::m_choiceSourceAnchor;
  using AlignDlg::m_choiceSourceAxis;
  using AlignDlg::m_choiceSourceObjects;
  using AlignDlg::m_choiceTargetAnchor;
  using AlignDlg::m_choiceTargetAxis;
  using AlignDlg::m_radioBoxSourceAlign;
  using AlignDlg::m_radioBoxTargetAlign;
  using AlignDlg::m_staticTextDistance;
  using AlignDlg::m_staticTextRotation;
  using AlignDlg::m_textCtrlDistance;
  using AlignDlg::m_textCtrlRotation;
  using AlignDlg::m_textCtrlTargetObject;
  using AlignDlg::m_toggleBtnApplyContinuously;
  using AlignDlg::m_toggleBtnEdit;
  using AlignDlg::m_toggleBtnSelectFace;

 protected:
  // Fifteen handlers, each logged under its own name, which is the spelling that the rows of the
  // connect table use. A handler added to the form needs a line here as well as a row there, or
  // its calls go unrecorded.
  RECORD_FORM_HANDLER(sCalls, OnClose, wxCloseEvent)
  RECORD_FORM_HANDLER(sCalls, OnSize, wxSizeEvent)
  RECORD_FORM_HANDLER(sCalls, OnSourceAnchorSelected, wxCommandEvent)
  RECORD_FORM_HANDLER(sCalls, OnSourceAxisSelected, wxCommandEvent)
  RECORD_FORM_HANDLER(sCalls, OnSourceRevertNormalsChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(sCalls, OnSourceUseSelectionClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sCalls, OnTargetAnchorSelected, wxCommandEvent)
  RECORD_FORM_HANDLER(sCalls, OnTargetAxisSelected, wxCommandEvent)
  RECORD_FORM_HANDLER(sCalls, OnTargetRevertNormalsChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(sCalls, OnTargetUseSelectionClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sCalls, OnEditToggled, wxCommandEvent)
  RECORD_FORM_HANDLER(sCalls, OnSelectFaceToggled, wxCommandEvent)
  RECORD_FORM_HANDLER(sCalls, OnValueEnter, wxCommandEvent)
  RECORD_FORM_HANDLER(sCalls, OnApplyClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sCalls, OnCloseClick, wxCommandEvent)
};

class AlignDlgGui : public WxGuiTest {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp at once and the test body does not run, so no form is built
    // without a display. TearDown still runs after a skip, which means StopWindows also follows a
    // failed StartWindows.
    if (!StartWindows()) GTEST_SKIP() << "no display";
    sCalls.clear();
  }
  // The forms are locals of the test bodies, held by unique_ptr, so they are gone before the
  // windows are stopped here.
  void TearDown() override { StopWindows(); }
};

TEST_F(AlignDlgGui, BuildsItsControlTree) {
  auto form = std::make_unique<CRecordingAlignDlg>();
  CRecordingAlignDlg& f = *form;
  const int centred = wxALL | wxALIGN_CENTER;
  // The rows list the sizer tree depth first: nesting depth, description, window, then proportion,
  // flags and border as given to the sizer. Depth 0 hangs directly in the outer "box V", so the
  // first three rows read as a static box, a horizontal box inside it and a choice inside that.
  // Sizers have no window of their own and carry nullptr. The order of the rows is part of the
  // check, so a control moved in the form moves here too.
  const std::vector<SFormItem> tree = {
      {0, "static V Source Objects", nullptr, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5},
      {1, "box H", nullptr, 0, wxEXPAND, 5},
      {2, "wxChoice", f.m_choiceSourceAnchor, 0, centred, 5},
      {2, "wxChoice", f.m_choiceSourceAxis, 0, centred, 5},
      {2, "wxCheckBox \"Revert Normals\"", f.m_checkBoxSourceRevertNormals, 0, centred, 5},
      {1, "box H", nullptr, 0, wxEXPAND, 5},
      {2, "wxChoice", f.m_choiceSourceObjects, 0, wxALL, 5},
      {2, "wxButton \"Use Selection\"", f.m_buttonSourceUseSelection, 0, wxALL, 5},
      {1, "box H", nullptr, 0, wxEXPAND, 5},
      {2, "wxRadioBox \"Bounding Box Align\"", f.m_radioBoxSourceAlign, 1,
       wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL, 5},
      {0, "static V Target Objects", nullptr, 0, wxALIGN_CENTER_HORIZONTAL, 5},
      {1, "box H", nullptr, 1, wxEXPAND, 5},
      {2, "wxChoice", f.m_choiceTargetAnchor, 0, centred, 5},
      {2, "wxChoice", f.m_choiceTargetAxis, 0, centred, 5},
      {2, "wxCheckBox \"Revert Normals\"", f.m_checkBoxTargetRevertNormals, 0, centred, 5},
      {1, "box H", nullptr, 0, wxALL | wxEXPAND, 5},
      {2, "wxTextCtrl", f.m_textCtrlTargetObject, 0, wxALL, 5},
      {2, "wxButton \"Use Selection\"", f.m_buttonTargetUseSelection, 0, wxALL, 5},
      {2, "wxToggleButton \"Edit\"", f.m_toggleBtnEdit, 0, wxALL, 5},
      {2, "wxToggleButton \"Select face\"", f.m_toggleBtnSelectFace, 0, wxALL, 5},
      {1, "box H", nullptr, 0, wxEXPAND, 5},
      {2, "wxStaticText \"Distance \nto plane:\"", f.m_staticTextDistance, 0, wxALL | wxALIGN_CENTER_VERTICAL,
       5},
      {2, "wxTextCtrl", f.m_textCtrlDistance, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {2, "wxStaticText \"Rotation (deg):\"", f.m_staticTextRotation, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {2, "wxTextCtrl", f.m_textCtrlRotation, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {1, "box H", nullptr, 0, wxEXPAND, 5},
      {2, "wxRadioBox \"Bounding Box Align\"", f.m_radioBoxTargetAlign, 1,
       wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL, 5},
      {0, "box H", nullptr, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5},
      {1, "wxButton \"Apply\"", f.m_buttonApply, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {1, "wxToggleButton \"Apply continuously\"", f.m_toggleBtnApplyContinuously, 0, wxALL, 5},
      {1, "wxButton \"Close\"", f.m_buttonClose, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
  };
  lanthorn::test::ExpectControlTree(form.get(), "box V", tree);
  SaveScreenshot(form.get(), "AlignDlgGui.png");
}

TEST_F(AlignDlgGui, EverySixteenRowsReachTheirFifteenHandlers) {
  auto form = std::make_unique<CRecordingAlignDlg>();
  CRecordingAlignDlg& f = *form;
  // A row names the window that gets the event, the event type and the handler expected to answer.
  // Both value texts lead to OnValueEnter, which is why sixteen rows make only fifteen different
  // names. The first two rows belong to the dialog itself, the others to its controls.
  const std::vector<SConnectRow> rows = {
      {&f, wxEVT_CLOSE_WINDOW, "OnClose"},
      {&f, wxEVT_SIZE, "OnSize"},
      {f.m_choiceSourceAnchor, wxEVT_COMMAND_CHOICE_SELECTED, "OnSourceAnchorSelected"},
      {f.m_choiceSourceAxis, wxEVT_COMMAND_CHOICE_SELECTED, "OnSourceAxisSelected"},
      {f.m_checkBoxSourceRevertNormals, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnSourceRevertNormalsChecked"},
      {f.m_buttonSourceUseSelection, wxEVT_COMMAND_BUTTON_CLICKED, "OnSourceUseSelectionClick"},
      {f.m_choiceTargetAnchor, wxEVT_COMMAND_CHOICE_SELECTED, "OnTargetAnchorSelected"},
      {f.m_choiceTargetAxis, wxEVT_COMMAND_CHOICE_SELECTED, "OnTargetAxisSelected"},
      {f.m_checkBoxTargetRevertNormals, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnTargetRevertNormalsChecked"},
      {f.m_buttonTargetUseSelection, wxEVT_COMMAND_BUTTON_CLICKED, "OnTargetUseSelectionClick"},
      {f.m_toggleBtnEdit, wxEVT_COMMAND_TOGGLEBUTTON_CLICKED, "OnEditToggled"},
      {f.m_toggleBtnSelectFace, wxEVT_COMMAND_TOGGLEBUTTON_CLICKED, "OnSelectFaceToggled"},
      {f.m_textCtrlDistance, wxEVT_COMMAND_TEXT_ENTER, "OnValueEnter"},
      {f.m_textCtrlRotation, wxEVT_COMMAND_TEXT_ENTER, "OnValueEnter"},
      {f.m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED, "OnApplyClick"},
      {f.m_buttonClose, wxEVT_COMMAND_BUTTON_CLICKED, "OnCloseClick"},
  };
  lanthorn::test::ExpectConnectTable(rows, sCalls);
  // The controls without a row reach no handler.
  const size_t called = sCalls.size();
  // The count taken just before is the baseline, since the table run has already filled the list.
  // Only growth beyond it would mean that one of these five controls is connected.
  for (wxWindow* silent :
       std::vector<wxWindow*>{f.m_choiceSourceObjects, f.m_radioBoxSourceAlign, f.m_radioBoxTargetAlign,
                              f.m_textCtrlTargetObject, f.m_toggleBtnApplyContinuously}) {
    // Five controls times four types make twenty events, including types a control would not send
    // by itself, such as a radio box event on a text. A connection made for the wrong type is
    // noticed this way. Command events also climb to the parent, so a handler bound on the dialog
    // would show up as well.
    for (wxEventType type : {wxEVT_COMMAND_CHOICE_SELECTED, wxEVT_COMMAND_RADIOBOX_SELECTED,
                             wxEVT_COMMAND_TEXT_ENTER, wxEVT_COMMAND_TOGGLEBUTTON_CLICKED}) {
      std::unique_ptr<wxEvent> event = lanthorn::test::MakeEvent(type, silent);
      silent->GetEventHandler()->ProcessEvent(*event);
    }
  }
  EXPECT_EQ(sCalls.size(), called);
}

TEST_F(AlignDlgGui, OpensCentredAtItsSizeWithEverythingReleased) {
  auto form = std::make_unique<CRecordingAlignDlg>();
  CRecordingAlignDlg& f = *form;
  EXPECT_EQ(form->GetTitle(), "Align Tool");
  EXPECT_EQ(form->GetSize(), wxSize(416, 412));
  // The display is the one the form lies on, and its client area leaves out task bars and the
  // like. Its origin need not be zero, so it is added to the offset below.
  const wxRect area = wxDisplay(form.get()).GetClientArea();
  // Half of the space left over goes to each side: on an area 1920 wide starting at 0, x is (1920
  // - 416) / 2 = 752. The tolerance of one pixel covers the rounding when the leftover is odd.
  EXPECT_NEAR(form->GetPosition().x, area.x + (area.width - 416) / 2, 1);
  EXPECT_NEAR(form->GetPosition().y, area.y + (area.height - 412) / 2, 1);
  EXPECT_TRUE(form->HasFlag(wxMINIMIZE_BOX) && form->HasFlag(wxMAXIMIZE_BOX));

  for (wxToggleButton* toggle : {f.m_toggleBtnEdit, f.m_toggleBtnSelectFace, f.m_toggleBtnApplyContinuously})
    EXPECT_FALSE(toggle->GetValue()) << toggle->GetLabel();
  EXPECT_FALSE(f.m_checkBoxSourceRevertNormals->GetValue());
  EXPECT_FALSE(f.m_checkBoxTargetRevertNormals->GetValue());
  // The form itself adds no entries. The tool window built on it fills these choices, so code
  // using the bare form must not expect a selection in them.
  for (wxChoice* choice : {f.m_choiceSourceAnchor, f.m_choiceSourceAxis, f.m_choiceSourceObjects,
                           f.m_choiceTargetAnchor, f.m_choiceTargetAxis})
    EXPECT_EQ(choice->GetCount(), 0u);
  EXPECT_EQ(f.m_buttonClose->GetId(), wxID_OK);
  EXPECT_EQ(f.m_textCtrlDistance->GetValue(), "0");
  EXPECT_EQ(f.m_textCtrlRotation->GetValue(), "0");
  EXPECT_FALSE(f.m_textCtrlDistance->HasFlag(wxTE_PROCESS_ENTER));
  EXPECT_TRUE(f.m_textCtrlTargetObject->GetValue().empty());
  // Users cannot type a target name. The text only displays the object that the tool takes from
  // the selection.
  EXPECT_FALSE(f.m_textCtrlTargetObject->IsEditable());
  // "Pivot", "Min" and "Max" side by side, the first chosen.
  for (wxRadioBox* radio : {f.m_radioBoxSourceAlign, f.m_radioBoxTargetAlign}) {
    // An assertion rather than an expectation, because the lines below read entries 0 to 2 and
    // those must exist.
    ASSERT_EQ(radio->GetCount(), 3u);
    EXPECT_EQ(radio->GetString(0), "Pivot");
    EXPECT_EQ(radio->GetString(1), "Min");
    EXPECT_EQ(radio->GetString(2), "Max");
    // One row for three entries means they stand side by side; stacked, they would make three
    // rows.
    EXPECT_EQ(radio->GetRowCount(), 1u);
    EXPECT_EQ(radio->GetSelection(), 0);
  }
  SaveScreenshot(form.get(), "AlignDlgCentredGui.png");
  // Checked a second time, since taking the screenshot must leave the size as it was built.
  EXPECT_EQ(form->GetSize(), wxSize(416, 412));
}

// The close button carries wxID_OK: its click, through the display, reaches
// OnCloseClick and then the dialog's own OK handling, which ends it.
TEST_F(AlignDlgGui, CloseEndsTheDialogAsOk) {
  auto form = std::make_unique<CRecordingAlignDlg>(nullptr, wxID_ANY, "Align Tool", wxPoint(0, 0));
  wxButton* close = form->m_buttonClose;
  // Should the click go astray, the dialog ends as cancelled after a while.
  wxTimer fallback;
  // The lambda holds the form by reference. The timer is declared after the form and so is
  // destroyed before it, which keeps a late tick from reaching a form that no longer exists.
  fallback.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { form->EndModal(wxID_CANCEL); });
  // Twenty seconds. Without this limit a lost click would leave ShowModal waiting forever; with it
  // the test fails on the wxID_CANCEL result instead.
  fallback.StartOnce(20000);
  // ShowModal blocks, so the click has to be queued beforehand; the dialog's event loop then runs
  // this lambda. A failed ASSERT in here leaves only the lambda, not the test, and the dialog
  // stays open until the fallback timer ends it.
  form->CallAfter([&] {
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return close->IsShownOnScreen(); }));
    // The simulator works in screen coordinates, so the middle of the button is converted from the
    // button's own.
    const wxPoint at = close->ClientToScreen(wxPoint(close->GetClientSize().x / 2, close->GetClientSize().y / 2));
    wxUIActionSimulator mouse;
    mouse.MouseMove(at);
    // The move takes effect some time after the call. Clicking before the pointer has arrived
    // could hit whatever lay under its old place.
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return wxGetMousePosition() == at; }));
    mouse.MouseClick();
  });
  EXPECT_EQ(form->ShowModal(), wxID_OK);
  // The result wxID_OK needs the recording handler to pass the event on, because the dialog's own
  // handling comes after it. The count makes sure that one click gives exactly one call.
  EXPECT_EQ(std::count(sCalls.begin(), sCalls.end(), "OnCloseClick"), 1);
}

// At most ten characters reach either value text, typed on the keyboard.
TEST_F(AlignDlgGui, ValueTextsTakeTenCharactersAtMost) {
  auto form = std::make_unique<CRecordingAlignDlg>(nullptr, wxID_ANY, "Align Tool", wxPoint(0, 0));
  // Shown without a modal loop, so events are handled only while PumpUntil runs them.
  form->Show();
  for (wxTextCtrl* text : {form->m_textCtrlDistance, form->m_textCtrlRotation}) {
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return text->IsShownOnScreen(); }));
    // The text starts as "0", which would use up one of the ten places. ChangeValue empties it
    // without sending a text event.
    text->ChangeValue("");
    const wxRect area = text->GetScreenRect();
    wxUIActionSimulator input;
    input.MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
    text->SetFocus();
    // Simulated keys go to whichever window has the focus, so typing waits until this text really
    // has it.
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return wxWindow::FindFocus() == text; }));
    int keys = 0;
    // Skip hands the key on to the control; without it the key would be counted but no character
    // would be entered. The functor has a name because Unbind has to be given the same object that
    // was bound.
    auto count = [&](wxKeyEvent& event) {
      ++keys;
      event.Skip();
    };
    text->Bind(wxEVT_KEY_DOWN, count);
    input.Text("123456789012");
    // All twelve key presses must arrive before the text is read, or a short text might just mean
    // that typing was still under way. The keys reach the control even when it refuses their
    // characters.
    EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return keys == 12; }));
    // The counter refers to a variable of this pass of the loop, so it is unbound before that
    // variable goes out of scope.
    text->Unbind(wxEVT_KEY_DOWN, count);
    // Of "123456789012" the eleventh and twelfth characters, "1" and "2", are dropped, and the
    // first ten stay in their order.
    EXPECT_EQ(text->GetValue(), "1234567890");
  }
  SaveScreenshot(form.get(), "AlignDlgTypedGui.png");
}

}  // namespace
