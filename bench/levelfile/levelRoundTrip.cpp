// One pass over a level file in a process of its own, headless (no render
// device, as an export run without a display has none), for the level-open
// benchmark to time in fresh processes:
//   levelfile_roundtrip editor  LEVEL   the editor's load, then its save
//   levelfile_roundtrip load    LEVEL   the editor's load alone
//   levelfile_roundtrip pugixml LEVEL   pugixml's load_file, then save_file
//                                       (beside the level, ".copy")
// The level's solution is opened by the load, as the editor opens it; the
// built-in components file is read from the folder above the level's
// folder (a copy of the sample keeps it there). The exit status is 0 when
// the pass succeeded.
#include <cstdio>
#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "GameObjects/GameObjectsManager.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Solution/Solution.h"
#include "UndoRedo/UndoManager.h"

namespace {

int EditorPass(const std::string& file, bool save) {
  CLogManager log;
  CEditorProperties settings;
  settings.SetBackupOnSave(false);
  settings.GetConfiguredIdMin() = 1000;
  settings.GetConfiguredIdMax() = 999999;
  CGameObjectsManager objects;
  SLibraryFiles files;
  const wxFileName level(wxString::FromUTF8(file));
  wxFileName builtin = wxFileName::DirName(level.GetPath());
  builtin.RemoveLastDir();
  files.builtinFolder = builtin.GetPath();
  objects.SetLibraryFiles(files);
  CUndoManager undo(1u << 12);
  CSelectionManager selection;
  CCollisionManager collisions;
  CSolution solution;
  CLevelManager manager;
  manager.SetLevelPath(wxString::FromUTF8(file));
  settings.SetWorkingDirectory(manager.GetLevelPath());
  if (!manager.Load(false)) {
    std::fprintf(stderr, "the level did not load\n");
    return 1;
  }
  if (save) manager.Save(false);
  return 0;
}

int PugixmlPass(const std::string& file) {
  pugi::xml_document document;
  if (!document.load_file(file.c_str())) {
    std::fprintf(stderr, "pugixml did not parse the level\n");
    return 1;
  }
  return document.save_file((file + ".copy").c_str(), "\t") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: levelfile_roundtrip editor|load|pugixml LEVEL\n");
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "pugixml") return PugixmlPass(argv[2]);
  if (mode == "editor" || mode == "load") return EditorPass(argv[2], mode == "editor");
  std::fprintf(stderr, "usage: levelfile_roundtrip editor|load|pugixml LEVEL\n");
  return 2;
}
