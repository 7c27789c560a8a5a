// The game level stream of a level made from the sample templates, beside a
// loop that writes the same property values straight into a memory stream.
// Each case reports its time per object: the export should stay flat from
// 10,000 to 100,000 objects and within twice the straight loop.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Components/BaseProperty.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

fs::path SamplesFolder() {
  for (fs::path folder = fs::absolute(__FILE__).parent_path(); !folder.empty() && folder != folder.root_path();
       folder = folder.parent_path())
    if (fs::exists(folder / "samples" / "harbour.lvs")) return folder / "samples";
  return {};
}

struct SExportLevel {
  SExportLevel() {
    log.EnableConsole(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 100000000;
    SLibraryFiles files;
    files.solutionFolder = wxString::FromUTF8(SamplesFolder().string());
    files.builtinFolder = files.solutionFolder;
    files.componentsFiles.push_back("libraries/harbour_components.xml");
    files.templatesFiles.push_back("libraries/harbour_objects.xml");
    objects.SetLibraryFiles(files);
    objects.LoadComponents();
    objects.ResetTemplateIds();
    objects.LoadObjectTemplates(0);
    objects.FinishTemplatesLoad();
    // Templates that write files of their own (EXPORT_TO) or nothing
    // (DONT_EXPORT) are left out.
    for (const char* name : {"Quay", "Crate", "Barrel", "Guard", "Merchant", "Seagull", "Lantern", "Lighthouse",
                             "Trigger"})
      if (CGameObjectTemplate* found = objects.FindTemplate(name)) templates.push_back(found);
    if (templates.empty()) {
      std::fprintf(stderr, "levelExport_bench: the sample templates were not found\n");
      std::exit(1);
    }
    level = std::make_unique<CLevelManager>();
  }

  // count objects in groups of 100 under the root.
  void Fill(int count) {
    if (filled == count) return;
    level->ClearLevel();
    all.clear();
    CLevelObject* root = level->CreateRoot();
    CLevelObject* group = nullptr;
    for (int i = 0; i < count; ++i) {
      if (i % 100 == 0) group = level->CreateObject(root);
      all.push_back(level->CreateObject(group, templates[i % templates.size()]));
    }
    filled = count;
  }

  CLogManager log;
  CEditorProperties settings;
  CGameObjectsManager objects;
  CSelectionManager selection;
  CCollisionManager collisions;
  std::unique_ptr<CLevelManager> level;
  std::vector<CGameObjectTemplate*> templates;
  std::vector<CLevelObject*> all;
  int filled = -1;
};

SExportLevel& Level() {
  static SExportLevel level;
  return level;
}

void BM_ExportToStream(benchmark::State& state) {
  SExportLevel& level = Level();
  level.Fill(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CMemoryStream stream(1024);
    stream.BeginStringTable(false);
    benchmark::DoNotOptimize(level.level->ExportToStream(stream, nullptr));
    stream.EndStringTable();
    benchmark::DoNotOptimize(stream.GetSize());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExportToStream)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same values written without the walk, the passes and the checks.
void BM_StraightPropertyWrites(benchmark::State& state) {
  SExportLevel& level = Level();
  level.Fill(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CMemoryStream stream(1024);
    stream.BeginStringTable(false);
    for (CLevelObject* object : level.all) {
      CGameObjectTemplate* copy = object->GetTemplate();
      stream.WriteInt(copy->GetId());
      for (CBaseProperty* property : copy->GetProperties())
        if (!property->IsDontExport()) property->ExportValue(stream, copy, copy->GetParent());
    }
    stream.EndStringTable();
    benchmark::DoNotOptimize(stream.GetSize());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StraightPropertyWrites)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
