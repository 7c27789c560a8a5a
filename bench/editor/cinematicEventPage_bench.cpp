// The cinematic editor's event page rebuilt for an event of 60 properties
// (15 each of integers, floats, texts and 3D vectors) through the event
// properties grid, against appending the same rows (a vector as a composed
// row with three float children) to a bare wxPropertyGrid, in one run. The
// aim is at most 2 times the bare grid:
//   BM_CinematicEventPage:         the event page's ShowEvent;
//   BM_BareGridRows:               the bare grid;
//   BM_CinematicEventPageAgainstBare: both alternated, their ratio as a counter;
//     "manager_page_ms" times a bare wxPropertyGridManager of the pane's
//     style taking its page down and putting a new one up with the same rows,
//     the toolkit's own cost of a page per event.
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=EventPage
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>

#include "CinematicEditor/CINED_ArrayPropertyGrid.h"
#include "CinematicEditor/CINED_PropertiesGridManager.h"
#include "CinematicEditor/CINED_PropertiesWindow.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "cinematicBench.h"
#include "wxToolkit.h"

namespace cinematic_event_page_bench {

constexpr int kEventPageKinds = 4;
constexpr int kEventPagePerKind = 15;

const char* const kEventPageTypes[kEventPageKinds] = {"int", "float", "string", "vector3d"};
const char* const kEventPageValues[kEventPageKinds] = {"12", "0.5", "text", "1, 2, 3"};

struct SEventPage : lanthorn::bench::SCinematicSetUp {
  SEventPage() {
    if (!lanthorn::bench::StartToolkitOnce()) return;
    event = std::make_unique<CPropertiesContainer>(wxT("Event"));
    for (int i = 0; i < kEventPageKinds * kEventPagePerKind; ++i) {
      const int kind = i % kEventPageKinds;
      event->AddProperty(
          CreateProperty(wxString::Format(wxT("P%02d"), i), kEventPageTypes[kind], kEventPageValues[kind], "", "", "", ""));
    }
    pageFrame = new wxFrame(nullptr, wxID_ANY, "event page", wxDefaultPosition, wxSize(400, 900));
    pane = new CCINED_PropertiesWindow(pageFrame, 7089);
    bareFrame = new wxFrame(nullptr, wxID_ANY, "bare grid", wxDefaultPosition, wxSize(400, 900));
    bare = new wxPropertyGrid(bareFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxPG_SPLITTER_AUTO_CENTER | wxPG_BOLD_MODIFIED);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(bare, 1, wxEXPAND);
    bareFrame->SetSizer(sizer);
    managerFrame = new wxFrame(nullptr, wxID_ANY, "bare manager", wxDefaultPosition, wxSize(400, 900));
    manager = new wxPropertyGridManager(managerFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER | wxPG_TOOLBAR | wxPG_DESCRIPTION);
    manager->SetExtraStyle(wxPG_EX_MODE_BUTTONS);
    manager->SetDescBoxHeight(24);
    auto* managerSizer = new wxBoxSizer(wxVERTICAL);
    managerSizer->Add(manager, 1, wxEXPAND);
    managerFrame->SetSizer(managerSizer);
    pageFrame->Show();
    bareFrame->Show();
    managerFrame->Show();
    for (int i = 0; i < 50; ++i) wxTheApp->Yield(true);
  }
  ~SEventPage() {
    if (pageFrame) pageFrame->Destroy();
    if (bareFrame) bareFrame->Destroy();
    if (managerFrame) managerFrame->Destroy();
    if (wxTheApp)
      for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
  }
  bool Ready() {
    if (!pane) return false;
    ShowPage();
    BareRows();
    CCINED_ArrayPropertyGrid* page = pane->GetGridManager()->GetCurrentEventPage();
    return page && page->GetPropertyByName(wxT("P59")) && page->GetPropertyByName(wxT("P03.x")) &&
           bare->GetPropertyByName(wxT("P59")) && bare->GetPropertyByName(wxT("P03.x"));
  }
  void ShowPage() { pane->GetGridManager()->ShowEvent(event.get(), cinematic); }
  // The event's rows appended to a grid or a page.
  void AppendRows(wxPropertyGridInterface& grid) {
    for (CBaseProperty* property : event->GetProperties()) {
      const wxString& name = property->GetName();
      if (property->IsInt()) {
        grid.Append(new wxIntProperty(name, wxPG_LABEL, property->AsInt()->GetValue()));
      } else if (property->IsFloat()) {
        grid.Append(new wxFloatProperty(name, wxPG_LABEL, property->AsFloat()->GetValue()));
      } else if (property->IsVector3d()) {
        grid.Append(new wxStringProperty(name, wxPG_LABEL, wxT("<composed>")));
        const orvane::core::vector3df& v = property->AsVector3d()->GetValue();
        grid.AppendIn(name, new wxFloatProperty(wxT("x"), wxPG_LABEL, v.X));
        grid.AppendIn(name, new wxFloatProperty(wxT("y"), wxPG_LABEL, v.Y));
        grid.AppendIn(name, new wxFloatProperty(wxT("z"), wxPG_LABEL, v.Z));
      } else {
        wxString text;
        property->GetValueString(text);
        grid.Append(new wxStringProperty(name, wxPG_LABEL, text));
      }
    }
  }
  void BareRows() {
    bare->Freeze();
    bare->Clear();
    AppendRows(*bare);
    bare->Thaw();
    bare->Refresh();
  }
  // What the pane's design costs in the toolkit alone: a manager of the
  // pane's style, its page taken down and a new one (a tool of its
  // toolbar) put up for every event, the same rows on it.
  void BareManagerPage() {
    manager->Freeze();
    manager->Clear();
    wxPropertyGridPage* page = manager->AddPage(wxT("7"), wxNullBitmap);
    AppendRows(*page);
    manager->SelectPage(page);
    manager->Thaw();
    manager->Refresh();
  }

