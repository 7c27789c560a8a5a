// LOD mesh and LOD group instances of a document: the nodes they construct,
// the selector objects the root caches for masks that leave levels out, the
// chain group over the levels kept, groups that contain themselves, and a
// whole scene whose drawn levels follow the camera while the draw compiler
// sees every level.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "colladaTestSupport.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/os.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CLODGroupSceneNode.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"
#include "orvane/scene/SDrawCompiler.h"
#include "orvane/video/CTextureManager.h"
#include "support/recordingDriver.h"
#include "support/recordingRegisterer.h"
#include "tbx/core/thread.h"

namespace orvane::test {
namespace {

using collada::CColladaDatabase;
using collada::CRootSceneNode;
using collada::CRootSceneNodePtr;
using scene::CLODGroupSceneNode;
using scene::CLodMeshSceneNode;
using scene::ISceneNode;
namespace format = bdae::format;

// Answers set level masks and truncation for LOD meshes and groups.
class CMaskFactory : public collada::CColladaFactory {
 public:
  collada::SLODLevels getLODMeshLevels(CColladaDatabase&, const u8*, const u8*) override { return levels; }
  collada::SLODLevels getLODGroupLevels(CColladaDatabase&, const u8*, const u8*) override { return levels; }
  collada::SLODLevels levels;
};

// The names of a node's children, in order.
std::vector<std::string> ChildNames(const ISceneNode& node) {
  std::vector<std::string> names;
  for (const ISceneNode& child : node.getChildren()) names.push_back(child.getName());
  return names;
}

// The first node of the type below `node`.
template <class T>
T* Find(ISceneNode& node, u32 type) {
  return dynamic_cast<T*>(node.findNodeByType(type).get());
}

class ColladaLod : public ColladaTest {
 protected:
  void SetUp() override {
    ColladaTest::SetUp();
    tbx::ThreadMgr::Get()->SetMainThread();
    mDriver = new CSceneRecordingDriver;
    mDriver->Recording = false;
    video::test::addFallbackShader(mDriver.get());
    mDriver->getTextureManager()->setFileSystem(mFileSystem);
  }
  void TearDown() override {
    if (mDriver) mDriver->getTextureManager()->removeAll();
    mDriver = nullptr;
    ColladaTest::TearDown();
  }

  // Geometries "near", "middle" and "far" (two buffers each), the range
  // selector "lod-range" (thresholds 10, 20, no hystereses) and a visual
  // scene of two nodes at the origin: "lod-mesh" with a LOD mesh instance
  // over the three geometries, and "lod-group" with a LOD group whose root
  // has the base node "B0" (far), the level node "L0" (near) and one child
  // group with the base node "B1" (middle). `selfChild` makes the child
  // group list itself among its own child groups.
  std::string Document(const std::string& name, bool selfChild = false) {
    bdae::DocumentWriter doc;
    doc.effect(doc.library(format::kRootEffects, 1, format::kEffectSize), "effect-a");
    doc.material(doc.library(format::kRootMaterials, 1, format::kMaterialSize), "material-a", 0);
    const bdae::Place geometries = doc.library(format::kRootGeometries, 3, format::kGeometrySize);
    const char* ids[3] = {"near", "middle", "far"};
    for (u32 i = 0; i < 3; ++i)
      doc.geometry(geometries.at(i * format::kGeometrySize), ids[i], ids[i], bdae::TwoBufferQuadMeshChunk(doc));
    const bdae::Place controller = doc.library(format::kRootControllers, 1, format::kControllerSize);
    bdae::LodSelector(doc, controller, "lod-range", 0, 3, {10.0f, 20.0f}, {0.0f, 0.0f});

    const bdae::Place nodes = doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize),
                                              "scene", 2);
    doc.node(nodes, "lod-mesh", "lod-mesh");
    std::vector<std::pair<int32_t, bdae::Place>> levels;
    for (const char* id : ids)
      levels.push_back({bdae::kGeometry, bdae::GeometryInstance(doc, std::string("#") + id, {bdae::BoundMaterial(0), bdae::BoundMaterial(0)})});
    doc.instance(doc.instances(nodes, 1), bdae::kLodMeshInstance, bdae::LodMeshInstance(doc, "#lod-range", levels));

