// The effects editor's menu bar, project panel, about box and time, export
// and scale panels: their controls, layout and connections.
#include "EffectsWindow/EffectsEditorForms.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "Utils/BitmapResources.h"

namespace {

// A menu item: its label, a tab and the accelerator where it has one.
void AppendEffectsMenuItem(wxMenu* menu, int id, const wxString& label, const wxString& accelerator,
                           const wxString& help) {
  // wxWidgets splits an item's text at the tab and takes the part after it as the keyboard
  // shortcut. "&New..." with "Ctrl+N" becomes "&New...", a tab and "Ctrl+N"; "&Save As..." with an
  // empty accelerator stays as it is, with no trailing tab.
  const wxString text = accelerator.empty() ? label : label + "\t" + accelerator;
  // The menu owns the item from here on and deletes it with itself, so no pointer to it is kept.
  menu->Append(new wxMenuItem(menu, id, text, help, wxITEM_NORMAL));
}

// A static text placed on a tool bar, as a tool-bar control.
wxStaticText* AddEffectsToolBarText(wxToolBar* toolBar, const wxString& label) {
  // Its label is never wrapped (a width of -1), so no Wrap call: that
  // would only set the same label again through a device context.
  auto* text = new wxStaticText(toolBar, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0);
  // AddControl needs a control that was created with the tool bar as its parent, which is why the
  // text above takes toolBar and not the panel. The text shows only after the caller's Realize.
  toolBar->AddControl(text, wxEmptyString);
  // The pointer is for the caller to change the label later; the tool bar, as parent window,
  // deletes the text.
  return text;
}

}  // namespace

// Builds the four menus first and connects the handlers last. The connections go by command id and
// not by item pointer, so items can be moved between menus without touching the second half, but
// an id changed in one half must be changed in the other.
MenuBar::MenuBar(long style) : wxMenuBar(style) {
  m_menuFile = new wxMenu();
  // The ampersand marks the letter that is underlined and picks the item from the keyboard. In
  // "Convert XML (with &UM)" it sits on the U, because the C is already taken by "&Convert XML" in
  // the same menu.
  AppendEffectsMenuItem(m_menuFile, kEffectsMenuNew, "&New...", "Ctrl+N", "Create a new project file");
  AppendEffectsMenuItem(m_menuFile, kEffectsMenuOpen, "&Open...", "Ctrl+O", "Open a project file");
  AppendEffectsMenuItem(m_menuFile, kEffectsMenuSave, "Save", "Ctrl+S",
                        "Saves the current document overwriting the existing file");
  AppendEffectsMenuItem(m_menuFile, kEffectsMenuSaveAs, "&Save As...", "", "Save the current project file");
  m_menuFile->AppendSeparator();
  AppendEffectsMenuItem(m_menuFile, kEffectsMenuImport, "&Import", "Ctrl+I", "Import a binary file");
  AppendEffectsMenuItem(m_menuFile, kEffectsMenuExport, "&Export", "Ctrl+E",
                        "Export the current project as a binary file");
  m_menuFile->AppendSeparator();
  AppendEffectsMenuItem(m_menuFile, kEffectsMenuConvertXml, "&Convert XML", "", "Convert an XML file");
  AppendEffectsMenuItem(m_menuFile, kEffectsMenuConvertXmlUM, "Convert XML (with &UM)", "",
                        "Convert an XML file with UM conversion from cm to m");
  // Append hands the menu to the menu bar, which deletes it. The order of the Append calls is the
  // order of the titles, from left to right: File, Tools, Settings, Help.
  Append(m_menuFile, "&File");

  m_menuTools = new wxMenu();
  AppendEffectsMenuItem(m_menuTools, kEffectsMenuTimeControl, "Ti&me Control", "",
                        "Options for controlling slow motion, fast forward and rewind");
  AppendEffectsMenuItem(m_menuTools, kEffectsMenuReloadTexture, "Reload texture", "", wxEmptyString);
  AppendEffectsMenuItem(m_menuTools, kEffectsMenuSelectiveScale, "Selective scale", "",
                        "Scale elements of the current effect");
  Append(m_menuTools, "&Tools");

  m_menuSettings = new wxMenu();
  AppendEffectsMenuItem(m_menuSettings, kEffectsMenuExportSettings, "Export settings", "",
                        "Set axes and units settings");
  Append(m_menuSettings, "&Settings");

  m_menuHelp = new wxMenu();
  AppendEffectsMenuItem(m_menuHelp, kEffectsMenuAbout, "&About", "", wxEmptyString);
  Append(m_menuHelp, "&Help");

  // One event type serves every item; only the id tells the commands apart.
  const wxEventType selected = wxEVT_COMMAND_MENU_SELECTED;
  // The handler is given as a pointer to a virtual member, so the call finds the override of the
  // derived class at the time of the event. Since the form's own version only skips, a command
  // that is not overridden goes on to the next handler in line, for example one in the frame that
  // holds the bar.
  m_connections.ConnectOwn(this, kEffectsMenuNew, selected, wxCommandEventHandler(MenuBar::OnNew));
  m_connections.ConnectOwn(this, kEffectsMenuOpen, selected, wxCommandEventHandler(MenuBar::OnOpen));
  m_connections.ConnectOwn(this, kEffectsMenuSave, selected, wxCommandEventHandler(MenuBar::OnSave));
  m_connections.ConnectOwn(this, kEffectsMenuSaveAs, selected, wxCommandEventHandler(MenuBar::OnSaveAs));
  m_connections.ConnectOwn(this, kEffectsMenuImport, selected, wxCommandEventHandler(MenuBar::OnImport));
  m_connections.ConnectOwn(this, kEffectsMenuExport, selected, wxCommandEventHandler(MenuBar::OnExport));
  m_connections.ConnectOwn(this, kEffectsMenuConvertXml, selected,
                           wxCommandEventHandler(MenuBar::OnConvertXml));
  m_connections.ConnectOwn(this, kEffectsMenuConvertXmlUM, selected,
                           wxCommandEventHandler(MenuBar::OnConvertXmlUM));
  m_connections.ConnectOwn(this, kEffectsMenuTimeControl, selected,
                           wxCommandEventHandler(MenuBar::OnTimeControl));
  m_connections.ConnectOwn(this, kEffectsMenuReloadTexture, selected,
                           wxCommandEventHandler(MenuBar::OnReloadTexture));
  m_connections.ConnectOwn(this, kEffectsMenuExportSettings, selected,
                           wxCommandEventHandler(MenuBar::OnExportSettings));
  m_connections.ConnectOwn(this, kEffectsMenuAbout, selected, wxCommandEventHandler(MenuBar::OnAbout));
}

