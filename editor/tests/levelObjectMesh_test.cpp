// The engine side of level objects: meshes, collision nodes and animations
// loaded from their templates' files, the model's special nodes, state-set
// events and slow motion.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/TextProperties.h"
#include <pugixml.hpp>
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Animation/AnimEvent.h"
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
#include "sampleMeshes.h"
#include "animationPlaybackSupport.h"
#include "clipTableImage.h"
#include "LevelManager/BuiltinObjects/Effect.h"
#include "Orvane/SceneNodes/SelectionSceneNode.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "emitterTestSupport.h"
#include "commonExtend/LODMeshSceneNodeBuilder.h"
#include "animEventFixture.h"
#include "editorSceneFixture.h"
#include "scopedExportRun.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLodMeshSceneNode.h"

namespace lanthorn::test {
namespace {

namespace format = bdae::format;

// The model: "model" with the children "collide_wall", "occluder_big",
// "objlod_tree", "x_collide_not" and "named".
std::string ModelDocument() {
  bdae::DocumentWriter doc;
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place model = doc.visualScene(scenes, "scene", 1);
  doc.node(model, "model", "model");
  // The order matters: the levels are attached below by index, and "objlod_tree" is at index 2.
  // "x_collide_not" has the collision prefix inside its name, as the counterexample for prefix
  // matching.
  const char* names[] = {"collide_wall", "occluder_big", "objlod_tree", "x_collide_not", "named"};
  const bdae::Place children = doc.children(model, 5);
  // The children lie one after another in a single block, so child i starts i * kNodeSize after
  // the first. The two levels further down are addressed in the same way.
  for (int i = 0; i < 5; ++i) doc.node(children.at(i * format::kNodeSize), names[i], names[i]);
  // The level-of-detail model holds two levels.
  const bdae::Place levels = doc.children(children.at(2 * format::kNodeSize), 2);
  doc.node(levels, "lod_00", "lod_00");
  doc.node(levels.at(format::kNodeSize), "lod_01", "lod_01");
  // The reference "#scene" must name the id given to the visual scene above.
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

// A box: one node.
std::string BoxDocument() {
  // The document has no geometry and no clips. It serves where a file merely has to load: as a
  // collision model, as a replacement mesh and as an animation file whose clips come from an
  // animator set by hand.
  bdae::DocumentWriter doc;
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  doc.node(doc.visualScene(scenes, "scene", 1), "box", "box");
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

// Holds the managers that a level object reaches, together with the engine's file and streaming
// managers, and keeps the objects of a test alive. The animation and transform fixtures further
// down are built on it.
class LevelObjectMesh : public CEditorSceneFixture {
 protected:
  LevelObjectMesh() : m_undo(1u << 16) {
    m_log.EnableConsole(false);
    m_settings.GetConfiguredIdMin() = 1000;
    m_settings.GetConfiguredIdMax() = 1999;
    // The id range is set before the level is cleared, so that the level's ids restart inside
    // 1000..1999.
    m_level.ClearLevel();
    m_fileSystem = new orvane::io::CTbxFileSystem();
    // The resource manager is given the file system, so that one has to be made first.
    m_files = new orvane::collada::CResFileManager(m_fileSystem);
    m_streaming = new orvane::collada::CColladaAnimationStreamingManager;
  }
  ~LevelObjectMesh() override {
    // The objects go before the files are unloaded, since their nodes were built from those files.
    // The member's own destruction would come too late: it runs after this body.
    m_objectsHeld.clear();
    if (m_files) m_files->unloadAll();
  }

  // Returns the full path in the test's temporary folder, which is what templates take as a file
  // name. Writing a name again gives the same path, as tests with two animated objects do with
  // "anims.bdae".
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (m_dir.path() / name).string();
    EXPECT_TRUE(bdae::WriteFile(path, bytes));
    return path;
  }

  static CBaseProperty* Make(const char* name, const char* type, const wxString& value, const char* flags) {
    return CreateProperty(name, type, value, flags, "", "", "");
  }

  // A library template with the given file properties (null: absent).
  CGameObjectTemplate* AddTemplate(const char* name, const char* flags, const char* mesh, const char* collision,
                                   const char* animFile = nullptr, const char* animation = nullptr) {
    // Null and "" differ: null leaves the property out, while "" adds it with an empty value. The
    // position (1, 2, 3) is where an object of the template starts, and tests rely on it.
    auto* tmpl = new CGameObjectTemplate(name, flags);
    tmpl->AddProperty(Make("Position", "vector3d", "1, 2, 3", "SYNC_POSITION"));
    tmpl->AddProperty(Make("Rotation", "vector3d", "0, 0, 0", "SYNC_ROTATION"));
    tmpl->AddProperty(Make("Scale", "vector3d", "1, 1, 1", "SYNC_SCALE"));
    if (mesh) tmpl->AddProperty(Make("Mesh", "string", mesh, "SYNC_MESHFILE"));
    if (collision) {
      tmpl->AddProperty(Make("Collision", "string", collision, "SYNC_COLLISION"));
      tmpl->AddProperty(Make("Triangles", "int", "0", "SYNC_COLLISION_TRIANGLES"));
    }
    if (animFile) tmpl->AddProperty(Make("AnimFile", "string", animFile, "SYNC_ANIMFILE"));
    if (animation) tmpl->AddProperty(Make("Animation", "string", animation, "SYNC_ANIMATION"));
    m_objects.AddTemplate(tmpl);
    return tmpl;
  }

  CLevelObject* Object(int id, CGameObjectTemplate* tmpl) {
    // The returned pointer stays valid when the vector grows, because the vector holds references
    // to the objects and not the objects themselves. It ends with m_objectsHeld.clear() or with
    // the fixture.
    m_objectsHeld.emplace_back(new CLevelObject(id, tmpl, false, nullptr));
    return m_objectsHeld.back().get();
  }

  // Compares the whole text, spaces included, and does not look at the kind of the entry.
  bool Logged(const wxString& text) const {
    for (const SLogEntry* entry : m_log.GetEntries())
      if (entry->m_text == text) return true;
    return false;
  }

  orvane::scene::ISceneNode* Root() const { return m_scene->getRootSceneNode(); }

  ScopedTempDir m_dir{"lanthorn-object-mesh"};
  CLogManager m_log;
  CEditorProperties m_settings;
  CGameObjectsManager m_objects;
  CUndoManager m_undo;
  CSelectionManager m_selection;
  CCollisionManager m_collisions;
  CLevelManager m_level;
  CAnimEventManager m_events;
  // Members are destroyed in reverse order, so the file system outlives the resource manager that
  // was given it.
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> m_fileSystem;
  boost::intrusive_ptr<orvane::collada::CResFileManager> m_files;
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> m_streaming;
  std::vector<boost::intrusive_ptr<CLevelObject>> m_objectsHeld;
};

TEST_F(LevelObjectMesh, MeshBecomesTheSceneNodeUnderTheRootWithSelectionAndCollisionNodes) {
  const std::string model = Write("model.bdae", ModelDocument());
  const std::string box = Write("box.bdae", BoxDocument());
  CLevelObject* object = Object(7, AddTemplate("Crate", "", model.c_str(), box.c_str()));
  object->LoadMesh(false);

  orvane::scene::ISceneNode* node = object->GetSceneNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getParent(), Root());
  // The scene node carries the object's id, which leads from a node back to its object.
  EXPECT_EQ(node->getID(), 7);
  EXPECT_EQ(object->GetPosition(), orvane::core::vector3df(1, 2, 3));
  EXPECT_EQ(node->getPosition(), orvane::core::vector3df(1, 2, 3));
  ASSERT_NE(object->GetSelectionNode(), nullptr);
  // The selection and collision nodes are placed beside the model under the root, not below it,
  // and start hidden. Hiding or replacing the model's node therefore does not reach them through
  // the scene tree.
  EXPECT_EQ(object->GetSelectionNode()->getParent(), Root());
  EXPECT_FALSE(object->GetSelectionNode()->isVisible());
  ASSERT_NE(object->GetCollisionNode(), nullptr);
  EXPECT_EQ(object->GetCollisionNode()->getParent(), Root());
  EXPECT_FALSE(object->GetCollisionNode()->isVisible());
}

// A new model deletes the animated object: an object without an animation
// file has none, and is given no animation state to keep for the updates.
TEST_F(LevelObjectMesh, ANewMeshGivesAnimationStateOnlyToAnObjectWithAnAnimationFile) {
  const std::string model = Write("model.bdae", ModelDocument());
  const std::string box = Write("box.bdae", BoxDocument());
  const struct {
    const char* name;
    const char* animFile;
    bool animated;
  } cases[] = {{"Crate", nullptr, false}, {"Guard", box.c_str(), true}};
  int id = 7;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CLevelObject* object = Object(id++, AddTemplate(c.name, "", model.c_str(), nullptr, c.animFile));
    CStringProperty* mesh = object->GetTemplate()->GetSyncMeshFileProperty();
    ASSERT_NE(mesh, nullptr);
    mesh->SetValue(wxString::FromUTF8(box));
    // LoadMesh is not called in this test: applying the mesh property has to load the new file and
    // put its node under the root.
    object->ApplyProperty(mesh);
    ASSERT_NE(object->GetSceneNode(), nullptr);
    EXPECT_EQ(object->GetSceneNode()->getParent(), Root());
    EXPECT_EQ(object->GetAnimatedObject() != nullptr, c.animated);
    EXPECT_EQ(object->HasAnimationState(), c.animated);
    // The set of objects with animation state is shared by the class, so an object listed there
    // without need would be visited by updates. The check makes sure that loading a mesh does not
    // add one as a side effect.
    EXPECT_EQ(CLevelObject::GetObjectsWithAnimationState().count(object), c.animated ? 1u : 0u);
  }
}

// In a batch run the collision property decides. An object without one gets no node from LoadMesh,
// even though it has a mesh file; an object with one gets both its scene node and its collision
// node. Neither gets a selection node.
TEST_F(LevelObjectMesh, BatchRunLoadsOnlyTheCollisionNodeOfANonCollidableObject) {
  lanthorn::test::ScopedExportRun batch;
  const std::string model = Write("model.bdae", ModelDocument());
  const std::string box = Write("box.bdae", BoxDocument());
  // A collision file makes the object collidable; a second template has the
  // collision file but no collision flag... the collision property decides,
  // so the non-collidable object has no collision property and a mesh.
  CLevelObject* plain = Object(7, AddTemplate("Prop", "", model.c_str(), nullptr));
  plain->LoadMesh(false);
  EXPECT_EQ(plain->GetSceneNode(), nullptr);
  EXPECT_EQ(plain->GetSelectionNode(), nullptr);

  CLevelObject* solid = Object(8, AddTemplate("Wall", "", model.c_str(), box.c_str()));
  solid->LoadMesh(false);
  EXPECT_NE(solid->GetSceneNode(), nullptr);
  EXPECT_EQ(solid->GetSelectionNode(), nullptr);
  EXPECT_NE(solid->GetCollisionNode(), nullptr);
}

TEST_F(LevelObjectMesh, EmptyMeshNameKeepsTheNodeAndStillMarksIt) {
  // The mesh property is present but empty, which is not a failed load: the node set by hand must
  // survive, whereas a file that cannot be loaded leaves the object without a node.
  CLevelObject* object = Object(7, AddTemplate("Crate", "", "", nullptr));
  orvane::scene::ISceneNodePtr kept(new orvane::scene::CEmptySceneNode(-1, Root()));
  object->SetSceneNode(kept.get());
  object->LoadMesh(false);
  EXPECT_EQ(object->GetSceneNode(), kept.get());
  ASSERT_NE(object->GetSelectionNode(), nullptr);
}

TEST_F(LevelObjectMesh, FilesThatDoNotLoadAreReportedWithTheObjectId) {
  CLevelObject* object = Object(7, AddTemplate("Crate", "", "x.bdae", nullptr, "y.bdae"));
  orvane::scene::ISceneNodePtr node(new orvane::scene::CEmptySceneNode(-1, Root()));
  object->LoadMesh(false);
  // The two messages differ in the space after the first colon, and Logged compares the full text.
  EXPECT_TRUE(Logged(wxT("OBJECT(7):Mesh loading: Cannot load mesh \"x.bdae\"")));
  EXPECT_EQ(object->GetSceneNode(), nullptr);

  // The failed mesh has left the object without a scene node, so one is set by hand before the
  // animation is tried.
  object->SetSceneNode(node.get());
  object->LoadAnimation();
  EXPECT_TRUE(Logged(wxT("OBJECT(7): Animation loading: Cannot load animation from \"y.bdae\"")));
  EXPECT_EQ(object->GetAnimatedObject(), nullptr);
}

// "x_collide_not" contains the prefix but does not begin with it, so it stays visible when the
// collision nodes are hidden. The occluder stays visible too, until its own switch is used.
TEST_F(LevelObjectMesh, SpecialNodesMatchTheirPrefixAtTheStartOnly) {
  const std::string model = Write("model.bdae", ModelDocument());
  CLevelObject* object = Object(7, AddTemplate("Crate", "", model.c_str(), nullptr));
  object->LoadMesh(false);
  orvane::scene::ISceneNode* node = object->GetSceneNode();
  ASSERT_NE(node, nullptr);
  const orvane::scene::ISceneNodePtr wall = node->findNodeByName("collide_wall");
  const orvane::scene::ISceneNodePtr notWall = node->findNodeByName("x_collide_not");
  const orvane::scene::ISceneNodePtr occluder = node->findNodeByName("occluder_big");
  ASSERT_TRUE(wall && notWall && occluder);

  object->ShowCollisionNodes(false);
  EXPECT_FALSE(wall->isVisible());
  EXPECT_TRUE(notWall->isVisible());
  EXPECT_TRUE(occluder->isVisible());
  object->ShowOccluderNodes(false);
  EXPECT_FALSE(occluder->isVisible());
  object->ShowCollisionNodes(true);
  EXPECT_TRUE(wall->isVisible());
}

TEST_F(LevelObjectMesh, LevelOfDetailModelBecomesOneLodNodeInItsPlace) {
  const std::string model = Write("model.bdae", ModelDocument());
  CLevelObject* object = Object(7, AddTemplate("Crate", "", model.c_str(), nullptr));
  object->LoadMesh(false);
  orvane::scene::ISceneNode* node = object->GetSceneNode();
  ASSERT_NE(node, nullptr);
  std::vector<orvane::scene::ISceneNodePtr> lods;
  // The new node takes over the name "objlod_tree", so a search by name still works. The levels
  // can no longer be found by name, since the tree now has one node in place of the whole branch.
  node->collectNodesOfType(orvane::scene::ESNT_LOD_MESH, lods);
  ASSERT_EQ(lods.size(), 1u);
  EXPECT_STREQ(lods[0]->getName(), "objlod_tree");
  const orvane::scene::ISceneNodePtr found = node->findNodeByName("objlod_tree");
  EXPECT_EQ(found, lods[0]);
  EXPECT_EQ(node->findNodeByName("lod_00"), nullptr);
  // Two levels: the range selector of the first threshold of each list.
  auto* lod = dynamic_cast<orvane::scene::CLodMeshSceneNode*>(lods[0].get());
  ASSERT_NE(lod, nullptr);
  EXPECT_EQ(lod->getSelector()->getType(), orvane::scene::CRangeLodSelector::TYPE);
  // Two levels need one boundary between them, hence a single threshold, 5000, and a single
  // hysteresis, 1000.
  EXPECT_EQ(lod->getSelector()->getThresholds(), std::vector<float>{5000});
  EXPECT_EQ(lod->getSelector()->getHystereses(), std::vector<float>{1000});
}

TEST_F(LevelObjectMesh, BatchMarkIsRefusedForANodeWithItsOwnAnimators) {
  CLevelObject* object = Object(7, AddTemplate("Crate", "", "crate.bdae", nullptr));
  orvane::scene::ISceneNodePtr node(new orvane::scene::CEmptySceneNode(-1, Root()));
  // An empty animation set is enough: the presence of an animator on the node is what refuses the
  // mark. It is added before SetBatched, which looks at the node at that moment.
  node->addAnimator(new orvane::collada::CSceneNodeAnimatorSet(orvane::collada::CAnimationSetPtr(new orvane::collada::CAnimationSet)));
  object->SetSceneNode(node.get());
  object->SetBatched(true);
  EXPECT_TRUE(Logged(wxT("UPDATE BATCH: ") + object->GetName() + wxT(" Has Animators !")));
  EXPECT_FALSE(object->IsBatched());
}

// An object whose scene node carries an animator with the clips "idle"
// (0..1000) and "run" (1000..1500), loaded through an animation file.
class AnimatedLevelObject : public LevelObjectMesh {
 protected:
  CLevelObject* AnimatedObject(const char* animation) {
    // The file holds no clips. It gives LoadAnimation something to load, while "idle" and "run"
    // come from the animator that Animate puts on the node.
    const std::string file = Write("anims.bdae", BoxDocument());
    return Animate(Object(7, AddTemplate("Guard", "", nullptr, nullptr, file.c_str(), animation)));
  }
  // Puts the object on a node with the animator and loads its animation.
  CLevelObject* Animate(CLevelObject* object) {
    // The animator must be on the node, and the node on the object, before LoadAnimation, which
    // looks up the clip by name there. A second call replaces m_node, but the earlier node stays
    // under the root as its child.
    m_node = new orvane::scene::CEmptySceneNode(-1, Root());
    m_node->addAnimator(orvane::test::NamedClipsAnimator(orvane::test::IdleAndRunClips()));
    object->SetSceneNode(m_node.get());
    object->LoadAnimation();
    return object;
  }

