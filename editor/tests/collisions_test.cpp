// Collision objects and the collision manager: registration, the collision
// parts built from node subtrees, and the segment queries over them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "GameObjects/EnumDefinition.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionGeometry.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/Collisions/CollisionObject.h"
#include "LevelManager/LevelObject.h"
#include "meshNode.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "tbx/core/assert.h"

using orvane::core::triangle3df;
using orvane::core::vector3df;
using orvane::scene::ISceneNode;
using orvane::scene::ISceneNodePtr;
using orvane::scene::MakeNodeType;

namespace {


using lanthorn::test::MeshNode;

// An editor shape node giving one fixed triangle of its own.
class ShapeNode : public orvane::scene::CEmptySceneNode, public ICollisionShapeNode {
 public:
  ShapeNode() { setName("shape"); }
  uint32_t getType() const override { return MakeNodeType('n', 'v', 'b', 'x'); }
  // Adds one entry to each of the three lists, which run in parallel: entry i of the types belongs
  // to triangle i. The values 7 and 3 are there to be recognised in the results.
  void GetCollisionTriangles(std::vector<triangle3df>& triangles, std::vector<uint8_t>& types,
                             std::vector<uint8_t>& soundTypes, bool world) const override {
    // The collision parts are built in local space, so a request for world triangles fails the
    // test.
    EXPECT_FALSE(world);
    triangles.push_back(kTriangle);
    types.push_back(7);
    soundTypes.push_back(3);
  }
  static inline const triangle3df kTriangle{vector3df(0, 0, 0), vector3df(1, 0, 0), vector3df(0, 1, 0)};
};

// Lets a test switch collisions off on an object that is already registered.
class TestCollider : public ICollisionObject {
 public:
  bool IsCollidable() const override { return collidable; }
  bool collidable = true;
};

// The twelve triangles of a box, each facing out.
std::vector<triangle3df> BoxTriangles(const vector3df& low, const vector3df& high) {
  // Corners 0 to 3 go round the low z face and 4 to 7 round the high z face in the same sense, so
  // corner i + 4 lies above corner i.
  const vector3df c[8] = {{low.X, low.Y, low.Z},    {high.X, low.Y, low.Z}, {high.X, high.Y, low.Z},
                          {low.X, high.Y, low.Z},   {low.X, low.Y, high.Z}, {high.X, low.Y, high.Z},
                          {high.X, high.Y, high.Z}, {low.X, high.Y, high.Z}};
  // Each face lists its corners in order round the edge, which lets it be split along the diagonal
  // from its first to its third corner. The sense of rotation is not kept uniform here; the loop
  // below corrects it.
  const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                           {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
  const vector3df centre = (low + high) * 0.5f;
  std::vector<triangle3df> out;
  for (const auto& f : faces) {
    for (const triangle3df& t :
         {triangle3df(c[f[0]], c[f[1]], c[f[2]]), triangle3df(c[f[0]], c[f[2]], c[f[3]])}) {
      const vector3df faceCentre = (t.pointA + t.pointB + t.pointC) / 3.0f;
      // A normal that points away from the box centre is kept; otherwise two corners are swapped,
      // which reverses it. The two z faces are listed in the same sense, so exactly one of them
      // needs the swap. Queries ignore faces turned away, so a wrong winding would lose hits.
      out.push_back(
          t.getNormal().dotProduct(faceCentre - centre) >= 0 ? t : triangle3df(t.pointA, t.pointC, t.pointB));
    }
  }
  return out;
}

// Each test has its own manager and the colliders it places in it.
class CollisionTest : public testing::Test {
 protected:
  // A collider of one mesh node with these triangles, placed at position.
  TestCollider& AddCollider(const std::vector<triangle3df>& triangles, const vector3df& position = {},
                            bool registered = true) {
    boost::intrusive_ptr<MeshNode> node(new MeshNode("mesh"));
    node->AddTriangles(triangles);
    node->setPosition(position);
    // The built triangles leave out the top node's own position. Queries place them by the node's
    // absolute transformation, which therefore has to be brought up to date after the move.
    node->refreshAbsoluteTransformation(true);
    // Held by pointer so that the references returned earlier stay valid when the vector grows.
    m_colliders.push_back(std::make_unique<TestCollider>());
    TestCollider& collider = *m_colliders.back();
    // The node's name carries no part marker, so it becomes a part only because the last argument
    // forces it.
    collider.CollectCollisionParts(node.get(), nullptr, true);
    collider.BuildTriangles();
    if (registered) m_manager.RegisterObject(&collider);
    return collider;
  }

  // Declared before the colliders and so destroyed after them: a collider leaves the manager when
  // it is destroyed, and needs it to be there still.
  CCollisionManager m_manager;
  std::vector<std::unique_ptr<TestCollider>> m_colliders;
};

// A wall in the plane x = 5 facing the start at the origin.
const std::vector<triangle3df> kWall = {
    triangle3df(vector3df(5, -1, -1), vector3df(5, 0, 2), vector3df(5, 1, -1))};
// Another wall in the same plane, of another shape.
const std::vector<triangle3df> kOtherWall = {
    triangle3df(vector3df(5, -2, -1), vector3df(5, 0, 1), vector3df(5, 2, -1))};

}  // namespace

TEST(CollisionManagerSingleton, PublishesItselfAndLeaves) {
  // Holds only while no other manager is alive, which is why this test does not use the fixture.
  EXPECT_EQ(CCollisionManager::GetSingleton(), nullptr);
  {
    CCollisionManager manager;
    EXPECT_EQ(CCollisionManager::GetSingleton(), &manager);
    EXPECT_EQ(GetCollisionManager(), &manager);
  }
  EXPECT_EQ(CCollisionManager::GetSingleton(), nullptr);
}

TEST_F(CollisionTest, RegistersEachObjectOnceAndUnregistersQuietly) {
  // Added unregistered, so that only the calls made here count.
  TestCollider& collider = AddCollider(kWall, {}, false);
  m_manager.RegisterObject(&collider);
  m_manager.RegisterObject(&collider);
  EXPECT_EQ(m_manager.GetObjectCount(), 1);
  m_manager.UnregisterObject(&collider);
  m_manager.UnregisterObject(&collider);
  EXPECT_EQ(m_manager.GetObjectCount(), 0);
  EXPECT_FALSE(m_manager.IsRegistered(&collider));
}

TEST_F(CollisionTest, DestroyedObjectLeavesTheManager) {
  AddCollider(kWall);
  ASSERT_EQ(m_manager.GetObjectCount(), 1);
  // Destroys the collider without unregistering it first. The query afterwards would reach a dead
  // object if the destructor did not take it out of the manager.
  m_colliders.clear();
  EXPECT_EQ(m_manager.GetObjectCount(), 0);
  vector3df hit;
  EXPECT_FALSE(m_manager.GetCollisionPoint(vector3df(0, 0, 0), vector3df(10, 0, 0), hit));
}

// Two boxes along the x axis (the far one registered first) and a floor
// triangle placed by its node at z = -10.
TEST_F(CollisionTest, SegmentQueriesReturnTheNearestHit) {
  // With the far box first, an answer by registration order would give x = 10 where x = 4 is
  // expected.
  AddCollider(BoxTriangles(vector3df(10, -1, -1), vector3df(12, 1, 1)));
  AddCollider(BoxTriangles(vector3df(4, -1, -1), vector3df(6, 1, 1)));
  AddCollider({triangle3df(vector3df(-100, -100, 0), vector3df(100, -100, 0), vector3df(0, 100, 0))},
              vector3df(0, 0, -10));

  struct Case {
    const char* name;
    vector3df start, end;
    bool hit;
    vector3df point;
  };
  // A miss is expected to give the end of the segment as its point. A crossing exactly at the end
  // is a miss, so the segment to x = 4 does not hit the face at x = 4 while the one to x = 5 does.
  // From x = 5 the near box offers only its far face at x = 6, which is turned away, so the hit is
  // the next box at x = 10.
  const Case cases[] = {
      {"nearer of two boxes", {0, 0, 0}, {20, 0, 0}, true, {4, 0, 0}},
      {"segment ending inside a box", {0, 0, 0}, {5, 0, 0}, true, {4, 0, 0}},
      {"segment short of the box", {0, 0, 0}, {3, 0, 0}, false, {3, 0, 0}},
      {"crossing exactly at the end", {0, 0, 0}, {4, 0, 0}, false, {4, 0, 0}},
      {"box behind the start", {8, 0, 0}, {20, 0, 0}, true, {10, 0, 0}},
      {"start inside a box, its far face turned away", {5, 0, 0}, {20, 0, 0}, true, {10, 0, 0}},
      {"reverse direction", {20, 0, 0}, {0, 0, 0}, true, {12, 0, 0}},
      {"floor placed by its node", {0, 50, 0}, {0, 50, -20}, true, {0, 50, -10}},
      {"floor from below faces away", {0, 50, -20}, {0, 50, 0}, false, {0, 50, 0}},
      {"parallel in the floor's plane", {-50, 50, -10}, {50, 50, -10}, false, {50, 50, -10}},
      {"beside everything", {0, 5, 0}, {20, 5, 0}, false, {20, 5, 0}},
      {"start equals end", {5, 0, 0}, {5, 0, 0}, false, {5, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A value that no case expects, so a query that leaves the point unset is noticed.
    vector3df hit(-1, -1, -1);
    triangle3df triangle;
    EXPECT_EQ(m_manager.GetCollisionPoint(c.start, c.end, hit, triangle), c.hit);
    EXPECT_TRUE(hit.equals(c.point, 1e-4f)) << hit.X << ", " << hit.Y << ", " << hit.Z;
    if (c.hit) {
      EXPECT_TRUE(triangle.isPointInside(hit));
      // The reported triangle has to be the one that was hit: it contains the point and faces
      // against the direction of travel.
      EXPECT_TRUE(triangle.isFrontFacing(c.end - c.start));
    }
  }
}

TEST_F(CollisionTest, CrossingBehindTheStartIsNeverHitAfterANearerHit) {
  // Hit at x = 5, which shortens the search for the next object to the span from 0 to 5. The
  // tilted triangle lies in the plane x - y = -1 and meets the x axis at x = -1. Its corners span
  // x from -11 to 9, so a test of boxes alone lets it through, and its distance of -1 would beat 5
  // if the sign were not considered.
  AddCollider(kWall);
  // Tilted, behind the start, with corners reaching over the search box on
  // every axis, and facing the segment.
  AddCollider({triangle3df(vector3df(-11, -10, -10), vector3df(-1, 0, 10), vector3df(9, 10, -10))});
  vector3df hit;
  ASSERT_TRUE(m_manager.GetCollisionPoint(vector3df(0, 0, 0), vector3df(10, 0, 0), hit));
  EXPECT_TRUE(hit.equals(vector3df(5, 0, 0), 1e-4f)) << hit.X << ", " << hit.Y << ", " << hit.Z;
}

TEST_F(CollisionTest, EqualDistancesGoToTheFirstRegistered) {
  // Both walls cross the x axis at (5, 0, 0), so distance cannot decide between them.
  TestCollider& wall = AddCollider(kWall);
  TestCollider& other = AddCollider(kOtherWall);
  triangle3df triangle;
  vector3df hit;
  ASSERT_TRUE(m_manager.GetCollisionPoint(vector3df(0, 0, 0), vector3df(10, 0, 0), hit, triangle));
  EXPECT_EQ(triangle, kWall[0]);

  // Registering again puts the wall at the end of the order, which makes the other one first.
  m_manager.UnregisterObject(&wall);
  m_manager.RegisterObject(&wall);
  ASSERT_TRUE(m_manager.GetCollisionPoint(vector3df(0, 0, 0), vector3df(10, 0, 0), hit, triangle));
  EXPECT_EQ(triangle, kOtherWall[0]);
  (void)other;
}

TEST_F(CollisionTest, UnregisteredAndNonCollidableObjectsAreNotHit) {
  // The three walls stand at x = 4, 5 and 8. The first is not registered and the second is
  // switched off after its registration, so the farthest one has to be hit.
  AddCollider(kWall, vector3df(-1, 0, 0), false);
  TestCollider& switchedOff = AddCollider(kWall);
  switchedOff.collidable = false;
  AddCollider(kWall, vector3df(3, 0, 0));

  vector3df hit;
  ASSERT_TRUE(m_manager.GetCollisionPoint(vector3df(0, 0, 0), vector3df(10, 0, 0), hit));
  EXPECT_TRUE(hit.equals(vector3df(8, 0, 0), 1e-4f));
  std::vector<vector3df> points;
  EXPECT_EQ(m_manager.GetAllCollisionPoints(vector3df(0, 0, 0), vector3df(10, 0, 0), points), 1);
}

TEST_F(CollisionTest, TreeQueryReplacesTrianglesAndSearchesUpToTheBestHit) {
  AddCollider(kWall);
  // Has no triangles of its own, so anything it reports comes from the tree query.
  TestCollider& terrain = AddCollider({});
  std::vector<vector3df> ends;
  terrain.SetTreeQuery([&ends](const vector3df& start, const vector3df& end, vector3df& hit, triangle3df& t) {
    // Records how far each search was asked to go.
    ends.push_back(end);
    const vector3df crossing(2, 0, 0);
    // Honours the given span, as a real tree would; on a miss the outputs stay as they were.
    if (!crossing.liesBetween(start, end)) return false;
    hit = crossing;
    t = triangle3df(vector3df(2, -1, -1), vector3df(2, 1, -1), vector3df(2, 0, 1));
    return true;
  });

  vector3df hit;
  triangle3df triangle;
  ASSERT_TRUE(m_manager.GetCollisionPoint(vector3df(0, 0, 0), vector3df(10, 0, 0), hit, triangle));
  EXPECT_EQ(hit, vector3df(2, 0, 0));
  EXPECT_EQ(triangle.pointA, vector3df(2, -1, -1));
  // Asked once, and only up to the wall's hit at x = 5 instead of the full segment to x = 10,
  // because the wall was registered first.
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], vector3df(5, 0, 0));

  std::vector<vector3df> points;
  // Here both hits are kept. The wall's comes first although it is farther away, since the order
  // is that of registration.
  EXPECT_EQ(m_manager.GetAllCollisionPoints(vector3df(0, 0, 0), vector3df(10, 0, 0), points), 2);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_TRUE(points[0].equals(vector3df(5, 0, 0), 1e-4f));
  EXPECT_EQ(points[1], vector3df(2, 0, 0));
}

TEST_F(CollisionTest, AllCollisionPointsCoverTheWholeLineInRegistrationOrder) {
  AddCollider(BoxTriangles(vector3df(10, -1, -1), vector3df(12, 1, 1)));
  AddCollider(BoxTriangles(vector3df(-6, -1, -1), vector3df(-4, 1, 1)));
  AddCollider(kWall);

  // Off the boxes' face diagonals, so each face is crossed once.
  const vector3df start(0, 0.5f, 0.2f);
  // Already holds a point, to show that the query appends: it returns 3, the number it added,
  // while the vector then holds 4.
  std::vector<vector3df> points{vector3df(99, 99, 99)};
  // Only faces turned towards the direction count: one a box, and the wall.
  EXPECT_EQ(m_manager.GetAllCollisionPoints(start, start + vector3df(1, 0, 0), points), 3);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[0], vector3df(99, 99, 99));
  EXPECT_TRUE(points[1].equals(vector3df(10, 0.5f, 0.2f), 1e-4f));
  // This box lies behind the start, so the segment is treated as an endless line. The face turned
  // towards the direction is the one at x = -6.
  EXPECT_TRUE(points[2].equals(vector3df(-6, 0.5f, 0.2f), 1e-4f));
  EXPECT_TRUE(points[3].equals(vector3df(5, 0.5f, 0.2f), 1e-4f));
}

