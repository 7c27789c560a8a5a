// The string-list editor's and the comment editor's dialog forms as built on
// screen: their control trees, sizes and styles, the string-list form's ten
// rows with OnIdle on every idle event, and the comment editor's minimum
// size and its text field taking the height the buttons leave.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/statline.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "Forms/CEditStringArrayDlg.h"
#include "Forms/wxEditComment.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace edit_string_array_dlg_gui_test {

using lanthorn::test::PumpUntil;
using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

// Builds the two dialog forms for real and compares them with tables of expected controls and
// event connections. The string-list form is subclassed so that its handlers write their names
// into this shared vector, which a test clears before each step it measures and then compares. The
// comment form is subclassed only to reach its controls. Every test runs between StartWindows and
// StopWindows, and StringArrayShowAndClick closes a form through its modal loop.
std::vector<std::string> sStringArrayCalls;

// The using declarations in the public part let the tests name the form's controls and construct
// it with the inherited constructors. The handler overrides replace the form's reactions with a
// record of the call.
class CRecordingStringArrayDlg : public CEditStringArrayDlg {
 public:
  using CEditStringArrayDlg::CEditStringArrayDlg;
  using CEditStringArrayDlg::m_buttonAdd;
  using CEditStringArrayDlg::m_buttonCancel;
  using CEditStringArrayDlg::m_buttonDelete;
  using CEditStringArrayDlg::m_buttonDown;
  using CEditStringArrayDlg::m_buttonEdit;
  using CEditStringArrayDlg::m_buttonInsert;
  using CEditStringArrayDlg::m_buttonOk;
  using CEditStringArrayDlg::m_buttonUp;
  using CEditStringArrayDlg::m_buttonUpdate;
  using CEditStringArrayDlg::m_comboBoxValue;
  using CEditStringArrayDlg::m_listBoxItems;
  using CEditStringArrayDlg::m_sizerButtons;
  using CEditStringArrayDlg::m_staticLineBottom;
  using CEditStringArrayDlg::m_staticLineTop;

 protected:
  // Each line names the shared vector, the handler to override and the event type it takes. The
  // recorded text is the handler's name, which the connection table compares with its third
  // column.
  RECORD_FORM_HANDLER(sStringArrayCalls, OnIdle, wxIdleEvent)
  RECORD_FORM_HANDLER(sStringArrayCalls, OnValueChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(sStringArrayCalls, OnAddClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sStringArrayCalls, OnItemSelected, wxCommandEvent)
  RECORD_FORM_HANDLER(sStringArrayCalls, OnUpdateClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sStringArrayCalls, OnDeleteClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sStringArrayCalls, OnUpClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sStringArrayCalls, OnDownClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sStringArrayCalls, OnInsertClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sStringArrayCalls, OnEditClick, wxCommandEvent)
};

// Opens up access to the controls and overrides nothing, so the form behaves just as wxEditComment
// does.
class CCommentForm : public wxEditComment {
 public:
  using wxEditComment::m_buttonCancel;
  using wxEditComment::m_buttonOk;
  using wxEditComment::m_sizerButtons;
  using wxEditComment::m_textCtrlComment;
  using wxEditComment::wxEditComment;
};

// Shows the dialog modally and clicks the standard button `id`: the result.
int StringArrayShowAndClick(wxDialog* form, int id) {
  // A way out of the modal loop: if the click does not close the form, the timer ends it after 20
  // seconds with -1. The caller's comparison with the button's id then fails instead of the test
  // hanging.
  wxTimer fallback;
  fallback.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { form->EndModal(-1); });
  fallback.StartOnce(20000);
  // Queued before ShowModal because that call blocks, so the lambda runs inside the modal loop. It
  // copies `form` and `id` and does not depend on this function's variables.
  form->CallAfter([form, id] {
    wxWindow* button = form->FindWindow(id);
    wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, id);
    // A real click carries its button as the event object, so the hand-made one is given it too.
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
  });
  return form->ShowModal();
}

class EditStringArrayDlgGui : public WxGuiTest {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so the test body is not run and the vector is not cleared.
    if (!StartWindows()) GTEST_SKIP() << "no display";
    sStringArrayCalls.clear();
  }
  // GoogleTest calls this after a skipped SetUp as well, so StopWindows also runs when
  // StartWindows returned false.
  void TearDown() override { StopWindows(); }
};

