// The selection outline on a recording driver: no geometry without a
// target, the two-second pulse of its corner brackets, the footprint dropped
// onto collision geometry while the setting is on, its drawing, and the
// clock that every outline shares.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "LevelManager/Collisions/CollisionObject.h"
#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "Orvane/SceneNodes/SelectionSceneNode.h"
#include "editorSceneFixture.h"
#include "levelObjectFixture.h"
#include "primitiveRecordingDriver.h"

namespace {

using orvane::core::aabbox3df;
using orvane::core::line3df;
using orvane::core::vector3df;

// The level's singletons beside the scene of the fixture.
struct SSelectionWorld : lanthorn::test::LevelObjectFixture {
  void TestBody() override {}
  using LevelObjectFixture::AddTemplate;
  using LevelObjectFixture::mCollisions;
  using LevelObjectFixture::mLevel;
  using LevelObjectFixture::mSelection;
  using LevelObjectFixture::mSettings;
};

// Collision geometry of a test's own; it notes whether the selected object
// took part in collisions at each of its queries.
struct SSelectionFloor : ICollisionObject {
  std::vector<bool> watchedEnabled;
};

class SelectionNodeTest : public lanthorn::test::CEditorSceneFixture {
 protected:
  SelectionNodeTest()
      : CEditorSceneFixture(lanthorn::test::MakePrimitiveRecordingDriver),
        m_target(new orvane::test::CTestSceneNode("target", orvane::scene::ESNRP_BY_MATERIAL)),
        m_mark(new CSelectionSceneNode(-1)) {
    m_target->Box = aabbox3df(-10.0f, -20.0f, 5.0f, 10.0f, 20.0f, 35.0f);
    m_scene->getRootSceneNode()->addChild(m_target.get());
    m_scene->getRootSceneNode()->addChild(m_mark.get());
    m_mark->Init(m_target.get());
    AddCamera(vector3df(300.0f, 0.0f, 100.0f), vector3df(0.0f, 0.0f, 0.0f));
    CSelectionSceneNode::SetClock(0);
  }
  ~SelectionNodeTest() override { m_world.mLevel.ClearLevel(); }

  lanthorn::test::CPrimitiveRecordingDriver& Driver() {
    return static_cast<lanthorn::test::CPrimitiveRecordingDriver&>(*m_driver);
  }
  std::vector<SColoredVertex> Vertices() const {
    orvane::video::SMappedConstBuffer mapping(m_mark->GetVertexBuffer(), 0,
                                              CSelectionSceneNode::VERTEX_COUNT * sizeof(SColoredVertex));
    const auto* data = static_cast<const SColoredVertex*>(mapping.getData());
    return data != nullptr ? std::vector<SColoredVertex>(data, data + CSelectionSceneNode::VERTEX_COUNT)
                           : std::vector<SColoredVertex>();
  }
  std::vector<orvane::u16> Indices() const {
    orvane::video::SMappedConstBuffer mapping(m_mark->GetIndexBuffer(), 0,
                                              CSelectionSceneNode::INDEX_COUNT * sizeof(orvane::u16));
    const auto* data = static_cast<const orvane::u16*>(mapping.getData());
    return data != nullptr ? std::vector<orvane::u16>(data, data + CSelectionSceneNode::INDEX_COUNT)
                           : std::vector<orvane::u16>();
  }
  // One frame; the outline's draws.
  std::vector<lanthorn::test::SPrimitiveDraw> DrawFrame() {
    Driver().Primitives.clear();
    m_scene->drawAll();
    std::vector<lanthorn::test::SPrimitiveDraw> draws;
    for (const lanthorn::test::SPrimitiveDraw& draw : Driver().Primitives)
      if (draw.Node == m_mark.get()) draws.push_back(draw);
    return draws;
  }
  // A level object shown by the target, selected.
  CLevelObject* SelectTargetObject() {
    CLevelObject* object = m_world.mLevel.CreateObject(m_world.mLevel.CreateRoot(),
                                                       m_world.AddTemplate("Crate", "", lanthorn::test::PARTS_NONE));
    object->SetSceneNode(m_target.get());
    m_world.mSelection.Select(object);
    return object;
  }

