// Refreshing the layers window over a level of 10,000 objects, against
// appending the same items (a layer item and one item per object, with their
// texts and images) to a plain wxTreeCtrl of the same style; both alternate
// in one run and "ratio" is the refresh over the plain fill (aim: 1.5 or less).
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include "GameObjects/GameObjectsManager.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/Layers_Window.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "UndoRedo/UndoManager.h"
#include "benchSetUp.h"
#include "wxToolkit.h"

namespace {

// The level, with 10,000 objects under one root, is built once before the timed loop; each
// iteration then refreshes the layers window and fills the plain tree by hand, adding the two
// times to separate sums. The members are built in the order declared and destroyed in reverse, so
// the level comes up after the log and the managers and goes before them. The windows are
// destroyed while the level still exists.
struct SLayersLevel : lanthorn::bench::SBenchSetUp {
  SLayersLevel() {
    log.EnableConsole(false);
    root = level.CreateRoot();
    for (int i = 0; i < 10000; ++i) objects.push_back(level.CreateObject(root));
  }
  CLogManager log;
  CEditorProperties settings;
  CGameObjectsManager manager;
  CUndoManager undo;
  CSelectionManager selection;
  CCollisionManager collisions;
  CLevelManager level;
  CLevelObject* root = nullptr;
  std::vector<CLevelObject*> objects;
};

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LayersRefreshOverTreeFillRatio(benchmark::State& state) {
  // This comes before the level and the windows are made, since wxWidgets controls can't be
  // created until the toolkit is running.
  if (!lanthorn::bench::StartToolkitOnce()) {
    state.SkipWithError("no display");
    return;
  }
  SLayersLevel level;
  auto* window = new CLayers_Window();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "plain");
  auto* plain = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_MULTIPLE | wxTR_HIDE_ROOT);
  auto* images = new wxImageList(16, 16, true);
  for (int i = 0; i < 5; ++i) images->Add(wxBitmap(16, 16));
  // AssignImageList gives the list to the tree, which deletes it, so it must not be deleted here.
  // The five blank images make the indices 0 to 3 used in the fill valid.
  plain->AssignImageList(images);
  double refresh = 0;
  double fill = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    window->Refresh(level.root);
    refresh += Seconds(start);

    start = std::chrono::steady_clock::now();
    // A wxTreeCtrl takes only one root, so the last pass's items must go before AddRoot. The
    // clearing counts towards the fill time.
    plain->DeleteAllItems();
    const wxTreeItemId root = plain->AddRoot(level.root->GetName(), 2, 3);
    const wxTreeItemId layer = plain->AppendItem(root, wxString(), 2, 3);
    // The root object gets an item beside the others, so the layer has 10,001 children.
    plain->AppendItem(layer, level.root->GetName(), 0, 1);
    for (CLevelObject* object : level.objects) plain->AppendItem(layer, object->GetName(), 0, 1);
    fill += Seconds(start);
  }
  state.counters["refresh_ms"] = refresh * 1000 / static_cast<double>(state.iterations());
  state.counters["fill_ms"] = fill * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = fill > 0 ? refresh / fill : 0;
  window->Destroy();
  frame->Destroy();
  // Destroying a frame only queues it for deletion; the idle pass carries that out before level
  // goes out of scope.
  wxTheApp->ProcessIdle();
}
BENCHMARK(BM_LayersRefreshOverTreeFillRatio)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
