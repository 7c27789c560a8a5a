// The timeline's paint of 200 rows of 100 events each (every row found by
// name through the model) against the same rectangles, lines and labels
// drawn straight onto the same memory DC, in one run; and one mouse-drag step
// of an event on that timeline. The aim is at most 3 times the plain drawing
// and a drag step under 16 ms:
//   BM_TimelinePaint:            the control's renderer, every cell;
//   BM_TimelinePlainPaint:       the same shapes drawn directly;
//   BM_TimelineAgainstPlain:     both alternated, their ratio as a counter;
//   BM_TimelineDragStep:         one motion with the left button held and
//                                the control's repaint that follows.
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=Timeline
#include <chrono>

#include <benchmark/benchmark.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "../../editor/tests/animationTracksTestModel.h"
#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "wxToolkit.h"

namespace {

constexpr int kRows = 200;
constexpr int kEventsPerRow = 100;
constexpr int kLength = 10000;
constexpr int kWidth = 1000;

struct STimeline {
  STimeline() {
    if (!lanthorn::bench::StartToolkitOnce()) return;
    model = new animation_tracks_test::CTableTracksModel({"Track"}, "", {});
    for (int r = 0; r < kRows; ++r) {
      model->PutTrack(0, wxString::Format("Track %d", r));
      for (int e = 0; e < kEventsPerRow; ++e)
        animation_tracks_test::CTableTracksModel::PutEvent(model->GetTrackEvents(r, 0, -1, -1), e * 100, e * 100 + 50);
    }
    frame = new wxFrame(nullptr, wxID_ANY, "timeline", wxPoint(0, 0), wxSize(1200, 600));
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    ctrl = new CAnimationTracksViewCtrl(model, frame);
    sizer->Add(ctrl, 1, wxEXPAND);
    frame->SetSizer(sizer);
    model->sizer = sizer;
    model->renderer = ctrl->GetEventsRenderer();
    ctrl->InitTrackTypes();
    ctrl->Rebuild();
    frame->Show();
    for (int i = 0; i < 200 && !ctrl->IsShownOnScreen(); ++i) wxTheApp->Yield(true);
    CAnimationTracksColumnRenderer& events = *ctrl->GetEventsRenderer();
    events.SetLength(kLength);
    events.SetZoom(4);
    events.SetScroll(0);
    events.SetCursorTime(5000);
    ctrl->UpdateLayout();
    for (int r = 0; r <= kRows; ++r) rows.push_back(TTrackData(r == 0 ? wxString("Timeline") : wxString::Format("Track %d", r - 1)));
    bitmap = wxBitmap(kWidth, 40 + kRows * 20, 24);
  }
  bool Ready() const { return ctrl != nullptr; }
  void Paint() {
    wxMemoryDC dc(bitmap);
    CAnimationTracksColumnRenderer& events = *ctrl->GetEventsRenderer();
    int y = 0;
    for (TTrackData& row : rows) {
      const int height = row.header ? 40 : 20;
      events.SetValue(wxVariant(static_cast<void*>(&row)));
      events.Render(wxRect(0, y, kWidth, height), &dc, 0);
      y += height;
    }
  }
  // The shapes of Paint: ruler, ticks and labels, bands, bars, cursor lines.
  void PlainPaint() {
    wxMemoryDC dc(bitmap);
    const CAnimationTracksColumnRenderer& events = *ctrl->GetEventsRenderer();
    const int zoom = events.GetZoom();
    const int ticks = events.GetTickCount();
    dc.SetFont(CAnimationTracksColumnRenderer::RulerFont());
    dc.SetPen(wxPen(wxColour(40, 12, 12)));
    dc.SetBrush(wxBrush(wxColour(255, 255, 184)));
    dc.DrawRectangle(0, 0, (ticks + 1) * zoom, 40);
    dc.SetPen(wxPen(wxColour(90, 80, 60)));
    const int step = events.LabelStep(dc.GetTextExtent("0000").x);
    for (int j = 0; j <= ticks && 1 + j * zoom < kWidth; ++j) {
      dc.DrawLine(1 + j * zoom, 1, 1 + j * zoom, 8);
      if (j % step == 0) dc.DrawText(wxString::Format("%d", 50 * j), 2 + j * zoom, 25);
    }
    const wxBrush band(wxColour(220, 220, 220));
    const wxBrush bar(wxColour(80, 80, 80));
    const wxBrush cursor(wxColour(128, 10, 10));
    const int cursorX = 1 + events.TimeToX(events.GetCursorTime());
    for (int r = 0; r < kRows; ++r) {
      const int y = 40 + r * 20;
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(band);
      dc.DrawRectangle(0, y + 2, (ticks + 1) * zoom, 16);
      dc.SetBrush(bar);
      for (int e = 0; e < kEventsPerRow; ++e) {
        const int x1 = events.TimeToX(e * 100);
        dc.DrawRectangle(x1, y + 2, events.TimeToX(e * 100 + 50) - x1 + 1, 16);
      }
      dc.SetPen(wxPen(wxColour(128, 10, 10)));
      dc.SetBrush(cursor);
      dc.DrawRectangle(cursorX, y - 1, 1, 21);
    }
  }