  orvane::scene::ISceneNodePtr m_node;
};

// Clips are numbered in the order of the animator: "idle" is 0 and "run" is 1. An unknown name is
// not an error: the animated object exists all the same and stays at clip 0.
TEST_F(AnimatedLevelObject, AnimationPropertyPicksTheClipAndAnUnknownNameSelectsNothing) {
  CLevelObject* object = AnimatedObject("run");
  IAnimatedObject* animated = object->GetAnimatedObject();
  ASSERT_NE(animated, nullptr);
  EXPECT_EQ(animated->GetCurrentClip(), 1);
  EXPECT_TRUE(animated->IsLooping());

  CLevelObject* other = AnimatedObject("jump");
  ASSERT_NE(other->GetAnimatedObject(), nullptr);
  EXPECT_EQ(other->GetAnimatedObject()->GetCurrentClip(), 0);
}

TEST_F(AnimatedLevelObject, AnimationPropertyPlaysTheClipAndWritesItsLength) {
  const std::string file = Write("anims.bdae", BoxDocument());
  CGameObjectTemplate* tmpl = AddTemplate("Guard", "", nullptr, nullptr, file.c_str(), "idle");
  // The length property is added before the object is made and animated, so that it is there when
  // a clip is chosen. "run" goes from 1000 to 1500, which writes 500.
  tmpl->AddProperty(Make("Length", "int", "0", "SYNC_ANIMATION_LENGTH"));
  CLevelObject* object = Animate(Object(7, tmpl));
  ASSERT_NE(object->SetPropertyValue(wxT("Animation"), wxEmptyString, wxT("run"), false), nullptr);
  EXPECT_EQ(object->GetAnimatedObject()->GetCurrentClip(), 1);
  wxString length;
  object->GetTemplate()->FindProperty(wxT("Length"), wxEmptyString)->GetValueString(length);
  EXPECT_EQ(length, wxT("500"));

  // Choosing no animation leaves the clip that was playing, "run", in place and marks the length
  // as unknown with -1.
  object->SetPropertyValue(wxT("Animation"), wxEmptyString, wxT("-- NONE --"), false);
  EXPECT_EQ(object->GetAnimatedObject()->GetCurrentClip(), 1);
  object->GetTemplate()->FindProperty(wxT("Length"), wxEmptyString)->GetValueString(length);
  EXPECT_EQ(length, wxT("-1"));
}

// A template whose animation file moves the file's node "mover" from (4, 8,
// 12) at 500 to (10, 20, 30) at 1100 over its clip 100..1100: the clip,
// named by the file, is chosen by the Animation property ignoring case and
// plays on the file's scene.
TEST_F(AnimatedLevelObject, AnimationFilePlaysTheClipChosenByName) {
  const orvane::test::SPlayedDocument played{
      {"mover"},
      {orvane::test::Keyed("mover", 1, 3, {100, 500, 1100}, {0, 0, 0, 4, 8, 12, 10, 20, 30})},
      {.start = 100, .end = 1100}};
  const std::string file = Write("March.bdae", orvane::test::PlayedDocument(played));
  orvane::collada::CColladaDatabase database(file.c_str(), 0, nullptr);
  const orvane::video::CNullDriverPtr driver(new orvane::video::CNullDriver(nullptr));
  const boost::intrusive_ptr<orvane::collada::CRootSceneNode> root = database.constructScene(driver.get(), 0x40);
  ASSERT_TRUE(root);
  orvane::scene::ISceneNode* mover = root->findNode("mover");
  ASSERT_NE(mover, nullptr);

  // The property says "MARCH" while the file is "March.bdae". The lookup ignores case, but
  // GetAnimationName gives back the file's own spelling.
  CLevelObject* object = Object(7, AddTemplate("Marcher", "", nullptr, nullptr, file.c_str(), "MARCH"));
  object->SetSceneNode(root.get());
  object->LoadAnimation();
  IAnimatedObject* animated = object->GetAnimatedObject();
  ASSERT_NE(animated, nullptr);
  EXPECT_EQ(animated->GetAnimationCount(), 1);
  EXPECT_EQ(animated->GetAnimationIndex("march"), 0);
  EXPECT_EQ(animated->GetAnimationIndex("walk"), -1);
  wxString name;
  animated->GetAnimationName(0, name);
  EXPECT_EQ(name, wxT("March"));
  EXPECT_EQ(animated->GetCurrentClip(), 0);
  EXPECT_EQ(animated->GetStart(), 100);
  EXPECT_EQ(animated->GetEnd(), 1100);
  // The clip moves the file's nodes without an animator being added to the root.
  EXPECT_TRUE(root->getAnimators().empty());

  struct Case {
    int step;
    orvane::core::vector3df position;
  };
  // Clip times 800 (half way from 500 to 1100) and 900 (two thirds).
  const Case cases[] = {{700, {7.0f, 14.0f, 21.0f}}, {100, {8.0f, 16.0f, 24.0f}}};
  for (const Case& c : cases) {
    // Steps add up from the clip's start at 100. 100 + 700 = 800 is (800 - 500) / 600 = 0.5 of the
    // last stretch, so X = 4 + 0.5 * 6 = 7. The next step reaches 900, two thirds of it: 4 + 4 =
    // 8.
    animated->Advance(c.step);
    EXPECT_NEAR(mover->getPosition().X, c.position.X, 1e-4f) << c.step;
    EXPECT_NEAR(mover->getPosition().Y, c.position.Y, 1e-4f) << c.step;
    EXPECT_NEAR(mover->getPosition().Z, c.position.Z, 1e-4f) << c.step;
  }
}

// Sets an element value of a nested array, which must exist.
void Set(CArrayProperty* array, int index, const char* name, const wxString& value) {
  EXPECT_TRUE(SetValue(array, index, name, value)) << name;
}

// The template "Guard" with its state set on the clip "idle": slow-motion
// events at 100 (ending at 200, factor 1 to 0.5) and at 500 (0.25 at once),
// and a cinematic element with an effect track and a slow-motion track.
class AnimationEvents : public AnimatedLevelObject {
 protected:
  void SetUp() override {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(kEventComponents));
    // The library must be loaded before Guard() asks for the components "States" and "Cine" by
    // name. The check below makes sure that "states" is the array in which state sets are looked
    // for.
    m_objects.LoadComponentsLibrary(document);
    ASSERT_EQ(m_objects.GetStateSetConfig(wxT("StatesArray")), wxT("states"));
  }

