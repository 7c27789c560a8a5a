// The Options dialog form: its six pages, the button panel and the 65
// connections of its controls.
#include "Forms/DlgOptions.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "LevelManager/LevelManager.h"

namespace {

// Builds the options dialog page by page and connects its controls to handlers. The free functions
// at the top create one kind of control each with the settings the pages share, and a common
// routine builds the rows that both camera pages have. Each page method creates a scrolled page,
// fills a sizer and hands both to DlgOptionsAddPage as its last step. The constructor calls the
// page methods, adds the button panel and finally runs ConnectRows, which needs the controls of
// the connected pages to exist. Most fields are created empty, and no setting is loaded or stored
// here.
wxStaticText* DlgOptionsLabel(wxWindow* page, const wxString& label) {
  auto* text = new wxStaticText(page, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0);
  // A width of -1 turns wrapping off, so a label keeps the line breaks of its text and its natural
  // width.
  text->Wrap(-1);
  return text;
}

// Makes a check box with its starting state. The caller adds it to a sizer and connects it, since
// neither happens here.
wxCheckBox* DlgOptionsCheckBox(wxWindow* page, wxWindowID id, const wxString& label, bool value,
                               const wxString& toolTip = wxString()) {
  auto* box = new wxCheckBox(page, id, label, wxDefaultPosition, wxDefaultSize, 0);
  // A new check box is already clear, so only a true value needs setting.
  if (value) box->SetValue(true);
  // Without a tool tip argument none is attached.
  if (!toolTip.empty()) box->SetToolTip(toolTip);
  return box;
}

// A text field that is empty unless a value is passed. The later parameters have defaults because
// only a few fields set a width or right alignment.
wxTextCtrl* DlgOptionsField(wxWindow* page, wxWindowID id, const wxString& value = wxString(),
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                            long style = 0) {
  return new wxTextCtrl(page, id, value, pos, size, style);
}

// Makes a box with the entries 0 "Normal", 1 "Wireframe" and 2 "Overlay". The text "Normal" is
// passed as the value while the list is still empty, so it is the shown text and not a selection
// by index. The style has no wxCB_READONLY, so the text can also be typed over.
wxComboBox* DlgOptionsDisplayType(wxWindow* page) {
  auto* combo = new wxComboBox(page, wxID_ANY, "Normal", wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  combo->Append("Normal");
  combo->Append("Wireframe");
  combo->Append("Overlay");
  return combo;
}

// Creates an empty page as a child of the notebook. It becomes a tab only when DlgOptionsAddPage
// is called with it.
wxScrolledWindow* DlgOptionsPage(wxNotebook* notebook) {
  auto* page = new wxScrolledWindow(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
  // Scrolls in steps of 5 pixels both ways. The rate has to be set, since a scrolled window with a
  // rate of 0 does not scroll.
  page->SetScrollRate(5, 5);
  return page;
}

// Finishes a page. It has to be called after the last row was added, because the page is measured
// from the contents of its sizer at this moment. The order of the calls across the page methods is
// also the order of the tabs.
void DlgOptionsAddPage(wxNotebook* notebook, wxScrolledWindow* page, wxSizer* top, const wxString& caption,
                       bool select) {
  // From here on the page owns the sizer and everything nested in it.
  page->SetSizer(top);
  page->Layout();
  top->Fit(page);
  // The last argument is the image index; -1 means a tab without an image.
  notebook->AddPage(page, caption, select, -1);
}

// The picker starts without a file, lets files of every type be chosen and has a text field beside
// its button. wxFLP_FILE_MUST_EXIST makes its browse dialog accept only existing files.
wxFilePickerCtrl* DlgOptionsFilePicker(wxWindow* page) {
  auto* picker = new wxFilePickerCtrl(page, wxID_ANY, wxEmptyString, "Select a file", "*.*", wxDefaultPosition,
                                      wxDefaultSize, wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL);
  // The minimum width of 240 matches that of the empty choices, so the middle column of the
  // effects page lines up.
  picker->SetMinSize(wxSize(240, 25));
  return picker;
}

// The choices of the preview page start empty with nothing selected; the
// toolkit refuses index 0 of an empty list, so the empty selection is given
// as such.
wxChoice* DlgOptionsEmptyChoice(wxWindow* page) {
  auto* choice = new wxChoice(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  choice->SetSelection(wxNOT_FOUND);
  choice->SetMinSize(wxSize(240, -1));
  return choice;
}

}  // namespace

// The order matters twice. The notebook must exist before the page methods, which use it as the
// parent window, and ConnectRows must come last because it passes on the pointers those methods
// store. The order of the six calls gives the tab indices, from 0 for "General" to 5 for the
// effects page.
DlgOptions::DlgOptions(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);

  auto* sizerTop = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "label"), wxVERTICAL);
  m_notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
  // Only the height is fixed, at no less than 650 pixels; -1 leaves the width to the contents.
  // Pages taller than that scroll.
  m_notebook->SetMinSize(wxSize(-1, 650));
  BuildGeneralPage();
  BuildCameraPage();
  BuildGolCameraPage();
  BuildUnitsPage();
  BuildSelectionPage();
  BuildEffectsEnvironmentPage();
  FormAdd(sizerTop, m_notebook, 0, wxALL | wxEXPAND, 0);

  m_panelButtons = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  auto* sizerPanel = new wxBoxSizer(wxVERTICAL);
  m_sizerButtons = new wxStdDialogButtonSizer();
  // With wxID_OK the toolkit supplies the label and the standard behaviour. ConnectRows attaches
  // nothing to this button, so a click is left to the usual OK handling of wxDialog: validate,
  // transfer the data and close.
  m_buttonOk = new wxButton(m_panelButtons, wxID_OK);
  m_sizerButtons->AddButton(m_buttonOk);
  // Realize puts the added buttons in the order the platform uses, so a further button has to be
  // added before this call.
  m_sizerButtons->Realize();
  FormAdd(sizerPanel, m_sizerButtons, 0, wxEXPAND, 5);
  m_panelButtons->SetSizer(sizerPanel);
  m_panelButtons->Layout();
  sizerPanel->Fit(m_panelButtons);
  // The only item of the top sizer with a proportion other than 0, so all spare height goes to the
  // button panel and the notebook keeps its own. With no rival, 5 works the same as 1 would.
  FormAdd(sizerTop, m_panelButtons, 5, wxALL | wxEXPAND, 5);

