// The curve editor canvas painting 20 tracks of 100 bezier keys into a
// 1200 x 400 buffer, against plain wxDC::DrawLine calls of the same segment
// end points into the same buffer, in one run (aim: at most 2 times):
//   BM_CurveTracksAgainstPlainLines: the tracks' own drawing (segments, key
//       boxes, range extensions) against the plain lines: "ratio";
//   BM_CurvePaintAgainstPlainLines: the canvas's whole paint (background,
//       grid, tracks, plot frame, markers, translucent shading) against the
//       background cleared and the plain lines: "ratio".
// The argument is the keys' spacing in time units: at 1 every segment of the
// fitted view is one line, at 10 about eight.
// And BM_CurveGridAtWidestView: UpdateGrid at the widest view the canvas
// allows, at 1 and 30 frames per unit (aim: under 1 ms).
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=Curve
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/pen.h>

#include "CurveEditor/CurveEditorCanvas.h"
#include "CurveEditor/CurveTrack.h"
#include "wxToolkit.h"

namespace {

constexpr int kTracks = 20;
constexpr int kKeys = 100;
constexpr int kPaintWidth = 1200;
constexpr int kHeight = 400;

struct SLine {
  int x0, y0, x1, y1;
};

struct SCurvePaint {
  explicit SCurvePaint(float spacing) {
    if (!lanthorn::bench::StartToolkitOnce()) return;
    frame = new wxFrame(nullptr, wxID_ANY, "curve editor paint", wxDefaultPosition, wxSize(1300, 500));
    // A plain panel between frame and canvas, so the frame does not stretch the canvas.
    canvas = new CurveEditorCanvas(new wxPanel(frame), 1);
    canvas->SetClientSize(kPaintWidth, kHeight);
    canvas->SetFps(1.0f);
    const float span = spacing * (kKeys - 1);
    for (int t = 0; t < kTracks; ++t) {
      const wxColour colour(40 * (t % 6), 255 - 12 * t, 30 * (t % 8));
      tracks.push_back(std::make_unique<CurveTrack>(0.0f, span, &colour));
      CurveTrack& track = *tracks.back();
      for (int i = 0; i < kKeys; ++i) {
        const float value = static_cast<float>((i * 7 + t * 3) % 11) - 5.0f + 0.5f * static_cast<float>(t);
        auto* key = new CurveKey(spacing * static_cast<float>(i), value, TANGENT_BEZIER, TANGENT_BEZIER);
        key->m_left = {-0.3f * spacing, -0.8f, TANGENT_BEZIER};
        key->m_right = {0.3f * spacing, 0.8f, TANGENT_BEZIER};
        track.AddKey(key);
      }
      track.Update();
      track.m_markerTime = span * 0.5f;
      canvas->AddCurve(&track);
    }
    // Every key in view, as the automatic fit shows them.
    canvas->m_viewCenterTime = span * 0.5f;
    canvas->m_viewCenterValue = 4.5f;
    canvas->SetZoom(span * 0.6f, 12.0f);
    bitmap = wxBitmap(kPaintWidth, kHeight, 24);
    Paint();
    CollectLines();
  }
  bool Ready() const { return canvas != nullptr; }

  // The end points of every line the segments were drawn with, in pixels,
  // taken from the step counts of the paint before.
  void CollectLines() {
    for (const auto& track : tracks) {
      for (const CurveKey* key : track->m_keys) {
        const Curve* segment = key->m_segment;
        const CurveKey* next = segment->Next();
        if (next == nullptr) continue;
        const float h = (next->m_time - key->m_time) / static_cast<float>(segment->m_steps);
        const float g = 1.0f / static_cast<float>(segment->m_steps);
        float x = key->m_time, y = key->m_value, u = 0.0f;
        for (int i = 1; i <= segment->m_steps; ++i) {
          const float x1 = x + h;
          u += g;
          const float y1 = i == segment->m_steps ? next->m_value : segment->EvaluateLocal(u);
          lines.push_back({canvas->TimeToPixelX(x), canvas->ValueToPixelY(y), canvas->TimeToPixelX(x1),
                           canvas->ValueToPixelY(y1)});
          x = x1;
          y = y1;
        }
      }
    }
  }

  void Paint() {
    wxMemoryDC dc(bitmap);
    canvas->Paint(dc);
  }
  void DrawTracks() {
    wxMemoryDC dc(bitmap);
    for (const auto& track : tracks) track->Draw(dc, *canvas, false, false);
  }
  void ClearBackground(wxDC& dc) const {
    dc.SetBackground(wxBrush(wxColour(197, 197, 197)));
    dc.Clear();
  }
  void DrawPlainLines(bool clear) {
    wxMemoryDC dc(bitmap);
    if (clear) ClearBackground(dc);
    dc.SetPen(wxPen(wxColour(0, 0, 255), 1));
    for (const SLine& line : lines) dc.DrawLine(line.x0, line.y0, line.x1, line.y1);
  }

  wxFrame* frame = nullptr;
  CurveEditorCanvas* canvas = nullptr;
  std::vector<std::unique_ptr<CurveTrack>> tracks;
  std::vector<SLine> lines;
  wxBitmap bitmap;
};

// One set-up per spacing for the whole run.
SCurvePaint& CurvePaint(int spacing) {
  static auto* close = new SCurvePaint(1.0f);
  static auto* wide = new SCurvePaint(10.0f);
  return spacing == 1 ? *close : *wide;
}

// Times the canvas's drawing and the plain lines alternately, in one run:
// "ratio" is the first over the second.
template <typename Draw>
void TimeAgainstPlainLines(benchmark::State& state, Draw draw, bool clear) {
  SCurvePaint& paint = CurvePaint(static_cast<int>(state.range(0)));
  if (!paint.Ready()) return state.SkipWithError("needs a display");
  double measured = 0, plain = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    draw(paint);
    measured += lanthorn::bench::SecondsSince(start);
    start = std::chrono::steady_clock::now();
    paint.DrawPlainLines(clear);
    plain += lanthorn::bench::SecondsSince(start);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["lines"] = static_cast<double>(paint.lines.size());
  state.counters["curve_ms"] = measured * 1000 / iterations;
  state.counters["plain_ms"] = plain * 1000 / iterations;
  state.counters["ratio"] = plain > 0 ? measured / plain : 0;
}

void BM_CurveTracksAgainstPlainLines(benchmark::State& state) {
  TimeAgainstPlainLines(state, [](SCurvePaint& paint) { paint.DrawTracks(); }, false);
}
BENCHMARK(BM_CurveTracksAgainstPlainLines)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_CurvePaintAgainstPlainLines(benchmark::State& state) {
  TimeAgainstPlainLines(state, [](SCurvePaint& paint) { paint.Paint(); }, true);
}
BENCHMARK(BM_CurvePaintAgainstPlainLines)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_CurveGridAtWidestView(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  static auto* frame = new wxFrame(nullptr, wxID_ANY, "curve editor grid");
  static auto* canvas = new CurveEditorCanvas(new wxPanel(frame), 1);
  canvas->SetFps(static_cast<float>(state.range(0)));
  // Far wider than the canvas allows: it stops at its widest view.
  canvas->SetZoom(1.0e30f, 1.0e30f);
  for (auto _ : state) canvas->UpdateGrid();
  state.counters["vertical"] = static_cast<double>(canvas->m_verticalLines.size());
  state.counters["horizontal"] = static_cast<double>(canvas->m_horizontalLines.size());
}
BENCHMARK(BM_CurveGridAtWidestView)->Arg(1)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