  // With the default 0.5 the first event ramps from 1 down to 0.5. Another value is used for both
  // the start and the end factor, so the time drops to it at once, which the tests with 0 and 1e-7
  // need. The template is filled before the object is made and animated, because its events are
  // read then.
  CLevelObject* Guard(float firstFactor = 0.5f) {
    const std::string file = Write("anims.bdae", BoxDocument());
    CGameObjectTemplate* tmpl = AddTemplate("Guard", "", nullptr, nullptr, file.c_str(), "idle");
    tmpl->AddComponent(m_objects.FindComponent(wxT("States")));
    tmpl->AddComponent(m_objects.FindComponent(wxT("Cine")));
    // Arrays start without the needed elements, so each level is resized before a value inside it
    // can be set.
    CArrayProperty* states = Resized(tmpl->FindProperty(wxT("states"), wxT("States")), 1);
    CArrayProperty* anims = ElementArray(states, 0, "anims", 1);
    Set(anims, 0, "clip", "idle");
    CArrayProperty* tracks = ElementArray(anims, 0, "ss_SlowMotion", 1);
    CArrayProperty* events = ElementArray(tracks, 0, "events", 2);
    Set(events, 0, "start", "100");
    Set(events, 0, "end", "200");
    Set(events, 0, "Factor", wxString::Format(wxT("%g"), firstFactor));
    Set(events, 0, "StartFactor", firstFactor == 0.5f ? wxString(wxT("1")) : wxString::Format(wxT("%g"), firstFactor));
    Set(events, 1, "start", "500");
    Set(events, 1, "end", "600");
    // Equal start and end factors give a constant 0.25 instead of a ramp.
    Set(events, 1, "StartFactor", "0.25");
    Set(events, 1, "Factor", "0.25");

    CArrayProperty* objects = Resized(tmpl->FindProperty(wxT("cin_AnimatedObject"), wxT("Cine")), 1);
    CArrayProperty* effects = ElementArray(ElementArray(objects, 0, "cin_Effect", 1), 0, "events", 1);
    Set(effects, 0, "start", "40");
    Set(effects, 0, "Effect", "spark");
    CArrayProperty* slow = ElementArray(ElementArray(objects, 0, "ss_SlowMotion", 1), 0, "events", 1);
    Set(slow, 0, "start", "70");

    return Animate(Object(9, tmpl));
  }
};

