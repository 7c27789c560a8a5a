// What the animation-selector benchmarks share: the editor's managers a
// library needs, with the components of the animation-selector tests loaded
// (in template mode or not) and an empty layout of templates.
#pragma once

#include <pugixml.hpp>

#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/TemplatesLibrary.h"
#include "LevelManager/Animation/AnimEventManager.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "benchSetUp.h"
#include "tbx/io/fs.h"
#include "tests/aslComponents.h"

namespace lanthorn::bench {

struct SAslBenchManagers : SBenchSetUp {
  explicit SAslBenchManagers(bool templateMode) {
    log.EnableConsole(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 100000000;
    GetTemplatesLayout().Reset();
    pugi::xml_document document;
    document.load_string(lanthorn::test::asl::AslComponents(templateMode).c_str());
    objects.LoadComponentsLibrary(document);
  }

  tbx::Fs fs;
  CLogManager log;
  CEditorProperties settings;
  CGameObjectsManager objects;
  CSelectionManager selection;
  CCollisionManager collisions;
  CLevelManager level;
  CAnimEventManager events;
};

}  // namespace lanthorn::bench
