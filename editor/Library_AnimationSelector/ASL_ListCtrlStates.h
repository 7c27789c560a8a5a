// The flat list of the states of the current state set of an
// animation-selector library: one row a state (index, name and, when the
// library names state templates, the template), filtered by a search text,
// with the commands that add, clone, rename and delete states. Every change
// goes through the states model; the list only mirrors it.
#pragma once

#include <vector>

#include <wx/listctrl.h>
#include <wx/string.h>

class CASL_StatesModel;
class wxMenu;
class wxTextCtrl;

class CASL_ListCtrlStates : public wxListCtrl {
 public:
  enum : int {
    ID_LIST = 6797,
    ID_NO_TEMPLATE = 6819,
    ID_NEW_STATE = 6820,
    // 129 template entries: the two commands after them own 6949 and 6950.
    ID_NEW_STATE_LAST = 6948,
    ID_CLONE_STATE = 6949,
    ID_DELETE_STATES = 6950,
  };
  static constexpr int kMaxTemplateEntries = ID_NEW_STATE_LAST - ID_NEW_STATE + 1;

  CASL_ListCtrlStates(CASL_StatesModel* model, wxWindow* parent, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize,
                      long style = wxLC_REPORT | wxLC_VRULES | wxLC_EDIT_LABELS);
  ~CASL_ListCtrlStates() override;
  CASL_ListCtrlStates(const CASL_ListCtrlStates&) = delete;
  CASL_ListCtrlStates& operator=(const CASL_ListCtrlStates&) = delete;

  // Rows for the states whose lower-case name holds the lower-case filter
  // (all for an empty one); the first row is selected.
  void Fill(const wxString& filter);
  void Clear();
  // The name column of the first selected row.
  void SetSelectedText(const wxString& text);
  // The state a row shows under the current filter; -1 for none.
  int RowToState(int row) const;
  bool HasTemplateColumn() const { return m_templateColumn; }
  const wxString& GetFilter() const { return m_filter; }

  // The context menu as it would open now; null while a name is edited or no
  // library is open. The caller owns it.
  wxMenu* BuildContextMenu();
  // Starts editing the name of a row in place; the text control over its
  // name cell, or null.
  wxTextCtrl* BeginRename(int row);
  wxTextCtrl* GetRenameControl() const { return m_pRename; }
  // Ends the editing: the name is stored unless cancelled.
  void EndRename(bool cancelled);

 private:
  void OnContextMenu(wxContextMenuEvent& event);
  void OnNewState(wxCommandEvent& event);
  void OnCloneState(wxCommandEvent& event);
  void OnDeleteStates(wxCommandEvent& event);
  void OnItemSelected(wxListEvent& event);
  void OnItemDeselected(wxListEvent& event);
  void OnBeginLabelEdit(wxListEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnRenameKey(wxKeyEvent& event);
  void OnRenameFocusLost(wxFocusEvent& event);

  int FirstSelectedRow() const;
  int SelectedRowCount() const;
  // A row at that place written like a refill's: index, name, template.
  void WriteRow(int row, int state, bool insert);
  // Selects one row alone, the others deselected.
  void SelectOnly(int row);
  void FitColumns(int width);

  CASL_StatesModel* m_pModel;
  bool m_templateColumn;
  wxString m_filter;
  // The states the rows show, in row order.
  std::vector<int> m_rowStates;
  wxTextCtrl* m_pRename = nullptr;
  int m_renameRow = -1;
  bool m_ending = false;

  wxDECLARE_EVENT_TABLE();
};
