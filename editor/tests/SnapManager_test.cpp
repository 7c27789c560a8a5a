// Snapping in the level view: candidates under the cursor, grid rounding,
// the drag anchor, the snap caches of mesh nodes and the marker.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "LevelWindow/SnapManager.h"
#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/CustomSceneNodeUD.h"
#include "LightBuilder/LightBuilder.h"
#include "Utils/Utils.h"
#include "levelViewFixture.h"

using orvane::core::aabbox3df;
using orvane::core::vector3df;

namespace lanthorn::test {
namespace {

// The camera at y = -100 looks along +Y at the origin, Z up, 800 x 600: the
// cursor at the centre (400, 300) points at the origin.
class Snapping : public CLevelViewFixture {
 protected:
  Snapping() {
    Look(vector3df(0.0f, -100.0f, 0.0f), vector3df(0.0f, 0.0f, 0.0f));
    const auto index = orvane::video::EBMR_UNLIT_NON_TEXTURED_NO_DEPTH;
    const orvane::video::CMaterialPtr marker = orvane::test::makeTestMaterial(
        mDraw.get(), orvane::video::getBuiltinMaterialRendererName(index), orvane::test::ETestMaterialKind::SOLID);
    mDraw->getMaterialRendererManager()->setBuiltinMaterialRenderer(index, marker->getMaterialRenderer());
    mSettings.SetSnapMovement(true);
  }

  // The world point in the plane y = depth that shows at the pixel.
  vector3df WorldAt(int x, int y, float depth = 0.0f) {
    const orvane::core::line3df ray =
        m_scene->getSceneCollisionManager()->getRayFromScreen(orvane::core::position2di(x, y));
    const float t = (depth - ray.start.Y) / (ray.end.Y - ray.start.Y);
    return ray.start + ray.getVector() * t;
  }
  // A model of one buffer; its mesh box holds every position.
  CLevelObject* AddMesh(const std::vector<vector3df>& positions, const std::vector<uint16_t>& indices) {
    return AddModel({MakeTriangleBuffer(positions, indices)}, BoxAround(positions));
  }
  static aabbox3df BoxAround(const std::vector<vector3df>& positions) {
    aabbox3df box(positions.front());
    for (const vector3df& p : positions) box.addInternalPoint(p);
    return box;
  }
  static orvane::scene::ISceneNode* MeshNodeOf(CLevelObject* object) {
    return &*object->GetSceneNode()->getChildren().begin();
  }

  CSnapManager mSnap;
};

void ExpectNear(const vector3df& actual, const vector3df& expected, const char* what, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance) << what;
  EXPECT_NEAR(actual.Y, expected.Y, tolerance) << what;
  EXPECT_NEAR(actual.Z, expected.Z, tolerance) << what;
}

TEST_F(Snapping, AVertexComparesSquaredPixelsWithAnEdgesPlainDistance) {
  // A triangle facing the camera whose nearest edge runs 100 pixels below
  // the cursor, and a vertex of no triangle beside the cursor.
  const struct {
    int vertexOffset;
    int kind;
  } cases[] = {
      {15, ESK_EDGE},   // 225 against 100
      {9, ESK_VERTEX},  // 81 against 100
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vertexOffset);
    mLevel.ClearLevel();
    mRoot = mLevel.CreateRoot();
    const vector3df lone = WorldAt(400 + c.vertexOffset, 300);
    AddMesh({lone, WorldAt(500, 400), WorldAt(300, 400), WorldAt(400, 500)}, {1, 2, 3});
    mSnap.SetEnabledKinds(ESK_VERTEX | ESK_EDGE);
    // The first search gathers the edges, the second uses the cached ones.
    for (int pass = 0; pass < 2; ++pass) {
      mSnap.Update(400, 300, true);
      ASSERT_EQ(mSnap.GetKind(), c.kind) << "pass " << pass;
      if (c.kind == ESK_VERTEX) {
        EXPECT_NEAR(mSnap.GetBestScreenDistance(), 81.0f, 0.1f);
        ExpectNear(mSnap.GetSnapPoint(), lone, "the lone vertex");
      } else {
        EXPECT_NEAR(mSnap.GetBestScreenDistance(), 100.0f, 0.1f);
        ExpectNear(mSnap.GetSnappedEdge().start, WorldAt(500, 400), "edge start");
        ExpectNear(mSnap.GetSnappedEdge().end, WorldAt(300, 400), "edge end");
        // Without end or middle, the point of the edge under the cursor.
        ExpectNear(mSnap.GetSnapPoint(), WorldAt(400, 400), "the edge point under the cursor");
      }
    }
  }
}

