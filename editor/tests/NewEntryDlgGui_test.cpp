// The new-property and new-component dialog forms as built on screen: their
// control trees, fitted and centred, their connect tables, the empty type
// choice, Cancel closing through the dialog with no row of its own, and an
// OK handler that does not skip keeping the dialog open.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "Forms/CNewComponentDlg.h"
#include "Forms/CNewPropertyDlg.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace new_entry_dlg_gui_test {

using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

// Shared by the recording forms and the OK overrides below, in call order. SetUp empties it, and a
// test empties it again where earlier calls would blur the result.
std::vector<std::string> sNewEntryCalls;

// Records calls by overriding the form's handlers, and republishes the form's members as public so
// that the tests can match them against the control tree.
class CRecordingNewPropertyDlg : public CNewPropertyDlg {
 public:
  using CNewPropertyDlg::CNewPropertyDlg;
  using CNewPropertyDlg::m_buttonCancel;
  using CNewPropertyDlg::m_buttonOk;
  using CNewPropertyDlg::m_choiceType;
  using CNewPropertyDlg::m_sizerButtons;
  using CNewPropertyDlg::m_staticTextName;
  using CNewPropertyDlg::m_staticTextType;
  using CNewPropertyDlg::m_textCtrlName;

 protected:
  RECORD_FORM_HANDLER(sNewEntryCalls, OnActivate, wxActivateEvent)
  RECORD_FORM_HANDLER(sNewEntryCalls, OnOkClick, wxCommandEvent)
};

class CRecordingNewComponentDlg : public CNewComponentDlg {
 public:
  using CNewComponentDlg::CNewComponentDlg;
  using CNewComponentDlg::m_buttonCancel;
  using CNewComponentDlg::m_buttonOk;
  using CNewComponentDlg::m_sizerButtons;
  using CNewComponentDlg::m_staticTextName;
  using CNewComponentDlg::m_textCtrlName;

 protected:
  RECORD_FORM_HANDLER(sNewEntryCalls, OnOkClick, wxCommandEvent)
};

// OK handlers that keep the click, as a dialog refusing a name does.
template <typename Form>
class CKeepingOk : public Form {
 public:
  explicit CKeepingOk(wxWindow* parent) : Form(parent) {}

 protected:
  // Without Skip() the click counts as handled, so the dialog's own treatment of wxID_OK, which
  // would close it, does not see it.
  void OnOkClick(wxCommandEvent&) override { sNewEntryCalls.push_back("kept"); }
};

// Runs the click synchronously, starting at the button: a handler connected there comes first, and
// a command event that it skips goes on up to the dialog. The id must belong to a child of the
// form.
void NewEntryClick(wxWindow* form, int id) {
  wxWindow* button = form->FindWindow(id);
  wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

// Shows the dialog modally, clicks `id` and, when the click does not end
// it, ends it with -1 after the handler ran: the result.
int NewEntryShowAndClick(wxDialog* form, int id) {
  // A last resort after 20 seconds, so that a dialog left open gives -1 rather than hanging the
  // test. Being local, the timer stops when the function returns.
  wxTimer fallback;
  fallback.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { form->EndModal(-1); });
  fallback.StartOnce(20000);
  // Queued before ShowModal, because that call blocks. Its event loop then runs the click with the
  // dialog already modal, as EndModal needs.
  form->CallAfter([form, id] {
    NewEntryClick(form, id);
    // Queued from inside the first call, so it runs after the click. Once the click has ended the
    // dialog, IsModal is false and the click's own result stands. -1 is neither wxID_OK nor
    // wxID_CANCEL.
    form->CallAfter([form] {
      if (form->IsModal()) form->EndModal(-1);
    });
  });
  return form->ShowModal();
}

void ExpectNewEntryFittedAndCentred(wxDialog* form) {
  EXPECT_EQ(form->GetClientSize(), form->GetSizer()->GetMinSize());
  // Centred in the part of the screen that is free of taskbars. The tolerance of 1 covers halving
  // an odd difference: (1920 - 301) / 2 is 809.5.
  const wxRect area = wxDisplay(form).GetClientArea();
  EXPECT_NEAR(form->GetPosition().x, area.x + (area.width - form->GetSize().x) / 2, 1);
  EXPECT_NEAR(form->GetPosition().y, area.y + (area.height - form->GetSize().y) / 2, 1);
}

class NewEntryDlgGui : public WxGuiTest {
 protected:
  void SetUp() override {
    // The skip leaves SetUp and the test body does not run, but TearDown still does.
    if (!StartWindows()) GTEST_SKIP() << "no display";
    sNewEntryCalls.clear();
  }
  void TearDown() override { StopWindows(); }
};

