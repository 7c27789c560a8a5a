// The snap settings' dialog form as built on screen: its control tree and
// connect table, its size, style and initial state, and real clicks on its
// toggle and check boxes reaching the one handler.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include "Forms/SnapDlg.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace snap_dlg_gui_test {

using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

// Names of the handlers that have run, oldest first. The recording form appends to it and the
// tests read it, so it lives outside both; SetUp empties it, and tests compare sizes before and
// after an action.
std::vector<std::string> sSnapDlgCalls;

// The form with its handlers replaced by recorders. The using lines make the controls nameable
// from the tests, and the inherited constructors let a test pass only a parent or also an id,
// title and position.
class CRecordingSnapDlg : public SnapDlg {
 public:
  using SnapDlg::SnapDlg;
  using SnapDlg::m_buttonOk;
  using SnapDlg::m_checkBoxBoundingBox;
  using SnapDlg::m_checkBoxEdge;
  using SnapDlg::m_checkBoxEdgeEndpoint;
  using SnapDlg::m_checkBoxEdgeMidpoint;
  using SnapDlg::m_checkBoxFace;
  using SnapDlg::m_checkBoxFaceCenter;
  using SnapDlg::m_checkBoxGridPoint;
  using SnapDlg::m_checkBoxPivot;
  using SnapDlg::m_checkBoxVertex;
  using SnapDlg::m_choiceGridSubdivision;
  using SnapDlg::m_sizerButtons;
  using SnapDlg::m_toggleBtnEnableSnap;

