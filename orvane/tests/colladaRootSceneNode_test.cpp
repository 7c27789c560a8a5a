// The collada node scene node ("daen") built from a node description, and
// the root scene node ("daer"): skins, materials and their owner links, the
// mesh-source naming rule of controller nodes, light resolution, the finds
// that compare exactly or ignore case, its "Source" attribute, camera
// targets, the culling hand-over, the controller binding and the node links.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CColladaCameraSceneNode.h"
#include "orvane/collada/CColladaControllerSceneNode.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CColladaSceneNode.h"
#include "orvane/collada/CColladaTargetSceneNode.h"
#include "orvane/collada/CParametricControllerBinding.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/IColladaMesh.h"
#include "orvane/io/CAttributes.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLightSceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CNodeLinkSet.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CNullDriver.h"

namespace orvane::test {
namespace {

using collada::CColladaDatabase;
using collada::CRootSceneNode;
using collada::CRootSceneNodePtr;
namespace format = bdae::format;

// One effect and two materials on it.
void WriteMaterials(bdae::DocumentWriter& doc, const char* first, const char* second) {
  // Both materials use effect 0 and differ in their ids. Their order fixes the indexes: the tests
  // reach the first as material 0 and the second as material 1.
  const bdae::Place effects = doc.library(format::kRootEffects, 1, format::kEffectSize);
  doc.effect(effects, "effect");
  const bdae::Place materials = doc.library(format::kRootMaterials, 2, format::kMaterialSize);
  doc.material(materials, first, 0);
  doc.material(materials.at(format::kMaterialSize), second, 0);
}

class ColladaNodes : public ColladaDriverTest {
 protected:
  // Two materials, "stone" and "wood", and one visual scene of three nodes.
  std::string WriteDocument() {
    bdae::DocumentWriter doc;
    WriteMaterials(doc, "stone", "wood");
    const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
    const bdae::Place nodes = doc.visualScene(scenes, "scene", 3);
    doc.node(nodes, "hidden", "Hidden");
    bdae::NodeTransform hidden;
    // The visibility values 0 and 7 mark the two sides of the rule: zero hides the node, and a
    // value other than 1 still shows it.
    hidden.visible = 0;
    bdae::SetNodeTransform(doc, nodes, hidden);
    doc.node(nodes.at(format::kNodeSize), "shown", "Shown");
    bdae::NodeTransform shown;
    shown.visible = 7;
    bdae::SetNodeTransform(doc, nodes.at(format::kNodeSize), shown);
    doc.node(nodes.at(2 * format::kNodeSize), "turned", "Turned");
    bdae::NodeTransform turned;
    turned.position[0] = 1, turned.position[1] = 2, turned.position[2] = 3;
    // Four halves form a unit quaternion, as 4 * 0.25 = 1. The value is exact in binary, so the
    // test can compare without a tolerance. All the numbers of this node differ from the defaults,
    // so a part that was not taken over shows up.
    turned.rotation[0] = 0.5f, turned.rotation[1] = 0.5f, turned.rotation[2] = 0.5f, turned.rotation[3] = 0.5f;
    turned.scale[0] = 4, turned.scale[1] = 5, turned.scale[2] = 6;
    bdae::SetNodeTransform(doc, nodes.at(2 * format::kNodeSize), turned);
    return Write("nodes.bdae", doc.finish());
  }
};

TEST_F(ColladaNodes, APlainNodeTakesItsDescription) {
  CColladaDatabase db(WriteDocument().c_str());
  ASSERT_TRUE(db.getResFile());
  const res::array nodes = db.getView().arrayOf(db.getVisualScene(0) + collada::SVisualScene::kNodes,
                                                collada::SNode::kSize);
  ASSERT_EQ(nodes.count, 3u);
  struct Case {
    const char* name;
    const u8* description;
    const char* nodeName;
    bool visible;
    core::vector3df position;
    core::quaternion rotation;
    core::vector3df scale;
  };
  // The first row has no description at all. The node then gets an empty name, is visible and has
  // the identity transform, which is also what the two visibility rows expect for their
  // transforms.
  const Case cases[] = {
      {"no description", nullptr, "", true, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}},
      {"visibility 0", nodes.at(0, collada::SNode::kSize), "Hidden", false, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}},
      {"visibility 7", nodes.at(1, collada::SNode::kSize), "Shown", true, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}},
      // A quaternion as stored, not Euler angles.
      {"quaternion", nodes.at(2, collada::SNode::kSize), "Turned", true, {1, 2, 3}, {0.5f, 0.5f, 0.5f, 0.5f}, {4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const collada::CColladaSceneNodePtr node(new collada::CColladaSceneNode(db, c.description));
    EXPECT_EQ(node->getType(), scene::MakeNodeType('d', 'a', 'e', 'n'));
    EXPECT_STREQ(node->getName(), c.nodeName);
    EXPECT_EQ(node->isVisible(), c.visible);
    EXPECT_EQ(node->getPosition(), c.position);
    // The parts are compared one by one and exactly, so a failure says which one is off.
    const core::quaternion& r = node->getRotation();
    EXPECT_EQ(r.X, c.rotation.X);
    EXPECT_EQ(r.Y, c.rotation.Y);
    EXPECT_EQ(r.Z, c.rotation.Z);
    EXPECT_EQ(r.W, c.rotation.W);
    EXPECT_EQ(node->getScale(), c.scale);
    EXPECT_EQ(node->getDatabase().getResFile(), db.getResFile());
  }
}

// A mesh that records the skeleton bindings it is given.
class CBindingMesh : public scene::CSimpleMesh, public collada::ISkeletonBinding {
 public:
  // Keeps the arguments of each call in order, so a test can tell a missing binding from a double
  // one and check which root was passed.
  void bindSkin(CRootSceneNode* root, u32 flags) override { Binds.push_back({root, flags}); }
  std::vector<std::pair<CRootSceneNode*, u32>> Binds;
};

// A collada mesh with an object id and nothing else.
class CNamedMesh : public collada::IColladaMesh {
 public:
  // The id is a member of the base class and therefore cannot stand in the initializer list. It is
  // what findMorph compares.
  CNamedMesh(const CColladaDatabase& database, const char* id) : IColladaMesh(database) { mObjectId = id; }
  u32 getKind() const override { return collada::ECMT_MORPHING; }
  u32 getMeshBufferCount() const override { return 0; }
  scene::CMeshBuffer* getMeshBuffer(u32) const override { return nullptr; }
  const core::aabbox3df& getBoundingBox() const override { return mBox; }
  void setBoundingBox(const core::aabbox3df& box) override { mBox = box; }
  collada::IColladaMeshPtr clone() override { return nullptr; }
  video::CMaterialPtr getMaterial(u32) const override { return nullptr; }
  video::CMaterialVertexAttributeMapPtr getMaterialVertexAttributeMap(u32) const override { return nullptr; }
  void setMaterial(u32, const video::CMaterialPtr&, const video::CMaterialVertexAttributeMapPtr&) override {}
  const u8* getMeshRecord() const override { return nullptr; }