  SSelectionWorld m_world;
  orvane::test::CTestSceneNodePtr m_target;
  CSelectionSceneNodePtr m_mark;
};

void ExpectSelectionNear(const vector3df& actual, const vector3df& expected, const char* what) {
  EXPECT_NEAR(actual.X, expected.X, 1e-3f) << what;
  EXPECT_NEAR(actual.Y, expected.Y, 1e-3f) << what;
  EXPECT_NEAR(actual.Z, expected.Z, 1e-3f) << what;
}

TEST_F(SelectionNodeTest, WithoutATargetNothingIsWrittenOrDrawnButTheClockAdvances) {
  CSelectionSceneNodePtr lone(new CSelectionSceneNode(-1));
  m_scene->getRootSceneNode()->addChild(lone.get());
  lone->Init(nullptr);
  m_mark->setVisible(false);
  CSelectionSceneNode::SetClock(5);
  lone->onAnimate(16.7f);
  EXPECT_EQ(CSelectionSceneNode::GetClock(), 21u) << "5 + 16.7 truncated";
  lone->onAnimate(10.0f);
  EXPECT_EQ(CSelectionSceneNode::GetClock(), 31u);

  orvane::video::SMappedConstBuffer mapping(lone->GetVertexBuffer(), 0,
                                            CSelectionSceneNode::VERTEX_COUNT * sizeof(SColoredVertex));
  const auto* bytes = static_cast<const unsigned char*>(mapping.getData());
  ASSERT_NE(bytes, nullptr);
  for (size_t i = 0; i < CSelectionSceneNode::VERTEX_COUNT * sizeof(SColoredVertex); ++i)
    ASSERT_EQ(bytes[i], 0) << "byte " << i << " written";
  orvane::video::SMappedConstBuffer indexMapping(lone->GetIndexBuffer(), 0,
                                                 CSelectionSceneNode::INDEX_COUNT * sizeof(orvane::u16));
  const auto* indexBytes = static_cast<const unsigned char*>(indexMapping.getData());
  ASSERT_NE(indexBytes, nullptr);
  for (size_t i = 0; i < CSelectionSceneNode::INDEX_COUNT * sizeof(orvane::u16); ++i)
    ASSERT_EQ(indexBytes[i], 0) << "index byte " << i << " written";
  EXPECT_TRUE(lone->getBoundingBox().isEmpty());
  Driver().Primitives.clear();
  m_scene->drawAll();
  for (const lanthorn::test::SPrimitiveDraw& draw : Driver().Primitives) EXPECT_NE(draw.Node, lone.get());
}

// The box (-10, -20, 5) .. (10, 20, 35), sizes 20, 40, 30: the pulse grows
// it by growth = phase * 10 / 100000 of its size on each side, phase the
// clock modulo 2000 folded at 1000.
struct SSelectionPulseCase {
  orvane::u32 clock;
  float growth;
};

class SelectionPulseTest : public SelectionNodeTest, public testing::WithParamInterface<SSelectionPulseCase> {};

TEST_P(SelectionPulseTest, BracketsSitOnTheGrownBox) {
  CSelectionSceneNode::SetClock(GetParam().clock);
  m_mark->onAnimate(0.0f);
  const float g = GetParam().growth;
  const vector3df min(-10.0f - 20.0f * g, -20.0f - 40.0f * g, 5.0f - 30.0f * g);
  const vector3df max(10.0f + 20.0f * g, 20.0f + 40.0f * g, 35.0f + 30.0f * g);
  const vector3df quarter = (max - min) * 0.25f;
  EXPECT_NEAR(m_mark->getBoundingBox().MinCorner.X, min.X, 1e-3f);
  EXPECT_NEAR(m_mark->getBoundingBox().MaxCorner.Z, max.Z, 1e-3f);
  const std::vector<SColoredVertex> vertices = Vertices();
  ASSERT_EQ(vertices.size(), CSelectionSceneNode::VERTEX_COUNT);
  for (int k = 0; k < 8; ++k) {
    const vector3df corner(k & 1 ? max.X : min.X, k & 2 ? max.Y : min.Y, k & 4 ? max.Z : min.Z);
    ExpectSelectionNear(vertices[4 * k].Position, corner, "corner");
    ExpectSelectionNear(vertices[4 * k + 1].Position, corner + vector3df(k & 1 ? -quarter.X : quarter.X, 0, 0), "along X");
    ExpectSelectionNear(vertices[4 * k + 2].Position, corner + vector3df(0, k & 2 ? -quarter.Y : quarter.Y, 0), "along Y");
    ExpectSelectionNear(vertices[4 * k + 3].Position, corner + vector3df(0, 0, k & 4 ? -quarter.Z : quarter.Z), "along Z");
  }
  for (const SColoredVertex& vertex : vertices)
    EXPECT_EQ(vertex.Color, orvane::video::SColor(255, 255, 255, 0)) << "opaque yellow";
}

INSTANTIATE_TEST_SUITE_P(Clock, SelectionPulseTest,
                         testing::Values(SSelectionPulseCase{0, 0.0f}, SSelectionPulseCase{4000, 0.0f}, SSelectionPulseCase{1000, 0.1f},
                                         SSelectionPulseCase{3000, 0.1f}, SSelectionPulseCase{500, 0.05f}, SSelectionPulseCase{1500, 0.05f},
                                         SSelectionPulseCase{4294967000u, 0.1f}));

TEST_F(SelectionNodeTest, AtTheSwellTheBoxIsOneAndAFifthAsLargePerAxis) {
  CSelectionSceneNode::SetClock(999);
  m_mark->onAnimate(1.0f);
  const aabbox3df& box = m_mark->getBoundingBox();
  EXPECT_NEAR(box.MaxCorner.X - box.MinCorner.X, 1.2f * 20.0f, 1e-3f);
  EXPECT_NEAR(box.MaxCorner.Y - box.MinCorner.Y, 1.2f * 40.0f, 1e-3f);
  EXPECT_NEAR(box.MaxCorner.Z - box.MinCorner.Z, 1.2f * 30.0f, 1e-3f);
}

TEST_F(SelectionNodeTest, AZeroSizedBoxPutsEveryBracketVertexOnOnePoint) {
  m_target->Box = aabbox3df(vector3df(3.0f, 4.0f, 5.0f));
  CSelectionSceneNode::SetClock(700);
  m_mark->onAnimate(0.0f);
  const std::vector<SColoredVertex> vertices = Vertices();
  ASSERT_EQ(vertices.size(), CSelectionSceneNode::VERTEX_COUNT);
  for (int v = 0; v < 32; ++v) ExpectSelectionNear(vertices[v].Position, vector3df(3.0f, 4.0f, 5.0f), "bracket vertex");
}

TEST_F(SelectionNodeTest, DrawsYellowLinesInWorldSpaceBracketsAloneWithoutTheProjection) {
  m_world.mSettings.SetViewSelectionProjection(false);
  SelectTargetObject();
  m_mark->onAnimate(16.0f);
  std::vector<lanthorn::test::SPrimitiveDraw> draws = DrawFrame();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].Type, orvane::video::EPT_LINES);
  EXPECT_EQ(draws[0].IndexCount, 48u);
  EXPECT_EQ(draws[0].VertexEnd, 36u);
  EXPECT_EQ(draws[0].World, orvane::core::matrix4()) << "identity world transformation";
  EXPECT_EQ(draws[0].Material, m_mark->getMaterial(0));

  m_world.mSettings.SetViewSelectionProjection(true);
  m_mark->onAnimate(16.0f);
  draws = DrawFrame();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].IndexCount, 60u);

  const std::vector<orvane::u16> indices = Indices();
  const std::vector<orvane::u16> footprint(indices.begin() + 48, indices.end());
  EXPECT_EQ(footprint, (std::vector<orvane::u16>{32, 33, 33, 34, 34, 35, 35, 32, 32, 34, 33, 35}));
  const std::vector<orvane::u16> firstCorner(indices.begin(), indices.begin() + 6);
  EXPECT_EQ(firstCorner, (std::vector<orvane::u16>{0, 1, 0, 2, 0, 3}));
}

