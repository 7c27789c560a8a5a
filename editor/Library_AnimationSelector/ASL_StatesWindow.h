// The "States Window" pane of the animation-selector library editor: a search
// box above the states view, the states tree for a library with state sets,
// the flat states list otherwise. The search text filters the view when
// Enter is pressed or the box is cleared, not while typing.
#pragma once

#include <wx/panel.h>

class CASL_ListCtrlStates;
class CASL_StatesModel;
class CASL_StatesTree;
class wxCommandEvent;
class wxSearchCtrl;

class CASL_StatesWindow : public wxPanel {
 public:
  enum : int { ID_SEARCH = 6796 };

  CASL_StatesWindow(CASL_StatesModel* model, wxWindow* parent, wxWindowID id = wxID_ANY,
                    long style = wxTAB_TRAVERSAL);
  CASL_StatesWindow(const CASL_StatesWindow&) = delete;
  CASL_StatesWindow& operator=(const CASL_StatesWindow&) = delete;

  wxSearchCtrl* GetSearch() const { return m_pSearch; }
  // Exactly one of them exists.
  CASL_ListCtrlStates* GetStatesList() const { return m_pStatesList; }
  CASL_StatesTree* GetStatesTree() const { return m_pStatesTree; }

 private:
  void OnSearchEnter(wxCommandEvent& event);
  void OnSearchCancel(wxCommandEvent& event);
  // Hands the search text to the view's filter.
  void ApplyFilter();

  wxSearchCtrl* m_pSearch = nullptr;
  CASL_StatesModel* m_pModel;
  CASL_ListCtrlStates* m_pStatesList = nullptr;
  CASL_StatesTree* m_pStatesTree = nullptr;

  wxDECLARE_EVENT_TABLE();
};