 private:
  core::aabbox3df mBox;
};

// Counts the light hooks and answers them with a new light named "made".
class CLightFactory : public collada::CColladaFactory {
 public:
  // The two hooks keep separate lists: this one is asked for light parameters of a renderer, the
  // other for those of a material. A request that went to the wrong hook would appear in the wrong
  // list.
  collada::ISceneNodeHandle findLightSceneNode(CColladaDatabase&, void*, u16, u32, const char* id) override {
    RendererAsked.push_back(id);
    return Made();
  }
  collada::ISceneNodeHandle findLightSceneNodeAlt(CColladaDatabase&, void*, u16, u32, const char* id) override {
    MaterialAsked.push_back(id);
    return Made();
  }
  // A new light is made at each call, and it has no parent. That matters to the root, which
  // attaches and lists a resolved light if it is still without one.
  static collada::ISceneNodeHandle Made() {
    scene::ISceneNodePtr light(new scene::CLightSceneNode(new video::SLight));
    light->setName("made");
    return light;
  }
  std::vector<std::string> RendererAsked, MaterialAsked;
};

// Each case opens its own database and builds its own root from the same file, so materials,
// lights and skins do not carry over. A failed assertion inside a case returns from that lambda
// alone, and the later cases still run.
TEST_F(ColladaNodes, RootEdgeCases) {
  const std::string path = WriteDocument();
  struct Case {
    const char* name;
    void (*run)(ColladaNodes& test, const std::string& path);
  };
  const Case cases[] = {
      {"a skin added after finalizeConstruction binds at once",
       [](ColladaNodes&, const std::string& path) {
         CColladaDatabase db(path.c_str());
         const CRootSceneNodePtr root(new CRootSceneNode(db));
         const boost::intrusive_ptr<CBindingMesh> early(new CBindingMesh), late(new CBindingMesh);
         // Until construction ends, a skin just waits in the list, as the nodes it needs may not
         // exist yet. finalizeConstruction binds what is waiting and empties the list.
         root->addSkin(early);
         EXPECT_TRUE(early->Binds.empty());
         EXPECT_EQ(root->getPendingSkins().size(), 1u);
         root->finalizeConstruction();
         ASSERT_EQ(early->Binds.size(), 1u);
         EXPECT_EQ(early->Binds[0], std::make_pair(root.get(), 0u));
         EXPECT_TRUE(root->getPendingSkins().empty());
         // After that point nothing would come back to empty the list, so the skin is bound within
         // the call and does not enter it.
         root->addSkin(late);
         ASSERT_EQ(late->Binds.size(), 1u);
         EXPECT_TRUE(root->getPendingSkins().empty());
       }},
      {"getMaterial(count) is empty",
       [](ColladaNodes& test, const std::string& path) {
         CColladaDatabase db(path.c_str());
         const CRootSceneNodePtr root(new CRootSceneNode(db));
         const video::CMaterialPtr stone = root->getMaterial(db.getMaterial(0), test.mDriver.get());
         ASSERT_TRUE(stone);
         // The second request yields the same object and leaves the count at 1: a material is
         // built once per root and then found by its id.
         EXPECT_EQ(root->getMaterial(db.getMaterial(0), test.mDriver.get()), stone);  // cached by id
         EXPECT_EQ(root->getMaterialCount(), 1u);
         EXPECT_EQ(root->getMaterial(0u), stone);
         // With one material, 0 is the last valid index. The index that equals the count is
         // answered with an empty pointer.
         EXPECT_FALSE(root->getMaterial(1u));
         // The material knows the root that built it. Two later tests show how this link and the
         // cache entry end.
         EXPECT_EQ(stone->getOwner(), root.get());
       }},
      {"the kind-7 naming rule",
       [](ColladaNodes&, const std::string& path) {
         CColladaDatabase db(path.c_str());
         const CRootSceneNodePtr root(new CRootSceneNode(db));
         // The tree is root, then "Body", then two mesh nodes. The mesh named plain "skin" is
         // added first, so a search by the bare source name would come upon it before the right
         // one.
         scene::ISceneNode* body = new collada::CColladaSceneNode(db, nullptr);
         body->setName("Body");
         root->addChild(body);
         const scene::IMeshPtr wrong(new scene::CSimpleMesh), right(new scene::CSimpleMesh);
         // A mesh node with the source's name alone does not match; the one
         // named after its parent, "_" and the source id does.
         (new scene::CMeshSceneNode(wrong, body, -1))->setName("skin");
         (new scene::CMeshSceneNode(right, body, -1))->setName("Body_skin");
         auto* controller = new collada::CColladaControllerSceneNode(db, nullptr, 7, "skin");
         // The controller's own name plays no part in the rule. "Body" in the matching name comes
         // from the parent of the mesh node.
         controller->setName("Driver");
         root->addChild(controller);
         root->addControllerNode(controller);
         // No mesh node is called "Body_nothing", so this controller stays without a mesh. It must
         // not disturb the other one or stop the construction.
         auto* other = new collada::CColladaControllerSceneNode(db, nullptr, 7, "nothing");
         root->addChild(other);
         root->addControllerNode(other);
         // Sources are looked up here and not when a controller is added, so the order in which
         // controllers and mesh nodes join the tree does not matter. The controller's source name
         // is replaced by the full name that matched.
         root->finalizeConstruction();
         EXPECT_EQ(controller->getSourceMesh(), right);
         EXPECT_EQ(controller->getSourceName(), "Body_skin");
         EXPECT_FALSE(other->getSourceMesh());
       }},
      {"a light id without '#' goes straight to the factory",
       [](ColladaNodes& test, const std::string& path) {
         CLightFactory factory;
         // The factory has to be given to the database, since the root reaches the hooks through
         // it.
         CColladaDatabase db(path.c_str(), &factory);
         const CRootSceneNodePtr root(new CRootSceneNode(db));
         scene::ISceneNodePtr sun(new scene::CLightSceneNode(new video::SLight));
         sun->setName("sun");
         root->addChild(sun.get());
         // The light is a child of the root and also an entry in its light list. These are
         // separate: addChild does not fill the list, and lookups by "#" id go through the list.
         root->addLight(sun);
         const video::CMaterialPtr material = root->getMaterial(db.getMaterial(0), test.mDriver.get());
         ASSERT_TRUE(material);
         // A light called "sun" is in the list, yet without the "#" the list is not searched and
         // the factory is asked. With the marker, in the third call, the listed light is used and
         // the factory hears nothing, so each hook ends up with one request.
         root->addMaterialLightParameter(material, "sun", 0, 0);       // operation 60
         root->addRendererLightParameter(material->getMaterialRenderer().get(), "sun", 0, 1);  // operation 59
         root->addMaterialLightParameter(material, "#sun", 0, 2);      // found in the list
         root->resolveLightParameters();
         EXPECT_EQ(factory.MaterialAsked, std::vector<std::string>{"sun"});
         EXPECT_EQ(factory.RendererAsked, std::vector<std::string>{"sun"});
         EXPECT_TRUE(root->getLightParameters().empty());
         // The two made lights had no parent: attached and listed; the found
         // one already had its parent.
         EXPECT_EQ(root->getLights().size(), 3u);
         EXPECT_EQ(sun->getParent(), root.get());
         // The known light and the two made ones give three children, just as they give three list
         // entries. Neither place holds the found light twice.
         EXPECT_EQ(root->getChildren().size(), 3u);
       }},
      {"finds compare exactly or ignore case",
       [](ColladaNodes&, const std::string& path) {
         CColladaDatabase db(path.c_str());
         const CRootSceneNodePtr root(new CRootSceneNode(db));
         scene::ISceneNodePtr sun(new scene::CLightSceneNode(new video::SLight));
         sun->setName("sun");
         // Added to the list but not to the tree, which is enough for findLight.
         root->addLight(sun);
         EXPECT_EQ(root->findLight("sun"), sun.get());
         EXPECT_EQ(root->findLight("Sun"), nullptr);
         const boost::intrusive_ptr<CNamedMesh> morph(new CNamedMesh(db, "morph-a"));
         root->addMorph(morph);
         EXPECT_EQ(root->findMorph("morph-a"), morph.get());
         EXPECT_EQ(root->findMorph("MORPH-A"), nullptr);
         // Removal takes the plain pointer. The test's own reference keeps the mesh alive, so the
         // failed find afterwards speaks of the list and not of a destroyed object.
         root->removeMorph(morph.get());
         EXPECT_EQ(root->findMorph("morph-a"), nullptr);
         const boost::intrusive_ptr<collada::CColladaControllerSceneNode> controller(
             new collada::CColladaControllerSceneNode(db, nullptr, 0, ""));
         controller->setName("Body");
         root->addControllerNode(controller.get());
         // Controllers are found regardless of case, unlike lights and morphs. Code that moves
         // from one find to another has to keep this difference in mind.
         EXPECT_EQ(root->findControllerNode("BODY"), controller.get());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run(*this, path);
  }
}

TEST_F(ColladaNodes, AnUnresolvedLightIsLoggedAsAnError) {
  CColladaDatabase db(WriteDocument().c_str());
  const CRootSceneNodePtr root(new CRootSceneNode(db));
  const video::CMaterialPtr material = root->getMaterial(db.getMaterial(0), mDriver.get());
  ASSERT_TRUE(material);
  // The marker sends this reference to the lookup by id, and no light of that name exists anywhere
  // in the test.
  root->addMaterialLightParameter(material, "#nowhere", 3, 0);
  root->resolveLightParameters();
  EXPECT_EQ(mLog.count("failed to resolve light parameter", ELL_ERROR), 1);
  // The failed entry is dropped like a resolved one. Resolving again would neither retry it nor
  // repeat the message.
  EXPECT_TRUE(root->getLightParameters().empty());
  EXPECT_TRUE(root->getLights().empty());
}

TEST_F(ColladaNodes, ALightParameterFollowsALightOfARegisteredScene) {
  // The lamp gets a unique identifier but no name, and it is not in the new root's light list. The
  // one way to find it is by its identifier through the other scene.
  struct CLamp : scene::CLightSceneNode {
    CLamp() : scene::CLightSceneNode(new video::SLight) {}
    const char* getUID() const override { return "lamp"; }
  };
  // Held for the whole test, as the lamp can be reached just as long as the scene exists. No
  // further call is needed to register it.
  const scene::CSceneManagerPtr scene(new scene::CSceneManager);
  const scene::ISceneNodePtr lamp(new CLamp);
  scene->getRootSceneNode()->addChild(lamp.get());
  CColladaDatabase db(WriteDocument().c_str());
  const CRootSceneNodePtr root(new CRootSceneNode(db));
  const video::CMaterialPtr material = root->getMaterial(db.getMaterial(0), mDriver.get());
  ASSERT_TRUE(material);
  root->addMaterialLightParameter(material, "#lamp", 0, 0);
  root->resolveLightParameters();
  // Without the registered scene the same reference fails (see above).
  EXPECT_EQ(mLog.count("failed to resolve light parameter", ELL_ERROR), 0);
  EXPECT_EQ(mLog.count("not available", ELL_WARNING), 0);
  EXPECT_TRUE(root->getLightParameters().empty());
  EXPECT_TRUE(root->getLights().empty()) << "a light with a parent stays where it is";
  // The parameter uses the lamp without moving it. Attaching it to the new root would have taken
  // it out of the scene it belongs to.
  EXPECT_EQ(lamp->getParent(), scene->getRootSceneNode());
}

TEST_F(ColladaNodes, AMaterialDroppedByItsLastUserLeavesTheCache) {
  CColladaDatabase db(WriteDocument().c_str());
  const CRootSceneNodePtr root(new CRootSceneNode(db));
  video::CMaterialPtr stone = root->getMaterial(db.getMaterial(0), mDriver.get());
  const video::CMaterialPtr wood = root->getMaterial(db.getMaterial(1), mDriver.get());
  ASSERT_TRUE(stone && wood);
  ASSERT_EQ(root->getMaterialCount(), 2u);
  // Giving up the last outside reference leaves the material with the cache's own, and that is the
  // moment it leaves the root. No cleanup call is involved, and the second material stays because
  // the test still holds it.
  stone = nullptr;  // the cache's and this one: the count was 2
  EXPECT_EQ(root->getMaterialCount(), 1u);
  EXPECT_FALSE(root->findMaterial("stone"));
  EXPECT_EQ(root->findMaterial("wood"), wood);
}

TEST_F(ColladaNodes, ADestroyedRootLeavesItsMaterialsWithoutOwner) {
  CColladaDatabase db(WriteDocument().c_str());
  CRootSceneNodePtr root(new CRootSceneNode(db));
  const video::CMaterialPtr stone = root->getMaterial(db.getMaterial(0), mDriver.get());
  ASSERT_TRUE(stone);
  EXPECT_EQ(stone->getOwner(), root.get());
  // The material outlives the root here. Its owner link does not keep the root alive, so the root
  // has to clear the link while it goes, or the material would be left with a pointer to a
  // destroyed object.
  root = nullptr;
  EXPECT_EQ(stone->getOwner(), nullptr);
}

TEST_F(ColladaNodes, TheRootWritesItsSourceFile) {
  const std::string path = WriteDocument();
  CColladaDatabase db(path.c_str());
  const CRootSceneNodePtr root(new CRootSceneNode(db));
  io::CAttributes attributes;
  root->serializeAttributes(&attributes);
  EXPECT_EQ(attributes.getAttributeAsString("Source"), path);
  EXPECT_EQ(attributes.getAttributeAsString("Type"), "daer");
  // The root takes the path of its file as its name, which is why two attributes show the same
  // text.
  EXPECT_EQ(attributes.getAttributeAsString("Name"), path);
}

// ---- accessors, lookups, camera targets, culling, binding, node links ----

// A `Base` that appends its name to the log when it is destroyed.
template <class Base>
class CLogged : public Base {
 public:
  // The first two arguments are for the log, the rest go on to the base class unchanged. The log
  // is held by reference and written to in the destructor, so it must still exist when the object
  // goes.
  template <class... Args>
  CLogged(std::vector<std::string>& log, std::string name, Args&&... args)
      : Base(std::forward<Args>(args)...), Log(log), Name(std::move(name)) {}

 protected:
  // A derived destructor runs before that of its base. An object therefore logs its name before
  // the base class releases what it holds, and the orders expected below rely on this.
  ~CLogged() override { Log.push_back(Name); }

 private:
  std::vector<std::string>& Log;
  std::string Name;
};

using CLoggedObject = CLogged<IReferenceCounted>;
using CLoggedNode = CLogged<scene::CEmptySceneNode>;
using CLoggedLinkSet = CLogged<scene::CNodeLinkSet>;
using CLoggedBinding = CLogged<collada::CParametricControllerBinding>;

// A node with a unique identifier (collada nodes built without a description
// answer an empty one).
class CIdentifiedNode : public scene::CEmptySceneNode {
 public:
  // The node owns the text, so the pointer that getUID returns stays valid as long as the node
  // does.
  explicit CIdentifiedNode(std::string uid) : Uid(std::move(uid)) {}
  const char* getUID() const override { return Uid.c_str(); }

 private:
  std::string Uid;
};

class CRecordingConsumer : public scene::ICullingDataConsumer {
 public:
  void consume(scene::ISceneNode* node, u32 argument) override { Consumed.push_back({node, argument}); }
  std::vector<std::pair<scene::ISceneNode*, u32>> Consumed;
};

class ColladaRoot : public ColladaDriverTest {
 protected:
  // Materials "A" and "B", the camera "camera-a", and a visual scene whose one
  // node "RootBone" holds an instance of the camera.
  std::string WriteDocument() {
    bdae::DocumentWriter doc;
    WriteMaterials(doc, "A", "B");
    bdae::Camera(doc, doc.library(format::kRootCameras, 1, format::kCameraSize), "camera-a",
                 {0, 0.5f, 2.0f, 4.0f, 80.0f});
    const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
    const bdae::Place node = doc.visualScene(scenes, "scene", 1);
    doc.node(node, "root-bone", "RootBone");
    // The camera hangs below the node by its url alone. Building the scene has to follow
    // "#camera-a" to the camera's record and place the new camera node under "RootBone".
    doc.instance(doc.instances(node, 1), bdae::kCamera, doc.urlRecord(16, "#camera-a"));
    bdae::SceneInstances(doc, {"#scene"});
    return Write("level.bdae", doc.finish());
  }

  collada::CColladaCameraSceneNodePtr Camera(const CColladaDatabase& db, const char* name) {
    const collada::CColladaCameraSceneNodePtr camera(new collada::CColladaCameraSceneNode(db, db.findCamera("camera-a")));
    // The name given here replaces whatever the description supplied. A later lookup case relies
    // on that: findCamera with "camera-a" finds nothing, because it goes by the node's name.
    camera->setName(name);
    return camera;
  }
};

TEST_F(ColladaRoot, AttributesTypeAndCulling) {
  const std::string path = WriteDocument();
  CColladaDatabase db(path.c_str());
  const CRootSceneNodePtr root(new CRootSceneNode(db));

  io::CAttributes before;
  root->serializeAttributes(&before);
  const std::vector<std::string> expected = {"Type",     "Name",     "UID",     "ScopeID",          "Id",
                                             "Position", "Rotation", "Scale",   "Visible",          "AutomaticCulling",
                                             "IsDebugObject", "Source"};
  std::vector<std::string> names;
  for (u32 i = 0; i < before.getAttributeCount(); ++i) names.push_back(before.getAttributeName(static_cast<s32>(i)));
  // The whole list is compared in order, so an attribute added to the base node or moved within it
  // breaks this test as well.
  EXPECT_EQ(names, expected) << "the base node's attributes, then the source";
  EXPECT_EQ(before.getAttributeAsString("Source"), path);
  EXPECT_EQ(path.substr(path.size() - 10), "level.bdae");

  // Reading back leaves the source: it is the database's file name.
  io::CAttributes other;
  other.addString("Source", "other.bdae");
  other.addString("Name", "renamed");
  root->deserializeAttributes(&other);
  // The new name is ignored along with the new source: reading attributes back changes neither.
  EXPECT_STREQ(root->getName(), path.c_str());

  const u32 type = root->getType();
  // The first letter sits in the lowest byte and the last in the highest. Taking the bytes from
  // the bottom up gives the code in reading order.
  const char code[4] = {static_cast<char>(type & 0xFF), static_cast<char>((type >> 8) & 0xFF),
                        static_cast<char>((type >> 16) & 0xFF), static_cast<char>(type >> 24)};
  EXPECT_EQ(std::string(code, 4), "daer");

  // The root keeps this mode apart from the node's own flags: the getter answers 2 afterwards,
  // while the written attribute stays what it was.
  root->setAutomaticCulling(nullptr, 2);
  EXPECT_EQ(root->getAutomaticCulling(), 2u);
  io::CAttributes after;
  root->serializeAttributes(&after);
  EXPECT_EQ(after.getAttributeAsString("AutomaticCulling"), before.getAttributeAsString("AutomaticCulling"))
      << "the base flags keep their mode";
}

TEST_F(ColladaRoot, MaterialsAndLookups) {
  CColladaDatabase db(WriteDocument().c_str());
  const CRootSceneNodePtr root(new CRootSceneNode(db));
  const video::CMaterialPtr a = root->getMaterialByName("A", mDriver.get());
  const video::CMaterialPtr b = root->getMaterialByName("B", mDriver.get());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(root->getMaterialCount(), 2u);
  // Indexes follow the order in which the materials were built, and "B" was second.
  EXPECT_EQ(root->getMaterial(1u), b);
  EXPECT_FALSE(root->getMaterial(2u));
  EXPECT_FALSE(root->getMaterialByName("a")) << "exact comparison, and no driver to build with";
  // No driver is needed here because the material has been built already and comes from the cache.
  EXPECT_EQ(root->getMaterialByName("A"), a);

  const scene::ISceneNodePtr bone(new scene::CEmptySceneNode);
  bone->setName("RootBone");
  // The node is listed with the root but is not its child, so findNode goes by the list of named
  // nodes.
  root->addNode(bone);
  const collada::CColladaCameraSceneNodePtr camera = Camera(db, "MainCam");
  root->addCamera(camera.get());
  const scene::ISceneNodePtr light(new scene::CLightSceneNode(new video::SLight));
  light->setName("Light01");
  root->addLight(light);
  struct Case {
    const char* name;
    scene::ISceneNode* found;
    scene::ISceneNode* expected;
  };
  // The finds run while this table is being filled; the loop below just compares. Nodes and
  // cameras ignore case, lights do not, and a null name is answered with null.
  const Case cases[] = {
      {"findNode ignores case", root->findNode("ROOTBONE"), bone.get()},
      {"findNode without a match", root->findNode("RootBone2"), nullptr},
      {"findNode of null", root->findNode(nullptr), nullptr},
      {"findCamera ignores case", root->findCamera("maincam"), camera.get()},
      {"findCamera without a match", root->findCamera("camera-a"), nullptr},
      {"findLight compares exactly", root->findLight("LIGHT01"), nullptr},
      {"findLight exact", root->findLight("Light01"), light.get()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.found, c.expected) << c.name;
}

TEST_F(ColladaRoot, CameraAndNodeTargetsResolveByUID) {
  CColladaDatabase db(WriteDocument().c_str());
  // Both nodes are held outside the loop, so they survive the root of each round and can serve in
  // the next one.
  const scene::ISceneNodePtr target(new CIdentifiedNode("Target01"));
  const scene::ISceneNodePtr previous(new CIdentifiedNode("Previous"));
  struct Case {
    const char* text;
    scene::ISceneNode* expected;
  };
  // The first character is the marker and the rest is the identifier. "#" alone leaves an empty
  // identifier, which must find nothing. An empty text means that there is nothing to resolve.
  const Case cases[] = {
      {"#Target01", target.get()},
      {"#TARGET01", target.get()},  // identifiers ignore case
      {"", previous.get()},         // no text: the camera keeps its target
      {"#", nullptr},
      {"#Nowhere", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("camera target \"") + c.text + "\"");
    const collada::CColladaCameraSceneNodePtr camera = Camera(db, "cam");
    // Set before the name so that two outcomes can be told apart: an empty text leaves this target
    // in place, while an identifier without a match takes it away.
    camera->setTargetNode(previous);
    camera->setTargetName(c.text);
    const CRootSceneNodePtr scene(new CRootSceneNode(db));
    // A node without an identifier comes first: the marker alone must not
    // bind it.
    scene->addChild(new collada::CColladaSceneNode(db, nullptr));
    scene->addChild(target.get());
    scene->addCamera(camera.get());
    // Target names are resolved here. The target must be in the tree by then, whereas the order in
    // which it and the camera were added is of no importance.
    scene->finalizeConstruction();
    EXPECT_EQ(camera->getTargetNode().get(), c.expected);
    // Target nodes follow the same rule, except that they start without one.
    const boost::intrusive_ptr<collada::CColladaTargetSceneNode> follower(
        new collada::CColladaTargetSceneNode(db, nullptr, c.text));
    scene->addTargetNode(follower.get());
    // Finishing the construction again is allowed and resolves what was added since, here the
    // follower.
    scene->finalizeConstruction();
    EXPECT_EQ(follower->getTarget().get(), c.text[0] ? c.expected : nullptr);
  }
}

TEST_F(ColladaRoot, ADestroyedRootLetsACameraAndItsTargetAboveItGo) {
  CColladaDatabase db(WriteDocument().c_str());
  std::vector<std::string> log;
  CRootSceneNodePtr root(new CRootSceneNode(db));
  // The camera is a child of the holder and also follows it, so the two refer to each other.
  // Counting references alone would not free such a ring; the root has to cut the camera's target
  // link as it goes.
  auto* holder = new CLogged<CIdentifiedNode>(log, "holder", "Holder");
  root->addChild(holder);
  auto* camera = new CLogged<collada::CColladaCameraSceneNode>(log, "camera", db, db.findCamera("camera-a"));
  holder->addChild(camera);
  root->addCamera(camera);
  camera->setTargetName("#Holder");
  root->finalizeConstruction();
  // Checked first, because without the link there would be no ring and the end of the test would
  // prove nothing.
  ASSERT_EQ(camera->getTargetNode().get(), holder);
  root = nullptr;
  EXPECT_EQ(log.size(), 2u) << "the camera and the node it follows are both destroyed";
}

TEST_F(ColladaRoot, PendingSkinsBindOnceInOrder) {
  CColladaDatabase db(WriteDocument().c_str());
  const CRootSceneNodePtr root(new CRootSceneNode(db));
  // With nothing waiting this call does nothing. It must not mark the root as constructed either,
  // or the skins added next would be bound at once instead of being queued.
  root->bindPendingSkins();
  EXPECT_TRUE(root->getPendingSkins().empty());
  EXPECT_FALSE(root->isConstructed()) << "binding skins is not the end of construction";
  const boost::intrusive_ptr<CBindingMesh> first(new CBindingMesh), second(new CBindingMesh);
  root->addSkin(first);
  root->addSkin(second);
  root->bindPendingSkins();
  EXPECT_EQ(first->Binds, (std::vector<std::pair<CRootSceneNode*, u32>>{{root.get(), 0u}}));
  EXPECT_EQ(second->Binds, (std::vector<std::pair<CRootSceneNode*, u32>>{{root.get(), 0u}}));
  EXPECT_TRUE(root->getPendingSkins().empty());
  // The list was emptied by the call before, so a repeat finds nothing and the skins are not bound
  // a second time.
  root->bindPendingSkins();
  EXPECT_EQ(first->Binds.size(), 1u);
}

TEST_F(ColladaRoot, CullingDataGoesOutOnlyWhileTheRegistrationFlagIsZero) {
  CColladaDatabase db(WriteDocument().c_str());
  const CRootSceneNodePtr root(new CRootSceneNode(db));
  // A new root starts with the flag at 1 and so holds its culling data back until the flag is set
  // to 0.
  EXPECT_EQ(root->getRegistrationFlag(), 1u);
  CRecordingConsumer consumer;
  root->sendCullingData(consumer);
  EXPECT_TRUE(consumer.Consumed.empty());
  root->setRegistrationFlag(0);
  root->sendCullingData(consumer);
  // The root passes itself, with 0 as the argument, and does so once per call.
  EXPECT_EQ(consumer.Consumed, (std::vector<std::pair<scene::ISceneNode*, u32>>{{root.get(), 0u}}));
}

TEST_F(ColladaRoot, AControllerBindingIsReleasedWhenReplaced) {
  CColladaDatabase db(WriteDocument().c_str());
  CRootSceneNodePtr root(new CRootSceneNode(db));
  const collada::CParametricControllerDescriptionPtr animator(new collada::CParametricControllerDescription);
  std::vector<std::string> log;
  // The root holds the one reference to the binding, so a logged name marks the moment the root
  // lets go. The binding knows the root too but cannot be keeping it alive, since clearing the
  // pointer at the end destroys both.
  root->setControllerBinding(new CLoggedBinding(log, "first", root.get(), animator, true));
  root->setControllerBinding(new CLoggedBinding(log, "second", root.get(), animator, true));
  EXPECT_EQ(log, std::vector<std::string>{"first"});
  root->setControllerBinding(nullptr);
  // Passing null is the way to remove a binding without a successor.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  root->setControllerBinding(new CLoggedBinding(log, "third", root.get(), animator, true));
  root = nullptr;
  EXPECT_EQ(log.back(), "third") << "the root releases its binding";
}

TEST_F(ColladaRoot, NodeLinksAreReleasedRecordByRecord) {
  CColladaDatabase db(WriteDocument().c_str());
  std::vector<std::string> log;
  // Each record's second node, link entries and first node, in list order;
  // then the list's objects; then the set itself.
  const std::vector<std::string> expected = {"second 1", "entry 1", "first 1", "second 2", "entry 2",
                                             "first 2",  "object 1", "object 2", "set"};
  const auto fill = [&log](CRootSceneNode& root) {
    // The lambda's own reference ends with the call, which leaves the root as the holder of the
    // set. Otherwise "set" could not appear in the log when the root releases it.
    const scene::CNodeLinkSetPtr set(new CLoggedLinkSet(log, "set"));
    for (const char* n : {"1", "2"}) {
      auto link = std::make_unique<scene::SNodeLink>();
      link->First = new CLoggedNode(log, std::string("first ") + n);
      link->Links.emplace_back(new CLoggedObject(log, std::string("entry ") + n));
      link->Second = new CLoggedNode(log, std::string("second ") + n);
      // The record moves into the set, and the object is stored beside it. The objects form a
      // separate group in the release order: both come after the last record.
      set->add(std::move(link), new CLoggedObject(log, std::string("object ") + n));
    }
    root.setNodeLinks(set);
  };

  CRootSceneNodePtr root(new CRootSceneNode(db));
  root->releaseNodeLinks();  // nothing held: nothing happens
  fill(*root);
  root->releaseNodeLinks();
  // The set is logged last although its destructor would log before letting go of its content. The
  // root must therefore empty the set first and drop it afterwards.
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(root->getNodeLinks());

  // The destructor releases them before its children go.
  log.clear();
  fill(*root);
  // Added after the links so that its name at the very end of the log shows the order inside the
  // destructor: links first, children later.
  root->addChild(new CLoggedNode(log, "child"));
  root = nullptr;
  std::vector<std::string> withChild = expected;
  withChild.push_back("child");
  EXPECT_EQ(log, withChild);
}

TEST_F(ColladaRoot, SceneConstructionListsItsCamerasAndNamedNodes) {
  CColladaDatabase db(WriteDocument().c_str());
  const CRootSceneNodePtr root = db.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  ASSERT_EQ(root->getCameras().size(), 1u);
  // The camera is listed by the root although it hangs below another node, so lists are filled
  // from the whole tree and not just from direct children.
  const collada::CColladaCameraSceneNodePtr& camera = root->getCameras()[0];
  EXPECT_STREQ(camera->getUID(), "camera-a");
  EXPECT_EQ(root->findNodeByType(collada::ESNT_COLLADA_CAMERA), camera);
  scene::ISceneNode* bone = root->findNode("ROOTBONE");
  ASSERT_NE(bone, nullptr);
  // The camera went under the node that holds its instance, and that node was found through the
  // list of named nodes, in different case.
  EXPECT_EQ(camera->getParent(), bone);
}

}  // namespace
}  // namespace orvane::test
