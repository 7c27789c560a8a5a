// The geometry builder on a recording driver: rectangles dragged out on the
// ground through the tools' mouse events, extrusion into a box with shared
// vertices, push and pull of a side face, picking with the Cursor tool, the
// Circle tool's silence, and the objects' scene node (its materials and its
// box following the vertices).
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryBuilder/GeometryBuilderManager.h"
#include "GeometryBuilder/Orvane/GeometryObjectSceneNode.h"
#include "colladaLoading.h"
#include "editorSceneFixture.h"
#include "editorShapes.h"
#include "levelObjectFixture.h"
#include "orvane/core/plane3d.h"
#include "orvane/scene/CScenePicker.h"
#include "tbx/core/event.h"

namespace {

using orvane::core::line3df;
using orvane::core::vector3df;

// Compares each component on its own, so the tolerance bounds X, Y and Z separately and not the
// distance between the points. A NaN component fails the check, and a tolerance of 0 asks for
// equal values, which the texture coordinate test uses for positions.
void ExpectBuilderNear(const vector3df& actual, const vector3df& expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.X, expected.X, tolerance) << what;
  EXPECT_NEAR(actual.Y, expected.Y, tolerance) << what;
  EXPECT_NEAR(actual.Z, expected.Z, tolerance) << what;
}

// A segment straight down through (x, y) from high above.
line3df DownThrough(float x, float y) { return line3df(vector3df(x, y, 1000.0f), vector3df(x, y, -1000.0f)); }

// Tests work on one of two subjects. Mouse events go through m_builder, which owns the objects it
// makes; Rectangle() and Box() build m_object directly, without the builder, so exact world
// coordinates can be used instead of pixels.
class GeometryBuilderTest : public lanthorn::test::CEditorSceneFixture {
 protected:
  GeometryBuilderTest() {
    // Written to the working directory before the test body runs. It is EXPECT and not ASSERT
    // because a fatal assertion returns, which a constructor cannot do in that form.
    EXPECT_TRUE(lanthorn::test::bdae::WriteEditorShapeFiles("."));
    // Looking down at the ground from above, slightly from -Y.
    Look(vector3df(0.0f, -50.0f, 400.0f), vector3df(0.0f, 0.0f, 0.0f));
  }
  // The destructor body runs before the members and the base fixture are destroyed, so the
  // objects' nodes leave a scene that still exists.
  ~GeometryBuilderTest() override { m_builder.Clear(); }

