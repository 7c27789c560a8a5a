// An animation-selector library for the library manager's tests: the
// components of aslComponents.h, the library template "Lib" with its own
// states and the two listed state sets "SetA" and "SetB" in the folder
// "ASelSets", and a library object whose node plays the clips "idle"
// (0..1000 ms) and "run" (1000..1500 ms).
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "GameObjects/TemplatesLibrary.h"
#include "LevelManager/Animation/AnimEventManager.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "UndoRedo/UndoManager.h"
#include "aslComponents.h"
#include "bdaeWriter.h"
#include "clipTableImage.h"
#include "editorSceneFixture.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "testSupport.h"

namespace lanthorn::test::asl {

// Sets up the services an animation-selector library manager works with and builds a small library
// for it to open. The constructor resets shared state and loads the components; after that a test
// calls BuildLibrary, and then Open, which makes the library object if there is none and opens it
// in a new manager. BuildLibrary has to come first, since the object is made from the template it
// stores in m_library. LibraryStates and ModelStates read state names from the template and from
// the manager, so a test can compare the two sides.
class CAslLibraryFixture : public CEditorSceneFixture {
 protected:
  explicit CAslLibraryFixture(bool templateMode = false, const std::vector<std::string>& leftOut = {},
                              const AslKeyNames& renamed = {})
      : m_undo(1u << 16) {
    m_log.EnableConsole(false);
    m_settings.GetConfiguredIdMin() = 1000;
    m_settings.GetConfiguredIdMax() = 1999;
    // The id counter is static and the layout is reached through a free function, so neither
    // belongs to this fixture; both are reset so that nothing from an earlier test carries over.
    CGameObjectTemplate::ResetIdCounter();
    GetTemplatesLayout().Reset();
    m_level.ClearLevel();
    m_fileSystem = new orvane::io::CTbxFileSystem();
    m_files = new orvane::collada::CResFileManager(m_fileSystem);
    m_streaming = new orvane::collada::CColladaAnimationStreamingManager;
    // The left-out and renamed keys change only the configuration entries; the component and its
    // properties keep their names, so lookups such as "States" in "ASel" work for every variant.
    LoadComponents(AslComponents(templateMode, leftOut, renamed));
  }
  ~CAslLibraryFixture() override {
    // The manager goes before the object it was opened on, and both before the files are unloaded.
    // Leaving this to the member destructors would be too late, as they run after this body.
    m_manager.reset();
    m_libraryObject.reset();
    if (m_files) m_files->unloadAll();
  }

  void LoadComponents(const std::string& text) {
    pugi::xml_document document;
    // A fatal assertion returns from the function it stands in and needs a void one, which a
    // constructor is not; hence this separate method.
    ASSERT_TRUE(document.load_string(text.c_str()));
    m_objects.LoadComponentsLibrary(document);
  }

  // A template with the state-set component, id and folder of the layout.
  CGameObjectTemplate* AddStatesTemplate(const char* name, int id, int folder) {
    auto* tmpl = new CGameObjectTemplate(name, "");
    tmpl->SetId(id);
    // The component is looked up by name, so LoadComponents must have run before.
    tmpl->AddComponent(m_objects.FindComponent("ASel"));
    m_objects.AddTemplate(folder, tmpl);
    return tmpl;
  }

  // The library: "Lib" with its own states "Idle" and "Walk", the sets
  // "SetA" (states "A1", "A2") and "SetB" ("B1"), the dummies "box" (red)
  // and "missing" (green); and the library object, animated.
  void BuildLibrary() {
    CTemplatesLayout& layout = GetTemplatesLayout();
    m_setsFolder = layout.AppendFolder(CTemplatesLayout::kRoot, "ASelSets");
    m_libsFolder = layout.AppendFolder(CTemplatesLayout::kRoot, "Libs");
    // The sets are added before ListSets is called at the end, which resolves their names to
    // templates. The ids are given explicitly, so the library has 1000 although it is added last.
    m_setA = AddStatesTemplate("SetA", 1001, m_setsFolder);
    m_setB = AddStatesTemplate("SetB", 1002, m_setsFolder);
    PutStates(m_setA, {"A1", "A2"});
    PutStates(m_setB, {"B1"});
    m_library = AddStatesTemplate("Lib", 1000, m_libsFolder);
    // Empty for now: MakeLibraryObject writes the file and then puts its path into this property.
    m_library->AddProperty(CreateProperty("AnimFile", "string", "", "SYNC_ANIMFILE", "", "", ""));
    m_library->AddProperty(CreateProperty("Animation", "string", "", "SYNC_ANIMATION", "", "", ""));
    CArrayProperty* own = PutStates(m_library, {"Idle", "Walk"});
    // Only the animation of "Idle" gets the speed 2; that of "Walk" keeps the default 1, so the
    // two states can be told apart.
    Put(Prop(own, 0, "Anims")->AsArrayProperty(), 0, "Speed", "2");
    CArrayProperty* dummies = Sized(m_library->FindProperty("Dummies", "ASel"), 2);
    // "box" is also the name of the child node made in MakeLibraryObject, while no node there is
    // called "missing". The first dummy keeps the default colour, red.
    Put(dummies, 0, "DummyName", "box");
    Put(dummies, 1, "DummyName", "missing");
    Put(dummies, 1, "DummyColor", "0, 255, 0, 255");
    ListSets({"SetA", "SetB"});
  }
  void ListSets(const std::vector<wxString>& names) {
    // Names and resolved templates are both emptied first, so a second call replaces the list
    // instead of adding to it.
    m_library->GetChildNames().Clear();
    m_library->GetChildTemplates().clear();
    for (const wxString& name : names) m_library->AddChildName(name);
    m_library->ResolveChildTemplates();
  }

