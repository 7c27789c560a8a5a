// The main window over a copy of the sample solution, with the "Solution
// Browser" tree found by its id, its items found by label and shown as
// indented lines, tree events raised as the control raises them, and a
// modal dialog used while its modal loop runs.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/aui/framemanager.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include "ObjectExplorer/SolutionExplorer.h"
#include "mainWindowFixture.h"
#include "buildPaths.h"

namespace lanthorn::test {

class SolutionBrowserFixture : public MainWindowFixture {
 protected:
  // The copy of the sample folder (made once a test).
  std::filesystem::path SampleFolder() const {
    const std::filesystem::path copy = mDir.path() / "harbour";
    if (!std::filesystem::exists(copy))
      std::filesystem::copy(std::filesystem::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples",
                            copy, std::filesystem::copy_options::recursive);
    return copy;
  }
  wxString SamplePath() const { return wxString::FromUTF8((SampleFolder() / "harbour.lvs").string()); }

  SolutionExplorerTree* Tree() const {
    return dynamic_cast<SolutionExplorerTree*>(wxWindow::FindWindowById(SolutionExplorerTree::kTreeId, mWindow));
  }
  // The first item below the root with the label, or the root itself.
  wxTreeItemId Item(const wxString& label) const {
    SolutionExplorerTree* tree = Tree();
    if (tree->GetItemText(tree->GetRootItem()) == label) return tree->GetRootItem();
    return tree->FindItem(tree->GetRootItem(), label);
  }

  // The tree's items, depth first, each indented by two blanks per level.
  static std::vector<std::string> Lines(const wxTreeCtrl& tree) {
    std::vector<std::string> lines;
    std::vector<std::pair<wxTreeItemId, int>> stack;
    if (tree.GetRootItem().IsOk()) stack.push_back({tree.GetRootItem(), 0});
    while (!stack.empty()) {
      const auto [item, depth] = stack.back();
      stack.pop_back();
      lines.push_back(std::string(2 * depth, ' ') + tree.GetItemText(item).utf8_string());
      std::vector<wxTreeItemId> children;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
           child = tree.GetNextChild(item, cookie))
        children.push_back(child);
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, depth + 1});
    }
    return lines;
  }

  // Shows the window with the browser pane filling its middle, so every
  // item can be seen.
  void ShowBrowserLarge() {
    mWindow->SetSize(0, 0, 1000, 700);
    mWindow->Show();
    wxWindow* pane = Tree()->GetParent();
    if (wxAuiManager* docking = wxAuiManager::GetManager(pane)) {
      docking->MaximizePane(docking->GetPane(pane));
      docking->Update();
    }
    EXPECT_TRUE(PumpUntil([&] { return Tree()->GetSize().x > 500; }));
  }

  // Raises a tree event of the item on the tree, as the control does; true
  // when a handler consumed it.
  bool RaiseTreeEvent(wxEventType type, const wxTreeItemId& item) {
    wxTreeEvent event(type, Tree(), item);
    return Tree()->GetEventHandler()->ProcessEvent(event);
  }
  void ChooseOnTree(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(Tree());
    Tree()->GetEventHandler()->ProcessEvent(event);
  }
  // Activates the level item of the label, as a double click does.
  void Activate(const wxString& label) { RaiseTreeEvent(wxEVT_TREE_ITEM_ACTIVATED, Item(label)); }

  // Runs `open`, which shows a modal dialog; `use` is given the dialog once
  // it shows, inside its modal loop, and the dialog is ended afterwards.
  // False when no modal dialog showed.
  static bool WithModalDialog(const std::function<void()>& open, const std::function<void(wxDialog&)>& use) {
    bool seen = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      for (wxWindow* top : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(top);
        if (dialog == nullptr || !dialog->IsModal() || !dialog->IsShown()) continue;
        watch.Stop();
        seen = true;
        use(*dialog);
        dialog->EndModal(wxID_CANCEL);
        return;
      }
    });
    watch.Start(20);
    open();
    watch.Stop();
    return seen;
  }
};

}  // namespace lanthorn::test