TEST_F(CollisionTest, AllCollisionPointsOfAnEmptySegmentAreNone) {
  AddCollider(kWall);
  // A segment without length has no direction and raises an assertion. The assert behaviour is not
  // tied to this test, so the old value is kept and put back. The check in between is an EXPECT
  // because a failing ASSERT would leave before that.
  const int behaviour = tbx::GetAssertBehaviour();
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  std::vector<vector3df> points;
  EXPECT_EQ(m_manager.GetAllCollisionPoints(vector3df(1, 0, 0), vector3df(1, 0, 0), points), 0);
  tbx::SetAssertBehaviour(behaviour);
  EXPECT_TRUE(points.empty());
}

// A collision node with a plain child (moved up by 3) and a marked child.
class CollisionPartsTest : public testing::Test {
 protected:
  // The marked child carries "_collisionPart_" in its name. The node in the model has the same
  // name in capitals, so finding it depends on a comparison that ignores case.
  CollisionPartsTest()
      : m_collision(new MeshNode("crate")),
        m_plain(new MeshNode("lid")),
        m_marked(new MeshNode("crate_collisionPart_door")),
        m_model(new MeshNode("model", MakeNodeType('d', 'a', 'e', 'r'))),
        m_door(new MeshNode("CRATE_COLLISIONPART_DOOR")) {
    m_collision->AddTriangles({kTriangle});
    // Far from the origin, so that a build which applied the top node's position would be noticed.
    m_collision->setPosition(vector3df(100, 0, 0));
    m_plain->AddTriangles({kTriangle, kTriangle});
    m_plain->setPosition(vector3df(0, 0, 3));
    m_marked->AddTriangles({kTriangle});
    m_collision->addChild(m_plain.get());
    m_collision->addChild(m_marked.get());
    // Comes after the positions are set and the children are attached, so that the refresh can
    // take them in.
    m_collision->refreshAbsoluteTransformation(true);
    m_model->addChild(m_door.get());
  }