TEST_F(EditStringArrayDlgGui, StringListBuildsItsTreeFittedAndCentred) {
  // The smart pointer deletes the form at the end of the test body, which is before TearDown stops
  // the windows.
  auto form = std::make_unique<CRecordingStringArrayDlg>(nullptr);
  CRecordingStringArrayDlg& f = *form;
  // Rows run depth first, and the leading number is the nesting depth: the combo box at 1 lies
  // inside the "box H" at 0 above it. After the window come the sizer item's proportion, flags and
  // border, so the list box and the button column share spare width 20 to 7. The last "box H" is
  // the button sizer, which is handed to WithButtonRows separately.
  const std::vector<SFormItem> tree = {
      {0, "box H", nullptr, 1, wxEXPAND, 5},
      {1, "wxComboBox", f.m_comboBoxValue, 1, wxALL, 5},
      {1, "wxButton \"Add\"", f.m_buttonAdd, 0, wxALL, 5},
      {0, "wxStaticLine", f.m_staticLineTop, 0, wxALL | wxEXPAND, 5},
      {0, "box V", nullptr, 8, wxALL | wxEXPAND, 5},
      {1, "box H", nullptr, 1, 0, 5},
      {2, "wxListBox", f.m_listBoxItems, 20, wxEXPAND, 5},
      {2, "box V", nullptr, 7, wxEXPAND, 5},
      {3, "wxButton \"Update\"", f.m_buttonUpdate, 0, wxALL, 5},
      {3, "wxButton \"Delete\"", f.m_buttonDelete, 0, wxALL, 5},
      {3, "wxButton \"Up\"", f.m_buttonUp, 0, wxALL, 5},
      {3, "wxButton \"Down\"", f.m_buttonDown, 0, wxALL, 5},
      {3, "wxButton \"Insert\"", f.m_buttonInsert, 0, wxALL, 5},
      {3, "wxButton \"Edit\"", f.m_buttonEdit, 0, wxALL, 5},
      {0, "wxStaticLine", f.m_staticLineBottom, 0, wxALL | wxEXPAND, 5},
      {0, "box V", nullptr, 1, wxEXPAND, 5},
      {1, "box H", nullptr, 1, wxEXPAND, 5},
  };
  lanthorn::test::ExpectControlTree(form.get(), "box V",
                                    lanthorn::test::WithButtonRows(form.get(), tree, f.m_sizerButtons));
  // Top-level item 4 is the last "box V", after the entry row, a line, the middle box and another
  // line. The explicit size_t matters: a bare 0 could also convert to the window or sizer pointer
  // overload of GetItem.
  EXPECT_EQ(form->GetSizer()->GetItem(size_t{4})->GetSizer()->GetItem(size_t{0})->GetSizer(), f.m_sizerButtons);
  EXPECT_EQ(f.m_buttonOk->GetId(), wxID_OK);
  EXPECT_EQ(f.m_buttonCancel->GetId(), wxID_CANCEL);
  EXPECT_TRUE(f.m_listBoxItems->HasFlag(wxLB_HSCROLL));
  EXPECT_TRUE(f.m_staticLineTop->IsVertical() == false);
  // The top line's font: the normal font's size, default family, normal.
  const wxFont font = f.m_staticLineTop->GetFont();
  EXPECT_EQ(font.GetPointSize(), wxNORMAL_FONT->GetPointSize());
  EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL);
  EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_NORMAL);
  EXPECT_FALSE(font.GetUnderlined());

  EXPECT_EQ(form->GetTitle(), "Edit List");
  for (long style : {long{wxRESIZE_BORDER}, long{wxMAXIMIZE_BOX}, long{wxCAPTION}, long{wxCLOSE_BOX}})
    EXPECT_TRUE(form->HasFlag(style)) << style;
  EXPECT_EQ(f.m_listBoxItems->GetCount(), 0u);
  EXPECT_EQ(f.m_comboBoxValue->GetCount(), 0u);
  EXPECT_TRUE(f.m_comboBoxValue->GetValue().empty());
  // Fitted means that the client area is exactly the sizer's minimum, with no spare space.
  EXPECT_EQ(form->GetClientSize(), form->GetSizer()->GetMinSize());
  const wxRect area = wxDisplay(form.get()).GetClientArea();
  // Half of the space left over on the form's display. The tolerance of 1 covers the division: an
  // area 1000 wide and a form 401 wide leave 599, and 599 / 2 gives 299.
  EXPECT_NEAR(form->GetPosition().x, area.x + (area.width - form->GetSize().x) / 2, 1);
  EXPECT_NEAR(form->GetPosition().y, area.y + (area.height - form->GetSize().y) / 2, 1);
  SaveScreenshot(form.get(), "EditStringArrayDlgGui.png");
}

