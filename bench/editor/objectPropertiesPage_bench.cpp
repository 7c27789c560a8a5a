// The page of the "Object Properties" pane for one object of a 20,000-object
// level, timed against a bare property-grid page that builds the same rows
// directly; both alternate in one run and "ratio" is the object page over the
// bare one:
//   BM_ObjectPageAgainstBareRows: an object with 300 properties of the
//     common kinds in 30 components (aim: 1.3 or less).
//   BM_ObjectReferencePageAgainstBareRows: an object with 10 object-reference
//     properties whose entries list every object of the level, against bare
//     enumeration rows over one list of the same entries made once before the
//     run (the object page collects its list anew for each page).
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=ObjectPage
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>

#include "Components/BaseProperty.h"
#include "Components/GridProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/ObjectPropertiesGrid.h"
#include "UndoRedo/UndoManager.h"
#include "benchSetUp.h"
#include "wxToolkit.h"

namespace {

using Clock = std::chrono::steady_clock;

// The rows of an object page built directly: the built-in rows, then each
// component's row and its properties' rows; object references as
// enumerations over one list of every object.
class CBarePage : public CGridProperties {
 public:
  CBarePage(CLevelObject* object, const wxPGChoices& objects) : CGridProperties(nullptr), m_pShown(object) {
    m_objects = objects;
  }
  void Init() override {
    CreateGridProperty(m_pShown->GetTemplateNameProperty(), wxString());
    CreateGridProperty(m_pShown->GetObjectNameProperty(), wxString());
    wxString component;
    for (CBaseProperty* property : m_pShown->GetTemplate()->GetProperties()) {
      if (property->GetComponentName() != component) {
        component = property->GetComponentName();
        AppendComposedRow(component);
      }
      if (CreateGridProperty(property, component)) continue;
      if (property->IsObject())
        AppendIn(component, new wxEnumProperty(property->GetName(), wxPG_LABEL, m_objects,
                                               property->AsObject()->GetValue()));
    }
  }

 private:
  CLevelObject* m_pShown;
  wxPGChoices m_objects;
};

const char* const kCommonKinds[][2] = {
    {"int", "7"},        {"float", "1.5"},        {"bool", "true"},         {"string", "text"},
    {"vector3d", "1, 2, 3"}, {"color", "10, 20, 30, 255"}, {"enum", "B"}, {"vector2d", "1, 2"},
    {"flags", "A"},      {"int", "3"},
};

struct SObjectPageLevel : lanthorn::bench::SBenchSetUp {
  SObjectPageLevel() {
    log.EnableConsole(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 1000000;
    root = level.CreateRoot();
    for (int i = 0; i < 20000; ++i) level.CreateObject(root);

    CGameObjectTemplate common("Common", "");
    for (int c = 0; c < 30; ++c)
      for (int p = 0; p < 10; ++p) {
        const char* const* kind = kCommonKinds[p];
        const wxString flags = wxString(kind[0]) == "enum" ? "ENUM(A;B;C)" : wxString(kind[0]) == "flags" ? "LABELS(A;B)" : "";
        CBaseProperty* property = CreateProperty(wxString::Format("P%d", p), kind[0], kind[1], flags, "", "", "");
        property->SetComponentName(wxString::Format("Component%02d", c));
        common.AddProperty(property);
      }
    commonObject = new CLevelObject(level.GenerateObjectId(), &common, false, nullptr);
    root->AddChild(commonObject);

    CGameObjectTemplate linked("Linked", "");
    for (int p = 0; p < 10; ++p) {
      CBaseProperty* property = CreateProperty(wxString::Format("Link%d", p), "object", "-1", "OBJ_TYPE(*)", "", "", "");
      property->SetComponentName("Links");
      linked.AddProperty(property);
    }
    linkedObject = new CLevelObject(level.GenerateObjectId(), &linked, false, nullptr);
    root->AddChild(linkedObject);

    std::vector<CLevelObject*> all;
    level.GetAllObjects(all, nullptr);
    allObjects.Add("[none]", -1);
    for (CLevelObject* object : all) allObjects.Add(object->GetName(), object->GetId());

    frame = new wxFrame(nullptr, wxID_ANY, "object page", wxDefaultPosition, wxSize(400, 900));
    manager = new wxPropertyGridManager(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 900),
                                        wxPG_DESCRIPTION | wxPG_TOOLBAR | wxPG_SPLITTER_AUTO_CENTER);
    frame->Show();
  }
  ~SObjectPageLevel() {
    frame->Destroy();
    wxTheApp->ProcessIdle();
  }

  CLogManager log;
  CEditorProperties settings;
  CGameObjectsManager objects;
  CUndoManager undo{1u << 22};
  CSelectionManager selection;
  CCollisionManager collisions;
  CLevelManager level;
  CLevelObject* root = nullptr;
  CLevelObject* commonObject = nullptr;
  CLevelObject* linkedObject = nullptr;
  wxPGChoices allObjects;
  wxFrame* frame = nullptr;
  wxPropertyGridManager* manager = nullptr;
};

// Adds the page as the shown page and removes it again; the time of both.
Clock::duration ShowAndRemove(wxPropertyGridManager* manager, wxPropertyGridPage* page) {
  const auto start = Clock::now();
  manager->AddPage("1", wxNullBitmap, page);
  manager->SelectPage(page);
  manager->GetGrid()->Update();
  manager->RemovePage(manager->GetPageByState(page));
  return Clock::now() - start;
}

void RunPages(benchmark::State& state, bool references) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  SObjectPageLevel& level = lanthorn::bench::KeptSetUp<SObjectPageLevel>();
  CLevelObject* object = references ? level.linkedObject : level.commonObject;
  Clock::duration ours{}, bare{};
  for (auto _ : state) {
    ours += ShowAndRemove(level.manager, new CObjectPropertiesGrid(object));
    bare += ShowAndRemove(level.manager, new CBarePage(object, level.allObjects));
  }
  state.counters["ratio"] =
      bare.count() > 0 ? static_cast<double>(ours.count()) / static_cast<double>(bare.count()) : 0.0;
  state.counters["ms_ours"] = benchmark::Counter(std::chrono::duration<double, std::milli>(ours).count(),
                                                 benchmark::Counter::kAvgIterations);
  state.counters["ms_bare"] = benchmark::Counter(std::chrono::duration<double, std::milli>(bare).count(),
                                                 benchmark::Counter::kAvgIterations);
}

void BM_ObjectPageAgainstBareRows(benchmark::State& state) { RunPages(state, false); }
BENCHMARK(BM_ObjectPageAgainstBareRows)->Unit(benchmark::kMillisecond);

void BM_ObjectReferencePageAgainstBareRows(benchmark::State& state) { RunPages(state, true); }
BENCHMARK(BM_ObjectReferencePageAgainstBareRows)->Unit(benchmark::kMillisecond);

}  // namespace