  static inline const triangle3df kTriangle{vector3df(0, 0, 0), vector3df(1, 0, 0), vector3df(0, 1, 0)};
  boost::intrusive_ptr<MeshNode> m_collision, m_plain, m_marked, m_model, m_door;
  TestCollider m_collider;
};

TEST_F(CollisionPartsTest, MarkedChildIsAPartOfItsOwn) {
  m_collider.CollectCollisionParts(m_collision.get(), m_model.get(), true);
  m_collider.BuildTriangles();

  ASSERT_EQ(m_collider.GetCollisionCount(), 2);
  const SCollisionPart& main = m_collider.GetCollision(0);
  const SCollisionPart& door = m_collider.GetCollision(1);
  EXPECT_EQ(main.name, "crate");
  EXPECT_EQ(main.collisionNode.get(), m_collision.get());
  EXPECT_EQ(door.name, "crate_collisionPart_door");
  EXPECT_EQ(door.collisionNode.get(), m_marked.get());

  // The top node's own position is not applied; the child's is.
  ASSERT_EQ(main.triangles.size(), 3u);
  EXPECT_EQ(main.triangles[0], kTriangle);
  EXPECT_EQ(main.triangles[1].pointA, vector3df(0, 0, 3));
  ASSERT_EQ(door.triangles.size(), 1u);
  EXPECT_EQ(door.triangles[0], kTriangle);
  EXPECT_EQ(main.collisionTypes.size(), 3u);
  EXPECT_EQ(main.soundTypes.size(), 3u);
  EXPECT_EQ(m_collider.GetTriangleCount(), 4);
}

