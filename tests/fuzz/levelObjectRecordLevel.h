// The small level that level-object records of the fuzz target and its seeds
// refer to: the managers a level object reaches and a root with three
// objects of a template with transform, collision, group and id properties.
#pragma once

#include <vector>

#include "Components/BaseProperty.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "UndoRedo/UndoManager.h"
#include "tbx/core/assert.h"

namespace lanthorn::fuzz {

// Builds a ready level in its constructor: it quiets asserts and the log, sets the id range,
// clears the level, then fills one template and creates a small tree of objects from it. The
// managers are direct members, so they exist before the constructor body runs. The raw pointers
// are only for looking things up, and the struct has no destructor that deletes them.
struct SRecordLevel {
  SRecordLevel() : undo(1u << 16) {
    tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
    log.EnableConsole(false);
    // The range is in place before the first object is created below.
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 1999;
    level.ClearLevel();
    crate = new CGameObjectTemplate("Crate", "ALLOW_CHILDREN");
    auto add = [this](const char* name, const char* type, const char* value, const char* flags) {
      crate->AddProperty(CreateProperty(name, type, value, flags, "", "", ""));
    };
    // The template gets its whole property set before any object is made from it. Label is the one
    // property without a sync flag.
    add("Id", "int", "0", "SYNC_ID");
    add("Position", "vector3d", "0, 0, 0", "SYNC_POSITION");
    add("Rotation", "vector3d", "0, 0, 0", "SYNC_ROTATION");
    add("Scale", "vector3d", "1, 1, 1", "SYNC_SCALE");
    add("Collision", "string", "", "SYNC_COLLISION");
    add("Group", "int", "-1", "SYNC_GROUP");
    add("Label", "string", "crate", "");
    objects.AddTemplate(crate);
    root = level.CreateRoot();
    CLevelObject* parent = level.CreateObject(root, crate);
    members.push_back(parent);
    members.push_back(level.CreateObject(parent, crate));
    members.push_back(level.CreateObject(parent, crate));
  }

  // Members are destroyed in reverse order, so of the managers the level goes first and the log
  // last.
  CLogManager log;
  CEditorProperties settings;
  CGameObjectsManager objects;
  CUndoManager undo;
  CSelectionManager selection;
  CCollisionManager collisions;
  CLevelManager level;
  CGameObjectTemplate* crate = nullptr;
  CLevelObject* root = nullptr;
  // Index 0 is the crate under the root, 1 and 2 are its children; the root itself is not listed.
  std::vector<CLevelObject*> members;
};

}  // namespace lanthorn::fuzz
