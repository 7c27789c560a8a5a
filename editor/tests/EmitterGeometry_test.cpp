// The corners each particle writes into its emitter's buffer: camera-facing
// billboards with rotation, spin and motion turns, the bottom anchor, free
// and axis-bound quads, sprite-sheet frames, the centre between birth frame
// and emitter, triangles and mesh particles, and input that must not trap.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emitterDrawingFixture.h"
#include "orvane/scene/CEmptySceneNode.h"

namespace emitter_geometry_test {

using cindel::SParticle;
using cindel::SParticleVertex;
using orvane::core::vector3df;

constexpr float kHalfPi = 1.5707964f;

void ExpectNear(const vector3df& actual, const vector3df& expected, const std::string& what) {
  EXPECT_NEAR(actual.X, expected.X, 1e-4f) << what;
  EXPECT_NEAR(actual.Y, expected.Y, 1e-4f) << what;
  EXPECT_NEAR(actual.Z, expected.Z, 1e-4f) << what;
}

// The half axes a quad was written with: corners A - R - U, A - R + U,
// A + R + U, A + R - U.
vector3df HalfRight(const std::vector<SParticleVertex>& quad) { return (quad[2].position - quad[1].position) * 0.5f; }
vector3df HalfUp(const std::vector<SParticleVertex>& quad) { return (quad[1].position - quad[0].position) * 0.5f; }
vector3df Centre(const std::vector<SParticleVertex>& quad) { return (quad[0].position + quad[2].position) * 0.5f; }

class EmitterGeometry : public lanthorn::test::CEmitterDrawingFixture {
 protected:
  ~EmitterGeometry() override { cindel::g_ReverseTime = false; }
};

TEST_F(EmitterGeometry, UnturnedBillboardSpansCameraRightAndHalfCameraUp) {
  m_emitter->setDirectionalRotation(false);
  const vector3df a(1.0f, 2.0f, 3.0f);
  SParticle& particle = AddParticle(a, 2.0f, 1.0f);
  particle.color = orvane::video::SColor(200, 10, 20, 30);
  const std::vector<SParticleVertex> quad = DrawnVertices();
  ASSERT_EQ(quad.size(), 4u);
  const vector3df right(1.0f, 0.0f, 0.0f);
  const vector3df halfUp(0.0f, 0.0f, 0.5f);
  ExpectNear(quad[0].position, a - right - halfUp, "corner 0");
  ExpectNear(quad[1].position, a - right + halfUp, "corner 1");
  ExpectNear(quad[2].position, a + right + halfUp, "corner 2");
  ExpectNear(quad[3].position, a + right - halfUp, "corner 3");
  // The default set: left (0, 0), right (1, 1).
  const float expectedUV[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quad[i].color, particle.color) << "corner " << i;
    EXPECT_EQ(quad[i].u, expectedUV[i][0]) << "corner " << i;
    EXPECT_EQ(quad[i].v, expectedUV[i][1]) << "corner " << i;
  }
}

TEST_F(EmitterGeometry, BottomAnchorPutsTheCentreOnTheBottomEdge) {
  m_emitter->setDirectionalRotation(false);
  m_emitter->setAnchorBottomMiddle(true);
  const vector3df a(0.0f, 0.0f, 1.0f);
  AddParticle(a, 2.0f, 1.0f);
  const std::vector<SParticleVertex> quad = DrawnVertices();
  ASSERT_EQ(quad.size(), 4u);
  ExpectNear(quad[0].position, a + vector3df(-1.0f, 0.0f, 0.0f), "corner 0");
  ExpectNear(quad[1].position, a + vector3df(-1.0f, 0.0f, 1.0f), "corner 1");
  ExpectNear(quad[2].position, a + vector3df(1.0f, 0.0f, 1.0f), "corner 2");
  ExpectNear(quad[3].position, a + vector3df(1.0f, 0.0f, 0.0f), "corner 3");
}