  // The camera at eye looking at target, its matrices and frustum current.
  void Look(const vector3df& eye, const vector3df& target) {
    // The tests send mouse events without drawing a frame first, so nothing else would bring the
    // camera up to date for the pick rays. The transformation comes first because the view and the
    // frustum are computed from it.
    orvane::scene::CCameraSceneNodePtr camera = AddCamera(eye, target);
    camera->refreshAbsoluteTransformation(true);
    camera->updateViewAndFrustum();
  }
  // Passes the tool explicitly, so the editor settings play no part; the overload without a tool
  // is used in the test of the settings. Positions are narrowed to 16 bits and must fit in them.
  void Send(orvane::u16 type, int x, int y, int tool, int button = 0) {
    tbx::MouseEvent event(type);
    event.mButton = button;
    event.mPosition.x = static_cast<int16_t>(x);
    event.mPosition.y = static_cast<int16_t>(y);
    m_builder.OnEvent(event, tool);
  }
  // A press at (x0, y0) and a release at (x1, y1) with the Rectangle tool;
  // the current object after them.
  GeometryObject* DragOutRectangle(int x0, int y0, int x1, int y1) {
    // No move is sent in between: the release alone must set the far corner. The returned pointer
    // belongs to m_builder, and it is null when both points are the same pixel, because such a
    // rectangle is removed again.
    Send(tbx::IET_MOUSE_BTN_DOWN, x0, y0, GeometryBuilderManager::TOOL_RECTANGLE);
    Send(tbx::IET_MOUSE_BTN_UP, x1, y1, GeometryBuilderManager::TOOL_RECTANGLE);
    return m_builder.GetCurrentObject();
  }
  // Where the pick ray through the pixel meets the ground.
  vector3df Ground(int x, int y) {
    // Works out the expected corner apart from the builder, by cutting the same camera's ray with
    // the plane Z = 0. Here the hit must lie between the ray's two ends, whereas GroundPoint takes
    // the whole line.
    const line3df ray = m_scene->getSceneCollisionManager()->getRayFromScreen(orvane::core::position2di(x, y));
    vector3df hit;
    EXPECT_TRUE(orvane::core::plane3df(vector3df(0, 0, 0), vector3df(0, 0, 1)).intersectSegment(ray.start, ray.end, hit));
    return hit;
  }
  // An object with the rectangle (0, 0) .. (10, 20), finished.
  GeometryObject& Rectangle() {
    // Replaces the previous m_object, so references from an earlier call to Rectangle() or Box()
    // dangle after this. The corners run (0, 0), (10, 0), (10, 20), (0, 20).
    m_object = std::make_unique<GeometryObject>(1);
    m_object->Create(vector3df(0.0f, 0.0f, 0.0f), vector3df(0.0f, 0.0f, 1.0f));
    m_object->SetEndPoint(vector3df(10.0f, 20.0f, 0.0f), true);
    return *m_object;
  }
  // The rectangle extruded to a box of height `height`.
  GeometryObject& Box(float height) {
    GeometryObject& object = Rectangle();
    // The first ray meets the quad at its centre, which fixes the anchor at (5, 10, 0). The second
    // runs along X at Y = 10 and crosses the vertical line through that anchor at `height`, so
    // Box(5) puts the top at about Z = 5. The extrusion stays open, and callers may go on with
    // DragExtrude.
    object.StartExtrude(DownThrough(5.0f, 10.0f));
    object.DragExtrude(line3df(vector3df(-1000.0f, 10.0f, height), vector3df(1000.0f, 10.0f, height)));
    return object;
  }
  // The box's node after a frame drawn, with the 24 vertices of its six quads.
  CGeometryObjectSceneNode* DrawnBoxNode(GeometryObject& object) {
    // The checks here do not stop the test, because ASSERT needs a function returning void;
    // callers must therefore test the result for null.
    CGeometryObjectSceneNode* node = object.GetNode();
    EXPECT_NE(node, nullptr);
    if (node == nullptr) return nullptr;
    // The vertex buffer is filled while drawing, so a frame has to pass before the count means
    // anything. The box has 8 shared corners, but the buffer holds 6 x 4 = 24, since a corner
    // needs different texture coordinates on each face it belongs to.
    m_scene->drawAll();
    EXPECT_EQ(node->GetVertexCount(), 24u) << "six quads";
    return node->GetVertexCount() == 24u ? node : nullptr;
  }
  // The vertices the node last wrote.
  static std::vector<SGeometryVertex> DrawnVertices(const CGeometryObjectSceneNode& node) {
    // Offset and length are in bytes. The vertices are copied into the returned vector before the
    // mapping goes out of scope, so the result stays usable after later frames.
    orvane::video::SMappedConstBuffer mapping(node.GetVertexBuffer(), 0, node.GetVertexCount() * sizeof(SGeometryVertex));
    const auto* vertices = static_cast<const SGeometryVertex*>(mapping.getData());
    return vertices != nullptr ? std::vector<SGeometryVertex>(vertices, vertices + node.GetVertexCount())
                               : std::vector<SGeometryVertex>();
  }
  // Collects addresses, not positions: two corners at the same place but stored separately count
  // as different. That is what lets a test prove that faces share vertices.
  static std::set<const vector3df*> VerticesOf(const GeometryFace& face) {
    return std::set<const vector3df*>(face.vertices.begin(), face.vertices.end());
  }

  // Members are destroyed in reverse order, so m_object and m_builder go before the loading set-up
  // they were used with. Keep this declaration first.
  lanthorn::test::SColladaLoading m_loading{m_colladaFileSystem.get(), m_driver.get()};
  GeometryBuilderManager m_builder;
  // Owned by the test and unknown to m_builder, so m_builder.Clear() does not free it.
  std::unique_ptr<GeometryObject> m_object;
};