TEST_F(AnimationEvents, StateSetEventsAreSharedUnderTheOwningTemplatesName) {
  CLevelObject* object = Guard();
  EXPECT_EQ(object->GetAnimEventKey(), wxT("Guard"));
  CAnimEventSet* set = m_events.Find(wxT("Guard"));
  ASSERT_NE(set, nullptr);
  const CAnimEventSet::EventList* list = set->GetKindList(IAnimEvent::KIND_SLOW_MOTION);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0]->GetStart(), 100);
  EXPECT_EQ((*list)[0]->GetEnd(), 200);
  EXPECT_FLOAT_EQ(static_cast<CSlowMotionEvent*>((*list)[0])->GetFactor(), 0.5f);
  EXPECT_NE(object->GetAnimatedObject()->GetEventsManager(), nullptr);

  // Without rebuild the registered set is handed back as it is.
  object->LoadStateSetEvents(wxEmptyString, false);
  EXPECT_EQ(m_events.Find(wxT("Guard")), set);
}

// The element holds an effect at 40 and a slow motion at 70, and one event is left, the effect.
// These events belong to the object's own set, apart from the state-set events shared under the
// template's name.
TEST_F(AnimationEvents, CinematicElementWithBothTracksGivesItsEffectTrackOnly) {
  CLevelObject* object = Guard();
  CAnimEventSet* own = object->GetOwnEventSet();
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->GetEventCount(), 1);
  EXPECT_EQ(own->GetEvent(0)->GetKind(), IAnimEvent::KIND_EFFECT);
  EXPECT_EQ(own->GetEvent(0)->GetStart(), 40);
  EXPECT_EQ(static_cast<CEffectEvent*>(own->GetEvent(0))->GetEffectName(), wxT("spark"));
  EXPECT_TRUE(own->GetKindList(IAnimEvent::KIND_SLOW_MOTION)->empty());
  EXPECT_NE(object->GetOwnEventsManager(), nullptr);
}