// Turns of a 2 x 1 billboard at the origin about the view axis. The camera
// looks along +Y, so its forward axis (the view matrix's third column) is
// (0, -1, 0): a quarter turn takes right (+X) to +Z and up (+Z) to -X.
struct STurnCase {
  const char* label;
  float rotationDegrees;
  bool spinField;
  float spinAngle;
  bool directional;
  vector3df lastPosition;  // before the last step; the particle is at the origin
  bool reverseTime;
  vector3df halfRight;
  vector3df halfUp;
};

class EmitterGeometryTurns : public EmitterGeometry, public testing::WithParamInterface<STurnCase> {};

TEST_P(EmitterGeometryTurns, TurnAboutTheViewAxis) {
  const STurnCase& c = GetParam();
  m_emitter->setDirectionalRotation(c.directional);
  if (c.spinField) m_emitter->addForceField(m_emitter->createSpin(0, 0, 0.0f, 1.0f));
  cindel::g_ReverseTime = c.reverseTime;
  SParticle& particle = AddParticle(vector3df(0.0f, 0.0f, 0.0f), 2.0f, 1.0f);
  particle.rotation = c.rotationDegrees;
  particle.spinAngle = c.spinAngle;
  particle.lastPosition = c.lastPosition;
  const std::vector<SParticleVertex> quad = DrawnVertices();
  ASSERT_EQ(quad.size(), 4u);
  ExpectNear(HalfRight(quad), c.halfRight, "R");
  ExpectNear(HalfUp(quad), c.halfUp, "U");
  ExpectNear(Centre(quad), vector3df(0.0f, 0.0f, 0.0f), "A");
}

const vector3df kStill(0.0f, 0.0f, 0.0f);
const vector3df kFromLeft(-1.0f, 0.0f, 0.0f);
const vector3df kFromBelow(0.0f, 0.0f, -1.0f);

INSTANTIATE_TEST_SUITE_P(
    Cases, EmitterGeometryTurns,
    testing::Values(
        STurnCase{"Unturned", 0.0f, false, 0.0f, false, kStill, false, {1, 0, 0}, {0, 0, 0.5f}},
        STurnCase{"RotationQuarter", 90.0f, false, 0.0f, false, kStill, false, {0, 0, 1}, {-0.5f, 0, 0}},
        STurnCase{"SpinQuarter", 0.0f, true, kHalfPi, false, kStill, false, {0, 0, 1}, {-0.5f, 0, 0}},
        STurnCase{"RotationThenSpinMakeAHalfTurn", 90.0f, true, kHalfPi, true, kFromLeft, false, {-1, 0, 0},
                  {0, 0, -0.5f}},
        STurnCase{"SpinFieldLeavesTheMotionOut", 0.0f, true, 0.0f, true, kFromLeft, false, {1, 0, 0}, {0, 0, 0.5f}},
        STurnCase{"StillParticleKeepsUpright", 0.0f, false, 0.0f, true, kStill, false, {1, 0, 0}, {0, 0, 0.5f}},
        STurnCase{"MovingUpKeepsUpright", 0.0f, false, 0.0f, true, kFromBelow, false, {1, 0, 0}, {0, 0, 0.5f}},
        // Screen delta last - now = (-, 0): atan2 gives a quarter turn back.
        STurnCase{"MovingRightTurnsAQuarterBack", 0.0f, false, 0.0f, true, kFromLeft, false, {0, 0, -1},
                  {0.5f, 0, 0}},
        STurnCase{"MovingRightInReverseTimeTurnsAQuarter", 0.0f, false, 0.0f, true, kFromLeft, true, {0, 0, 1},
                  {-0.5f, 0, 0}},
        STurnCase{"MotionIgnoredWithoutDirectionalRotation", 0.0f, false, 0.0f, false, kFromLeft, false, {1, 0, 0},
                  {0, 0, 0.5f}}),
    [](const auto& info) { return std::string(info.param.label); });

// Quads of a type that does not face the camera, 2 x 1 at the origin.
struct SOrientationCase {
  const char* label;
  int type;
  int axis;
  vector3df cameraAt;
  float initialRotationZ;
  float emitterTurnZ;  // radians about Z
  vector3df halfRight;
  vector3df halfUp;
};

class EmitterGeometryOrientation : public EmitterGeometry, public testing::WithParamInterface<SOrientationCase> {};

