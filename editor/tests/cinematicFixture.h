// A level with the singletons a cinematic reaches over the components of
// cinematicComponents.h, objects made from small templates, animation
// players with named clips, and window hooks that record what the manager
// asks of its window.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "CinematicEditor/CINED_Manager.h"
#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "GameObjects/TemplatesLibrary.h"
#include "LevelManager/Animation/AnimEventManager.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "UndoRedo/UndoManager.h"
#include "bdaeWriter.h"
#include "cinematicComponents.h"
#include "clipTableImage.h"
#include "editorSceneFixture.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "scopedCustomFolders.h"
#include "testSupport.h"

namespace lanthorn::test {

// Window hooks that record what the manager asks of its window.
struct SRecordingHooks : CCINED_WindowHooks {
  // These two count calls, so a test can tell one update from several.
  int speedSliderUpdates = 0;
  int lengthTextUpdates = 0;
  // Holds the last delay asked for; -1 means that none was asked for yet.
  int updateDelay = -1;
  // Set by the test to choose what IsTimelineBusy answers.
  bool busy = false;
  // The events in the order they were shown, repeats and nulls included. The pointers are not
  // owned and say nothing about whether the event still exists.
  std::vector<CPropertiesContainer*> shownEvents;
  std::vector<CBaseProperty*> refreshed;
  // Handed out as it is, so the manager gets null until a test sets a camera.
  CEditorCamera* camera = nullptr;
  bool IsTimelineBusy() override { return busy; }
  void UpdateSpeedSlider() override { ++speedSliderUpdates; }
  void UpdateLengthText() override { ++lengthTextUpdates; }
  void SetUpdateDelay(int milliseconds) override { updateDelay = milliseconds; }
  void ShowEvent(CPropertiesContainer* event, CLevelObject*) override { shownEvents.push_back(event); }
  void RefreshEventProperty(CBaseProperty* property) override { refreshed.push_back(property); }
  CEditorCamera* GetEditorCamera() override { return camera; }
};

// Brings up the singletons as members, so a test gets them fresh and they go away with it. Tests
// usually add templates, make objects from them, size and fill the track arrays, and then call
// Open.
class CinematicFixture : public CEditorSceneFixture {
 protected:
  // A derived fixture can pass its own XML, for instance one with a role left out.
  explicit CinematicFixture(const std::string& components = CinematicComponentsXml()) : m_undo(1u << 16) {
    m_log.EnableConsole(false);
    // The getters return references, so these assignments change the settings themselves. The
    // configured range is 1000 to 1999.
    m_settings.GetConfiguredIdMin() = 1000;
    m_settings.GetConfiguredIdMax() = 1999;
    // The counter and the layout are not members of the fixture and would carry over from the test
    // before, so they are reset before any template is made.
    CGameObjectTemplate::ResetIdCounter();
    GetTemplatesLayout().Reset();
    m_level.ClearLevel();
    // The resource-file manager is built over this file system, so the file system has to come
    // first.
    m_fileSystem = new orvane::io::CTbxFileSystem();
    m_files = new orvane::collada::CResFileManager(m_fileSystem);
    m_streaming = new orvane::collada::CColladaAnimationStreamingManager;
    pugi::xml_document document;
    // A constructor cannot use the ASSERT macros, which return from the function. Bad XML is
    // therefore recorded as a failure while the setup goes on.
    EXPECT_TRUE(document.load_string(components.c_str()));
    m_objects.LoadComponentsLibrary(document);
    // AddTemplate gives this path to the AnimFile property of animated templates, so the file is
    // written before any test body runs.
    m_animationFile = (m_dir.path() / "anims.bdae").string();
    EXPECT_TRUE(bdae::WriteFile(m_animationFile, BoxDocument()));
  }
  // The body runs while the members still exist. The manager goes first because it was given an
  // object of the level, then the level's objects, and then the files.
  ~CinematicFixture() override {
    CCINED_Manager::DestroySingleton();
    m_level.ClearLevel();
    if (m_files) m_files->unloadAll();
  }

  // The smallest document the tests need: a visual scene with a single node, and the scene
  // instance that refers to it by its id. It holds no clips; those come from Animate.
  static std::string BoxDocument() {
    namespace format = bdae::format;
    bdae::DocumentWriter doc;
    const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
    doc.node(doc.visualScene(scenes, "scene", 1), "box", "box");
    bdae::SceneInstances(doc, {"#scene"});
    return doc.finish();
  }

  static CBaseProperty* Make(const char* name, const char* type, const wxString& value, const char* flags) {
    return CreateProperty(name, type, value, flags, "", "", "");
  }

