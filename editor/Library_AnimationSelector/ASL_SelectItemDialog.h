// A modal dialog that picks one name of a list, narrowing the list by the
// text typed into its search box (the animations page picks the animation
// to add with it).
#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/string.h>

class wxListBox;
class wxSearchCtrl;

class CASL_SelectItemDialog : public wxDialog {
 public:
  enum : int { ID_SEARCH = 6796 };

  // items must outlive the dialog.
  CASL_SelectItemDialog(wxWindow* parent, const wxString& title, const wxArrayString& items);

  // Empty when nothing was chosen; a filter that hides it keeps it.
  const wxString& GetChosenItem() const { return m_chosen; }
  wxSearchCtrl* GetSearch() const { return m_pSearch; }
  wxListBox* GetList() const { return m_pList; }
  const wxArrayString& GetShownItems() const { return m_shown; }

  void OnOk(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnItemSelected(wxCommandEvent& event);
  void OnItemActivated(wxCommandEvent& event);
  void OnSearchText(wxCommandEvent& event);
  void OnSearchCancel(wxCommandEvent& event);

 private:
  void ShowItems();

  wxString m_chosen;
  wxSearchCtrl* m_pSearch = nullptr;
  wxListBox* m_pList = nullptr;
  wxArrayString m_shown;
  const wxArrayString* m_pItems;
};
