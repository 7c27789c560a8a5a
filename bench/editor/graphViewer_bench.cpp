// The graph viewer's drawing, in one run each against the same picture drawn
// straight on a graphics context (port squares, title and body polygons,
// texts, edge curves and arrow heads, with the same pens, brushes and fonts):
//   BM_GraphViewerPaintAgainstBareDrawing: the viewer's whole picture into a
//       memory bitmap, for 300 nodes and 400 edges into 1600 x 1200 (aim at
//       most 1.5 times) and 500 nodes and 1,000 edges into 2048 x 2048 (aim
//       at most 1.3 times): "ratio";
//   BM_GraphViewerMouseMoveAgainstBarePaint: one mouse-move event over the
//       shown viewer with 300 nodes and 400 edges (it repaints the whole
//       window at once) against the bare drawing into a bitmap of the
//       window's size (aim at most 1.2 times): "ratio".
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=GraphViewer
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>

#include "MainWindow/GraphViewerWindow.h"
#include "wxToolkit.h"

namespace {

using Node = CGraphViewerWindow::Node;
using Edge = CGraphViewerWindow::Edge;

struct SGraph {
  SGraph(int nodes, int edges, int columns) {
    if (!lanthorn::bench::StartToolkitOnce()) return;
    frame = new wxFrame(nullptr, wxID_ANY, "graph viewer bench", wxDefaultPosition, wxSize(1200, 900));
    viewer = new CGraphViewerWindow(frame);
    viewer->SetCanvasSize(3000, 3000);
    for (int i = 0; i < nodes; ++i) {
      Node* node = viewer->AddNode(wxString::Format("Node %d", i), 20 + (i % columns) * 100,
                                   20 + (i / columns) * 90, 0, 0);
      node->SetInputs({"in", "weight", "mask"});
      node->SetOutput("out");
    }
    // Edges drawn as a user does, with a press on an output and a release
    // on an input of a node a few places on.
    const auto& list = viewer->GetNodes();
    for (int e = 0; e < edges; ++e) {
      const Node* from = list[e % nodes];
      const Node* to = list[(e % nodes + 1 + e / nodes * 5) % nodes];
      Click(wxEVT_LEFT_DOWN, from->GetOutputPort());
      Click(wxEVT_LEFT_UP, to->GetInputPort(e / nodes));
    }
    // Nothing selected, nothing pending.
    Click(wxEVT_LEFT_DOWN, wxPoint(-50, -50));
    Click(wxEVT_LEFT_UP, wxPoint(-50, -50));
  }
  bool Ready() const { return viewer != nullptr; }

  void Click(wxEventType type, const wxPoint& at) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetLeftDown(type == wxEVT_LEFT_DOWN);
    event.SetEventObject(viewer);
    viewer->HandleWindowEvent(event);
  }

  void PaintViewer(wxBitmap& bitmap) {
    wxMemoryDC dc(bitmap);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    viewer->Render(*gc, wxRect(wxPoint(0, 0), bitmap.GetSize()));
  }

  // The same picture, drawn with bare calls.
  void PaintBare(wxBitmap& bitmap) {
    wxMemoryDC dc(bitmap);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(wxBrush(wxColour(255, 255, 230)));
    gc->DrawRectangle(0, 0, bitmap.GetWidth(), bitmap.GetHeight());
    const wxGraphicsFont title = gc->CreateFont(
        wxFont(10, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD), wxColour(100, 150, 50));
    const wxGraphicsFont label =
        gc->CreateFont(wxFont(9, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL), *wxBLACK);
    auto polygon = [&](double l, double t, double r, double b) {
      wxGraphicsPath path = gc->CreatePath();
      path.MoveToPoint(l, t);
      path.AddLineToPoint(l, b);
      path.AddLineToPoint(r, b);
      path.AddLineToPoint(r, t);
      path.CloseSubpath();
      gc->DrawPath(path);
    };
    for (const Node* node : viewer->GetNodes()) {
      gc->SetPen(wxPen(node->colours[4], 2));
      gc->SetBrush(wxBrush(node->colours[4]));
      for (size_t s = 0; s < node->inputs.size(); ++s) {
        const wxPoint p = node->GetInputPort(static_cast<int>(s));
        gc->DrawRectangle(p.x - 4, p.y - 4, 8, 8);
      }
      const wxPoint out = node->GetOutputPort();
      gc->DrawRectangle(out.x - 4, out.y - 4, 8, 8);
      gc->SetPen(wxPen(node->colours[0], 2));
      gc->SetBrush(wxBrush(node->colours[2]));
      polygon(node->x, node->y, node->x + node->width, node->y + 20);
      gc->SetBrush(wxBrush(node->colours[3]));
      polygon(node->x, node->y + 23, node->x + node->width, node->y + node->height);
      gc->SetFont(title);
      gc->DrawText(node->title, node->x + 4, node->y);
      gc->SetFont(label);
      for (size_t s = 0; s < node->inputs.size(); ++s)
        gc->DrawText(node->inputs[s], node->x + 2, node->y + 24 + 14 * static_cast<double>(s));
      gc->DrawText(node->output, node->x + node->width - 8.0 * static_cast<double>(node->output.length()),
                   out.y - 7);
    }
    for (const Edge* edge : viewer->GetEdges()) {
      const bool firstIsInput = edge->firstPort >= 0;
      const Node* input = firstIsInput ? edge->first : edge->second;
      const Node* output = firstIsInput ? edge->second : edge->first;
      const wxPoint p0 =
          input->GetInputPort(firstIsInput ? edge->firstPort : edge->secondPort) - wxPoint(4, 0);
      const wxPoint p3 = output->GetOutputPort();
      const int d = std::abs(p0.x - p3.x);
      gc->SetPen(wxPen(edge->colours[5], 2));
      gc->SetBrush(wxBrush(edge->colours[5]));
      wxGraphicsPath curve = gc->CreatePath();
      curve.MoveToPoint(p0.x, p0.y);
      curve.AddCurveToPoint(static_cast<int>(p0.x - 0.2 * d), p0.y, static_cast<int>(p3.x + 0.2 * d), p3.y,
                            p3.x, p3.y);
      gc->StrokePath(curve);
      wxGraphicsPath arrow = gc->CreatePath();
      arrow.MoveToPoint(p0.x, p0.y);
      arrow.AddLineToPoint(p0.x - 8, p0.y + 3);
      arrow.AddLineToPoint(p0.x - 8, p0.y - 3);
      arrow.CloseSubpath();
      gc->DrawPath(arrow);
    }
  }

