// The timeline's paint of a cinematic of 200 camera tracks of 50 events
// each, through the cinematic model (every name looked up through the
// cinematic configuration on each call), against the same paint over the
// timeline's table-backed test model with the same rows, in one run. The
// aim is at most 3 times the table model's paint:
//   BM_CinematicTimelinePaint:   the renderer over the cinematic model;
//   BM_TableTimelinePaint:       the renderer over the table model;
//   BM_CinematicAgainstTable:    both alternated, their ratio as a counter.
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=Cinematic
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "../../editor/tests/animationTracksTestModel.h"
#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "cinematicBench.h"
#include "wxToolkit.h"

namespace {

constexpr int kCinematicRows = 200;
constexpr int kCinematicEventsPerRow = 50;
constexpr int kCinematicLength = 10000;
constexpr int kCinematicPaintWidth = 1000;

// A frame holding one timeline control over the model, laid out as the
// cinematic editor lays its timeline out.
struct STimelineFrame {
  void Make(CAnimationTracksModel* model, const char* title) {
    frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(0, 0), wxSize(1200, 600));
    sizer = new wxBoxSizer(wxVERTICAL);
    ctrl = new CAnimationTracksViewCtrl(model, frame);
    sizer->Add(ctrl, 1, wxEXPAND);
    frame->SetSizer(sizer);
  }
  void Show() {
    ctrl->InitTrackTypes();
    ctrl->Rebuild();
    frame->Show();
    for (int i = 0; i < 200 && !ctrl->IsShownOnScreen(); ++i) wxTheApp->Yield(true);
    CAnimationTracksColumnRenderer& events = *ctrl->GetEventsRenderer();
    events.SetLength(kCinematicLength);
    events.SetZoom(4);
    events.SetScroll(0);
    events.SetCursorTime(5000);
    ctrl->UpdateLayout();
    for (int r = 0; r < ctrl->GetItemCount(); ++r) {
      const TTrackData* data = ctrl->GetRowData(ctrl->RowToItem(r));
      if (data) rows.push_back(*data);
    }
    bitmap = wxBitmap(kCinematicPaintWidth, 40 + kCinematicRows * 20, 24);
  }
  void Paint() {
    wxMemoryDC dc(bitmap);
    CAnimationTracksColumnRenderer& events = *ctrl->GetEventsRenderer();
    int y = 0;
    for (TTrackData& row : rows) {
      const int height = row.header ? 40 : 20;
      events.SetValue(wxVariant(static_cast<void*>(&row)));
      events.Render(wxRect(0, y, kCinematicPaintWidth, height), &dc, 0);
      y += height;
    }
  }

  wxFrame* frame = nullptr;
  wxBoxSizer* sizer = nullptr;
  CAnimationTracksViewCtrl* ctrl = nullptr;
  std::vector<TTrackData> rows;
  wxBitmap bitmap;
};

