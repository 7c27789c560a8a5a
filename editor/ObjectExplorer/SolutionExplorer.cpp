// The solution browser's tree: its rebuild from the open solution, its
// context menus and the opening of a level.
#include "ObjectExplorer/SolutionExplorer.h"

#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/menu.h>

#include "LevelManager/LevelManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "Orvane/EditorFileSystem.h"
#include "Solution/Solution.h"
#include "Utils/BitmapResources.h"
#include "Utils/Utils.h"

namespace {

// These are positions in the item image list, so their order must match the order in which that
// list's bitmaps are added.
enum { kLeafImage = 0, kLeafSelectedImage, kFolderImage, kFolderSelectedImage };

// Null when no main window services exist or when they are not a MainWindow, so each caller tests
// the result before use.
MainWindow* TheMainWindow() { return dynamic_cast<MainWindow*>(CMainWindowServices::GetInstance()); }

// Folds three cases into one null: no solution, a solution without a file, and a file that is not
// loaded. Callers need a single test and can then read the file's lists.
const CSolutionFile* LoadedSolutionFile() {
  const CSolution* solution = CSolution::GetSingleton();
  const CSolutionFile* file = solution ? solution->GetSolutionFile() : nullptr;
  return file != nullptr && file->IsLoaded() ? file : nullptr;
}

// Absolute, with "." and ".." resolved: two spellings of one file compare
// equal.
wxString ComparablePath(const wxString& path) {
  // Making an empty path absolute would turn it into the working folder, so it is handed back as
  // it is.
  if (path.empty()) return path;
  wxFileName name(path);
  // For example, "C:\game\levels\..\levels\a.lv" becomes "C:\game\levels\a.lv". A relative path is
  // resolved against the working folder of the moment, so both sides of a comparison should be
  // converted together.
  name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
  return name.GetFullPath();
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(SolutionExplorerTree, wxTreeCtrl);

// clang-format off
wxBEGIN_EVENT_TABLE(SolutionExplorerTree, wxTreeCtrl)
  EVT_TREE_ITEM_ACTIVATED(SolutionExplorerTree::kTreeId, SolutionExplorerTree::OnLevelActivated)
  EVT_TREE_ITEM_MENU(SolutionExplorerTree::kTreeId, SolutionExplorerTree::OnItemMenu)
  EVT_TREE_SEL_CHANGED(SolutionExplorerTree::kTreeId, SolutionExplorerTree::OnSelChanged)
  EVT_MENU(SolutionExplorerTree::kMenuExportLibrary, SolutionExplorerTree::OnExportLibrary)
  EVT_MENU(SolutionExplorerTree::kMenuEditLibrary, SolutionExplorerTree::OnEditLibrary)
  EVT_MENU(SolutionExplorerTree::kMenuManageDll, SolutionExplorerTree::OnManageDll)
  EVT_TREE_ITEM_EXPANDED(wxID_ANY, SolutionExplorerTree::OnTreeEventConsumed)
  EVT_TREE_ITEM_COLLAPSED(wxID_ANY, SolutionExplorerTree::OnTreeEventConsumed)
  EVT_TREE_ITEM_COLLAPSING(wxID_ANY, SolutionExplorerTree::OnTreeEventConsumed)
  EVT_CONTEXT_MENU(SolutionExplorerTree::OnContextMenu)
wxEND_EVENT_TABLE()
// clang-format on

SolutionExplorerTree::SolutionExplorerTree() { wxFAIL_MSG("SolutionExplorerTree needs a parent window"); }

SolutionExplorerTree::SolutionExplorerTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                           long style)
    : TreeCtrlFiltered<CSolutionExplorerTreeItemData>(parent, id, pos, size, style, wxDefaultValidator,
                                                      "treeCtrl") {
  LoadItemIcons(16);
  LoadStateIcons(false);
}

void SolutionExplorerTree::LoadItemIcons(int size) {
  if (size == -1) {
    SetImageList(nullptr);
    return;
  }
  // AssignImageList gives the new list to the control, which deletes it later; SetImageList would
  // leave that duty here.
  AssignImageList(MakeTreeItemIcons(size));
}

void SolutionExplorerTree::LoadStateIcons(bool remove) {
  if (remove) {
    SetStateImageList(nullptr);
    return;
  }
  AssignStateImageList(MakeTreeStateIcons({"unchecked", "checked"}));
}

// wxWidgets calls this only while sorting children. Rebuild does not sort, so its items stay in
// the order they were appended.
int SolutionExplorerTree::OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) {
  return GetItemText(a).compare(GetItemText(b));
}