TEST_F(NewEntryDlgGui, NewPropertyBuildsItsTreeFittedAndCentred) {
  // The form is destroyed at the end of the test body, before TearDown stops the windows.
  auto form = std::make_unique<CRecordingNewPropertyDlg>(nullptr);
  CRecordingNewPropertyDlg& f = *form;
  // A row gives nesting depth, kind, window, proportion, flags and border. The last box is the
  // button row, listed without its buttons; m_sizerButtons is passed to WithButtonRows for them.
  const std::vector<SFormItem> tree = {
      {0, "box H", nullptr, 1, wxEXPAND, 5},
      {1, "wxStaticText \"Name:\"", f.m_staticTextName, 1, wxALL | wxALIGN_CENTER, 5},
      {1, "wxTextCtrl", f.m_textCtrlName, 5, wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, 5},
      {0, "box H", nullptr, 1, wxEXPAND, 5},
      {1, "wxStaticText \"Type:\"", f.m_staticTextType, 1, wxALL | wxALIGN_CENTER, 5},
      {1, "wxChoice", f.m_choiceType, 5, wxALL, 5},
      {0, "box H", nullptr, 1, wxEXPAND, 5},
  };
  lanthorn::test::ExpectControlTree(form.get(), "box V",
                                    lanthorn::test::WithButtonRows(form.get(), tree, f.m_sizerButtons));
  EXPECT_EQ(form->GetSizer()->GetItem(size_t{2})->GetSizer(), f.m_sizerButtons);
  EXPECT_EQ(f.m_buttonOk->GetId(), wxID_OK);
  EXPECT_EQ(f.m_buttonCancel->GetId(), wxID_CANCEL);
  EXPECT_EQ(form->GetTitle(), "Create New Property");
  // The form adds no types itself, so whoever opens it has to fill the choice.
  EXPECT_EQ(f.m_choiceType->GetCount(), 0u);
  EXPECT_EQ(f.m_choiceType->GetSelection(), wxNOT_FOUND);
  EXPECT_TRUE(f.m_textCtrlName->IsEmpty());
  ExpectNewEntryFittedAndCentred(form.get());
  SaveScreenshot(form.get(), "NewPropertyDlgGui.png");
}

TEST_F(NewEntryDlgGui, NewComponentBuildsItsTreeFittedAndCentred) {
  auto form = std::make_unique<CRecordingNewComponentDlg>(nullptr);
  CRecordingNewComponentDlg& f = *form;
  const std::vector<SFormItem> tree = {
      {0, "box H", nullptr, 1, wxEXPAND, 5},
      {1, "wxStaticText \"Name:\"", f.m_staticTextName, 1, wxALL | wxALIGN_CENTER, 5},
      {1, "wxTextCtrl", f.m_textCtrlName, 5, wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, 5},
      {0, "box H", nullptr, 1, wxEXPAND | wxALIGN_CENTER, 5},
  };
  lanthorn::test::ExpectControlTree(form.get(), "box V",
                                    lanthorn::test::WithButtonRows(form.get(), tree, f.m_sizerButtons));
  EXPECT_EQ(form->GetSizer()->GetItem(size_t{1})->GetSizer(), f.m_sizerButtons);
  EXPECT_EQ(form->GetTitle(), "Create New Component");
  EXPECT_TRUE(f.m_textCtrlName->IsEmpty());
  ExpectNewEntryFittedAndCentred(form.get());
  SaveScreenshot(form.get(), "NewComponentDlgGui.png");
}

TEST_F(NewEntryDlgGui, RowsReachTheirHandlersAndCancelHasNone) {
  auto property = std::make_unique<CRecordingNewPropertyDlg>(nullptr);
  const std::vector<SConnectRow> rows = {{property.get(), wxEVT_ACTIVATE, "OnActivate"},
                                         {property->m_buttonOk, wxEVT_COMMAND_BUTTON_CLICKED, "OnOkClick"}};
  for (const SConnectRow& row : rows) {
    SCOPED_TRACE(row.handler);
    const size_t before = sNewEntryCalls.size();
    if (row.type == wxEVT_ACTIVATE) {
      wxActivateEvent activate(wxEVT_ACTIVATE, true, property->GetId());
      activate.SetEventObject(property.get());
      property->GetEventHandler()->ProcessEvent(activate);
    } else {
      NewEntryClick(property.get(), wxID_OK);
    }
    // Ensures that back() has an element. More than one new call is accepted, and the last one is
    // compared.
    ASSERT_GT(sNewEntryCalls.size(), before);
    EXPECT_EQ(sNewEntryCalls.back(), row.handler);
  }
  auto component = std::make_unique<CRecordingNewComponentDlg>(nullptr);
  sNewEntryCalls.clear();
  NewEntryClick(component.get(), wxID_OK);
  EXPECT_EQ(sNewEntryCalls, std::vector<std::string>{"OnOkClick"});

  // Cancel reaches no handler of either form, and closes each.
  sNewEntryCalls.clear();
  EXPECT_EQ(NewEntryShowAndClick(property.get(), wxID_CANCEL), wxID_CANCEL);
  EXPECT_EQ(NewEntryShowAndClick(component.get(), wxID_CANCEL), wxID_CANCEL);
  // Showing a dialog can activate it, so OnActivate is allowed here; an OnOkClick would mean that
  // Cancel had reached the OK handler.
  for (const std::string& call : sNewEntryCalls) EXPECT_EQ(call, "OnActivate");
}

// The default OK skips and the dialog closes with wxID_OK; an override that
// keeps the click leaves it open.
TEST_F(NewEntryDlgGui, OkClosesUnlessTheOverrideKeepsTheClick) {
  auto property = std::make_unique<CNewPropertyDlg>(nullptr);
  EXPECT_EQ(NewEntryShowAndClick(property.get(), wxID_OK), wxID_OK);
  auto component = std::make_unique<CNewComponentDlg>(nullptr);
  EXPECT_EQ(NewEntryShowAndClick(component.get(), wxID_OK), wxID_OK);

  auto keepingProperty = std::make_unique<CKeepingOk<CNewPropertyDlg>>(nullptr);
  EXPECT_EQ(NewEntryShowAndClick(keepingProperty.get(), wxID_OK), -1);
  auto keepingComponent = std::make_unique<CKeepingOk<CNewComponentDlg>>(nullptr);
  EXPECT_EQ(NewEntryShowAndClick(keepingComponent.get(), wxID_OK), -1);
  // A result of -1 would also follow from a click that went nowhere, so the entries prove that
  // each override ran, and ran once.
  EXPECT_EQ(sNewEntryCalls, (std::vector<std::string>{"kept", "kept"}));
}

}  // namespace new_entry_dlg_gui_test
