// Level files: loading a generated level and saving it again, against pugixml
// parsing and printing the same file in the same run (the reader's and the
// writer's own work is the difference), at 1,000, 10,000 and 100,000 objects (time
// per object should stay flat); and a level holding elements the reader does
// not know, which it keeps and writes back, at 10,000 and 40,000 of them of
// each kind (time per element should stay flat too); and the save of a
// level whose 20 users each own a box of 5,000 crates written into their
// fragment files, against the same boxes kept inline (aim: at most 1.3x;
// the version-control add of the new files happens before the timing).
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
    AddTemplates();
  }

  // Opening a solution loads its libraries in place of these: they are
  // made again then.
  void AddTemplates() {
    auto* crate = new CGameObjectTemplate("Crate", "");
    crate->AddProperty(Prop("Id", "int", "0", "SYNC_ID", ""));
    crate->AddProperty(Prop("Position", "vector3d", "0, 0, 0", "", "Base"));
    crate->AddProperty(Prop("Label", "string", "", "", "Base"));
    crate->AddProperty(Prop("Weight", "float", "1", "", "Cargo"));
    crate->AddProperty(Prop("Count", "int", "1", "", "Cargo"));
    objects.AddTemplate(crate);
    auto* box = new CGameObjectTemplate("Box", "ALLOW_CHILDREN");
    box->AddProperty(Prop("Id", "int", "0", "SYNC_ID", ""));
    objects.AddTemplate(box);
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
  size_t written = 0;
  wxString failure;
  CLevelManager::WriteLevelDocument(document, wxString::FromUTF8(file), written, failure);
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

// A level of one crate beside `count` unknown elements, each with its own
// attribute, in the object list, and `count` alike and `count` each of its
// own kind in the crate's content: all kept by the load, all written back.
std::string MakeLevelWithUnknownElements(int count) {
  std::string text =
      "<?xml version=\"1.0\"?>\n<level>\n\t<version value=\"1.0\" />\n\t<solution name=\"\" />\n"
      "\t<plugins />\n\t<objects>\n";
  for (int i = 0; i < count; ++i) text += "\t\t<stray n=\"" + std::to_string(i) + "\" />\n";
  text += "\t\t<object name=\"Crate\" editorname=\"crate\" layer=\"0\">\n\t\t\t<p name=\"Id\" value=\"1000\" />\n";
  for (int i = 0; i < count; ++i) text += "\t\t\t<legacy />\n";
  text += "\t\t\t<component name=\"Cargo\">\n\t\t\t\t<p name=\"Weight\" value=\"1.000\" />\n";
  for (int i = 0; i < count; ++i) text += "\t\t\t\t<extra n=\"" + std::to_string(i) + "\" />\n";
  text += "\t\t\t</component>\n\t\t</object>\n\t</objects>\n</level>\n";
  const std::string file =
      platform::files::GetTempFolder() + "/lanthorn-bench-unknown-" + std::to_string(count) + ".lv";
  if (!platform::files::ReplaceFile(file, text.data(), text.size())) return std::string();
  return file;
}

void BM_LevelWithUnknownElementsLoadThenAutosave(benchmark::State& state) {
  const std::string file = MakeLevelWithUnknownElements(static_cast<int>(state.range(0)));
  if (file.empty()) state.SkipWithError("the level could not be written");
  SLevelWorld& world = World();
  for (auto _ : state) {
    world.level.SetLevelPath(wxString::FromUTF8(file));
    if (!world.level.Load(false)) state.SkipWithError("the level did not load");
    world.level.Save(true);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}

constexpr int kUsers = 20;
constexpr int kCratesPerUser = 5000;

// The level of 20 boxes of crates, each box owned by its user (or, without
// fragments, by "NONE"), saved once.
void MakeUsersLevel(bool fragments) {
  SLevelWorld& world = World();
  const std::string folder = platform::files::GetTempFolder() + "/lanthorn-bench-fragments";
  platform::files::MakeDirectories(folder);
  std::string users = "<solution><users>";
  for (int u = 1; u <= kUsers; ++u) users += "<user name=\"user" + std::to_string(u) + "\"/>";
  users += "</users></solution>";
  const std::string solutionFile = folder + "/bench.lvs";
  FILE* out = std::fopen(solutionFile.c_str(), "wb");
  if (out == nullptr) return;
  std::fwrite(users.data(), 1, users.size(), out);
  std::fclose(out);
  world.solution.Open(wxString::FromUTF8(solutionFile));
  if (world.objects.FindTemplate("Box") == nullptr) world.AddTemplates();
  world.level.ClearLevel();
  for (int u = 1; u <= kUsers; ++u) {
    CLevelObject* box = world.level.CreateObject(world.level.CreateRoot(), world.objects.FindTemplate("Box"));
    if (box->GetUserProperty() != nullptr)
      box->GetUserProperty()->SetValueString(fragments ? wxString::Format("user%d", u) : wxString("NONE"));
    for (int i = 0; i < kCratesPerUser; ++i) {
      CLevelObject* crate = world.level.CreateObject(box, world.objects.FindTemplate("Crate"));
      crate->GetTemplate()->FindProperty("Label", "Base")->SetValueString(wxString::Format("crate %d", i % 1000));
      crate->GetTemplate()->FindProperty("Position", "Base")->SetValueString(wxString::Format("%d, 0, %d", i, -i));
    }
  }
  world.level.SetLevelPath(wxString::FromUTF8(folder + "/users.lv"));
  world.level.Save(false);
}

// Arg 1: fragment files; 0: the same objects inline.
void BM_LevelSaveOfUsersObjects(benchmark::State& state) {
  const bool fragments = state.range(0) != 0;
  MakeUsersLevel(fragments);
  SLevelWorld& world = World();
  for (auto _ : state)
    if (!world.level.Save(false)) state.SkipWithError("the level was not saved");
  state.SetItemsProcessed(state.iterations() * kUsers * kCratesPerUser);
}

BENCHMARK(BM_LevelLoadThenAutosave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParseThenPrint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelAutosave)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlPrint)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelSaveOfUsersObjects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelWithUnknownElementsLoadThenAutosave)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
