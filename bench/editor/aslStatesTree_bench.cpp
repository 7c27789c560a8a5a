// The animation-selector states tree over a library of 100 state sets of 50
// states: filling it beside the same items appended to a bare tree (aim: at
// most 1.5 times), and applying and clearing a filter beside the filtered
// tree's own filter over a bare filtered tree of the same items (aim: at
// most 1.2 times). It needs a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=AslStatesTree
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include "GameObjects/Templates/GameObjectTemplate.h"
#include "GameObjects/TemplatesLibrary.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_StatesTree.h"
#include "Utils/BitmapResources.h"
#include "WxEx/TreeCtrlFiltered.h"
#include "aslBench.h"
#include "tests/aslComponents.h"
#include "wxToolkit.h"

namespace {

namespace asl = lanthorn::test::asl;

constexpr int kAslTreeSets = 100;
constexpr int kAslTreeStates = 50;
// Matches State1 and State10 to State19 of every set.
constexpr char kAslTreeFilter[] = "state1";

// The templates and the bare trees both take their names from these two functions, so the compared
// trees hold the same texts and the filter matches the same items in each.
wxString AslSetName(int set) { return wxString::Format("Set%d", set); }
wxString AslStateName(int state) { return wxString::Format("State%d", state); }

// Puts three trees in one frame: the states tree, a plain tree to compare its filling with, and a
// filtered tree to compare its filter with.
struct SAslStatesTree : lanthorn::bench::SAslBenchManagers {
  SAslStatesTree() : SAslBenchManagers(false) {
    const int folder = GetTemplatesLayout().AppendFolder(CTemplatesLayout::kRoot, "ASelSets");
    auto* library = new CGameObjectTemplate("Lib", "");
    // The library takes id 1000 and the sets 1001 to 1100. Unlike the sets, the library's template
    // is given no states of its own.
    library->SetId(1000);
    library->AddComponent(objects.FindComponent("ASel"));
    for (int set = 0; set < kAslTreeSets; ++set) {
      auto* tmpl = new CGameObjectTemplate(AslSetName(set), "");
      tmpl->SetId(1001 + set);
      tmpl->AddComponent(objects.FindComponent("ASel"));
      std::vector<wxString> names;
      for (int state = 0; state < kAslTreeStates; ++state) names.push_back(AslStateName(state));
      asl::PutStates(tmpl, names);
      objects.AddTemplate(folder, tmpl);
      library->AddChildName(AslSetName(set));
    }
    // The sets are in the folder by now, so the names collected in the loop can be resolved to
    // their templates.
    library->ResolveChildTemplates();
    objects.AddTemplate(GetTemplatesLayout().AppendFolder(CTemplatesLayout::kRoot, "Libs"), library);
    libraryObject.reset(new CLevelObject(0, library, true, nullptr));
    manager = std::make_unique<CASL_LibraryManager>(nullptr);
    manager->LoadTemplateEnums();
    frame = new wxFrame(nullptr, wxID_ANY, "States", wxDefaultPosition, wxSize(400, 600));
    tree = new CASL_StatesTree(manager.get(), frame);
    // Both bare trees share this style, so they differ in class and item data but not in how they
    // are set up.
    constexpr long kStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS;
    bare = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, kStyle);
    // AssignImageList hands the list over to the tree, which deletes it; the filtered tree below
    // therefore needs a list of its own.
    bare->AssignImageList(MakeTreeItemIcons(16));
    bareFiltered = new TreeCtrlFiltered<CASL_StatesTreeItemData>(frame, wxID_ANY, wxDefaultPosition,
                                                                 wxDefaultSize, kStyle);
    bareFiltered->AssignImageList(MakeTreeItemIcons(16));
    // This tree is filled once, here, as its benchmark only applies and clears the filter. The
    // plain tree is filled inside its own benchmark.
    FillBare(bareFiltered, true);
    manager->OpenLibrary(libraryObject.get());
  }
  ~SAslStatesTree() {
    // The frame and its trees are deleted in the idle pass on the next line, not by this call.
    // They have to go before the manager, to which the states tree was given a pointer.
    frame->Destroy();
    wxTheApp->ProcessIdle();
    manager.reset();
    libraryObject.reset();
  }

