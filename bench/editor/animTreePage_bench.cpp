// The animation-tree page's graph under the mouse: one mouse-move event over
// the shown page with 500 blend nodes placed from its "New" menu and 250
// links drawn (the viewer repaints the whole window, the page hears the
// event), against the viewer's bare paint of the same graph into a bitmap of
// the window's size (aim at most 1.2 times): "ratio".
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=AnimTreePage
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>

#include "MainWindow/AnimTreeWindow.h"
#include "benchSetUp.h"
#include "wxToolkit.h"

namespace {

// Node templates of the page: 3 is a blend of two slots.
constexpr const char* kAnimTreePageTemplates = R"(<Templates>
  <Node id="2"><Name>Result</Name><Input><Name>In</Name></Input><Type>Output</Type></Node>
  <Node id="3"><Name>Blend</Name><Input><Name>A</Name><Name>B</Name></Input><Output>Out</Output><Type>Blend</Type></Node>
</Templates>
)";

struct SAnimTreePage : lanthorn::bench::SBenchSetUp {
  SAnimTreePage() {
    if (!lanthorn::bench::StartToolkitOnce()) return;
    frame = new wxFrame(nullptr, wxID_ANY, "animation tree page bench", wxDefaultPosition, wxSize(1200, 900));
    // The page reads its templates from the working folder as it is made.
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lanthorn-anim-tree-page-bench";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "AnimNodeTemplates.xml") << kAnimTreePageTemplates;
    std::filesystem::current_path(folder);
    page = new CAnimTreeWindow(frame, wxID_ANY, "Animation Tree Editor");
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
    viewer = page->GetViewer();
    viewer->SetCanvasSize(3000, 3000);
    // Placed as a user does: the blend chosen, then a press for each node
    // with Shift held.
    wxCommandEvent chosen(wxEVT_MENU, 3);
    page->OnNewNodeCommand(chosen);
    Key(wxEVT_KEY_DOWN);
    for (int i = 0; i < 500; ++i) {
      const wxPoint at(20 + (i % 25) * 110, 20 + (i / 25) * 110);
      Send(wxEVT_LEFT_DOWN, at);
      Send(wxEVT_LEFT_UP, at);
    }
    Key(wxEVT_KEY_UP);
    const auto& nodes = viewer->GetNodes();
    for (size_t i = 0; i + 1 < nodes.size(); i += 2) {
      Send(wxEVT_LEFT_DOWN, nodes[i]->GetOutputPort());
      Send(wxEVT_LEFT_UP, nodes[i + 1]->GetInputPort(0));
    }
    Send(wxEVT_LEFT_DOWN, wxPoint(-50, -50));
    Send(wxEVT_LEFT_UP, wxPoint(-50, -50));
  }
  // The page's tree editor is the process's one: it goes with the frame.
  ~SAnimTreePage() {
    if (frame == nullptr) return;
    frame->Destroy();
    wxTheApp->ProcessIdle();
  }
  SAnimTreePage(const SAnimTreePage&) = delete;
  SAnimTreePage& operator=(const SAnimTreePage&) = delete;

  bool Ready() const { return viewer != nullptr && viewer->GetNodes().size() == 500 && viewer->GetEdges().size() == 250; }

  void Send(wxEventType type, const wxPoint& at) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetLeftDown(type == wxEVT_LEFT_DOWN);
    event.SetEventObject(viewer);
    viewer->HandleWindowEvent(event);
  }
  void Key(wxEventType type) {
    wxKeyEvent event(type);
    event.m_keyCode = WXK_SHIFT;
    event.SetEventObject(viewer);
    viewer->HandleWindowEvent(event);
  }
  void PaintBare(wxBitmap& bitmap) {
    wxMemoryDC dc(bitmap);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    viewer->Render(*gc, wxRect(viewer->CalcUnscrolledPosition(wxPoint(0, 0)), bitmap.GetSize()));
  }

  wxFrame* frame = nullptr;
  CAnimTreeWindow* page = nullptr;
  CGraphViewerWindow* viewer = nullptr;
  // Set by the viewer's first paint once the frame is shown.
  bool painted = false;
  bool shown = false;
};

void BM_AnimTreePageMouseMoveAgainstBarePaint(benchmark::State& state) {
  SAnimTreePage& graph = lanthorn::bench::KeptSetUp<SAnimTreePage>();
  if (!graph.Ready()) return state.SkipWithError("needs a display");
  if (!graph.shown) {
    graph.viewer->Bind(wxEVT_PAINT, [&graph](wxPaintEvent& event) {
      graph.painted = true;
      event.Skip();
    });
    graph.frame->Show();
    graph.shown = true;
  }
  const auto shown = std::chrono::steady_clock::now();
  while (!graph.painted && lanthorn::bench::SecondsSince(shown) < 10) wxTheApp->Yield(true);
  for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
  wxBitmap bitmap(graph.viewer->GetClientSize().x, graph.viewer->GetClientSize().y, 24);
  double measured = 0, bare = 0;
  int step = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    graph.Send(wxEVT_MOTION, wxPoint(100 + (step++ % 7), 95));
    measured += lanthorn::bench::SecondsSince(start);
    start = std::chrono::steady_clock::now();
    graph.PaintBare(bitmap);
    bare += lanthorn::bench::SecondsSince(start);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["page_ms"] = measured * 1000 / iterations;
  state.counters["bare_ms"] = bare * 1000 / iterations;
  state.counters["ratio"] = bare > 0 ? measured / bare : 0;
}
BENCHMARK(BM_AnimTreePageMouseMoveAgainstBarePaint)->Unit(benchmark::kMillisecond);

}  // namespace
