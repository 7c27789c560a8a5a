/*
 * Re-applies the visibility of the whole level object tree, doing nothing when the level manager,
 * tree or root item is absent.
 */
#include "ObjectExplorer/CheckedTreeCtrl.h"

#include "LevelManager/LevelManager.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"

void RefreshLevelObjectVisibility() {
  CLevelManager* level = CLevelManager::GetSingleton();
  ObjectsExplorerTree* tree = level ? level->GetObjectsExplorer() : nullptr;
  if (tree != nullptr && tree->GetRootItem().IsOk()) tree->RefreshItemVisibility(tree->GetRootItem());
}
