// Level files: loading a generated level and saving it again, against pugixml
// parsing and printing the same file in the same run (the reader's and the
// writer's own work is the difference), at 10,000 and 100,000 objects (time
// per object should stay flat).
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "Components/BaseProperty.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Solution/Solution.h"
#include "UndoRedo/UndoManager.h"
#include "platform/files.h"

namespace {

CBaseProperty* Prop(const char* name, const char* type, const char* value, const char* flags,
                    const char* component) {
  CBaseProperty* property = CreateProperty(name, type, value, flags, "", "", "");
  property->SetComponentName(component);
  return property;
}

struct SLevelWorld {
  CLogManager log;
  CEditorProperties settings;
  CGameObjectsManager objects;
  CUndoManager undo{1u << 12};
  CSelectionManager selection;
  CCollisionManager collisions;
  CSolution solution;
  CLevelManager level;

  SLevelWorld() {
    log.EnableConsole(false);
    settings.SetBackupOnSave(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 999999;
    auto* crate = new CGameObjectTemplate("Crate", "");
    crate->AddProperty(Prop("Id", "int", "0", "SYNC_ID", ""));
    crate->AddProperty(Prop("Position", "vector3d", "0, 0, 0", "", "Base"));
    crate->AddProperty(Prop("Label", "string", "", "", "Base"));
    crate->AddProperty(Prop("Weight", "float", "1", "", "Cargo"));
    crate->AddProperty(Prop("Count", "int", "1", "", "Cargo"));
    objects.AddTemplate(crate);
  }
};

SLevelWorld& World() {
  static SLevelWorld* world = new SLevelWorld();
  return *world;
}

// A level of `count` crates in groups of 100, written by the editor.
std::string MakeLevel(int count) {
  SLevelWorld& world = World();
  const std::string file = platform::files::GetTempFolder() + "/lanthorn-bench-" + std::to_string(count) + ".lv";
  world.level.ClearLevel();
  CLevelObject* group = nullptr;
  for (int i = 0; i < count; ++i) {
    if (i % 100 == 0) group = world.level.CreateObject(world.level.CreateRoot());
    CLevelObject* crate = world.level.CreateObject(group, world.objects.FindTemplate("Crate"));
    crate->GetTemplate()->FindProperty("Label", "Base")->SetValueString(wxString::Format("crate %d", i % 1000));
    crate->GetTemplate()->FindProperty("Position", "Base")->SetValueString(wxString::Format("%d, 0, %d", i, -i));
  }
  world.level.SetLevelPath(wxString::FromUTF8(file));
  world.level.Save(false);
  return file;
}

void BM_LevelLoadThenAutosave(benchmark::State& state) {
  const std::string file = MakeLevel(static_cast<int>(state.range(0)));
  SLevelWorld& world = World();
  for (auto _ : state) {
    world.level.SetLevelPath(wxString::FromUTF8(file));
    if (!world.level.Load(false)) state.SkipWithError("the level did not load");
    world.level.Save(true);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// pugixml's printing with the level file's format, replacing the file.
void PrintInto(const pugi::xml_document& document, const std::string& file) {
  struct SWriter : pugi::xml_writer {
    std::string bytes;
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
  } writer;
  document.save(writer, "\t", pugi::format_indent, pugi::encoding_utf8);
  platform::files::ReplaceFile(file, writer.bytes.data(), writer.bytes.size());
}

// The save alone (of the level just made), against pugixml printing and
// writing the parsed file below.
void BM_LevelAutosave(benchmark::State& state) {
  MakeLevel(static_cast<int>(state.range(0)));
  SLevelWorld& world = World();
  for (auto _ : state) world.level.Save(true);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PugixmlPrint(benchmark::State& state) {
  const std::string file = MakeLevel(static_cast<int>(state.range(0)));
  const std::string copy = file + ".copy";
  pugi::xml_document document;
  if (!document.load_file(file.c_str())) state.SkipWithError("pugixml did not parse the level");
  for (auto _ : state) {
    PrintInto(document, copy);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same bytes through pugixml alone: parse the file, print the document
// with the level file's format and replace a file with it.
void BM_PugixmlParseThenPrint(benchmark::State& state) {
  const std::string file = MakeLevel(static_cast<int>(state.range(0)));
  const std::string copy = file + ".copy";
  for (auto _ : state) {
    pugi::xml_document document;
    if (!document.load_file(file.c_str())) state.SkipWithError("pugixml did not parse the level");
    PrintInto(document, copy);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_LevelLoadThenAutosave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParseThenPrint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelAutosave)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlPrint)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
