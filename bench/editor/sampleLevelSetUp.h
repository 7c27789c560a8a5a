// The editor's managers with the sample solution's templates loaded and an
// empty level manager: the set-up of the benchmarks that build levels of
// many objects.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "benchSetUp.h"
#include "platform/files.h"

namespace lanthorn::bench {

// The sample solution's folder: found above the executable (build folders
// live in the source tree) or above this source file.
inline std::filesystem::path FindSampleFolder() {
  namespace fs = std::filesystem;
  for (fs::path start :
       {fs::path(platform::files::GetExecutableFolder()), fs::absolute(__FILE__).parent_path()}) {
    for (fs::path folder = start; !folder.empty() && folder != folder.root_path();
         folder = folder.parent_path())
      if (fs::exists(folder / "samples" / "harbour.lvs")) return folder / "samples";
  }
  return {};
}

struct SSampleLevelSetUp : SBenchSetUp {
  SSampleLevelSetUp() {
    log.EnableConsole(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 100000000;
    const std::filesystem::path samples = FindSampleFolder();
    SLibraryFiles files;
    files.solutionFolder = wxString::FromUTF8(samples.string());
    files.builtinFolder = files.solutionFolder;
    files.componentsFiles.push_back("libraries/harbour_components.xml");
    files.templatesFiles.push_back("libraries/harbour_objects.xml");
    objects.SetLibraryFiles(files);
    objects.LoadComponents();
    objects.ResetTemplateIds();
    objects.LoadObjectTemplates(0);
    objects.FinishTemplatesLoad();
    for (const char* name : {"Quay", "Crate", "Barrel", "CargoStack", "Guard", "Merchant", "Seagull",
                             "Lantern", "Lighthouse", "PatrolPoint", "Trigger", "FogHorn"})
      if (CGameObjectTemplate* found = objects.FindTemplate(name)) templates.push_back(found);
    if (templates.empty()) {
      std::fprintf(stderr, "editor_bench: the sample templates were not found\n");
      std::exit(1);
    }
    level = std::make_unique<CLevelManager>();
  }

  CLogManager log;
  CEditorProperties settings;
  CSelectionManager selection;
  CCollisionManager collisions;
  CGameObjectsManager objects;
  std::vector<CGameObjectTemplate*> templates;
  std::unique_ptr<CLevelManager> level;
};

}  // namespace lanthorn::bench