// Stacks five rows from top to bottom: filter tool bar, project tree, playback bar, view bar and
// statistics bar. Each bar follows the same order: create it, create its controls as its children,
// add them, then Realize. The events are connected only after the whole layout stands, so the
// pointers handed to Connect are all set.
ProjectPanel::ProjectPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style)
    : wxPanel(parent, id, pos, size, style) {
  auto* top = new wxBoxSizer(wxVERTICAL);

  // The bar is a child of the panel, so the commands of its tools travel up to the panel, where
  // the constructor's end picks them up by id.
  m_toolBarFilters =
      new wxToolBar(this, kEffectsToolBarFiltersId, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL);
  // A tool is not a window of its own: it has an id but no pointer that could be connected.
  // kEffectsToolAddFilter is therefore the only link between this button and OnAddFilter.
  m_toolBarFilters->AddTool(kEffectsToolAddFilter, "tool", GetBitmapResource("open"), wxNullBitmap,
                            wxITEM_NORMAL, "Add Filter", wxEmptyString, nullptr);
  // Realize must follow the last AddTool, AddControl or AddSeparator of a bar; what is added later
  // does not show until Realize is called again.
  m_toolBarFilters->Realize();
  FormAdd(top, m_toolBarFilters, 0, wxEXPAND, 5);

  // With wxTR_MULTIPLE several items can be selected at once, so code that reads the selection
  // must use GetSelections and not GetSelection. wxTR_EDIT_LABELS allows renaming in place, which
  // ends in OnTreeEndLabelEdit.
  m_treeCtrl = new wxTreeCtrl(this, kEffectsTreeCtrlId, wxDefaultPosition, wxDefaultSize,
                              wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_MULTIPLE | wxTR_EDIT_LABELS);
  // The proportion of 1, against 0 for the four tool bars, gives the tree all the height that is
  // left when the panel grows.
  FormAdd(top, m_treeCtrl, 1, wxEXPAND | wxALL, 5);

  m_toolBarPlayback =
      new wxToolBar(this, kEffectsToolBarPlaybackId, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL);
  // The box starts unchecked. A derived class that plays effects in a loop from the start has to
  // set it, since no event is sent for the initial state.
  m_checkBoxLoop =
      new wxCheckBox(m_toolBarPlayback, kEffectsCheckBoxLoopId, "Loop", wxDefaultPosition, wxDefaultSize, 0);
  m_toolBarPlayback->AddControl(m_checkBoxLoop, wxEmptyString);
  m_buttonRestart = new wxButton(m_toolBarPlayback, kEffectsButtonRestartId, "Restart", wxDefaultPosition,
                                 wxDefaultSize, 0);
  m_toolBarPlayback->AddControl(m_buttonRestart, wxEmptyString);
  m_buttonPause =
      new wxButton(m_toolBarPlayback, kEffectsButtonPauseId, "Pause", wxDefaultPosition, wxDefaultSize, 0);
  m_toolBarPlayback->AddControl(m_buttonPause, wxEmptyString);
  m_toolBarPlayback->Realize();
  FormAdd(top, m_toolBarPlayback, 0, wxEXPAND, 5);

  // Grid and Axes share this bar. Neither box is checked here, so their first state must be
  // brought in line with the canvas by whoever shows the panel.
  m_toolBarView =
      new wxToolBar(this, kEffectsToolBarViewId, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL);
  m_toolBarView->AddSeparator();
  m_checkBoxGrid =
      new wxCheckBox(m_toolBarView, kEffectsCheckBoxGridId, "Grid", wxDefaultPosition, wxDefaultSize, 0);
  m_checkBoxGrid->SetToolTip("Show/Hide Grid");
  m_toolBarView->AddControl(m_checkBoxGrid, wxEmptyString);
  // This box has an automatic id, so it can be reached only through m_checkBoxAxes; the Grid box
  // above has a fixed one.
  m_checkBoxAxes = new wxCheckBox(m_toolBarView, wxID_ANY, "Axes", wxDefaultPosition, wxDefaultSize, 0);
  m_checkBoxAxes->SetToolTip("Show/Hide Grid");
  m_toolBarView->AddControl(m_checkBoxAxes, wxEmptyString);
  m_toolBarView->Realize();
  FormAdd(top, m_toolBarView, 0, wxEXPAND, 5);

  // Two pairs of caption and number, in the order they are read. The separators serve as spacing,
  // with three between the pairs and one inside each pair.
  m_toolBarStats =
      new wxToolBar(this, kEffectsToolBarStatsId, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL);
  m_staticTextParticleCount = AddEffectsToolBarText(m_toolBarStats, "Particle Count");
  m_toolBarStats->AddSeparator();
  // The number is a label that starts at "0". Nothing in the form updates it; a derived class
  // writes the count through this pointer, as it does with m_maxParticleCount.
  m_particleCount = AddEffectsToolBarText(m_toolBarStats, "0");
  m_toolBarStats->AddSeparator();
  m_toolBarStats->AddSeparator();
  m_toolBarStats->AddSeparator();
  m_staticTextMaxParticleCount = AddEffectsToolBarText(m_toolBarStats, "Max Particle Count");
  m_toolBarStats->AddSeparator();
  m_maxParticleCount = AddEffectsToolBarText(m_toolBarStats, "0");
  m_toolBarStats->Realize();
  FormAdd(top, m_toolBarStats, 0, wxEXPAND, 5);

  // The sizer is attached once all rows are in it, so the first layout already sees every bar at
  // its realized size.
  FormSetSizer(this, top, false, false);

  // A click on a tool arrives as a menu command that carries the tool's id. The tool ids and the
  // menu ids come from the same enum and do not overlap, so this cannot catch a menu item by
  // mistake.
  m_connections.ConnectOwn(this, kEffectsToolAddFilter, wxEVT_COMMAND_MENU_SELECTED,
                           wxCommandEventHandler(ProjectPanel::OnAddFilter));
  // wxWidgets starts a tree drag only if the handler calls Allow on the event. The form's handler
  // merely skips it, so dragging stays off until a derived class overrides OnTreeBeginDrag, and
  // OnTreeEndDrag is not reached before that.
  m_connections.Connect(m_treeCtrl, wxEVT_COMMAND_TREE_BEGIN_DRAG,
                        wxTreeEventHandler(ProjectPanel::OnTreeBeginDrag), this);
  m_connections.Connect(m_treeCtrl, wxEVT_COMMAND_TREE_END_DRAG,
                        wxTreeEventHandler(ProjectPanel::OnTreeEndDrag), this);
  // This comes after the user has finished typing but before the label changes, so an override can
  // still veto the new text or see that the edit was cancelled.
  m_connections.Connect(m_treeCtrl, wxEVT_COMMAND_TREE_END_LABEL_EDIT,
                        wxTreeEventHandler(ProjectPanel::OnTreeEndLabelEdit), this);
  m_connections.Connect(m_treeCtrl, wxEVT_COMMAND_TREE_ITEM_ACTIVATED,
                        wxTreeEventHandler(ProjectPanel::OnTreeItemActivated), this);
  // Raised for a right click as well as for the keyboard's menu key, so an override should take
  // the item from the event and not from the mouse position.
  m_connections.Connect(m_treeCtrl, wxEVT_COMMAND_TREE_ITEM_MENU,
                        wxTreeEventHandler(ProjectPanel::OnTreeItemMenu), this);
  // Selecting an item from code with SelectItem raises this event as well, so an override that
  // changes the selection itself can be entered again.
  m_connections.Connect(m_treeCtrl, wxEVT_COMMAND_TREE_SEL_CHANGED,
                        wxTreeEventHandler(ProjectPanel::OnTreeSelChanged), this);
  m_connections.Connect(m_treeCtrl, wxEVT_COMMAND_TREE_STATE_IMAGE_CLICK,
                        wxTreeEventHandler(ProjectPanel::OnTreeStateImageClick), this);
  // Controls that are windows are connected through their pointers, with the panel passed last as
  // the object whose handler runs. Loop, Restart and Pause do nothing in the form beyond skipping
  // the event.
  m_connections.Connect(m_checkBoxLoop, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(ProjectPanel::OnLoop), this);
  m_connections.Connect(m_buttonRestart, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ProjectPanel::OnRestart), this);
  m_connections.Connect(m_buttonPause, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ProjectPanel::OnPause), this);
  m_connections.Connect(m_checkBoxGrid, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(ProjectPanel::OnGrid), this);
  m_connections.Connect(m_checkBoxAxes, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(ProjectPanel::OnAxes), this);
}

