// The level object tree on levels made from the sample solution's templates
// (objects in groups of 100 under the root):
// - filling it with 100,000 objects against appending the same labels,
//   images and item data to a plain wxTreeCtrl ("ratio", aim: 2 or less),
//   alternating in one process, and each side alone for fresh processes;
// - applying a filter and clearing it at 2,000 and 20,000 items: the time
//   per item (flat from one size to the other within 30%) and "ratio"
//   against matching the same labels with wxString::Matches, with the
//   time per item of that match and of the plain appending beside it;
// - selecting one object of each group the way the level view does, one
//   SelectObjectItem each: "select_ms" (aim: under 100 ms for 1,000 of a
//   100,000-object level).
// Both sides of a ratio alternate in one run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/treectrl.h>

#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "sampleLevelSetUp.h"
#include "platform/files.h"
#include "wxToolkit.h"

namespace levelObjectTreeBench {

constexpr int kTreeGroupSize = 100;
constexpr long kTreeStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_MULTIPLE | wxTR_EDIT_LABELS;

// The sample level set-up with a frame holding the level object tree and a
// plain tree of the same style.
struct STreeEditor : lanthorn::bench::SSampleLevelSetUp {
  STreeEditor() {
    frame = new wxFrame(nullptr, wxID_ANY, "level objects", wxDefaultPosition, wxSize(400, 600));
    tree = new ObjectsExplorerTree(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, kTreeStyle);
    plain = lanthorn::bench::MakePlainTree(frame, kTreeStyle);
    level->SetObjectsExplorer(tree);
  }
  ~STreeEditor() {
    level->SetObjectsExplorer(nullptr);
    frame->Destroy();
    wxTheApp->ProcessIdle();
  }
  STreeEditor(const STreeEditor&) = delete;
  STreeEditor& operator=(const STreeEditor&) = delete;

  // A new level of count objects in groups under the root, shown in the tree.
  void Fill(int count) {
    tree->ForgetLevel();
    level->ClearLevel();
    CLevelObject* root = level->CreateRoot();
    groups.clear();
    for (int i = 0; i < count; ++i) {
      if (i % kTreeGroupSize == 0) groups.push_back(level->CreateObject(root));
      level->CreateObject(groups.back(), templates[i % templates.size()]);
    }
    tree->ShowLevel();
  }

  // The plain loop: the root, the groups and their objects appended with the
  // tree's labels, images and item data.
  void AppendPlain() {
    plain->DeleteAllItems();
    CLevelObject* root = level->CreateRoot();
    const wxTreeItemId rootItem = plain->AddRoot(root->GetName(), 2, 3, new CObjectsExplorerTreeItemData(root));
    for (CLevelObject* group : root->GetChildren()) {
      const wxTreeItemId groupItem =
          plain->AppendItem(rootItem, group->GetName(), 2, 3, new CObjectsExplorerTreeItemData(group));
      for (CLevelObject* object : group->GetChildren())
        plain->AppendItem(groupItem, object->GetName(), 0, 1, new CObjectsExplorerTreeItemData(object));
    }
  }

  std::vector<CLevelObject*> groups;
  wxFrame* frame = nullptr;
  ObjectsExplorerTree* tree = nullptr;
  wxTreeCtrl* plain = nullptr;
};

STreeEditor* TreeEditor(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) {
    state.SkipWithError("no display");
    return nullptr;
  }
  return &lanthorn::bench::KeptSetUp<STreeEditor>();
}

