// The level-of-detail builder on scenes made in memory: which children become
// levels, the selector's thresholds, the baking of meshes into the model's
// space, the LOD node in the model's place, and the mesh collectors.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commonExtend/LODMeshSceneNodeBuilder.h"
#include "logCapture.h"
#include "meshNodeSupport.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLodMeshSceneNode.h"

namespace lodMeshBuilderTest {

using orvane::core::vector3df;
using orvane::scene::ISceneNode;
using orvane::scene::ISceneNodePtr;
constexpr orvane::u32 kRange = orvane::scene::CRangeLodSelector::TYPE;

ISceneNodePtr Empty(const char* name, ISceneNode* parent) {
  ISceneNodePtr node(new orvane::scene::CEmptySceneNode(-1, parent));
  node->setName(name);
  return node;
}

// A one-triangle mesh node at the origin, normal (1, 0, 0).
ISceneNodePtr Triangle(const char* name, ISceneNode* parent) {
  return ext_test::MakeMeshNode(
      ext_test::MakeMesh(ext_test::MakeMeshBuffer({vector3df(1, 0, 0), vector3df(0, 1, 0), vector3df(0, 0, 1)},
                                                  {0, 1, 2}, {vector3df(1, 0, 0), vector3df(1, 0, 0),
                                                              vector3df(1, 0, 0)})),
      name, parent);
}

orvane::scene::CLodMeshSceneNode* AsLod(const ISceneNodePtr& node) {
  return dynamic_cast<orvane::scene::CLodMeshSceneNode*>(node.get());
}

class LodMeshBuilder : public testing::Test {
 protected:
  LodMeshBuilder() : mRoot(Empty("root", nullptr)), mModel(Empty("objlod_tree", mRoot.get())) {}

  // The model's children, each holding one triangle mesh node.
  void Levels(const std::vector<const char*>& names) {
    for (const char* name : names) Triangle("mesh", Empty(name, mModel.get()).get());
  }
  void Build(orvane::u32 type = kRange, std::vector<float> first = {5000, 20000},
             std::vector<float> second = {1000, 2000}, int maxLevels = 2) {
    orvane::scene::ISceneNode* root = mRoot.get();
    comext::BuildLODMeshSceneNode({mModel}, type, first, second, "lod_", maxLevels);
    std::vector<ISceneNodePtr> lods;
    root->collectNodesOfType(orvane::scene::ESNT_LOD_MESH, lods);
    mLod = lods.empty() ? nullptr : lods[0];
  }

