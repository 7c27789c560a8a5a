// libFuzzer target for the level information file reader: any document is
// written as the ".lvi" beside a small level (a group, crates that allow
// children, buoys that do not) and read as after an interactive load, then
// its object count and level state are read; nothing may crash, read past
// the data, exhaust the stack or leave a camera value that is not finite.
//   build-fuzz/tests/fuzz/editorLevelInfo_fuzz -dict=$PWD/tests/fuzz/editorLevelInfo.dict corpus
// (an absolute dictionary path: the level's folder becomes the working directory)
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "UndoRedo/UndoManager.h"
#include "platform/files.h"
#include "tbx/core/assert.h"

namespace {

struct SLevelInfoWorld {
  CLogManager log;
  CEditorProperties settings;
  CGameObjectsManager objects;
  CUndoManager undo{1u << 12};
  CSelectionManager selection;
  CCollisionManager collisions;
  CLevelManager level;
  std::string folder;

  SLevelInfoWorld() {
    log.EnableConsole(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 1999;
    level.ClearLevel();  // the level's ids in the range set above
    auto* crate = new CGameObjectTemplate("Crate", "ALLOW_CHILDREN");
    objects.AddTemplate(crate);
    auto* buoy = new CGameObjectTemplate("Buoy", "");
    objects.AddTemplate(buoy);
    folder = platform::files::GetTempFolder() + "/lanthorn-levelinfo-fuzz-" + std::to_string(getpid());
    platform::files::MakeDirectories(folder);
    level.SetLevelPath(wxString::FromUTF8(folder + "/forest.lv"));
    CLevelObject* root = level.CreateRoot();
    CLevelObject* group = level.CreateObject(root);
    CLevelObject* first = level.CreateObject(group, crate);
    level.CreateObject(first, buoy);
    level.CreateObject(root, buoy);
    level.CreateObject(root, crate);
  }
};

}  // namespace

SLevelInfoWorld* world = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  // Naming the level makes its folder the working one, as in the editor;
  // libFuzzer reads and writes the corpus by the paths it was given,
  // relative ones from the folder it started in, so the process goes back.
  const std::string startFolder = platform::files::GetCurrentDirectory();
  world = new SLevelInfoWorld();
  platform::files::SetCurrentDirectory(startFolder);
  std::atexit([] {
    delete world;
    world = nullptr;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!platform::files::ReplaceFile(world->folder + "/forest.lvi", data, size)) return 0;
  world->level.LoadLevelInfo();
  world->level.LoadObjectCount();
  world->level.LoadLevelState();
  world->log.Clear();
  return 0;
}