TEST_F(CollisionPartsTest, PartsFollowTheModelNodeOfTheirNameOrTheModelRoot) {
  m_collider.CollectCollisionParts(m_collision.get(), m_model.get(), true);
  ASSERT_EQ(m_collider.GetCollisionCount(), 2);
  // No model node is called "crate", so this part falls back to the model root, while the door
  // finds the node of its name.
  EXPECT_EQ(m_collider.GetCollision(0).linkedNode.get(), m_model.get());
  EXPECT_EQ(m_collider.GetCollision(1).linkedNode.get(), m_door.get());

  // Without a model the collision node is its own root.
  TestCollider alone;
  alone.CollectCollisionParts(m_collision.get(), nullptr, true);
  EXPECT_EQ(alone.GetCollision(0).linkedNode.get(), m_collision.get());
  // The names are now looked up in the collision tree itself, so the marked child is linked to
  // itself.
  EXPECT_EQ(alone.GetCollision(1).linkedNode.get(), m_marked.get());
}

TEST_F(CollisionPartsTest, UnforcedNodeWithoutMarkerIsNoPart) {
  // Without forcing, the top node is no part, but the search still goes down to the marked child.
  m_collider.CollectCollisionParts(m_collision.get(), nullptr, false);
  ASSERT_EQ(m_collider.GetCollisionCount(), 1);
  EXPECT_EQ(m_collider.GetCollision(0).collisionNode.get(), m_marked.get());
  // A null node adds nothing and also does not clear the parts collected before.
  m_collider.CollectCollisionParts(nullptr, nullptr, true);
  EXPECT_EQ(m_collider.GetCollisionCount(), 1);
}