  ISceneNodePtr mRoot;
  ISceneNodePtr mModel;
  ISceneNodePtr mLod;
};

struct SLevelCase {
  const char* title;
  std::vector<const char*> names;
  int maxLevels;
  std::vector<int> levels;
};

class LodChildLevels : public LodMeshBuilder, public testing::WithParamInterface<SLevelCase> {};

TEST_P(LodChildLevels, ComeFromTheDigitsAfterThePrefixSortedAndCut) {
  for (const char* name : GetParam().names) Empty(name, mModel.get());
  std::vector<comext::SLODChild> entries;
  comext::collectLODChildren(mModel.get(), entries, "lod_", GetParam().maxLevels);
  std::vector<int> levels;
  for (const comext::SLODChild& entry : entries) levels.push_back(entry.level);
  EXPECT_EQ(levels, GetParam().levels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LodChildLevels,
    testing::Values(SLevelCase{"CaseIgnoredThirdDropped", {"lod_00", "LOD_01", "lod_02"}, 2, {0, 1}},
                    SLevelCase{"SortedByLevel", {"lod_01", "lod_00"}, 2, {0, 1}},
                    SLevelCase{"OneDigitAlone", {"lod_7"}, 2, {7}},
                    SLevelCase{"DigitsUpToALetter", {"lod_1a"}, 2, {1}},
                    SLevelCase{"NoMatchingChild", {"branch"}, 2, {}}),
    [](const testing::TestParamInfo<SLevelCase>& info) { return std::string(info.param.title); });

TEST_F(LodMeshBuilder, ChildWithoutThePrefixIsReportedAndTheRestBuilds) {
  Levels({"lod_00", "shadow", "lod_01"});
  testing::internal::CaptureStdout();
  Build();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "[EXCEPTION] BuildLODMeshSceneNode: node's name( shadow ) not adapt( lod_xx )\n");
  ASSERT_NE(AsLod(mLod), nullptr);
  EXPECT_EQ(AsLod(mLod)->getSelector()->getLodCount(), 2u);
  EXPECT_EQ(AsLod(mLod)->getLodMeshes(0).size(), 1u);
  EXPECT_EQ(AsLod(mLod)->getLodMeshes(1).size(), 1u);
}

TEST_F(LodMeshBuilder, TwoLevelsTakeTheFirstThresholdOfEachList) {
  Levels({"lod_00", "lod_01"});
  Build(kRange, {5000, 20000}, {1000, 2000});
  ASSERT_NE(AsLod(mLod), nullptr);
  EXPECT_EQ(AsLod(mLod)->getSelector()->getType(), kRange);
  EXPECT_EQ(AsLod(mLod)->getSelector()->getThresholds(), std::vector<float>{5000});
  EXPECT_EQ(AsLod(mLod)->getSelector()->getHystereses(), std::vector<float>{1000});
}

TEST_F(LodMeshBuilder, LodNodeTakesTheModelsNameTransformationAndPlace) {
  mModel->setPosition(vector3df(100, 200, 300));
  mModel->setScale(vector3df(2, 2, 2));
  const orvane::core::matrix4 modelTransform = mModel->getRelativeTransformation();
  Levels({"lod_00", "lod_01"});
  Build();
  ASSERT_NE(AsLod(mLod), nullptr);
  EXPECT_EQ(mLod->getType(), orvane::scene::ESNT_LOD_MESH);
  EXPECT_STREQ(mLod->getName(), "objlod_tree");
  EXPECT_EQ(mLod->getParent(), mRoot.get());
  EXPECT_EQ(mModel->getParent(), nullptr);
  EXPECT_EQ(mLod->getPosition(), vector3df(100, 200, 300));
  EXPECT_EQ(mLod->getScale(), vector3df(2, 2, 2));
  EXPECT_EQ(mLod->getRelativeTransformation(), modelTransform);
  EXPECT_EQ(AsLod(mLod)->getCurrentLod(), 0u);
}

TEST_F(LodMeshBuilder, NestedMeshGetsEveryTransformationBelowTheModel) {
  mModel->setPosition(vector3df(1000, 0, 0));
  const ISceneNodePtr level = Empty("lod_00", mModel.get());
  level->setPosition(vector3df(10, 0, 0));
  const ISceneNodePtr middle = Empty("middle", level.get());
  middle->setScale(vector3df(2, 1, 1));
  const ISceneNodePtr mesh = Triangle("mesh", middle.get());
  mesh->setPosition(vector3df(0, 5, 0));
  const orvane::video::IBufferPtr original =
      orvane::scene::getNodeMesh(mesh.get())->getMeshBuffer(0)->getVertexStreams()->getPositionStream().getBuffer();
  Build(kRange, {}, {}, 1);
  ASSERT_NE(AsLod(mLod), nullptr);
  ASSERT_EQ(AsLod(mLod)->getLodMeshes(0).size(), 1u);
  const orvane::scene::IMesh& baked = *AsLod(mLod)->getLodMeshes(0)[0];
  // (1, 0, 0): +(0, 5, 0), then scaled by (2, 1, 1), then +(10, 0, 0).
  EXPECT_EQ(ext_test::ReadPosition(baked, 0), vector3df(12, 5, 0));
  EXPECT_EQ(ext_test::ReadPosition(baked, 1), vector3df(10, 6, 0));
  EXPECT_EQ(ext_test::ReadPosition(baked, 2), vector3df(10, 5, 1));
  // Normals go through the inverse transpose, without translation.
  EXPECT_EQ(ext_test::ReadNormal(baked, 0), vector3df(0.5f, 0, 0));
  EXPECT_EQ(baked.getBoundingBox(), orvane::core::aabbox3df(10, 5, 0, 12, 6, 1));
  // The bytes the model file gave stay as they were.
  vector3df first;
  std::memcpy(&first.X, original->getData(), 12);
  EXPECT_EQ(first, vector3df(1, 0, 0));
}

TEST_F(LodMeshBuilder, MeshSharedByTwoNodesIsBakedOnceForEach) {
  const ISceneNodePtr level = Empty("lod_00", mModel.get());
  const ISceneNodePtr first = Triangle("a", level.get());
  first->setPosition(vector3df(0, 0, 5));
  const ISceneNodePtr second = ext_test::MakeMeshNode(orvane::scene::getNodeMesh(first.get()), "b", level.get());
  second->setPosition(vector3df(0, 0, 7));
  Build(kRange, {}, {}, 1);
  ASSERT_NE(AsLod(mLod), nullptr);
  const std::vector<orvane::scene::IMeshPtr>& meshes = AsLod(mLod)->getLodMeshes(0);
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_NE(meshes[0], meshes[1]);
  EXPECT_EQ(ext_test::ReadPosition(*meshes[0], 0), vector3df(1, 0, 5));
  EXPECT_EQ(ext_test::ReadPosition(*meshes[1], 0), vector3df(1, 0, 7));
}

struct SRefusedCase {
  const char* title;
  orvane::u32 type;
  std::vector<float> first;
  std::vector<float> second;
};

class LodRefused : public LodMeshBuilder, public testing::WithParamInterface<SRefusedCase> {};

TEST_P(LodRefused, LeavesTheModelWithOneLogLine) {
  Levels({"lod_00", "lod_01", "lod_02"});
  orvane::test::LogCapture log;
  Build(GetParam().type, GetParam().first, GetParam().second, 3);
  EXPECT_EQ(mLod, nullptr);
  EXPECT_EQ(mModel->getParent(), mRoot.get());
  EXPECT_EQ(log.lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LodRefused,
    testing::Values(SRefusedCase{"UnknownSelector", orvane::scene::MakeNodeType('b', 'o', 'x', '_'), {1, 2}, {0, 0}},
                    SRefusedCase{"UnequalLists", kRange, {5000, 20000}, {1000}},
                    SRefusedCase{"ListsTooShort", kRange, {5000}, {1000}}),
    [](const testing::TestParamInfo<SRefusedCase>& info) { return std::string(info.param.title); });

TEST_F(LodMeshBuilder, CollectorsGiveMeshNodesFirstThenLodLevelsInOrder) {
  const ISceneNodePtr plain = Triangle("plain", mRoot.get());
  const ISceneNodePtr level0 = Empty("lod_00", mModel.get());
  const ISceneNodePtr level1 = Empty("lod_01", mModel.get());
  Triangle("a", level0.get());
  Triangle("b", level0.get());
  Triangle("c", level1.get());
  Build();
  ASSERT_NE(AsLod(mLod), nullptr);
  const auto& l0 = AsLod(mLod)->getLodMeshes(0);
  const auto& l1 = AsLod(mLod)->getLodMeshes(1);
  ASSERT_EQ(l0.size(), 2u);
  ASSERT_EQ(l1.size(), 1u);
  std::vector<orvane::scene::IMeshPtr> level;
  comext::getLODLevelMeshes(mLod.get(), level, 1);
  EXPECT_EQ(level, (std::vector<orvane::scene::IMeshPtr>{l1[0]}));
  std::vector<orvane::scene::IMeshPtr> all;
  comext::collectMeshes(mRoot.get(), all);
  const orvane::scene::IMeshPtr plainMesh(orvane::scene::getNodeMesh(plain.get()));
  EXPECT_EQ(all, (std::vector<orvane::scene::IMeshPtr>{plainMesh, l0[0], l0[1], l1[0]}));
}

}  // namespace lodMeshBuilderTest
