// The animation-selector animation panel selecting the animations of a state
// of 50 one after another (each selection rebuilds the timeline: a row for
// the timeline and one per track, three Effect tracks of four events each,
// and the Animation Properties page), beside the same rows appended to a
// bare data-view list and a bare property grid (aim: at most 2 times;
// BM_AslAnimationPanelAgainstBare alternates the two, the ratio a counter,
// and times as "manager_pages_ms" a bare wxPropertyGridManager of the
// properties pane's style putting up a new page of the same rows for each
// animation, the toolkit's own cost of a page per selection). It
// needs a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=AslAnimation
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/dataview.h>
#include <wx/frame.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>

#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "GameObjects/TemplatesLibrary.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_AnimationWindow.h"
#include "Library_AnimationSelector/ASL_ArrayPropertyGrid.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_PropertiesGridManager.h"
#include "Library_AnimationSelector/ASL_PropertiesWindow.h"
#include "aslBench.h"
#include "tests/aslComponents.h"
#include "wxToolkit.h"

namespace {

namespace asl = lanthorn::test::asl;

constexpr int kAslPanelAnimations = 50;
constexpr int kAslPanelTracks = 3;
constexpr int kAslPanelEvents = 4;

struct SAslAnimationPanel : lanthorn::bench::SAslBenchManagers {
  SAslAnimationPanel() : SAslBenchManagers(false) {
    auto* library = new CGameObjectTemplate("Lib", "");
    library->SetId(1000);
    library->AddComponent(objects.FindComponent("ASel"));
    CArrayProperty* states = asl::PutStates(library, {"Idle"});
    CArrayProperty* anims = asl::Sized(asl::Prop(states, 0, "Anims"), kAslPanelAnimations);
    for (int anim = 0; anim < kAslPanelAnimations; ++anim) {
      asl::Put(anims, anim, "Clip", wxString::Format("clip%d", anim));
      CArrayProperty* tracks = asl::Sized(asl::Prop(anims, anim, "Tracks_Effect"), kAslPanelTracks);
      for (int track = 0; track < kAslPanelTracks; ++track) {
        asl::Put(tracks, track, "TrackName", wxString::Format("Effect%d", track));
        CArrayProperty* events = asl::Sized(asl::Prop(tracks, track, "Events"), kAslPanelEvents);
        for (int event = 0; event < kAslPanelEvents; ++event) {
          asl::Put(events, event, "Start", wxString::Format("%d", event * 100));
          asl::Put(events, event, "End", wxString::Format("%d", event * 100 + 50));
        }
      }
    }
    objects.AddTemplate(GetTemplatesLayout().AppendFolder(CTemplatesLayout::kRoot, "Libs"), library);
    libraryObject.reset(new CLevelObject(0, library, true, nullptr));
    manager = std::make_unique<CASL_LibraryManager>(nullptr);
    frame = new wxFrame(nullptr, wxID_ANY, "Animations", wxDefaultPosition, wxSize(1000, 500));
    panel = new CASL_AnimationWindow(manager.get(), frame);
    properties = new CASL_PropertiesWindow(frame);
    bare = new wxDataViewListCtrl(frame, wxID_ANY);
    bare->AppendTextColumn("Tracks");
    bare->AppendTextColumn("Events");
    bareGrid = new wxPropertyGrid(frame, wxID_ANY);
    bareManager = new wxPropertyGridManager(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                            wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER | wxPG_TOOLBAR |
                                                wxPG_DESCRIPTION);
    bareManager->SetExtraStyle(wxPG_EX_MODE_BUTTONS);
    bareManager->SetDescBoxHeight(24);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* window : std::vector<wxWindow*>{panel, properties, bare, bareGrid, bareManager})
      sizer->Add(window, 1, wxEXPAND);
    frame->SetSizer(sizer);
    manager->BindPropertiesWindows(nullptr, properties, nullptr);
    manager->LoadTemplateEnums();
    manager->OpenLibrary(libraryObject.get());
    manager->SelectState(0);
    manager->SelectAnimation(0);
    // The bare grid's rows copy the page's: names, values and nesting.
    if (CASL_ArrayPropertyGrid* page = properties->GetGridManager()->GetCurrentPage())
      for (unsigned i = 0; i < page->GetRoot()->GetChildCount(); ++i) CopyRows(page->GetRoot()->Item(i), -1);
  }
  // A row whose value the grid composes from its children's keeps doing so
  // in the bare grid ("<composed>"), as the page's does.
  void CopyRows(wxPGProperty* row, int parent) {
    const bool composed = row->HasFlag(wxPG_PROP_COMPOSED_VALUE) != 0;
    rows.push_back({row->GetBaseName(), composed ? wxString("<composed>") : row->GetValueAsString(), parent});
    const int self = static_cast<int>(rows.size()) - 1;
    for (unsigned i = 0; i < row->GetChildCount(); ++i) CopyRows(row->Item(i), self);
    if (composed) ++composedRows;
  }
  struct SRow {
    wxString name, value;
    int parent;
  };
  std::vector<SRow> rows;
  int composedRows = 0;
  ~SAslAnimationPanel() {
    frame->Destroy();
    wxTheApp->ProcessIdle();
    manager.reset();
    libraryObject.reset();
  }