TEST_F(CollisionPartsTest, ClearingTrianglesKeepsThePartsForARebuild) {
  m_collider.CollectCollisionParts(m_collision.get(), nullptr, true);
  m_collider.BuildTriangles();
  // The three lists of a part are emptied together, since they have to keep the same length.
  m_collider.ClearTriangles();
  EXPECT_EQ(m_collider.GetTriangleCount(), 0);
  ASSERT_EQ(m_collider.GetCollisionCount(), 2);
  EXPECT_TRUE(m_collider.GetCollision(0).triangles.empty());
  EXPECT_TRUE(m_collider.GetCollision(0).collisionTypes.empty());
  EXPECT_TRUE(m_collider.GetCollision(0).soundTypes.empty());

  // A rebuild reads the nodes as they are now.
  m_plain->setPosition(vector3df(0, 0, 7));
  // The lid was moved without a refresh, and the rebuild still picks up its new position.
  m_collider.BuildTriangles();
  EXPECT_EQ(m_collider.GetTriangleCount(), 4);
  EXPECT_EQ(m_collider.GetCollision(0).triangles[1].pointA, vector3df(0, 0, 7));

  m_collider.ClearParts();
  EXPECT_EQ(m_collider.GetCollisionCount(), 0);
}

TEST_F(CollisionPartsTest, ShapeNodesGiveTheirOwnTrianglesUntransformed) {
  boost::intrusive_ptr<ShapeNode> shape(new ShapeNode);
  shape->setPosition(vector3df(0, 50, 0));
  m_plain->addChild(shape.get());
  // A node of another kind gives nothing of its own, even with buffers.
  boost::intrusive_ptr<MeshNode> other(new MeshNode("other", MakeNodeType('d', 'a', 'e', 'l')));
  other->AddTriangles({kTriangle});
  m_plain->addChild(other.get());

  std::vector<triangle3df> triangles;
  std::vector<uint8_t> types, sounds;
  // With false the lid's own position is applied, so its mesh triangles come out at z = 3. The
  // shape's triangle follows them unchanged: neither its own offset of 50 nor the lid's 3 is
  // added.
  m_collider.AddNodeTriangles(m_plain.get(), false, triangles, types, sounds, orvane::core::matrix4());
  ASSERT_EQ(triangles.size(), 3u);
  EXPECT_EQ(triangles[2], ShapeNode::kTriangle);
  EXPECT_EQ(types[2], 7);
  EXPECT_EQ(sounds[2], 3);
  EXPECT_EQ(triangles[0].pointA, vector3df(0, 0, 3));
}

