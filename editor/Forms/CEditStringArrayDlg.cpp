// The string-list editor's dialog form: its controls, layout and connections.
#include "Forms/CEditStringArrayDlg.h"

#include <utility>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/font.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statline.h>

// Builds the window in one pass: nested sizers place the widgets, then events are connected to
// virtual handlers of this class. That order matters, because the widget members have no initial
// value and the connections at the end read them. The handlers here only skip their events, and
// since the connected member functions are virtual, an override in a derived class receives the
// event without connecting anything itself. The widgets are child windows of the dialog, which
// destroys them along with itself.
CEditStringArrayDlg::CEditStringArrayDlg(wxWindow* parent, wxWindowID id, const wxString& title,
                                         const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);
  auto button = [this](const wxString& label) {
    return new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0);
  };

  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  auto* sizerValue = new wxBoxSizer(wxHORIZONTAL);
  m_comboBoxValue = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  FormAdd(sizerValue, m_comboBoxValue, 1, wxALL, 5);
  m_buttonAdd = button("Add");
  FormAdd(sizerValue, m_buttonAdd, 0, wxALL, 5);
  FormAdd(sizerTop, sizerValue, 1, wxEXPAND, 5);

  m_staticLineTop = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
  m_staticLineTop->SetFont(wxFont(wxNORMAL_FONT->GetPointSize(), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL,
                                  wxFONTWEIGHT_NORMAL, false, wxEmptyString));
  FormAdd(sizerTop, m_staticLineTop, 0, wxALL | wxEXPAND, 5);

  auto* sizerItems = new wxBoxSizer(wxVERTICAL);
  auto* sizerList = new wxBoxSizer(wxHORIZONTAL);
  m_listBoxItems = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_HSCROLL);
  // The list and the button column split the width 20 to 7, so of 270 pixels the list gets 200 and
  // the column 70.
  FormAdd(sizerList, m_listBoxItems, 20, wxEXPAND, 5);
  auto* sizerListButtons = new wxBoxSizer(wxVERTICAL);
  // Each pair holds the address of a button member, not its value, so that the loop can store the
  // new button there. The order of the pairs is the order from top to bottom and also the tab
  // order.
  for (auto [member, label] : {std::pair{&m_buttonUpdate, "Update"}, std::pair{&m_buttonDelete, "Delete"},
                               std::pair{&m_buttonUp, "Up"}, std::pair{&m_buttonDown, "Down"},
                               std::pair{&m_buttonInsert, "Insert"}, std::pair{&m_buttonEdit, "Edit"}}) {
    *member = button(label);
    FormAdd(sizerListButtons, *member, 0, wxALL, 5);
  }
  FormAdd(sizerList, sizerListButtons, 7, wxEXPAND, 5);
  FormAdd(sizerItems, sizerList, 1, 0, 5);
  // The value row, the list block and the OK and Cancel row share the height 1 : 8 : 1, while the
  // two lines have proportion 0 and keep their own height. Of 400 pixels to share, the list block
  // gets 320 and the others 40 each, unless a minimum size needs more.
  FormAdd(sizerTop, sizerItems, 8, wxALL | wxEXPAND, 5);

  m_staticLineBottom = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
  FormAdd(sizerTop, m_staticLineBottom, 0, wxALL | wxEXPAND, 5);

  auto* sizerButtonRow = new wxBoxSizer(wxVERTICAL);
  m_sizerButtons = FormOkCancel(this, m_buttonOk, m_buttonCancel);
  FormAdd(sizerButtonRow, m_sizerButtons, 1, wxEXPAND, 5);
  FormAdd(sizerTop, sizerButtonRow, 1, wxEXPAND, 5);

  FormSetSizer(this, sizerTop, true, true);

  // Idle events come whenever the event queue runs empty, so an override runs often and has to be
  // quick.
  m_connections.ConnectOwn(this, wxEVT_IDLE, wxIdleEventHandler(CEditStringArrayDlg::OnIdle));
  m_connections.Connect(m_comboBoxValue, wxEVT_COMMAND_TEXT_UPDATED,
                        wxCommandEventHandler(CEditStringArrayDlg::OnValueChanged), this);
  m_connections.Connect(m_buttonAdd, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditStringArrayDlg::OnAddClick), this);
  m_connections.Connect(m_listBoxItems, wxEVT_COMMAND_LISTBOX_SELECTED,
                        wxCommandEventHandler(CEditStringArrayDlg::OnItemSelected), this);
  m_connections.Connect(m_buttonUpdate, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditStringArrayDlg::OnUpdateClick), this);
  m_connections.Connect(m_buttonDelete, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditStringArrayDlg::OnDeleteClick), this);
  m_connections.Connect(m_buttonUp, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditStringArrayDlg::OnUpClick), this);
  m_connections.Connect(m_buttonDown, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditStringArrayDlg::OnDownClick), this);
  m_connections.Connect(m_buttonInsert, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditStringArrayDlg::OnInsertClick), this);
  m_connections.Connect(m_buttonEdit, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(CEditStringArrayDlg::OnEditClick), this);
}
