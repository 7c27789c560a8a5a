// The animation-selector states list refilled with 5,000 states through a
// filter every state matches, beside the same 5,000 rows of three columns
// inserted into a bare report list (aim: at most 1.5 times). It needs a
// display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=AslStatesList
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include "GameObjects/Templates/GameObjectTemplate.h"
#include "GameObjects/TemplatesLibrary.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_ListCtrlStates.h"
#include "aslBench.h"
#include "tests/aslComponents.h"
#include "wxToolkit.h"

namespace {

namespace asl = lanthorn::test::asl;

constexpr int kAslListStates = 5000;

// Holds both lists in one frame, over a library of one template that carries the 5,000 states
// itself. The components are loaded in template mode, since the states here have a Template value
// to show in the third column.
struct SAslStatesList : lanthorn::bench::SAslBenchManagers {
  SAslStatesList() : SAslBenchManagers(true) {
    auto* library = new CGameObjectTemplate("Lib", "");
    library->SetId(1000);
    library->AddComponent(objects.FindComponent("ASel"));
    CArrayProperty* states = asl::Sized(library->FindProperty("States", "ASel"), kAslListStates);
    for (int state = 0; state < kAslListStates; ++state) {
      asl::Put(states, state, "Name", wxString::Format("State%d", state));
      // Even states get Walk and odd ones Attack; BM_AslBareListFill repeats this rule so that
      // both lists hold the same texts.
      asl::Put(states, state, "Template", state % 2 == 0 ? "Walk" : "Attack");
    }
    objects.AddTemplate(GetTemplatesLayout().AppendFolder(CTemplatesLayout::kRoot, "Libs"), library);
    libraryObject.reset(new CLevelObject(0, library, true, nullptr));
    manager = std::make_unique<CASL_LibraryManager>(nullptr);
    manager->LoadTemplateEnums();
    frame = new wxFrame(nullptr, wxID_ANY, "States", wxDefaultPosition, wxSize(800, 600));
    list = new CASL_ListCtrlStates(manager.get(), frame);
    bare = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VRULES);
    for (const char* heading : {"Index", "State", "Template"}) bare->AppendColumn(heading);
    // The library stays open from here on, so the benchmark times the refill alone.
    manager->OpenLibrary(libraryObject.get());
  }
  ~SAslStatesList() {
    // Destroying a frame only schedules its deletion. The idle pass on the next line carries it
    // out, so the list is gone before the manager whose pointer it was given.
    frame->Destroy();
    wxTheApp->ProcessIdle();
    manager.reset();
    libraryObject.reset();
  }

  boost::intrusive_ptr<CLevelObject> libraryObject;
  std::unique_ptr<CASL_LibraryManager> manager;
  // The frame owns both lists as its child windows and deletes them with itself, so these stay
  // bare pointers.
  wxFrame* frame = nullptr;
  CASL_ListCtrlStates* list = nullptr;
  wxListCtrl* bare = nullptr;
};

void BM_AslStatesListFilteredFill(benchmark::State& state) {
  // The toolkit has to run before KeptSetUp is called, because the set-up's constructor creates
  // windows.
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  SAslStatesList& setUp = lanthorn::bench::KeptSetUp<SAslStatesList>();
  for (auto _ : state) setUp.list->Fill("state");
  // A filter that dropped rows would make the fill look faster than it is, so a short list counts
  // as an error.
  if (setUp.list->GetItemCount() != kAslListStates) state.SkipWithError("the filter left states out");
}
BENCHMARK(BM_AslStatesListFilteredFill)->Unit(benchmark::kMillisecond);

// The same texts into a bare list, the first row selected.
void BM_AslBareListFill(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  SAslStatesList& setUp = lanthorn::bench::KeptSetUp<SAslStatesList>();
  wxListCtrl* bare = setUp.bare;
  for (auto _ : state) {
    // Emptying the list is part of the timed work, since a refill has to remove the old rows as
    // well.
    bare->DeleteAllItems();
    for (int row = 0; row < kAslListStates; ++row) {
      // InsertItem sets the first column only; the other two need a SetItem each, which makes
      // 15,000 calls a pass for the 5,000 rows.
      bare->InsertItem(row, wxString::Format("%d", row));
      bare->SetItem(row, 1, wxString::Format("State%d", row));
      bare->SetItem(row, 2, row % 2 == 0 ? "Walk" : "Attack");
    }
    // The second argument gives the new bits and the third the mask of bits to change; with both
    // the same, the row becomes selected and focused.
    bare->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  }
}
BENCHMARK(BM_AslBareListFill)->Unit(benchmark::kMillisecond);

}  // namespace