TEST_F(CollisionPartsTest, IndexBeyondTheVerticesLeavesTheTriangleOut) {
  SCollisionMeshBuffer& buffer = m_collision->buffers[0];
  // The added triangle points at vertex 9, which the buffer does not have. It raises an assertion,
  // silenced below, and must add no entry to any of the lists.
  buffer.indices.insert(buffer.indices.end(), {0, 1, 9});
  const int behaviour = tbx::GetAssertBehaviour();
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  std::vector<triangle3df> triangles;
  std::vector<uint8_t> types, sounds;
  m_collider.AddNodeTriangles(m_collision.get(), true, triangles, types, sounds, orvane::core::matrix4());
  tbx::SetAssertBehaviour(behaviour);
  // The own triangle and the lid's two; the marked child is left out.
  EXPECT_EQ(triangles.size(), 3u);
  EXPECT_EQ(types.size(), 3u);
}

TEST_F(CollisionPartsTest, RefreshPlacesTheHiddenCollisionNodeAndRebuildsOnRequest) {
  const orvane::core::quaternion turn(0, 0, 0.70710678f, 0.70710678f);
  // With the last argument true, one call places and hides the node, collects the parts and builds
  // their triangles.
  m_collider.RefreshCollisionData(m_collision.get(), m_model.get(), vector3df(1, 2, 3), turn,
                                  vector3df(2, 2, 2), true);
  EXPECT_FALSE(m_collision->isVisible());
  EXPECT_EQ(m_collision->getPosition(), vector3df(1, 2, 3));
  EXPECT_EQ(m_collision->getScale(), vector3df(2, 2, 2));
  EXPECT_EQ(m_collision->getAbsoluteTransformation().getTranslation(), vector3df(1, 2, 3));
  ASSERT_EQ(m_collider.GetCollisionCount(), 2);
  EXPECT_EQ(m_collider.GetCollision(1).linkedNode.get(), m_door.get());
  EXPECT_EQ(m_collider.GetTriangleCount(), 4);

  // Without rebuild the parts stay and their triangles follow the nodes.
  m_marked->AddTriangles({kTriangle});
  m_collider.RefreshCollisionData(m_collision.get(), m_model.get(), vector3df(), turn, vector3df(1, 1, 1),
                                  false);
  ASSERT_EQ(m_collider.GetCollisionCount(), 2);
  EXPECT_EQ(m_collider.GetTriangleCount(), 5);

  m_collider.ShowCollisionParts(true);
  EXPECT_TRUE(m_collision->isVisible());
  EXPECT_TRUE(m_marked->isVisible());
  m_collider.ShowCollisionParts(false);
  EXPECT_FALSE(m_marked->isVisible());

  // An object without a collision node keeps no parts once rebuilt.
  m_collider.RefreshCollisionData(nullptr, m_model.get(), vector3df(), turn, vector3df(1, 1, 1), false);
  EXPECT_EQ(m_collider.GetCollisionCount(), 2);
  EXPECT_EQ(m_collider.GetTriangleCount(), 5);
  m_collider.RefreshCollisionData(nullptr, m_model.get(), vector3df(), turn, vector3df(1, 1, 1), true);
  EXPECT_EQ(m_collider.GetCollisionCount(), 0);
  EXPECT_EQ(m_collider.GetTriangleCount(), 0);
}

