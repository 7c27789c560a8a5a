// Property-grid page edits, each timed against what the toolkit alone does for
// the same rows, alternated in one run so the ratio is steady on a shared
// machine:
//   BM_EditWithUndoAgainstChange: one int edit written back with its undo
//     step (the undo key walks a page of 5,000 rows) against
//     wxPropertyGrid::ChangePropertyValue of the same row; aim at most 5x and
//     under 2 ms an edit.
//   BM_RefreshInsertAgainstBuild: RefreshArrayRow after one insertion into a
//     1,000-element array against building the same element rows anew; aim
//     at most 0.2x.
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=Against
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/propgrid/manager.h>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/GridProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "LogManager/LogManager.h"
#include "UndoRedo/UndoManager.h"
#include "benchSetUp.h"
#include "wxToolkit.h"

namespace {

using Clock = std::chrono::steady_clock;

// A page that finds its rows' properties in one container.
class CBenchGrid : public CGridProperties {
 public:
  explicit CBenchGrid(CPropertiesContainer& properties)
      : CGridProperties(nullptr), m_properties(properties) {}
  CBaseProperty* FindBaseProperty(const wxString& name, const wxString& componentName) override {
    return componentName.empty() ? m_properties.FindProperty(name) : nullptr;
  }

 private:
  CPropertiesContainer& m_properties;
};

struct SPage : lanthorn::bench::SBenchSetUp {
  SPage() {
    if (!lanthorn::bench::StartToolkitOnce()) return;
    // The log and the undo manager are the process's only ones: the second
    // page uses the first page's, as every page of the editor does.
    if (CLogManager::GetSingleton() == nullptr) log = std::make_unique<CLogManager>();
    if (CUndoManager::GetSingleton() == nullptr) undo = std::make_unique<CUndoManager>(1u << 26);
    frame = new wxFrame(nullptr, wxID_ANY, "grid edits");
    manager = new wxPropertyGridManager(frame, wxID_ANY);
    page = new CBenchGrid(properties);
    manager->AddPage("Properties", wxNullBitmap, page);
  }
  // The log and the undo manager go with the page, after its window.
  ~SPage() {
    if (frame == nullptr) return;
    frame->Destroy();
    wxTheApp->ProcessIdle();
  }
  SPage(const SPage&) = delete;
  SPage& operator=(const SPage&) = delete;
  bool Ready() const { return page != nullptr; }

  std::unique_ptr<CLogManager> log;
  std::unique_ptr<CUndoManager> undo;
  CPropertiesContainer properties;
  wxFrame* frame = nullptr;
  wxPropertyGridManager* manager = nullptr;
  CBenchGrid* page = nullptr;
};

// Each benchmark's page, kept while its runs last (benchSetUp.h).
struct SEditsPage : SPage {};
struct SArraysPage : SPage {
  CArrayProperty* array = nullptr;
};

void ReportRatio(benchmark::State& state, Clock::duration ours, Clock::duration theirs) {
  state.counters["ratio"] =
      theirs.count() > 0 ? static_cast<double>(ours.count()) / static_cast<double>(theirs.count()) : 0.0;
  state.counters["ms_ours"] = benchmark::Counter(std::chrono::duration<double, std::milli>(ours).count(),
                                                 benchmark::Counter::kAvgIterations);
}

void BM_EditWithUndoAgainstChange(benchmark::State& state) {
  SEditsPage* edits = &lanthorn::bench::KeptSetUp<SEditsPage>();
  if (!edits->Ready()) return state.SkipWithError("needs a display");
  if (edits->properties.GetProperties().empty()) {
    for (int i = 0; i < 5000; ++i) {
      CBaseProperty* property = CreateProperty(wxString::Format("P%d", i), "int", "0", "", "", "", "");
      edits->properties.AddProperty(property);
      edits->page->CreateGridProperty(property, "");
    }
  }
  wxPGProperty* row = edits->page->GetPropertyByName("P4999");
  wxPropertyGrid* grid = edits->manager->GetGrid();
  long value = 0;
  Clock::duration ours{}, theirs{};
  for (auto _ : state) {
    const auto start = Clock::now();
    grid->ChangePropertyValue(row, ++value);
    const auto middle = Clock::now();
    row->SetValue(++value);
    edits->page->ApplyRowValue(row);
    const auto end = Clock::now();
    theirs += middle - start;
    ours += end - middle;
  }
  ReportRatio(state, ours, theirs);
}
BENCHMARK(BM_EditWithUndoAgainstChange)->Unit(benchmark::kMicrosecond);

void BM_RefreshInsertAgainstBuild(benchmark::State& state) {
  SArraysPage* arrays = &lanthorn::bench::KeptSetUp<SArraysPage>();
  if (!arrays->Ready()) return state.SkipWithError("needs a display");
  // The element template outlives every page that refers to it.
  static CPropertiesContainer element("Item");
  if (element.GetProperties().empty()) {
    element.AddProperty(CreateProperty("Speed", "int", "0", "", "", "", ""));
    element.AddProperty(CreateProperty("Pos", "vector3d", "0, 0, 0", "", "", "", ""));
  }
  CArrayProperty*& array = arrays->array;
  if (!array) {
    CBaseProperty* property = CreateProperty("Items", "array", "0", "", "", "", "");
    property->SetElementTemplate(&element);
    arrays->properties.AddProperty(property);
    array = property->AsArrayProperty();
  }
  Clock::duration ours{}, theirs{};
  for (auto _ : state) {
    state.PauseTiming();
    arrays->page->Clear();
    array->SetSize(1000);
    array->ApplySize();
    array->ClearChanges();
    state.ResumeTiming();
    const auto start = Clock::now();
    arrays->page->CreateGridProperty(array, "");
    const auto middle = Clock::now();
    array->InsertElement(499);
    arrays->page->RefreshArrayRow("Items", array);
    const auto end = Clock::now();
    theirs += middle - start;
    ours += end - middle;
  }
  ReportRatio(state, ours, theirs);
}
BENCHMARK(BM_RefreshInsertAgainstBuild)->Unit(benchmark::kMillisecond);

}  // namespace
