// A drag step of the curve editor canvas with 1,000 selected keys over 10
// tracks (a motion event handed to the canvas: the moves, the snapping count
// and the key editor's refresh), against MoveSelectedKeys called on the same
// tracks directly with the same offsets, in one run (aim: at most 1.3 times):
//   BM_CurveDragStepAgainstDirectMoves: "ratio" is the first over the second.
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=CurveDrag
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>

#include "CurveEditor/CurveEditorCanvas.h"
#include "CurveEditor/CurveEditorFrame.h"
#include "CurveEditor/CurveTrack.h"
#include "wxToolkit.h"

namespace {

constexpr int kDragTracks = 10;
constexpr int kDragKeys = 100;

struct SCurveDrag {
  SCurveDrag() {
    if (!lanthorn::bench::StartToolkitOnce()) return;
    frame = new wxFrame(nullptr, wxID_ANY, "curve editor drag", wxDefaultPosition, wxSize(900, 500));
    pane = new CurveEditorFrame(frame, wxID_ANY);
    canvas = pane->GetCanvas();
    canvas->SetClientSize(825, 411);
    for (int t = 0; t < kDragTracks; ++t) {
      tracks.push_back(std::make_unique<CurveTrack>(0.0f, 0.0f, nullptr));
      for (int i = 0; i < kDragKeys; ++i)
        tracks.back()->AddKey(new CurveKey(0.02f * static_cast<float>(i), static_cast<float>(t + i % 7),
                                           TANGENT_BEZIER, TANGENT_BEZIER));
      canvas->AddCurve(tracks.back().get());
      for (CurveKey* key : tracks.back()->m_keys) {
        key->m_selected = KEY_SEL_KEY;
        tracks.back()->m_selection.push_back(key);
      }
    }
    canvas->m_mode = EDIT_MOVE_KEYS;
  }
  ~SCurveDrag() { delete frame; }
  SCurveDrag(const SCurveDrag&) = delete;
  SCurveDrag& operator=(const SCurveDrag&) = delete;

  // One motion of the pointer by dx pixels across and back up by dy.
  void Step(int dx, int dy) {
    wxMouseEvent motion(wxEVT_MOTION);
    motion.m_x = canvas->m_dragX + dx;
    motion.m_y = canvas->m_dragY + dy;
    motion.m_leftDown = true;
    motion.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(motion);
  }

  wxFrame* frame = nullptr;
  CurveEditorFrame* pane = nullptr;
  CurveEditorCanvas* canvas = nullptr;
  std::vector<std::unique_ptr<CurveTrack>> tracks;
};

void BM_CurveDragStepAgainstDirectMoves(benchmark::State& state) {
  SCurveDrag drag;
  if (drag.canvas == nullptr) {
    state.SkipWithError("no display");
    return;
  }
  drag.canvas->m_dragX = 300;
  drag.canvas->m_dragY = 200;
  // The offsets one pixel step gives, for the direct calls.
  const float dt = drag.canvas->PixelXToTime(301) - drag.canvas->PixelXToTime(300);
  const float dv = drag.canvas->PixelYToValue(199) - drag.canvas->PixelYToValue(200);
  double measured = 0, plain = 0;
  int sign = 1;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    drag.Step(sign, -sign);
    measured += lanthorn::bench::SecondsSince(start);
    start = std::chrono::steady_clock::now();
    for (const auto& track : drag.tracks) track->MoveSelectedKeys(sign * dt, sign * dv);
    plain += lanthorn::bench::SecondsSince(start);
    sign = -sign;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["drag_us"] = measured * 1e6 / iterations;
  state.counters["direct_us"] = plain * 1e6 / iterations;
  state.counters["ratio"] = plain > 0 ? measured / plain : 0;
}
BENCHMARK(BM_CurveDragStepAgainstDirectMoves)->Unit(benchmark::kMicrosecond);

}  // namespace
