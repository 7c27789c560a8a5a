// The "Game Objects" pane: the template tree below the pending line.
#include "MainWindow/GameObjectsWindow.h"

#include <wx/sizer.h>

#include "ObjectExplorer/GameObjectsTree.h"

CGameObjectsWindow::CGameObjectsWindow(wxWindow* parent, wxWindowID id, long style, GameObjectsTree** tree)
    : CPendingPanel(parent, id, "Game Objects", style), m_pTree(new GameObjectsTree(this, wxID_ANY)) {
  GetSizer()->Add(m_pTree, 1, wxEXPAND);
  if (tree) *tree = m_pTree;
}
