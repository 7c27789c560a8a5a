// Filling the library editor's tree pane from a main "Game Objects" tree of
// 10,000 templates in 200 groups, against appending the same groups and
// templates (texts and images) to a plain wxTreeCtrl; both alternate in one
// run and "ratio" is the fill over the plain loop (aim: 1.5 or less).
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/treectrl.h>

#include "GOLWindow/GOLTree.h"
#include "GOLWindow/GOLTreeWindow.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "generatedLibrary.h"
#include "wxToolkit.h"

namespace {

constexpr int kGolGroups = 200;
constexpr int kGolTemplates = 10000;

void BM_GolTreePaneFillOverAppendRatio(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) {
    state.SkipWithError("no display");
    return;
  }
  lanthorn::bench::SLoader loader;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "library tree pane");
  auto* mainTree = new GameObjectsTree(frame, GameObjectsTree::kTreeId);
  auto* pane = new CGOLTreeWindow(frame);
  const long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_SINGLE;
  wxTreeCtrl* plain = lanthorn::bench::MakePlainTree(frame, style);
  loader.manager.SetGameObjTree(mainTree);

  std::vector<wxString> groups;
  std::vector<std::vector<wxString>> templates(kGolGroups);
  mainTree->Freeze();
  for (int g = 0; g < kGolGroups; ++g) {
    groups.push_back(wxString::Format("Group%d", g));
    const wxTreeItemId folder = mainTree->AddFolderItem(mainTree->GetRootItem(), groups.back());
    // Templates are dealt out in steps of the group count: group 3 gets 3, 203, 403 and so on up
    // to 9803, which makes 50 in each group.
    for (int t = g; t < kGolTemplates; t += kGolGroups) {
      templates[g].push_back(wxString::Format("Template%d", t));
      mainTree->AddTemplateItem(folder, templates[g].back());
    }
  }
  mainTree->Thaw();

  GOLTree* tree = pane->GetTree();
  double fill = 0;
  double append = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    // Emptying the tree is timed with the fill, as DeleteAllItems() is with the plain loop, so
    // both sides pay for removing the items of the round before. The root stays, since the pane is
    // filled below it.
    tree->DeleteChildren(tree->GetRootItem());
    pane->FillFromLibraryTree();
    fill += lanthorn::bench::SecondsSince(start);

    start = std::chrono::steady_clock::now();
    plain->DeleteAllItems();
    const wxTreeItemId root = plain->AddRoot("Objects", 2, 3);
    for (size_t g = 0; g < groups.size(); ++g) {
      const wxTreeItemId group = plain->AppendItem(root, groups[g], 4, 2);
      plain->SetItemBold(group);
      for (const wxString& name : templates[g]) plain->AppendItem(group, name, 0, 1);
    }
    // The root is expanded last because an item without children cannot be expanded.
    plain->Expand(root);
    append += lanthorn::bench::SecondsSince(start);
  }
  // The count is read after the loop, when the pane holds the items of the last fill.
  lanthorn::bench::ReportFillRatio(state, tree->GetCount(), fill, append);
  // The manager drops its pointer to the tree first, then the frame is destroyed with its
  // children. Destroy() only queues that, so ProcessIdle() finishes it before the loader goes out
  // of scope.
  loader.manager.SetGameObjTree(nullptr);
  frame->Destroy();
  wxTheApp->ProcessIdle();
}
// The count is fixed at 10, so the 10,000 items of the main tree are not built again for trial
// runs.
BENCHMARK(BM_GolTreePaneFillOverAppendRatio)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
