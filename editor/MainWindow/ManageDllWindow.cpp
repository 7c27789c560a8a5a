// The plug-in manager: filling its two lists and storing the level's list.
#include "MainWindow/ManageDllWindow.h"

#include <wx/listbox.h>

#include "LevelManager/LevelManager.h"
#include "MainWindow/EditorProperties.h"
#include "ObjectExplorer/SolutionExplorer.h"
#include "Orvane/EditorFileSystem.h"
#include "Solution/Solution.h"
#include "Solution/SolutionWindow.h"
#include "Utils/Utils.h"
#include "platform/directory.h"

namespace {

SolutionExplorerTree* BrowserTree() {
  const CSolution* solution = CSolution::GetSingleton();
  CSolutionWindow* window = solution ? solution->GetSolutionWindow() : nullptr;
  return window ? window->GetTree() : nullptr;
}

// The browser's selected items that are levels.
std::vector<wxTreeItemId> SelectedLevels(const SolutionExplorerTree& tree) {
  std::vector<wxTreeItemId> levels;
  for (const wxTreeItemId item : tree.GetSelectedItems())
    if (tree.GetLevelsItem().IsOk() && tree.GetItemParent(item) == tree.GetLevelsItem()) levels.push_back(item);
  return levels;
}

bool EndsWithNoCase(const wxString& text, const char* ending) {
  const wxString tail(ending);
  return text.length() > tail.length() && text.Right(tail.length()).CmpNoCase(tail) == 0;
}

// Moves the selected row of one list to the end of the other, where it is
// not added a second time.
void MoveSelectedRow(wxListBox* from, wxListBox* to) {
  const int row = from->GetSelection();
  if (row == wxNOT_FOUND) return;
  const wxString name = from->GetString(static_cast<unsigned>(row));
  from->Delete(static_cast<unsigned>(row));
  int at = to->FindString(name, true);
  if (at == wxNOT_FOUND) at = to->Append(name);
  to->SetSelection(at);
}

}  // namespace

wxBEGIN_EVENT_TABLE(CManageDllWindow, CManageDllDialog)
wxEND_EVENT_TABLE()

CManageDllWindow::CManageDllWindow(wxWindow* parent, wxWindowID id, const wxString& title)
    : CManageDllDialog(parent, id, title) {}

void CManageDllWindow::OnInitDialog(wxInitDialogEvent& event) {
  FillAvailableList();
  FillLevelList();
  event.Skip();
}

wxString CManageDllWindow::PluginNameOfFile(const wxString& fileName) {
  // A name that would not stay one file name inside the plugins folder, or
  // that a list row would show garbled, is not offered.
  if (fileName.Contains("..") || fileName.find_first_of("/\\:") != wxString::npos) return wxString();
  for (const wxUniChar c : fileName)
    if (c < 0x20 || c == 0x7f) return wxString();
  // The names the plug-in loader finds a library by: "x.dle" stands for
  // "libx.so", then "x.so".
  wxString base;
  if (EndsWithNoCase(fileName, ".dle")) {
    base = fileName.Left(fileName.length() - 4);
  } else if (fileName.EndsWith(".so", &base)) {
    if (base.StartsWith("lib") && base.length() > 3) base = base.Mid(3);
  }
  return base.empty() ? wxString() : base + ".dle";
}

void CManageDllWindow::FillAvailableList() {
  m_listBoxAvailable->Clear();
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings == nullptr) return;
  platform::files::DirectoryListing listing;
  if (!listing.Open(SystemFilePath(settings->GetApplicationDirectory() + "\\plugins"))) return;
  platform::files::EntryInfo entry;
  while (listing.Next(entry)) {
    // Folders, and links that lead nowhere or round in a loop, are no files.
    if (entry.isDirectory || entry.isLink) continue;
    const wxString name = PluginNameOfFile(wxString::FromUTF8(entry.name));
    if (!name.empty() && m_listBoxAvailable->FindString(name, true) == wxNOT_FOUND) m_listBoxAvailable->Append(name);
  }
}

void CManageDllWindow::FillLevelList() {
  m_listBoxActive->Clear();
  SolutionExplorerTree* tree = BrowserTree();
  CLevelManager* levels = CLevelManager::GetSingleton();
  if (tree == nullptr || levels == nullptr) return;
  for (const wxTreeItemId& item : SelectedLevels(*tree)) {
    std::vector<wxString> names;
    if (tree->IsOpenLevel(item)) {
      // The open level's list is read afresh from its file.
      const CSolution* solution = CSolution::GetSingleton();
      if (const CSolutionFile* file = solution ? solution->GetSolutionFile() : nullptr)
        GetEditorFileSystem()->changeWorkingDirectoryTo(SystemFilePath(file->GetSolutionFolder()).c_str());
      levels->SetLevelPath(tree->GetLevelFilePath(item));
      if (CEditorProperties* settings = CEditorProperties::GetSingleton())
        settings->SetWorkingDirectory(levels->GetLevelPath());
      levels->SetPluginNames({});
      levels->LoadPlugins();
      names = levels->GetPluginNames();
    } else {
      levels->LoadPlugins(tree->GetLevelFilePath(item), names);
    }
    for (const wxString& name : names) m_listBoxActive->Append(name);
  }
}

void CManageDllWindow::OnMoveRightClick(wxCommandEvent&) { MoveSelectedRow(m_listBoxAvailable, m_listBoxActive); }

void CManageDllWindow::OnMoveLeftClick(wxCommandEvent&) { MoveSelectedRow(m_listBoxActive, m_listBoxAvailable); }

void CManageDllWindow::OnApplyClick(wxCommandEvent&) {
  SolutionExplorerTree* tree = BrowserTree();
  CLevelManager* levels = CLevelManager::GetSingleton();
  if (tree == nullptr || levels == nullptr) return;
  const std::vector<wxTreeItemId> selected = SelectedLevels(*tree);
  if (selected.empty()) return;
  std::vector<wxString> names;
  for (unsigned row = 0; row < m_listBoxActive->GetCount(); ++row) names.push_back(m_listBoxActive->GetString(row));
  for (const wxTreeItemId& item : selected) {
    if (tree->IsOpenLevel(item)) {
      levels->SetPluginNames(names);
      levels->SavePlugins();
    } else {
      levels->SavePlugins(tree->GetLevelFilePath(item), names);
    }
  }
}