TEST_F(AnimationEvents, SlowMotionRampsHoldsAndHandsOver) {
  CLevelObject* object = Guard();
  CSlowMotionController& controller = object->GetSlowMotionController();
  // The two times are the stretch of animation just played. An event at 100 is not started by a
  // stretch that ends at 99, but it is by one that ends exactly at 100. A negative elapsed time
  // means that no event is running.
  object->ApplySlowMotionEvents(-1.0f, 99.0f, nullptr, nullptr);
  EXPECT_LT(controller.GetElapsed(), 0.0f);  // nothing started before 100
  object->ApplySlowMotionEvents(99.0f, 100.0f, nullptr, nullptr);
  EXPECT_FLOAT_EQ(controller.GetFactor(), 1.0f);
  // The ramp takes 200 - 100 = 100, so half of it gives 1 - 0.5 * 0.5 = 0.75. After its end the
  // factor is held rather than reset to 1.
  controller.Advance(50.0f);
  EXPECT_FLOAT_EQ(controller.GetFactor(), 0.75f);
  controller.Advance(50.0f);
  EXPECT_FLOAT_EQ(controller.GetFactor(), 0.5f);
  controller.Advance(299.0f);  // held until the next event at 500
  EXPECT_FLOAT_EQ(controller.GetFactor(), 0.5f);
  object->ApplySlowMotionEvents(499.0f, 500.0f, nullptr, nullptr);
  EXPECT_FLOAT_EQ(controller.GetFactor(), 0.25f);
}

TEST_F(AnimationEvents, CatchUpStepsAThirtiethOfASecondOfRealTime) {
  CLevelObject* object = Guard();
  EXPECT_EQ(object->CatchUpSlowMotion(1), 1);  // not enabled: unchanged
  object->EnableSlowMotion(true);
  EXPECT_EQ(object->CatchUpSlowMotion(0), 0);
  // The argument is animation time and the result is real time. Real time advances in whole steps
  // of 1000 / 30 = 33.33, so reaching 1 already costs one full step, cut to 33 in the returned
  // int. Reaching 0 takes no step.
  EXPECT_EQ(object->CatchUpSlowMotion(1), 33);
  EXPECT_FLOAT_EQ(object->GetSlowMotionTime(), 33.333332f);
  // Past 100 the factor falls, so the same animation time takes longer.
  EXPECT_GT(object->CatchUpSlowMotion(300), 300);
}