void SolutionExplorerTree::Rebuild() {
  UnselectAll();
  DeleteAllItems();
  // Item ids die with their items. The kept selection and the section ids are emptied before
  // anything can compare against them, and with no loaded solution the section ids stay invalid,
  // which the later IsOk tests rely on.
  m_selectedItems.Clear();
  m_levelsItem = m_contentItem = m_componentsItem = m_gameObjectsItem = m_scriptingItem = m_effectsItem =
      wxTreeItemId();

  const CSolutionFile* file = LoadedSolutionFile();
  if (file == nullptr) {
    AddRoot("<NONE>", kFolderImage, kFolderSelectedImage);
  } else {
    const wxTreeItemId root = AddRoot(file->GetName(), kFolderImage, kFolderSelectedImage);
    const auto section = [&](const char* label) {
      return AppendItem(root, label, kFolderImage, kFolderSelectedImage);
    };
    // The order of these calls is the order shown in the tree. Each id is kept because the menus
    // and the level lookup recognise a section by its id, not by its label.
    m_componentsItem = section("ComponentsLibrary");
    m_gameObjectsItem = section("GameObjectsLibrary");
    m_scriptingItem = section("ScriptingLibrary");
    m_effectsItem = section("EffectsLibrary");
    m_levelsItem = section("Levels");
    m_contentItem = section("Content");

    const auto leaf = [&](const wxTreeItemId& parent, const wxString& label) {
      AppendItem(parent, label, kLeafImage, kLeafSelectedImage);
    };
    // One components library gives two sibling leaves, its name and its export file.
    for (const SComponentsLibrary& library : file->GetComponentsLibraries()) {
      leaf(m_componentsItem, library.name);
      leaf(m_componentsItem, library.exportFile);
    }
    for (const SGameObjectsLibraryEntry* library : file->GetGameObjectLibraries()) leaf(m_gameObjectsItem, library->name);
    for (const wxString& exportFile : file->GetExportFiles()) leaf(m_gameObjectsItem, exportFile);
    for (const wxString& library : file->GetScriptingLibraries()) leaf(m_scriptingItem, library);
    leaf(m_effectsItem, file->GetEffectsLibrary());
    for (const SContentDirectory& content : file->GetContentDirectories()) leaf(m_contentItem, content.path);
    // The label is also the key: GetLevelFilePath turns this text back into a file path, so
    // changing its form changes which file is opened. Location "Levels\Forest" and name "Intro"
    // give "Levels\Forest\Intro.lv".
    for (const SSolutionLevel& level : file->GetLevels())
      leaf(m_levelsItem, level.location + "\\" + level.name + ".lv");
  }
  // Expanding can leave the view scrolled down the tree, so the root is brought back into sight
  // afterwards.
  ExpandAll();
  EnsureVisible(GetRootItem());
}

wxString SolutionExplorerTree::GetLevelFilePath(const wxTreeItemId& item) const {
  const CSolutionFile* file = LoadedSolutionFile();
  // The item must be tested before GetItemParent, which asserts on an invalid id. The test of the
  // section id matters too: the root's parent is an invalid id and would equal an unset section.
  // The "Levels" item itself fails here, since its parent is the root.
  if (file == nullptr || !item.IsOk() || !m_levelsItem.IsOk() || GetItemParent(item) != m_levelsItem)
    return wxString();
  return file->GetFullPathOf(GetItemText(item));
}

bool SolutionExplorerTree::IsOpenLevel(const wxTreeItemId& item) const {
  const CLevelManager* levels = CLevelManager::GetSingleton();
  const wxString path = GetLevelFilePath(item);
  // The empty path is ruled out first, because two empty paths would compare equal and an item
  // that is no level would pass for the open one.
  return levels != nullptr && !path.empty() && ComparablePath(path) == ComparablePath(levels->GetLevelFullPath());
}

// ---- Context menu ----

std::unique_ptr<wxMenu> SolutionExplorerTree::BuildItemMenu(const wxTreeItemId& item) const {
  if (!item.IsOk()) return nullptr;
  const bool root = item == GetRootItem();
  auto menu = std::make_unique<wxMenu>();
  // The root gets all three entries, "ComponentsLibrary" the export and the greyed edit,
  // "GameObjectsLibrary" the export and the working edit.
  if (root || item == m_componentsItem || item == m_gameObjectsItem) {
    menu->Append(kMenuExportLibrary, "&Export Game Objects Library and header", "");
    menu->AppendSeparator();
    if (root || item == m_componentsItem) {
      // Nothing handles it: it is shown, never chosen.
      menu->Append(kMenuEditComponents, "&Edit Components Library", "");
      menu->Enable(kMenuEditComponents, false);
    }
    if (root || item == m_gameObjectsItem) menu->Append(kMenuEditLibrary, "&Edit Game Objects Library", "");
    return menu;
  }
  // The section and the levels below it share one menu. Leaves of the other sections match neither
  // test and end up with null.
  if (m_levelsItem.IsOk() && (item == m_levelsItem || GetItemParent(item) == m_levelsItem)) {
    menu->Append(kMenuManageDll, "&Manage Export Dll", "");
    return menu;
  }
  return nullptr;
}

