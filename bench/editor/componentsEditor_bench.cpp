// The components editor's grid and string list, each timed against the plain
// work it stands on; both alternate in one run and "ratio" is the editor's
// time over the plain one:
//   BM_ComponentsGridRebuildAgainstBareRows: Rebuild of a library of 1,000
//     components with 20 properties each, against filling a bare
//     property-grid manager with the same rows (aim: 2 or less).
//   BM_AddStringAgainstPlainScan: AddString of a new name into a list of
//     10,000 names, against a plain case-insensitive scan of the same names
//     (aim: 1.5 or less). The entry holds text before each add, as after
//     typing a name, so each add also empties it.
//   BM_AddStringIntoEmptyEntryAgainstPlainScan: the same add with the entry
//     already empty, as an earlier add of a series leaves it.
//   BM_AddStringAgainstScanAndToolkitWork: the add with text in the entry,
//     against the plain scan plus what the toolkit alone does for an add:
//     appending the name to a bare list box of 10,000 names and emptying a
//     bare combo box that holds the same text ("ms_toolkit" alone). Below 1,
//     the add costs less than the toolkit's share of it plus the scan.
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=Components
#include <chrono>

#include <benchmark/benchmark.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/propgrid/manager.h>

#include "Components/BaseProperty.h"
#include "Components/GridProperties.h"
#include "EditComponentsWindow/CEditComponentsPropertiesGridManager.h"
#include "EditComponentsWindow/CEditStringArrayDialog.h"
#include "GameObjects/ComponentTemplate.h"
#include "GameObjects/GameObjectsManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "benchSetUp.h"
#include "wxToolkit.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kComponentsBenchKinds[][2] = {
    {"int", "7"},  {"float", "1.5"}, {"bool", "true"}, {"string", "text"}, {"vector3d", "1, 2, 3"},
};

// The same rows built directly: a parent row per component, then the shared
// row of each property.
class CBareComponentsPage : public CGridProperties {
 public:
  CBareComponentsPage() : CGridProperties(nullptr) {}
  void Init() override {
    for (const auto& [name, component] : CGameObjectsManager::GetSingleton()->GetComponents()) {
      AppendComposedRow(name, name);
      for (CBaseProperty* property : component->GetProperties()) CreateGridProperty(property, name);
    }
  }
};