TEST_F(GeometryBuilderTest, RectanglePressDragReleaseMakesAQuadBetweenTheTwoGroundPoints) {
  Send(tbx::IET_MOUSE_BTN_DOWN, 300, 200, GeometryBuilderManager::TOOL_RECTANGLE);
  Send(tbx::IET_MOUSE_MOVED, 420, 330, GeometryBuilderManager::TOOL_RECTANGLE);
  ASSERT_NE(m_builder.GetCurrentObject(), nullptr);
  EXPECT_TRUE(m_builder.GetCurrentObject()->IsCreating()) << "still dragging";
  Send(tbx::IET_MOUSE_BTN_UP, 500, 400, GeometryBuilderManager::TOOL_RECTANGLE);

  ASSERT_EQ(m_builder.GetObjects().size(), 1u);
  GeometryObject* object = m_builder.GetCurrentObject();
  ASSERT_EQ(object, m_builder.GetObjects()[0].get());
  EXPECT_FALSE(object->IsCreating());
  EXPECT_TRUE(object->IsSelected());
  const vector3df a = Ground(300, 200);
  const vector3df b = Ground(500, 400);
  ASSERT_EQ(object->GetVertices().size(), 4u);
  // The expected corners are sorted by coordinate, so the check does not depend on how the
  // screen's directions map to the world's.
  const float minX = std::min(a.X, b.X), maxX = std::max(a.X, b.X);
  const float minY = std::min(a.Y, b.Y), maxY = std::max(a.Y, b.Y);
  ExpectBuilderNear(*object->GetVertices()[0], vector3df(minX, minY, 0), 1e-2f, "corner 0");
  ExpectBuilderNear(*object->GetVertices()[1], vector3df(maxX, minY, 0), 1e-2f, "corner 1");
  ExpectBuilderNear(*object->GetVertices()[2], vector3df(maxX, maxY, 0), 1e-2f, "corner 2");
  ExpectBuilderNear(*object->GetVertices()[3], vector3df(minX, maxY, 0), 1e-2f, "corner 3");
  ASSERT_EQ(object->GetFaces().size(), 1u);
  EXPECT_EQ(object->GetCurrentFace(), object->GetFaces()[0].get());
  EXPECT_EQ(object->GetCurrentFace()->normal, vector3df(0.0f, 0.0f, 1.0f));
  // The quad is split along the diagonal from corner 0 to corner 2. With corners (minX, minY),
  // (maxX, minY), (maxX, maxY) the first triangle runs counter-clockwise seen from above, which
  // agrees with the normal along +Z.
  EXPECT_EQ(object->GetCurrentFace()->triangles, (std::vector<orvane::u32>{0, 1, 2, 2, 3, 0}));
  ASSERT_EQ(object->GetEdges().size(), 4u);
  // Holding the same face twice marks an edge that has no neighbour yet. Extruding puts the new
  // side face into face2, as the box test checks.
  for (const std::unique_ptr<GeometryEdge>& edge : object->GetEdges()) {
    EXPECT_EQ(edge->face1, object->GetCurrentFace()) << "an open border edge holds its face twice";
    EXPECT_EQ(edge->face2, object->GetCurrentFace());
  }
  ASSERT_NE(object->GetNode(), nullptr);
  EXPECT_EQ(object->GetNode()->getParent(), m_scene->getRootSceneNode());
  EXPECT_EQ(object->GetNode()->getID(), 1);
}

TEST_F(GeometryBuilderTest, AClickWithoutADragLeavesNoObject) {
  Send(tbx::IET_MOUSE_BTN_DOWN, 300, 200, GeometryBuilderManager::TOOL_RECTANGLE);
  // The press alone creates the object and puts its node into the scene. The release on the same
  // pixel deletes both, so `node` must not be used after it.
  ASSERT_EQ(m_builder.GetObjects().size(), 1u);
  orvane::scene::ISceneNode* node = m_builder.GetObjects()[0]->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getParent(), m_scene->getRootSceneNode());
  Send(tbx::IET_MOUSE_BTN_UP, 300, 200, GeometryBuilderManager::TOOL_RECTANGLE);
  EXPECT_TRUE(m_builder.GetObjects().empty());
  EXPECT_EQ(m_builder.GetCurrentObject(), nullptr);
  EXPECT_TRUE(m_scene->getRootSceneNode()->getChildren().size() == 1u) << "only the camera stays in the scene";
}

TEST_F(GeometryBuilderTest, ANewRectangleDeselectsTheCurrentObject) {
  GeometryObject* first = DragOutRectangle(300, 200, 400, 300);
  ASSERT_NE(first, nullptr);
  // The press is enough: the old object loses its selection when the new one starts, not when it
  // is finished. `first` stays valid because the builder still owns it.
  Send(tbx::IET_MOUSE_BTN_DOWN, 500, 200, GeometryBuilderManager::TOOL_RECTANGLE);
  EXPECT_FALSE(first->IsSelected());
  EXPECT_EQ(m_builder.GetObjects().size(), 2u);
}

TEST_F(GeometryBuilderTest, ARayParallelToTheGroundCreatesNothing) {
  // The camera stands at height 0 and looks along +Y, so the ray through the middle of its view
  // runs level with the ground and has no single crossing point.
  Look(vector3df(0.0f, -100.0f, 0.0f), vector3df(0.0f, 0.0f, 0.0f));
  // Checked at the press: a release at the same place would delete a
  // rectangle the press had made.
  Send(tbx::IET_MOUSE_BTN_DOWN, 400, 300, GeometryBuilderManager::TOOL_RECTANGLE);
  EXPECT_TRUE(m_builder.GetObjects().empty());
  Send(tbx::IET_MOUSE_BTN_UP, 400, 300, GeometryBuilderManager::TOOL_RECTANGLE);
  EXPECT_TRUE(m_builder.GetObjects().empty());
}