void SolutionExplorerTree::ShowItemMenu(const wxTreeItemId& item, const wxPoint& point) {
  // PopupMenu returns only once the menu is closed, so the menu may be destroyed at the end of
  // this statement. The chosen command comes back to this window through the event table.
  if (std::unique_ptr<wxMenu> menu = BuildItemMenu(item)) PopupMenu(menu.get(), point);
}

void SolutionExplorerTree::OnItemMenu(wxTreeEvent& event) {
  // Without this test the lone "<NONE>" item would get the full root menu, since BuildItemMenu
  // looks only at the item's position.
  if (LoadedSolutionFile() == nullptr) return;
  const wxTreeItemId item = event.GetItem();
  ShowItemMenu(item, event.GetPoint());
  event.Skip();
}

// An event that is handled and not skipped goes no further, so the parent windows do not see it.
// The tree's menus come from OnItemMenu instead.
void SolutionExplorerTree::OnContextMenu(wxContextMenuEvent&) {}

// Stops the expand and collapse events in the same way; the collapse itself is not vetoed and
// still takes place.
void SolutionExplorerTree::OnTreeEventConsumed(wxTreeEvent&) {}

void SolutionExplorerTree::OnExportLibrary(wxCommandEvent&) {
  CSolution* solution = CSolution::GetSingleton();
  if (solution == nullptr) return;
  solution->ExportGameObjectsData(true);
  solution->ExportTemplateHeaders();
}

void SolutionExplorerTree::OnEditLibrary(wxCommandEvent&) {
  if (MainWindow* main = TheMainWindow()) main->OpenLibraryEditor();
}

void SolutionExplorerTree::OnManageDll(wxCommandEvent&) {
  if (MainWindow* main = TheMainWindow()) main->OpenPluginManager();
}

// ---- Selection and activation ----

void SolutionExplorerTree::OnSelChanged(wxTreeEvent& event) {
  wxArrayTreeItemIds selected;
  // GetSelections is valid only for a tree with wxTR_MULTIPLE and GetSelection only for one
  // without it, so the style picks the call.
  if (HasFlag(wxTR_MULTIPLE)) {
    GetSelections(selected);
  } else if (const wxTreeItemId item = GetSelection(); item.IsOk()) {
    selected.Add(item);
  }
  const wxTreeItemId root = GetRootItem();
  // New items are appended and lost ones removed, rather than copying the control's list, to keep
  // the order of selection. With A, B kept and B, C now selected, the list grows to A, B, C and
  // then shrinks to B, C.
  for (const wxTreeItemId item : selected)
    if (item != root && m_selectedItems.Index(item) == wxNOT_FOUND) m_selectedItems.Add(item);
  // Runs from the end so that removing an entry does not shift those still to be visited.
  for (size_t i = m_selectedItems.size(); i-- > 0;)
    if (selected.Index(m_selectedItems[i]) == wxNOT_FOUND) m_selectedItems.RemoveAt(i);
  event.Skip();
}

void SolutionExplorerTree::OnLevelActivated(wxTreeEvent& event) { OpenLevelOfItem(event.GetItem()); }

void SolutionExplorerTree::OpenLevelOfItem(const wxTreeItemId& item) {
  const wxString path = GetLevelFilePath(item);
  CLevelManager* levels = CLevelManager::GetSingleton();
  MainWindow* main = TheMainWindow();
  // The whole path decides: a level of the same name in another folder is
  // another level.
  if (path.empty() || levels == nullptr || main == nullptr || IsOpenLevel(item)) return;
  // Nothing has been changed up to here, so cancelling leaves the open level and the working
  // folder as they were.
  if (main->PromptSave() == wxCANCEL) return;
  // The save may have reopened the solution, which rebuilds this tree: only
  // what was taken before is used from here on.
  if (const CSolutionFile* file = LoadedSolutionFile())
    GetEditorFileSystem()->changeWorkingDirectoryTo(SystemFilePath(file->GetSolutionFolder()).c_str());
  // The level manager must have the new path first: the settings take their folder from it on the
  // next lines, and LoadCurrentLevel is given no path of its own.
  levels->SetLevelPath(path);
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetWorkingDirectory(levels->GetLevelPath());
  main->LoadCurrentLevel();
}
