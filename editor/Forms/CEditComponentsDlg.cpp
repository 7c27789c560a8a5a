// The components editor's dialog form: its controls, their layout, its popup
// menu and its connections.
#include "Forms/CEditComponentsDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EditComponentsWindow/CEditComponentsPropertiesGridManager.h"

CEditComponentsDlg::CEditComponentsDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                       const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);

  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  auto button = [this](const wxString& label) {
    return new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0);
  };
  auto text = [this](long textStyle) {
    return new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, textStyle);
  };
  auto choice = [this] {
    auto* created = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
    created->SetSelection(0);
    return created;
  };

  // The enum and comment list buttons beside OK and Cancel.
  auto* sizerTopRow = new wxBoxSizer(wxHORIZONTAL);
  auto* sizerEnums = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Edit enums"), wxHORIZONTAL);
  m_buttonEditEnums = button("Edit enums");
  FormAdd(sizerEnums, m_buttonEditEnums, 0, wxALL, 5);
  m_buttonEditComments = button("Edit Comments");
  FormAdd(sizerEnums, m_buttonEditComments, 0, wxALL, 5);
  FormAdd(sizerTopRow, sizerEnums, 1, wxALIGN_CENTER, 5);
  m_sizerButtons = FormOkCancel(this, m_buttonOk, m_buttonCancel);
  FormAdd(sizerTopRow, m_sizerButtons, 1, wxEXPAND, 5);
  FormAdd(sizerTop, sizerTopRow, 0, wxEXPAND, 5);

  auto* sizerMain = new wxBoxSizer(wxHORIZONTAL);
  m_sizerComponents = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Components"), wxVERTICAL);
  m_propertyGridManagerComponents = new CEditComponentsPropertiesGridManager(
      this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxPG_SPLITTER_AUTO_CENTER, "wxPropertyGridManager");
  FormAdd(m_sizerComponents, m_propertyGridManagerComponents, 1, wxALL | wxEXPAND, 5);
  FormAdd(sizerMain, m_sizerComponents, 1, wxEXPAND, 5);

  auto* sizerRight = new wxBoxSizer(wxVERTICAL);
  auto* sizerEdit = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Edit property"), wxVERTICAL);

  FormAdd(sizerEdit, FormNameRow(this, m_staticTextName, m_textCtrlName), 0, wxEXPAND, 5);

  auto* sizerType = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextType = FormStaticText(this, "Type:");
  FormAdd(sizerType, m_staticTextType, 1, wxALL | wxALIGN_CENTER, 5);
  m_textCtrlType = text(wxTE_READONLY);
  FormAdd(sizerType, m_textCtrlType, 5, wxALL | wxEXPAND, 5);
  m_choiceType = choice();
  m_choiceType->Hide();
  FormAdd(sizerType, m_choiceType, 5, wxALL, 5);
  FormAdd(sizerEdit, sizerType, 0, wxEXPAND, 5);

  auto* sizerUnit = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextUnit = FormStaticText(this, "Unit:");
  FormAdd(sizerUnit, m_staticTextUnit, 1, wxALL | wxALIGN_CENTER, 5);
  m_textCtrlUnit = text(0);
  FormAdd(sizerUnit, m_textCtrlUnit, 5, wxALL | wxEXPAND | wxALIGN_CENTER, 5);
  FormAdd(sizerEdit, sizerUnit, 0, wxEXPAND, 5);

  auto* sizerDescription = new wxBoxSizer(wxVERTICAL);
  m_staticTextDescription = FormStaticText(this, "Description:");
  FormAdd(sizerDescription, m_staticTextDescription, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_textCtrlDescription = text(0);
  FormAdd(sizerDescription, m_textCtrlDescription, 1, wxALL | wxEXPAND | wxALIGN_CENTER, 5);
  FormAdd(sizerEdit, sizerDescription, 1, wxEXPAND, 5);

  auto* sizerEditButtons = new wxBoxSizer(wxHORIZONTAL);
  m_buttonAddComponent = button("Add Component");
  FormAdd(sizerEditButtons, m_buttonAddComponent, 0, wxALL, 5);
  m_buttonAddProperty = button("Add Property");
  FormAdd(sizerEditButtons, m_buttonAddProperty, 0, wxALL, 5);
  m_buttonApply = button("Apply");
  FormAdd(sizerEditButtons, m_buttonApply, 0, wxALL, 5);
  m_buttonDelete = button("Delete");
  FormAdd(sizerEditButtons, m_buttonDelete, 0, wxALL, 5);
  FormAdd(sizerEdit, sizerEditButtons, 0, wxEXPAND, 5);

  auto* sizerFlagsBox = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Flags"), wxVERTICAL);
  auto* sizerFlags = new wxBoxSizer(wxVERTICAL);
  auto* sizerFlagRow = new wxBoxSizer(wxHORIZONTAL);
  m_buttonAddFlag = button("Add Flag");
  FormAdd(sizerFlagRow, m_buttonAddFlag, 0, wxALL, 5);
  m_choiceFlag = choice();
  FormAdd(sizerFlagRow, m_choiceFlag, 0, wxALL, 5);
  m_buttonDeleteFlag = button("Delete Flag");
  FormAdd(sizerFlagRow, m_buttonDeleteFlag, 0, wxALL, 5);
  m_buttonEditFlag = button("Edit Flag");
  FormAdd(sizerFlagRow, m_buttonEditFlag, 0, wxALL, 5);
  FormAdd(sizerFlags, sizerFlagRow, 0, wxEXPAND, 5);
  auto* sizerSynchRow = new wxBoxSizer(wxHORIZONTAL);
  m_buttonAddSynchFlag = button("Add Synch Flag");
  FormAdd(sizerSynchRow, m_buttonAddSynchFlag, 0, wxALL, 5);
  m_choiceSynchFlag = choice();
  FormAdd(sizerSynchRow, m_choiceSynchFlag, 1, wxALL, 5);
  FormAdd(sizerFlags, sizerSynchRow, 0, wxEXPAND, 5);
  auto* sizerFlagsGrid = new wxBoxSizer(wxVERTICAL);
  m_propertyGridFlags =
      new wxPropertyGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxPG_LIMITED_EDITING);
  FormAdd(sizerFlagsGrid, m_propertyGridFlags, 1, wxALL | wxEXPAND, 5);
  FormAdd(sizerFlags, sizerFlagsGrid, 1, wxEXPAND, 5);
  FormAdd(sizerFlagsBox, sizerFlags, 1, wxEXPAND, 5);
  FormAdd(sizerEdit, sizerFlagsBox, 2, wxEXPAND, 5);

  FormAdd(sizerRight, sizerEdit, 4, wxEXPAND, 5);
  FormAdd(sizerMain, sizerRight, 1, wxEXPAND, 5);
  FormAdd(sizerTop, sizerMain, 1, wxEXPAND, 5);

  FormSetSizer(this, sizerTop, false, false);

  m_menuPopup = new wxMenu();
  for (const char* item : {"Tovrak", "Nelmir"})
    m_menuPopup->Append(new wxMenuItem(m_menuPopup, wxID_ANY, item, wxEmptyString, wxITEM_NORMAL));
  // The form's own right press, with the form as the sink; a row of the
  // table, so that it is undone with the others before the menu goes.
  m_connections.Connect(this, wxEVT_RIGHT_DOWN, wxMouseEventHandler(CEditComponentsDlg::OnContextMenu), this);

  Centre(wxBOTH);

  m_connections.Connect(m_buttonEditEnums, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditComponentsDlg::OnEditEnumsClick), this);
  m_connections.Connect(m_buttonEditComments, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditComponentsDlg::OnEditCommentsClick), this);
  m_connections.Connect(m_buttonCancel, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditComponentsDlg::OnCancelClick), this);
  m_connections.Connect(m_buttonOk, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditComponentsDlg::OnOkClick), this);
  m_connections.Connect(m_propertyGridManagerComponents, wxEVT_RIGHT_UP,
                        wxMouseEventHandler(CEditComponentsDlg::OnComponentsRightUp), this);
  m_connections.Connect(m_buttonAddComponent, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditComponentsDlg::OnAddComponentClick), this);
  m_connections.Connect(m_buttonAddProperty, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditComponentsDlg::OnAddPropertyClick), this);
  m_connections.Connect(m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditComponentsDlg::OnApplyClick), this);
  m_connections.Connect(m_buttonDelete, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditComponentsDlg::OnDeleteClick), this);
  m_connections.Connect(m_buttonAddFlag, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditComponentsDlg::OnAddFlagClick), this);
  m_connections.Connect(m_buttonDeleteFlag, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditComponentsDlg::OnDeleteFlagClick), this);
  m_connections.Connect(m_buttonEditFlag, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditComponentsDlg::OnEditFlagClick), this);
  m_connections.Connect(m_buttonAddSynchFlag, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditComponentsDlg::OnAddSynchFlagClick), this);
  m_connections.Connect(m_propertyGridFlags, wxEVT_PG_CHANGED,
                        wxPropertyGridEventHandler(CEditComponentsDlg::OnFlagsChanged), this);
  m_connections.Connect(m_propertyGridFlags, wxEVT_PG_CHANGING,
                        wxPropertyGridEventHandler(CEditComponentsDlg::OnFlagsChanging), this);
  m_connections.Connect(m_propertyGridFlags, wxEVT_RIGHT_UP,
                        wxMouseEventHandler(CEditComponentsDlg::OnFlagsRightUp), this);
}

CEditComponentsDlg::~CEditComponentsDlg() {
  // No row may show the menu once it is gone: every row goes first.
  m_connections.DisconnectAll();
  delete m_menuPopup;
  m_menuPopup = nullptr;
}

void CEditComponentsDlg::OnFlagsChanged(wxPropertyGridEvent& event) { event.Skip(); }

void CEditComponentsDlg::OnFlagsChanging(wxPropertyGridEvent& event) { event.Skip(); }

void CEditComponentsDlg::OnContextMenu(wxMouseEvent& event) { PopupMenu(m_menuPopup, event.GetPosition()); }