  wxFrame* frame = nullptr;
  CGraphViewerWindow* viewer = nullptr;
};

SGraph& Graph(int nodes, int edges) {
  static std::map<std::pair<int, int>, SGraph*> graphs;
  SGraph*& graph = graphs[{nodes, edges}];
  if (graph == nullptr) graph = new SGraph(nodes, edges, nodes <= 300 ? 15 : 20);
  return *graph;
}

void Report(benchmark::State& state, double measured, double bare) {
  const double iterations = static_cast<double>(state.iterations());
  state.counters["viewer_ms"] = measured * 1000 / iterations;
  state.counters["bare_ms"] = bare * 1000 / iterations;
  state.counters["ratio"] = bare > 0 ? measured / bare : 0;
}

void BM_GraphViewerPaintAgainstBareDrawing(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  const int edges = static_cast<int>(state.range(1));
  const int side = static_cast<int>(state.range(2));
  SGraph& graph = Graph(nodes, edges);
  if (!graph.Ready()) return state.SkipWithError("needs a display");
  if (static_cast<int>(graph.viewer->GetEdges().size()) != edges)
    return state.SkipWithError("graph not built");
  wxBitmap bitmap(side == 2048 ? 2048 : 1600, side == 2048 ? 2048 : 1200, 24);
  double measured = 0, bare = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    graph.PaintViewer(bitmap);
    measured += lanthorn::bench::SecondsSince(start);
    start = std::chrono::steady_clock::now();
    graph.PaintBare(bitmap);
    bare += lanthorn::bench::SecondsSince(start);
  }
  Report(state, measured, bare);
}
BENCHMARK(BM_GraphViewerPaintAgainstBareDrawing)
    ->Args({300, 400, 1600})
    ->Args({500, 1000, 2048})
    ->Unit(benchmark::kMillisecond);

void BM_GraphViewerMouseMoveAgainstBarePaint(benchmark::State& state) {
  SGraph& graph = Graph(300, 400);
  if (!graph.Ready()) return state.SkipWithError("needs a display");
  // Shown once for the run and left up: a window shown again paints
  // nothing until the display server has mapped it.
  static bool painted = false;
  if (!painted) {
    graph.viewer->Bind(wxEVT_PAINT, [](wxPaintEvent& event) {
      painted = true;
      event.Skip();
    });
    graph.frame->Show();
  }
  graph.viewer->Scroll(0, 0);
  const auto shown = std::chrono::steady_clock::now();
  while (!painted && lanthorn::bench::SecondsSince(shown) < 10) wxTheApp->Yield(true);
  for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
  wxBitmap bitmap(graph.viewer->GetClientSize().x, graph.viewer->GetClientSize().y, 24);
  double measured = 0, bare = 0;
  int step = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    graph.Click(wxEVT_MOTION, wxPoint(400 + (step++ % 7), 300));
    measured += lanthorn::bench::SecondsSince(start);
    start = std::chrono::steady_clock::now();
    graph.PaintBare(bitmap);
    bare += lanthorn::bench::SecondsSince(start);
  }
  Report(state, measured, bare);
}
BENCHMARK(BM_GraphViewerMouseMoveAgainstBarePaint)->Unit(benchmark::kMillisecond);

}  // namespace