TEST(GeometryBuilderGround, TheLineThroughTheRayMeetsTheGroundOrNothing) {
  struct SCase {
    const char* what;
    line3df ray;
    bool meets;
    vector3df point;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The first case falls from Z = 10 to Z = -10, so it crosses the ground halfway: (0, 0, 10) +
  // 0.5 * (10, 4, -20) = (5, 2, 0). The one pointing away has direction (2, 0, 10) and meets the
  // ground one step before its start, at (0, 0, 0). A ray lying in the ground has endless common
  // points and counts as no meeting.
  const SCase cases[] = {
      {"down and across", line3df(vector3df(0, 0, 10), vector3df(10, 4, -10)), true, vector3df(5, 2, 0)},
      {"straight down", DownThrough(3.0f, -7.0f), true, vector3df(3, -7, 0)},
      {"pointing away: the line still meets it", line3df(vector3df(2, 0, 10), vector3df(4, 0, 20)), true,
       vector3df(0, 0, 0)},
      {"parallel to the ground", line3df(vector3df(0, 0, 5), vector3df(100, 0, 5)), false, vector3df()},
      {"on the ground", line3df(vector3df(0, 0, 0), vector3df(100, 0, 0)), false, vector3df()},
      {"not a number", line3df(vector3df(NAN, 0, 10), vector3df(0, 0, -10)), false, vector3df()},
      {"infinite", line3df(vector3df(0, 0, 10), vector3df(inf, 0, -10)), false, vector3df()},
  };
  for (const SCase& c : cases) {
    // Starts at a point that none of the cases expects, so a call that returned true without
    // writing the result would fail.
    vector3df ground(-1, -1, -1);
    EXPECT_EQ(GeometryBuilderManager::GroundPoint(c.ray, ground), c.meets) << c.what;
    if (c.meets) ExpectBuilderNear(ground, c.point, 1e-4f, c.what);
  }
}

TEST_F(GeometryBuilderTest, TheToolComesFromTheEditorSettingsAndClearingTheLevelFreesTheObjects) {
  lanthorn::test::SLevelWorld world;
  // The OnEvent overload without a tool argument takes the tool from these settings, so `world`
  // has to exist before the first event is sent.
  world.mSettings.SetGeometryMode(GeometryBuilderManager::TOOL_RECTANGLE);
  tbx::MouseEvent press(tbx::IET_MOUSE_BTN_DOWN);
  press.mButton = 0;
  press.mPosition.x = 300;
  press.mPosition.y = 250;
  m_builder.OnEvent(press);
  tbx::MouseEvent release(tbx::IET_MOUSE_BTN_UP);
  release.mButton = 0;
  release.mPosition.x = 500;
  release.mPosition.y = 350;
  m_builder.OnEvent(release);
  ASSERT_EQ(m_builder.GetObjects().size(), 1u) << "the Rectangle tool of the settings drew one";
  // The two children are the camera and the object's node.
  ASSERT_EQ(m_scene->getRootSceneNode()->getChildren().size(), 2u);

  // The builder is not handed to the level here, yet clearing the level must empty it. Pointers to
  // its objects or nodes are dead from this point on.
  world.mLevel.ClearLevel();
  EXPECT_TRUE(m_builder.GetObjects().empty());
  EXPECT_EQ(m_builder.GetCurrentObject(), nullptr);
  EXPECT_EQ(m_scene->getRootSceneNode()->getChildren().size(), 1u) << "the object's node left the scene";
}

TEST_F(GeometryBuilderTest, ExtrudingAFreshQuadBuildsABoxWhoseTopFollowsTheMouseUpZ) {
  GeometryObject& object = Rectangle();
  // Kept across the extrusion: each face has an allocation of its own, so the pointer survives
  // when the list of faces grows.
  GeometryFace* bottom = object.GetCurrentFace();
  object.StartExtrude(DownThrough(5.0f, 10.0f));
  ExpectBuilderNear(object.GetAnchor(), vector3df(5.0f, 10.0f, 0.0f), 1e-4f, "anchor");
  // The extrusion starts at 0.1 and not at 0, so the box has some height, and its sides a usable
  // normal, before the mouse has moved.
  EXPECT_FLOAT_EQ(object.GetExtrusion(), 0.1f);
  ASSERT_EQ(object.GetFaces().size(), 6u) << "the quad, four sides and the top";
  ASSERT_EQ(object.GetVertices().size(), 8u);
  // Four edges around the bottom, four around the top and four uprights.
  ASSERT_EQ(object.GetEdges().size(), 12u);
  // The new top becomes the current face, and it is the one DragExtrude moves.
  GeometryFace* top = object.GetCurrentFace();
  EXPECT_EQ(top, object.GetFaces().back().get());
  EXPECT_EQ(top->normal, vector3df(0.0f, 0.0f, 1.0f));
  for (const vector3df* vertex : top->vertices) EXPECT_FLOAT_EQ(vertex->Z, 0.1f);

  // The top follows the mouse along +Z: a ray passing the axis at height 7.
  object.DragExtrude(line3df(vector3df(-1000.0f, 10.0f, 7.0f), vector3df(1000.0f, 10.0f, 7.0f)));
  for (const vector3df* vertex : top->vertices) EXPECT_NEAR(vertex->Z, 7.0f, 0.05f);
  // Compared exactly, because dragging the top must not write to the bottom's vertices at all.
  for (const vector3df* vertex : bottom->vertices) EXPECT_EQ(vertex->Z, 0.0f);

  // The sides share the quad's and the top's vertices.
  const std::set<const vector3df*> bottomVertices = VerticesOf(*bottom);
  const std::set<const vector3df*> topVertices = VerticesOf(*top);
  // Face 0 is the quad and face 5 the top; side f stands on edge f - 1 of both, and the edge
  // checks below rely on this numbering.
  for (size_t f = 1; f <= 4; ++f) {
    const GeometryFace& side = *object.GetFaces()[f];
    ASSERT_EQ(side.vertices.size(), 4u);
    // This order decides the side's normal. Side 1 begins (0, 0, 0), (0, 0, h), (10, 0, h), so (P1
    // - P0) x (P2 - P0) = (0, 10h, 0), which points along +Y.
    EXPECT_TRUE(bottomVertices.count(side.vertices[0]) && topVertices.count(side.vertices[1]) &&
                topVertices.count(side.vertices[2]) && bottomVertices.count(side.vertices[3]))
        << "side " << f << " runs a, a', b', b";
    EXPECT_EQ(side.triangles, (std::vector<orvane::u32>{0, 1, 2, 2, 3, 0}));
    EXPECT_NEAR(side.normal.getLength(), 1.0f, 1e-5f);
    EXPECT_NEAR(side.normal.Z, 0.0f, 1e-5f);
    EXPECT_EQ(bottom->edges[f - 1]->face1, bottom);
    EXPECT_EQ(bottom->edges[f - 1]->face2, &side);
    EXPECT_EQ(top->edges[f - 1]->face1, top);
    EXPECT_EQ(top->edges[f - 1]->face2, &side);
  }
}

TEST_F(GeometryBuilderTest, ASideFaceBetweenPerpendicularFacesIsPushedAndPulledNotExtruded) {
  GeometryObject& object = Box(5.0f);
  // Side 1 stands on the quad's first edge (0, 0) .. (10, 0); its normal
  // (P1 - P0) x (P2 - P0) points along +Y.
  GeometryFace* side = object.GetFaces()[1].get();
  ExpectBuilderNear(side->normal, vector3df(0.0f, 1.0f, 0.0f), 1e-5f, "side normal");
  object.SelectFace(side);
  // Runs along +Y at X = 5, Z = 2, and so meets the side, which lies in the plane Y = 0, at (5, 0,
  // 2).
  object.StartExtrude(line3df(vector3df(5.0f, -100.0f, 2.0f), vector3df(5.0f, 100.0f, 2.0f)));
  EXPECT_EQ(object.GetFaces().size(), 6u) << "no new faces";
  EXPECT_EQ(object.GetCurrentFace(), side);
  ExpectBuilderNear(object.GetAnchor(), vector3df(5.0f, 0.0f, 2.0f), 1e-4f, "anchor on the side");

  // Drag to 3 along the normal: the face moves by 3 - 0.1.
  object.DragExtrude(line3df(vector3df(-1000.0f, 3.0f, 2.0f), vector3df(1000.0f, 3.0f, 2.0f)));
  // An extruded top ends at the dragged height itself, but a pushed face ends 0.1 short of it. The
  // tolerance of 0.05 is small enough to tell 2.9 from 3. The box shrinks along Y from 20 to about
  // 17.1.
  for (const vector3df* vertex : side->vertices) EXPECT_NEAR(vertex->Y, 2.9f, 0.05f);
  // The top, the bottom and the two neighbouring sides share the moved corners.
  const GeometryFace* bottom = object.GetFaces()[0].get();
  const GeometryFace* top = object.GetFaces()[5].get();
  EXPECT_NEAR(bottom->vertices[0]->Y, 2.9f, 0.05f);
  EXPECT_NEAR(bottom->vertices[1]->Y, 2.9f, 0.05f);
  // The far edge belongs to another side and keeps its exact value.
  EXPECT_EQ(bottom->vertices[2]->Y, 20.0f);
  EXPECT_NEAR(top->vertices[0]->Y, 2.9f, 0.05f);
  // Sides list their corners as a, a', b', b. Side 2 starts at the quad's corner 1, so the moved
  // corner is its vertex 0; side 4 ends at corner 0, so there it is vertex 3.
  EXPECT_NEAR(object.GetFaces()[2]->vertices[0]->Y, 2.9f, 0.05f) << "neighbouring side at max X";
  EXPECT_NEAR(object.GetFaces()[4]->vertices[3]->Y, 2.9f, 0.05f) << "neighbouring side at min X";
}

TEST_F(GeometryBuilderTest, CursorPicksTheNearestFaceAndAClickOnEmptyGroundDeselectsAll) {
  GeometryObject* object = DragOutRectangle(300, 250, 500, 350);
  ASSERT_NE(object, nullptr);
  // A box over the rectangle: the pick ray from above meets its top first.
  Send(tbx::IET_MOUSE_BTN_DOWN, 400, 300, GeometryBuilderManager::TOOL_EXTRUDE);
  EXPECT_TRUE(m_builder.IsDragging());
  Send(tbx::IET_MOUSE_MOVED, 400, 200, GeometryBuilderManager::TOOL_EXTRUDE);
  Send(tbx::IET_MOUSE_BTN_UP, 400, 200, GeometryBuilderManager::TOOL_EXTRUDE);
  EXPECT_FALSE(m_builder.IsDragging());
  ASSERT_EQ(object->GetFaces().size(), 6u);
  GeometryFace* top = object->GetFaces()[5].get();
  // 0.1 is the height right after the press, so anything above it comes from the move.
  EXPECT_GT(top->vertices[0]->Z, 0.1f) << "the top rose with the mouse";

  // The Cursor tool picks on the release, so no press is sent. A miss clears the selection but
  // keeps the object, which is why `object` can still be read below.
  Send(tbx::IET_MOUSE_BTN_UP, 5, 5, GeometryBuilderManager::TOOL_CURSOR);
  EXPECT_EQ(m_builder.GetCurrentObject(), nullptr);
  EXPECT_FALSE(object->IsSelected());

  Send(tbx::IET_MOUSE_BTN_UP, 400, 300, GeometryBuilderManager::TOOL_CURSOR);
  EXPECT_EQ(m_builder.GetCurrentObject(), object);
  EXPECT_TRUE(object->IsSelected());
  EXPECT_EQ(object->GetCurrentFace(), top) << "the top is nearer to the camera than the bottom";
}

TEST_F(GeometryBuilderTest, TheCircleToolIgnoresEveryEvent) {
  for (const orvane::u16 type : {tbx::IET_MOUSE_BTN_DOWN, tbx::IET_MOUSE_MOVED, tbx::IET_MOUSE_BTN_UP})
    Send(type, 400, 300, GeometryBuilderManager::TOOL_CIRCLE);
  EXPECT_TRUE(m_builder.GetObjects().empty());
  EXPECT_FALSE(m_builder.IsDragging());
}

TEST_F(GeometryBuilderTest, ExtrudeWithoutACurrentObjectDoesNothing) {
  Send(tbx::IET_MOUSE_BTN_DOWN, 400, 300, GeometryBuilderManager::TOOL_EXTRUDE);
  // Without a current object the press must not begin a drag, or the move that follows would have
  // nothing to act on.
  EXPECT_FALSE(m_builder.IsDragging());
  Send(tbx::IET_MOUSE_MOVED, 410, 300, GeometryBuilderManager::TOOL_EXTRUDE);
  EXPECT_TRUE(m_builder.GetObjects().empty());
}

TEST_F(GeometryBuilderTest, DegenerateFacesAndRaysNeitherCrashNorMoveAnything) {
  // Built without the builder, which would delete a rectangle of no size on the release. All four
  // corners lie at (4, 4, 0), so the face has no area to take a direction from.
  m_object = std::make_unique<GeometryObject>(1);
  m_object->Create(vector3df(4.0f, 4.0f, 0.0f), vector3df(0.0f, 0.0f, 1.0f));
  m_object->SetEndPoint(vector3df(4.0f, 4.0f, 0.0f), true);
  EXPECT_TRUE(m_object->IsDegenerate());
  m_object->StartExtrude(DownThrough(4.0f, 4.0f));
  // A ray whose ends coincide has no direction; the next one carries NaN and infinity. Either
  // could spread into the vertices through a division, hence the check that all coordinates are
  // still finite.
  m_object->DragExtrude(line3df(vector3df(4.0f, 4.0f, 5.0f), vector3df(4.0f, 4.0f, 5.0f)));
  m_object->DragExtrude(line3df(vector3df(NAN, 0.0f, 0.0f), vector3df(1.0f, INFINITY, 0.0f)));
  for (const std::unique_ptr<vector3df>& vertex : m_object->GetVertices())
    EXPECT_TRUE(std::isfinite(vertex->X) && std::isfinite(vertex->Y) && std::isfinite(vertex->Z));
  vector3df hit;
  float distance = 0.0f;
  GeometryFace* face = nullptr;
  // A ray of no length must count as a miss.
  EXPECT_FALSE(m_object->Pick(line3df(vector3df(0, 0, 1), vector3df(0, 0, 1)), hit, distance, face));
  m_scene->drawAll();
}

TEST_F(GeometryBuilderTest, ClearingTheBuilderFreesItsObjectsAndTheirNodesLeaveTheScene) {
  ASSERT_NE(DragOutRectangle(300, 250, 500, 350), nullptr);
  ASSERT_EQ(m_scene->getRootSceneNode()->getChildren().size(), 2u);
  m_builder.Clear();
  EXPECT_TRUE(m_builder.GetObjects().empty());
  EXPECT_EQ(m_builder.GetCurrentObject(), nullptr);
  EXPECT_EQ(m_scene->getRootSceneNode()->getChildren().size(), 1u);
}

// ---- The object's node ----

TEST_F(GeometryBuilderTest, NodeDrawsMaterialZeroThenTheSelectionMaterialWhenSelected) {
  GeometryObject& object = Box(5.0f);
  CGeometryObjectSceneNode* node = object.GetNode();
  ASSERT_NE(node, nullptr);
  ASSERT_TRUE(node->getMaterial(0));
  ASSERT_TRUE(node->getMaterial(1));
  EXPECT_NE(node->getMaterial(0), node->getMaterial(1));
  EXPECT_FALSE(node->clone());

  // Clears the records first, so the result covers a single frame, and keeps the draws of this
  // node in the order they were made. The order matters: the selection is drawn after the faces.
  const auto materialsOfFrame = [&] {
    m_driver->Records.clear();
    m_scene->drawAll();
    std::vector<orvane::video::CMaterialPtr> materials;
    for (const orvane::test::SSceneRecord& record : m_driver->recordsOf(orvane::test::SSceneRecord::DRAW))
      if (record.Node == node) materials.push_back(record.Material);
    return materials;
  };
  object.SelectFace(object.GetFaces()[1].get());
  EXPECT_EQ(materialsOfFrame(), (std::vector<orvane::video::CMaterialPtr>{node->getMaterial(0), node->getMaterial(1)}));
  // 2 triangles x 3 indices x 2 windings = 12 for a quad.
  EXPECT_EQ(node->GetIndexCount(CGeometryObjectSceneNode::LIST_SELECTION), 12) << "the face's two triangles, both ways";
  // The selected face leaves the ordinary list, so it is not drawn twice: 5 x 12 = 60 indices
  // while it is selected and 6 x 12 = 72 once it is not.
  EXPECT_EQ(node->GetIndexCount(CGeometryObjectSceneNode::LIST_FACES), 5 * 12);

  object.Deselect();
  EXPECT_EQ(materialsOfFrame(), (std::vector<orvane::video::CMaterialPtr>{node->getMaterial(0)}));
  EXPECT_EQ(node->GetIndexCount(CGeometryObjectSceneNode::LIST_FACES), 6 * 12);
}

// The node writes its buffers in the frame after its object changed and
// leaves them alone in the frames between: a mark written into them stays
// until the vertices move or another face is selected.
TEST_F(GeometryBuilderTest, NodeFillsItsBuffersOnlyAfterTheGeometryOrTheSelectionChanged) {
  GeometryObject& object = Box(5.0f);
  CGeometryObjectSceneNode* node = DrawnBoxNode(object);
  ASSERT_NE(node, nullptr);
  // Reads the buffer and not the object, so it shows what the node last wrote.
  const auto highest = [&] {
    float z = -std::numeric_limits<float>::infinity();
    for (const SGeometryVertex& vertex : DrawnVertices(*node)) z = std::max(z, vertex.Position.Z);
    return z;
  };
  // Puts a height far above the box into the first vertex. If the node fills the buffer again, the
  // mark is overwritten and highest() returns to the box's real height; if not, it reads 777. The
  // mapping ends with the lambda, before the next frame is drawn.
  const auto mark = [&] {
    orvane::video::SMappedBuffer mapping(node->GetVertexBuffer(), orvane::video::EBA_WRITE, 0, sizeof(SGeometryVertex));
    static_cast<SGeometryVertex*>(mapping.getData())->Position.Z = 777.0f;
  };
  EXPECT_NEAR(highest(), 5.0f, 0.05f);

  mark();
  m_scene->drawAll();
  m_scene->drawAll();
  EXPECT_EQ(highest(), 777.0f) << "nothing changed: the buffers were not written again";

  // Continues the extrusion that Box() left open, with the top still the current face.
  object.DragExtrude(line3df(vector3df(-1000.0f, 10.0f, 9.0f), vector3df(1000.0f, 10.0f, 9.0f)));
  m_scene->drawAll();
  EXPECT_NEAR(highest(), 9.0f, 0.05f) << "the top moved";

  mark();
  // No vertex moves here. The selection changes the index lists, and the vertices are written
  // again along with them, which removes the mark.
  object.SelectFace(object.GetFaces()[1].get());
  m_scene->drawAll();
  EXPECT_NEAR(highest(), 9.0f, 0.05f) << "another face selected";
  EXPECT_EQ(node->GetIndexCount(CGeometryObjectSceneNode::LIST_SELECTION), 12);

  mark();
  object.Deselect();
  m_scene->drawAll();
  EXPECT_NEAR(highest(), 9.0f, 0.05f) << "deselected";
  EXPECT_EQ(node->GetIndexCount(CGeometryObjectSceneNode::LIST_FACES), 6 * 12);
}

// Every vertex has its place on the texture of the faces: the world axes
// its face's normal leans on least.
TEST_F(GeometryBuilderTest, NodeGivesEachVertexTheTextureCoordinatesOfItsFacesPlane) {
  GeometryObject& object = Box(5.0f);
  CGeometryObjectSceneNode* node = DrawnBoxNode(object);
  ASSERT_NE(node, nullptr);
  const std::vector<SGeometryVertex> vertices = DrawnVertices(*node);
  ASSERT_EQ(vertices.size(), 24u);
  // Counts through the buffer in the order of the faces and, within each, of its corners: face 0
  // fills 0 to 3, face 1 fills 4 to 7. The node must keep this order for the comparison to hold.
  int v = 0;
  for (const std::unique_ptr<GeometryFace>& face : object.GetFaces()) {
    const vector3df n = face->normal;
    for (const vector3df* position : face->vertices) {
      ASSERT_LT(v, 24);
      ExpectBuilderNear(vertices[v].Position, *position, 0.0f, "vertex");
      // The box's normals lie along the axes, so one component is about 1 in size and 0.5
      // separates the cases. The corner (10, 20, 5) gets (10, 20) on the top, (10, 5) on a side
      // facing along Y and (20, 5) on one facing along X.
      const orvane::core::vector2df expected =
          std::fabs(n.Z) > 0.5f   ? orvane::core::vector2df(position->X, position->Y)
          : std::fabs(n.Y) > 0.5f ? orvane::core::vector2df(position->X, position->Z)
                                  : orvane::core::vector2df(position->Y, position->Z);
      EXPECT_EQ(vertices[v].TexCoord, expected) << "vertex " << v;
      ++v;
    }
  }
}

TEST_F(GeometryBuilderTest, NodeBoxFollowsTheVertices) {
  GeometryObject& object = Box(5.0f);
  // No frame is drawn in this test: the box has to follow the vertices as soon as they move,
  // unlike the buffers, which wait for the next frame.
  const orvane::core::aabbox3df& box = object.GetNode()->getBoundingBox();
  ExpectBuilderNear(box.MinCorner, vector3df(0.0f, 0.0f, 0.0f), 1e-4f, "box minimum");
  ExpectBuilderNear(box.MaxCorner, vector3df(10.0f, 20.0f, 5.0f), 0.05f, "box maximum");
  object.DragExtrude(line3df(vector3df(-1000.0f, 10.0f, 9.0f), vector3df(1000.0f, 10.0f, 9.0f)));
  EXPECT_NEAR(object.GetNode()->getBoundingBox().MaxCorner.Z, 9.0f, 0.05f);
}

TEST_F(GeometryBuilderTest, ANodeWithoutAnObjectSetsMaterialZeroOnly) {
  CGeometryObjectSceneNodePtr node(new CGeometryObjectSceneNode(1));
  m_scene->getRootSceneNode()->addChild(node.get());
  // Drops earlier records, so that a draw found below can come from this render call alone.
  m_driver->Records.clear();
  node->render(nullptr);
  EXPECT_TRUE(m_driver->recordsOf(orvane::test::SSceneRecord::DRAW).empty());
  // With no object there are no vertices to enclose, so the box stays empty instead of shrinking
  // to a point at the origin.
  EXPECT_TRUE(node->getBoundingBox().isEmpty());
}

}  // namespace