TEST_F(Snapping, GridRoundingFollowsTheMovementUnits) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const vector3df p(2.3f, -2.3f, 0.2f);
  const struct {
    const char* what;
    int cellSize, groupSize, units;
    float systemScale;
    vector3df position, expected;
  } cases[] = {
      {"1: every sub-cell of cell / group size", 1, 4, 1, 1.0f, vector3df(0.3f, -0.3f, 1.0f),
       vector3df(0.5f, -0.25f, 1.0f)},
      {"2: every cell; 0.2 rounds to 1", 1, 4, 2, 1.0f, p, vector3df(3.0f, -2.0f, 1.0f)},
      {"4: every second cell", 1, 4, 4, 1.0f, p, vector3df(2.0f, -2.0f, 0.0f)},
      {"multiples of the unit stay", 2, 4, 2, 1.0f, vector3df(4.0f, -6.0f, 0.0f), vector3df(4.0f, -6.0f, 0.0f)},
      {"cell size 0: unit 0", 0, 4, 2, 1.0f, p, p},
      {"negative cell size", -1, 4, 2, 1.0f, p, p},
      {"infinite system scale: unit 0", 1, 4, 2, inf, p, p},
      {"NaN system scale", 1, 4, 2, nan, p, p},
      {"group size 0", 1, 0, 1, 1.0f, p, p},
      {"group size 0, whole cells", 1, 0, 2, 1.0f, p, p},
  };
  for (const auto& c : cases) {
    mSettings.SetGridCellSize(c.cellSize);
    mSettings.SetGridGroupSize(c.groupSize);
    mSettings.SetSnapMovementUnits(c.units);
    mSettings.SetGridUnits(5);  // metres
    mSettings.SetSystemUnits(5);
    mSettings.SetSystemUnitsScale(c.systemScale);
    // Grid points exclude every other kind.
    mSnap.SetEnabledKinds(ESK_GRID_POINT | ESK_VERTEX);
    mSnap.Update(400, 300, true);
    ASSERT_EQ(mSnap.GetKind(), ESK_GRID_POINT) << c.what;
    ExpectNear(mSnap.ApplySnap(c.position), c.expected, c.what, 1e-6f);
  }
  // Snapping switched off leaves every position.
  mSettings.SetSnapMovement(false);
  ExpectNear(mSnap.ApplySnap(p), p, "snapping off", 0.0f);
}

TEST_F(Snapping, PointsBehindTheCameraLandFarOffScreenAndNeverWin) {
  mSnap.SetEnabledKinds(ESK_VERTEX);
  const vector3df visible = WorldAt(700, 550);
  // Two positions behind the camera, one visible far from the cursor.
  AddMesh({vector3df(0.0f, -150.0f, 0.0f), vector3df(-1.0f, -300.0f, 1.0f), visible}, {0, 1, 2});
  mSnap.Update(0, 0, true);
  ExpectNear(mSnap.ProjectToScreen(vector3df(0.0f, 0.0f, 0.0f)), vector3df(400.0f, 300.0f, 0.0f), "the target");
  ExpectNear(mSnap.ProjectToScreen(vector3df(0.0f, -200.0f, 0.0f)), vector3df(-10000.0f, -10000.0f, 0.0f),
             "behind", 0.0f);
  ASSERT_EQ(mSnap.GetKind(), ESK_VERTEX);
  ExpectNear(mSnap.GetSnapPoint(), visible, "the visible vertex");
}

TEST_F(Snapping, WithoutACameraNothingIsFound) {
  AddMesh({WorldAt(400, 300), WorldAt(500, 300), WorldAt(400, 400)}, {0, 2, 1});
  m_scene->setActiveCamera(nullptr);
  mSnap.SetEnabledKinds(ESK_VERTEX | ESK_EDGE | ESK_FACE);
  mSnap.Update(400, 300, true);
  EXPECT_FALSE(mSnap.HasSnap());
}

