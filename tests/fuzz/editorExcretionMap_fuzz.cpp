// libFuzzer target for the scene layout tool's object excretion map reader:
// any document is read as the map of a small level (two groups under the
// root with children, a plain object with a child, a nested group) and
// the removals it asks for are carried out; nothing may crash, and no
// object outside the groups directly under the root may go.
//   build-fuzz/tests/fuzz/editorExcretionMap_fuzz -dict=$PWD/tests/fuzz/editorExcretionMap.dict corpus
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/SceneLayoutWindow.h"
#include "UndoRedo/UndoManager.h"
#include "platform/directory.h"
#include "platform/files.h"

namespace {

struct SExcretionMapWorld {
  CLogManager log;
  CEditorProperties settings;
  CGameObjectsManager objects;
  CUndoManager undo{1u << 12};
  CSelectionManager selection;
  CCollisionManager collisions;
  CLevelManager level;
  CGameObjectTemplate* crate = nullptr;
  std::string folder;
  std::string path;
  // Objects outside every group directly under the root: they must stay.
  std::vector<int> bystanders;
  // A nested group's child and that nested group: the child is never named
  // alone (it is no child of a group under the root), so it goes only with
  // its nested group.
  std::vector<std::pair<int, int>> nested;

  SExcretionMapWorld() {
    log.EnableConsole(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 1999;
    crate = new CGameObjectTemplate("Crate", "ALLOW_CHILDREN");
    objects.AddTemplate(crate);
    folder = platform::files::GetTempFolder() + "/lanthorn-excretion-fuzz-" + std::to_string(getpid());
    platform::files::MakeDirectories(folder);
    path = folder + "/dock_Excretion.xml";
  }
  ~SExcretionMapWorld() {
    platform::files::RemoveFile(path);
    platform::files::RemoveDirectory(folder);
  }

  // The level afresh: ids 1000.. in creation order.
  void Build() {
    level.ClearLevel();
    bystanders.clear();
    nested.clear();
    CLevelObject* root = level.CreateRoot();
    for (int g = 0; g < 2; ++g) {
      CLevelObject* group = level.CreateObject(root);
      for (int i = 0; i < 3; ++i) level.CreateObject(group, crate);
      CLevelObject* inner = level.CreateObject(group);
      nested.emplace_back(level.CreateObject(inner, crate)->GetId(), inner->GetId());
    }
    CLevelObject* plain = level.CreateObject(root, crate);
    bystanders.push_back(plain->GetId());
    bystanders.push_back(level.CreateObject(plain, crate)->GetId());
    bystanders.push_back(root->GetId());
  }
};

SExcretionMapWorld* sWorld = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sWorld = new SExcretionMapWorld();
  // The templates live in their class's pool, which gives its memory back at
  // exit without destroying what is in it: the world goes first (handlers
  // registered later run earlier), and the leak check comes after both.
  std::atexit([] {
    delete sWorld;
    sWorld = nullptr;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SExcretionMapWorld& world = *sWorld;
  world.Build();
  // Written plainly: the saving path's flush to disk would make every run
  // wait for the disk.
  std::FILE* file = std::fopen(world.path.c_str(), "wb");
  if (file == nullptr) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return 0;
  ObjectExcretionMap map;
  SceneLayoutWindow::LoadExcretionMap(&world.level, wxString::FromUTF8(world.path), map);
  if (world.level.GetRoot() == nullptr) std::abort();
  for (int id : world.bystanders)
    if (world.level.GetObjectById(id) == nullptr) std::abort();
  for (const auto& [child, inner] : world.nested)
    if (world.level.GetObjectById(child) == nullptr && world.level.GetObjectById(inner) != nullptr) std::abort();
  return 0;
}