  boost::intrusive_ptr<CLevelObject> libraryObject;
  std::unique_ptr<CASL_LibraryManager> manager;
  wxFrame* frame = nullptr;
  CASL_AnimationWindow* panel = nullptr;
  wxDataViewListCtrl* bare = nullptr;
  CASL_PropertiesWindow* properties = nullptr;
  wxPropertyGrid* bareGrid = nullptr;
  wxPropertyGridManager* bareManager = nullptr;
};

void BM_AslAnimationPanelSelectEach(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  SAslAnimationPanel& setUp = lanthorn::bench::KeptSetUp<SAslAnimationPanel>();
  if (setUp.manager->GetAnimationCount() != kAslPanelAnimations) return state.SkipWithError("no animations");
  for (auto _ : state)
    for (int anim = 0; anim < kAslPanelAnimations; ++anim) setUp.panel->SelectAnimation(anim);
  if (setUp.panel->GetTimeline()->GetItemCount() != 1 + kAslPanelTracks)
    state.SkipWithError("the timeline does not show the tracks");
  state.counters["page_rows"] = static_cast<double>(setUp.rows.size());
  if (setUp.rows.empty()) state.SkipWithError("the animation's page has no rows");
}
BENCHMARK(BM_AslAnimationPanelSelectEach)->Unit(benchmark::kMillisecond);

// The same rows for each animation in a bare data-view list and a bare
// property grid.
// The page's rows appended to a grid or a page.
void AslAppendPageRows(const SAslAnimationPanel& setUp, wxPropertyGridInterface& grid) {
  std::vector<wxPGProperty*> made;
  made.reserve(setUp.rows.size());
  for (const auto& copy : setUp.rows) {
    auto* property = new wxStringProperty(copy.name, wxPG_LABEL, copy.value);
    made.push_back(copy.parent < 0 ? grid.Append(property) : grid.AppendIn(made[copy.parent], property));
  }
}

// The timeline's rows for an animation in the bare data-view list.
void AslBareTimelineRows(wxDataViewListCtrl* bare) {
  bare->DeleteAllItems();
  wxVector<wxVariant> row(2);
  row[0] = wxString("Timeline");
  row[1] = wxString();
  bare->AppendItem(row);
  for (int track = 0; track < kAslPanelTracks; ++track) {
    row[0] = wxString::Format("Effect%d", track);
    bare->AppendItem(row);
  }
}

void AslBareRowsOfEachAnimation(SAslAnimationPanel& setUp) {
  for (int anim = 0; anim < kAslPanelAnimations; ++anim) {
    AslBareTimelineRows(setUp.bare);
    wxPropertyGrid* grid = setUp.bareGrid;
    grid->Freeze();
    grid->Clear();
    AslAppendPageRows(setUp, *grid);
    grid->Thaw();
    grid->Refresh();
  }
}

// What the properties pane's design costs in the toolkit alone: a manager of
// its style taking its page down and putting a new one (a tool of its
// toolbar) up for every animation, the same rows on it.
void AslBareManagerPageOfEachAnimation(SAslAnimationPanel& setUp) {
  for (int anim = 0; anim < kAslPanelAnimations; ++anim) {
    AslBareTimelineRows(setUp.bare);
    wxPropertyGridManager* manager = setUp.bareManager;
    manager->Freeze();
    manager->Clear();
    wxPropertyGridPage* page = manager->AddPage(wxT("1000"), wxNullBitmap);
    AslAppendPageRows(setUp, *page);
    manager->SelectPage(page);
    manager->Thaw();
    manager->Refresh();
  }
}

void BM_AslBareDataViewRows(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  SAslAnimationPanel& setUp = lanthorn::bench::KeptSetUp<SAslAnimationPanel>();
  for (auto _ : state) AslBareRowsOfEachAnimation(setUp);
  state.counters["page_rows"] = static_cast<double>(setUp.rows.size());
}
BENCHMARK(BM_AslBareDataViewRows)->Unit(benchmark::kMillisecond);

// Both sides alternated in one run, their ratio as a counter.
void BM_AslAnimationPanelAgainstBare(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  SAslAnimationPanel& setUp = lanthorn::bench::KeptSetUp<SAslAnimationPanel>();
  if (setUp.manager->GetAnimationCount() != kAslPanelAnimations) return state.SkipWithError("no animations");
  using Clock = std::chrono::steady_clock;
  Clock::duration panel{}, bare{}, managerPages{};
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int anim = 0; anim < kAslPanelAnimations; ++anim) setUp.panel->SelectAnimation(anim);
    const auto middle = Clock::now();
    AslBareRowsOfEachAnimation(setUp);
    const auto end = Clock::now();
    AslBareManagerPageOfEachAnimation(setUp);
    panel += middle - start;
    bare += end - middle;
    managerPages += Clock::now() - end;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["ratio"] = static_cast<double>(panel.count()) / static_cast<double>(bare.count());
  state.counters["panel_ms"] = std::chrono::duration<double, std::milli>(panel).count() / iterations;
  state.counters["bare_ms"] = std::chrono::duration<double, std::milli>(bare).count() / iterations;
  state.counters["manager_pages_ms"] = std::chrono::duration<double, std::milli>(managerPages).count() / iterations;
  state.counters["page_rows"] = static_cast<double>(setUp.rows.size());
  state.counters["composed_rows"] = static_cast<double>(setUp.composedRows);
}
BENCHMARK(BM_AslAnimationPanelAgainstBare)->Unit(benchmark::kMillisecond);

}  // namespace