TEST_F(AnimationEvents, UpdateAdvancesTheAnimationOnItsSlowedTime) {
  CLevelObject* object = Guard();
  IAnimatedObject* animated = object->GetAnimatedObject();
  object->SetUpdateEnabled(false);
  // The time of a disabled update is dropped, not saved up: after the next step of 150 the
  // animation is at exactly 150.
  object->Update(100);
  EXPECT_EQ(animated->GetElapsed(), 0);
  object->SetUpdateEnabled(true);
  object->Update(150);
  EXPECT_EQ(animated->GetElapsed(), 150);  // no slow motion yet
  object->EnableSlowMotion(true);
  object->Update(100);
  // Past 100 the factor falls from 1 towards 0.5: less than 100 more.
  EXPECT_GT(animated->GetElapsed(), 200);
  EXPECT_LT(animated->GetElapsed(), 250);
}

TEST_F(AnimationEvents, CatchUpFrameByFrameEndsWhereOneReplayFromTheClipStartEnds) {
  CLevelObject* stepped = Guard();
  stepped->EnableSlowMotion(true);
  // The time 650 lies past both events, at 100 and 500, so the ramp, the hold and the handover are
  // all replayed.
  for (int time = 0; time <= 650; time += 50) stepped->CatchUpSlowMotion(time);
  const float factor = stepped->GetSlowMotionController().GetFactor();
  const float real = stepped->GetSlowMotionTime();

  CLevelObject* once = Guard();
  once->EnableSlowMotion(true);
  once->CatchUpSlowMotion(650);
  // The floats are compared exactly. That works because catching up in pieces takes the same fixed
  // steps in the same order as a single replay; steps cut to fit each call would give other
  // rounding.
  EXPECT_EQ(once->GetSlowMotionTime(), real);
  EXPECT_EQ(once->GetSlowMotionController().GetFactor(), factor);
  // Back to an earlier time: the replay starts over.
  EXPECT_EQ(stepped->CatchUpSlowMotion(1), 33);
}

// A new animated object (its block may be the old one's, given back and
// taken again) catches up as an object that never played before.
TEST_F(AnimationEvents, CatchUpOfAReplacedAnimatedObjectMatchesAFreshObject) {
  CLevelObject* replaced = Guard();
  replaced->EnableSlowMotion(true);
  // Stopping at 300 leaves the factor held at 0.5 and the real time beyond 300. If either survived
  // LoadAnimation, the catch-up to 650 would go on from there instead of starting at 0.
  for (int time = 0; time <= 300; time += 50) replaced->CatchUpSlowMotion(time);
  replaced->LoadAnimation();
  ASSERT_NE(replaced->GetAnimatedObject(), nullptr);
  EXPECT_EQ(replaced->GetAnimatedObject()->GetElapsed(), 0);

  CLevelObject* fresh = Guard();
  fresh->EnableSlowMotion(true);
  EXPECT_EQ(replaced->CatchUpSlowMotion(650), fresh->CatchUpSlowMotion(650));
  EXPECT_EQ(replaced->GetSlowMotionTime(), fresh->GetSlowMotionTime());
  EXPECT_EQ(replaced->GetSlowMotionController().GetFactor(), fresh->GetSlowMotionController().GetFactor());
}

TEST_F(AnimationEvents, CatchUpStopsWhereTheFactorReachesZero) {
  // The wanted 1000 can never be reached here. The loop has to end by noticing that the animation
  // no longer advances, and it reports the real time spent so far.
  CLevelObject* object = Guard(0.0f);
  object->EnableSlowMotion(true);
  // Three steps of 33.333332 reach the event at 100, whose factor 0 stops
  // the animation time there.
  EXPECT_EQ(object->CatchUpSlowMotion(1000), 100);
}

TEST_F(AnimationEvents, CatchUpOfATinyFactorIsBounded) {
  // The factor is not 0, so the animation still creeps on. But the 400 between the events at 100
  // and 500 would take 400 / 1e-7 = 4e9 of real time, so the number of steps needs a limit.
  CLevelObject* object = Guard(1e-7f);
  object->EnableSlowMotion(true);
  const int real = object->CatchUpSlowMotion(1000);
  EXPECT_GT(real, 100);
  // Ten minutes of real time at most (the float sum of 18000 steps drifts a
  // little above 600000).
  EXPECT_LE(real, 601000);
}

// The template "Torch" playing "idle" (0..1000), whose state set starts the
// project effect "Sparks" from 100 to the given end (stopping with the
// animation after stopDelay) and "Smoke" at 300, which plays until it
// finishes and does not stop with the animation.
class AttachedEffects : public AnimatedLevelObject {
 protected:
  void SetUp() override {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(kEventComponents));
    m_objects.LoadComponentsLibrary(document);
    // Events name their effect by text, and the project must hold an effect of that name when the
    // event fires; otherwise nothing stays attached.
    AddProjectEffect("Sparks");
    AddProjectEffect("Smoke");
  }

  CLevelObject* Torch(int sparksEnd, int stopDelay) {
    const std::string file = Write("anims.bdae", BoxDocument());
    CGameObjectTemplate* tmpl = AddTemplate("Torch", "", nullptr, nullptr, file.c_str(), "idle");
    tmpl->AddComponent(m_objects.FindComponent(wxT("States")));
    CArrayProperty* anims = ElementArray(Resized(tmpl->FindProperty(wxT("states"), wxT("States")), 1), 0, "anims", 1);
    Set(anims, 0, "clip", "idle");
    CArrayProperty* events = ElementArray(ElementArray(anims, 0, "ss_Effect", 1), 0, "events", 2);
    Set(events, 0, "start", "100");
    Set(events, 0, "end", wxString::Format(wxT("%d"), sparksEnd));
    Set(events, 0, "Effect", "Sparks");
    Set(events, 0, "StopWithAnimDelay", wxString::Format(wxT("%d"), stopDelay));
    Set(events, 1, "start", "300");
    // The end equals the start, which gives the effect no length of its own: its remaining time is
    // reported as -1 and it runs until it has finished.
    Set(events, 1, "end", "300");
    Set(events, 1, "Effect", "Smoke");
    Set(events, 1, "StopWithAnim", "false");
    return Animate(Object(9, tmpl));
  }

  // Gives the first attached effect of the name, or null. An attached effect whose emitters cannot
  // be reached is passed over.
  static CEffectAttached* Find(const CLevelObject* object, const char* effect) {
    for (const std::unique_ptr<CEffectAttached>& attached : object->GetAttachedEffects())
      if (Emitters(attached.get()) && Emitters(attached.get())->GetName() == effect) return attached.get();
    return nullptr;
  }
  static CPSEffect* Emitters(const CEffectAttached* attached) {
    // The cast gives null both for a missing effect and for one of another type.
    return dynamic_cast<CPSEffect*>(attached->GetEffect());
  }
  static cindel::CEmitterInstance* Emitter(const CEffectAttached* attached) {
    // Needs an attached effect that was found before and has at least one emitter; neither is
    // checked here.
    return Emitters(attached)->GetEmitters()[0].get();
  }
  // A project effect of one emitter that emits for ever particles of 10 s.
  void AddProjectEffect(const char* name) {
    auto* effect = new CPSEffect(wxString(name));
    m_effects.Effects.push_back(effect);
    effect->AddEmitter(emitter_test_support::MakeEditorEmitter());
    cindel::CEmitterInstance* emitter = effect->GetEmitters()[0].get();
    emitter->setSysMinLifeTime(-1);
    emitter->setSysMaxLifeTime(-1);
    emitter->setMinLifeTime(10000);
    emitter->setMaxLifeTime(10000);
    emitter->resetTimers();
  }

  CEffectsManagerCQE m_effects;
};