TEST_F(EditStringArrayDlgGui, TenRowsReachTheirHandlersAndIdleRunsOnEveryIdleEvent) {
  auto form = std::make_unique<CRecordingStringArrayDlg>(nullptr);
  CRecordingStringArrayDlg& f = *form;
  // Each row gives the object the event is sent to, the event type and the one handler that must
  // answer.
  const std::vector<SConnectRow> rows = {
      {form.get(), wxEVT_IDLE, "OnIdle"},
      {f.m_comboBoxValue, wxEVT_COMMAND_TEXT_UPDATED, "OnValueChanged"},
      {f.m_buttonAdd, wxEVT_COMMAND_BUTTON_CLICKED, "OnAddClick"},
      {f.m_listBoxItems, wxEVT_COMMAND_LISTBOX_SELECTED, "OnItemSelected"},
      {f.m_buttonUpdate, wxEVT_COMMAND_BUTTON_CLICKED, "OnUpdateClick"},
      {f.m_buttonDelete, wxEVT_COMMAND_BUTTON_CLICKED, "OnDeleteClick"},
      {f.m_buttonUp, wxEVT_COMMAND_BUTTON_CLICKED, "OnUpClick"},
      {f.m_buttonDown, wxEVT_COMMAND_BUTTON_CLICKED, "OnDownClick"},
      {f.m_buttonInsert, wxEVT_COMMAND_BUTTON_CLICKED, "OnInsertClick"},
      {f.m_buttonEdit, wxEVT_COMMAND_BUTTON_CLICKED, "OnEditClick"},
  };
  for (const SConnectRow& row : rows) {
    SCOPED_TRACE(row.handler);
    // Forgets calls from building the form or from the previous row, so that the comparison below
    // sees this event alone.
    sStringArrayCalls.clear();
    if (row.type == wxEVT_IDLE) {
      // Idle is sent to the form itself as a wxIdleEvent, while the other rows get their event
      // from MakeEvent.
      wxIdleEvent idle;
      idle.SetEventObject(form.get());
      form->GetEventHandler()->ProcessEvent(idle);
    } else {
      std::unique_ptr<wxEvent> event = lanthorn::test::MakeEvent(row.type, row.source);
      row.source->GetEventHandler()->ProcessEvent(*event);
    }
    // Comparing the whole vector demands exactly one call: a missing, doubled or additional
    // handler fails as much as a wrong one.
    EXPECT_EQ(sStringArrayCalls, std::vector<std::string>{row.handler});
  }
  // Shown, the toolkit's own idle events reach OnIdle, each once.
  sStringArrayCalls.clear();
  int idles = 0;
  // wxWidgets tries the most recently bound handler first, so this counter sees each idle event
  // ahead of OnIdle.
  form->Bind(wxEVT_IDLE, [&](wxIdleEvent& event) {
    ++idles;
    // Without Skip the event would stop here and OnIdle would never be recorded.
    event.Skip();
  });
  form->Show();
  // Waits for at least three events. More may arrive, which is why the next check compares with
  // `idles` and not with 3.
  ASSERT_TRUE(PumpUntil([&] { return idles >= 3; }));
  EXPECT_EQ(std::count(sStringArrayCalls.begin(), sStringArrayCalls.end(), "OnIdle"), idles);
  // OK and Cancel have no rows and close the dialog.
  form->Hide();
  // Drops the idle calls already compared, so that only the two modal runs are examined.
  sStringArrayCalls.clear();
  EXPECT_EQ(StringArrayShowAndClick(form.get(), wxID_OK), wxID_OK);
  EXPECT_EQ(StringArrayShowAndClick(form.get(), wxID_CANCEL), wxID_CANCEL);
  // Idle events go on during the modal loops and are allowed. Any other name would mean that OK or
  // Cancel had reached one of the form's handlers.
  for (const std::string& call : sStringArrayCalls) EXPECT_EQ(call, "OnIdle");
}

