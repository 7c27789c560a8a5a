// A level of many objects made from the sample solution's templates: creating
// them, looking their ids up, deleting them all, and writing the game's level
// stream beside a loop that writes the same property values straight into a
// memory stream. Each case reports its time per object, which should stay
// flat from 10,000 to 100,000 objects; the level stream should stay within
// twice the straight loop.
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
#include "sampleLevelSetUp.h"
#include "platform/files.h"

namespace {

// Objects per group: levels keep their objects in groups rather than all
// under the root.
constexpr int kGroupSize = 100;

// The editor's managers with the sample templates loaded, made once for the
// benchmarks of this file.
struct SEditor : lanthorn::bench::SSampleLevelSetUp {

  // A new level of count objects in groups under the root (or all directly
  // under the root when not grouped); returns the groups.
  std::vector<CLevelObject*> Fill(int count, bool grouped = true) {
    level->ClearLevel();
    CLevelObject* root = level->CreateRoot();
    std::vector<CLevelObject*> groups;
    for (int i = 0; i < count; ++i) {
      if (grouped && i % kGroupSize == 0) groups.push_back(level->CreateObject(root));
      level->CreateObject(grouped ? groups.back() : root, templates[i % templates.size()]);
    }
    return groups;
  }

};

SEditor& Editor() { return lanthorn::bench::KeptSetUp<SEditor>(); }

void PerObject(benchmark::State& state, int64_t count) {
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["per_object"] =
      benchmark::Counter(static_cast<double>(count),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CreateObjects(benchmark::State& state) {
  SEditor& editor = Editor();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(editor.Fill(count));
    state.PauseTiming();
    editor.level->ClearLevel();
    state.ResumeTiming();
  }
  PerObject(state, count);
}

void BM_LookUpIds(benchmark::State& state) {
  SEditor& editor = Editor();
  const int count = static_cast<int>(state.range(0));
  editor.Fill(count);
  const int first = 1000;
  const int last = editor.level->GetNextObjectId();
  for (auto _ : state) {
    for (int id = first; id < last; ++id) benchmark::DoNotOptimize(editor.level->GetObjectById(id));
  }
  editor.level->ClearLevel();
  PerObject(state, count);
}

void BM_DeleteObjects(benchmark::State& state) {
  SEditor& editor = Editor();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<CLevelObject*> groups = editor.Fill(count);
    state.ResumeTiming();
    // Each group goes with its whole subtree.
    for (CLevelObject* group : groups) editor.level->DeleteObject(group);
  }
  PerObject(state, count);
}

// A level without groups, cleared at once: the root's one long child list.
void BM_ClearFlatLevel(benchmark::State& state) {
  SEditor& editor = Editor();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    editor.Fill(count, false);
    state.ResumeTiming();
    editor.level->ClearLevel();
  }
  PerObject(state, count);
}

// The sample level without the templates whose objects write files of their
// own (EXPORT_TO); answers the objects that have a template.
std::vector<CLevelObject*> FillForExport(SEditor& editor, int count) {
  const std::vector<CGameObjectTemplate*> all = editor.templates;
  std::erase_if(editor.templates, [](const CGameObjectTemplate* t) { return t->IsExportTo(); });
  editor.Fill(count);
  editor.templates = all;
  std::vector<CLevelObject*> objects;
  editor.level->GetAllObjects(objects, nullptr);
  std::erase_if(objects, [](const CLevelObject* object) { return object->GetTemplate() == nullptr; });
  return objects;
}

void BM_ExportToStream(benchmark::State& state) {
  SEditor& editor = Editor();
  const int count = static_cast<int>(state.range(0));
  FillForExport(editor, count);
  for (auto _ : state) {
    CMemoryStream stream(1024);
    stream.BeginStringTable(false);
    benchmark::DoNotOptimize(editor.level->ExportToStream(stream, nullptr));
    stream.EndStringTable();
  }
  editor.level->ClearLevel();
  PerObject(state, count);
}

// The same values without the walk, the passes and the checks.
void BM_StraightPropertyWrites(benchmark::State& state) {
  SEditor& editor = Editor();
  const int count = static_cast<int>(state.range(0));
  const std::vector<CLevelObject*> objects = FillForExport(editor, count);
  for (auto _ : state) {
    CMemoryStream stream(1024);
    stream.BeginStringTable(false);
    for (CLevelObject* object : objects) {
      CGameObjectTemplate* copy = object->GetTemplate();
      if (copy->IsDontExport()) continue;
      stream.WriteInt(copy->GetId());
      for (CBaseProperty* property : copy->GetProperties())
        if (!property->IsDontExport()) property->ExportValue(stream, copy, copy->GetParent());
    }
    stream.EndStringTable();
  }
  editor.level->ClearLevel();
  PerObject(state, count);
}

}  // namespace

BENCHMARK(BM_ExportToStream)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StraightPropertyWrites)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateObjects)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUpIds)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteObjects)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearFlatLevel)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