  // The library object of "Lib", its node playing the two clips.
  CLevelObject* MakeLibraryObject() {
    m_libraryObject.reset(new CLevelObject(0, m_library, true, nullptr));
    const std::string file = (m_dir.path() / "anims.bdae").string();
    // A non-fatal check, because a fatal one cannot be used in a function that returns a value.
    EXPECT_TRUE(bdae::WriteFile(file, BoxDocument()));
    if (CBaseProperty* animFile = m_libraryObject->GetTemplate()->FindProperty("AnimFile", ""))
      animFile->SetValueString(wxString::FromUTF8(file));
    m_node = new orvane::scene::CEmptySceneNode(-1, m_scene->getRootSceneNode());
    m_node->addAnimator(orvane::test::NamedClipsAnimator(orvane::test::IdleAndRunClips()));
    // The child of the animated node that the dummy "box" refers to, placed away from its parent's
    // origin.
    orvane::scene::ISceneNodePtr box(new orvane::scene::CEmptySceneNode(-1, m_node.get()));
    box->setName("box");
    box->setPosition(orvane::core::vector3df(5.0f, 6.0f, 7.0f));
    m_libraryObject->SetSceneNode(m_node.get());
    // Comes last: by now AnimFile names a written file and the object has its node with the
    // animator.
    m_libraryObject->LoadAnimation();
    return m_libraryObject.get();
  }

  // The manager, its enumerations found and the library opened.
  CASL_LibraryManager& Open() {
    // A test may call MakeLibraryObject itself and change the object before opening; it is then
    // used as it stands.
    if (!m_libraryObject) MakeLibraryObject();
    // Each call makes a new manager, which ends the previous one, so references from an earlier
    // Open are no longer valid.
    m_manager = std::make_unique<CASL_LibraryManager>(nullptr);
    m_manager->LoadTemplateEnums();
    // A failed opening is recorded but does not stop the test; the manager is returned all the
    // same.
    EXPECT_EQ(m_manager->OpenLibrary(m_libraryObject.get()), 0);
    return *m_manager;
  }

  // The states of a set as the game-objects library holds them.
  std::vector<wxString> LibraryStates(CGameObjectTemplate* tmpl) const {
    std::vector<wxString> names;
    // The template must have the "ASel" component, since the property is used without a null
    // check.
    CArrayProperty* states = tmpl->FindProperty("States", "ASel")->AsArrayProperty();
    for (int i = 0; i < states->GetElementCount(); ++i) names.push_back(Text(states, i, "Name"));
    return names;
  }
  std::vector<wxString> ModelStates(int set) {
    std::vector<wxString> names;
    // Needs an earlier Open; set is the manager's own index of a state set, not a template id.
    for (int i = 0; i < m_manager->GetStateCount(set); ++i) {
      wxString name;
      m_manager->GetStateName(set, i, name);
      names.push_back(name);
    }
    return names;
  }

  int Warnings(const wxString& text) const {
    int n = 0;
    for (const SLogEntry* entry : m_log.GetEntries())
      n += entry->m_kind == SLogEntry::KIND_WARNING && entry->m_text == text ? 1 : 0;
    return n;
  }
  bool LoggedContaining(int kind, const wxString& part) const {
    for (const SLogEntry* entry : m_log.GetEntries())
      if (entry->m_kind == kind && entry->m_text.Contains(part)) return true;
    return false;
  }
  std::string Entries() const {
    std::string all;
    for (const SLogEntry* entry : m_log.GetEntries()) all += entry->m_text.utf8_string() + "\n";
    return all;
  }

  // A one-node document: LoadAnimation needs a file to read.
  static std::string BoxDocument() {
    bdae::DocumentWriter doc;
    const bdae::Place scenes =
        doc.library(bdae::format::kRootVisualScenes, 1, bdae::format::kVisualSceneSize);
    doc.node(doc.visualScene(scenes, "scene", 1), "box", "box");
    // The instance refers to the visual scene by the id "scene" given in the line above.
    bdae::SceneInstances(doc, {"#scene"});
    return doc.finish();
  }

  // Declared first and so destroyed last among these members, after the file manager and the
  // library object.
  ScopedTempDir m_dir{"lanthorn-asl"};
  CLogManager m_log;
  CEditorProperties m_settings;
  CGameObjectsManager m_objects;
  CUndoManager m_undo;
  CSelectionManager m_selection;
  CCollisionManager m_collisions;
  CLevelManager m_level;
  CAnimEventManager m_events;
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> m_fileSystem;
  boost::intrusive_ptr<orvane::collada::CResFileManager> m_files;
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> m_streaming;
  // The folders and the template pointers below are set by BuildLibrary; until then they are kNone
  // and null.
  int m_setsFolder = CTemplatesLayout::kNone;
  int m_libsFolder = CTemplatesLayout::kNone;
  CGameObjectTemplate* m_setA = nullptr;
  CGameObjectTemplate* m_setB = nullptr;
  CGameObjectTemplate* m_library = nullptr;
  orvane::scene::ISceneNodePtr m_node;
  boost::intrusive_ptr<CLevelObject> m_libraryObject;
  std::unique_ptr<CASL_LibraryManager> m_manager;
};

}  // namespace lanthorn::test::asl