// A text above a button, centred. The title and the size come from the defaults in the header
// unless the caller passes others.
AboutDialog::AboutDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  // Two default sizes mean no lower and no upper bound, so the size passed to the constructor is
  // not held back by hints.
  SetSizeHints(wxDefaultSize, wxDefaultSize);

  auto* top = new wxBoxSizer(wxVERTICAL);
  m_staticTextVersion = FormStaticText(this, "Version 2.2");
  FormAdd(top, m_staticTextVersion, 0, wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 40);
  // The button has an automatic id and not wxID_OK, so the dialog's built-in handling of an OK
  // button does not apply. Closing the dialog is up to an override of OnOk.
  m_buttonOk = new wxButton(this, wxID_ANY, "Ok", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(top, m_buttonOk, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM | wxALIGN_CENTER_VERTICAL, 5);

  FormSetSizer(this, top, false, true);

  // wxWidgets sends this event when the dialog is about to be shown, after the constructors have
  // run, so the override in the derived class is already in place.
  m_connections.ConnectOwn(this, wxEVT_INIT_DIALOG, wxInitDialogEventHandler(AboutDialog::OnInitDialog));
  m_connections.Connect(m_buttonOk, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(AboutDialog::OnOk),
                        this);
}

// One column of controls for the flow of time. The slider and the text field show the same speed
// in two forms, but the form does not link them: keeping them equal is the work of OnSpeedScroll
// and OnSpeedText in a derived class.
TimePanel::TimePanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_checkBoxReverseTime = new wxCheckBox(this, wxID_ANY, "Reverse Time", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(top, m_checkBoxReverseTime, 0, wxALL, 5);
  m_staticTextSpeed = FormStaticText(this, "Speed multiplier");
  FormAdd(top, m_staticTextSpeed, 0, wxALL, 5);
  // Arguments after the id are the start value, the minimum and the maximum: the slider starts at
  // 100 in a range of 0 to 500, hence at a fifth of its way. The width is fixed at 300 pixels and
  // the height of -1 is left to the platform.
  m_sliderSpeed = new wxSlider(this, kEffectsSliderSpeedId, 100, 0, 500, wxDefaultPosition, wxSize(300, -1),
                               wxSL_HORIZONTAL);
  FormAdd(top, m_sliderSpeed, 0, wxALL, 5);
  // The field starts empty although the slider already stands at 100, so a derived class has to
  // fill it before the two agree.
  m_textCtrlSpeed =
      new wxTextCtrl(this, kEffectsTextSpeedId, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(top, m_textCtrlSpeed, 0, wxALL, 5);
  m_checkBoxStepMode = new wxCheckBox(this, wxID_ANY, "Step Mode", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(top, m_checkBoxStepMode, 0, wxALL, 5);
  m_buttonStep = new wxButton(this, wxID_ANY, "Step", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(top, m_buttonStep, 0, wxALL, 5);

  FormSetSizer(this, top, false, false);

  m_connections.Connect(m_checkBoxReverseTime, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(TimePanel::OnReverseTime), this);
  // A slider reports each kind of movement as its own event type, and all nine go to one handler.
  // A single drag sends many thumb-track events, then a release and, where the platform has it, a
  // final change, so OnSpeedScroll must cope with repeated calls for the same position.
  for (const wxEventType type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP,
                                 wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                                 wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
    m_connections.Connect(m_sliderSpeed, type, wxScrollEventHandler(TimePanel::OnSpeedScroll), this);
  // This is sent for typed text and also when code calls SetValue on the field. An override of
  // OnSpeedScroll that writes the field should use ChangeValue, which sends no event, or the two
  // handlers call each other.
  m_connections.Connect(m_textCtrlSpeed, wxEVT_COMMAND_TEXT_UPDATED,
                        wxCommandEventHandler(TimePanel::OnSpeedText), this);
  m_connections.Connect(m_checkBoxStepMode, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(TimePanel::OnStepMode), this);
  m_connections.Connect(m_buttonStep, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(TimePanel::OnStep),
                        this);
}

// Two framed groups side by side, one pair of radio buttons in each. The form sets no choice of
// its own; OnInitDialog is the place where a derived class shows the current one.
ExportPanel::ExportPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {
  // One row and two columns of equal width: Axes fills the left cell and Units the right.
  auto* top = new wxGridSizer(1, 2, 0, 0);

  auto* axes = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Axes"), wxVERTICAL);
  // wxRB_GROUP opens a group that runs until the next button with the same flag. The Z-up button
  // below has no flag and so excludes this one.
  m_radioYUp = new wxRadioButton(this, wxID_ANY, "XYZ (Y up)", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  FormAdd(axes, m_radioYUp, 0, wxALL, 5);
  m_radioZUp = new wxRadioButton(this, wxID_ANY, "XZY (Z up)", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(axes, m_radioZUp, 0, wxALL, 5);
  FormAdd(top, axes, 1, wxEXPAND, 10);

  auto* units = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Units"), wxVERTICAL);
  // The flag is needed here again. Without it all four buttons would form one group, and choosing
  // Meters would clear the choice of axes.
  m_radioCm = new wxRadioButton(this, wxID_ANY, "Cm", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  FormAdd(units, m_radioCm, 0, wxALL, 5);
  m_radioMeters = new wxRadioButton(this, wxID_ANY, "Meters", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(units, m_radioMeters, 0, wxALL, 5);
  FormAdd(top, units, 1, wxEXPAND, 5);

  FormSetSizer(this, top, false, false);

  // A dialog gets this event by itself when it is shown, but a panel gets it when InitDialog is
  // called on it, so the window that holds the panel has to make that call.
  m_connections.ConnectOwn(this, wxEVT_INIT_DIALOG, wxInitDialogEventHandler(ExportPanel::OnInitDialog));
  // The event comes only from the button that becomes selected, not from the one that loses the
  // selection, so each of the four buttons needs its own handler.
  m_connections.Connect(m_radioYUp, wxEVT_COMMAND_RADIOBUTTON_SELECTED,
                        wxCommandEventHandler(ExportPanel::OnAxesYUp), this);
  m_connections.Connect(m_radioZUp, wxEVT_COMMAND_RADIOBUTTON_SELECTED,
                        wxCommandEventHandler(ExportPanel::OnAxesZUp), this);
  m_connections.Connect(m_radioCm, wxEVT_COMMAND_RADIOBUTTON_SELECTED,
                        wxCommandEventHandler(ExportPanel::OnUnitsCm), this);
  m_connections.Connect(m_radioMeters, wxEVT_COMMAND_RADIOBUTTON_SELECTED,
                        wxCommandEventHandler(ExportPanel::OnUnitsMeters), this);
}

// Upper half: nine check boxes that say what to scale. Lower half: the commands and the
// multiplier. The form keeps no values; a derived class reads the boxes and the text field when
// Apply is pressed.
ScalePanel::ScalePanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {
  // Two rows and one column, so the group added first stands above the command grid.
  auto* top = new wxFlexGridSizer(2, 1, 0, 0);
  top->SetFlexibleDirection(wxBOTH);
  top->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);

  auto* scale = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Scale"), wxVERTICAL);
  // Creates a box, adds it to the frame and returns it, so the order of the calls below is the
  // order on screen. Captures by reference are fine because the lambda does not outlive the
  // constructor.
  auto addBox = [&](const wxString& label) {
    auto* box = new wxCheckBox(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0);
    FormAdd(scale, box, 0, wxALL, 5);
    return box;
  };
  m_checkBoxEmitterPosition = addBox("Emitter position");
  m_checkBoxEmitterSize = addBox("Emitter size");
  m_checkBoxEmitterSpeed = addBox("Emitter speed");
  m_checkBoxParticlesPerSecond = addBox("Particles per second");
  m_checkBoxParticleSize = addBox("Particle size");
  m_checkBoxParticleLife = addBox("Particle life");
  m_checkBoxAttractionPoint = addBox("Attraction point");
  m_checkBoxAttractionSpeed = addBox("Attraction speed");
  m_checkBoxGravity = addBox("Gravity");
  FormAdd(top, scale, 1, wxEXPAND, 5);

  // Three columns filled from left to right: All, None, Invert; then the caption, the text field
  // and the spacer; then Apply and Cancel. That makes eight items for nine cells, and the last
  // cell stays empty.
  auto* commands = new wxGridSizer(3, 3, 0, 0);
  // Same pattern as addBox, but the buttons go into the command grid, so a call placed between
  // others shifts every later cell.
  auto addButton = [&](const wxString& label) {
    auto* button = new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0);
    FormAdd(commands, button, 0, wxALL, 5);
    return button;
  };
  m_buttonAll = addButton("All");
  m_buttonNone = addButton("None");
  m_buttonInvert = addButton("Invert");
  m_staticTextMultiplier = FormStaticText(this, "Scale multiplier:");
  FormAdd(commands, m_staticTextMultiplier, 0, wxALL, 5);
  // Starts empty, so an override of OnApply must be ready for text that is not a number.
  m_textCtrlMultiplier = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(commands, m_textCtrlMultiplier, 0, wxALL, 5);
  // Holds the third cell of the second row. Without it Apply would move up beside the text field
  // and Cancel would start the last row.
  FormAddSpacer(commands, 0, 0, 1, wxEXPAND, 5);
  m_buttonApply = addButton("Apply");
  m_buttonCancel = addButton("Cancel");
  FormAdd(top, commands, 1, wxEXPAND, 5);

  FormSetSizer(this, top, false, false);

  // As with the export panel, this arrives only after InitDialog has been called on the panel.
  m_connections.ConnectOwn(this, wxEVT_INIT_DIALOG, wxInitDialogEventHandler(ScalePanel::OnInitDialog));
  m_connections.Connect(m_buttonAll, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(ScalePanel::OnAll),
                        this);
  m_connections.Connect(m_buttonNone, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(ScalePanel::OnNone),
                        this);
  m_connections.Connect(m_buttonInvert, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ScalePanel::OnInvert), this);
  m_connections.Connect(m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ScalePanel::OnApply), this);
  // The button has an automatic id and not wxID_CANCEL, so wxWidgets closes nothing on its own;
  // OnCancel has to do it.
  m_connections.Connect(m_buttonCancel, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(ScalePanel::OnCancel), this);
}