  // The states tree's items, images, bold sets and selection on a bare tree;
  // with data when asked (the filtered tree saves and clones it).
  static void FillBare(wxTreeCtrl* into, bool withData) {
    // A tree can have only one root, so the old items go before a new root is added. This also
    // lets the benchmark call the function again and again.
    into->DeleteAllItems();
    const wxTreeItemId root = into->AddRoot("States", 2, 3);
    wxTreeItemId first;
    for (int set = 0; set < kAslTreeSets; ++set) {
      // The tree owns the data passed with an item and deletes it with the item, so each item gets
      // a new object.
      const wxTreeItemId parent =
          into->AppendItem(root, AslSetName(set), 4, 2, withData ? new CASL_StatesTreeItemData(true) : nullptr);
      into->SetItemBold(parent);
      for (int state = 0; state < kAslTreeStates; ++state) {
        const wxTreeItemId item = into->AppendItem(parent, AslStateName(state), 0, 1,
                                                   withData ? new CASL_StatesTreeItemData(false) : nullptr);
        // Set only once, so it ends up as State0 of Set0, the first state in the tree.
        if (!first.IsOk()) first = item;
      }
    }
    into->SelectItem(first);
    // Selecting a state inside a closed set opens that set, so it is closed again afterwards;
    // collapsing first would be undone by the selection.
    into->Collapse(into->GetItemParent(first));
  }

  boost::intrusive_ptr<CLevelObject> libraryObject;
  std::unique_ptr<CASL_LibraryManager> manager;
  // The frame is the parent of the three trees and deletes them, so none of these pointers is
  // freed on its own.
  wxFrame* frame = nullptr;
  CASL_StatesTree* tree = nullptr;
  wxTreeCtrl* bare = nullptr;
  TreeCtrlFiltered<CASL_StatesTreeItemData>* bareFiltered = nullptr;
};

// Each set counts for itself and its 50 states: 100 * 51 = 5,100. The root is left out, as
// GetChildrenCount does not count the item it starts from.
constexpr size_t kAslTreeItems = kAslTreeSets * (kAslTreeStates + 1);

void BM_AslStatesTreeFill(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  SAslStatesTree& setUp = lanthorn::bench::KeptSetUp<SAslStatesTree>();
  for (auto _ : state) setUp.tree->Fill();
  // The count goes down through all levels, so missing sets and missing states both show. It is
  // taken after the loop and costs no measured time.
  if (setUp.tree->GetChildrenCount(setUp.tree->GetRootItem(), true) != kAslTreeItems)
    state.SkipWithError("the tree is not full");
}
BENCHMARK(BM_AslStatesTreeFill)->Unit(benchmark::kMillisecond);

void BM_AslBareTreeFill(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  SAslStatesTree& setUp = lanthorn::bench::KeptSetUp<SAslStatesTree>();
  // The items carry no data here; only the filtered tree needs it.
  for (auto _ : state) SAslStatesTree::FillBare(setUp.bare, false);
}
BENCHMARK(BM_AslBareTreeFill)->Unit(benchmark::kMillisecond);

void BM_AslStatesTreeFilter(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  SAslStatesTree& setUp = lanthorn::bench::KeptSetUp<SAslStatesTree>();
  // Filled before the loop, so the first pass filters a whole tree and the filling is not timed.
  setUp.tree->Fill();
  for (auto _ : state) {
    // The filter matches 11 of the 50 states in a set, 1,100 of the 5,000 in the tree.
    setUp.tree->SetFilter(kAslTreeFilter);
    // Clearing is timed along with applying, and it brings the items back so that the next pass
    // filters the whole tree again.
    setUp.tree->SetFilter(wxEmptyString);
  }
  // The last pass ended with the filter cleared, so the full 5,100 items have to be there again.
  if (setUp.tree->GetChildrenCount(setUp.tree->GetRootItem(), true) != kAslTreeItems)
    state.SkipWithError("the filter lost items");
}
BENCHMARK(BM_AslStatesTreeFilter)->Unit(benchmark::kMillisecond);

void BM_AslBareFilteredTreeFilter(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  SAslStatesTree& setUp = lanthorn::bench::KeptSetUp<SAslStatesTree>();
  for (auto _ : state) {
    // The same pair of calls as in BM_AslStatesTreeFilter, on the tree that the set-up filled, so
    // the two times can be set against each other.
    setUp.bareFiltered->SetFilter(kAslTreeFilter);
    setUp.bareFiltered->SetFilter(wxEmptyString);
  }
  if (setUp.bareFiltered->GetChildrenCount(setUp.bareFiltered->GetRootItem(), true) != kAslTreeItems)
    state.SkipWithError("the filter lost items");
}
BENCHMARK(BM_AslBareFilteredTreeFilter)->Unit(benchmark::kMillisecond);

}  // namespace