    const bdae::Place groupNode = nodes.at(format::kNodeSize);
    doc.node(groupNode, "lod-group", "lod-group");
    const bdae::Place child = bdae::LodGroup(doc, "B1", 0, bdae::Place{});
    Geometry(doc, bdae::LodGroupBaseNode(child), "#middle");
    if (selfChild) {
      const bdae::Place entries = doc.image().block(8);
      doc.image().array(child.at(120), 1, entries);
      doc.image().reference(entries.at(4), child);
    }
    bdae::Place levelNodes;
    const bdae::Place group = bdae::LodGroup(doc, "B0", 1, controller, {child}, &levelNodes);
    Geometry(doc, bdae::LodGroupBaseNode(group), "#far");
    doc.node(levelNodes, "L0", "L0");
    Geometry(doc, levelNodes, "#near");
    doc.instance(doc.instances(groupNode, 1), bdae::kLodGroupInstance, group);
    bdae::SceneInstances(doc, {"#scene"});
    return Write(name, doc.finish());
  }
  // Gives a node one instance of the geometry.
  static void Geometry(bdae::DocumentWriter& doc, bdae::Place node, const std::string& url) {
    doc.instance(doc.instances(node, 1), bdae::kGeometry, bdae::GeometryInstance(doc, url, {bdae::BoundMaterial(0), bdae::BoundMaterial(0)}));
  }

  boost::intrusive_ptr<CSceneRecordingDriver> mDriver;
};

