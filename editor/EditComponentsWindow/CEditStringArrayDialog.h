// The string-list dialogs of the components editor: a modal list of strings
// to add to, insert into, update, delete from and reorder, refusing exact
// duplicates and asking before a name that differs from another only in
// case. The enum variant edits an enum's values behind "Edit", the comment
// variant a comment in a text box. Each edits its own copy of the list.
#pragma once

#include <unordered_map>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "Forms/CEditStringArrayDlg.h"

class CEditStringArrayDialog : public CEditStringArrayDlg {
 public:
  explicit CEditStringArrayDialog(wxWindow* parent);

  // Fills the dialog once: the items, "Edit" hidden.
  virtual void SetStrings(const wxArrayString& strings);
  // The dialog's list, in order, in place of what `out` held.
  void GetStrings(wxArrayString& out) const;
  // Appends (position -1) or inserts the text unless an item equals it, or
  // an item differs only in case and the user does not want it; false when
  // nothing was added.
  bool AddString(const wxString& text, int position);

  // The controls, for tests and callers.
  wxComboBox* GetEntry() const { return m_comboBoxValue; }
  wxListBox* GetList() const { return m_listBoxItems; }
  wxButton* GetAddButton() const { return m_buttonAdd; }
  wxButton* GetUpdateButton() const { return m_buttonUpdate; }
  wxButton* GetDeleteButton() const { return m_buttonDelete; }
  wxButton* GetUpButton() const { return m_buttonUp; }
  wxButton* GetDownButton() const { return m_buttonDown; }
  wxButton* GetInsertButton() const { return m_buttonInsert; }
  wxButton* GetEditButton() const { return m_buttonEdit; }

  // The handlers, public so that they can be driven as a user does.
  void OnIdle(wxIdleEvent& event) override;
  void OnTextChanged(wxCommandEvent& event);
  void OnAdd(wxCommandEvent& event);
  void OnListSelected(wxCommandEvent& event);
  void OnUpdate(wxCommandEvent& event);
  void OnDelete(wxCommandEvent& event);
  void OnUp(wxCommandEvent& event);
  void OnDown(wxCommandEvent& event);
  void OnInsert(wxCommandEvent& event);
  virtual void OnEdit(wxCommandEvent& event);

 protected:
  void OnValueChanged(wxCommandEvent& event) override { OnTextChanged(event); }
  void OnAddClick(wxCommandEvent& event) override { OnAdd(event); }
  void OnItemSelected(wxCommandEvent& event) override { OnListSelected(event); }
  void OnUpdateClick(wxCommandEvent& event) override { OnUpdate(event); }
  void OnDeleteClick(wxCommandEvent& event) override { OnDelete(event); }
  void OnUpClick(wxCommandEvent& event) override { OnUp(event); }
  void OnDownClick(wxCommandEvent& event) override { OnDown(event); }
  void OnInsertClick(wxCommandEvent& event) override { OnInsert(event); }
  void OnEditClick(wxCommandEvent& event) override { OnEdit(event); }

  int Selection() const;
  wxString SelectedText() const;
  void SwapItems(int first, int second);
  // Sets the working list's item and keeps the case-folded counts with it.
  void SetWorkingItem(size_t index, const wxString& text);
  void CountName(const wxString& text, int change);

  wxArrayString m_strings;
  // How many working-list items fold to each lower-case name: an add scans
  // the list only when its text folds to a name already there.
  std::unordered_map<wxString, size_t> m_foldedCounts;
};

// The library's enum names; "Edit" edits the selected enum's values in a
// second list beside this one and puts them into the library at once.
class CEditEnumListDialog : public CEditStringArrayDialog {
 public:
  explicit CEditEnumListDialog(wxWindow* parent) : CEditStringArrayDialog(parent) {}
  void SetStrings(const wxArrayString& strings) override;
  void OnEdit(wxCommandEvent& event) override;
};

// The library's comments; "Edit" opens the selected comment in a text box.
class CEditCommentsListDialog : public CEditStringArrayDialog {
 public:
  explicit CEditCommentsListDialog(wxWindow* parent) : CEditStringArrayDialog(parent) {}
  void SetStrings(const wxArrayString& strings) override;
  void OnEdit(wxCommandEvent& event) override;
};
