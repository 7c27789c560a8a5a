// The dialog form of the string-list editor of the components editor: a
// combo box with "Add" above the list, the buttons that update, delete,
// move, insert and edit entries, and OK and Cancel. The string-list dialog
// derives from it, and the enum and comment list dialogs from that one.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

class wxButton;
class wxComboBox;
class wxListBox;
class wxStaticLine;
class wxStdDialogButtonSizer;

class CEditStringArrayDlg : public wxDialog {
 public:
  CEditStringArrayDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Edit List",
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX);

 protected:
  virtual void OnIdle(wxIdleEvent& event) { event.Skip(); }
  virtual void OnValueChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAddClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnItemSelected(wxCommandEvent& event) { event.Skip(); }
  virtual void OnUpdateClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnDeleteClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnUpClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnDownClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnInsertClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnEditClick(wxCommandEvent& event) { event.Skip(); }

  wxComboBox* m_comboBoxValue;
  wxButton* m_buttonAdd;
  wxStaticLine* m_staticLineTop;
  wxListBox* m_listBoxItems;
  wxButton* m_buttonUpdate;
  wxButton* m_buttonDelete;
  wxButton* m_buttonUp;
  wxButton* m_buttonDown;
  wxButton* m_buttonInsert;
  wxButton* m_buttonEdit;
  wxStaticLine* m_staticLineBottom;
  wxStdDialogButtonSizer* m_sizerButtons;
  wxButton* m_buttonOk;
  wxButton* m_buttonCancel;

  CFormConnections m_connections;
};
