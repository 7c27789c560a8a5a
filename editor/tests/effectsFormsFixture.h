// The fixture of the effects editor's form tests: the toolkit, openbox on
// the test's display as users run the editor, a test frame the form is put
// on, and a scratch folder of the test's own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filepicker.h>
#include <wx/frame.h>
#include <wx/generic/filepickerg.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include "formTable.h"
#include "openboxSession.h"
#include "testSupport.h"
#include "wxGuiTest.h"

namespace lanthorn::test {

// Each row's event, sent to the form used alone, is left skipped: the form
// handles nothing itself.
inline void ExpectEveryRowSkipped(const std::vector<SConnectRow>& rows) {
  for (const SConnectRow& row : rows) {
    SCOPED_TRACE(row.handler);
    std::unique_ptr<wxEvent> event = MakeEvent(row.type, row.source);
    row.source->GetEventHandler()->ProcessEvent(*event);
    EXPECT_TRUE(event->GetSkipped());
  }
}

// None of the events reaches a handler when sent to any of the sources.
inline void ExpectNoHandler(const std::vector<wxWindow*>& sources, const std::vector<wxEventType>& types,
                            const std::vector<std::string>& calls) {
  const size_t before = calls.size();
  for (wxWindow* source : sources)
    for (wxEventType type : types) {
      std::unique_ptr<wxEvent> event = MakeEvent(type, source);
      source->GetEventHandler()->ProcessEvent(*event);
    }
  EXPECT_EQ(calls.size(), before);
}

// The message and wildcard a file picker's dialog is opened with.
struct SPickerDialog : wxGenericFileDirButton {
  static wxString Message(wxFilePickerCtrl* picker) { return Button(picker)->*(&SPickerDialog::m_message); }
  static wxString Wildcard(wxFilePickerCtrl* picker) { return Button(picker)->*(&SPickerDialog::m_wildcard); }
  static wxGenericFileDirButton* Button(wxFilePickerCtrl* picker) {
    auto* button = dynamic_cast<wxGenericFileDirButton*>(picker->GetPickerCtrl());
    EXPECT_NE(button, nullptr);
    return button;
  }
};

// Moves the keyboard focus into the field through the display: a click in
// it, waited for until the field has the focus.
inline ::testing::AssertionResult ClickInto(wxWindow* field) {
  if (!PumpUntil([field] { return field->IsShownOnScreen(); }))
    return ::testing::AssertionFailure() << "the field is not shown";
  const wxRect area = field->GetScreenRect();
  const wxPoint at = area.GetPosition() + wxPoint(area.width / 2, area.height / 2);
  wxUIActionSimulator input;
  input.MouseMove(at);
  if (!PumpUntil([at] { return wxGetMousePosition() == at; }))
    return ::testing::AssertionFailure() << "the pointer stayed at " << wxGetMousePosition().x << ","
                                         << wxGetMousePosition().y << ", not " << at.x << "," << at.y;
  CInputFilter clicks;
  input.MouseClick();
  if (!PumpUntil([&] { return clicks.buttonUps > 0 && wxWindow::FindFocus() == field; }))
    return ::testing::AssertionFailure()
           << "the click did not focus the field (" << clicks.buttonUps << " releases)";
  return ::testing::AssertionSuccess();
}

// Types the text into the field through the display, then clicks the next
// field so that the first loses the keyboard focus.
inline ::testing::AssertionResult TypeAndLeave(wxTextCtrl* field, const std::string& text, wxWindow* next) {
  if (::testing::AssertionResult clicked = ClickInto(field); !clicked) return clicked;
  field->SelectAll();
  wxUIActionSimulator keys;
  keys.Text(text.c_str());
  if (!PumpUntil([&] { return field->GetValue() == wxString::FromUTF8(text); }))
    return ::testing::AssertionFailure() << "the field shows " << field->GetValue();
  return ClickInto(next);
}

// The texts a page's fields must show.
using FieldTexts = std::vector<std::pair<wxTextCtrl*, std::string>>;
inline void ExpectFieldTexts(const FieldTexts& shown) {
  for (const auto& [field, text] : shown)
    EXPECT_EQ(field->GetValue().utf8_string(), text) << field->GetName();
}

// A text typed into a page's field, and the check of what leaving the
// field stored in the subject.
template <class Subject>
struct STypedText {
  wxTextCtrl* field;
  std::string typed;
  std::function<void(const Subject&)> check;
};

// Types each text into its field, leaves the field for `away` (for
// `awayFromAway` when the field is `away` itself), then checks the subject.
template <class Subject>
void ExpectTypedTextsApply(const std::vector<STypedText<Subject>>& cases, const Subject& subject,
                           wxTextCtrl* away, wxTextCtrl* awayFromAway) {
  for (const STypedText<Subject>& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(TypeAndLeave(c.field, c.typed, c.field == away ? awayFromAway : away));
    c.check(subject);
  }
}

// Ends a slider movement at the position, as the toolkit reports a
// released thumb.
inline void EndScrollAt(wxSlider* slider, int position) {
  slider->SetValue(position);
  wxScrollEvent ended(wxEVT_SCROLL_CHANGED, slider->GetId(), position, wxHORIZONTAL);
  ended.SetEventObject(slider);
  slider->GetEventHandler()->ProcessEvent(ended);
}

// Clicks the middle of the window through the display, once the pointer
// is there and the display shows the window under it; waits for the
// release.
inline ::testing::AssertionResult ClickAt(wxWindow* target) {
  if (!PumpUntil([target] { return target->IsShownOnScreen(); }))
    return ::testing::AssertionFailure() << "the window is not shown";
  wxUIActionSimulator mouse;
  wxPoint at;
  const bool ready = PumpUntil([&] {
    const wxRect area = target->GetScreenRect();
    const wxPoint middle = area.GetPosition() + wxPoint(area.width / 2, area.height / 2);
    if (middle != at) {
      at = middle;
      mouse.MouseMove(at);
      return false;
    }
    return wxGetMousePosition() == at && wxFindWindowAtPoint(at) == target;
  });
  if (!ready) return ::testing::AssertionFailure() << "the pointer never stood on the window";
  CInputFilter clicks;
  mouse.MouseClick();
  if (!PumpUntil([&] { return clicks.buttonUps > 0; }))
    return ::testing::AssertionFailure() << "no release came";
  return ::testing::AssertionSuccess();
}

// Types into a grid cell as its editor does: the text stored, then the
// change reported.
inline void TypeIntoCell(wxGrid* grid, int row, int col, const wxString& text) {
  grid->SetCellValue(row, col, text);
  wxGridEvent changed(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, row, col);
  grid->GetEventHandler()->ProcessEvent(changed);
}

// Sends the control its command event (a button's click by default).
inline void SendCommand(wxWindow* control, wxEventType type = wxEVT_COMMAND_BUTTON_CLICKED) {
  wxCommandEvent command(type, control->GetId());
  command.SetEventObject(control);
  control->GetEventHandler()->ProcessEvent(command);
}

// Clicks the button through the display; once a dialog of the kind runs
// modally on the screen, `inside` works on it, and a dialog `inside` left
// open is ended. False when no such dialog came or its loop did not end.
template <class Dialog>
::testing::AssertionResult ClickIntoModal(wxWindow* button, const std::function<void(Dialog*)>& inside) {
  wxTimer poll;
  bool finished = false;
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    Dialog* dialog = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* found = dynamic_cast<Dialog*>(window)) dialog = found;
    if (dialog == nullptr || !dialog->IsModal() || !dialog->IsShownOnScreen()) return;
    poll.Stop();
    inside(dialog);
    if (!PumpUntil([&] { return !dialog->IsModal(); })) dialog->EndModal(wxID_CANCEL);
    finished = true;
  });
  poll.Start(50);
  if (::testing::AssertionResult clicked = ClickAt(button); !clicked) return clicked;
  if (!PumpUntil([&] { return finished; }, 60000)) return ::testing::AssertionFailure() << "no dialog ran";
  return ::testing::AssertionSuccess();
}

}  // namespace lanthorn::test

class EffectsFormsGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    ASSERT_NO_FATAL_FAILURE(mWindowManager.Start(mDir.path() / "openbox"));
  }
  void TearDown() override {
    if (mFrame) {
      mFrame->Destroy();
      wxFrame* gone = mFrame;
      lanthorn::test::PumpUntil([gone] { return !wxTopLevelWindows.Find(gone); });
      mFrame = nullptr;
    }
    mWindowManager.End(mDir.path() / "borders",
                       [](const std::function<bool()>& done) { return lanthorn::test::PumpUntil(done); });
    StopWindows();
  }

  // The frame a page form is put on, shown once the form is in it.
  wxFrame* TestFrame(const wxSize& size = wxSize(800, 640)) {
    if (!mFrame) mFrame = new wxFrame(nullptr, wxID_ANY, "Effects form test", wxPoint(0, 0), size);
    return mFrame;
  }
  void ShowInFrame(wxWindow* form) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(form, 1, wxEXPAND);
    mFrame->SetSizer(sizer);
    mFrame->Layout();
    // The frame is mapped once the page has been painted: the window
    // manager shows it only after telling the toolkit its borders.
    CPaintFilter painted(form);
    mFrame->Show();
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return painted.painted; }));
  }

  lanthorn::test::ScopedTempDir mDir{"lanthorn-effects-forms"};
  lanthorn::test::COpenboxSession mWindowManager;
  wxFrame* mFrame = nullptr;
};
