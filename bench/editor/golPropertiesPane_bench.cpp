// The library editor's property pane showing a 200-property template (20
// components of 10 common kinds), timed against a bare property-grid manager
// that is cleared and given a page building the same template rows directly;
// both alternate in one run and "ratio" is the pane over the bare manager
// (aim: 2 or less). It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=GolPropertiesPane
#include <chrono>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/propgrid/manager.h>

#include "Components/BaseProperty.h"
#include "Components/GridProperties.h"
#include "GOLWindow/GOLPropertiesWindow.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "UndoRedo/UndoManager.h"
#include "benchSetUp.h"
#include "wxToolkit.h"

namespace golproperties_pane_bench {

using Clock = std::chrono::steady_clock;

// The template's rows built straight through the page base: a component row
// per component and the rows under it.
class CGolBarePage : public CGridProperties {
 public:
  explicit CGolBarePage(CGameObjectTemplate* tmpl) : CGridProperties(nullptr), m_pTemplate(tmpl) {}
  void Init() override {
    wxString component;
    // A component row opens where the component name differs from that of the property before, so
    // the properties of one component have to stand next to each other in the template. The set-up
    // adds them that way: 200 properties in runs of 10 give 20 component rows. Properties with an
    // empty component name at the front would get no such row, because the name starts out empty.
    for (CBaseProperty* property : m_pTemplate->GetProperties()) {
      if (property->GetComponentName() != component) {
        component = property->GetComponentName();
        AppendComposedRow(component);
      }
      CreateGridProperty(property, component);
    }
  }

 private:
  CGameObjectTemplate* m_pTemplate;
};

// Each pair is a type name and the value text for it. The set-up indexes this table with p from 0
// to 9, so it must keep at least ten pairs.
const char* const kGolPaneKinds[][2] = {
    {"int", "7"},       {"float", "1.5"}, {"bool", "true"}, {"string", "text"},  {"vector3d", "1, 2, 3"},
    {"color", "10, 20, 30, 255"}, {"enum", "B"}, {"vector2d", "1, 2"}, {"flags", "A"}, {"int", "3"},
};

struct SGolPaneSetUp : lanthorn::bench::SBenchSetUp {
  SGolPaneSetUp() {
    log.EnableConsole(false);
    tmpl = new CGameObjectTemplate("Big", "");
    for (int c = 0; c < 20; ++c)
      for (int p = 0; p < 10; ++p) {
        const char* const* kind = kGolPaneKinds[p];
        const wxString type = kind[0];
        // Only the enum and flags kinds need a list of labels, and their values "B" and "A" in the
        // table are taken from these lists.
        const wxString flags = type == "enum" ? "ENUM(A;B;C)" : type == "flags" ? "LABELS(A;B)" : "";
        CBaseProperty* property = CreateProperty(wxString::Format("P%d", p), type, kind[1], flags, "", "", "");
        // The names P0 to P9 repeat in every component, so the component name is what tells two
        // properties apart: c = 3 and p = 7 give P7 of Component03.
        property->SetComponentName(wxString::Format("Component%02d", c));
        tmpl->AddProperty(property);
      }
    objects.AddTemplate(tmpl);
    preview = new CLevelObject(0, tmpl, true, nullptr);
    frame = new wxFrame(nullptr, wxID_ANY, "property pane", wxDefaultPosition, wxSize(400, 900));
    pane = new CGOLPropertiesWindow(frame, wxID_ANY);
    bare = new wxPropertyGridManager(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 900),
                                     wxPG_DESCRIPTION | wxPG_TOOLBAR | wxPG_SPLITTER_AUTO_CENTER);
    // Update() paints nothing in a hidden window, so the frame has to be shown for the painting to
    // be part of the measured time.
    frame->Show();
  }
  // The pane lets go of the preview before the preview is deleted. Destroy() on a frame only
  // queues the deletion, and ProcessIdle() carries it out here, while the managers below are still
  // alive; members are destroyed only after this body.
  ~SGolPaneSetUp() {
    pane->GetManager()->SetObject(nullptr);
    frame->Destroy();
    wxTheApp->ProcessIdle();
    delete preview;
  }

  CLogManager log;
  CEditorProperties settings;
  CGameObjectsManager objects;
  CUndoManager undo{1u << 22};
  CSelectionManager selection;
  CCollisionManager collisions;
  CLevelManager level;
  CGameObjectTemplate* tmpl = nullptr;
  CLevelObject* preview = nullptr;
  wxFrame* frame = nullptr;
  CGOLPropertiesWindow* pane = nullptr;
  wxPropertyGridManager* bare = nullptr;
};

void BM_GolPropertiesPaneAgainstBareManager(benchmark::State& state) {
  // The toolkit has to run before the set-up is made, since its constructor creates a frame.
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  SGolPaneSetUp& setUp = lanthorn::bench::KeptSetUp<SGolPaneSetUp>();
  CGOLPropertiesGridManager* manager = setUp.pane->GetManager();
  Clock::duration ours{}, bare{};
  for (auto _ : state) {
    auto start = Clock::now();
    manager->SetObject(setUp.preview);
    // Update() paints what is pending at once, so the painting falls inside the timed span and not
    // into a later event loop. The bare side does the same.
    manager->GetGrid()->Update();
    ours += Clock::now() - start;

    start = Clock::now();
    setUp.bare->Clear();
    // The manager owns the page it is given, so the Clear() of the next round frees it. AddPage()
    // calls the page's Init(), which builds the rows.
    setUp.bare->AddPage("0", wxNullBitmap, new CGolBarePage(setUp.tmpl));
    setUp.bare->GetGrid()->Update();
    bare += Clock::now() - start;
  }
  state.counters["ratio"] =
      bare.count() > 0 ? static_cast<double>(ours.count()) / static_cast<double>(bare.count()) : 0.0;
  // kAvgIterations divides the total by the number of iterations: 500 ms over 100 iterations is
  // reported as 5.
  state.counters["ms_ours"] = benchmark::Counter(std::chrono::duration<double, std::milli>(ours).count(),
                                                 benchmark::Counter::kAvgIterations);
  state.counters["ms_bare"] = benchmark::Counter(std::chrono::duration<double, std::milli>(bare).count(),
                                                 benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GolPropertiesPaneAgainstBareManager)->Unit(benchmark::kMillisecond);

}  // namespace golproperties_pane_bench