TEST_F(ColladaLod, ALodMeshInstanceBuildsOneMeshPerLevelOverTheCachedSelector) {
  CColladaDatabase database(Document("mesh.bdae").c_str());
  const CRootSceneNodePtr root = database.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  auto* lod = Find<CLodMeshSceneNode>(*root, scene::ESNT_LOD_MESH);
  ASSERT_NE(lod, nullptr);
  EXPECT_STREQ(lod->getParent()->getName(), "lod-mesh");
  EXPECT_EQ(lod->getSelector().get(), root->findLODSelector("lod-range").get());
  EXPECT_EQ(lod->getPosition(), core::vector3df(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(lod->getScale(), core::vector3df(1.0f, 1.0f, 1.0f));
  for (u32 level = 0; level < 3; ++level) {
    ASSERT_EQ(lod->getLodMeshes(level).size(), 1u) << level;
    EXPECT_EQ(lod->getLodMeshes(level)[0]->getMeshBufferCount(), 2u);
  }
  EXPECT_NE(lod->getLodMeshes(0)[0], lod->getLodMeshes(2)[0]);
  EXPECT_EQ(mLog.count("constructNode: LOD mesh nodes are not available in this engine build, nothing created"), 0);
  EXPECT_EQ(mLog.count("constructNode: LOD group nodes are not available in this engine build, nothing created"), 0);
}

TEST_F(ColladaLod, AMaskThatLeavesLevelsOutGivesASubsetSelectorCachedUnderIdMaskAndTruncation) {
  const std::string path = Document("masked.bdae");
  struct Case {
    s32 mask;
    bool truncate;
    const char* key;  // null: the cached selector itself
    std::vector<f32> thresholds;
    // The geometry each of the node's levels holds.
    std::vector<std::string> levels;
  };
  const std::vector<Case> cases = {
      {-1, false, nullptr, {10.0f, 20.0f}, {"near", "middle", "far"}},
      {0xFF, true, nullptr, {10.0f, 20.0f}, {"near", "middle", "far"}},
      // Level 1 removed: it takes threshold 0, which ends it.
      {5, false, "lod-range_5_0", {20.0f}, {"near", "far"}},
      // Two levels kept: the first threshold.
      {3, true, "lod-range_3_1", {10.0f}, {"near", "middle"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    CMaskFactory factory;
    factory.levels = {c.mask, c.truncate};
    CColladaDatabase database(path.c_str(), &factory);
    const CRootSceneNodePtr root = database.constructScene(mDriver.get());
    ASSERT_TRUE(root);
    auto* lod = Find<CLodMeshSceneNode>(*root, scene::ESNT_LOD_MESH);
    ASSERT_NE(lod, nullptr);
    const auto* cached = root->findLODSelector("lod-range").get();
    if (c.key) {
      EXPECT_NE(lod->getSelector().get(), cached);
      EXPECT_EQ(lod->getSelector().get(), root->findLODSelector(c.key).get());
    } else {
      EXPECT_EQ(lod->getSelector().get(), cached);
    }
    EXPECT_EQ(lod->getSelector()->getThresholds(), c.thresholds);
    ASSERT_EQ(lod->getSelector()->getLodCount(), c.levels.size());
    for (u32 level = 0; level < c.levels.size(); ++level) {
      ASSERT_EQ(lod->getLodMeshes(level).size(), 1u);
      EXPECT_STREQ(lod->getLodMeshes(level)[0]->getName(), c.levels[level].c_str());
    }
  }
}

TEST_F(ColladaLod, ALodGroupInstanceBuildsTheGroupWithItsTreeAsChildren) {
  CColladaDatabase database(Document("group.bdae").c_str());
  const CRootSceneNodePtr root = database.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  auto* group = Find<CLODGroupSceneNode>(*root, scene::ESNT_LOD_GROUP);
  ASSERT_NE(group, nullptr);
  EXPECT_STREQ(group->getParent()->getName(), "lod-group");
  EXPECT_EQ(group->getSelector().get(), root->findLODSelector("lod-range").get());
  EXPECT_EQ(ChildNames(*group), (std::vector<std::string>{"B0", "L0", "B1"}));
  scene::SLODTreeNode& tree = group->getTree();
  ASSERT_TRUE(tree.baseNode && tree.children.size() == 1 && tree.levelNodes.size() == 1);
  EXPECT_STREQ(tree.baseNode->getName(), "B0");
  EXPECT_STREQ(tree.levelNodes[0]->getName(), "L0");
  EXPECT_STREQ(tree.children[0]->baseNode->getName(), "B1");
  EXPECT_EQ(tree.children[0]->parent, &tree);
  // Each part carries its geometry's mesh node.
  for (const ISceneNode& part : group->getChildren()) EXPECT_EQ(part.getChildren().size(), 1u) << part.getName();
}

TEST_F(ColladaLod, AMaskThatLeavesGroupLevelsOutBuildsAChainOfWhatEachKeptLevelShows) {
  const std::string path = Document("chain.bdae");
  struct Case {
    s32 mask;
    // Per chain tree node from the root: the names under its empty node.
    std::vector<std::vector<std::string>> chain;
  };
  // Level 2 shows B0, level 1 L0 and B1, level 0 L0; a node a coarser kept
  // level took already is cloned.
  const std::vector<Case> cases = {
      {0b110, {{"B0"}, {"L0", "B1"}}},
      {0b011, {{"L0", "B1"}, {"L0"}}},
      {0b100, {{"B0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    CMaskFactory factory;
    factory.levels = {c.mask, false};
    CColladaDatabase database(path.c_str(), &factory);
    const CRootSceneNodePtr root = database.constructScene(mDriver.get());
    ASSERT_TRUE(root);
    auto* group = Find<CLODGroupSceneNode>(*root, scene::ESNT_LOD_GROUP);
    ASSERT_NE(group, nullptr);
    EXPECT_NE(group->getSelector().get(), root->findLODSelector("lod-range").get());
    EXPECT_EQ(group->getSelector()->getLodCount(), c.chain.size());
    std::vector<std::vector<std::string>> chain;
    for (const scene::SLODTreeNode* tree = &group->getTree(); tree;
         tree = tree->children.empty() ? nullptr : tree->children[0]) {
      ASSERT_TRUE(tree->baseNode);
      EXPECT_LE(tree->children.size(), 1u);
      chain.push_back(ChildNames(*tree->baseNode));
    }
    EXPECT_EQ(chain, c.chain);
    EXPECT_EQ(group->getChildren().size(), c.chain.size()) << "one empty node per kept level";
  }
  // No level kept: nothing is built.
  CMaskFactory factory;
  factory.levels = {0, false};
  CColladaDatabase database(path.c_str(), &factory);
  const CRootSceneNodePtr root = database.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  EXPECT_FALSE(root->findNodeByType(scene::ESNT_LOD_GROUP));
}

TEST_F(ColladaLod, AGroupThatContainsItselfIsBuiltOnceAndReported) {
  CColladaDatabase database(Document("self.bdae", true).c_str());
  const CRootSceneNodePtr root = database.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  auto* group = Find<CLODGroupSceneNode>(*root, scene::ESNT_LOD_GROUP);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(ChildNames(*group), (std::vector<std::string>{"B0", "L0", "B1"}));
  EXPECT_EQ(mLog.count("constructNode: a LOD group contains itself; that branch is left out"), 1);
}

TEST_F(ColladaLod, InstancesWithoutASelectorBuildNothing) {
  // A LOD mesh whose URL names no controller, a LOD mesh over a controller
  // that is no selector, and a LOD group without a selector reference.
  bdae::DocumentWriter doc;
  doc.geometry(doc.library(format::kRootGeometries, 1, format::kGeometrySize), "near", "near",
               bdae::TwoBufferQuadMeshChunk(doc));
  doc.controller(doc.library(format::kRootControllers, 1, format::kControllerSize), 2, "other", "Other", -1);
  const bdae::Place node = doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize),
                                           "scene", 1);
  doc.node(node, "holder", "holder");
  const bdae::Place instances = doc.instances(node, 3);
  const std::vector<std::pair<int32_t, bdae::Place>> levels = {{bdae::kGeometry, bdae::GeometryInstance(doc, "#near", {})}};
  doc.instance(instances, bdae::kLodMeshInstance, bdae::LodMeshInstance(doc, "#missing", levels));
  doc.instance(instances.at(format::kInstanceSize), bdae::kLodMeshInstance, bdae::LodMeshInstance(doc, "#other", levels));
  doc.instance(instances.at(2 * format::kInstanceSize), bdae::kLodGroupInstance,
               bdae::LodGroup(doc, "B0", 0, bdae::Place{}));
  bdae::SceneInstances(doc, {"#scene"});
  AssertCapture asserts;
  CColladaDatabase database(Write("selectorless.bdae", doc.finish()).c_str());
  const CRootSceneNodePtr root = database.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  ISceneNode* holder = root->findNodeByName("holder").get();
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->getChildren().empty());
  EXPECT_EQ(asserts.count("the root holds no LOD selector \"other\""), 1);
}

TEST_F(ColladaLod, TheCameraSwitchesTheDrawnLevelsWhileTheDrawCompilerSeesEveryLevel) {
  scene::CSceneManagerPtr manager(new scene::CSceneManager(
      new scene::CSceneGraphTraversalBasedCuller<scene::SSceneGraphCullingTraversalTraits>(), mDriver.get()));
  CColladaDatabase database(Document("scene.bdae").c_str());
  const CRootSceneNodePtr root = database.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  manager->getRootSceneNode()->addChild(root.get());
  auto* lod = Find<CLodMeshSceneNode>(*root, scene::ESNT_LOD_MESH);
  auto* group = Find<CLODGroupSceneNode>(*root, scene::ESNT_LOD_GROUP);
  ASSERT_TRUE(lod && group);
  // The mesh node under each part of the group.
  std::vector<const ISceneNode*> parts;
  for (const ISceneNode& part : group->getChildren()) parts.push_back(&part.getChildren().front());
  const ISceneNode* far = parts[0];
  const ISceneNode* nearest = parts[1];
  const ISceneNode* middle = parts[2];

  scene::CCameraSceneNodePtr camera(new scene::CCameraSceneNode(-1, core::vector3df(0, 0, -8), core::vector3df(0, 0, 0)));
  manager->getRootSceneNode()->addChild(camera.get());
  manager->setActiveCamera(camera);

  // Per camera distance: the LOD mesh's level and the group parts drawn. The
  // mesh's box reaches z = -3, the group's parts lie at the origin.
  // Level 0 shows L0, level 1 L0 and B1, level 2 B0.
  struct Case {
    f32 z;
    u32 level;
    std::set<const ISceneNode*> parts;
  };
  for (const Case& c : {Case{-8.0f, 0, {nearest}}, Case{-18.0f, 1, {nearest, middle}}, Case{-28.0f, 2, {far}},
                        Case{-8.0f, 0, {nearest}}}) {
    SCOPED_TRACE(c.z);
    camera->setPosition(core::vector3df(0, 0, c.z));
    manager->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
    os::tick();
    manager->update(16.0f);
    manager->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
    scene::CRecordingRegisterer registerer;
    manager->setNodeRegisterer(&registerer);
    manager->drawAll();
    manager->setNodeRegisterer(manager.get());
    std::set<u32> lodIds;
    std::set<const ISceneNode*> drawn;
    for (size_t i = 0; i < registerer.Nodes.size(); ++i) {
      if (registerer.Nodes[i] == lod) lodIds.insert(registerer.Entries[i].Argument);
      drawn.insert(registerer.Nodes[i]);
    }
    EXPECT_EQ(lodIds, (std::set<u32>{(c.level << 24) + 1, (c.level << 24) + 2}));
    for (const ISceneNode* part : {far, nearest, middle})
      EXPECT_EQ(drawn.count(part), c.parts.count(part)) << part->getParent()->getName();
  }

  // The draw compiler's walk registers every level of the LOD mesh and shows
  // every part of the group.
  scene::SDrawCompilerPtr compiler(new scene::SDrawCompiler(manager.get(), mDriver));
  scene::CRecordingRegisterer registerer;
  manager->setNodeRegisterer(&registerer);
  compiler->compile(scene::SSceneNodeArray{root});
  manager->setNodeRegisterer(manager.get());
  std::set<u32> lodIds;
  std::set<const ISceneNode*> registered(registerer.Nodes.begin(), registerer.Nodes.end());
  for (size_t i = 0; i < registerer.Nodes.size(); ++i)
    if (registerer.Nodes[i] == lod) lodIds.insert(registerer.Entries[i].Argument);
  std::set<u32> everyLevel;
  for (u32 level = 0; level < 3; ++level) everyLevel.insert({(level << 24) + 1, (level << 24) + 2});
  EXPECT_EQ(lodIds, everyLevel);
  for (const ISceneNode* part : {far, nearest, middle})
    EXPECT_EQ(registered.count(part), 1u) << part->getParent()->getName();
  manager->getRootSceneNode()->removeAll();
}

}  // namespace
}  // namespace orvane::test