TEST_F(SelectionNodeTest, AnUnselectedTargetGetsNoFootprintEvenWithTheSettingOn) {
  m_world.mSettings.SetViewSelectionProjection(true);
  m_mark->onAnimate(16.0f);
  EXPECT_FALSE(m_mark->HasProjection());
  const std::vector<lanthorn::test::SPrimitiveDraw> draws = DrawFrame();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].IndexCount, 48u);
}

TEST_F(SelectionNodeTest, FootprintDropsOntoTheFloorOrTheGroundAndIsLifted) {
  m_world.mSettings.SetViewSelectionProjection(true);
  CLevelObject* object = SelectTargetObject();
  // The object's own geometry would stop every segment at its top.
  object->SetTreeQuery([](const vector3df& start, const vector3df&, vector3df& hit, orvane::core::triangle3df&) {
    hit = vector3df(start.X, start.Y, 34.0f);
    return true;
  });
  m_world.mCollisions.RegisterObject(object);
  // A floor at Z 2 under the corners with X = -10 only.
  SSelectionFloor floor;
  floor.SetTreeQuery([&floor, object](const vector3df& start, const vector3df& end, vector3df& hit,
                                      orvane::core::triangle3df&) {
    floor.watchedEnabled.push_back(object->IsCollisionEnabled());
    if (start.X > -5.0f || !(start.Z > 2.0f && end.Z < 2.0f)) return false;
    hit = vector3df(start.X, start.Y, 2.0f);
    return true;
  });
  m_world.mCollisions.RegisterObject(&floor);

  m_mark->onAnimate(16.0f);
  ASSERT_TRUE(m_mark->HasProjection());
  const std::vector<SColoredVertex> vertices = Vertices();
  ASSERT_EQ(vertices.size(), CSelectionSceneNode::VERTEX_COUNT);
  ExpectSelectionNear(vertices[32].Position, vector3df(-10.0f, -20.0f, 2.01f), "(min X, min Y) above the floor");
  ExpectSelectionNear(vertices[33].Position, vector3df(10.0f, -20.0f, 0.01f), "(max X, min Y) over nothing");
  ExpectSelectionNear(vertices[34].Position, vector3df(10.0f, 20.0f, 0.01f), "(max X, max Y) over nothing");
  ExpectSelectionNear(vertices[35].Position, vector3df(-10.0f, 20.0f, 2.01f), "(min X, max Y) above the floor");

  ASSERT_EQ(floor.watchedEnabled.size(), 4u) << "one segment per bottom corner";
  for (const bool enabled : floor.watchedEnabled) EXPECT_FALSE(enabled) << "the object's collision is off";
  EXPECT_TRUE(object->IsCollisionEnabled()) << "and on again after the step";
  m_world.mCollisions.UnregisterObject(&floor);
  m_world.mCollisions.UnregisterObject(object);
}

