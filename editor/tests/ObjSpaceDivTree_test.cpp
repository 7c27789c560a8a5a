// The space division tree: leaves of two objects, cuts of empty space, the
// axis choice, refused splits, the reordering of the objects, and the masks.
#include "Utils/ObjSpaceDivTree.h"

#include <vector>

#include <gtest/gtest.h>

using orvane::core::aabbox3df;

namespace {

SObjSpaceDivObject Object(uint32_t id, float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
  SObjSpaceDivObject object;
  object.id = id;
  object.box = aabbox3df(minX, minY, minZ, maxX, maxY, maxZ);
  return object;
}

std::vector<uint32_t> Ids(const std::vector<SObjSpaceDivObject>& objects) {
  std::vector<uint32_t> ids;
  for (const SObjSpaceDivObject& object : objects) ids.push_back(object.id);
  return ids;
}

TEST(ObjSpaceDivTreeBuild, TwoObjectsAreOneLeaf) {
  std::vector<SObjSpaceDivObject> objects = {Object(0, 0, 0, 0, 1, 1, 1), Object(1, 4, -2, 0, 5, 1, 3)};
  CObjSpaceDivTree tree;
  ASSERT_TRUE(tree.Build(objects.data(), 2));
  EXPECT_EQ(tree.GetRootIndex(), -1);
  EXPECT_TRUE(tree.GetNodes().empty());
  EXPECT_EQ(tree.GetObjectCount(), 2);
  EXPECT_EQ(tree.GetBox(), aabbox3df(0, -2, 0, 5, 1, 3));
}

TEST(ObjSpaceDivTreeBuild, EmptySpaceAtTheLowEndBecomesACut) {
  // E, F, G high on Y at the left, H and I low on Y at the right: the root
  // splits on X, and the left part, whose box still spans all of Y, is cut.
  std::vector<SObjSpaceDivObject> objects = {
      Object(0, 0, 9, 0, 1, 10, 0), Object(1, 1, 9, 0, 2, 10, 0), Object(2, 2, 9, 0, 3, 10, 0),
      Object(3, 20, 0, 0, 21, 1, 0), Object(4, 21, 0, 0, 22, 1, 0)};
  CObjSpaceDivTree tree;
  ASSERT_TRUE(tree.Build(objects.data(), 5));
  ASSERT_EQ(tree.GetNodes().size(), 3u);
  ASSERT_EQ(tree.GetRootIndex(), 2);  // children come first

  const SObjSpaceDivNode& root = tree.GetNodes()[2];
  EXPECT_EQ(root.axis, 0);
  EXPECT_EQ(root.vectDivPos, 3);
  EXPECT_EQ(root.leftMaxPos, 3.0f);
  EXPECT_EQ(root.rightMinPos, 20.0f);
  EXPECT_EQ(root.leftChild, 1);
  EXPECT_EQ(root.rightChild, -1);

  const SObjSpaceDivNode& cut = tree.GetNodes()[1];
  EXPECT_EQ(cut.axis, 1);
  EXPECT_EQ(cut.vectDivPos, 0);
  EXPECT_EQ(cut.leftChild, -1);
  EXPECT_EQ(cut.leftMaxPos, 9.0f);
  EXPECT_EQ(cut.rightMinPos, 9.0f);
  EXPECT_EQ(cut.rightChild, 0);

  // Below the cut, X again: E alone on the left, F and G on the right.
  const SObjSpaceDivNode& split = tree.GetNodes()[0];
  EXPECT_EQ(split.axis, 0);
  EXPECT_EQ(split.vectDivPos, 1);
  EXPECT_EQ(split.leftMaxPos, 1.0f);
  EXPECT_EQ(split.rightMinPos, 1.0f);
}

TEST(ObjSpaceDivTreeBuild, TiesOfExtentChooseTheLaterAxis) {
  struct Case {
    float depth;
    int16_t axis;
  } cases[] = {{0.0f, 1}, {1.0f, 2}};
  for (const Case& c : cases) {
    // Three unit steps along a diagonal: equal extents on X and Y, and on Z
    // as well when the objects have depth.
    std::vector<SObjSpaceDivObject> objects = {Object(0, 0, 0, 0, 1, 1, c.depth),
                                               Object(1, 1, 1, c.depth, 2, 2, 2 * c.depth),
                                               Object(2, 2, 2, 2 * c.depth, 3, 3, 3 * c.depth)};
    CObjSpaceDivTree tree;
    ASSERT_TRUE(tree.Build(objects.data(), 3));
    ASSERT_EQ(tree.GetNodes().size(), 1u) << c.depth;
    EXPECT_EQ(tree.GetNodes()[0].axis, c.axis) << c.depth;
    EXPECT_EQ(tree.GetNodes()[0].vectDivPos, 1) << c.depth;
  }
}

TEST(ObjSpaceDivTreeBuild, SplitsLeavingTooLittleOnASideAreRefused) {
  // All at one point: everything goes right and the partition stays at the start.
  std::vector<SObjSpaceDivObject> point(4, Object(0, 1, 1, 1, 1, 1, 1));
  for (uint32_t i = 0; i < 4; ++i) point[i].id = i;
  CObjSpaceDivTree tree;
  ASSERT_TRUE(tree.Build(point.data(), 4));
  EXPECT_EQ(tree.GetRootIndex(), -1);

  // One object right, the last after partition: no split.
  std::vector<SObjSpaceDivObject> three = {Object(0, 0, 0, 0, 1, 0, 0), Object(1, 1, 0, 0, 2, 0, 0),
                                           Object(2, 5, 0, 0, 10, 0, 0)};
  ASSERT_TRUE(tree.Build(three.data(), 3));
  EXPECT_EQ(tree.GetRootIndex(), -1);
  EXPECT_TRUE(tree.GetNodes().empty());
}

TEST(ObjSpaceDivTreeBuild, ObjectsAreReorderedWithTheirIds) {
  // Given right, left, right, left: the partition swaps them into place.
  std::vector<SObjSpaceDivObject> objects = {Object(10, 8, 0, 0, 9, 1, 0), Object(11, 0, 0, 0, 1, 1, 0),
                                             Object(12, 9, 0, 0, 10, 1, 0), Object(13, 1, 0, 0, 2, 1, 0)};
  CObjSpaceDivTree tree;
  ASSERT_TRUE(tree.Build(objects.data(), 4));
  ASSERT_EQ(tree.GetNodes().size(), 1u);
  EXPECT_EQ(tree.GetNodes()[0].vectDivPos, 2);
  EXPECT_EQ(Ids(objects), (std::vector<uint32_t>{13, 11, 12, 10}));
}

TEST(ObjSpaceDivTreeMasks, FoldTypesModulo32UpToTheRoot) {
  std::vector<SObjSpaceDivObject> objects = {Object(0, 0, 0, 0, 1, 1, 0), Object(1, 1, 0, 0, 2, 1, 0),
                                             Object(2, 8, 0, 0, 9, 1, 0), Object(3, 9, 0, 0, 10, 1, 0)};
  CObjSpaceDivTree tree;
  ASSERT_TRUE(tree.Build(objects.data(), 4));
  ASSERT_EQ(tree.GetNodes().size(), 1u);
  const uint8_t types[] = {0, 37, 5, 5};
  EXPECT_EQ(tree.ComputeTypesMasks(types, 4), (1u << 0) | (1u << 5));
  EXPECT_EQ(tree.GetNodes()[0].typesMask, (1u << 0) | (1u << 5));
  EXPECT_EQ(tree.ComputeTypesMasks(types, 3), 0u);  // the count must be the object count

  // Without a node the whole set is one leaf.
  std::vector<SObjSpaceDivObject> leaf = {Object(0, 0, 0, 0, 1, 1, 1), Object(1, 0, 0, 0, 1, 1, 1)};
  ASSERT_TRUE(tree.Build(leaf.data(), 2));
  const uint8_t leafTypes[] = {3, 35};
  EXPECT_EQ(tree.ComputeTypesMasks(leafTypes, 2), 1u << 3);
}

TEST(ObjSpaceDivTreeData, CopiesOutAndIn) {
  std::vector<SObjSpaceDivObject> objects = {Object(0, 0, 0, 0, 1, 1, 0), Object(1, 1, 0, 0, 2, 1, 0),
                                             Object(2, 8, 0, 0, 9, 1, 0), Object(3, 9, 0, 0, 10, 1, 0)};
  CObjSpaceDivTree tree;
  ASSERT_TRUE(tree.Build(objects.data(), 4));
  aabbox3df box;
  uint16_t count = 0;
  int16_t root = 0;
  std::vector<SObjSpaceDivNode> nodes;
  tree.GetData(box, count, root, nodes);
  CObjSpaceDivTree copy;
  copy.SetData(box, count, root, nodes);
  EXPECT_EQ(copy.GetBox(), tree.GetBox());
  EXPECT_EQ(copy.GetObjectCount(), 4);
  EXPECT_EQ(copy.GetRootIndex(), tree.GetRootIndex());
  ASSERT_EQ(copy.GetNodes().size(), 1u);
  EXPECT_EQ(copy.GetNodes()[0].vectDivPos, 2);
}

TEST(ObjSpaceDivTreeBuild, MoreObjectsThan16BitsHoldAreRefused) {
  std::vector<SObjSpaceDivObject> objects(65536, Object(0, 0, 0, 0, 1, 1, 1));
  CObjSpaceDivTree tree;
  EXPECT_FALSE(tree.Build(objects.data(), 65536));
  EXPECT_EQ(tree.GetObjectCount(), 0);
  EXPECT_EQ(tree.GetRootIndex(), -1);
}

}  // namespace
