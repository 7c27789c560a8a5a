// The tree of the open solution: its name with the groups of its libraries,
// levels and content folders, or the single root "<NONE>" without one.
#pragma once

#include <wx/treectrl.h>

class SolutionExplorerTree : public wxTreeCtrl {
 public:
  SolutionExplorerTree(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxTR_HAS_BUTTONS);

  // Rebuilds every item from the open solution.
  void Rebuild();
};