  FormSetSizer(this, sizerTop, false, true);
  ConnectRows();
}

// Builds the longest page, in the order in which its rows appear. The fixed ids run from 7000 to
// 7018 here and go on from 7019 to 7022 on the units page; a new control needs an unused number or
// wxID_ANY.
void DlgOptions::BuildGeneralPage() {
  wxScrolledWindow* page = m_scrolledWindowGeneral = DlgOptionsPage(m_notebook);
  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  // wxSHAPED keeps the proportions of a row while wxEXPAND lets it grow, so these rows scale as a
  // block and are not just stretched in width.
  const int rowFlags = wxALL | wxEXPAND | wxSHAPED | wxALIGN_CENTER_VERTICAL;

  m_checkBoxShowTriggerWireframe = DlgOptionsCheckBox(page, 7000, "Show Trigger/CollisionBox Wireframe", false);
  FormAdd(sizerTop, m_checkBoxShowTriggerWireframe, 0, wxALL, 5);
  m_checkBoxShowCollisionsWireframe = DlgOptionsCheckBox(page, 7001, "Show Collisions Wireframe", true);
  FormAdd(sizerTop, m_checkBoxShowCollisionsWireframe, 0, wxALL, 5);
  m_checkBoxBoundingBoxPivot = DlgOptionsCheckBox(page, 7002, "Use BoundingBox Center as Pivot", false);
  FormAdd(sizerTop, m_checkBoxBoundingBoxPivot, 0, wxALL, 5);

  // The three offset rows: label, field, unit.
  struct SOffsetRow {
    // The table holds addresses of class members because the controls are created only in the loop
    // that reads it.
    wxStaticText** label;
    const char* labelText;
    wxTextCtrl** field;
    int id;
    wxStaticText** unit;
    const char* unitText;
  };
  // The second entry, for example, gives the line "Random Rotate Offset:", a field with id 7004
  // and "(+/- degrees)". The unit is only a text next to the field; nothing here converts or
  // limits what is typed.
  const SOffsetRow offsets[] = {
      {&m_staticTextRandomScale, "Random Scale Offset:", &m_textCtrlRandomScale, 7003, &m_staticTextRandomScaleUnit,
       "(+/- percent)"},
      {&m_staticTextRandomRotate, "Random Rotate Offset:", &m_textCtrlRandomRotate, 7004,
       &m_staticTextRandomRotateUnit, "(+/- degrees)"},
      {&m_staticTextSnapCollision, "Snap Collision Offset:", &m_textCtrlSnapCollision, 7005,
       &m_staticTextSnapCollisionUnit, "(+/- cm)"}};
  // Label, field and unit are created and added in reading order, which is also the order the Tab
  // key follows. The fields start empty.
  for (const SOffsetRow& row : offsets) {
    auto* sizerRow = new wxBoxSizer(wxHORIZONTAL);
    *row.label = DlgOptionsLabel(page, row.labelText);
    FormAdd(sizerRow, *row.label, 0, wxALIGN_CENTER, 5);
    *row.field = DlgOptionsField(page, row.id);
    FormAdd(sizerRow, *row.field, 0, wxALL | wxALIGN_CENTER, 5);
    *row.unit = DlgOptionsLabel(page, row.unitText);
    FormAdd(sizerRow, *row.unit, 0, wxALL, 5);
    FormAdd(sizerTop, sizerRow, 0, rowFlags, 5);
  }

  // The frame is created before the controls inside it, so that they are not hidden behind it.
  // They are children of the page and not of the frame.
  auto* sizerLinks = new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, "Links"), wxVERTICAL);
  m_checkBoxAutoLinkWaypoints = DlgOptionsCheckBox(page, 7006, "Auto link new waypoints", true);
  FormAdd(sizerLinks, m_checkBoxAutoLinkWaypoints, 0, wxALL, 5);
  m_checkBoxShowAllLinks = DlgOptionsCheckBox(page, 7007, "Show All Links", false);
  FormAdd(sizerLinks, m_checkBoxShowAllLinks, 0, wxALL, 5);
  m_checkBoxShowPath = DlgOptionsCheckBox(page, 7008, "Show Path", false);
  FormAdd(sizerLinks, m_checkBoxShowPath, 0, wxALL, 5);
  m_checkBoxShowLinksOverGeometry = DlgOptionsCheckBox(page, wxID_ANY, "Show links over geometry", false);
  FormAdd(sizerLinks, m_checkBoxShowLinksOverGeometry, 0, wxALL, 5);
  auto* sizerLineWidth = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextLinksLineWidth = DlgOptionsLabel(page, "Links line width:");
  FormAdd(sizerLineWidth, m_staticTextLinksLineWidth, 0, wxALIGN_CENTER, 5);
  // Has a generated id, unlike the offset fields above, and starts empty.
  m_textCtrlLinksLineWidth = DlgOptionsField(page, wxID_ANY);
  FormAdd(sizerLineWidth, m_textCtrlLinksLineWidth, 0, wxALL | wxALIGN_CENTER, 5);
  FormAdd(sizerLinks, sizerLineWidth, 1, wxEXPAND, 5);
  FormAdd(sizerTop, sizerLinks, 0, wxEXPAND, 5);

  // The caption tells the user that a restart is needed, so an override of the handler is not
  // expected to change loaded textures at once.
  m_checkBoxDisableMipmaps = DlgOptionsCheckBox(page, 7009, "Disable mipmaps (restart to see effects)", false,
                                                "Check it on ATI cards if the textures are black");
  FormAdd(sizerTop, m_checkBoxDisableMipmaps, 0, wxALL, 5);
  m_checkBoxUsePvx = DlgOptionsCheckBox(page, 7010, "Use Pvx instead of TGA", false,
                                        "Check it if you want to use pvx instead of tga .Should load faster !");
  FormAdd(sizerTop, m_checkBoxUsePvx, 0, wxALL, 5);
  m_checkBoxDisableFog = DlgOptionsCheckBox(page, 7011, "Disable fog", false, "Disable fog");
  FormAdd(sizerTop, m_checkBoxDisableFog, 0, wxALL, 5);
  m_checkBoxCenterOnMainWindow = DlgOptionsCheckBox(page, 7012, "Center on main window dbl click", true,
                                                    "Centers object on double click in main window");
  FormAdd(sizerTop, m_checkBoxCenterOnMainWindow, 0, wxALL, 5);
  // A separate switch from the main window one above: each has its own handler, and both start on.
  m_checkBoxCenterOnObjectTree = DlgOptionsCheckBox(page, 7013, "Center on LvlObjectTree dbl click", true,
                                                    "Centers object on double click in level obj tree");
  FormAdd(sizerTop, m_checkBoxCenterOnObjectTree, 0, wxALL, 5);

  auto* sizerAutosave = new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, "Autosave"), wxVERTICAL);
  auto* sizerBackup = new wxBoxSizer(wxHORIZONTAL);
  // The folder named is the one the level save writes its backups to.
  m_checkBoxBackupOnSave = DlgOptionsCheckBox(
      page, 7014, "Make backup when saving", true,
      "Check it if you want to perform a backup of the .lv file when saving. Backups are in " +
          wxString::FromUTF8(CLevelManager::GetBackupFolder()) + " folder.");
  FormAdd(sizerBackup, m_checkBoxBackupOnSave, 0, wxALL, 5);
  m_checkBoxAllowForceLoad =
      DlgOptionsCheckBox(page, wxID_ANY, "Allow force level load", false,
                         "Allow forcing level load when level is \nalready open and no autosave was found");
  FormAdd(sizerBackup, m_checkBoxAllowForceLoad, 0, wxALL, 5);
  FormAdd(sizerAutosave, sizerBackup, 1, wxEXPAND, 5);
  auto* sizerInterval = new wxBoxSizer(wxHORIZONTAL);
  // The caption, the field and the label after it read as one sentence, "Autosave every: [field]
  // seconds", so a change of unit has to be made in the label as well. Clearing the box does not
  // disable the field by itself.
  m_checkBoxAutosave = DlgOptionsCheckBox(page, 7015, "Autosave every: ", true);
  FormAdd(sizerInterval, m_checkBoxAutosave, 0, wxALL, 5);
  m_textCtrlAutosaveInterval = DlgOptionsField(page, 7016);
  FormAdd(sizerInterval, m_textCtrlAutosaveInterval, 0, wxALL, 5);
  m_staticTextSeconds = DlgOptionsLabel(page, "seconds");
  FormAdd(sizerInterval, m_staticTextSeconds, 0, wxALL, 5);
  FormAdd(sizerAutosave, sizerInterval, 0, rowFlags, 5);
  FormAdd(sizerTop, sizerAutosave, 0, wxEXPAND, 5);

  m_checkBoxViewHiddenProperties = DlgOptionsCheckBox(page, 7017, "View Hidden Properties", true,
                                                      "Check it if you want to view hidden properties!");
  FormAdd(sizerTop, m_checkBoxViewHiddenProperties, 0, wxALL, 5);
  m_checkBoxViewSelectionProjection = DlgOptionsCheckBox(page, 7018, "View Selection Projection", true,
                                                         "Check it if you want to view selection projection!");
  FormAdd(sizerTop, m_checkBoxViewSelectionProjection, 0, wxALL, 5);

  auto* sizerDisplay = new wxBoxSizer(wxVERTICAL);
  auto* sizerStatus = new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, "Display status"), wxVERTICAL);
  // One line of the display group: the label and the combo box are both reached through the
  // address of their member.
  struct SDisplayRow {
    wxStaticText** label;
    const char* text;
    wxComboBox** combo;
  };
  const SDisplayRow displays[] = {
      {&m_staticTextCollisionDisplay, "Collision display type", &m_comboBoxCollisionDisplay},
      {&m_staticTextGeometryDisplay, "Geometry display type", &m_comboBoxGeometryDisplay},
      {&m_staticTextNavmeshDisplay, "Navmesh display type", &m_comboBoxNavmeshDisplay}};
  // All three combo boxes come from the same helper and so offer the same entries in the same
  // order. A type added there appears for collision, geometry and navmesh alike.
  for (const SDisplayRow& row : displays) {
    auto* sizerRow = new wxBoxSizer(wxHORIZONTAL);
    *row.label = DlgOptionsLabel(page, row.text);
    FormAdd(sizerRow, *row.label, 0, wxALL, 5);
    *row.combo = DlgOptionsDisplayType(page);
    FormAdd(sizerRow, *row.combo, 0, wxALL, 5);
    // Proportion 1 for each of the three rows shares the height of the group equally among them.
    FormAdd(sizerStatus, sizerRow, 1, wxEXPAND, 5);
  }
  FormAdd(sizerDisplay, sizerStatus, 1, wxEXPAND, 5);
  // The only item of this page with proportion 1, so the display group takes the height left over
  // by the rows above.
  FormAdd(sizerTop, sizerDisplay, 1, wxEXPAND, 5);

  // The only page added as selected, so the dialog opens on it.
  DlgOptionsAddPage(m_notebook, page, sizerTop, "General", true);
}