TEST_P(EmitterGeometryOrientation, SideAndUpVectors) {
  const SOrientationCase& c = GetParam();
  m_emitter->ParticlesType = c.type;
  m_emitter->setAxisAlignment(c.axis);
  m_emitter->setInitialRotationZ(c.initialRotationZ);
  m_emitter->setRotation(orvane::core::quaternion(0.0f, 0.0f, c.emitterTurnZ));
  MoveCamera(c.cameraAt, vector3df(0.0f, 0.0f, 0.0f));
  AddParticle(vector3df(0.0f, 0.0f, 0.0f), 2.0f, 1.0f);
  const std::vector<SParticleVertex> quad = DrawnVertices();
  ASSERT_EQ(quad.size(), 4u);
  ExpectNear(HalfRight(quad), c.halfRight, "R");
  ExpectNear(HalfUp(quad), c.halfUp, "U");
}

// The camera's forward axis points from the target back to the eye: seen
// from (10, 0, 0) it is (1, 0, 0).
INSTANTIATE_TEST_SUITE_P(
    Cases, EmitterGeometryOrientation,
    testing::Values(
        SOrientationCase{"XSeenAlongPlusX", 2, 0, {10, 0, 0}, 0, 0, {0, -1, 0}, {0.5f, 0, 0}},
        SOrientationCase{"XSeenAlongMinusX", 2, 0, {-10, 0, 0}, 0, 0, {0, 1, 0}, {0.5f, 0, 0}},
        SOrientationCase{"XSeenAcross", 2, 0, {0, -10, 0}, 0, 0, {0, 0, -1}, {0.5f, 0, 0}},
        SOrientationCase{"XTurnsWithTheEmitter", 2, 0, {0, -10, 0}, 0, kHalfPi, {0, 0, -1}, {0, 0.5f, 0}},
        // f.y is exactly 0: the side is (1, 0, 0); a hair above it, (-1, 0, 0).
        SOrientationCase{"YSeenFromTheSide", 2, 1, {10, 0, 0}, 0, 0, {1, 0, 0}, {0, 0.5f, 0}},
        SOrientationCase{"YSeenFromTheSideALittleAbove", 2, 1, {10, 0.00005f, 0}, 0, 0, {-1, 0, 0}, {0, 0.5f, 0}},
        SOrientationCase{"YSeenAskew", 2, 1, {10, 10, 0}, 0, 0, {0, 0, -1}, {0, 0.5f, 0}},
        SOrientationCase{"ZSeenAlongZ", 2, 2, {0, 0, 10}, 0, 0, {-1, 0, 0}, {0, 0, 0.5f}},
        SOrientationCase{"ZSeenAcross", 2, 2, {0, -10, 0}, 0, 0, {1, 0, 0}, {0, 0, 0.5f}},
        SOrientationCase{"UnknownAxisFacesTheCamera", 2, 7, {0, -10, 0}, 0, 0, {1, 0, 0}, {0, 0, 0.5f}},
        SOrientationCase{"FreeIgnoresTheCamera", 0, 1, {10, 0, 0}, 0, 0, {1, 0, 0}, {0, 0.5f, 0}},
        SOrientationCase{"FreeTurnsByTheInitialRotation", 0, 1, {10, 0, 0}, 90, 0, {0, 1, 0}, {-0.5f, 0, 0}},
        SOrientationCase{"FreeTurnsWithTheEmitter", 0, 1, {10, 0, 0}, 0, kHalfPi, {0, 1, 0}, {-0.5f, 0, 0}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(EmitterGeometry, TrianglesTakeTheCentreAndTheUpperCornersWithTheThirdCoordinates) {
  m_emitter->setDirectionalRotation(false);
  m_emitter->ParticlesType = cindel::EPT_TRIANGLE_BILLBOARD;
  m_emitter->setUVSet(0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f);
  const vector3df a(1.0f, 0.0f, 1.0f);
  AddParticle(a, 2.0f, 1.0f);
  const std::vector<SParticleVertex> triangle = DrawnVertices();
  ASSERT_EQ(triangle.size(), 3u);
  ExpectNear(triangle[0].position, a, "corner 0");
  ExpectNear(triangle[1].position, a + vector3df(1.0f, 0.0f, 0.5f), "corner 1");
  ExpectNear(triangle[2].position, a + vector3df(-1.0f, 0.0f, 0.5f), "corner 2");
  const float expectedUV[3][2] = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(triangle[i].u, expectedUV[i][0]) << "corner " << i;
    EXPECT_EQ(triangle[i].v, expectedUV[i][1]) << "corner " << i;
  }
}

// A 4 x 2 sheet whose animation lasts 800 ms (length 799): corner 0 shows
// (right U, left V) of the set moved to the frame's cell. The first cell is
// U 0 .. 0.25 and V 0 .. 0.5.
struct SFrameCase {
  const char* label;
  int columns;
  int rows;
  int length;
  float age;
  float u0;
  float v0;
};

class EmitterGeometryFrames : public EmitterGeometry, public testing::WithParamInterface<SFrameCase> {};

TEST_P(EmitterGeometryFrames, SpriteSheetFrameOfTheAge) {
  const SFrameCase& c = GetParam();
  m_emitter->setDirectionalRotation(false);
  m_emitter->setHasTextureAnimation(true);
  m_emitter->setTextureAnimationTiles(static_cast<uint8_t>(c.columns), static_cast<uint8_t>(c.rows));
  m_emitter->setTextureAnimationLength(c.length);
  AddParticle(vector3df(0.0f, 0.0f, 0.0f)).age = c.age;
  const std::vector<SParticleVertex> quad = DrawnVertices();
  ASSERT_EQ(quad.size(), 4u);
  EXPECT_NEAR(quad[0].u, c.u0, 1e-6f);
  EXPECT_NEAR(quad[0].v, c.v0, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmitterGeometryFrames,
    testing::Values(SFrameCase{"Born", 4, 2, 799, 0.0f, 0.25f, 0.5f},
                    SFrameCase{"Frame1At100ms", 4, 2, 799, 0.1f, 0.5f, 0.5f},
                    SFrameCase{"Frame4At450msStartsTheSecondRow", 4, 2, 799, 0.45f, 0.25f, 1.0f},
                    SFrameCase{"Frame7At799ms", 4, 2, 799, 0.799f, 1.0f, 1.0f},
                    SFrameCase{"Frame0AgainAt800ms", 4, 2, 799, 0.8f, 0.25f, 0.5f},
                    // Cells of 1/16 x 1/32: frame 300 is column 12 of row 18, not frame 44.
                    SFrameCase{"Frame300Of512IsKeptWhole", 16, 32, 511, 0.3f, 0.8125f, 0.59375f},
                    // One cell, the whole sheet: always the first frame.
                    SFrameCase{"NoTilesActAsOne", 0, 0, 799, 0.45f, 1.0f, 1.0f},
                    SFrameCase{"NegativeLengthActsAsZero", 4, 2, -1, 0.45f, 0.25f, 0.5f},
                    SFrameCase{"LongestLengthDoesNotOverflow", 4, 2, 2147483647, 0.45f, 0.25f, 0.5f},
                    // 4294967295 ms in seconds is the float 4294967; times 1000 the
                    // float 4294967040, 640 ms into a period: frame 6.
                    SFrameCase{"AgeOfTheLongestLifetime", 4, 2, 799, 4294967.25f, 0.75f, 1.0f},
                    SFrameCase{"AgeThatIsNotANumber", 4, 2, 799, std::numeric_limits<float>::quiet_NaN(), 0.25f,
                               0.5f}),
    [](const auto& info) { return std::string(info.param.label); });

// An emitter-local particle born at the origin frame, one unit along X,
// after the emitter moved up by 5.
struct SWeightCase {
  const char* label;
  float weight;
  vector3df centre;
};

class EmitterGeometryWeights : public EmitterGeometry, public testing::WithParamInterface<SWeightCase> {};

TEST_P(EmitterGeometryWeights, CentreBetweenBirthFrameAndEmitter) {
  m_emitter->setDirectionalRotation(false);
  m_emitter->setGlobalParticles(false);
  SParticle& particle = AddParticle(vector3df(1.0f, 0.0f, 0.0f));
  particle.spawnPosition = vector3df(0.0f, 0.0f, 0.0f);
  particle.localWeight = GetParam().weight;
  m_emitter->setPosition(vector3df(0.0f, 0.0f, 5.0f));
  Refresh();
  const std::vector<SParticleVertex> quad = DrawnVertices();
  ASSERT_EQ(quad.size(), 4u);
  ExpectNear(Centre(quad), GetParam().centre, "A");
}

INSTANTIATE_TEST_SUITE_P(Cases, EmitterGeometryWeights,
                         testing::Values(SWeightCase{"ZeroStaysInItsBirthFrame", 0.0f, {1, 0, 0}},
                                         SWeightCase{"OneFollowsTheEmitter", 1.0f, {1, 0, 5}},
                                         // L = (1, 0, 2.5); A = L / 2 + (1, 0, 5) / 2.
                                         SWeightCase{"HalfLeansTowardsTheEmitter", 0.5f, {1, 0, 3.75f}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(EmitterGeometry, MeshParticleShowsItsNodeScaledByItsWidthAndWritesNoVertices) {
  m_emitter->ParticlesType = cindel::EPT_MESH;
  m_emitter->setDirectionalRotation(false);
  orvane::scene::CEmptySceneNodePtr node(new orvane::scene::CEmptySceneNode());
  m_emitter->addChild(node.get());
  SParticle& particle = AddParticle(vector3df(0.0f, 0.0f, 0.0f), 3.0f, 1.0f);
  particle.meshNode = node;
  particle.rotation = 90.0f;
  node->setVisible(false);
  m_emitter->render(nullptr);
  EXPECT_EQ(m_emitter->getBufferVerticesPerParticle(), 0);
  EXPECT_TRUE(node->isVisible());
  ExpectNear(node->getScale(), vector3df(3.0f, 3.0f, 3.0f), "scale");
  // A quarter turn about "Direction" (0, 0, 0.2) as given, not normalised.
  const float s = std::sin(kHalfPi / 2.0f);
  const orvane::core::quaternion& turned = node->getRotation();
  EXPECT_NEAR(turned.X, 0.0f, 1e-6f);
  EXPECT_NEAR(turned.Y, 0.0f, 1e-6f);
  EXPECT_NEAR(turned.Z, 0.2f * s, 1e-6f);
  EXPECT_NEAR(turned.W, std::cos(kHalfPi / 2.0f), 1e-6f);

  // Along its motion: (0, 1, 0) turned onto the velocity.
  m_emitter->setDirectionalRotation(true);
  particle.velocity = vector3df(0.0f, 0.0f, 2.0f);
  m_emitter->render(nullptr);
  ExpectNear(node->getRotation() * vector3df(0.0f, 1.0f, 0.0f), vector3df(0.0f, 0.0f, 1.0f), "turned Y");
}

// Values no file should hold, still drawn without a trap, within the buffer.
TEST_F(EmitterGeometry, BadParticleValuesWriteOnlyTheirOwnCorners) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  m_emitter->setHasTextureAnimation(true);
  m_emitter->setTextureAnimationTiles(0, 0);
  m_emitter->setTextureAnimationLength(-1);
  m_emitter->setUVSet(0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f);
  AddParticle(vector3df(0.0f, 0.0f, 0.0f), nan, nan);
  AddParticle(vector3df(nan, 0.0f, 0.0f)).age = nan;
  AddParticle(vector3df(0.0f, 0.0f, 0.0f)).uvSet = 40;
  SParticle& huge = AddParticle(vector3df(0.0f, 0.0f, 0.0f));
  huge.age = 4294967.25f;
  huge.rotation = nan;
  std::vector<SParticleVertex> quads = DrawnVertices();
  ASSERT_EQ(quads.size(), 16u);
  // The set past the sixteen reads as set 0: corner 0 at (right U, left V).
  EXPECT_EQ(quads[4 * 1].u, 0.3f);
  EXPECT_EQ(quads[4 * 1].v, 0.2f);
  ExpectNear(Centre(std::vector<SParticleVertex>(quads.begin() + 4, quads.begin() + 8)), vector3df(0, 0, 0), "A");
}

}  // namespace emitter_geometry_test
