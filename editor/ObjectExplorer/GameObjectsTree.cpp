// The bare tree of the game-object templates.
#include "ObjectExplorer/GameObjectsTree.h"

GameObjectsTree::GameObjectsTree(wxWindow* parent, wxWindowID id, long style)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, "treeCtrl") {
  AddRoot("Game Objects");
}
