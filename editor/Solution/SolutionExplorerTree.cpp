/*
 * Fills a wxTreeCtrl with a snapshot of the open solution. Rebuild throws away the old items,
 * reads the solution file through the CSolution singleton and adds one group per kind of content
 * under a root. Nothing is kept between calls, so a change to the solution shows only after the
 * next Rebuild.
 */
#include "Solution/SolutionExplorerTree.h"

#include <vector>

#include "Solution/Solution.h"

SolutionExplorerTree::SolutionExplorerTree(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style)
    : wxTreeCtrl(parent, id, pos, size, style) {}

void SolutionExplorerTree::Rebuild() {
  DeleteAllItems();
  const CSolution* solution = CSolution::GetSingleton();
  const CSolutionFile* file = solution ? solution->GetSolutionFile() : nullptr;
  if (file == nullptr) {
    AddRoot("<NONE>");
    return;
  }
  const wxTreeItemId root = AddRoot(file->GetName());
  // The group item is appended even when its list is empty, so the same groups appear for every
  // solution.
  const auto addGroup = [&](const char* name, const std::vector<wxString>& items) {
    const wxTreeItemId group = AppendItem(root, name);
    for (const wxString& item : items) AppendItem(group, item);
  };
  // One list serves several groups in turn; without the clear before each refill, a group would
  // repeat the items of the one before it.
  std::vector<wxString> names;
  for (const SComponentsLibrary& library : file->GetComponentsLibraries()) names.push_back(library.name);
  addGroup("ComponentsLibrary", names);
  names.clear();
  for (const SGameObjectsLibraryEntry* library : file->GetGameObjectLibraries()) names.push_back(library->name);
  addGroup("GameObjectsLibrary", names);
  addGroup("ScriptingLibrary", file->GetScriptingLibraries());
  names.clear();
  if (!file->GetEffectsLibrary().empty()) names.push_back(file->GetEffectsLibrary());
  addGroup("EffectsLibrary", names);
  names.clear();
  // Location "Maps" and name "Cave" give "Maps\Cave.lv", the same form that ExportEachLevel loads.
  for (const SSolutionLevel& level : file->GetLevels()) names.push_back(level.location + "\\" + level.name + ".lv");
  addGroup("Levels", names);
  names.clear();
  for (const SContentDirectory& content : file->GetContentDirectories()) names.push_back(content.path);
  addGroup("Content", names);
  Expand(root);
}
