// The animation-selector animation panel selecting the animations of a state
// of 50 one after another (each selection rebuilds the timeline: a row for
// the timeline and one per track, three Effect tracks of four events each),
// beside the same rows appended to a bare data-view list (aim: at most 2
// times). The animation's property page is not part of either side. It needs
// a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=AslAnimation
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/dataview.h>
#include <wx/frame.h>

#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "GameObjects/TemplatesLibrary.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_AnimationWindow.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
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
    bare = new wxDataViewListCtrl(frame, wxID_ANY);
    bare->AppendTextColumn("Tracks");
    bare->AppendTextColumn("Events");
    manager->LoadTemplateEnums();
    manager->OpenLibrary(libraryObject.get());
    manager->SelectState(0);
  }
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
};

void BM_AslAnimationPanelSelectEach(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  SAslAnimationPanel& setUp = lanthorn::bench::KeptSetUp<SAslAnimationPanel>();
  if (setUp.manager->GetAnimationCount() != kAslPanelAnimations) return state.SkipWithError("no animations");
  for (auto _ : state)
    for (int anim = 0; anim < kAslPanelAnimations; ++anim) setUp.panel->SelectAnimation(anim);
  if (setUp.panel->GetTimeline()->GetItemCount() != 1 + kAslPanelTracks)
    state.SkipWithError("the timeline does not show the tracks");
}
BENCHMARK(BM_AslAnimationPanelSelectEach)->Unit(benchmark::kMillisecond);

// The same rows for each animation in a bare data-view list.
void BM_AslBareDataViewRows(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  SAslAnimationPanel& setUp = lanthorn::bench::KeptSetUp<SAslAnimationPanel>();
  wxDataViewListCtrl* bare = setUp.bare;
  for (auto _ : state)
    for (int anim = 0; anim < kAslPanelAnimations; ++anim) {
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
}
BENCHMARK(BM_AslBareDataViewRows)->Unit(benchmark::kMillisecond);

}  // namespace
