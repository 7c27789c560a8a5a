// libFuzzer target for the level file reader: any document is written as a
// level file and loaded (solution, plug-in list, object tree, properties,
// scripts, arrays and curves of a few templates made here), then saved back;
// nothing may crash, read past the data or exhaust the stack.
//   build-fuzz/tests/fuzz/editorLevelFile_fuzz -dict=tests/fuzz/editorLevelFile.dict corpus
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "GameObjects/ComponentTemplate.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Solution/Solution.h"
#include "UndoRedo/UndoManager.h"
#include "platform/files.h"
#include "tbx/core/assert.h"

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
  // The component and the array element definition that the crate uses; the
  // libraries' loaders give theirs to the manager, these are made here and
  // go after the templates that refer to them.
  std::unique_ptr<CComponentTemplate> shared;
  std::unique_ptr<CPropertiesContainer> stop;
  CGameObjectsManager objects;
  CUndoManager undo{1u << 12};
  CSelectionManager selection;
  CCollisionManager collisions;
  CSolution solution;
  CLevelManager level;
  std::string file;

  SLevelWorld() {
    log.EnableConsole(false);
    settings.SetBackupOnSave(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 1999;
    auto* world = new CGameObjectTemplate("World", "IS_ROOT");
    world->AddProperty(Prop("Title", "string", "", "", "Settings"));
    objects.AddTemplate(world);
    objects.SetRootTemplate(world);
    auto* group = new CGameObjectTemplate("GroupObjects", "ALLOW_CHILDREN");
    group->AddProperty(Prop("Id", "int", "0", "SYNC_ID", ""));
    group->AddProperty(Prop("Export", "bool", "false", "", "BuiltinGroup"));
    objects.AddTemplate(group);
    shared = std::make_unique<CComponentTemplate>("Shared", false);
    stop = std::make_unique<CPropertiesContainer>("RouteStop");
    stop->AddProperty(CreateProperty("Stop", "string", "", "", "", "", ""));
    stop->AddProperty(CreateProperty("Wait", "int", "0", "", "", "", ""));
    auto* crate = new CGameObjectTemplate("Crate", "ALLOW_CHILDREN, NAV_MESH, NAV_SPACE, TERRAIN");
    crate->AddProperty(Prop("Id", "int", "0", "SYNC_ID", ""));
    crate->AddProperty(Prop("Weight", "float", "1", "", "A"));
    crate->AddProperty(Prop("Gravity", "float", "9.8", "", "Shared"));
    crate->AddComponentEntry(shared.get());
    crate->MarkComponentGlobal(shared->GetId(), true);
    crate->AddProperty(Prop("Events", "script", "", "", "Logic"));
    CBaseProperty* route = Prop("Route", "array", "0", "", "Logic");
    route->SetElementTemplate(stop.get());
    crate->AddProperty(route);
    CBaseProperty* nested = Prop("Nested", "array", "0", "", "Logic");
    nested->SetElementTemplate(stop.get());
    crate->AddProperty(nested);
    crate->AddProperty(Prop("Fade", "curve", "", "", "Logic"));
    objects.AddTemplate(crate);
    objects.AddTemplate(new CGameObjectTemplate("Buoy", ""));
    file = platform::files::GetTempFolder() + "/lanthorn-level-fuzz-" + std::to_string(getpid()) + ".lv";
  }
};

}  // namespace

// Made once before the first input, so that what it allocates is not taken
// for a leak of one input.
SLevelWorld* world = nullptr;
// A level's load works in the level's folder, as the editor does; libFuzzer
// reads and writes the corpus and the crash files by the paths it was given,
// relative ones from the folder it started in, so every input ends there.
std::string startFolder;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  startFolder = platform::files::GetCurrentDirectory();
  world = new SLevelWorld();
  // The templates live in their class's pool, which gives its memory back at
  // exit without destroying what is in it: the world goes first (handlers
  // registered later run earlier), and the leak check comes after both.
  std::atexit([] {
    delete world;
    world = nullptr;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!platform::files::ReplaceFile(world->file, data, size)) return 0;
  world->level.SetLevelPath(wxString::FromUTF8(world->file));
  if (world->level.Load(false)) world->level.Save(true);
  platform::files::SetCurrentDirectory(startFolder);
  world->log.Clear();
  return 0;
}