struct SCinematicTimeline : lanthorn::bench::SCinematicSetUp {
  SCinematicTimeline() {
    if (!lanthorn::bench::StartToolkitOnce()) return;
    CArrayProperty* cameras = lanthorn::test::Sized(Tracks("Camera"), kCinematicRows);
    table = new animation_tracks_test::CTableTracksModel({"AnimatedObject", "Camera", "Effect"}, "AnimatedObject",
                                                         {"Position", "Rotation", "Scale"});
    for (int r = 0; r < kCinematicRows; ++r) {
      const wxString name = wxString::Format("Shot %d", r);
      lanthorn::test::Put(cameras, r, "TrackName", name);
      CArrayProperty* events = lanthorn::test::Inner(cameras, r, "TrackEvents", kCinematicEventsPerRow);
      const int track = table->PutTrack(1, name);
      for (int e = 0; e < kCinematicEventsPerRow; ++e) {
        SetInt(events, e, L"Start", e * 200);
        SetInt(events, e, L"End", e * 200 + 100);
        animation_tracks_test::CTableTracksModel::PutEvent(table->GetTrackEvents(track, 1, -1, -1), e * 200,
                                                           e * 200 + 100);
      }
    }
    // The cinematic object's own track, which opening it would add anyway,
    // is in both models.
    const wxString own = DecimalText(cinematic->GetId());
    CArrayProperty* objectTracks = lanthorn::test::Sized(Tracks("AnimatedObject"), 1);
    lanthorn::test::Put(objectTracks, 0, "TrackName", own);
    lanthorn::test::Put(objectTracks, 0, "ReferenceId", own);
    table->PutTrack(0, own);

    manager = CCINED_Manager::CreateSingleton(&hooks);
    manager->SetCinematicObject(cinematic);
    cinematicFrame.Make(manager, "cinematic timeline");
    tableFrame.Make(table, "table timeline");
    hooks.sizer = cinematicFrame.sizer;
    table->sizer = tableFrame.sizer;
    table->renderer = tableFrame.ctrl->GetEventsRenderer();
    cinematicFrame.ctrl->SetParentTrackType(wxT("AnimatedObject"));
    tableFrame.ctrl->SetParentTrackType(wxT("AnimatedObject"));
    cinematicFrame.Show();
    tableFrame.Show();
  }
  ~SCinematicTimeline() {
    if (cinematicFrame.frame) cinematicFrame.frame->Destroy();
    if (tableFrame.frame) tableFrame.frame->Destroy();
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
    CCINED_Manager::DestroySingleton();
    delete table;
  }
  // Both controls show every row, and the cinematic model finds the last
  // one's events by its name.
  bool Ready() const {
    if (!cinematicFrame.ctrl || !tableFrame.ctrl || cinematicFrame.rows.size() != tableFrame.rows.size() ||
        cinematicFrame.rows.size() != static_cast<size_t>(kCinematicRows + 2))
      return false;
    int type = -1, parent = -1, subType = -1;
    const int track = manager->FindTrackByName(cinematicFrame.rows.back().name, type, parent, subType);
    return track == kCinematicRows - 1 && manager->GetEventCount(track, type, parent, subType) == kCinematicEventsPerRow;
  }

  animation_tracks_test::CTableTracksModel* table = nullptr;
  CCINED_Manager* manager = nullptr;
  STimelineFrame cinematicFrame;
  STimelineFrame tableFrame;
};

SCinematicTimeline& CinematicTimeline() { return lanthorn::bench::KeptSetUp<SCinematicTimeline>(); }

void BM_CinematicTimelinePaint(benchmark::State& state) {
  if (!CinematicTimeline().Ready()) return state.SkipWithError("needs a display");
  for (auto _ : state) CinematicTimeline().cinematicFrame.Paint();
}
BENCHMARK(BM_CinematicTimelinePaint)->Unit(benchmark::kMillisecond);

void BM_TableTimelinePaint(benchmark::State& state) {
  if (!CinematicTimeline().Ready()) return state.SkipWithError("needs a display");
  for (auto _ : state) CinematicTimeline().tableFrame.Paint();
}
BENCHMARK(BM_TableTimelinePaint)->Unit(benchmark::kMillisecond);

void BM_CinematicAgainstTable(benchmark::State& state) {
  if (!CinematicTimeline().Ready()) return state.SkipWithError("needs a display");
  using Clock = std::chrono::steady_clock;
  Clock::duration cinematic{}, table{};
  for (auto _ : state) {
    const auto start = Clock::now();
    CinematicTimeline().cinematicFrame.Paint();
    const auto middle = Clock::now();
    CinematicTimeline().tableFrame.Paint();
    cinematic += middle - start;
    table += Clock::now() - middle;
  }
  state.counters["ratio"] = static_cast<double>(cinematic.count()) / static_cast<double>(table.count());
}
BENCHMARK(BM_CinematicAgainstTable)->Unit(benchmark::kMillisecond);

}  // namespace
