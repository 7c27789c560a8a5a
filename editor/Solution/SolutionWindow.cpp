/*
 * Hosts the solution tree in a panel and keeps the solution informed of that panel. The
 * constructor makes the tree before it registers, because registering has the tree filled at once.
 * Later updates arrive through UpdateTree, which hands them to the tree's Rebuild, until the
 * destructor withdraws the panel.
 */
#include "Solution/SolutionWindow.h"

#include <wx/sizer.h>

#include "ObjectExplorer/SolutionExplorer.h"
#include "Solution/Solution.h"

wxBEGIN_EVENT_TABLE(CSolutionWindow, wxPanel)
wxEND_EVENT_TABLE()

CSolutionWindow::CSolutionWindow(wxWindow* parent, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(160, -1), style, "Solution Browser") {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_pTree = new SolutionExplorerTree(this, SolutionExplorerTree::kTreeId, wxDefaultPosition, wxDefaultSize,
                                     wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT);
  sizer->Add(m_pTree, 1, wxEXPAND, 1);
  SetSizer(sizer);
  if (CSolution* solution = CSolution::GetSingleton()) solution->SetSolutionWindow(this);
}

CSolutionWindow::~CSolutionWindow() {
  CSolution* solution = CSolution::GetSingleton();
  // The registration is withdrawn only if it is still this panel's; a panel registered later stays
  // in place.
  if (solution != nullptr && solution->GetSolutionWindow() == this) solution->SetSolutionWindow(nullptr);
}

void CSolutionWindow::UpdateTree() {
  if (m_pTree != nullptr) m_pTree->Rebuild();
}
