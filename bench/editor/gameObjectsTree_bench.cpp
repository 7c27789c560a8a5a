// Filling the game objects tree from a loaded library of 5,000 templates in
// 50 groups, against appending the same folders and templates (texts and
// images) to a plain wxTreeCtrl of the same style; both alternate in one run
// and "ratio" is the fill over the plain loop (aim: 2 or less).
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/treectrl.h>

#include "ObjectExplorer/GameObjectsTree.h"
#include "generatedLibrary.h"
#include "wxToolkit.h"

namespace {

void BM_GameObjectsTreeFillOverAppendRatio(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) {
    state.SkipWithError("no display");
    return;
  }
  lanthorn::bench::SLoader loader;
  loader.Prepare();
  loader.manager.LoadObjectTemplates(0);
  loader.manager.FinishTemplatesLoad();

  auto* frame = new wxFrame(nullptr, wxID_ANY, "game objects");
  const long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE;
  auto* tree = new GameObjectsTree(frame, GameObjectsTree::kTreeId, wxDefaultPosition, wxDefaultSize, style);
  wxTreeCtrl* plain = lanthorn::bench::MakePlainTree(frame, style);
  loader.manager.SetGameObjTree(tree);
  // The plain loop's labels, made before the clock runs.
  std::vector<wxString> groups;
  std::vector<std::vector<wxString>> templates(lanthorn::bench::kGroups);
  for (int g = 0; g < lanthorn::bench::kGroups; ++g) {
    groups.push_back(wxString::Format("Group%d", g));
    for (int t = g; t < lanthorn::bench::kTemplates; t += lanthorn::bench::kGroups)
      templates[g].push_back(wxString::Format("Template%d", t));
  }

  double fill = 0;
  double append = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    loader.manager.FillGameObjTree();
    fill += lanthorn::bench::SecondsSince(start);

    start = std::chrono::steady_clock::now();
    plain->DeleteAllItems();
    const wxTreeItemId root = plain->AddRoot("Objects");
    for (size_t g = 0; g < groups.size(); ++g) {
      const wxTreeItemId group = plain->AppendItem(root, groups[g], 2, 3);
      for (const wxString& name : templates[g]) plain->AppendItem(group, name, 0, 1);
    }
    append += lanthorn::bench::SecondsSince(start);
  }
  lanthorn::bench::ReportFillRatio(state, tree->GetCount(), fill, append);
  loader.manager.SetGameObjTree(nullptr);
  frame->Destroy();
  wxTheApp->ProcessIdle();
}
BENCHMARK(BM_GameObjectsTreeFillOverAppendRatio)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