TEST_F(Snapping, SelectedObjectsAreTargetsBeforeADragButNotDuring) {
  CLevelObject* a = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  AddBox(vector3df(0.0f, 50.0f, 0.0f));
  mLevel.SelectObject(a);
  mSnap.SetEnabledKinds(ESK_VERTEX);
  orvane::core::vector2df screen;
  ASSERT_TRUE(ProjectToScreen(vector3df(5.0f, -5.0f, 10.0f), screen));
  const int x = static_cast<int>(std::lround(screen.X));
  const int y = static_cast<int>(std::lround(screen.Y));

  // Before the drag the selected box's near corner is under the cursor.
  mSnap.Update(x, y, true);
  ASSERT_EQ(mSnap.GetKind(), ESK_VERTEX);
  ExpectNear(mSnap.GetSnapPoint(), vector3df(5.0f, -5.0f, 10.0f), "the selected box's corner");
  mSnap.SetGrabOffset(a->GetPosition());
  ExpectNear(mSnap.ApplySnap(vector3df(1.0f, 1.0f, 1.0f)), vector3df(5.0f, -5.0f, 10.0f), "the anchor");

  // During the drag the other box's corner in the same direction wins; the
  // dragged object keeps its grab offset from the anchor.
  mSnap.Update(x, y, false);
  ASSERT_EQ(mSnap.GetKind(), ESK_VERTEX);
  ExpectNear(mSnap.GetSnapPoint(), vector3df(5.0f, 45.0f, 10.0f), "the other box's corner");
  ExpectNear(mSnap.GetAnchorPoint(), vector3df(5.0f, -5.0f, 10.0f), "the anchor stays");
  ExpectNear(mSnap.ApplySnap(vector3df(1.0f, 1.0f, 1.0f)), vector3df(0.0f, 50.0f, 0.0f), "moved by the offset");
}

TEST_F(Snapping, EdgeSnapsTakeTheNearerEndTheMiddleOrThePointUnderTheCursor) {
  const vector3df start = WorldAt(500, 400);
  const vector3df end = WorldAt(300, 400);
  AddMesh({start, end, WorldAt(400, 500)}, {0, 1, 2});
  const vector3df middle = (start + end) * 0.5f;
  const struct {
    const char* what;
    int kinds, x;
    vector3df expected;
  } cases[] = {
      {"end: (500, 400) is nearer", ESK_EDGE_ENDPOINT, 460, start},
      {"end and middle: the end stays nearer", ESK_EDGE_ENDPOINT | ESK_EDGE_MIDPOINT, 460, start},
      {"end and middle: the middle is nearer", ESK_EDGE_ENDPOINT | ESK_EDGE_MIDPOINT, 410, middle},
      {"middle only", ESK_EDGE_MIDPOINT, 460, middle},
      {"edge only: the point under the cursor", ESK_EDGE, 460, WorldAt(460, 400)},
  };
  for (const auto& c : cases) {
    mSnap.SetEnabledKinds(c.kinds);
    mSnap.Update(c.x, 300, true);
    ASSERT_EQ(mSnap.GetKind(), ESK_EDGE) << c.what;
    ExpectNear(mSnap.GetSnapPoint(), c.expected, c.what);
    ExpectNear(mSnap.GetScreenPoint(), mSnap.ProjectToScreen(c.expected), c.what);
  }
}

TEST_F(Snapping, FaceSnapsTakeTheHitTheCentreOrThePivot) {
  const std::vector<vector3df> corners = {WorldAt(500, 200), WorldAt(300, 200), WorldAt(400, 450)};
  CLevelObject* model = AddMesh(corners, {0, 1, 2});
  const vector3df pivot(5.0f, 20.0f, 3.0f);
  model->SetPosition(pivot, true, false);
  RefreshAbsoluteTransformations(model->GetSceneNode());
  const vector3df centre = (corners[0] + corners[1] + corners[2]) / 3.0f + pivot;
  const struct {
    const char* what;
    int kinds, kind;
    vector3df expected;
  } cases[] = {
      {"face: the hit", ESK_FACE, ESK_FACE, vector3df(0.0f, 20.0f, 0.0f)},
      {"face centre", ESK_FACE | ESK_FACE_CENTER, ESK_FACE_CENTER, centre},
      {"pivot", ESK_FACE | ESK_PIVOT, ESK_PIVOT, pivot},
  };
  for (const auto& c : cases) {
    mSnap.SetEnabledKinds(c.kinds);
    mSnap.Update(400, 300, true);
    ASSERT_EQ(mSnap.GetKind(), c.kind) << c.what;
    ExpectNear(mSnap.GetSnapPoint(), c.expected, c.what);
  }
  // Seen from behind the triangle faces away: nothing.
  Look(vector3df(0.0f, 200.0f, 0.0f), vector3df(0.0f, 0.0f, 0.0f));
  mSnap.SetEnabledKinds(ESK_FACE);
  mSnap.Update(400, 300, true);
  EXPECT_FALSE(mSnap.HasSnap());
}

