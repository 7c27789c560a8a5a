// The plug-in manager's dialog form as built on screen: its control tree and
// connect table against the built window, its kept size, the lists sharing
// the width, the shaped button column, and the initialisation that arrives
// when the dialog is shown.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listbox.h>

#include "Forms/CManageDllDialog.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace {

using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

// Handler names in the order the handlers ran. The list outlives a single test, so SetUp empties
// it; names left from an earlier test would break the check that building the dialog calls
// nothing.
std::vector<std::string> sDllCalls;

// The using-declarations make the dialog's controls public, so the tests can compare them with the
// windows found on screen.
class CRecordingManageDllDialog : public CManageDllDialog {
 public:
  using CManageDllDialog::CManageDllDialog;
  using CManageDllDialog::m_buttonApply;
  using CManageDllDialog::m_buttonMoveLeft;
  using CManageDllDialog::m_buttonMoveRight;
  using CManageDllDialog::m_listBoxActive;
  using CManageDllDialog::m_listBoxAvailable;

 protected:
  // Each entry pairs a handler with the event class it takes. The handler's name is also the text
  // the tests expect in sDllCalls, so renaming one means changing the connect table as well.
  RECORD_FORM_HANDLER(sDllCalls, OnInitDialog, wxInitDialogEvent)
  RECORD_FORM_HANDLER(sDllCalls, OnMoveRightClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sDllCalls, OnMoveLeftClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sDllCalls, OnApplyClick, wxCommandEvent)
};

class CManageDllDialogGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    sDllCalls.clear();
  }
  // googletest calls this after a skipped SetUp too, so StopWindows also runs when StartWindows
  // returned false.
  void TearDown() override { StopWindows(); }
};

TEST_F(CManageDllDialogGui, BuildsItsControlTreeAndConnectsItsRows) {
  auto form = std::make_unique<CRecordingManageDllDialog>(nullptr);
  CRecordingManageDllDialog& f = *form;
  // The leading number is the nesting depth: the two lists and the column sit at 0, the buttons
  // inside the column at 1. Proportion 1 on both lists and 0 on the column gives the lists the
  // spare width in equal parts.
  const std::vector<SFormItem> tree = {
      {0, "wxListBox", f.m_listBoxAvailable, 1, wxALL | wxEXPAND, 5},
      {0, "static V ", nullptr, 0, wxEXPAND | wxSHAPED | wxALIGN_CENTER, 5},
      {1, "wxButton \">>\"", f.m_buttonMoveRight, 0, wxALL, 5},
      {1, "wxButton \"<<\"", f.m_buttonMoveLeft, 0, wxALL, 5},
      {1, "wxButton \"Apply\"", f.m_buttonApply, 0, wxALL, 5},
      {0, "wxListBox", f.m_listBoxActive, 1, wxALL | wxEXPAND, 5},
  };
  lanthorn::test::ExpectControlTree(form.get(), "box H", tree);

  // The initialisation event is connected on the dialog itself, the clicks on the buttons that
  // send them.
  const std::vector<SConnectRow> rows = {
      {&f, wxEVT_INIT_DIALOG, "OnInitDialog"},
      {f.m_buttonMoveRight, wxEVT_COMMAND_BUTTON_CLICKED, "OnMoveRightClick"},
      {f.m_buttonMoveLeft, wxEVT_COMMAND_BUTTON_CLICKED, "OnMoveLeftClick"},
      {f.m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED, "OnApplyClick"},
  };
  lanthorn::test::ExpectConnectTable(rows, sDllCalls);
  // The default handlers change nothing.
  EXPECT_EQ(f.m_listBoxAvailable->GetCount(), 0u);
  EXPECT_EQ(f.m_listBoxActive->GetCount(), 0u);
  EXPECT_EQ(form->GetSize(), wxSize(613, 486));
}

TEST_F(CManageDllDialogGui, InitialisesWhenShownNotWhenBuilt) {
  auto form = std::make_unique<CRecordingManageDllDialog>(nullptr);
  EXPECT_TRUE(sDllCalls.empty());
  form->Show();
  EXPECT_TRUE(lanthorn::test::PumpUntil([] { return !sDllCalls.empty(); }));
  // Comparing the whole list also proves that the handler ran once and that no button handler ran
  // with it.
  EXPECT_EQ(sDllCalls, std::vector<std::string>{"OnInitDialog"});
}

TEST_F(CManageDllDialogGui, ListsShareTheWidthBesideACentredShapedButtonColumn) {
  auto form = std::make_unique<CRecordingManageDllDialog>(nullptr);
  CRecordingManageDllDialog& f = *form;
  EXPECT_TRUE(form->GetTitle().empty());
  EXPECT_EQ(form->GetSize(), wxSize(613, 486));
  // The new entry must not make the dialog resize itself, hence the second size check after the
  // screenshot.
  f.m_listBoxActive->Append("alpha.dll");
  SaveScreenshot(form.get(), "CManageDllDialogGui.png");
  EXPECT_EQ(form->GetSize(), wxSize(613, 486));

  const wxSize client = form->GetClientSize();
  const wxRect left = f.m_listBoxAvailable->GetRect();
  const wxRect right = f.m_listBoxActive->GetRect();
  // An odd spare width cannot be halved: 401 pixels split into 200 and 201.
  EXPECT_LE(std::abs(left.width - right.width), 1);
  // The 5-pixel border above and below takes 10 from the client height.
  EXPECT_EQ(left.height, client.y - 10);
  EXPECT_EQ(right.height, client.y - 10);
  EXPECT_EQ(left.x, 5);
  // GetRight is the last pixel inside the rectangle. With a client width of 600 and a border of 5,
  // the list ends at pixel 594, which is 600 - 6.
  EXPECT_EQ(right.GetRight(), client.x - 6);

  // The button column keeps the aspect of its minimum size, centred.
  wxSizerItem* column = form->GetSizer()->GetItem(size_t{1});
  ASSERT_NE(column, nullptr);
  const wxRect rect = column->GetRect();
  const wxSize min = column->GetMinSize();
  // wxSHAPED scales both sides together, so a minimum of 90 by 120 keeps the ratio 0.75 at any
  // height; the tolerance absorbs rounding to whole pixels.
  EXPECT_NEAR(static_cast<double>(rect.width) / rect.height, static_cast<double>(min.x) / min.y, 0.05);
  EXPECT_NEAR(rect.y + rect.height / 2.0, client.y / 2.0, 1.0);
  EXPECT_GT(rect.x, left.GetRight());
  EXPECT_LT(rect.GetRight(), right.x);
}

}  // namespace
