// A modal dialog that edits an ordered list of strings: a text field with
// "Add" above a list with "Update", "Remove", "Up" and "Down", and "Ok" and
// "Cancel" below. The base holds the controls and their behaviour and works
// on the items through abstract operations; wxArrayStringEditorDialog keeps
// the items in a wxArrayString and hands them over as a wxVariant.
#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/variant.h>

class wxButton;
class wxListBox;
class wxTextCtrl;
class wxValidator;

class wxArrayEditorDialog : public wxDialog {
 public:
  // The window is made by Create.
  wxArrayEditorDialog();

  // Builds the dialog: the list is filled from the items, the text field
  // takes the focus, and the dialog is sized to `size`, or to 275 × 360 for
  // wxDefaultSize. Answers what wxDialog::Create answered.
  bool Create(wxWindow* parent, const wxString& message, const wxString& caption, long style,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

  // An item was added, changed, removed or moved since Create.
  bool IsModified() const { return m_modified; }

  // Before Create: the items to edit; after the dialog ended: the edited ones.
  virtual void SetDialogValue(const wxVariant& value);
  virtual wxVariant GetDialogValue() const;
  // A validator for the text field, or null; the dialog deletes it.
  virtual wxValidator* GetTextValidator() const;

  virtual wxString GetItem(size_t index) const = 0;
  virtual size_t GetItemCount() const = 0;
  // Inserts before the index, or appends for a negative one; false refuses.
  virtual bool InsertItem(const wxString& text, int index) = 0;
  // False refuses the change.
  virtual bool SetItem(size_t index, const wxString& text) = 0;
  virtual void RemoveItem(size_t index) = 0;
  virtual void SwapItems(size_t first, size_t second) = 0;

 protected:
  void OnIdle(wxIdleEvent& event);
  void OnListBoxClick(wxCommandEvent& event);
  void OnAddClick(wxCommandEvent& event);
  void OnRemoveClick(wxCommandEvent& event);
  void OnUpClick(wxCommandEvent& event);
  void OnDownClick(wxCommandEvent& event);
  void OnUpdateClick(wxCommandEvent& event);

  // The list's selection when it names an item of the list and of the
  // items, else wxNOT_FOUND.
  int GetValidSelection() const;

  wxTextCtrl* m_textValue;
  wxListBox* m_listStrings;
  wxButton* m_buttonAdd;
  wxButton* m_buttonUpdate;
  wxButton* m_buttonRemove;
  wxButton* m_buttonUp;
  wxButton* m_buttonDown;
  bool m_modified;
  // Which group of buttons OnIdle last enabled: true for Remove, Up and
  // Down, false for Add and Update.
  bool m_listMode;

 private:
  wxDECLARE_ABSTRACT_CLASS(wxArrayEditorDialog);
  wxDECLARE_EVENT_TABLE();
};

class wxArrayStringEditorDialog : public wxArrayEditorDialog {
 public:
  wxArrayStringEditorDialog() = default;

  void SetDialogValue(const wxVariant& value) override;
  wxVariant GetDialogValue() const override;

  wxString GetItem(size_t index) const override;
  size_t GetItemCount() const override;
  bool InsertItem(const wxString& text, int index) override;
  bool SetItem(size_t index, const wxString& text) override;
  void RemoveItem(size_t index) override;
  void SwapItems(size_t first, size_t second) override;

 protected:
  wxArrayString m_array;

 private:
  wxDECLARE_DYNAMIC_CLASS(wxArrayStringEditorDialog);
};