  // A template with the transform; with the cinematic component it takes
  // children; `animation` adds an animation file and the SYNC_ANIMATION
  // property with that value and the labels.
  CGameObjectTemplate* AddTemplate(const char* name, bool cinematic, const char* animation = nullptr,
                                   const char* labels = "Idle;Walk") {
    auto* tmpl = new CGameObjectTemplate(name, cinematic ? "ALLOW_CHILDREN" : "");
    tmpl->AddComponent(m_objects.FindComponent(wxT("Base")));
    if (animation) {
      tmpl->AddProperty(Make("AnimFile", "string", wxString::FromUTF8(m_animationFile), "SYNC_ANIMFILE"));
      // For the default labels the flags read "SYNC_ANIMATION, LABELS(Idle;Walk)". The temporary
      // string behind c_str lives until the whole statement ends, so it is still valid while Make
      // runs.
      tmpl->AddProperty(Make("Animation", "string", animation,
                             (std::string("SYNC_ANIMATION, LABELS(") + labels + ")").c_str()));
    }
    if (cinematic) tmpl->AddComponent(m_objects.FindComponent(wxT("Cinematic")));
    m_objects.AddTemplate(tmpl);
    return tmpl;
  }

  // A level object of the library template under the parent (the root for
  // null), with the id when one is given.
  CLevelObject* AddObject(CLevelObject* parent, CGameObjectTemplate* tmpl, int id = -1, const char* name = nullptr) {
    // The template is looked up again by its name, so it has to be in the library, as AddTemplate
    // leaves it.
    CLevelObject* object = m_level.CreateObject(parent ? parent : m_level.CreateRoot(), m_objects.FindTemplate(tmpl->GetName()));
    // Zero counts as a given id; with a negative one the object keeps the id it was created with.
    if (id >= 0) object->SetId(id);
    if (name) object->SetObjectName(wxString::FromUTF8(name), false, false);
    return object;
  }

  // Gives the object a scene node whose animator has the clips, and its
  // animation player.
  void Animate(CLevelObject* object, const orvane::test::CClipImage& clips) {
    // The animator is on the node, and the node on the object, before LoadAnimation is called, so
    // the player is made with the clips in place.
    orvane::scene::ISceneNodePtr node(new orvane::scene::CEmptySceneNode(-1, m_scene->getRootSceneNode()));
    node->addAnimator(orvane::test::NamedClipsAnimator(clips));
    object->SetSceneNode(node.get());
    object->LoadAnimation();
  }

  // The clips "Idle" (0..1000) and "Walk" (1000..3000).
  static const orvane::test::CClipImage& IdleAndWalk() {
    // Shared by the tests that use it and built once. Walk starts where Idle ends and lasts 3000 -
    // 1000 = 2000.
    static const orvane::test::CClipImage image({{"Idle", 0.0f, 1000.0f, 0.0f}, {"Walk", 1000.0f, 3000.0f, 0.0f}});
    return image;
  }

  // Takes the bare type: "Camera" finds Tracks_Camera. Null when the template lacks the cinematic
  // component or the type has no array. Position, Rotation and Scale arrays sit inside the
  // elements of Tracks_AnimatedObject and are reached with Inner.
  static CArrayProperty* Tracks(CLevelObject* object, const char* type) {
    CBaseProperty* property = object->GetTemplate()->FindProperty(wxString(wxT("Tracks_")) + type, wxT("Cinematic"));
    return property ? property->AsArrayProperty() : nullptr;
  }

  // Opens the cinematic of the object in a new manager with the hooks.
  CCINED_Manager* Open(CLevelObject* cinematic, CCINED_WindowHooks* hooks = nullptr) {
    // Ends the manager of an earlier Open, so a pointer kept from that call must not be used any
    // more.
    CCINED_Manager::DestroySingleton();
    CCINED_Manager* manager = CCINED_Manager::CreateSingleton(hooks);
    manager->SetCinematicObject(cinematic);
    return manager;
  }

  // Both the kind and the whole text have to match; part of a message does not count.
  int Count(int kind, const wxString& text) const {
    int n = 0;
    for (const SLogEntry* entry : m_log.GetEntries()) n += entry->m_kind == kind && entry->m_text == text ? 1 : 0;
    return n;
  }
  int Warnings() const {
    int n = 0;
    for (const SLogEntry* entry : m_log.GetEntries()) n += entry->m_kind == SLogEntry::KIND_WARNING ? 1 : 0;
    return n;
  }
  // One line an entry in log order, handy as the message of a failed expectation.
  std::string Entries() const {
    std::string all;
    for (const SLogEntry* entry : m_log.GetEntries()) all += entry->m_text.utf8_string() + "\n";
    return all;
  }

  // Members are destroyed in reverse order, so the log, declared near the top, outlives the
  // managers and the level below it. Keep that in mind when adding or moving one.
  ScopedCustomFolders m_customFolders;
  ScopedTempDir m_dir{"lanthorn-cinematic"};
  CLogManager m_log;
  CEditorProperties m_settings;
  CGameObjectsManager m_objects;
  CUndoManager m_undo;
  CSelectionManager m_selection;
  CCollisionManager m_collisions;
  CLevelManager m_level;
  CAnimEventManager m_events;
  // These three are null until the constructor body fills them, and are released before the
  // managers above.
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> m_fileSystem;
  boost::intrusive_ptr<orvane::collada::CResFileManager> m_files;
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> m_streaming;
  std::string m_animationFile;
};

}  // namespace lanthorn::test