 protected:
  // Each recorder logs its handler under its own name, the text that the rows and the click test
  // compare with.
  RECORD_FORM_HANDLER(sSnapDlgCalls, OnSnapChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(sSnapDlgCalls, OnGridSubdivisionSelected, wxCommandEvent)
};

class SnapDlgGui : public WxGuiTest {
 protected:
  void SetUp() override {
    // A skip leaves SetUp at once and the test body does not run, but gtest still calls TearDown,
    // so StopWindows also runs after a StartWindows that returned false.
    if (!StartWindows()) GTEST_SKIP() << "no display";
    sSnapDlgCalls.clear();
  }
  void TearDown() override { StopWindows(); }
};

TEST_F(SnapDlgGui, BuildsItsControlTree) {
  // The test body owns the form, so it is destroyed before TearDown calls StopWindows.
  auto form = std::make_unique<CRecordingSnapDlg>(nullptr);
  CRecordingSnapDlg& f = *form;
  // Rows are in depth-first order, each starting with its nesting depth: 0 sits in the top sizer,
  // 1 in the "Snap Type" box, 2 in the row that holds Grid Point and the choice. A sizer has no
  // window, hence nullptr. The last three values are proportion, flags and border.
  const std::vector<SFormItem> tree = {
      {0, "wxToggleButton \"Enable Snap\"", f.m_toggleBtnEnableSnap, 0, wxALL, 5},
      {0, "static V Snap Type", nullptr, 0, wxALL | wxEXPAND, 5},
      {1, "wxCheckBox \"Vertex\"", f.m_checkBoxVertex, 0, wxALL, 5},
      {1, "wxCheckBox \"Edge\"", f.m_checkBoxEdge, 0, wxALL, 5},
      {1, "wxCheckBox \"Edge Midpoint\"", f.m_checkBoxEdgeMidpoint, 0, wxALL, 5},
      {1, "wxCheckBox \"Edge Endpoint\"", f.m_checkBoxEdgeEndpoint, 0, wxALL, 5},
      {1, "wxCheckBox \"Face\"", f.m_checkBoxFace, 0, wxALL, 5},
      {1, "wxCheckBox \"Face Center\"", f.m_checkBoxFaceCenter, 0, wxALL, 5},
      {1, "wxCheckBox \"Pivot\"", f.m_checkBoxPivot, 0, wxALL, 5},
      {1, "wxCheckBox \"Bounding Box\"", f.m_checkBoxBoundingBox, 0, wxALL, 5},
      {1, "box H", nullptr, 1, wxEXPAND, 5},
      {2, "wxCheckBox \"Grid Point\"", f.m_checkBoxGridPoint, 0, wxALL | wxALIGN_CENTER, 5},
      {2, "wxChoice", f.m_choiceGridSubdivision, 0, wxALL | wxALIGN_CENTER, 5},
      {0, "box H", nullptr, 0, wxALL | wxEXPAND, 5},
  };
  // The standard button row is compared apart: its own layout is the
  // toolkit's.
  wxSizer* top = form->GetSizer();
  ASSERT_NE(top, nullptr);
  // Toggle, static box and button row make three; the assertion must hold before item 2 is
  // fetched.
  ASSERT_EQ(top->GetItemCount(), 3u);
  EXPECT_EQ(top->GetItem(2)->GetSizer(), f.m_sizerButtons);
  std::vector<lanthorn::test::SBuiltItem> built;
  lanthorn::test::WalkSizer(top, 0, built);
  // The full check, with the button row's own items appended as built.
  std::vector<SFormItem> expected = tree;
  // Only direct children of the button row are taken over. They can go at the end because that row
  // is the last item of the top sizer, so depth-first order is kept.
  for (const lanthorn::test::SBuiltItem& item : built)
    if (item.parent == f.m_sizerButtons)
      expected.push_back({item.depth, item.what, item.window, item.item->GetProportion(), item.item->GetFlag(),
                          item.item->GetBorder()});
  lanthorn::test::ExpectControlTree(form.get(), "box V", expected);

  // OK only, with its standard id.
  EXPECT_EQ(f.m_buttonOk->GetId(), wxID_OK);
  EXPECT_EQ(f.m_sizerButtons->GetAffirmativeButton(), f.m_buttonOk);
  EXPECT_EQ(f.m_sizerButtons->GetCancelButton(), nullptr);
  // The sizer's cancel slot and the window search are separate checks: a button with the cancel id
  // could exist without being registered in the sizer.
  EXPECT_EQ(form->FindWindow(wxID_CANCEL), nullptr);
}

TEST_F(SnapDlgGui, OpensCentredAtItsSizeOnTopWithEverythingOff) {
  auto form = std::make_unique<CRecordingSnapDlg>(nullptr);
  CRecordingSnapDlg& f = *form;
  EXPECT_EQ(form->GetTitle(), "Snap");
  EXPECT_EQ(form->GetSize(), wxSize(289, 341));
  EXPECT_TRUE(form->HasFlag(wxSTAY_ON_TOP));
  EXPECT_TRUE(form->HasFlag(wxCLIP_CHILDREN));
  // The client area leaves out space such as a taskbar, and its origin need not be 0,0. On an area
  // of 1920 x 1080 at the origin the expected position is 815, 369; the halves lost in the
  // division are why a difference of 1 is accepted.
  const wxRect area = wxDisplay(form.get()).GetClientArea();
  EXPECT_NEAR(form->GetPosition().x, area.x + (area.width - 289) / 2, 1);
  EXPECT_NEAR(form->GetPosition().y, area.y + (area.height - 341) / 2, 1);

  EXPECT_FALSE(f.m_toggleBtnEnableSnap->GetValue());
  for (wxCheckBox* box : {f.m_checkBoxVertex, f.m_checkBoxEdge, f.m_checkBoxEdgeMidpoint, f.m_checkBoxEdgeEndpoint,
                          f.m_checkBoxFace, f.m_checkBoxFaceCenter, f.m_checkBoxPivot, f.m_checkBoxBoundingBox,
                          f.m_checkBoxGridPoint})
    EXPECT_FALSE(box->GetValue()) << box->GetLabel();
  const std::vector<std::string> items = {"Grid Subdivision", "1 Unit",    "2 Units",   "4 Units",
                                          "8 Units",          "16 Units",  "32 units",  "64 units",
                                          "128 units",        "256 Units", "512 units", "1024 units"};
  // Stops the test on a different count, so the loop never asks for an entry that does not exist.
  // The labels are compared exactly, including the mixed "Units" and "units".
  ASSERT_EQ(f.m_choiceGridSubdivision->GetCount(), items.size());
  for (size_t i = 0; i < items.size(); ++i)
    EXPECT_EQ(f.m_choiceGridSubdivision->GetString(static_cast<unsigned>(i)).utf8_string(), items[i]);
  EXPECT_EQ(f.m_choiceGridSubdivision->GetSelection(), 0);
  EXPECT_TRUE(f.m_choiceGridSubdivision->HasFlag(wxCLIP_CHILDREN));
  form->Show();
  SaveScreenshot(form.get(), "SnapDlgGui.png");
  // Checked again because showing a window lays it out, which must not change its size.
  EXPECT_EQ(form->GetSize(), wxSize(289, 341));
}

TEST_F(SnapDlgGui, ElevenRowsReachTheirTwoHandlers) {
  auto form = std::make_unique<CRecordingSnapDlg>(nullptr);
  CRecordingSnapDlg& f = *form;
  // One toggle, nine check boxes and one choice give the eleven rows; the first ten share a
  // handler.
  std::vector<SConnectRow> rows = {
      {f.m_toggleBtnEnableSnap, wxEVT_COMMAND_TOGGLEBUTTON_CLICKED, "OnSnapChecked"}};
  for (wxCheckBox* box : {f.m_checkBoxVertex, f.m_checkBoxEdge, f.m_checkBoxEdgeMidpoint, f.m_checkBoxEdgeEndpoint,
                          f.m_checkBoxFace, f.m_checkBoxFaceCenter, f.m_checkBoxPivot, f.m_checkBoxBoundingBox,
                          f.m_checkBoxGridPoint})
    rows.push_back({box, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnSnapChecked"});
  rows.push_back({f.m_choiceGridSubdivision, wxEVT_COMMAND_CHOICE_SELECTED, "OnGridSubdivisionSelected"});
  lanthorn::test::ExpectConnectTable(rows, sSnapDlgCalls);
  // The OK button has no row of the form.
  const size_t called = sSnapDlgCalls.size();
  std::unique_ptr<wxEvent> ok = lanthorn::test::MakeEvent(wxEVT_COMMAND_BUTTON_CLICKED, f.m_buttonOk);
  f.m_buttonOk->GetEventHandler()->ProcessEvent(*ok);
  EXPECT_EQ(sSnapDlgCalls.size(), called);
}

// Clicks on the display: the toggle and every check box reach OnSnapChecked
// with the clicked control's event, which then shows the new state.
TEST_F(SnapDlgGui, ClicksOnTheToggleAndEveryBoxReachOnSnapChecked) {
  auto form = std::make_unique<CRecordingSnapDlg>(nullptr, wxID_ANY, "Snap", wxPoint(0, 0));
  CRecordingSnapDlg& f = *form;
  std::vector<wxObject*> sources;
  // Command events travel from a control up to its parents, so the form sees every click. Skip
  // passes the event on; without it, handlers the form had connected earlier would not get their
  // turn.
  auto note = [&](wxCommandEvent& event) {
    sources.push_back(event.GetEventObject());
    event.Skip();
  };
  form->Bind(wxEVT_CHECKBOX, note);
  form->Bind(wxEVT_TOGGLEBUTTON, note);
  form->Show();
  const std::vector<wxWindow*> controls = {f.m_toggleBtnEnableSnap, f.m_checkBoxVertex,     f.m_checkBoxEdge,
                                           f.m_checkBoxEdgeMidpoint, f.m_checkBoxEdgeEndpoint, f.m_checkBoxFace,
                                           f.m_checkBoxFaceCenter,  f.m_checkBoxPivot,       f.m_checkBoxBoundingBox,
                                           f.m_checkBoxGridPoint};
  for (wxWindow* control : controls) {
    SCOPED_TRACE(control->GetLabel().utf8_string());
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return control->IsShownOnScreen(); }));
    // Read before the click, so that the wait below measures this click alone.
    const size_t before = sSnapDlgCalls.size();
    // Near the left edge: the box of a check box, inside a toggle.
    const wxPoint at = control->ClientToScreen(wxPoint(8, control->GetClientSize().y / 2));
    wxUIActionSimulator mouse;
    mouse.MouseMove(at);
    // The pointer has to arrive first, or the click could land where it was before.
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return wxGetMousePosition() == at; }));
    mouse.MouseClick();
    // Waits for exactly one more call: a click that reached the handler twice would not pass as
    // one.
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return sSnapDlgCalls.size() == before + 1; }));
    EXPECT_EQ(sSnapDlgCalls.back(), "OnSnapChecked");
    EXPECT_EQ(sources.back(), control);
  }
  // Everything starts off and is clicked once, so the first and last controls of the list must now
  // be on.
  EXPECT_TRUE(f.m_toggleBtnEnableSnap->GetValue());
  EXPECT_TRUE(f.m_checkBoxGridPoint->GetValue());
  SaveScreenshot(form.get(), "SnapDlgClickedGui.png");
}

}  // namespace snap_dlg_gui_test