  std::unique_ptr<CPropertiesContainer> event;
  wxFrame* pageFrame = nullptr;
  CCINED_PropertiesWindow* pane = nullptr;
  wxFrame* bareFrame = nullptr;
  wxPropertyGrid* bare = nullptr;
  wxFrame* managerFrame = nullptr;
  wxPropertyGridManager* manager = nullptr;
};

SEventPage& EventPage() { return lanthorn::bench::KeptSetUp<SEventPage>(); }

void BM_CinematicEventPage(benchmark::State& state) {
  if (!EventPage().Ready()) return state.SkipWithError("needs a display");
  for (auto _ : state) EventPage().ShowPage();
}
BENCHMARK(BM_CinematicEventPage)->Unit(benchmark::kMillisecond);

void BM_BareGridRows(benchmark::State& state) {
  if (!EventPage().Ready()) return state.SkipWithError("needs a display");
  for (auto _ : state) EventPage().BareRows();
}
BENCHMARK(BM_BareGridRows)->Unit(benchmark::kMillisecond);

void BM_CinematicEventPageAgainstBare(benchmark::State& state) {
  if (!EventPage().Ready()) return state.SkipWithError("needs a display");
  using Clock = std::chrono::steady_clock;
  Clock::duration page{}, bare{}, managerPage{};
  for (auto _ : state) {
    const auto start = Clock::now();
    EventPage().ShowPage();
    const auto middle = Clock::now();
    EventPage().BareRows();
    const auto end = Clock::now();
    EventPage().BareManagerPage();
    page += middle - start;
    bare += end - middle;
    managerPage += Clock::now() - end;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["ratio"] = static_cast<double>(page.count()) / static_cast<double>(bare.count());
  state.counters["page_ms"] = std::chrono::duration<double, std::milli>(page).count() / iterations;
  state.counters["bare_ms"] = std::chrono::duration<double, std::milli>(bare).count() / iterations;
  state.counters["manager_page_ms"] = std::chrono::duration<double, std::milli>(managerPage).count() / iterations;
}
BENCHMARK(BM_CinematicEventPageAgainstBare)->Unit(benchmark::kMillisecond);

}  // namespace cinematic_event_page_bench