TEST(CollisionTypes, MaterialNamesMatchCollisionTypesIgnoringCase) {
  TestCollider collider;
  EXPECT_EQ(collider.GetCollisionTypeIndex("Wood"), kUnknownCollisionType);  // no manager

  // The collider is never given the manager; it finds it once it exists. The order of these steps
  // matters, as each of the first two lookups needs its own missing piece.
  CGameObjectsManager manager;
  EXPECT_EQ(collider.GetCollisionTypeIndex("Wood"), kUnknownCollisionType);  // no enumeration
  auto* types = new CEnumDefinition("CollisionTypes");
  // A type is the position of its value in the enumeration, so Concrete is 0 and Wood is 1.
  types->AddValue("Concrete");
  types->AddValue("Wood");
  manager.AddEnum(types);

  const struct {
    const char* material;
    uint8_t type;
  } cases[] = {
      {"Concrete", 0},
      {"WOOD", 1},
      {"wood", 1},
      {"Glass", kUnknownCollisionType},
      {"", kUnknownCollisionType},
  };
  for (const auto& c : cases) EXPECT_EQ(collider.GetCollisionTypeIndex(c.material), c.type) << c.material;
  EXPECT_EQ(collider.GetCollisionTypeIndex(std::string(255, 'w')), kUnknownCollisionType);

  // Mesh buffers take the type of their material.
  boost::intrusive_ptr<MeshNode> node(new MeshNode("mesh"));
  node->AddTriangles({triangle3df()}, "wOOD");
  node->AddTriangles({triangle3df()}, "Stone");
  std::vector<triangle3df> triangles;
  std::vector<uint8_t> typeList, sounds;
  collider.AddNodeTriangles(node.get(), true, triangles, typeList, sounds, orvane::core::matrix4());
  // One entry a triangle in the order of the buffers: "wOOD" matches Wood, and "Stone" is no value
  // of this enumeration.
  EXPECT_EQ(typeList, (std::vector<uint8_t>{1, kUnknownCollisionType}));
}