TEST_F(EditStringArrayDlgGui, CommentEditorKeepsItsSizeAboveItsMinimum) {
  auto form = std::make_unique<CCommentForm>(nullptr);
  CCommentForm& f = *form;
  // The text field has proportion 1 and the button box 0, so spare height goes to the text. The
  // sizing checks further down rest on this.
  const std::vector<SFormItem> tree = {
      {0, "wxTextCtrl", f.m_textCtrlComment, 1, wxALL | wxEXPAND, 5},
      {0, "box H", nullptr, 0, wxALL | wxEXPAND | wxALIGN_CENTER, 5},
  };
  lanthorn::test::ExpectControlTree(form.get(), "box V",
                                    lanthorn::test::WithButtonRows(form.get(), tree, f.m_sizerButtons));
  EXPECT_EQ(form->GetSizer()->GetItem(size_t{1})->GetSizer(), f.m_sizerButtons);
  EXPECT_EQ(form->GetTitle(), "Edit text");
  // The form opens twice as wide as its minimum but exactly at the minimum height.
  EXPECT_EQ(form->GetSize(), wxSize(600, 300));
  EXPECT_EQ(form->GetMinSize(), wxSize(300, 300));
  EXPECT_EQ(form->GetMaxSize(), wxDefaultSize);
  for (long style : {long{wxTE_MULTILINE}, long{wxTE_WORDWRAP}, long{wxHSCROLL}})
    EXPECT_TRUE(f.m_textCtrlComment->HasFlag(style)) << style;
  for (long style : {long{wxRESIZE_BORDER}, long{wxMAXIMIZE_BOX}})
    EXPECT_TRUE(form->HasFlag(style)) << style;
  EXPECT_TRUE(f.m_textCtrlComment->IsEmpty());
  const wxRect area = wxDisplay(form.get()).GetClientArea();
  // Uses the literal size checked above, with 1 pixel allowed for rounding.
  EXPECT_NEAR(form->GetPosition().x, area.x + (area.width - 600) / 2, 1);
  EXPECT_NEAR(form->GetPosition().y, area.y + (area.height - 300) / 2, 1);

  // The text takes the height the buttons and the borders leave.
  form->Show();
  f.m_textCtrlComment->ChangeValue("A torch that lights the north gate at dusk.");
  // The 4 * 5 is the border of 5 above and below both the text and the buttons, and the 2 * 5 is
  // the text's left and right border. With a client height of 300 and buttons 34 high the text
  // must be 300 - 34 - 20 = 246.
  const auto expectTextFills = [&] {
    const int client = form->GetClientSize().y;
    const int buttons = f.m_sizerButtons->GetSize().y;
    EXPECT_EQ(f.m_textCtrlComment->GetSize().y, client - buttons - 4 * 5);
    EXPECT_EQ(f.m_textCtrlComment->GetSize().x, form->GetClientSize().x - 2 * 5);
  };
  expectTextFills();
  SaveScreenshot(form.get(), "EditCommentGui.png");
  // Enlarged, the field follows; asked below the minimum, the dialog stays at it.
  form->SetSize(700, 450);
  // A window manager may apply a new size later, so events are pumped until it is in force.
  // Measuring earlier could still see the old size.
  ASSERT_TRUE(PumpUntil([&] { return form->GetSize() == wxSize(700, 450); }));
  // Lays the controls out for the new size now, so the check does not depend on a size event
  // having been handled.
  form->Layout();
  expectTextFills();
  // Both numbers are below the minimum of 300 by 300, so neither may be taken over. The checks set
  // a lower bound only.
  form->SetSize(200, 150);
  EXPECT_GE(form->GetSize().x, 300);
  EXPECT_GE(form->GetSize().y, 300);
  EXPECT_EQ(StringArrayShowAndClick(form.get(), wxID_CANCEL), wxID_CANCEL);
}

}  // namespace edit_string_array_dlg_gui_test