void BM_LevelObjectTreeFillOverAppendRatio(benchmark::State& state) {
  STreeEditor* editor = TreeEditor(state);
  if (editor == nullptr) return;
  const int count = static_cast<int>(state.range(0));
  editor->Fill(count);
  double fill = 0;
  double append = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    editor->tree->ShowLevel();
    fill += lanthorn::bench::SecondsSince(start);

    start = std::chrono::steady_clock::now();
    editor->AppendPlain();
    append += lanthorn::bench::SecondsSince(start);
  }
  lanthorn::bench::ReportFillRatio(state, editor->tree->GetCount(), fill, append);
  editor->plain->DeleteAllItems();
}
BENCHMARK(BM_LevelObjectTreeFillOverAppendRatio)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two sides of that ratio apart, each for a process of its own: there
// the side's first fill after the level's set-up, untimed, takes the blocks
// the set-up left free among the level's objects, as the tree's does in the
// editor after a load. Sharing a process, the side that fills first gets
// those scattered blocks and the other fresh memory in one run, which alone
// moves the ratio by more than a third.
void BM_LevelObjectTreeFill(benchmark::State& state) {
  STreeEditor* editor = TreeEditor(state);
  if (editor == nullptr) return;
  editor->Fill(static_cast<int>(state.range(0)));
  for (auto _ : state) editor->tree->ShowLevel();
  state.counters["items"] = static_cast<double>(editor->tree->GetCount());
}
BENCHMARK(BM_LevelObjectTreeFill)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LevelObjectTreePlainAppend(benchmark::State& state) {
  STreeEditor* editor = TreeEditor(state);
  if (editor == nullptr) return;
  editor->Fill(static_cast<int>(state.range(0)));
  editor->tree->ForgetLevel();
  editor->AppendPlain();
  for (auto _ : state) editor->AppendPlain();
  state.counters["items"] = static_cast<double>(editor->plain->GetCount());
  editor->plain->DeleteAllItems();
}
BENCHMARK(BM_LevelObjectTreePlainAppend)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Filtering on a template name that a twelfth of the objects carry, then
// clearing; the yardsticks match every label against the same pattern and
// append the same items to a plain tree, so that the growth of the time per
// item from one size to the other can be told apart from the machine's.
void BM_LevelObjectTreeFilterAndClear(benchmark::State& state) {
  STreeEditor* editor = TreeEditor(state);
  if (editor == nullptr) return;
  editor->Fill(static_cast<int>(state.range(0)));
  ObjectsExplorerTree& tree = *editor->tree;
  const size_t items = tree.GetCount();
  std::vector<wxString> labels;
  std::vector<wxTreeItemId> pending{tree.GetRootItem()};
  while (!pending.empty()) {
    const wxTreeItemId item = pending.back();
    pending.pop_back();
    labels.push_back(tree.GetItemText(item));
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
      pending.push_back(child);
  }
  const wxString text = "crate";
  const wxString pattern = ("*" + text + "*").Lower();
  double filter = 0;
  double clear = 0;
  double match = 0;
  double append = 0;
  size_t matched = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    tree.SetFilter(text);
    filter += lanthorn::bench::SecondsSince(start);
    start = std::chrono::steady_clock::now();
    tree.SetFilter(wxString());
    clear += lanthorn::bench::SecondsSince(start);

    start = std::chrono::steady_clock::now();
    matched = 0;
    for (const wxString& label : labels)
      if (label.Lower().Matches(pattern)) ++matched;
    match += lanthorn::bench::SecondsSince(start);
  }
  // The plain tree's items would push the filtered tree's out of the caches
  // between its runs: it is timed after them.
  const auto runs = state.iterations();
  for (benchmark::IterationCount run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    editor->AppendPlain();
    append += lanthorn::bench::SecondsSince(start);
  }
  editor->plain->DeleteAllItems();
  benchmark::DoNotOptimize(matched);
  const double perItem = 1e6 / static_cast<double>(runs) / static_cast<double>(items);
  state.counters["items"] = static_cast<double>(items);
  state.counters["filter_us_per_item"] = filter * perItem;
  state.counters["clear_us_per_item"] = clear * perItem;
  state.counters["match_us_per_item"] = match * perItem;
  state.counters["append_us_per_item"] = append * perItem;
  state.counters["ratio"] = match > 0 ? (filter + clear) / match : 0;
}
BENCHMARK(BM_LevelObjectTreeFilterAndClear)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

// One object of each group of 100 (1,000 of a 100,000-object level, their
// groups collapsed) selected one by one the way the level view does: the
// editor's selection takes the object, then the tree selects its item.
// "select_ms" times the tree's part alone, "editor_ms" the selection
// manager's.
void BM_LevelObjectTreeSelectOnePerGroup(benchmark::State& state) {
  STreeEditor* editor = TreeEditor(state);
  if (editor == nullptr) return;
  editor->Fill(static_cast<int>(state.range(0)));
  std::vector<CLevelObject*> picked;
  for (size_t g = 0; g < editor->groups.size(); ++g) {
    const auto& children = editor->groups[g]->GetChildren();
    auto at = children.begin();
    std::advance(at, static_cast<std::ptrdiff_t>(g % children.size()));
    picked.push_back(*at);
  }
  CSelectionManager& selection = editor->selection;
  double select = 0;
  double manager = 0;
  for (auto _ : state) {
    selection.ClearSelection();
    editor->tree->UnselectAll();
    for (CLevelObject* object : picked) {
      auto start = std::chrono::steady_clock::now();
      selection.Select(object);
      manager += lanthorn::bench::SecondsSince(start);
      start = std::chrono::steady_clock::now();
      editor->tree->SelectObjectItem(object);
      select += lanthorn::bench::SecondsSince(start);
    }
    // The tree lays itself out once the event loop runs.
    const auto start = std::chrono::steady_clock::now();
    wxTheApp->ProcessPendingEvents();
    select += lanthorn::bench::SecondsSince(start);
  }
  wxArrayTreeItemIds selected;
  const double runs = static_cast<double>(state.iterations());
  state.counters["picked"] = static_cast<double>(picked.size());
  state.counters["selected"] = static_cast<double>(editor->tree->GetSelections(selected));
  state.counters["select_ms"] = select * 1000 / runs;
  state.counters["editor_ms"] = manager * 1000 / runs;
  selection.ClearSelection();
  editor->tree->UnselectAll();
}
BENCHMARK(BM_LevelObjectTreeSelectOnePerGroup)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace levelObjectTreeBench