namespace {

// The rows both camera pages share: the autocenter distance with its unit
// label, the position title, the X, Y and Z fields and the background colour.
struct SDlgOptionsCameraRows {
  // The members are references to the pointers of the dialog, so an assignment through the struct
  // sets the dialog's own member. Each has to be bound when the struct is created, and leaving one
  // out of the braces does not compile.
  wxStaticText*& distanceLabel;
  wxTextCtrl*& distance;
  wxStaticText*& unit;
  wxStaticText*& positionLabel;
  // The axis members alternate between label and field. Exchanging a label with a field is caught
  // by the compiler, but exchanging the X and Y fields is not, so the order in the callers' lists
  // has to be checked by eye.
  wxStaticText*& xLabel;
  wxTextCtrl*& x;
  wxStaticText*& yLabel;
  wxTextCtrl*& y;
  wxStaticText*& zLabel;
  wxTextCtrl*& z;
  wxStaticText*& colourLabel;
  wxColourPickerCtrl*& colour;
};

// Creates the shared rows on the given page and adds them to the caller's sizer, which may get
// further rows afterwards. Only the unit text and the border of the colour row differ by
// parameter; any other change here alters both camera pages. The rows struct is needed only during
// the call.
void DlgOptionsBuildCameraRows(wxWindow* page, wxSizer* top, const SDlgOptionsCameraRows& rows,
                               const char* unitText, int colourBorder) {
  const int rowFlags = wxALL | wxEXPAND | wxSHAPED;
  auto* sizerDistance = new wxBoxSizer(wxHORIZONTAL);
  rows.distanceLabel = DlgOptionsLabel(page, "Autocenter camera minimum distance: ");
  FormAdd(sizerDistance, rows.distanceLabel, 0, wxALL | wxALIGN_CENTER, 5);
  // Both pages start with a distance of 3, written as right-aligned text so that the number stands
  // next to its unit.
  rows.distance = DlgOptionsField(page, wxID_ANY, "3", wxDefaultPosition, wxDefaultSize, wxTE_RIGHT);
  FormAdd(sizerDistance, rows.distance, 0, wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 5);
  rows.unit = DlgOptionsLabel(page, unitText);
  FormAdd(sizerDistance, rows.unit, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  FormAdd(top, sizerDistance, 0, rowFlags, 5);

  auto* sizerPosition = new wxBoxSizer(wxHORIZONTAL);
  rows.positionLabel = DlgOptionsLabel(page, "Level Editor Camera Position");
  FormAdd(sizerPosition, rows.positionLabel, 0, wxALIGN_CENTER_VERTICAL, 0);
  FormAdd(top, sizerPosition, 0, rowFlags, 5);

  auto* sizerXyz = new wxBoxSizer(wxHORIZONTAL);
  rows.xLabel = DlgOptionsLabel(page, "X:");
  FormAdd(sizerXyz, rows.xLabel, 0, wxALL | wxALIGN_CENTER, 6);
  // The position given here does not last, because the sizer places the field when the page is
  // laid out.
  rows.x = DlgOptionsField(page, wxID_ANY, wxString(), wxPoint(-1, 1));
  FormAdd(sizerXyz, rows.x, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  rows.yLabel = DlgOptionsLabel(page, "Y:");
  FormAdd(sizerXyz, rows.yLabel, 0, wxALL | wxALIGN_CENTER, 6);
  rows.y = DlgOptionsField(page, wxID_ANY);
  FormAdd(sizerXyz, rows.y, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  rows.zLabel = DlgOptionsLabel(page, "Z:");
  FormAdd(sizerXyz, rows.zLabel, 0, wxALL | wxALIGN_CENTER, 7);
  // The three coordinate fields are created without a value, unlike the distance above, so they
  // stay empty until other code fills them.
  rows.z = DlgOptionsField(page, wxID_ANY);
  FormAdd(sizerXyz, rows.z, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  FormAdd(top, sizerXyz, 0, rowFlags, 1);

  auto* sizerColour = new wxBoxSizer(wxHORIZONTAL);
  rows.colourLabel = DlgOptionsLabel(page, "Editor BG Color");
  FormAdd(sizerColour, rows.colourLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  // Black is only the starting colour of the picker; it is not read from any setting here.
  rows.colour = new wxColourPickerCtrl(page, wxID_ANY, *wxBLACK);
  FormAdd(sizerColour, rows.colour, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  FormAdd(top, sizerColour, 0, rowFlags, colourBorder);
}

}  // namespace

// Adds a group for hiding small objects beneath the shared camera rows. The top sizer is kept in a
// member and not in a local, so it can still be reached once the page is built; rows added that
// late need a new layout of the page.
void DlgOptions::BuildCameraPage() {
  wxScrolledWindow* page = m_scrolledWindowCamera = DlgOptionsPage(m_notebook);
  m_sizerCamera = new wxBoxSizer(wxVERTICAL);
  // The braces bind the members in the order of the struct: distance, unit, position title, the X,
  // Y and Z pairs, then the colour.
  DlgOptionsBuildCameraRows(
      page, m_sizerCamera,
      {m_staticTextAutocenterDistance, m_textCtrlAutocenterDistance, m_staticTextAutocenterUnit,
       m_staticTextCameraPosition, m_staticTextCameraX, m_textCtrlCameraX, m_staticTextCameraY, m_textCtrlCameraY,
       m_staticTextCameraZ, m_textCtrlCameraZ, m_staticTextBackgroundColour, m_colourPickerBackground},
      "MyLabel", 1);

  auto* sizerOptimizations =
      new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, "Scene Optimizations"), wxVERTICAL);
  m_checkBoxHideSmallObjects = DlgOptionsCheckBox(page, wxID_ANY, "Hide Small Objects", false);
  FormAdd(sizerOptimizations, m_checkBoxHideSmallObjects, 0, wxALL, 5);
  auto* sizerSize = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextSmallObjectsSize = DlgOptionsLabel(page, "Small Objects Size (units)");
  FormAdd(sizerSize, m_staticTextSmallObjectsSize, 0, wxALL | wxALIGN_CENTER, 5);
  // Starts at 5 in a range from 0 to 100, and wxSL_LABELS shows the numbers. The slider stays
  // usable while "Hide Small Objects" is clear, since nothing here ties the two together.
  m_sliderSmallObjectsSize =
      new wxSlider(page, wxID_ANY, 5, 0, 100, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL | wxSL_LABELS);
  FormAdd(sizerSize, m_sliderSmallObjectsSize, 1, wxALL, 5);
  FormAdd(sizerOptimizations, sizerSize, 0, wxEXPAND, 5);
  FormAdd(m_sizerCamera, sizerOptimizations, 0, wxEXPAND, 5);

  DlgOptionsAddPage(m_notebook, page, m_sizerCamera, "Camera/ View", false);
}

// Uses the same rows as the other camera page but binds them to a second set of members, so the
// two pages hold separate values and report to separate handlers.
void DlgOptions::BuildGolCameraPage() {
  wxScrolledWindow* page = m_scrolledWindowGolCamera = DlgOptionsPage(m_notebook);
  m_sizerGolCamera = new wxBoxSizer(wxVERTICAL);
  DlgOptionsBuildCameraRows(page, m_sizerGolCamera,
                            {m_staticTextGolAutocenterDistance, m_textCtrlGolAutocenterDistance,
                             m_staticTextGolAutocenterUnit, m_staticTextGolCameraPosition, m_staticTextGolCameraX,
                             m_textCtrlGolCameraX, m_staticTextGolCameraY, m_textCtrlGolCameraY,
                             m_staticTextGolCameraZ, m_textCtrlGolCameraZ, m_staticTextGolBackgroundColour,
                             m_colourPickerGolBackground},
                            "Meters", 5);
  DlgOptionsAddPage(m_notebook, page, m_sizerGolCamera, "GOL Camera/View", false);
}

// Holds two independent groups of unit settings: the grid's size, subdivisions and unit, and below
// them the system units with a scale. Both have a list of seven units, but neither list follows
// the other.
void DlgOptions::BuildUnitsPage() {
  wxScrolledWindow* page = m_scrolledWindowUnits = DlgOptionsPage(m_notebook);
  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  auto* sizerGrid = new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, "Grid"), wxVERTICAL);
  // A width of 60 pixels keeps the three grid fields short; -1 leaves the height to the control.
  const wxSize fieldSize(60, -1);

  auto* sizerSizes = new wxBoxSizer(wxHORIZONTAL);
  auto* sizerGridSize = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextGridSize = DlgOptionsLabel(page, "Grid Size:");
  FormAdd(sizerGridSize, m_staticTextGridSize, 0, wxALIGN_CENTER, 5);
  m_textCtrlGridSize = DlgOptionsField(page, 7019, wxString(), wxDefaultPosition, fieldSize);
  m_textCtrlGridSize->SetToolTip("meters");
  FormAdd(sizerGridSize, m_textCtrlGridSize, 0, wxALL | wxALIGN_CENTER, 5);
  m_staticTextGridUnits = DlgOptionsLabel(page, "grid units");
  FormAdd(sizerGridSize, m_staticTextGridUnits, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  FormAdd(sizerSizes, sizerGridSize, 0, wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL, 5);
  auto* sizerSubdivisions = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextUnitSubdivisions = DlgOptionsLabel(page, "Unit Subdivisions:");
  FormAdd(sizerSubdivisions, m_staticTextUnitSubdivisions, 0, wxALIGN_CENTER, 5);
  m_textCtrlUnitSubdivisions = DlgOptionsField(page, 7020, wxString(), wxDefaultPosition, fieldSize);
  m_textCtrlUnitSubdivisions->SetToolTip("units");
  FormAdd(sizerSubdivisions, m_textCtrlUnitSubdivisions, 0, wxALL | wxALIGN_CENTER, 5);
  FormAdd(sizerSizes, sizerSubdivisions, 1, wxALL | wxEXPAND | wxSHAPED, 5);
  FormAdd(sizerGrid, sizerSizes, 0, wxEXPAND, 5);

  const wxString unitSizes[] = {"Inches", "Feet", "Miles", "Millimeters", "Centimeters", "Meters", "Kilometers"};
  auto* sizerUnitSize = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextUnitSize = DlgOptionsLabel(page, "Unit Size:");
  FormAdd(sizerUnitSize, m_staticTextUnitSize, 1, wxALL | wxALIGN_CENTER, 5);
  m_textCtrlUnitSize = DlgOptionsField(page, 7021, wxString(), wxDefaultPosition, fieldSize);
  m_textCtrlUnitSize->SetToolTip("cm");
  FormAdd(sizerUnitSize, m_textCtrlUnitSize, 0, wxALIGN_CENTER, 5);
  m_choiceUnitSize = new wxChoice(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, 7, unitSizes, 0);
  // Index 5 is "Meters", counted from 0 for "Inches". Selecting from code sends no choice event,
  // so the handler does not run for this default.
  m_choiceUnitSize->SetSelection(5);
  FormAdd(sizerUnitSize, m_choiceUnitSize, 0, wxALL | wxALIGN_CENTER, 5);
  m_checkBoxHideUnitSubdivisions = DlgOptionsCheckBox(page, 7022, "Hide Unit Subdivisions", false);
  FormAdd(sizerUnitSize, m_checkBoxHideUnitSubdivisions, 0, wxALL | wxALIGN_CENTER, 5);
  FormAdd(sizerGrid, sizerUnitSize, 1, wxALL | wxEXPAND | wxSHAPED, 5);
  m_checkBoxShowFullGrid = DlgOptionsCheckBox(page, wxID_ANY, "Show Full Grid", true);
  FormAdd(sizerGrid, m_checkBoxShowFullGrid, 1, wxALL, 5);
  FormAdd(sizerTop, sizerGrid, 0, wxALL | wxEXPAND | wxSHAPED, 5);

  // Spelled as the system unit list has always shown it.
  const wxString systemUnits[] = {"Inches", "Feet", "Miles", "Milimeters", "Centimeters", "Meters", "Kilometers"};
  auto* sizerSystem = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextSystemUnits = DlgOptionsLabel(page, "Choose system Units:");
  FormAdd(sizerSystem, m_staticTextSystemUnits, 0, wxALL | wxALIGN_CENTER, 5);
  // Starts as the text "1.000"; it is converted to a number nowhere in this form.
  m_textCtrlSystemUnitsScale = DlgOptionsField(page, wxID_ANY, "1.000", wxDefaultPosition, wxDefaultSize, wxTE_RIGHT);
  FormAdd(sizerSystem, m_textCtrlSystemUnitsScale, 0, wxALL, 5);
  // The entries stand in the same order as in the grid's unit list, so an index means the same
  // unit in both. The texts differ at index 3, so units should be matched by index and not by
  // comparing the strings. The count of 7 has to follow the array.
  m_choiceSystemUnits = new wxChoice(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, 7, systemUnits, 0);
  m_choiceSystemUnits->SetSelection(5);
  FormAdd(sizerSystem, m_choiceSystemUnits, 0, wxALL, 5);
  FormAdd(sizerTop, sizerSystem, 0, wxEXPAND | wxSHAPED, 5);

  DlgOptionsAddPage(m_notebook, page, sizerTop, "Units and Grid", false);
}

// Adds a tab with an empty sizer, kept in a member for rows from elsewhere. The page is measured
// while the sizer is empty, so code that adds controls later has to lay the page out again.
void DlgOptions::BuildSelectionPage() {
  m_scrolledWindowSelection = DlgOptionsPage(m_notebook);
  m_sizerSelection = new wxBoxSizer(wxVERTICAL);
  DlgOptionsAddPage(m_notebook, m_scrolledWindowSelection, m_sizerSelection, "Selection", false);
}

// Lays out a table of three columns: a caption, a control, and a "Clear" button or a blank cell.
// The grid fills from left to right with no notion of rows, so every row must add exactly three
// items; one spacer too few would shift everything after it.
void DlgOptions::BuildEffectsEnvironmentPage() {
  wxScrolledWindow* page = m_scrolledWindowEffectsEnvironment = DlgOptionsPage(m_notebook);
  // With both numbers given, the grid holds at most 12 times 3, or 36 items. The ten rows below,
  // one of them blank, use 30, which leaves room for two more before the 12 has to be raised.
  auto* sizerTop = new wxFlexGridSizer(12, 3, 0, 0);
  sizerTop->SetFlexibleDirection(wxBOTH);
  sizerTop->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
  // Creates the caption, stores it in the member passed by reference and adds it as the first cell
  // of a row.
  const auto label = [&](wxStaticText*& member, const char* text) {
    member = DlgOptionsLabel(page, text);
    FormAdd(sizerTop, member, 0, wxALL, 5);
  };
  // Fills one cell with nothing, for rows that have no button in the third column.
  const auto spacer = [&] { FormAddSpacer(sizerTop, 0, 0, 1, wxEXPAND, 5); };

  label(m_staticTextMesh, "Mesh");
  m_filePickerMesh = DlgOptionsFilePicker(page);
  FormAdd(sizerTop, m_filePickerMesh, 0, wxALL, 5);
  // The button does not empty the picker by itself; its click goes to its own handler,
  // OnClearMeshClick.
  m_buttonClearMesh = new wxButton(page, wxID_ANY, "Clear", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerTop, m_buttonClearMesh, 0, wxALL, 5);

  label(m_staticTextAnim, "Anim");
  m_filePickerAnim = DlgOptionsFilePicker(page);
  FormAdd(sizerTop, m_filePickerAnim, 0, wxALL, 5);
  m_buttonClearAnim = new wxButton(page, wxID_ANY, "Clear", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerTop, m_buttonClearAnim, 0, wxALL, 5);

  label(m_staticTextAnimation, "Animation");
  // The list of animations starts empty, so a selection can be made only after other code has
  // added entries.
  m_choiceAnimation = DlgOptionsEmptyChoice(page);
  FormAdd(sizerTop, m_choiceAnimation, 0, wxALL, 5);
  spacer();

  label(m_staticTextLoopAnim, "Loop anim");
  // The caption stands in the first column like those of the other rows, so the check box itself
  // gets no text.
  m_checkBoxLoopAnim = DlgOptionsCheckBox(page, wxID_ANY, wxString(), false);
  FormAdd(sizerTop, m_checkBoxLoopAnim, 0, wxALL, 5);
  spacer();

  label(m_staticTextLinkNode, "Link Node");
  m_choiceLinkNode = DlgOptionsEmptyChoice(page);
  FormAdd(sizerTop, m_choiceLinkNode, 0, wxALL, 5);
  spacer();

  label(m_staticTextVisible, "Visible");
  m_checkBoxVisible = DlgOptionsCheckBox(page, wxID_ANY, wxString(), false);
  FormAdd(sizerTop, m_checkBoxVisible, 0, wxALL, 5);
  spacer();

  label(m_staticTextMeshScale, "Mesh Scale");
  m_textCtrlMeshScale = DlgOptionsField(page, wxID_ANY);
  FormAdd(sizerTop, m_textCtrlMeshScale, 0, wxALL, 5);
  spacer();

  // Three blank cells make one empty row, which sets the mesh settings above apart from the
  // background settings below.
  spacer();
  spacer();
  spacer();

  label(m_staticTextBackgroundImage, "BG Image");
  m_filePickerBackgroundImage = DlgOptionsFilePicker(page);
  FormAdd(sizerTop, m_filePickerBackgroundImage, 0, wxALL, 5);
  m_buttonClearBackgroundImage = new wxButton(page, wxID_ANY, "Clear", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerTop, m_buttonClearBackgroundImage, 0, wxALL, 5);

  label(m_staticTextEffectsBackgroundColour, "BG Color");
  // A third background colour picker, separate from those of the two camera pages; it has its own
  // handler.
  m_colourPickerEffectsBackground = new wxColourPickerCtrl(page, wxID_ANY, *wxBLACK);
  FormAdd(sizerTop, m_colourPickerEffectsBackground, 0, wxALL, 5);
  spacer();

  DlgOptionsAddPage(m_notebook, page, sizerTop, "Cindels Enviroment", false);
}

// Makes the 65 connections of the form, in the order of the pages. Each control is passed by
// pointer, so this must run after the page methods have set the members. A control added to a page
// reaches no handler until it gets a line here.
void DlgOptions::ConnectRows() {
  CFormConnections& c = m_connections;
  // wxCommandEventHandler accepts only methods that take a wxCommandEvent, but its result no
  // longer shows that type. The helper therefore fits check boxes only, and nothing would warn if
  // another kind of control were passed.
  const auto checked = [&](wxWindow* control, wxObjectEventFunction handler) {
    c.Connect(control, wxEVT_COMMAND_CHECKBOX_CLICKED, handler, this);
  };
  // Text events come with each edit, so a handler may see an empty or half-typed number. SetValue
  // called from code triggers them as well; code that fills the fields without wanting the
  // handlers to run has to use ChangeValue.
  const auto changed = [&](wxWindow* control, wxObjectEventFunction handler) {
    c.Connect(control, wxEVT_COMMAND_TEXT_UPDATED, handler, this);
  };
  checked(m_checkBoxShowTriggerWireframe, wxCommandEventHandler(DlgOptions::OnShowTriggerWireframeChecked));
  checked(m_checkBoxShowCollisionsWireframe, wxCommandEventHandler(DlgOptions::OnShowCollisionsWireframeChecked));
  checked(m_checkBoxBoundingBoxPivot, wxCommandEventHandler(DlgOptions::OnBoundingBoxPivotChecked));
  changed(m_textCtrlRandomScale, wxCommandEventHandler(DlgOptions::OnRandomScaleChanged));
  changed(m_textCtrlRandomRotate, wxCommandEventHandler(DlgOptions::OnRandomRotateChanged));
  changed(m_textCtrlSnapCollision, wxCommandEventHandler(DlgOptions::OnSnapCollisionChanged));
  checked(m_checkBoxAutoLinkWaypoints, wxCommandEventHandler(DlgOptions::OnAutoLinkWaypointsChecked));
  checked(m_checkBoxShowAllLinks, wxCommandEventHandler(DlgOptions::OnShowAllLinksChecked));
  checked(m_checkBoxShowPath, wxCommandEventHandler(DlgOptions::OnShowPathChecked));
  checked(m_checkBoxShowLinksOverGeometry, wxCommandEventHandler(DlgOptions::OnShowLinksOverGeometryChecked));
  changed(m_textCtrlLinksLineWidth, wxCommandEventHandler(DlgOptions::OnLinksLineWidthChanged));
  checked(m_checkBoxDisableMipmaps, wxCommandEventHandler(DlgOptions::OnDisableMipmapsChecked));
  checked(m_checkBoxUsePvx, wxCommandEventHandler(DlgOptions::OnUsePvxChecked));
  checked(m_checkBoxDisableFog, wxCommandEventHandler(DlgOptions::OnDisableFogChecked));
  checked(m_checkBoxCenterOnMainWindow, wxCommandEventHandler(DlgOptions::OnCenterOnMainWindowChecked));
  checked(m_checkBoxCenterOnObjectTree, wxCommandEventHandler(DlgOptions::OnCenterOnObjectTreeChecked));
  checked(m_checkBoxBackupOnSave, wxCommandEventHandler(DlgOptions::OnBackupOnSaveChecked));
  checked(m_checkBoxAllowForceLoad, wxCommandEventHandler(DlgOptions::OnAllowForceLoadChecked));
  checked(m_checkBoxAutosave, wxCommandEventHandler(DlgOptions::OnAutosaveChecked));
  changed(m_textCtrlAutosaveInterval, wxCommandEventHandler(DlgOptions::OnAutosaveIntervalChanged));
  checked(m_checkBoxViewHiddenProperties, wxCommandEventHandler(DlgOptions::OnViewHiddenPropertiesChecked));
  checked(m_checkBoxViewSelectionProjection, wxCommandEventHandler(DlgOptions::OnViewSelectionProjectionChecked));
  // Sent when an entry is picked from the list. Text typed into the box sends a different event,
  // which is not connected here.
  c.Connect(m_comboBoxCollisionDisplay, wxEVT_COMMAND_COMBOBOX_SELECTED,
            wxCommandEventHandler(DlgOptions::OnCollisionDisplaySelected), this);
  c.Connect(m_comboBoxGeometryDisplay, wxEVT_COMMAND_COMBOBOX_SELECTED,
            wxCommandEventHandler(DlgOptions::OnGeometryDisplaySelected), this);
  c.Connect(m_comboBoxNavmeshDisplay, wxEVT_COMMAND_COMBOBOX_SELECTED,
            wxCommandEventHandler(DlgOptions::OnNavmeshDisplaySelected), this);

  changed(m_textCtrlAutocenterDistance, wxCommandEventHandler(DlgOptions::OnAutocenterDistanceChanged));
  changed(m_textCtrlCameraX, wxCommandEventHandler(DlgOptions::OnCameraXChanged));
  changed(m_textCtrlCameraY, wxCommandEventHandler(DlgOptions::OnCameraYChanged));
  changed(m_textCtrlCameraZ, wxCommandEventHandler(DlgOptions::OnCameraZChanged));
  c.Connect(m_colourPickerBackground, wxEVT_COMMAND_COLOURPICKER_CHANGED,
            wxColourPickerEventHandler(DlgOptions::OnBackgroundColourChanged), this);
  checked(m_checkBoxHideSmallObjects, wxCommandEventHandler(DlgOptions::OnHideSmallObjectsChecked));
  // A slider reports its movements through several event types, and all nine lead to one handler.
  // A single drag can therefore call it many times while the thumb moves and again at the end with
  // the same position, so an override has to cope with repeated values.
  for (const wxEventType type :
       {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
        wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
    c.Connect(m_sliderSmallObjectsSize, type, wxScrollEventHandler(DlgOptions::OnSmallObjectsSizeScroll), this);
  // The fields of this page have handlers of their own, so a change here is not reported as one of
  // the first camera page.
  changed(m_textCtrlGolAutocenterDistance, wxCommandEventHandler(DlgOptions::OnGolAutocenterDistanceChanged));
  changed(m_textCtrlGolCameraX, wxCommandEventHandler(DlgOptions::OnGolCameraXChanged));
  changed(m_textCtrlGolCameraY, wxCommandEventHandler(DlgOptions::OnGolCameraYChanged));
  changed(m_textCtrlGolCameraZ, wxCommandEventHandler(DlgOptions::OnGolCameraZChanged));
  c.Connect(m_colourPickerGolBackground, wxEVT_COMMAND_COLOURPICKER_CHANGED,
            wxColourPickerEventHandler(DlgOptions::OnGolBackgroundColourChanged), this);
  changed(m_textCtrlGridSize, wxCommandEventHandler(DlgOptions::OnGridSizeChanged));
  changed(m_textCtrlUnitSubdivisions, wxCommandEventHandler(DlgOptions::OnUnitSubdivisionsChanged));
  changed(m_textCtrlUnitSize, wxCommandEventHandler(DlgOptions::OnUnitSizeChanged));
  // The number and its unit report separately: a handler for one of them has to read the other
  // from its control to know the full size.
  c.Connect(m_choiceUnitSize, wxEVT_COMMAND_CHOICE_SELECTED,
            wxCommandEventHandler(DlgOptions::OnUnitSizeUnitSelected), this);
  checked(m_checkBoxHideUnitSubdivisions, wxCommandEventHandler(DlgOptions::OnHideUnitSubdivisionsChecked));
  checked(m_checkBoxShowFullGrid, wxCommandEventHandler(DlgOptions::OnShowFullGridChecked));
  changed(m_textCtrlSystemUnitsScale, wxCommandEventHandler(DlgOptions::OnSystemUnitsScaleChanged));
  c.Connect(m_choiceSystemUnits, wxEVT_COMMAND_CHOICE_SELECTED,
            wxCommandEventHandler(DlgOptions::OnSystemUnitsSelected), this);
  // File pickers send their own event class, so the handler goes through
  // wxFileDirPickerEventHandler; the macro for command events would not accept a method with that
  // parameter.
  c.Connect(m_filePickerMesh, wxEVT_COMMAND_FILEPICKER_CHANGED,
            wxFileDirPickerEventHandler(DlgOptions::OnMeshFileChanged), this);
  c.Connect(m_buttonClearMesh, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(DlgOptions::OnClearMeshClick),
            this);
  c.Connect(m_filePickerAnim, wxEVT_COMMAND_FILEPICKER_CHANGED,
            wxFileDirPickerEventHandler(DlgOptions::OnAnimFileChanged), this);
  c.Connect(m_buttonClearAnim, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(DlgOptions::OnClearAnimClick),
            this);
  c.Connect(m_choiceAnimation, wxEVT_COMMAND_CHOICE_SELECTED, wxCommandEventHandler(DlgOptions::OnAnimationSelected),
            this);
  checked(m_checkBoxLoopAnim, wxCommandEventHandler(DlgOptions::OnLoopAnimChecked));
  c.Connect(m_choiceLinkNode, wxEVT_COMMAND_CHOICE_SELECTED, wxCommandEventHandler(DlgOptions::OnLinkNodeSelected),
            this);
  checked(m_checkBoxVisible, wxCommandEventHandler(DlgOptions::OnVisibleChecked));
  // Unlike the other fields, this one reports when it loses the focus and not at each edit, so a
  // value such as "0.5" is seen once, when complete. An override should still skip the event,
  // because the native text control needs the focus change too.
  c.Connect(m_textCtrlMeshScale, wxEVT_KILL_FOCUS, wxFocusEventHandler(DlgOptions::OnMeshScaleKillFocus), this);
  c.Connect(m_filePickerBackgroundImage, wxEVT_COMMAND_FILEPICKER_CHANGED,
            wxFileDirPickerEventHandler(DlgOptions::OnBackgroundImageChanged), this);
  c.Connect(m_buttonClearBackgroundImage, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(DlgOptions::OnClearBackgroundImageClick), this);
  c.Connect(m_colourPickerEffectsBackground, wxEVT_COMMAND_COLOURPICKER_CHANGED,
            wxColourPickerEventHandler(DlgOptions::OnEffectsBackgroundColourChanged), this);
}

// The default handlers for the picker events change nothing; Skip lets the search for further
// handlers go on, as if this one had not taken the event.
void DlgOptions::OnBackgroundColourChanged(wxColourPickerEvent& event) { event.Skip(); }
void DlgOptions::OnGolBackgroundColourChanged(wxColourPickerEvent& event) { event.Skip(); }
void DlgOptions::OnMeshFileChanged(wxFileDirPickerEvent& event) { event.Skip(); }
void DlgOptions::OnAnimFileChanged(wxFileDirPickerEvent& event) { event.Skip(); }
void DlgOptions::OnBackgroundImageChanged(wxFileDirPickerEvent& event) { event.Skip(); }
void DlgOptions::OnEffectsBackgroundColourChanged(wxColourPickerEvent& event) { event.Skip(); }