// Init replaces the buffers (the object reloaded its mesh): the next step
// fills the new ones, index list included, and the draw uses them.
TEST_F(SelectionNodeTest, AfterInitAgainTheNextStepFillsTheNewBuffers) {
  m_mark->onAnimate(16.0f);
  const orvane::video::IBufferPtr oldIndices = m_mark->GetIndexBuffer();
  m_mark->Init(m_target.get());
  ASSERT_NE(m_mark->GetIndexBuffer(), oldIndices);
  m_target->Box = aabbox3df(vector3df(1.0f, 2.0f, 3.0f));
  m_mark->onAnimate(16.0f);
  const std::vector<orvane::u16> indices = Indices();
  ASSERT_EQ(indices.size(), CSelectionSceneNode::INDEX_COUNT);
  const std::vector<orvane::u16> lastCorner(indices.begin() + 42, indices.begin() + 48);
  EXPECT_EQ(lastCorner, (std::vector<orvane::u16>{28, 29, 28, 30, 28, 31}));
  const std::vector<orvane::u16> diagonals(indices.begin() + 56, indices.end());
  EXPECT_EQ(diagonals, (std::vector<orvane::u16>{32, 34, 33, 35}));
  const std::vector<SColoredVertex> vertices = Vertices();
  ASSERT_EQ(vertices.size(), CSelectionSceneNode::VERTEX_COUNT);
  ExpectSelectionNear(vertices[31].Position, vector3df(1.0f, 2.0f, 3.0f), "last bracket vertex");
  for (const SColoredVertex& vertex : vertices)
    EXPECT_EQ(vertex.Color, orvane::video::SColor(255, 255, 255, 0)) << "opaque yellow";
  const std::vector<lanthorn::test::SPrimitiveDraw> draws = DrawFrame();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].IndexCount, 48u);
}

// The clock is shared and every animation call advances it: two outlines
// in one frame advance it twice, and a hidden one still does.
TEST_F(SelectionNodeTest, EveryOutlinesAnimationStepAdvancesTheSharedClock) {
  CSelectionSceneNodePtr second(new CSelectionSceneNode(-1));
  m_scene->getRootSceneNode()->addChild(second.get());
  second->Init(m_target.get());
  CSelectionSceneNode::SetClock(100);
  m_mark->onAnimate(20.0f);
  second->onAnimate(20.0f);
  EXPECT_EQ(CSelectionSceneNode::GetClock(), 140u) << "two outlines, one frame of 20 ms";
  // Hidden outlines advance it as well; the step alone stops.
  second->setVisible(false);
  second->onAnimate(20.0f);
  EXPECT_EQ(CSelectionSceneNode::GetClock(), 160u);
}

TEST_F(SelectionNodeTest, TimesThatAreNotNumbersLeaveTheClockAndTheClockWraps) {
  CSelectionSceneNode::SetClock(50);
  m_mark->onAnimate(std::nanf(""));
  m_mark->onAnimate(INFINITY);
  EXPECT_EQ(CSelectionSceneNode::GetClock(), 50u);
  CSelectionSceneNode::SetClock(4294967290u);
  m_mark->onAnimate(10.0f);
  EXPECT_EQ(CSelectionSceneNode::GetClock(), 4u) << "modulo 2^32";
}

TEST_F(SelectionNodeTest, AnOutlineIsNeverCopied) { EXPECT_FALSE(m_mark->clone()); }

}  // namespace