TEST_F(AttachedEffects, EffectEventStartsAnEffectOnTheObjectThatPlaysItsTimeThenGoesWithItsLastParticle) {
  CLevelObject* object = Torch(600, 0);
  object->Update(150);
  ASSERT_EQ(object->GetAttachedEffects().size(), 1u);
  CEffectAttached* sparks = Find(object, "Sparks");
  ASSERT_NE(sparks, nullptr);
  EXPECT_EQ(sparks->GetOwner(), object);
  EXPECT_EQ(sparks->GetSceneNode()->getParent(), object->GetSceneNode());
  EXPECT_EQ(sparks->GetSceneNode()->getID(), 9);
  EXPECT_TRUE(sparks->IsScaledTime());  // state-set events run on the object's time
  EXPECT_EQ(object->FindAttachedEffect(sparks->GetEventId()), sparks);
  // The effect lasts 600 - 100 = 500. The whole step of 150 in which it started is taken off, not
  // just the 50 that passed after its start.
  EXPECT_EQ(sparks->GetRemainingTime(), 500 - 150);

  object->Update(200);  // to 350: "Smoke" starts at 300
  CEffectAttached* smoke = Find(object, "Smoke");
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->GetRemainingTime(), -1);
  EXPECT_EQ(sparks->GetRemainingTime(), 150);

  // The particles are what keeps the effect attached once it stops emitting, so there have to be
  // some before its time runs out.
  m_scene->update(16.0f, false);  // both give off particles
  ASSERT_TRUE(Emitters(sparks)->HasParticles());
  // 150 less 200 would be negative, and the remaining time is held at 0. Running out ends the
  // emission but not the effect, which leaves in a later update, when its particles are gone.
  object->Update(200);  // the 500 of "Sparks" are over: it stops emitting
  ASSERT_EQ(Find(object, "Sparks"), sparks);
  EXPECT_FALSE(Emitter(sparks)->isEmitting());
  EXPECT_EQ(sparks->GetRemainingTime(), 0);

  Emitter(sparks)->clearParticles();  // its last particle is gone
  object->Update(10);
  EXPECT_EQ(Find(object, "Sparks"), nullptr);
  ASSERT_EQ(Find(object, "Smoke"), smoke);
  ASSERT_FALSE(smoke->GetEffect()->IsFinished());

  Emitter(smoke)->setVisible(false);  // a hidden emitter has finished
  object->Update(10);
  EXPECT_TRUE(object->GetAttachedEffects().empty());
}

TEST_F(AttachedEffects, EffectsOnTheObjectsTimeFollowItsSpeedAndTheEndOfAClipCutsThemToTheirStopDelay) {
  CLevelObject* object = Torch(5000, 200);
  // Clip 0 at double speed and without looping. A step of 100 therefore moves both the clip and
  // the effect's time by 200, leaving 4900 - 200 = 4700.
  object->PlayAnimation(0, 2.0f, false);
  object->Update(100);  // 200 of the clip: "Sparks" started at 100
  CEffectAttached* sparks = Find(object, "Sparks");
  ASSERT_NE(sparks, nullptr);
  EXPECT_EQ(sparks->GetRemainingTime(), 4900 - 200);
  m_scene->update(16.0f, false);  // its particles keep it after it stops emitting

  // 450 at double speed is 900, and 200 + 900 passes the clip's end at 1000. The step also passes
  // 300, yet "Smoke" does not start, because a clip that ends in a step reports no further events.
  object->Update(450);  // the clip ends: nothing more is reported
  ASSERT_TRUE(object->GetAnimatedObject()->IsFinished());
  EXPECT_EQ(Find(object, "Smoke"), nullptr);
  ASSERT_EQ(Find(object, "Sparks"), sparks);
  // 200 left at the end, less the 900 of this step.
  EXPECT_EQ(sparks->GetRemainingTime(), 0);
  EXPECT_FALSE(Emitter(sparks)->isEmitting());
}

TEST_F(AttachedEffects, ANewAnimationDropsTheEffectsThatStopWithTheOldOne) {
  CLevelObject* object = Torch(5000, 0);
  object->Update(400);
  ASSERT_NE(Find(object, "Sparks"), nullptr);
  ASSERT_NE(Find(object, "Smoke"), nullptr);
  // No update follows the change, so the drop happens as the new animation is set. "Smoke" stays
  // because its event has StopWithAnim switched off.
  object->SetPropertyValue(wxT("Animation"), wxEmptyString, wxT("run"), false);
  EXPECT_EQ(Find(object, "Sparks"), nullptr);
  EXPECT_NE(Find(object, "Smoke"), nullptr);
}

