// The level information file: saving and then loading the ".lvi" of a
// 100,000-object level against TinyXML parsing and printing the same file in
// the same run (aim: at most 1.5x); and the recovery check of a level left
// open with a 200 MB autosave copy, answered No (both backups copied), against
// a plain copy of the same files (aim: at most 1.2x).
#include <string>

#include <benchmark/benchmark.h>
#include <tinyxml.h>
#include <wx/datetime.h>

#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/SettingsXml.h"
#include "UndoRedo/UndoManager.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace {

struct SInfoWorld {
  CLogManager log;
  CEditorProperties settings;
  CGameObjectsManager objects;
  CUndoManager undo{1u << 12};
  CSelectionManager selection;
  CCollisionManager collisions;
  CLevelManager level;
  std::string folder;

  SInfoWorld() {
    log.EnableConsole(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 999999;
    auto* crate = new CGameObjectTemplate("Crate", "ALLOW_CHILDREN");
    objects.AddTemplate(crate);
    folder = platform::files::GetTempFolder() + "/lanthorn-levelinfo-bench";
    platform::files::MakeDirectories(folder);
    level.SetLevelPath(wxString::FromUTF8(folder + "/forest.lv"));
    // 1,000 groups of 99 crates.
    CLevelObject* root = level.CreateRoot();
    for (int g = 0; g < 1000; ++g) {
      CLevelObject* group = level.CreateObject(root);
      for (int i = 0; i < 99; ++i) level.CreateObject(group, crate);
    }
    platform::dialogs::SetInteractive(false);
  }
};

SInfoWorld& InfoWorld() {
  static SInfoWorld* world = new SInfoWorld();
  return *world;
}

void BM_LevelInfoSaveThenLoad(benchmark::State& state) {
  SInfoWorld& world = InfoWorld();
  for (auto _ : state) {
    world.level.SaveLevelInfo();
    world.level.LoadLevelInfo();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.level.GetObjects().size()));
}
BENCHMARK(BM_LevelInfoSaveThenLoad)->Unit(benchmark::kMillisecond);

// The same file parsed and printed by TinyXML alone, written atomically.
void BM_TinyXmlParseThenPrint(benchmark::State& state) {
  SInfoWorld& world = InfoWorld();
  world.level.SaveLevelInfo();
  const std::string path = world.folder + "/forest.lvi";
  const std::string copy = world.folder + "/plain.lvi";
  for (auto _ : state) {
    TiXmlDocument document;
    settings_xml::LoadDocument(document, path);
    settings_xml::SaveDocument(document, copy);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.level.GetObjects().size()));
}
BENCHMARK(BM_TinyXmlParseThenPrint)->Unit(benchmark::kMillisecond);

// A level of 1 MB with a 200 MB autosave copy, left "opened".
void PrepareLeftOpenLevel(const SInfoWorld& world) {
  const std::string autosave = world.folder + "/forest.autosave";
  if (!platform::files::Exists(autosave)) {
    const std::string chunk(1 << 20, 'x');
    std::string bytes;
    bytes.reserve(200u << 20);
    for (int i = 0; i < 200; ++i) bytes += chunk;
    platform::files::ReplaceFile(autosave, bytes.data(), bytes.size());
    platform::files::ReplaceFile(world.folder + "/forest.lv", chunk.data(), chunk.size());
  }
  const std::string info = "<level><levelstate value=\"opened\" /></level>";
  platform::files::ReplaceFile(world.folder + "/forest.lvi", info.data(), info.size());
}

void BM_RecoveryCheckWithLargeAutosave(benchmark::State& state) {
  SInfoWorld& world = InfoWorld();
  PrepareLeftOpenLevel(world);
  for (auto _ : state) {
    if (world.level.CheckRecovery() != CLevelManager::RECOVERY_LOAD) state.SkipWithError("no load");
  }
  state.SetBytesProcessed(state.iterations() * (201ll << 20));
}
BENCHMARK(BM_RecoveryCheckWithLargeAutosave)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainCopyOfTheSameFiles(benchmark::State& state) {
  SInfoWorld& world = InfoWorld();
  PrepareLeftOpenLevel(world);
  for (auto _ : state) {
    platform::files::CopyFile(world.folder + "/forest.autosave", world.folder + "/plain.autosave.old", true);
    platform::files::CopyFile(world.folder + "/forest.lv", world.folder + "/plain.lv.old", true);
  }
  state.SetBytesProcessed(state.iterations() * (201ll << 20));
}
BENCHMARK(BM_PlainCopyOfTheSameFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