  animation_tracks_test::CTableTracksModel* model = nullptr;
  wxFrame* frame = nullptr;
  CAnimationTracksViewCtrl* ctrl = nullptr;
  std::vector<TTrackData> rows;
  wxBitmap bitmap;
};

STimeline& Timeline() {
  static auto* timeline = new STimeline();
  return *timeline;
}

void BM_TimelinePaint(benchmark::State& state) {
  if (!Timeline().Ready()) return state.SkipWithError("needs a display");
  for (auto _ : state) Timeline().Paint();
}
BENCHMARK(BM_TimelinePaint)->Unit(benchmark::kMillisecond);

void BM_TimelinePlainPaint(benchmark::State& state) {
  if (!Timeline().Ready()) return state.SkipWithError("needs a display");
  for (auto _ : state) Timeline().PlainPaint();
}
BENCHMARK(BM_TimelinePlainPaint)->Unit(benchmark::kMillisecond);

void BM_TimelineAgainstPlain(benchmark::State& state) {
  if (!Timeline().Ready()) return state.SkipWithError("needs a display");
  using Clock = std::chrono::steady_clock;
  Clock::duration paint{}, plain{};
  for (auto _ : state) {
    const auto start = Clock::now();
    Timeline().Paint();
    const auto middle = Clock::now();
    Timeline().PlainPaint();
    paint += middle - start;
    plain += Clock::now() - middle;
  }
  state.counters["ratio"] = static_cast<double>(paint.count()) / static_cast<double>(plain.count());
}
BENCHMARK(BM_TimelineAgainstPlain)->Unit(benchmark::kMillisecond);

// A left press on the last row's first event, then motions to and fro.
void BM_TimelineDragStep(benchmark::State& state) {
  if (!Timeline().Ready()) return state.SkipWithError("needs a display");
  CAnimationTracksViewCtrl& ctrl = *Timeline().ctrl;
  CAnimationTracksColumnRenderer& events = *ctrl.GetEventsRenderer();
  const wxDataViewItem item = ctrl.RowToItem(kRows);
  ctrl.EnsureVisible(item);
  for (int i = 0; i < 50; ++i) wxTheApp->Yield(true);
  const wxRect cell = ctrl.GetItemRect(item, ctrl.GetColumn(1));
  const int y = cell.y + cell.height / 2;
  const int x = ctrl.GetColumnZeroWidth() + 4 + events.TimeToX(20);
  auto send = [&](wxEventType type, int at, bool left) {
    wxMouseEvent event(type);
    event.m_x = at;
    event.m_y = y;
    event.m_leftDown = left;
    events.OnMouseEvent(event);
  };
  send(wxEVT_LEFT_DOWN, x, true);
  send(wxEVT_LEFT_UP, x, false);
  send(wxEVT_LEFT_DOWN, x, true);
  if (!events.IsEditing()) return state.SkipWithError("no event under the mouse");
  int step = 0;
  for (auto _ : state) {
    ++step;
    send(wxEVT_MOTION, x + (step % 2), true);
    ctrl.Refresh();
    ctrl.Update();
  }
  send(wxEVT_LEFT_UP, x, false);
}
BENCHMARK(BM_TimelineDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