// The event that fires reads the set registered under the template's name
// at that moment, whatever became of the set the object fired from before.
TEST_F(AttachedEffects, FiredEventsReadTheSetNowRegisteredUnderTheTemplatesName) {
  // The object's own state set, built anew; "Smoke" at 300 turned into
  // "Sparks" when asked.
  const auto rebuild = [](CLevelObject* object, bool smokeBecomesSparks) {
    if (smokeBecomesSparks) {
      CArrayProperty* anims =
          ElementArray(Resized(object->GetTemplate()->FindProperty(wxT("states"), wxT("States")), 1), 0, "anims", 1);
      // The arrays are asked for with the sizes they already have, so they keep their elements,
      // and the second event still starts at 300.
      Set(ElementArray(ElementArray(anims, 0, "ss_Effect", 1), 0, "events", 2), 1, "Effect", "Sparks");
    }
    wxString key;
    // Building fills in the key under which the set belongs, so the registration replaces the set
    // that the object has fired from so far.
    CAnimEventSet* set = BuildStateSetEventSet(object->GetTemplate(), wxEmptyString, true,
                                               object->GetAnimatedObject(), key);
    CAnimEventManager::GetSingleton()->Register(key, set);
  };
  struct SCase {
    const char* name;
    std::function<void(CLevelObject*)> change;
    std::vector<wxString> effects;
  };
  // Each case changes the registration between the two events. "Sparks" has been started already
  // and must stay; what becomes of the event at 300 depends on the set found at that time. An
  // empty registration counts like a removed one.
  const SCase cases[] = {
      {"unchanged", [](CLevelObject*) {}, {wxT("Sparks"), wxT("Smoke")}},
      {"removed", [](CLevelObject*) { CAnimEventManager::GetSingleton()->Remove(wxT("Torch")); }, {wxT("Sparks")}},
      {"replaced by an empty set",
       [](CLevelObject*) { CAnimEventManager::GetSingleton()->Register(wxT("Torch"), nullptr); },
       {wxT("Sparks")}},
      {"rebuilt from changed events", [&](CLevelObject* object) { rebuild(object, true); },
       {wxT("Sparks"), wxT("Sparks")}},
      {"removed, then registered again",
       [&](CLevelObject* object) {
         CAnimEventManager::GetSingleton()->Remove(wxT("Torch"));
         // An update without a registered set must not make the object give up on its events:
         // after the rebuild the step from 160 to 360 still has to start "Smoke".
         object->Update(10);  // nothing fires between 150 and 160
         rebuild(object, false);
       },
       {wxT("Sparks"), wxT("Smoke")}},
  };
  for (const SCase& c : cases) {
    CLevelObject* object = Torch(600, 0);
    object->Update(150);  // "Sparks" fired from the set under "Torch"
    ASSERT_NE(Find(object, "Sparks"), nullptr) << c.name;
    c.change(object);
    object->Update(200);  // past 300, where the second event fires
    std::vector<wxString> effects;
    for (const std::unique_ptr<CEffectAttached>& attached : object->GetAttachedEffects())
      effects.push_back(Emitters(attached.get()) ? Emitters(attached.get())->GetName() : wxString(wxT("?")));
    EXPECT_EQ(effects, c.effects) << c.name;
    m_objectsHeld.clear();  // gone before the next case's template takes the name
  }
}

TEST_F(AttachedEffects, AnEffectTheProjectLacksIsDroppedAtTheNextUpdate) {
  // SetUp has added both effects, so they are taken out again. The event at 100 still fires, but
  // the name it gives leads to nothing.
  m_effects.ClearEffects();
  CLevelObject* object = Torch(600, 0);
  object->Update(150);
  EXPECT_TRUE(object->GetAttachedEffects().empty());
}

}  // namespace

// ---- The end of an interactive transform ----

struct STransformCommitCase {
  const char* name;
  const char* flags;  // the template's flags
  int apply;          // what ApplyToSelection is told
};

// GoogleTest finds this function through the namespace of the type and uses it to print the
// parameter; otherwise it would show the bytes of the struct.
void PrintTo(const STransformCommitCase& c, std::ostream* out) { *out << c.name; }

class LevelObjectTransformCommit : public LevelObjectMesh,
                                   public testing::WithParamInterface<STransformCommitCase> {
 protected:
  // Whether the collision manager finds geometry on the vertical line
  // through (x, y).
  bool HitsAt(float x, float y) const {
    orvane::core::vector3df hit;
    // The line runs from 100000 above to 100000 below, so the height of the object does not
    // matter, and the point that was hit is ignored.
    return m_collisions.GetCollisionPoint(orvane::core::vector3df(x, y, 100000.0f),
                                          orvane::core::vector3df(x, y, -100000.0f), hit);
  }
};

TEST_P(LevelObjectTransformCommit, CollisionDataIsWhereTheObjectWasMoved) {
  const STransformCommitCase& c = GetParam();
  // A model with real geometry is needed, since the documents built above have nodes without
  // triangles. If the samples lack the file, the string stays empty and the test stops here.
  std::string crate;
  for (const bdae::SampleFile& file : bdae::SampleMeshFiles())
    if (file.path == "meshes/crate.bdae") crate = Write("crate.bdae", file.bytes);
  ASSERT_FALSE(crate.empty());
  CLevelObject* object = Object(7, AddTemplate("Crate", c.flags, crate.c_str(), crate.c_str()));
  object->LoadMesh(false);
  ASSERT_NE(object->GetCollisionNode(), nullptr);
  ASSERT_GT(object->GetTriangleCount(), 0);
  ASSERT_TRUE(HitsAt(1, 2)) << "the crate stands at (1, 2, 3)";

  m_selection.Select(object);
  // A drag: moved without commit, then reported. The triangles follow the
  // object at every step; the finished step rebuilds them from the model.
  m_selection.TranslateSelection(orvane::core::vector3df(5000, 0, 0), false);
  m_selection.ApplyToSelection(c.apply);
  // The crate has moved from x = 1 to 1 + 5000 = 5001. Its old place is tested as well, because
  // triangles that were added anew without removing the earlier ones would still be hit there.
  EXPECT_TRUE(HitsAt(5001, 2));
  EXPECT_FALSE(HitsAt(1, 2));
  EXPECT_GT(object->GetTriangleCount(), 0);
  // The selection is emptied while the object still exists; the fixture releases it afterwards.
  m_selection.ClearSelection();
}

// The case names become part of the test names, for which GoogleTest requires them to be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Flags, LevelObjectTransformCommit,
    testing::Values(STransformCommitCase{"Finished", "COLLISION", 3},
                    STransformCommitCase{"Dragging", "COLLISION", 2},
                    STransformCommitCase{"FinishedScale", "COLLISION, BEAST_OBJECT", 9}),
    [](const testing::TestParamInfo<STransformCommitCase>& info) { return std::string(info.param.name); });

}  // namespace lanthorn::test
