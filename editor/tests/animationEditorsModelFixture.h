// The engine and editor services the animation-set and animation-tree
// models reach: the editor scene's engine device and collada factory, the
// resource-file and animation-streaming managers, the log, the library of
// templates and the level singletons a level object needs; files written to
// a folder of the test's own.
#pragma once

#include <filesystem>
#include <string>

#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Animation/AnimEventManager.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "UndoRedo/UndoManager.h"
#include "animationEditorsFixtures.h"
#include "editorSceneFixture.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/io/CTbxFileSystem.h"
#include "testSupport.h"

namespace lanthorn::test::anim_editors {

inline std::vector<std::string> Texts(const std::vector<wxString>& list) {
  std::vector<std::string> texts;
  for (const wxString& text : list) texts.push_back(text.utf8_string());
  return texts;
}

// The library and the clip an animator set plays; (-1, -1) for another
// animator or none.
inline std::pair<int, int> Playing(orvane::scene::ISceneNodeAnimator* animator) {
  auto* set = dynamic_cast<orvane::collada::CSceneNodeAnimatorSet*>(animator);
  if (set == nullptr) return {-1, -1};
  return {set->getCurrentClip(), set->getTimelineController()->getClip()};
}

// The services alone, for a set-up outside a test (the benchmarks').
class CAnimationModelServices : public CEditorScene {
 public:
  CAnimationModelServices() : m_undo(1u << 16) {
    m_log.EnableConsole(false);
    m_settings.GetConfiguredIdMin() = 1000;
    m_settings.GetConfiguredIdMax() = 1999;
    m_level.ClearLevel();
    m_files = new orvane::collada::CResFileManager(m_fileSystem);
    m_streaming = new orvane::collada::CColladaAnimationStreamingManager;
  }
  ~CAnimationModelServices() {
    m_objectsHeld.clear();
    if (m_files) m_files->unloadAll();
  }

  // The file below the test's folder (folders made as needed).
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = m_dir.path() / name;
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(bdae::WriteFile(path.string(), bytes));
    return path.string();
  }
  std::string PathOf(const std::string& name) const { return (m_dir.path() / name).string(); }

  // A level object of a template whose animation file (and mesh) are these.
  CLevelObject* ObjectWithFiles(const char* name, const char* animFile, const char* mesh = nullptr) {
    auto* tmpl = new CGameObjectTemplate(name, "");
    if (mesh) tmpl->AddProperty(CreateProperty("Mesh", "string", mesh, "SYNC_MESHFILE", "", "", ""));
    if (animFile) tmpl->AddProperty(CreateProperty("AnimFile", "string", animFile, "SYNC_ANIMFILE", "", "", ""));
    m_objects.AddTemplate(tmpl);
    m_objectsHeld.emplace_back(new CLevelObject(1000 + static_cast<int>(m_objectsHeld.size()), tmpl, false, nullptr));
    return m_objectsHeld.back().get();
  }

  bool Logged(int kind, const wxString& text) const {
    for (const SLogEntry* entry : m_log.GetEntries())
      if (entry->m_kind == kind && entry->m_text == text) return true;
    return false;
  }

  ScopedTempDir m_dir{"lanthorn-animation-models"};
  CLogManager m_log;
  CEditorProperties m_settings;
  CGameObjectsManager m_objects;
  CUndoManager m_undo;
  CSelectionManager m_selection;
  CCollisionManager m_collisions;
  CLevelManager m_level;
  CAnimEventManager m_events;
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> m_fileSystem{new orvane::io::CTbxFileSystem()};
  boost::intrusive_ptr<orvane::collada::CResFileManager> m_files;
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> m_streaming;
  std::vector<boost::intrusive_ptr<CLevelObject>> m_objectsHeld;
};

class CAnimationModelFixture : public ::testing::Test, public CAnimationModelServices {};

}  // namespace lanthorn::test::anim_editors