TEST_F(Snapping, CachesReadOnlyWithinTheVerticesAndCountPastSixteenBits) {
  // 70,000 positions; triangles (i, i+1, i+2) over the first 65,536 give
  // 2 x 65,534 + 1 unique edges; the last position, used by no triangle,
  // lies under the cursor.
  const uint32_t vertexCount = 70000;
  const uint32_t triangleCount = 65534;
  std::vector<vector3df> many;
  const vector3df corner = WorldAt(100, 100);
  for (uint32_t i = 0; i + 1 < vertexCount; ++i)
    many.push_back(corner + vector3df(static_cast<float>(i) * 1e-5f, 0.0f, static_cast<float>(i % 3) * 1e-3f));
  many.push_back(WorldAt(400, 300));
  std::vector<uint16_t> strip;
  for (uint32_t i = 0; i < triangleCount; ++i)
    for (uint32_t k = 0; k < 3; ++k) strip.push_back(static_cast<uint16_t>(i + k));
  // Three positions; the second and third triangles name positions past them.
  const std::vector<vector3df> few = {WorldAt(600, 100), WorldAt(700, 100), WorldAt(650, 150)};
  const std::vector<uint16_t> pastTheEnd = {0, 1, 2, 0, 1, 7, 9, 9, 9};

  std::vector<vector3df> all = many;
  all.insert(all.end(), few.begin(), few.end());
  CLevelObject* model =
      AddModel({MakeTriangleBuffer(many, strip), MakeTriangleBuffer(few, pastTheEnd)}, BoxAround(all));
  mSnap.SetEnabledKinds(ESK_VERTEX | ESK_EDGE | ESK_FACE);
  for (int pass = 0; pass < 2; ++pass) {
    mSnap.Update(400, 300, true);
    ASSERT_EQ(mSnap.GetKind(), ESK_VERTEX);
    ExpectNear(mSnap.GetSnapPoint(), many.back(), "the last of 70,000 positions");
  }
  CSnapCacheNode* cache = CSnapManager::GetSnapCache(MeshNodeOf(model));
  ASSERT_NE(cache, nullptr);
  ASSERT_EQ(cache->GetBufferCount(), 2u);
  EXPECT_EQ(cache->GetEntry(0)->vertexCount, vertexCount);
  EXPECT_EQ(cache->GetEntry(0)->edgeCount, 2 * triangleCount + 1);
  EXPECT_EQ(cache->GetEntry(1)->vertexCount, 3u);
  EXPECT_EQ(cache->GetEntry(1)->edgeCount, 3u);
  EXPECT_EQ(cache->GetEntry(2), nullptr);

  // A buffer more empties the cache; the next search fills it again.
  auto* mesh = dynamic_cast<orvane::scene::CSimpleMesh*>(orvane::scene::getNodeMesh(MeshNodeOf(model)));
  ASSERT_NE(mesh, nullptr);
  mesh->addMeshBuffer(MakeTriangleBuffer(few, {0, 1, 2}));
  mSnap.Update(400, 300, true);
  ASSERT_EQ(cache->GetBufferCount(), 3u);
  EXPECT_EQ(cache->GetEntry(0)->edgeCount, 2 * triangleCount + 1);
  EXPECT_EQ(cache->GetEntry(2)->edgeCount, 3u);
}

// User data some other code attached to a node.
class COtherUserData : public orvane::IUserData {
 public:
  void grab() override { ++count; }
  void drop() override {
    if (--count == 0) delete this;
  }
  int count = 0;
};

