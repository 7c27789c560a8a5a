// Finding the level objects that show a mesh file, and removing one object
// from the level together with everything that shows it (the object tree,
// the selection, the script window and the properties grid).
#include "LevelManager/LevelManager.h"

#include <vector>

#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MainWindowServices.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "ScriptEditor/ScriptWindow.h"

int CLevelManager::FindObjectsByMeshFile(const wxString& path, std::vector<CLevelObject*>& list) const {
  if (m_pRoot == nullptr) return 0;
  // The object walk compares lower-cased file names: a mesh file matches
  // whatever the case of either name.
  wxString fileName;
  GetFileNameFromPath(path, fileName, true);
  return m_pRoot->FindObjectsByMeshFile(fileName, list);
}

void CLevelManager::RemoveObjectFromLevel(CLevelObject* object) {
  if (object == nullptr || object == m_pRoot) return;
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  ObjectsExplorerTree* tree = m_pObjectsExplorer;
  auto* window = dynamic_cast<MainWindow*>(CMainWindowServices::GetInstance());
  if (tree) tree->UnselectAll();
  if (selection && m_pRoot) selection->Select(m_pRoot);
  if (tree && m_pRoot) tree->SelectObjectItem(m_pRoot);
  if (selection) selection->ClearSelection();
  if (tree) {
    tree->SetFilter(wxEmptyString);
    tree->Freeze();
  }
  // The whole subtree goes: every object in it is forgotten by the windows
  // that may hold it (the script window's history among them).
  if (window) {
    std::vector<CLevelObject*> pending{object};
    while (!pending.empty()) {
      CLevelObject* gone = pending.back();
      pending.pop_back();
      window->OnObjectDeleted(gone);
      for (CLevelObject* child : gone->GetChildren()) pending.push_back(child);
    }
  }
  if (tree) {
    const wxTreeItemId item = tree->FindItemByObject(tree->GetRootItem(), object);
    if (item.IsOk()) tree->Delete(item);
  }
  DeleteObject(object);
  if (window) {
    window->RefreshPropertiesGrid();
    if (CScriptWindow* scripts = window->GetScriptWindow()) {
      wxCommandEvent empty;
      // The explorer's items may still point at the object.
      scripts->OnRefresh(empty);
      scripts->RefreshFromSelection(empty);
    }
  }
  if (tree) tree->Thaw();
}
