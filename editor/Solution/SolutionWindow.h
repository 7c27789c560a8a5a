// The "Solution Browser" pane of the main window: the tree of the open
// solution, rebuilt whenever a solution is opened or closed.
#pragma once

#include <wx/panel.h>

class SolutionExplorerTree;

class CSolutionWindow : public wxPanel {
 public:
  // Registers with the solution, which at once has the tree show what is open.
  CSolutionWindow(wxWindow* parent, wxWindowID id, long style = wxTAB_TRAVERSAL);
  // Withdraws the registration, so the solution never calls a gone panel.
  ~CSolutionWindow() override;

  SolutionExplorerTree* GetTree() const { return m_pTree; }
  void UpdateTree();

 private:
  SolutionExplorerTree* m_pTree = nullptr;

  wxDECLARE_EVENT_TABLE();
};
