// The singletons a level object reaches (log, settings with the id range
// 1000..1999, game-objects library, undo, selection, collisions, level) and
// small library templates made in memory.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "GameObjects/TemplatesLibrary.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "UndoRedo/UndoManager.h"
#include "scopedCustomFolders.h"
#include "testSupport.h"

namespace lanthorn::test {

// What a library template carries besides its name and flags.
enum ETemplateParts : unsigned {
  PARTS_NONE = 0,
  PARTS_TRANSFORM = 1,  // Position, Rotation, Scale mirrored into the template
  PARTS_COLLISION = 2,  // a SYNC_COLLISION file property
  PARTS_GROUP = 4,      // a SYNC_GROUP parent-id property
  PARTS_ID = 8,         // a SYNC_ID property
};

class LevelObjectFixture : public testing::Test {
 protected:
  LevelObjectFixture() : mUndo(1u << 16) {
    mLog.EnableConsole(false);
    mSettings.GetConfiguredIdMin() = 1000;
    mSettings.GetConfiguredIdMax() = 1999;
    // A main window built over these settings listens on any free port: GUI
    // tests run side by side, and beside editors started by hand, which
    // listen on the default port.
    mSettings.SetLiveLinkPort(0);
    CGameObjectTemplate::ResetIdCounter();
    // The layout of the last library read lives for the process, and a main
    // window fills its templates tree from it: a library an earlier test
    // loaded (a sample level's) would show in this test's tree.
    GetTemplatesLayout().Reset();
    mLevel.ClearLevel();  // the level's ids restart in the range set above
    CLevelObject::SetDisplayNameFirst(false);
  }
  ~LevelObjectFixture() override { CLevelObject::SetDisplayNameFirst(false); }

  static CBaseProperty* Make(const char* name, const char* type, const char* value, const char* flags) {
    return CreateProperty(name, type, value, flags, "", "", "");
  }

  // A library template added to the game-objects manager.
  CGameObjectTemplate* AddTemplate(const char* name, const char* flags, unsigned parts) {
    auto* tmpl = new CGameObjectTemplate(name, flags);
    if (parts & PARTS_ID) tmpl->AddProperty(Make("Id", "int", "0", "SYNC_ID"));
    if (parts & PARTS_TRANSFORM) {
      tmpl->AddProperty(Make("Position", "vector3d", "0, 0, 0", "SYNC_POSITION"));
      tmpl->AddProperty(Make("Rotation", "vector3d", "0, 0, 0", "SYNC_ROTATION"));
      tmpl->AddProperty(Make("Scale", "vector3d", "1, 1, 1", "SYNC_SCALE"));
    }
    if (parts & PARTS_COLLISION) tmpl->AddProperty(Make("Collision", "string", "", "SYNC_COLLISION"));
    if (parts & PARTS_GROUP) tmpl->AddProperty(Make("Group", "int", "-1", "SYNC_GROUP"));
    mObjects.AddTemplate(tmpl);
    return tmpl;
  }

  bool Logged(int kind, const wxString& text) const {
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == kind && entry->m_text == text) return true;
    return false;
  }
  // Every log line, one a line, for failure messages.
  std::string Entries() const {
    std::string all;
    for (const SLogEntry* entry : mLog.GetEntries()) all += entry->m_text.utf8_string() + "\n";
    return all;
  }
  int Count(int kind, const wxString& text) const {
    int n = 0;
    for (const SLogEntry* entry : mLog.GetEntries()) n += entry->m_kind == kind && entry->m_text == text ? 1 : 0;
    return n;
  }
  size_t ErrorCount() const { return static_cast<size_t>(CountLogEntries(mLog, SLogEntry::KIND_ERROR)); }
  // The error lines of the log, one a line: what the console shows in red.
  std::string ErrorEntries() const {
    std::string errors;
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == SLogEntry::KIND_ERROR) errors += entry->m_text.utf8_string() + "\n";
    return errors;
  }

  // Made first and ended last: after the fixtures' solutions.
  ScopedCustomFolders mCustomFolders;
  CLogManager mLog;
  CEditorProperties mSettings;
  CGameObjectsManager mObjects;
  CUndoManager mUndo;
  CSelectionManager mSelection;
  CCollisionManager mCollisions;
  CLevelManager mLevel;
};

// The same singletons as a plain member, for window fixtures built on
// another base.
struct SLevelWorld : LevelObjectFixture {
  void TestBody() override {}
  using LevelObjectFixture::Entries;
  using LevelObjectFixture::ErrorEntries;
  using LevelObjectFixture::Logged;
  using LevelObjectFixture::mLevel;
  using LevelObjectFixture::mObjects;
  using LevelObjectFixture::mSettings;
};

}  // namespace lanthorn::test