TEST_F(Snapping, ANodeWithOtherUserDataIsSearchedWithoutACache) {
  const vector3df target = WorldAt(405, 300);
  CLevelObject* model = AddMesh({target, WorldAt(600, 300), WorldAt(500, 400)}, {0, 2, 1});
  auto* other = new COtherUserData();
  MeshNodeOf(model)->setUserData(other);
  // The edges are gathered again on each search.
  mSnap.SetEnabledKinds(ESK_EDGE | ESK_EDGE_ENDPOINT);
  for (int pass = 0; pass < 2; ++pass) {
    mSnap.Update(400, 300, true);
    ASSERT_EQ(mSnap.GetKind(), ESK_EDGE);
    ExpectNear(mSnap.GetSnapPoint(), target, "the end of the edge");
  }
  EXPECT_EQ(CSnapManager::GetSnapCache(MeshNodeOf(model)), nullptr);
  EXPECT_EQ(MeshNodeOf(model)->getUserData(), other);
}

TEST_F(Snapping, ANodeMeasuredForItsLightmapAfterACacheStillSnaps) {
  // The bake material's renderer belongs to the fixture's driver, which goes
  // before the fixture's level: the level's objects go first, at the end.
  struct SClearLevel {
    CLevelManager& level;
    ~SClearLevel() { level.ClearLevel(); }
  } clearLevel{mLevel};
  const vector3df lone = WorldAt(409, 300);
  CLevelObject* model = AddMesh({lone, WorldAt(500, 400), WorldAt(300, 400), WorldAt(400, 500)}, {1, 2, 3});
  mSnap.SetEnabledKinds(ESK_VERTEX | ESK_EDGE);
  mSnap.Update(400, 300, true);
  ASSERT_EQ(mSnap.GetKind(), ESK_VERTEX);
  ASSERT_NE(CSnapManager::GetSnapCache(MeshNodeOf(model)), nullptr);

  // The buffer becomes a bake buffer; the light builder measures the node
  // and its measurements take the node's slot from the cache.
  const orvane::video::CMaterialPtr bake =
      orvane::test::makeTestMaterial(mDraw.get(), kBeastClassicRenderer, orvane::test::ETestMaterialKind::SOLID);
  bake->setUserData(new vrel::SMaterialUserData(bake));
  orvane::scene::getNodeMesh(MeshNodeOf(model))->setMaterial(0, bake, nullptr);
  CLightBuilder lights;
  lights.RegisterObject(model);
  ASSERT_NE(SCustomSceneNodeUD::Of(MeshNodeOf(model)), nullptr);

  for (int pass = 0; pass < 2; ++pass) {
    mSnap.Update(400, 300, true);
    ASSERT_EQ(mSnap.GetKind(), ESK_VERTEX) << "pass " << pass;
    EXPECT_NEAR(mSnap.GetBestScreenDistance(), 81.0f, 0.1f);
    ExpectNear(mSnap.GetSnapPoint(), lone, "the lone vertex");
  }
  EXPECT_NE(SCustomSceneNodeUD::Of(MeshNodeOf(model)), nullptr);
}

TEST_F(Snapping, TheMarkerIsASquareAroundTheScreenPoint) {
  const orvane::video::SColor green(255, 0, 255, 0);
  const orvane::video::SColor yellow(255, 255, 255, 0);
  const struct {
    int offset;
    orvane::video::SColor color;
  } cases[] = {
      {15, green},   // 225 pixels squared, below 400
      {25, yellow},  // 625
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    mLevel.ClearLevel();
    mRoot = mLevel.CreateRoot();
    AddMesh({WorldAt(400 + c.offset, 300), WorldAt(700, 500), WorldAt(600, 500)}, {0, 1, 2});
    mSnap.SetEnabledKinds(ESK_VERTEX);
    mSnap.Update(400, 300, true);
    mDraw->Lines.clear();
    mSnap.DrawMarker();
    ASSERT_EQ(mDraw->Lines.size(), 4u);
    int left = 10000, right = -10000, top = 10000, bottom = -10000;
    for (const auto& line : mDraw->Lines) {
      EXPECT_EQ(line.color, c.color);
      for (const orvane::core::position2di& p : {line.from, line.to}) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
      }
    }
    EXPECT_NEAR(left, 400 + c.offset - 10, 1);
    EXPECT_NEAR(right, 400 + c.offset + 10, 1);
    EXPECT_NEAR(top, 290, 1);
    EXPECT_NEAR(bottom, 310, 1);
  }
  // Grid rounding has no point to mark.
  mSnap.SetEnabledKinds(ESK_GRID_POINT);
  mSnap.Update(400, 300, true);
  mDraw->Lines.clear();
  mSnap.DrawMarker();
  EXPECT_TRUE(mDraw->Lines.empty());
}

}  // namespace
}  // namespace lanthorn::test
