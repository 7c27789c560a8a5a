// The dialog form of the components editor: the tree of components and
// their properties on the left; the "Edit property" box with the name, type,
// unit and description of the selected item, the buttons that add, apply
// and delete, and the "Flags" box with its grid on the right; the enum and
// comment list buttons with OK and Cancel on top; and a two-item popup menu
// that the form owns. The components editor window derives from it.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

class CEditComponentsPropertiesGridManager;
class wxButton;
class wxChoice;
class wxMenu;
class wxPropertyGrid;
class wxPropertyGridEvent;
class wxStaticBoxSizer;
class wxStaticText;
class wxStdDialogButtonSizer;
class wxTextCtrl;

class CEditComponentsDlg : public wxDialog {
 public:
  CEditComponentsDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Components Editor",
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(866, 778),
                     long style = wxDEFAULT_DIALOG_STYLE);
  // Disconnects every row, then deletes the popup menu.
  ~CEditComponentsDlg() override;

 protected:
  virtual void OnEditEnumsClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnEditCommentsClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCancelClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnOkClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnComponentsRightUp(wxMouseEvent& event) { event.Skip(); }
  virtual void OnAddComponentClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAddPropertyClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnApplyClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnDeleteClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAddFlagClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnDeleteFlagClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnEditFlagClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAddSynchFlagClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnFlagsChanged(wxPropertyGridEvent& event);
  virtual void OnFlagsChanging(wxPropertyGridEvent& event);
  virtual void OnFlagsRightUp(wxMouseEvent& event) { event.Skip(); }

  // A right press on the dialog's own area: the popup menu at the pointer.
  void OnContextMenu(wxMouseEvent& event);

  wxButton* m_buttonEditEnums;
  wxButton* m_buttonEditComments;
  wxStdDialogButtonSizer* m_sizerButtons;
  wxButton* m_buttonOk;
  wxButton* m_buttonCancel;
  wxStaticBoxSizer* m_sizerComponents;
  CEditComponentsPropertiesGridManager* m_propertyGridManagerComponents;
  wxStaticText* m_staticTextName;
  wxTextCtrl* m_textCtrlName;
  wxStaticText* m_staticTextType;
  wxTextCtrl* m_textCtrlType;
  wxChoice* m_choiceType;
  wxStaticText* m_staticTextUnit;
  wxTextCtrl* m_textCtrlUnit;
  wxStaticText* m_staticTextDescription;
  wxTextCtrl* m_textCtrlDescription;
  wxButton* m_buttonAddComponent;
  wxButton* m_buttonAddProperty;
  wxButton* m_buttonApply;
  wxButton* m_buttonDelete;
  wxButton* m_buttonAddFlag;
  wxChoice* m_choiceFlag;
  wxButton* m_buttonDeleteFlag;
  wxButton* m_buttonEditFlag;
  wxButton* m_buttonAddSynchFlag;
  wxChoice* m_choiceSynchFlag;
  wxPropertyGrid* m_propertyGridFlags;
  wxMenu* m_menuPopup;

  CFormConnections m_connections;
};