TEST(CollisionTypes, SoundTypeOfAnObjectWithoutTemplateIsZero) {
  CGameObjectsManager manager;
  auto* sounds = new CEnumDefinition("CollisionSoundTypes");
  sounds->AddValue("Quiet");
  sounds->AddValue("Loud");
  manager.AddEnum(sounds);
  TestCollider collider;
  // The enumeration exists, but a plain collider has no template to take colours from.
  EXPECT_EQ(collider.GetCollisionSoundType(orvane::video::SColor(255, 255, 0, 0)), 0);
}

TEST(CollisionTypes, SoundTypeIsTheClosestBuiltinColor) {
  CGameObjectsManager manager;
  auto* sounds = new CEnumDefinition("CollisionSoundTypes");
  // The sound type is the position of the value that has the colour's name: Metal is 1, Grass 2
  // and Stone 3.
  for (const char* value : {"NoColour", "Metal", "Grass", "Stone"}) sounds->AddValue(value);
  manager.AddEnum(sounds);

  using orvane::video::SColor;
  CGameObjectTemplate crate("Crate", "");
  const auto addColor = [&crate](const char* name, const char* component, SColor color) {
    // The component name is set separately because it decides whether the colour counts. A failing
    // ASSERT leaves only this lambda, not the test.
    CBaseProperty* property = CreateProperty(name, "color", "", "", "", "", "");
    ASSERT_NE(property, nullptr);
    property->SetComponentName(component);
    property->AsColor()->SetValue(color);
    crate.AddProperty(property);
  };
  addColor("Metal", "BuiltinColors", SColor(255, 100, 0, 0));
  // Alpha is 0 here and 255 for Metal, so that a comparison which included alpha would give other
  // results.
  addColor("Grass", "BuiltinColors", SColor(0, 0, 100, 0));
  // Of another component: not a collision colour.
  addColor("Stone", "Paint", SColor(255, 0, 0, 100));

  // Uses the template on the stack, which is declared earlier and so outlives the object.
  CLevelObject object(1000, &crate, false, nullptr);
  ASSERT_NE(object.GetTemplate(), nullptr);
  // By squared distance, (10, 90, 0) is 200 from Grass and 16200 from Metal; counting alpha would
  // add 255 * 255 = 65025 to Grass and turn the answer round. (50, 50, 0) is 5000 from both, and
  // (0, 0, 100) is 20000 from both, so Metal, the first, is taken.
  const struct {
    SColor color;
    uint8_t sound;
  } cases[] = {
      {SColor(255, 90, 10, 0), 1},  // near metal
      {SColor(255, 10, 90, 0), 2},  // near grass, alpha ignored
      {SColor(0, 50, 50, 0), 1},    // as near to both: the first
      {SColor(255, 0, 0, 100), 1},  // the stone colour of another component does not count
  };
  for (const auto& c : cases)
    EXPECT_EQ(object.GetCollisionSoundType(c.color), c.sound) << std::hex << c.color.color;
}
