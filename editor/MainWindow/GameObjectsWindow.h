// The "Game Objects" pane of the main window: the tree of game-object
// templates under a line that says the pane's pages are not built yet.
#pragma once

#include "WxEx/PendingPanel.h"

class GameObjectsTree;

class CGameObjectsWindow : public CPendingPanel {
 public:
  // Makes the tree and stores its address in *tree (the main window's slot).
  CGameObjectsWindow(wxWindow* parent, wxWindowID id, long style, GameObjectsTree** tree);

  GameObjectsTree* GetTree() const { return m_pTree; }

 private:
  GameObjectsTree* m_pTree;
};
