// The snap dialog of the main window on a display: opened from the status
// bar's snap button, its controls show the snap manager's kinds and the
// snapping settings; clicks on its boxes and a chosen subdivision store them
// at once; settings without an entry select none.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/tglbtn.h>

#include "LevelWindow/SnapDialog.h"
#include "LevelWindow/SnapManager.h"
#include "MainWindow/MainStatusBar.h"
#include "MainWindow/MainWindowServices.h"
#include "mainWindowFixture.h"

namespace snap_dialog_gui_test {

// Names of the dialog's controls. The dialog is the editor's own class,
// never this one: the controls are read through the members it names.
class CSnapDialogMembers : public CSnapDialog {
 public:
  using CSnapDialog::m_checkBoxBoundingBox;
  using CSnapDialog::m_checkBoxEdge;
  using CSnapDialog::m_checkBoxEdgeEndpoint;
  using CSnapDialog::m_checkBoxEdgeMidpoint;
  using CSnapDialog::m_checkBoxFace;
  using CSnapDialog::m_checkBoxFaceCenter;
  using CSnapDialog::m_checkBoxGridPoint;
  using CSnapDialog::m_checkBoxPivot;
  using CSnapDialog::m_checkBoxVertex;
  using CSnapDialog::m_choiceGridSubdivision;
  using CSnapDialog::m_toggleBtnEnableSnap;
};

// The dialog's controls, reached as a user finds them: by their labels;
// `->` reaches the dialog itself.
struct SSnapDialogControls {
  explicit SSnapDialogControls(CSnapDialog* dialog)
      : self(dialog),
        m_checkBoxBoundingBox(dialog->*&CSnapDialogMembers::m_checkBoxBoundingBox),
        m_checkBoxEdge(dialog->*&CSnapDialogMembers::m_checkBoxEdge),
        m_checkBoxEdgeEndpoint(dialog->*&CSnapDialogMembers::m_checkBoxEdgeEndpoint),
        m_checkBoxEdgeMidpoint(dialog->*&CSnapDialogMembers::m_checkBoxEdgeMidpoint),
        m_checkBoxFace(dialog->*&CSnapDialogMembers::m_checkBoxFace),
        m_checkBoxFaceCenter(dialog->*&CSnapDialogMembers::m_checkBoxFaceCenter),
        m_checkBoxGridPoint(dialog->*&CSnapDialogMembers::m_checkBoxGridPoint),
        m_checkBoxPivot(dialog->*&CSnapDialogMembers::m_checkBoxPivot),
        m_checkBoxVertex(dialog->*&CSnapDialogMembers::m_checkBoxVertex),
        m_choiceGridSubdivision(dialog->*&CSnapDialogMembers::m_choiceGridSubdivision),
        m_toggleBtnEnableSnap(dialog->*&CSnapDialogMembers::m_toggleBtnEnableSnap) {}
  CSnapDialog* operator->() const { return self; }
  CSnapDialog* self;
  wxCheckBox* m_checkBoxBoundingBox;
  wxCheckBox* m_checkBoxEdge;
  wxCheckBox* m_checkBoxEdgeEndpoint;
  wxCheckBox* m_checkBoxEdgeMidpoint;
  wxCheckBox* m_checkBoxFace;
  wxCheckBox* m_checkBoxFaceCenter;
  wxCheckBox* m_checkBoxGridPoint;
  wxCheckBox* m_checkBoxPivot;
  wxCheckBox* m_checkBoxVertex;
  wxChoice* m_choiceGridSubdivision;
  wxToggleButton* m_toggleBtnEnableSnap;
};

class SnapDialogGui : public lanthorn::test::MainWindowFixture {
 protected:
  bool Open() {
    if (!MakeWindow()) return false;
    mWindow->Show();
    return true;
  }
  CSnapManager& Snap() { return *CMainWindowServices::GetInstance()->GetSnapManager(); }
  SSnapDialogControls Dialog() { return SSnapDialogControls(mWindow->GetSnapDialog()); }
  void Click(wxWindow* control, const wxPoint& at) {
    ASSERT_TRUE(PumpUntil([&] { return control->IsShownOnScreen(); }));
    ClickWindowAt(control, at);
  }
  // The status bar's snap button, clicked on the display.
  void ClickSnapButton() {
    wxWindow* button = mWindow->GetMainStatusBar()->GetSnapButton();
    Click(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
    ASSERT_TRUE(PumpUntil([&] { return Dialog()->IsShownOnScreen(); }));
  }
  // A check box clicked on its box.
  void ClickBox(wxCheckBox* box) {
    const bool was = box->GetValue();
    Click(box, wxPoint(8, box->GetClientSize().y / 2));
    ASSERT_TRUE(PumpUntil([&] { return box->GetValue() != was; }));
  }
  // A subdivision chosen as the choice reports it.
  void Choose(int selection) {
    wxChoice* choice = Dialog().m_choiceGridSubdivision;
    choice->SetSelection(selection);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(selection);
    choice->GetEventHandler()->ProcessEvent(event);
  }
};

// Each kind bit ticks its own box and no other.
TEST_F(SnapDialogGui, OpeningShowsTheEnabledKindsAndSettings) {
  if (!Open()) return;
  const SSnapDialogControls d = Dialog();
  const std::vector<std::pair<wxCheckBox*, int>> boxes = {
      {d.m_checkBoxVertex, 2},   {d.m_checkBoxEdge, 4},       {d.m_checkBoxEdgeMidpoint, 8},
      {d.m_checkBoxEdgeEndpoint, 16}, {d.m_checkBoxFace, 32}, {d.m_checkBoxFaceCenter, 64},
      {d.m_checkBoxPivot, 128},  {d.m_checkBoxBoundingBox, 256}, {d.m_checkBoxGridPoint, 1}};
  for (const auto& [box, bit] : boxes) {
    SCOPED_TRACE(box->GetLabel().utf8_string());
    Snap().SetEnabledKinds(bit);
    d->UpdateControls();
    for (const auto& [other, otherBit] : boxes) EXPECT_EQ(other->GetValue(), other == box) << otherBit;
  }

  Snap().SetEnabledKinds(2 | 32 | 1);
  mSettings.SetSnapMovement(true);
  mSettings.SetSnapMovementUnits(8);
  ClickSnapButton();
  EXPECT_TRUE(d.m_checkBoxVertex->GetValue());
  EXPECT_TRUE(d.m_checkBoxFace->GetValue());
  EXPECT_TRUE(d.m_checkBoxGridPoint->GetValue());
  EXPECT_FALSE(d.m_checkBoxEdge->GetValue());
  EXPECT_TRUE(d.m_toggleBtnEnableSnap->GetValue());
  EXPECT_EQ(d.m_choiceGridSubdivision->GetStringSelection(), "4 Units");
  // Every control lies wholly within the dialog, at least 289 x 341.
  EXPECT_GE(d->GetSize().x, 289);
  EXPECT_GE(d->GetSize().y, 341);
  const wxRect inside(wxPoint(0, 0), d->GetClientSize());
  for (wxWindow* control : {static_cast<wxWindow*>(d.m_toggleBtnEnableSnap), static_cast<wxWindow*>(d.m_checkBoxGridPoint),
                            static_cast<wxWindow*>(d.m_choiceGridSubdivision), d->FindWindow(wxID_OK)}) {
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(inside.Contains(control->GetRect())) << control->GetLabel();
    EXPECT_GT(control->GetSize().y, 10) << control->GetLabel();
  }
  SaveScreenshot(d.self, "SnapDialogGui.png");
}

// SnapMovementUnits to the entry shown, and entries back to the units they
// store; values without an entry select none.
TEST_F(SnapDialogGui, SubdivisionFollowsSnapMovementUnits) {
  if (!Open()) return;
  struct SCase {
    int units;
    int selection;
  };
  const SCase cases[] = {{1, 0},   {2, 1},  {4, 2},   {2048, 11}, {3, 1},
                         {0, wxNOT_FOUND}, {-4, wxNOT_FOUND}, {4096, wxNOT_FOUND}, {1 << 30, wxNOT_FOUND}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.units);
    mSettings.SetSnapMovementUnits(c.units);
    Dialog()->UpdateControls();
    EXPECT_EQ(Dialog().m_choiceGridSubdivision->GetSelection(), c.selection);
  }
  for (int selection = 0; selection < 12; ++selection) {
    Choose(selection);
    EXPECT_EQ(mSettings.GetSnapMovementUnits(), 1 << selection);
  }
}

TEST_F(SnapDialogGui, TickingGridPointWithOthersStoresBothBits) {
  if (!Open()) return;
  Snap().SetEnabledKinds(ESK_VERTEX);
  mSettings.SetSnapMovement(false);
  ClickSnapButton();
  ClickBox(Dialog().m_checkBoxGridPoint);
  EXPECT_EQ(Snap().GetEnabledKinds(), ESK_VERTEX | ESK_GRID_POINT);
  ClickBox(Dialog().m_checkBoxPivot);
  EXPECT_EQ(Snap().GetEnabledKinds(), ESK_VERTEX | ESK_GRID_POINT | ESK_PIVOT);
  ClickBox(Dialog().m_checkBoxVertex);
  EXPECT_EQ(Snap().GetEnabledKinds(), ESK_GRID_POINT | ESK_PIVOT);
  EXPECT_FALSE(mSettings.IsSnapMovement());

  // The toggle switches snapping on.
  wxToggleButton* toggle = Dialog().m_toggleBtnEnableSnap;
  Click(toggle, wxPoint(toggle->GetClientSize().x / 2, toggle->GetClientSize().y / 2));
  ASSERT_TRUE(PumpUntil([&] { return mSettings.IsSnapMovement(); }));
  EXPECT_EQ(Snap().GetEnabledKinds(), ESK_GRID_POINT | ESK_PIVOT);
  SaveScreenshot(Dialog().self, "SnapDialogTickedGui.png");
}

TEST_F(SnapDialogGui, GridSubdivisionStoresOneAndReopensSelected) {
  if (!Open()) return;
  mSettings.SetSnapMovementUnits(64);
  ClickSnapButton();
  EXPECT_EQ(Dialog().m_choiceGridSubdivision->GetStringSelection(), "32 units");
  Choose(0);
  EXPECT_EQ(mSettings.GetSnapMovementUnits(), 1);
  Dialog()->Hide();
  ASSERT_TRUE(PumpUntil([&] { return !Dialog()->IsShown(); }));
  ClickSnapButton();
  EXPECT_EQ(Dialog().m_choiceGridSubdivision->GetStringSelection(), "Grid Subdivision");

  // OK hides the dialog; the settings stay.
  Choose(11);
  Dialog()->Hide();
  mSettings.SetSnapMovementUnits(2048);
  ClickSnapButton();
  EXPECT_EQ(Dialog().m_choiceGridSubdivision->GetStringSelection(), "1024 units");
}

}  // namespace snap_dialog_gui_test
