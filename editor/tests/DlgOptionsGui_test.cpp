// The Options dialog form as built on screen: its frame, the control trees of
// its six pages, the ids in creation order, the 65 connections in handler
// order and their removal, and what the controls show before a derived
// window fills them.
#include "Forms/DlgOptions.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "LevelManager/LevelManager.h"
#include "formTable.h"
#include "optionsDialogParts.h"
#include "testSupport.h"
#include "wxGuiTest.h"

namespace dlg_options_gui_test {

using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

// Every handler notes its name and lets the event go on.
class CRecordingOptions : public lanthorn::test::COptionsParts<DlgOptions> {
 public:
  using COptionsParts::COptionsParts;
  // Names of the handlers that ran, in the order they ran. It is public because the connection
  // test hands it to the table check and compares its size before and after firing events.
  std::vector<std::string> calls;

  // Each entry gives the log, the handler name and the event class that handler takes. The class
  // has to agree with the form's own handler for the recorder to stand in for it, hence
  // wxScrollEvent for the slider, wxFocusEvent for the mesh scale and picker events for files and
  // colours. The 57 names stand in the same order as in DlgOptionsRows.
  RECORD_FORM_HANDLER(calls, OnShowTriggerWireframeChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnShowCollisionsWireframeChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnBoundingBoxPivotChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnRandomScaleChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnRandomRotateChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnSnapCollisionChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnAutoLinkWaypointsChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnShowAllLinksChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnShowPathChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnShowLinksOverGeometryChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnLinksLineWidthChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnDisableMipmapsChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnUsePvxChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnDisableFogChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnCenterOnMainWindowChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnCenterOnObjectTreeChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnBackupOnSaveChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnAllowForceLoadChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnAutosaveChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnAutosaveIntervalChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnViewHiddenPropertiesChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnViewSelectionProjectionChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnCollisionDisplaySelected, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnGeometryDisplaySelected, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnNavmeshDisplaySelected, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnAutocenterDistanceChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnCameraXChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnCameraYChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnCameraZChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnBackgroundColourChanged, wxColourPickerEvent)
  RECORD_FORM_HANDLER(calls, OnHideSmallObjectsChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnSmallObjectsSizeScroll, wxScrollEvent)
  RECORD_FORM_HANDLER(calls, OnGolAutocenterDistanceChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnGolCameraXChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnGolCameraYChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnGolCameraZChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnGolBackgroundColourChanged, wxColourPickerEvent)
  RECORD_FORM_HANDLER(calls, OnGridSizeChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnUnitSubdivisionsChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnUnitSizeChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnUnitSizeUnitSelected, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnHideUnitSubdivisionsChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnShowFullGridChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnSystemUnitsScaleChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnSystemUnitsSelected, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnMeshFileChanged, wxFileDirPickerEvent)
  RECORD_FORM_HANDLER(calls, OnClearMeshClick, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnAnimFileChanged, wxFileDirPickerEvent)
  RECORD_FORM_HANDLER(calls, OnClearAnimClick, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnAnimationSelected, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnLoopAnimChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnLinkNodeSelected, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnVisibleChecked, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnMeshScaleKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(calls, OnBackgroundImageChanged, wxFileDirPickerEvent)
  RECORD_FORM_HANDLER(calls, OnClearBackgroundImageClick, wxCommandEvent)
  RECORD_FORM_HANDLER(calls, OnEffectsBackgroundColourChanged, wxColourPickerEvent)

};

// The connect table in handler order: orders 1 to 57, the slider's nine
// scroll rows at order 32.
std::vector<SConnectRow> DlgOptionsRows(CRecordingOptions& d) {
  // Short names for the seven event types that recur in the rows below. The focus event of the
  // mesh scale field and the scroll events of the slider are spelled out where they are used.
  const wxEventType check = wxEVT_COMMAND_CHECKBOX_CLICKED;
  const wxEventType text = wxEVT_COMMAND_TEXT_UPDATED;
  const wxEventType combo = wxEVT_COMMAND_COMBOBOX_SELECTED;
  const wxEventType choice = wxEVT_COMMAND_CHOICE_SELECTED;
  const wxEventType colour = wxEVT_COMMAND_COLOURPICKER_CHANGED;
  const wxEventType file = wxEVT_COMMAND_FILEPICKER_CHANGED;
  const wxEventType click = wxEVT_COMMAND_BUTTON_CLICKED;
  // Orders 1 to 31, one row each: the control that sends the event, the event type, and the
  // handler expected to run. The handler is given as text because the recorder logs names, so a
  // renamed handler must be changed here and in CRecordingOptions alike.
  std::vector<SConnectRow> rows = {
      {d.m_checkBoxShowTriggerWireframe, check, "OnShowTriggerWireframeChecked"},
      {d.m_checkBoxShowCollisionsWireframe, check, "OnShowCollisionsWireframeChecked"},
      {d.m_checkBoxBoundingBoxPivot, check, "OnBoundingBoxPivotChecked"},
      {d.m_textCtrlRandomScale, text, "OnRandomScaleChanged"},
      {d.m_textCtrlRandomRotate, text, "OnRandomRotateChanged"},
      {d.m_textCtrlSnapCollision, text, "OnSnapCollisionChanged"},
      {d.m_checkBoxAutoLinkWaypoints, check, "OnAutoLinkWaypointsChecked"},
      {d.m_checkBoxShowAllLinks, check, "OnShowAllLinksChecked"},
      {d.m_checkBoxShowPath, check, "OnShowPathChecked"},
      {d.m_checkBoxShowLinksOverGeometry, check, "OnShowLinksOverGeometryChecked"},
      {d.m_textCtrlLinksLineWidth, text, "OnLinksLineWidthChanged"},
      {d.m_checkBoxDisableMipmaps, check, "OnDisableMipmapsChecked"},
      {d.m_checkBoxUsePvx, check, "OnUsePvxChecked"},
      {d.m_checkBoxDisableFog, check, "OnDisableFogChecked"},
      {d.m_checkBoxCenterOnMainWindow, check, "OnCenterOnMainWindowChecked"},
      {d.m_checkBoxCenterOnObjectTree, check, "OnCenterOnObjectTreeChecked"},
      {d.m_checkBoxBackupOnSave, check, "OnBackupOnSaveChecked"},
      {d.m_checkBoxAllowForceLoad, check, "OnAllowForceLoadChecked"},
      {d.m_checkBoxAutosave, check, "OnAutosaveChecked"},
      {d.m_textCtrlAutosaveInterval, text, "OnAutosaveIntervalChanged"},
      {d.m_checkBoxViewHiddenProperties, check, "OnViewHiddenPropertiesChecked"},
      {d.m_checkBoxViewSelectionProjection, check, "OnViewSelectionProjectionChecked"},
      {d.m_comboBoxCollisionDisplay, combo, "OnCollisionDisplaySelected"},
      {d.m_comboBoxGeometryDisplay, combo, "OnGeometryDisplaySelected"},
      {d.m_comboBoxNavmeshDisplay, combo, "OnNavmeshDisplaySelected"},
      {d.m_textCtrlAutocenterDistance, text, "OnAutocenterDistanceChanged"},
      {d.m_textCtrlCameraX, text, "OnCameraXChanged"},
      {d.m_textCtrlCameraY, text, "OnCameraYChanged"},
      {d.m_textCtrlCameraZ, text, "OnCameraZChanged"},
      {d.m_colourPickerBackground, colour, "OnBackgroundColourChanged"},
      {d.m_checkBoxHideSmallObjects, check, "OnHideSmallObjectsChecked"}};
  // A slider reports every kind of movement as its own event type, so one handler needs nine
  // connections. They go in after the first 31 rows and take positions 32 to 40, which is what
  // makes the row count exceed the handler count by eight.
  for (const wxEventType scroll :
       {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
        wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
    rows.push_back({d.m_sliderSmallObjectsSize, scroll, "OnSmallObjectsSizeScroll"});
  // Orders 33 to 57, 25 rows with one handler each. They are kept apart from the first list only
  // so that the scroll rows can be pushed between the two; appended, they take positions 41 to 65.
  const std::vector<SConnectRow> rest = {
      {d.m_textCtrlGolAutocenterDistance, text, "OnGolAutocenterDistanceChanged"},
      {d.m_textCtrlGolCameraX, text, "OnGolCameraXChanged"},
      {d.m_textCtrlGolCameraY, text, "OnGolCameraYChanged"},
      {d.m_textCtrlGolCameraZ, text, "OnGolCameraZChanged"},
      {d.m_colourPickerGolBackground, colour, "OnGolBackgroundColourChanged"},
      {d.m_textCtrlGridSize, text, "OnGridSizeChanged"},
      {d.m_textCtrlUnitSubdivisions, text, "OnUnitSubdivisionsChanged"},
      {d.m_textCtrlUnitSize, text, "OnUnitSizeChanged"},
      {d.m_choiceUnitSize, choice, "OnUnitSizeUnitSelected"},
      {d.m_checkBoxHideUnitSubdivisions, check, "OnHideUnitSubdivisionsChecked"},
      {d.m_checkBoxShowFullGrid, check, "OnShowFullGridChecked"},
      {d.m_textCtrlSystemUnitsScale, text, "OnSystemUnitsScaleChanged"},
      {d.m_choiceSystemUnits, choice, "OnSystemUnitsSelected"},
      {d.m_filePickerMesh, file, "OnMeshFileChanged"},
      {d.m_buttonClearMesh, click, "OnClearMeshClick"},
      {d.m_filePickerAnim, file, "OnAnimFileChanged"},
      {d.m_buttonClearAnim, click, "OnClearAnimClick"},
      {d.m_choiceAnimation, choice, "OnAnimationSelected"},
      {d.m_checkBoxLoopAnim, check, "OnLoopAnimChecked"},
      {d.m_choiceLinkNode, choice, "OnLinkNodeSelected"},
      {d.m_checkBoxVisible, check, "OnVisibleChecked"},
      {d.m_textCtrlMeshScale, wxEVT_KILL_FOCUS, "OnMeshScaleKillFocus"},
      {d.m_filePickerBackgroundImage, file, "OnBackgroundImageChanged"},
      {d.m_buttonClearBackgroundImage, click, "OnClearBackgroundImageClick"},
      {d.m_colourPickerEffectsBackground, colour, "OnEffectsBackgroundColourChanged"}};
  // Appending must come after the scroll loop, or the slider's rows would land at the end and the
  // table would no longer follow handler order.
  rows.insert(rows.end(), rest.begin(), rest.end());
  return rows;
}

// Walks the window tree depth first and adds each matching child before it descends into that
// child. The result follows creation order as long as the form finishes one container before it
// starts the next, since wx keeps children in the order they were added. The window passed in is
// not itself tested, only what lies below it, and results are appended to whatever the vector
// already holds.
void DlgOptionsCollectIds(wxWindow* window, std::vector<std::pair<int, wxWindow*>>& ids) {
  for (wxWindow* child : window->GetChildren()) {
    // The range is wider than the 7000 to 7022 the form is expected to use. A stray control with
    // id 7023 is therefore collected too and makes the size check in the id test fail, instead of
    // passing unseen. Both ends are included.
    if (child->GetId() >= 7000 && child->GetId() <= 7099) ids.emplace_back(child->GetId(), child);
    DlgOptionsCollectIds(child, ids);
  }
}

// Gives each test a newly built dialog of its own, so ticks, texts and disconnected handlers in
// one test cannot reach another. The dialog may only live between StartWindows and StopWindows.
class DlgOptionsGui : public WxGuiTest {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp at once, so without a display no dialog is built and the test
    // body does not run. GoogleTest still calls TearDown afterwards.
    if (!StartWindows()) GTEST_SKIP() << "no display";
    // Built without a parent and with no fixed id. It is not shown here; only the screenshot test
    // does that, and the others read the controls of a hidden form.
    mDialog = std::make_unique<CRecordingOptions>(nullptr, wxID_ANY);
  }
  void TearDown() override {
    // The dialog has to go before StopWindows ends the window system it belongs to. After a
    // skipped SetUp the pointer is null and the reset does nothing.
    mDialog.reset();
    StopWindows();
  }
  // Owns the dialog under test; null until SetUp has built it, and after a skip.
  std::unique_ptr<CRecordingOptions> mDialog;
};

// Checks the outer shell from the top down: window styles, the two items of the top sizer, the OK
// button, then the caption, window and scroll step of each notebook page. What the pages contain
// is left to the page tests, apart from the empty Selection page.
TEST_F(DlgOptionsGui, BuildsTheFrameAndSixScrolledPages) {
  CRecordingOptions& d = *mDialog;
  EXPECT_EQ(d.GetTitle(), "Options");
  // GetSize gives the size of the whole window, not of its client area, so this is the outer size
  // in pixels.
  EXPECT_EQ(d.GetSize(), wxSize(580, 824));
  // Each style bit is tested by itself, so the message names the one that is gone. Additional
  // styles on the dialog do not fail these checks.
  EXPECT_TRUE(d.HasFlag(wxRESIZE_BORDER));
  EXPECT_TRUE(d.HasFlag(wxRAISED_BORDER));
  EXPECT_TRUE(d.HasFlag(wxCAPTION));
  EXPECT_TRUE(d.HasFlag(wxCLOSE_BOX));

  wxSizer* top = d.GetSizer();
  ASSERT_NE(top, nullptr);
  // The description reads as kind, direction and caption: a static box sizer, vertical, whose box
  // carries the text "label". The page tables below use the same notation, as in "static V Links".
  EXPECT_EQ(lanthorn::test::DescribeSizer(top), "static V label");
  // An ASSERT, because the items at index 0 and 1 are dereferenced next and a shorter sizer would
  // give null pointers.
  ASSERT_EQ(top->GetItemCount(), 2u);
  // The braces matter: GetItem is overloaded for a window, a sizer and an index, and a bare 0
  // could also be read as a null pointer, which makes the call ambiguous.
  wxSizerItem* notebook = top->GetItem(size_t{0});
  EXPECT_EQ(notebook->GetWindow(), d.m_notebook);
  // With proportion 0 the notebook keeps its minimum height and does not grow when the dialog is
  // made taller. The button panel below is the only item with a positive proportion, so it takes
  // all the spare height; its value of 5 would matter only beside another weighted item.
  EXPECT_EQ(notebook->GetProportion(), 0);
  EXPECT_EQ(notebook->GetFlag(), FormSizerFlags(top, wxALL | wxEXPAND));
  EXPECT_EQ(notebook->GetBorder(), 0);
  // A width of -1 is the wx default and sets no minimum, so only the height of 650 is fixed and
  // the width comes from the expand flag.
  EXPECT_EQ(d.m_notebook->GetMinSize(), wxSize(-1, 650));
  wxSizerItem* panel = top->GetItem(size_t{1});
  EXPECT_EQ(panel->GetWindow(), d.m_panelButtons);
  EXPECT_EQ(panel->GetProportion(), 5);
  EXPECT_EQ(panel->GetFlag(), FormSizerFlags(top, wxALL | wxEXPAND));
  EXPECT_EQ(panel->GetBorder(), 5);
  // The standard id is what lets wxDialog handle the button by itself; the form connects no
  // handler to it, which the connection test confirms. The button sizer must know it as the
  // affirmative button, and there is no cancel button beside it.
  EXPECT_EQ(d.m_buttonOk->GetId(), wxID_OK);
  EXPECT_EQ(d.m_buttonOk->GetParent(), d.m_panelButtons);
  EXPECT_EQ(d.m_sizerButtons->GetAffirmativeButton(), d.m_buttonOk);
  EXPECT_EQ(d.m_sizerButtons->GetCancelButton(), nullptr);

  // Captions and windows are two parallel arrays in tab order, paired by index. Texts are compared
  // character by character, so "Camera/ View" and "GOL Camera/View" differ in the space after the
  // slash as well.
  const char* captions[] = {"General", "Camera/ View", "GOL Camera/View", "Units and Grid", "Selection",
                            "Cindels Enviroment"};
  wxScrolledWindow* pages[] = {d.m_scrolledWindowGeneral, d.m_scrolledWindowCamera, d.m_scrolledWindowGolCamera,
                               d.m_scrolledWindowUnits,   d.m_scrolledWindowSelection,
                               d.m_scrolledWindowEffectsEnvironment};
  // Must hold before the loop, which asks the notebook for pages 0 to 5 by index.
  ASSERT_EQ(d.m_notebook->GetPageCount(), 6u);
  // The first page, General, is the one in front when the dialog opens.
  EXPECT_EQ(d.m_notebook->GetSelection(), 0);
  for (size_t i = 0; i < 6; ++i) {
    // Adds the page caption to each failure inside the loop, since all six pages share the same
    // lines.
    SCOPED_TRACE(captions[i]);
    EXPECT_EQ(d.m_notebook->GetPageText(i), captions[i]);
    EXPECT_EQ(d.m_notebook->GetPage(i), pages[i]);
    EXPECT_EQ(pages[i]->GetParent(), d.m_notebook);
    EXPECT_TRUE(pages[i]->HasFlag(wxHSCROLL));
    EXPECT_TRUE(pages[i]->HasFlag(wxVSCROLL));
    // Both start at 0 so that a page on which no scroll rate was set cannot pass by chance; the
    // expected step is 5 pixels in either direction.
    int stepX = 0;
    int stepY = 0;
    pages[i]->GetScrollPixelsPerUnit(&stepX, &stepY);
    EXPECT_EQ(stepX, 5);
    EXPECT_EQ(stepY, 5);
  }
  // The "Selection" page is an empty sizer a derived window adds to.
  ASSERT_NE(d.m_sizerSelection, nullptr);
  // The member and the sizer installed on the page must be the same object, otherwise controls
  // that a derived window adds through the member would never be laid out on the page.
  EXPECT_EQ(d.m_scrolledWindowSelection->GetSizer(), d.m_sizerSelection);
  EXPECT_EQ(d.m_sizerSelection->GetItemCount(), 0u);
  EXPECT_TRUE(d.m_scrolledWindowSelection->GetChildren().empty());
  // The two camera pages also expose their root sizer as a member, and the same identity is
  // required there.
  EXPECT_EQ(d.m_scrolledWindowCamera->GetSizer(), d.m_sizerCamera);
  EXPECT_EQ(d.m_scrolledWindowGolCamera->GetSizer(), d.m_sizerGolCamera);
}

// Compares the whole page with a table and then checks the starting values, which the table does
// not hold: ticks, texts, list entries and tool tips.
TEST_F(DlgOptionsGui, GeneralPageFollowsItsTable) {
  CRecordingOptions& d = *mDialog;
  // Flags of the rows made of a field with words around it: the three offset rows and the autosave
  // interval. The line width row inside Links looks alike but is added with proportion 1 and plain
  // wxEXPAND, so it does not use this constant.
  const int row = wxALL | wxEXPAND | wxSHAPED | wxALIGN_CENTER_VERTICAL;
  // A row holds nesting depth, description, the member expected at that place, proportion, sizer
  // flags and border. An item belongs to the nearest sizer above it that is one level shallower:
  // "Links line width:" at depth 2 sits in the "box H" at depth 1, which sits in "static V Links"
  // at depth 0. Sizers have no member and carry a null pointer, so a sizer is identified by its
  // place and description alone.
  const std::vector<SFormItem> tree = {
      {0, "wxCheckBox \"Show Trigger/CollisionBox Wireframe\"", d.m_checkBoxShowTriggerWireframe, 0, wxALL, 5},
      {0, "wxCheckBox \"Show Collisions Wireframe\"", d.m_checkBoxShowCollisionsWireframe, 0, wxALL, 5},
      {0, "wxCheckBox \"Use BoundingBox Center as Pivot\"", d.m_checkBoxBoundingBoxPivot, 0, wxALL, 5},
      {0, "box H", nullptr, 0, row, 5},
      {1, "wxStaticText \"Random Scale Offset:\"", d.m_staticTextRandomScale, 0, wxALIGN_CENTER, 5},
      {1, "wxTextCtrl", d.m_textCtrlRandomScale, 0, wxALL | wxALIGN_CENTER, 5},
      {1, "wxStaticText \"(+/- percent)\"", d.m_staticTextRandomScaleUnit, 0, wxALL, 5},
      {0, "box H", nullptr, 0, row, 5},
      {1, "wxStaticText \"Random Rotate Offset:\"", d.m_staticTextRandomRotate, 0, wxALIGN_CENTER, 5},
      {1, "wxTextCtrl", d.m_textCtrlRandomRotate, 0, wxALL | wxALIGN_CENTER, 5},
      {1, "wxStaticText \"(+/- degrees)\"", d.m_staticTextRandomRotateUnit, 0, wxALL, 5},
      {0, "box H", nullptr, 0, row, 5},
      {1, "wxStaticText \"Snap Collision Offset:\"", d.m_staticTextSnapCollision, 0, wxALIGN_CENTER, 5},
      {1, "wxTextCtrl", d.m_textCtrlSnapCollision, 0, wxALL | wxALIGN_CENTER, 5},
      {1, "wxStaticText \"(+/- cm)\"", d.m_staticTextSnapCollisionUnit, 0, wxALL, 5},
      {0, "static V Links", nullptr, 0, wxEXPAND, 5},
      {1, "wxCheckBox \"Auto link new waypoints\"", d.m_checkBoxAutoLinkWaypoints, 0, wxALL, 5},
      {1, "wxCheckBox \"Show All Links\"", d.m_checkBoxShowAllLinks, 0, wxALL, 5},
      {1, "wxCheckBox \"Show Path\"", d.m_checkBoxShowPath, 0, wxALL, 5},
      {1, "wxCheckBox \"Show links over geometry\"", d.m_checkBoxShowLinksOverGeometry, 0, wxALL, 5},
      {1, "box H", nullptr, 1, wxEXPAND, 5},
      {2, "wxStaticText \"Links line width:\"", d.m_staticTextLinksLineWidth, 0, wxALIGN_CENTER, 5},
      {2, "wxTextCtrl", d.m_textCtrlLinksLineWidth, 0, wxALL | wxALIGN_CENTER, 5},
      {0, "wxCheckBox \"Disable mipmaps (restart to see effects)\"", d.m_checkBoxDisableMipmaps, 0, wxALL, 5},
      {0, "wxCheckBox \"Use Pvx instead of TGA\"", d.m_checkBoxUsePvx, 0, wxALL, 5},
      {0, "wxCheckBox \"Disable fog\"", d.m_checkBoxDisableFog, 0, wxALL, 5},
      {0, "wxCheckBox \"Center on main window dbl click\"", d.m_checkBoxCenterOnMainWindow, 0, wxALL, 5},
      {0, "wxCheckBox \"Center on LvlObjectTree dbl click\"", d.m_checkBoxCenterOnObjectTree, 0, wxALL, 5},
      {0, "static V Autosave", nullptr, 0, wxEXPAND, 5},
      {1, "box H", nullptr, 1, wxEXPAND, 5},
      {2, "wxCheckBox \"Make backup when saving\"", d.m_checkBoxBackupOnSave, 0, wxALL, 5},
      {2, "wxCheckBox \"Allow force level load\"", d.m_checkBoxAllowForceLoad, 0, wxALL, 5},
      {1, "box H", nullptr, 0, row, 5},
      {2, "wxCheckBox \"Autosave every: \"", d.m_checkBoxAutosave, 0, wxALL, 5},
      {2, "wxTextCtrl", d.m_textCtrlAutosaveInterval, 0, wxALL, 5},
      {2, "wxStaticText \"seconds\"", d.m_staticTextSeconds, 0, wxALL, 5},
      {0, "wxCheckBox \"View Hidden Properties\"", d.m_checkBoxViewHiddenProperties, 0, wxALL, 5},
      {0, "wxCheckBox \"View Selection Projection\"", d.m_checkBoxViewSelectionProjection, 0, wxALL, 5},
      {0, "box V", nullptr, 1, wxEXPAND, 5},
      {1, "static V Display status", nullptr, 1, wxEXPAND, 5},
      {2, "box H", nullptr, 1, wxEXPAND, 5},
      {3, "wxStaticText \"Collision display type\"", d.m_staticTextCollisionDisplay, 0, wxALL, 5},
      {3, "wxComboBox", d.m_comboBoxCollisionDisplay, 0, wxALL, 5},
      {2, "box H", nullptr, 1, wxEXPAND, 5},
      {3, "wxStaticText \"Geometry display type\"", d.m_staticTextGeometryDisplay, 0, wxALL, 5},
      {3, "wxComboBox", d.m_comboBoxGeometryDisplay, 0, wxALL, 5},
      {2, "box H", nullptr, 1, wxEXPAND, 5},
      {3, "wxStaticText \"Navmesh display type\"", d.m_staticTextNavmeshDisplay, 0, wxALL, 5},
      {3, "wxComboBox", d.m_comboBoxNavmeshDisplay, 0, wxALL, 5}};
  // The root sizer has no row in the table; it is described by the second argument, and depth 0
  // means directly inside it.
  lanthorn::test::ExpectControlTree(d.m_scrolledWindowGeneral, "box V", tree);

  // Ticked as the table says, every other box clear.
  const std::set<wxCheckBox*> ticked = {d.m_checkBoxShowCollisionsWireframe, d.m_checkBoxAutoLinkWaypoints,
                                        d.m_checkBoxCenterOnMainWindow,      d.m_checkBoxCenterOnObjectTree,
                                        d.m_checkBoxBackupOnSave,            d.m_checkBoxAutosave,
                                        d.m_checkBoxViewHiddenProperties,    d.m_checkBoxViewSelectionProjection};
  // All 17 check boxes of the page, of which the 8 in the set must be ticked and the other 9
  // clear. A new box on this page has to be added here, and to the set as well if it starts
  // ticked. The label is printed because every box fails on the same line.
  for (wxCheckBox* box : {d.m_checkBoxShowTriggerWireframe, d.m_checkBoxShowCollisionsWireframe,
                          d.m_checkBoxBoundingBoxPivot, d.m_checkBoxAutoLinkWaypoints, d.m_checkBoxShowAllLinks,
                          d.m_checkBoxShowPath, d.m_checkBoxShowLinksOverGeometry, d.m_checkBoxDisableMipmaps,
                          d.m_checkBoxUsePvx, d.m_checkBoxDisableFog, d.m_checkBoxCenterOnMainWindow,
                          d.m_checkBoxCenterOnObjectTree, d.m_checkBoxBackupOnSave, d.m_checkBoxAllowForceLoad,
                          d.m_checkBoxAutosave, d.m_checkBoxViewHiddenProperties,
                          d.m_checkBoxViewSelectionProjection})
    EXPECT_EQ(box->GetValue(), ticked.count(box) == 1) << box->GetLabel();
  // The form puts no numbers into these fields, so until they are filled their text is empty and
  // must not be read as a value.
  for (wxTextCtrl* field : {d.m_textCtrlRandomScale, d.m_textCtrlRandomRotate, d.m_textCtrlSnapCollision,
                            d.m_textCtrlLinksLineWidth, d.m_textCtrlAutosaveInterval})
    EXPECT_TRUE(field->GetValue().empty());
  // The text and the list are checked separately, because the text of a combo box can be set
  // without picking an entry. The order of the entries counts too, since a selection is reported
  // as an index: 0 Normal, 1 Wireframe, 2 Overlay.
  for (wxComboBox* combo : {d.m_comboBoxCollisionDisplay, d.m_comboBoxGeometryDisplay, d.m_comboBoxNavmeshDisplay}) {
    EXPECT_EQ(combo->GetValue(), "Normal");
    ASSERT_EQ(combo->GetCount(), 3u);
    EXPECT_EQ(combo->GetString(0), "Normal");
    EXPECT_EQ(combo->GetString(1), "Wireframe");
    EXPECT_EQ(combo->GetString(2), "Overlay");
  }
  // Tool tips are compared in full, including odd spacing and the line break inside the text for
  // forced loading, so any rewording in the form must be repeated here.
  EXPECT_EQ(d.m_checkBoxDisableMipmaps->GetToolTipText(), "Check it on ATI cards if the textures are black");
  EXPECT_EQ(d.m_checkBoxUsePvx->GetToolTipText(),
            "Check it if you want to use pvx instead of tga .Should load faster !");
  EXPECT_EQ(d.m_checkBoxDisableFog->GetToolTipText(), "Disable fog");
  EXPECT_EQ(d.m_checkBoxCenterOnMainWindow->GetToolTipText(), "Centers object on double click in main window");
  EXPECT_EQ(d.m_checkBoxCenterOnObjectTree->GetToolTipText(), "Centers object on double click in level obj tree");
  EXPECT_EQ(d.m_checkBoxAllowForceLoad->GetToolTipText(),
            "Allow forcing level load when level is \nalready open and no autosave was found");
  EXPECT_EQ(d.m_checkBoxViewHiddenProperties->GetToolTipText(), "Check it if you want to view hidden properties!");
  EXPECT_EQ(d.m_checkBoxViewSelectionProjection->GetToolTipText(),
            "Check it if you want to view selection projection!");
}

// The folder is worked out from the environment, so the text shown to the user and the folder
// reported by CLevelManager are checked against the same expected path. If one of them stopped
// following TMPDIR, the tool tip would name a place where no backup is found.
TEST_F(DlgOptionsGui, BackupToolTipNamesTheFolderTheSaveWritesTo) {
  struct SFolderCase {
    const char* temp;  // null: unset
    const char* folder;
  };
  // A set TMPDIR becomes the parent of the backup folder. Set but empty and not set at all are
  // separate cases that must both fall back to /tmp; without the empty case, a path starting at
  // the root directory could slip through.
  const SFolderCase cases[] = {{"/var/tmp/lanthorn-options", "/var/tmp/lanthorn-options/FieldwrightBackupSaves"},
                               {"", "/tmp/FieldwrightBackupSaves"},
                               {nullptr, "/tmp/FieldwrightBackupSaves"}};
  for (const SFolderCase& c : cases) {
    SCOPED_TRACE(c.folder);
    // Declared before the dialog so that it is destroyed after it: the variable keeps the value of
    // this case for the dialog's whole life. Being local to the loop body, it ends before the next
    // case begins.
    const lanthorn::test::ScopedEnv temp("TMPDIR", c.temp);
    EXPECT_EQ(CLevelManager::GetBackupFolder(), c.folder);
    // A second dialog is needed here. The one from the fixture was built in SetUp, before TMPDIR
    // was changed, and its tool tip reflects the environment of that moment.
    CRecordingOptions dialog(nullptr, wxID_ANY);
    EXPECT_EQ(dialog.m_checkBoxBackupOnSave->GetToolTipText(),
              std::string("Check it if you want to perform a backup of the .lv file when saving. Backups are in ") +
                  c.folder + " folder.");
  }
}

// The two camera pages look alike but are not copies, so each has a full table of its own. The
// starting values they share are then checked in common loops.
TEST_F(DlgOptionsGui, CameraPagesFollowTheirTables) {
  CRecordingOptions& d = *mDialog;
  // Unlike the row flags on the General page, these have no vertical centring; the two constants
  // are not interchangeable.
  const int row = wxALL | wxEXPAND | wxSHAPED;
  // Differences from the second camera page to watch when editing: the unit label reads "MyLabel"
  // here and "Meters" there, the colour row has border 1 here and 5 there, and only this page ends
  // with the "Scene Optimizations" box. The borders of the X, Y and Z labels are 6, 6 and 7 on
  // both pages.
  std::vector<SFormItem> camera = {
      {0, "box H", nullptr, 0, row, 5},
      {1, "wxStaticText \"Autocenter camera minimum distance: \"", d.m_staticTextAutocenterDistance, 0,
       wxALL | wxALIGN_CENTER, 5},
      {1, "wxTextCtrl", d.m_textCtrlAutocenterDistance, 0, wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 5},
      {1, "wxStaticText \"MyLabel\"", d.m_staticTextAutocenterUnit, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {0, "box H", nullptr, 0, row, 5},
      {1, "wxStaticText \"Level Editor Camera Position\"", d.m_staticTextCameraPosition, 0, wxALIGN_CENTER_VERTICAL,
       0},
      {0, "box H", nullptr, 0, row, 1},
      {1, "wxStaticText \"X:\"", d.m_staticTextCameraX, 0, wxALL | wxALIGN_CENTER, 6},
      {1, "wxTextCtrl", d.m_textCtrlCameraX, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {1, "wxStaticText \"Y:\"", d.m_staticTextCameraY, 0, wxALL | wxALIGN_CENTER, 6},
      {1, "wxTextCtrl", d.m_textCtrlCameraY, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {1, "wxStaticText \"Z:\"", d.m_staticTextCameraZ, 0, wxALL | wxALIGN_CENTER, 7},
      {1, "wxTextCtrl", d.m_textCtrlCameraZ, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {0, "box H", nullptr, 0, row, 1},
      {1, "wxStaticText \"Editor BG Color\"", d.m_staticTextBackgroundColour, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {1, "wxColourPickerCtrl", d.m_colourPickerBackground, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {0, "static V Scene Optimizations", nullptr, 0, wxEXPAND, 5},
      {1, "wxCheckBox \"Hide Small Objects\"", d.m_checkBoxHideSmallObjects, 0, wxALL, 5},
      {1, "box H", nullptr, 0, wxEXPAND, 5},
      {2, "wxStaticText \"Small Objects Size (units)\"", d.m_staticTextSmallObjectsSize, 0, wxALL | wxALIGN_CENTER,
       5},
      {2, "wxSlider", d.m_sliderSmallObjectsSize, 1, wxALL, 5}};
  lanthorn::test::ExpectControlTree(d.m_scrolledWindowCamera, "box V", camera);
  // Same notation and row flags as the table above, but with the members of the second camera
  // page. Since the pages share most of their texts, it is the member column that shows a control
  // was placed on the wrong page.
  const std::vector<SFormItem> gol = {
      {0, "box H", nullptr, 0, row, 5},
      {1, "wxStaticText \"Autocenter camera minimum distance: \"", d.m_staticTextGolAutocenterDistance, 0,
       wxALL | wxALIGN_CENTER, 5},
      {1, "wxTextCtrl", d.m_textCtrlGolAutocenterDistance, 0, wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 5},
      {1, "wxStaticText \"Meters\"", d.m_staticTextGolAutocenterUnit, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {0, "box H", nullptr, 0, row, 5},
      {1, "wxStaticText \"Level Editor Camera Position\"", d.m_staticTextGolCameraPosition, 0,
       wxALIGN_CENTER_VERTICAL, 0},
      {0, "box H", nullptr, 0, row, 1},
      {1, "wxStaticText \"X:\"", d.m_staticTextGolCameraX, 0, wxALL | wxALIGN_CENTER, 6},
      {1, "wxTextCtrl", d.m_textCtrlGolCameraX, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {1, "wxStaticText \"Y:\"", d.m_staticTextGolCameraY, 0, wxALL | wxALIGN_CENTER, 6},
      {1, "wxTextCtrl", d.m_textCtrlGolCameraY, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {1, "wxStaticText \"Z:\"", d.m_staticTextGolCameraZ, 0, wxALL | wxALIGN_CENTER, 7},
      {1, "wxTextCtrl", d.m_textCtrlGolCameraZ, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {0, "box H", nullptr, 0, row, 5},
      {1, "wxStaticText \"Editor BG Color\"", d.m_staticTextGolBackgroundColour, 0, wxALL | wxALIGN_CENTER_VERTICAL,
       5},
      {1, "wxColourPickerCtrl", d.m_colourPickerGolBackground, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5}};
  lanthorn::test::ExpectControlTree(d.m_scrolledWindowGolCamera, "box V", gol);

  // The distance is the one text field on these pages that starts with a value. It is compared as
  // text, so "3.0" would fail.
  for (wxTextCtrl* distance : {d.m_textCtrlAutocenterDistance, d.m_textCtrlGolAutocenterDistance}) {
    EXPECT_EQ(distance->GetValue(), "3");
    EXPECT_TRUE(distance->HasFlag(wxTE_RIGHT));
  }
  for (wxTextCtrl* field : {d.m_textCtrlCameraX, d.m_textCtrlCameraY, d.m_textCtrlCameraZ, d.m_textCtrlGolCameraX,
                            d.m_textCtrlGolCameraY, d.m_textCtrlGolCameraZ})
    EXPECT_TRUE(field->GetValue().empty());
  // The picker of the effects page is included here because all three start with the same colour.
  for (wxColourPickerCtrl* picker :
       {d.m_colourPickerBackground, d.m_colourPickerGolBackground, d.m_colourPickerEffectsBackground})
    EXPECT_EQ(picker->GetColour(), *wxBLACK);
  EXPECT_FALSE(d.m_checkBoxHideSmallObjects->GetValue());
  // The slider starts at 5 in a range of 0 to 100, while the box that hides small objects starts
  // clear. Value and limits are checked apart because wx would accept another range around the
  // same value.
  EXPECT_EQ(d.m_sliderSmallObjectsSize->GetValue(), 5);
  EXPECT_EQ(d.m_sliderSmallObjectsSize->GetMin(), 0);
  EXPECT_EQ(d.m_sliderSmallObjectsSize->GetMax(), 100);
  EXPECT_TRUE(d.m_sliderSmallObjectsSize->HasFlag(wxSL_LABELS));
}

// Checks the nested grid settings and the system unit row, then the two unit lists and the values
// this page starts with.
TEST_F(DlgOptionsGui, UnitsPageFollowsItsTable) {
  CRecordingOptions& d = *mDialog;
  const int shaped = wxALL | wxEXPAND | wxSHAPED;
  // The deepest nesting on this page is three levels: "Grid Size:" at depth 3 lies in a row at
  // depth 2, inside the horizontal box at depth 1 that is the first item of the Grid box.
  const std::vector<SFormItem> tree = {
      {0, "static V Grid", nullptr, 0, shaped, 5},
      {1, "box H", nullptr, 0, wxEXPAND, 5},
      {2, "box H", nullptr, 0, wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL, 5},
      {3, "wxStaticText \"Grid Size:\"", d.m_staticTextGridSize, 0, wxALIGN_CENTER, 5},
      {3, "wxTextCtrl", d.m_textCtrlGridSize, 0, wxALL | wxALIGN_CENTER, 5},
      {3, "wxStaticText \"grid units\"", d.m_staticTextGridUnits, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {2, "box H", nullptr, 1, shaped, 5},
      {3, "wxStaticText \"Unit Subdivisions:\"", d.m_staticTextUnitSubdivisions, 0, wxALIGN_CENTER, 5},
      {3, "wxTextCtrl", d.m_textCtrlUnitSubdivisions, 0, wxALL | wxALIGN_CENTER, 5},
      {1, "box H", nullptr, 1, shaped, 5},
      {2, "wxStaticText \"Unit Size:\"", d.m_staticTextUnitSize, 1, wxALL | wxALIGN_CENTER, 5},
      {2, "wxTextCtrl", d.m_textCtrlUnitSize, 0, wxALIGN_CENTER, 5},
      {2, "wxChoice", d.m_choiceUnitSize, 0, wxALL | wxALIGN_CENTER, 5},
      {2, "wxCheckBox \"Hide Unit Subdivisions\"", d.m_checkBoxHideUnitSubdivisions, 0, wxALL | wxALIGN_CENTER, 5},
      {1, "wxCheckBox \"Show Full Grid\"", d.m_checkBoxShowFullGrid, 1, wxALL, 5},
      {0, "box H", nullptr, 0, wxEXPAND | wxSHAPED, 5},
      {1, "wxStaticText \"Choose system Units:\"", d.m_staticTextSystemUnits, 0, wxALL | wxALIGN_CENTER, 5},
      {1, "wxTextCtrl", d.m_textCtrlSystemUnitsScale, 0, wxALL, 5},
      {1, "wxChoice", d.m_choiceSystemUnits, 0, wxALL, 5}};
  lanthorn::test::ExpectControlTree(d.m_scrolledWindowUnits, "box V", tree);

  // Pairs a choice control with its expected entries, so that both lists go through the same
  // checks although their texts are not identical.
  struct SChoiceCase {
    wxChoice* choice;
    std::vector<const char*> items;
  };
  // The entries are written out for each control on purpose: the fourth one is spelled differently
  // in the two lists, so neither can be used to check the other.
  const SChoiceCase choices[] = {
      {d.m_choiceUnitSize, {"Inches", "Feet", "Miles", "Millimeters", "Centimeters", "Meters", "Kilometers"}},
      {d.m_choiceSystemUnits, {"Inches", "Feet", "Miles", "Milimeters", "Centimeters", "Meters", "Kilometers"}}};
  for (const SChoiceCase& c : choices) {
    // Stops the test unless there are exactly seven entries, as the next line indexes both the
    // control and the expected list from 0 to 6.
    ASSERT_EQ(c.choice->GetCount(), 7u);
    for (unsigned i = 0; i < 7; ++i) EXPECT_EQ(c.choice->GetString(i), c.items[i]);
    // Both controls start on the entry at index 5. Checking the text instead of the index ties the
    // default to the unit, whatever its position.
    EXPECT_EQ(c.choice->GetStringSelection(), "Meters");
  }
  // This reads the current width of the fields, not their minimum size as is done for the pickers
  // on the effects page.
  for (wxTextCtrl* field : {d.m_textCtrlGridSize, d.m_textCtrlUnitSubdivisions, d.m_textCtrlUnitSize})
    EXPECT_EQ(field->GetSize().GetWidth(), 60);
  EXPECT_EQ(d.m_textCtrlGridSize->GetToolTipText(), "meters");
  EXPECT_EQ(d.m_textCtrlUnitSubdivisions->GetToolTipText(), "units");
  EXPECT_EQ(d.m_textCtrlUnitSize->GetToolTipText(), "cm");
  // Compared as text with its three decimals, so "1" or "1.0" would fail even though the number is
  // the same.
  EXPECT_EQ(d.m_textCtrlSystemUnitsScale->GetValue(), "1.000");
  EXPECT_TRUE(d.m_textCtrlSystemUnitsScale->HasFlag(wxTE_RIGHT));
  EXPECT_TRUE(d.m_checkBoxShowFullGrid->GetValue());
  EXPECT_FALSE(d.m_checkBoxHideUnitSubdivisions->GetValue());
}

// Checks the settings of the grid sizer first and its cells afterwards, because the control tree
// comparison does not tell how the cells are arranged in rows and columns.
TEST_F(DlgOptionsGui, EffectsEnvironmentPageIsATenRowGrid) {
  CRecordingOptions& d = *mDialog;
  // The page returns a plain wxSizer. The cast yields null for any other kind of sizer, and the
  // ASSERT then ends the test before the grid is used.
  auto* grid = dynamic_cast<wxFlexGridSizer*>(d.m_scrolledWindowEffectsEnvironment->GetSizer());
  ASSERT_NE(grid, nullptr);
  // GetRows returns the number the sizer was set up with, not the rows in use. The table below has
  // 30 cells, which at 3 columns fill 10 rows.
  EXPECT_EQ(grid->GetRows(), 12);
  EXPECT_EQ(grid->GetCols(), 3);
  EXPECT_EQ(grid->GetVGap(), 0);
  EXPECT_EQ(grid->GetHGap(), 0);
  // The sizer may stretch its cells in both directions, and in the specified grow mode only rows
  // or columns marked growable do so.
  EXPECT_EQ(grid->GetFlexibleDirection(), wxBOTH);
  EXPECT_EQ(grid->GetNonFlexibleGrowMode(), wxFLEX_GROWMODE_SPECIFIED);
  // Fills a cell that has no control. A grid sizer places items from left to right and row by row,
  // so leaving out one spacer would shift every later control by a column.
  const SFormItem spacer = {0, "spacer", nullptr, 1, wxEXPAND, 5};
  // Control cells on this page differ only in description and member; depth 0, proportion 0, wxALL
  // and border 5 are the same for each of them.
  const auto cell = [](const char* what, wxWindow* member) { return SFormItem{0, what, member, 0, wxALL, 5}; };
  // Three entries make one row: label, control, then a Clear button or a spacer. The row after
  // "Mesh Scale" consists of three spacers and separates the mesh settings from the background
  // settings.
  const std::vector<SFormItem> tree = {
      cell("wxStaticText \"Mesh\"", d.m_staticTextMesh),
      cell("wxFilePickerCtrl", d.m_filePickerMesh),
      cell("wxButton \"Clear\"", d.m_buttonClearMesh),
      cell("wxStaticText \"Anim\"", d.m_staticTextAnim),
      cell("wxFilePickerCtrl", d.m_filePickerAnim),
      cell("wxButton \"Clear\"", d.m_buttonClearAnim),
      cell("wxStaticText \"Animation\"", d.m_staticTextAnimation),
      cell("wxChoice", d.m_choiceAnimation),
      spacer,
      cell("wxStaticText \"Loop anim\"", d.m_staticTextLoopAnim),
      cell("wxCheckBox", d.m_checkBoxLoopAnim),
      spacer,
      cell("wxStaticText \"Link Node\"", d.m_staticTextLinkNode),
      cell("wxChoice", d.m_choiceLinkNode),
      spacer,
      cell("wxStaticText \"Visible\"", d.m_staticTextVisible),
      cell("wxCheckBox", d.m_checkBoxVisible),
      spacer,
      cell("wxStaticText \"Mesh Scale\"", d.m_staticTextMeshScale),
      cell("wxTextCtrl", d.m_textCtrlMeshScale),
      spacer,
      spacer,
      spacer,
      spacer,
      cell("wxStaticText \"BG Image\"", d.m_staticTextBackgroundImage),
      cell("wxFilePickerCtrl", d.m_filePickerBackgroundImage),
      cell("wxButton \"Clear\"", d.m_buttonClearBackgroundImage),
      cell("wxStaticText \"BG Color\"", d.m_staticTextEffectsBackgroundColour),
      cell("wxColourPickerCtrl", d.m_colourPickerEffectsBackground),
      spacer};
  // The grid is described merely as "sizer", without direction or columns, which is why its type
  // and dimensions were checked by hand above.
  lanthorn::test::ExpectControlTree(d.m_scrolledWindowEffectsEnvironment, "sizer", tree);
  // The pickers start with no path. HasTextCtrl matters because the path can then also be typed,
  // not only chosen in the file dialog.
  for (wxFilePickerCtrl* picker : {d.m_filePickerMesh, d.m_filePickerAnim, d.m_filePickerBackgroundImage}) {
    EXPECT_TRUE(picker->GetPath().empty());
    EXPECT_EQ(picker->GetMinSize(), wxSize(240, 25));
    EXPECT_TRUE(picker->HasFlag(wxFLP_OPEN));
    EXPECT_TRUE(picker->HasFlag(wxFLP_FILE_MUST_EXIST));
    EXPECT_TRUE(picker->HasTextCtrl());
  }
  // Both lists are empty in the bare form and so have no selection; code that reads one must
  // expect wxNOT_FOUND until entries are added. Only the width of 240 is fixed, the height of -1
  // being left to the platform.
  for (wxChoice* choice : {d.m_choiceAnimation, d.m_choiceLinkNode}) {
    EXPECT_EQ(choice->GetCount(), 0u);
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(choice->GetMinSize(), wxSize(240, -1));
  }
  EXPECT_FALSE(d.m_checkBoxLoopAnim->GetValue());
  EXPECT_FALSE(d.m_checkBoxVisible->GetValue());
}

// Pins the fixed ids to their controls. Inserting a control with an id of its own in the middle of
// the form moves the ids of all that follow, and this test shows it.
TEST_F(DlgOptionsGui, OwnIdsRunFrom7000To7022InCreationOrder) {
  CRecordingOptions& d = *mDialog;
  std::vector<std::pair<int, wxWindow*>> ids;
  DlgOptionsCollectIds(&d, ids);
  // Position in this list plus 7000 gives the id: "Show Path" at index 8 has 7008, and "Disable
  // mipmaps" at index 9 has 7009. The controls created between them, for links over geometry and
  // for the line width, are missing from the list because their ids must lie outside the collected
  // range; so is the box for forced loading.
  const std::vector<wxWindow*> members = {
      d.m_checkBoxShowTriggerWireframe, d.m_checkBoxShowCollisionsWireframe, d.m_checkBoxBoundingBoxPivot,
      d.m_textCtrlRandomScale,          d.m_textCtrlRandomRotate,            d.m_textCtrlSnapCollision,
      d.m_checkBoxAutoLinkWaypoints,    d.m_checkBoxShowAllLinks,            d.m_checkBoxShowPath,
      d.m_checkBoxDisableMipmaps,       d.m_checkBoxUsePvx,                  d.m_checkBoxDisableFog,
      d.m_checkBoxCenterOnMainWindow,   d.m_checkBoxCenterOnObjectTree,      d.m_checkBoxBackupOnSave,
      d.m_checkBoxAutosave,             d.m_textCtrlAutosaveInterval,        d.m_checkBoxViewHiddenProperties,
      d.m_checkBoxViewSelectionProjection, d.m_textCtrlGridSize,             d.m_textCtrlUnitSubdivisions,
      d.m_textCtrlUnitSize,             d.m_checkBoxHideUnitSubdivisions};
  // The loop below indexes both lists together, so their lengths must agree first. With 23 members
  // the last id is 7022.
  ASSERT_EQ(ids.size(), members.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(ids[i].first, 7000 + static_cast<int>(i));
    // The id is printed because two window pointers in a failure message would not tell which
    // control is meant.
    EXPECT_EQ(ids[i].second, members[i]) << ids[i].first;
  }
}

// Works in three steps that depend on their order: fire every connection while it is live, press
// OK to see that nothing is logged, then disconnect and fire everything again.
TEST_F(DlgOptionsGui, SixtyFiveRowsReach57HandlersAndAllGoWhenDisconnected) {
  CRecordingOptions& d = *mDialog;
  const std::vector<SConnectRow> rows = DlgOptionsRows(d);
  ASSERT_EQ(rows.size(), 65u);
  // A set drops repeated names, so the nine slider rows count once: 31 + 1 + 25 = 57 handlers,
  // against 31 + 9 + 25 = 65 rows.
  std::set<std::string> handlers;
  for (const SConnectRow& row : rows) handlers.insert(row.handler);
  EXPECT_EQ(handlers.size(), 57u);
  // The form's own list must be as long as the table. A connection added to the form but not to
  // DlgOptionsRows is caught here, as firing the known rows alone would not reveal it.
  EXPECT_EQ(d.m_connections.GetCount(), 65u);
  // Has to run before the disconnect below, and before the size of the log is taken, because
  // firing the rows adds to it.
  lanthorn::test::ExpectConnectTable(rows, d.calls);
  // Nothing else of the form is connected: OK is the dialog's own.
  const size_t before = d.calls.size();
  // The click is built by hand and processed at once, without a running event loop. The event
  // object is set so that the event names the button as its sender, as a real click does.
  wxCommandEvent ok(wxEVT_COMMAND_BUTTON_CLICKED, wxID_OK);
  ok.SetEventObject(d.m_buttonOk);
  d.m_buttonOk->GetEventHandler()->ProcessEvent(ok);
  // The number of logged calls is the measure: a handler connected to the OK button would have
  // added its name.
  EXPECT_EQ(d.calls.size(), before);

  // The destructor's first step: afterwards no row reaches a handler.
  d.m_connections.DisconnectAll();
  for (const SConnectRow& row : rows) {
    // The event is made from the type in the row because the handlers take different event
    // classes; it is held through the base class, so one loop serves them all.
    std::unique_ptr<wxEvent> event = lanthorn::test::MakeEvent(row.type, row.source);
    row.source->GetEventHandler()->ProcessEvent(*event);
  }
  // The count is still the one taken before the OK click, so neither that click nor any of the 65
  // repeated events was logged. This gives the result meaning only because the same rows were
  // checked while connected.
  EXPECT_EQ(d.calls.size(), before);
}

// Contains no expectation of its own; it leaves a picture of the form for a person to look at. The
// dialog is shown first so that there is something on screen to capture.
TEST_F(DlgOptionsGui, ScreenshotOfTheBareForm) {
  mDialog->Show();
  SaveScreenshot(mDialog.get(), "DlgOptionsGui.png");
}

}  // namespace dlg_options_gui_test
