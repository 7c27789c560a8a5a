// The spawn manager opened on an object of 50 spawns and 200 stored waves
// (10,200 wave cells), loaded from its properties and applied back into them,
// against a bare wxGrid of the same size filled with the same texts through
// SetCellValue, alternated in one run with their ratio as a counter. The aim
// is at most twice the bare grid's time and under a second each. It needs a
// display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=SpawnManagerWindow
#include <chrono>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <wx/config.h>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "ToolWindows/SpawnManagerWindow.h"
#include "UndoRedo/UndoManager.h"
#include "bareSpawnGrid.h"
#include "benchSetUp.h"
#include "spawnManagerComponents.h"
#include "wxToolkit.h"

namespace {

constexpr int kSpawnWindowSpawns = 50;
constexpr int kSpawnWindowWaves = 200;

struct SSpawnWindowLevel : lanthorn::bench::SBenchSetUp {
  SSpawnWindowLevel() {
    log.EnableConsole(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 1000000;
    pugi::xml_document document;
    document.load_string(lanthorn::test::kSpawnManagerComponentsXml);
    objects.LoadComponentsLibrary(document);
    auto* spawner = new CGameObjectTemplate("Spawner", "");
    spawner->AddComponent(objects.FindComponent("SpawnManager"));
    objects.AddTemplate(spawner);
    auto* spawn = new CGameObjectTemplate("Spawn", "");
    objects.AddTemplate(spawn);

    CLevelObject* group = level.CreateObject(level.CreateRoot());
    object = level.CreateObject(group, spawner);
    for (int k = 0; k < kSpawnWindowSpawns; ++k) level.CreateObject(object, spawn);
    // Every spawn stored and every wave with an entry a spawn: the dialog
    // loads all 10,200 cells.
    spawns = object->GetTemplate()->FindProperty("EnemySpawns", "SpawnManager")->AsArrayProperty();
    waves = object->GetTemplate()->FindProperty("Waves", "SpawnManager")->AsArrayProperty();
    for (CLevelObject* child : object->GetChildren()) {
      spawns->AddElement();
      spawns->GetElement(spawns->GetElementCount() - 1)->FindPropertyByName("EnemySpawn")->AsObject()->SetValue(
          child->GetId());
    }
    for (int w = 0; w < kSpawnWindowWaves; ++w) {
      waves->AddElement();
      CArrayProperty* enemies = waves->GetElement(w)->FindPropertyByName("Enemies")->AsArrayProperty();
      for (int k = 0; k < kSpawnWindowSpawns; ++k) enemies->AddElement();
    }
    ForgetRemoved();
    level.SetLinkObject(object);
    // Grids record their column widths when they go: not into the user's
    // files.
    wxConfigBase::DontCreateOnDemand();
  }
  // Apply takes the old elements out for a property grid to show: none
  // does here.
  void ForgetRemoved() {
    spawns->ClearChanges();
    waves->ClearChanges();
  }

  CLogManager log;
  CEditorProperties settings;
  CGameObjectsManager objects;
  CUndoManager undo{1u << 22};
  CSelectionManager selection;
  CCollisionManager collisions;
  CLevelManager level;
  CLevelObject* object = nullptr;
  CArrayProperty* spawns = nullptr;
  CArrayProperty* waves = nullptr;
};

// Seconds to open the dialog on the object and apply it.
double OpenAndApplySpawnManager(SSpawnWindowLevel& level) {
  const auto start = std::chrono::steady_clock::now();
  auto* window = new CSpawnManagerWindow();
  window->Apply();
  const double seconds = lanthorn::bench::SecondsSince(start);
  window->Destroy();
  wxTheApp->ProcessIdle();
  level.ForgetRemoved();
  return seconds;
}

void BM_SpawnManagerWindowAgainstBareGrid(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) return state.SkipWithError("needs a display");
  SSpawnWindowLevel& level = lanthorn::bench::KeptSetUp<SSpawnWindowLevel>();
  double windowTime = 0, bareTime = 0;
  for (auto _ : state) {
    bareTime += lanthorn::bench::FillBareSpawnGrid(kSpawnWindowSpawns, kSpawnWindowWaves);
    windowTime += OpenAndApplySpawnManager(level);
  }
  state.counters["window_s"] = windowTime / static_cast<double>(state.iterations());
  state.counters["bare_s"] = bareTime / static_cast<double>(state.iterations());
  state.counters["ratio"] = bareTime > 0 ? windowTime / bareTime : 0;
  state.counters["waves"] = level.waves->GetElementCount();
}
BENCHMARK(BM_SpawnManagerWindowAgainstBareGrid)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

}  // namespace