struct SComponentsLibrary : lanthorn::bench::SBenchSetUp {
  SComponentsLibrary() {
    log.EnableConsole(false);
    for (int c = 0; c < 1000; ++c) {
      auto* component = new CComponentTemplate(wxString::Format("Component%04d", c), false);
      for (int p = 0; p < 20; ++p) {
        const char* const* kind = kComponentsBenchKinds[p % 5];
        component->AddProperty(CreateProperty(wxString::Format("P%02d", p), kind[0], kind[1], "", "", "", "true"));
      }
      objects.AddComponent(component);
    }
    frame = new wxFrame(nullptr, wxID_ANY, "components", wxDefaultPosition, wxSize(400, 900));
    ours = new CEditComponentsPropertiesGridManager(frame);
    bare = new wxPropertyGridManager(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxPG_SPLITTER_AUTO_CENTER | wxPG_TOOLBAR | wxPG_DESCRIPTION);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(ours, 1, wxEXPAND);
    sizer->Add(bare, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    list = new CEditStringArrayDialog(frame);
    wxArrayString names;
    for (int i = 0; i < 10000; ++i) names.Add(wxString::Format("Name number %05d", i));
    list->SetStrings(names);
    list->GetStrings(plain);
    // The same controls as the dialog's, bare, in a dialog of their own.
    auto* bareDialog = new wxDialog(frame, wxID_ANY, "bare list");
    bareEntry =
        new wxComboBox(bareDialog, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
    bareList =
        new wxListBox(bareDialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_HSCROLL);
    bareList->Append(names);
  }
  ~SComponentsLibrary() {
    frame->Destroy();
    wxTheApp->ProcessIdle();
  }

  CLogManager log;
  CEditorProperties settings;
  CGameObjectsManager objects;
  wxFrame* frame = nullptr;
  CEditComponentsPropertiesGridManager* ours = nullptr;
  wxPropertyGridManager* bare = nullptr;
  CEditStringArrayDialog* list = nullptr;
  wxArrayString plain;
  wxComboBox* bareEntry = nullptr;
  wxListBox* bareList = nullptr;
};

void SetRatio(benchmark::State& state, Clock::duration ours, Clock::duration bare) {
  state.counters["ratio"] =
      bare.count() > 0 ? static_cast<double>(ours.count()) / static_cast<double>(bare.count()) : 0.0;
  state.counters["ms_ours"] = benchmark::Counter(std::chrono::duration<double, std::milli>(ours).count(),
                                                 benchmark::Counter::kAvgIterations);
  state.counters["ms_bare"] = benchmark::Counter(std::chrono::duration<double, std::milli>(bare).count(),
                                                 benchmark::Counter::kAvgIterations);
}

void BM_ComponentsGridRebuildAgainstBareRows(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  SComponentsLibrary& library = lanthorn::bench::KeptSetUp<SComponentsLibrary>();
  Clock::duration ours{}, bare{};
  for (auto _ : state) {
    auto start = Clock::now();
    library.ours->Rebuild();
    library.ours->GetGrid()->Update();
    ours += Clock::now() - start;
    start = Clock::now();
    library.bare->Freeze();
    library.bare->Clear();
    library.bare->AddPage("Components", wxNullBitmap, new CBareComponentsPage());
    library.bare->Thaw();
    library.bare->Refresh();
    library.bare->GetGrid()->Update();
    bare += Clock::now() - start;
  }
  SetRatio(state, ours, bare);
}
BENCHMARK(BM_ComponentsGridRebuildAgainstBareRows)->Unit(benchmark::kMillisecond);

enum class EAddStringBench { TextInEntry, EmptyEntry, AgainstToolkitWork };

void AddStringAgainstPlainScan(benchmark::State& state, EAddStringBench kind) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  SComponentsLibrary& library = lanthorn::bench::KeptSetUp<SComponentsLibrary>();
  Clock::duration ours{}, bare{}, toolkit{};
  int found = 0;
  for (auto _ : state) {
    const wxString text = "Name number NEW";
    auto start = Clock::now();
    library.list->AddString(text, -1);
    ours += Clock::now() - start;
    // Back to 10,000 names, untimed; deleting puts the new last name into
    // the entry.
    library.list->GetList()->SetSelection(static_cast<int>(library.list->GetList()->GetCount()) - 1);
    wxCommandEvent event;
    library.list->OnDelete(event);
    if (kind == EAddStringBench::EmptyEntry) library.list->GetEntry()->ChangeValue(wxString());
    start = Clock::now();
    for (const wxString& name : library.plain) found += name.IsSameAs(text, false) ? 1 : 0;
    bare += Clock::now() - start;
    if (kind == EAddStringBench::AgainstToolkitWork) {
      // The bare entry holds the text the dialog's entry holds, untimed.
      library.bareEntry->ChangeValue(library.list->GetEntry()->GetValue());
      start = Clock::now();
      library.bareList->Append(text);
      library.bareEntry->ChangeValue(wxString());
      toolkit += Clock::now() - start;
      library.bareList->Delete(library.bareList->GetCount() - 1);
    }
  }
  benchmark::DoNotOptimize(found);
  SetRatio(state, ours, bare + toolkit);
  if (kind == EAddStringBench::AgainstToolkitWork)
    state.counters["ms_toolkit"] = benchmark::Counter(
        std::chrono::duration<double, std::milli>(toolkit).count(), benchmark::Counter::kAvgIterations);
}

void BM_AddStringAgainstPlainScan(benchmark::State& state) {
  AddStringAgainstPlainScan(state, EAddStringBench::TextInEntry);
}
BENCHMARK(BM_AddStringAgainstPlainScan)->Unit(benchmark::kMicrosecond);

void BM_AddStringIntoEmptyEntryAgainstPlainScan(benchmark::State& state) {
  AddStringAgainstPlainScan(state, EAddStringBench::EmptyEntry);
}
BENCHMARK(BM_AddStringIntoEmptyEntryAgainstPlainScan)->Unit(benchmark::kMicrosecond);

void BM_AddStringAgainstScanAndToolkitWork(benchmark::State& state) {
  AddStringAgainstPlainScan(state, EAddStringBench::AgainstToolkitWork);
}
BENCHMARK(BM_AddStringAgainstScanAndToolkitWork)->Unit(benchmark::kMicrosecond);

}  // namespace
