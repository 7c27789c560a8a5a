// The particle bakers on the recording driver: the shared 16-bit index
// buffers and their segments, billboards, mesh copies per particle and
// ribbons, with what each writes into its vertex streams.
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "logCapture.h"
#include "orvane/collada/particlesystem/CColladaParticleSystemBillboardBaker.h"
#include "orvane/collada/particlesystem/CColladaParticleSystemGeometryBaker.h"
#include "orvane/collada/particlesystem/CColladaParticleSystemStripBaker.h"
#include "orvane/core/processBuffer.h"
#include "orvane/scene/CDynamicBufferPool.h"
#include "orvane/video/CSubTexture.h"
#include "particleSystemTestSupport.h"
#include "support/recordingDriver.h"
#include "tbx/debug/console.h"

namespace orvane::collada::ps::test::particleBakers {
namespace {

using core::vector3df;
using W = IParticleSystemBaker::SVertexWriter;

constexpr u32 kPosTexColor = (1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_COLOR0);
// The added normal changes the billboard layout as well as the stride: with this mask a particle
// takes five vertices and twelve indices, a centre and four corners, instead of four and six.
// Streams for a billboard of this format therefore need 5 vertices per particle in makeStreams().
constexpr u32 kWithNormal = kPosTexColor | (1u << video::EVA_NORMAL);
constexpr f32 kPi = std::numbers::pi_v<f32>;

// A system on the recording driver with a test material, of a render kind,
// vertex format and maximum count, reset so that it has its baker.
class CBakerRig {
 public:
  // Leaves the system without reset(), so a test can set further parameters, a mesh or an
  // orientation first; baker() may be called only after reset(). The driver is created before the
  // material because the test material is made on it. The kind picks the baker: 0 billboards, 1
  // mesh copies, 2 ribbons.
  CBakerRig(s32 kind, u32 mask, u32 maximum, const video::CMaterialPtr& material = nullptr) {
    driver = new orvane::test::CSceneRecordingDriver;
    d.param<video::CMaterialPtr>(91) = material ? material : orvane::test::makeTestMaterial(driver.get(), "bakers");
    d.param<s32>(3) = kind;
    d.param<u32>(96) = mask;
    d.param<u32>(14) = maximum;
  }
  // A system on another rig's driver, with its material unless given one,
  // reset and holding n particles.
  CBakerRig(s32 kind, u32 mask, u32 maximum, const CBakerRig& beside, u32 n,
            const video::CMaterialPtr& material = nullptr)
      : CBakerRig(kind, mask, maximum, material ? material : beside.d.system->material) {
    // The delegated constructor has already made a driver of its own; this assignment lets it go
    // and joins the other rig's. Since the material also comes from that rig, or from the caller,
    // both systems can end up in one pool entry and one draw. The other rig must still have its
    // material, or the delegated constructor would make one on the driver dropped here.
    driver = beside.driver;
    reset();
    place(n);
  }
  void reset() { d.system->reset(); }
  // Dereferences the pointer without a check, so it needs a reset() of a system that has a
  // material; without one the system has no baker.
  IParticleSystemBaker& baker() { return *d.system->baker; }

  // n live particles of size (2, 2, 2), full alpha, at the origin.
  void place(u32 n) {
    // Capacity is reserved before the count is set, so that setParticleCount() has room for n
    // particles. The assertion on the count then guards the loop below, which writes through the
    // particle pointers.
    CParticleSystemManager::getInstance().reserveCapacity(d.system, n);
    d.system->setParticleCount(n);
    // A fatal assertion in a helper returns from the helper alone: the calling test carries on
    // after a failure here, with particles that have not been prepared.
    ASSERT_EQ(d.count(), n);
    for (SParticle* p : d.system->particles) {
      *p = SParticle();
      // Size 2 makes the half extent 1, so an unturned billboard has its corners at the particle's
      // position plus or minus 1. The expected values in the billboard and pool tests rest on
      // this.
      p->size.set(2, 2, 2);
    }
  }
  SParticle& particle(u32 i) { return *d.system->particles[i]; }

  // The system's own streams of its format with room for `vertices`.
  video::CVertexStreamsPtr makeStreams(u32 vertices) {
    // The attributes are interleaved in one buffer, so the position stream's stride is the size of
    // a whole vertex, and resetting that one buffer gives room for every attribute. The count is
    // in vertices, not particles: three plain quads need 12.
    video::CVertexStreamsPtr streams;
    IParticleSystemBaker::createVertexStreams(d.system, nullptr, d.param<u32>(96), streams);
    const video::IBufferPtr& buffer = streams->getPositionStream().Buffer;
    const u32 bytes = vertices * streams->getPositionStream().Stride;
    // The storage is value-initialised, so vertices a baker never touches read as zero, which the
    // bad-input test uses to detect stray writes. With no vertices there is no allocation, and the
    // buffer gets a null pointer that it is not told to own.
    buffer->reset(bytes, bytes ? new u8[bytes]() : nullptr, bytes != 0);
    return streams;
  }

  // Parameter 91 must be set before the driver goes: the fixture keeps the
  // driver first so the system lets go of its material before it.
  video::IVideoDriverPtr driver;
  CParticleSystemDriver d;
};

// Element i of an attribute's stream.
const f32* floatsAt(const video::CVertexStreams& streams, u32 attribute, u32 i) {
  const video::SVertexStreamEntry* entry = streams.cfind(attribute);
  const u8* base = static_cast<const u8*>(entry->Buffer->getData());
  // The index is widened before it is multiplied by the stride, so the byte offset cannot wrap in
  // 32 bits. The lookup above is not checked, so the attribute must be part of the streams'
  // format.
  return reinterpret_cast<const f32*>(base + entry->Offset + size_t(i) * entry->Stride);
}
vector3df positionAt(const video::CVertexStreams& streams, u32 i) {
  const f32* p = floatsAt(streams, video::EVA_POSITION, i);
  return vector3df(p[0], p[1], p[2]);
}

// The tolerance absorbs the rounding of sines, cosines and normalised axes. A NaN component fails
// the check, because no comparison with NaN holds.
void expectNear(const vector3df& actual, const vector3df& expected, const std::string& what) {
  EXPECT_NEAR(actual.X, expected.X, 1e-5f) << what;
  EXPECT_NEAR(actual.Y, expected.Y, 1e-5f) << what;
  EXPECT_NEAR(actual.Z, expected.Z, 1e-5f) << what;
}

std::vector<u16> indicesOf(const video::IBufferPtr& buffer) {
  const u16* data = static_cast<const u16*>(buffer->getData());
  // The buffer's size is in bytes, hence the division by two. The result is a copy, so it stays
  // valid when the buffer is reset, shrunk or released afterwards.
  return std::vector<u16>(data, data + buffer->getSize() / 2);
}

// ---------------------------------------------------------------------------
// Shared index buffers.

// Two billboard systems of those maximum counts and a plain-quad baker to
// register them with.
struct STwoSystems {
  // Both systems are reset before use, and the separate baker builds its index pattern last. The
  // pattern has to exist before the baker registers a system, since registering fills the shared
  // buffer by repeating it.
  STwoSystems(u32 maximumA, u32 maximumB) : a(0, kPosTexColor, maximumA), b(0, kPosTexColor, maximumB) {
    a.reset();
    b.reset();
    baker.buildIndexPattern(nullptr);
  }
  CBakerRig a;
  CBakerRig b;
  // Declared after the two rigs because it is built from the first one's system; members are
  // destroyed in reverse, so it also goes before the system it was given.
  CParticleSystemBillboardBaker baker{a.d.system, false};
};

TEST(ParticleSharedIndexBuffers, RegistryKeepsOneEntryGrowsAndShrinksToTheNextLargest) {
  orvane::test::AssertCapture asserts;
  STwoSystems two(20, 8);
  CBakerRig& a = two.a;
  CBakerRig& b = two.b;
  CParticleSystemBillboardBaker& baker = two.baker;
  const u32 key = IParticleSystemBaker::ESIB_QUADS;
  // The registry is static and outlives a test, so this establishes the starting point for the
  // counts below: neither an earlier test nor the two reset() calls have left an entry under this
  // key.
  ASSERT_EQ(IParticleSystemBaker::getRegisteredSystemCount(key), 0u);

  baker.registerSharedIndexBuffer(key, a.d.system);
  // The maximum is lowered on the system itself and the same system is registered again. The
  // registry has to find the existing entry and update its count instead of adding a second one.
  a.d.param<u32>(14) = 5;
  baker.registerSharedIndexBuffer(key, a.d.system);
  // One entry with the newer count; the buffer does not shrink.
  EXPECT_EQ(IParticleSystemBaker::getRegisteredSystemCount(key), 1u);
  EXPECT_EQ(IParticleSystemBaker::getRegisteredCount(key, a.d.system), 5u);
  // Two bytes for each of 6 indices for 20 particles is 240 bytes. The new count of 5 would need
  // only 60, so the size shows that registering a smaller count leaves the buffer alone.
  EXPECT_EQ(IParticleSystemBaker::getSharedIndexBuffer(key)->getSize(), 2u * 6 * 20);

  a.d.param<u32>(14) = 30;
  baker.registerSharedIndexBuffer(key, a.d.system);
  baker.registerSharedIndexBuffer(key, b.d.system);
  video::IBufferPtr grown = IParticleSystemBaker::getSharedIndexBuffer(key);
  EXPECT_EQ(grown->getSize(), 2u * 6 * 30);
  // The first index of the thirtieth quad is 4 x 29 = 116. Reading it at position 174 shows that
  // the grown part was filled with the pattern and not merely allocated.
  EXPECT_EQ(indicesOf(grown)[6 * 29], 4 * 29);

  // The largest user leaves: the buffer holds the pattern for 8 particles.
  const video::IBuffer* raw = grown.get();
  // The test's own reference must go before the system is unregistered: one more holder changes
  // the outcome, as the next test shows. The raw pointer stays behind merely to compare
  // identities, proving that the same buffer object was shrunk.
  grown = nullptr;
  baker.unregisterSharedIndexBuffer(key, a.d.system);
  video::IBufferPtr shrunk = IParticleSystemBaker::getSharedIndexBuffer(key);
  ASSERT_TRUE(shrunk);
  EXPECT_EQ(shrunk.get(), raw);
  EXPECT_EQ(shrunk->getSize(), 2u * 6 * 8);
  // Position 47 is the last index in the buffer for 8 particles, and its value is the last corner
  // of the eighth quad, 4 x 7 + 3 = 31.
  EXPECT_EQ(indicesOf(shrunk)[6 * 7 + 5], 4 * 7 + 3);
  shrunk = nullptr;

  // Registry empty: the slot is dropped.
  baker.unregisterSharedIndexBuffer(key, b.d.system);
  EXPECT_FALSE(IParticleSystemBaker::getSharedIndexBuffer(key));
  EXPECT_TRUE(asserts.empty());
}

TEST(ParticleSharedIndexBuffers, SlotIsDroppedWhenOnlyOneOtherHolderIsLeft) {
  STwoSystems two(4, 4);
  CBakerRig& a = two.a;
  CBakerRig& b = two.b;
  CParticleSystemBillboardBaker& baker = two.baker;
  const u32 key = IParticleSystemBaker::ESIB_QUADS;
  baker.registerSharedIndexBuffer(key, a.d.system);
  baker.registerSharedIndexBuffer(key, b.d.system);
  // The slot's own reference and this one: 2.
  video::IBufferPtr held = IParticleSystemBaker::getSharedIndexBuffer(key);
  // Same call as in the test above, but with a reference still held outside. There the buffer was
  // shrunk for the remaining system; here the slot is given up, although the second system is
  // still registered.
  baker.unregisterSharedIndexBuffer(key, a.d.system);
  EXPECT_FALSE(IParticleSystemBaker::getSharedIndexBuffer(key));
  EXPECT_EQ(IParticleSystemBaker::getRegisteredSystemCount(key), 1u);
  // The entry of the second system outlives the slot, so it has to be removed by hand, or the
  // static registry would carry it into later tests.
  baker.unregisterSharedIndexBuffer(key, b.d.system);
}

TEST(ParticleSharedIndexBuffers, PatternIsRepeatedPerParticleAndRestartsEachSegment) {
  orvane::test::AssertCapture asserts;
  CBakerRig rig(0, kPosTexColor, 1);
  rig.reset();
  CParticleSystemBillboardBaker baker(rig.d.system, false);
  baker.buildIndexPattern(nullptr);
  video::IBufferPtr buffer;
  ASSERT_TRUE(rig.driver->createBuffer(buffer, video::SBufferDescription{video::EBK_INDEX_DATA}));

  // 36 bytes hold 18 indices, exactly three quads of 6. Each copy of the pattern is raised by 4
  // times the particle's number, so the third quad starts at 8.
  buffer->reset(36, new u8[36](), true);
  EXPECT_EQ(baker.writeIndices(buffer, 3, 4, 6, 0, 0, nullptr), 3u);
  const std::vector<u16> three = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11};
  EXPECT_EQ(indicesOf(buffer), three);

  // Particle 16384 starts a new segment: its indices begin again at 0, and
  // the dynamic buffer records where segment 0 ended.
  const u32 n = 16386;
  buffer->reset(2 * 6 * n, new u8[2 * 6 * n](), true);
  scene::CDynamicBuffer dynamic(rig.driver.get());
  ASSERT_TRUE(dynamic.setFormat(kPosTexColor));
  // Room for one full segment and 16 more vertices. That gives the dynamic buffer a second
  // segment, of which the two left-over quads need 8 vertices; the index part is as large as the
  // plain buffer above.
  ASSERT_TRUE(dynamic.resize(dynamic.stride() * (65536 + 16), 2 * 6 * n));
  EXPECT_EQ(baker.writeIndices(buffer, n, 4, 6, 0, 0, &dynamic), n);
  const std::vector<u16> all = indicesOf(buffer);
  const std::vector<u16> last(all.begin() + 6 * 16383, all.begin() + 6 * 16384);
  // Particle 16383 starts at vertex 65532 and ends at 65535, the largest value 16 bits can hold.
  // One more quad in the same segment would wrap round to its first vertices.
  EXPECT_EQ(last, (std::vector<u16>{65532, 65533, 65534, 65532, 65534, 65535}));
  const std::vector<u16> restarted(all.begin() + 6 * 16384, all.begin() + 6 * 16386);
  EXPECT_EQ(restarted, (std::vector<u16>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
  // Segment 0 holds 6 x 16384 = 98304 indices, so the last one belonging to it is number 98303.
  EXPECT_EQ(dynamic.segmentLastIndex(0), 6 * 16384 - 1);

  // n = 0 maps nothing: a buffer mapped for reading would refuse a write mapping.
  ASSERT_TRUE(buffer->map(video::EBA_READ, 0u));
  EXPECT_EQ(baker.writeIndices(buffer, 0, 4, 6, 0, 0, nullptr), 0u);
  buffer->unmap();
  // A buffer too small takes only the particles that fit.
  buffer->reset(2 * 6 * 2, new u8[24](), true);
  // 24 bytes are 12 indices, room for two whole quads of the five asked for. The return value is
  // the number of particles written, which is how a caller learns that some were left out.
  EXPECT_EQ(baker.writeIndices(buffer, 5, 4, 6, 0, 0, nullptr), 2u);
  // The message after the check is evaluated on failure alone, so taking the first report does not
  // index an empty list when nothing was asserted. The other tests that end this way rely on the
  // same thing.
  EXPECT_TRUE(asserts.empty()) << asserts.reports()[0];
}

TEST(ParticleSharedIndexBuffers, MaximumCountsKeepEveryIndexInsideItsSegment) {
  orvane::test::AssertCapture asserts;
  // Zero must still give a buffer, an empty one; 100000 particles need 400000 vertices and so run
  // through more than six segments of 65536.
  for (const u32 maximum : {0u, 1u, 100000u}) {
    CBakerRig rig(0, kPosTexColor, maximum);
    rig.reset();
    video::CPrimitiveStream primitives;
    rig.baker().bindIndexBuffer(rig.d.system, nullptr, primitives);
    ASSERT_TRUE(primitives.getIndexBuffer()) << maximum;
    EXPECT_EQ(primitives.getIndexType(), video::EIT_16BIT);
    const std::vector<u16> indices = indicesOf(primitives.getIndexBuffer());
    ASSERT_EQ(indices.size(), 6u * maximum);
    for (u32 p = 0; p < maximum; ++p) {
      const u32 base = (4 * p) % 65536;
      // The subtraction is unsigned, so one comparison covers both sides: an index below the
      // quad's base wraps to a huge number and fails just like one that is 4 or more above it. For
      // particle 16384 the base is back at 0.
      for (u32 i = 0; i < 6; ++i) ASSERT_LT(indices[6 * p + i] - base, 4u) << maximum << " " << p;
    }
  }
  EXPECT_TRUE(asserts.empty());
}

// ---------------------------------------------------------------------------
// Billboards.

struct SQuad {
  // The fields follow the order in which the baker writes the corners, anticlockwise seen from +z
  // when the quad is not turned. The expected values in the tables are listed in the same order,
  // so the fields must not be rearranged.
  vector3df topLeft, bottomLeft, bottomRight, topRight;
};

// Takes the number of a vertex, not of a quad: the third plain quad starts at 8, and the corners
// of a five-vertex billboard start at 1, after its centre.
SQuad quadAt(const video::CVertexStreams& streams, u32 first) {
  return {positionAt(streams, first), positionAt(streams, first + 1), positionAt(streams, first + 2),
          positionAt(streams, first + 3)};
}

void expectQuad(const SQuad& quad, const SQuad& expected, const std::string& what) {
  expectNear(quad.topLeft, expected.topLeft, what + " top left");
  expectNear(quad.bottomLeft, expected.bottomLeft, what + " bottom left");
  expectNear(quad.bottomRight, expected.bottomRight, what + " bottom right");
  expectNear(quad.topRight, expected.topRight, what + " top right");
}

TEST(ParticleBillboardBaker, ModeZeroQuadWithPivotAndTurn) {
  struct SCase {
    const char* name;
    f32 pivotX, angle, axisX;
    SQuad expected;
  };
  // With R and U as the half-size right and up axes, the corners are -R + U, -R - U, R - U and R +
  // U, plus any pivot shift. For the first quarter turn, R = (0, 1, 0) and U = (-1, 0, 0) give a
  // top left of (-1, -1, 0) and a bottom right of (1, 1, 0).
  const SCase cases[] = {
      {"plain", 0, 0, 1, {{-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}}},
      {"pivot one right", 1, 0, 1, {{0, 1, 0}, {0, -1, 0}, {2, -1, 0}, {2, 1, 0}}},
      // R becomes U: R = (0, 1, 0), U = (-1, 0, 0).
      {"quarter turn, axis x 1", 0, kPi / 2, 1, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}},
      // The other way: R = (0, -1, 0), U = (1, 0, 0).
      {"quarter turn, axis x 0", 0, kPi / 2, 0, {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}}},
      {"angle 0 skips the turn", 0, 0, 0, {{-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}}},
  };
  for (const SCase& c : cases) {
    CBakerRig rig(0, kPosTexColor, 4);
    rig.reset();
    rig.place(1);
    rig.particle(0).pivotOffset.set(c.pivotX, 0, 0);
    rig.particle(0).angle = c.angle;
    rig.particle(0).rotationAxis.set(c.axisX, 0, 0);
    video::CVertexStreamsPtr streams = rig.makeStreams(4);
    // The null mesh is what billboards take, and the null dynamic buffer means a single set of
    // streams with no next segment to move on to. The result counts baked particles, not vertices,
    // here and in the other tests.
    ASSERT_EQ(rig.baker().bake(rig.d.system, nullptr, streams.get(), 0, nullptr), 1u) << c.name;
    expectQuad(quadAt(*streams, 0), c.expected, c.name);
  }
}

TEST(ParticleBillboardBaker, OrientationModesAgainstHandComputedAxes) {
  struct SCase {
    s32 mode;
    vector3df axis0, axis1, velocity;
    vector3df right, up;  // unit: the quads have size 2
  };
  // F is the direction towards the viewer, (0, 0, 1) here, and D the direction of flight. In mode
  // 1, R = (0, 1, 0) gives U = F x R = (-1, 0, 0); in mode 4, D = (0, 1, 0) gives R = D x F = (1,
  // 0, 0). Axes longer than one still give quads of the plain size, and a velocity of zero must
  // not lead to a division by its length.
  const SCase cases[] = {
      {1, {0, 1, 0}, {0, 1, 0}, {}, {0, 1, 0}, {-1, 0, 0}},      // U = F × R
      {2, {1, 0, 0}, {1, 0, 0}, {}, {0, -1, 0}, {1, 0, 0}},      // R = U × F
      {3, {0, 0, 2}, {0, 3, 0}, {}, {0, 0, 1}, {0, 1, 0}},       // both axes, made unit
      {4, {}, {}, {0, 5, 0}, {1, 0, 0}, {0, 1, 0}},              // R = D × F
      {4, {}, {}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},              // at rest: along +y
      {5, {0.5f, 0, 0}, {}, {0, 0, 3}, {1, 0, 0}, {0, 0, 1}},    // W = the first axis
      {7, {}, {}, {}, {1, 0, 0}, {0, 1, 0}},                     // outside 0-5: mode 0
      {-1, {}, {}, {}, {1, 0, 0}, {0, 1, 0}},
  };
  for (const SCase& c : cases) {
    CBakerRig rig(0, kPosTexColor, 4);
    rig.d.system->orientationMode = c.mode;
    rig.d.system->orientationAxis0 = c.axis0;
    rig.d.system->orientationAxis1 = c.axis1;
    rig.reset();
    rig.place(1);
    rig.particle(0).velocity = c.velocity;
    video::CVertexStreamsPtr streams = rig.makeStreams(4);
    ASSERT_EQ(rig.baker().bake(rig.d.system, nullptr, streams.get(), 0, nullptr), 1u) << c.mode;
    const SQuad q = quadAt(*streams, 0);
    // Differences of corners cancel the centre, so the axes are checked apart from the position.
    // An edge of a quad of size 2 is 2 long, and half of it is the unit axis from the table.
    expectNear((q.bottomRight - q.bottomLeft) * 0.5f, c.right, "R of mode " + std::to_string(c.mode));
    expectNear((q.topLeft - q.bottomLeft) * 0.5f, c.up, "U of mode " + std::to_string(c.mode));
  }
}

TEST(ParticleBillboardBaker, LocalSpaceWithTranslationOnlyMovesButDoesNotTurn) {
  // The emitter turns a quarter about z and stands at (10, 0, 0).
  for (const u8 translateOnly : {u8(1), u8(0)}) {
    CBakerRig rig(0, kPosTexColor, 4);
    // The first four numbers are the image of x, the next four that of y, and the last four the
    // translation: x goes to (0, 1, 0), y to (-1, 0, 0), and the origin to (10, 0, 0).
    const f32 emitter[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    std::memcpy(rig.d.transform, emitter, sizeof(emitter));
    rig.d.system->orientationMode = 4;
    rig.d.param<u8>(5) = 1;
    rig.d.param<u8>(58) = translateOnly;
    rig.reset();
    rig.place(1);
    rig.particle(0).position.set(1, 0, 0);
    rig.particle(0).velocity.set(1, 0, 0);
    video::CVertexStreamsPtr streams = rig.makeStreams(4);
    ASSERT_EQ(rig.baker().bake(rig.d.system, nullptr, streams.get(), 0, nullptr), 1u);
    const SQuad q = quadAt(*streams, 0);
    const std::string what = translateOnly ? "translation only" : "whole transform";
    // The middle of two opposite corners is the particle's centre. The particle at (1, 0, 0) goes
    // to (11, 0, 0) when it is only moved; under the whole transform it is turned to (0, 1, 0)
    // first and then moved to (10, 1, 0).
    expectNear((q.topLeft + q.bottomRight) * 0.5f, translateOnly ? vector3df(11, 0, 0) : vector3df(10, 1, 0), what);
    // Mode 4 stands the quad along its velocity, (1, 0, 0) in the emitter's space. Under the whole
    // transform the up axis turns with the emitter to (0, 1, 0); with the translation alone it
    // stays along x.
    expectNear((q.topLeft - q.bottomLeft) * 0.5f, translateOnly ? vector3df(1, 0, 0) : vector3df(0, 1, 0), what);
  }
}

TEST(ParticleBillboardBaker, AtlasRectangleShrinksByHalfATexel) {
  struct SCase {
    bool inAtlas;
    f32 ua, va, ub, vb;
  };
  // A 64 x 32 region at (64, 32) of a 256 x 128 atlas: scale and offset 0.25.
  const SCase cases[] = {
      {false, 0, 0, 1, 1},
      {true, 0.25f + 0.5f / 256, 0.25f + 0.5f / 128, 0.5f - 0.5f / 256, 0.5f - 0.5f / 128},
  };
  for (const SCase& c : cases) {
    orvane::test::CSceneRecordingDriverPtr driver = new orvane::test::CSceneRecordingDriver;
    video::CMaterialRendererPtr renderer = video::test::defineRenderer(
        driver.get(), "atlas", nullptr, {{"T", 1, 960}}, {{"S", video::ESPT_TEXTURE, video::ESPVT_SAMPLER_2D}});
    ASSERT_TRUE(renderer);
    video::CMaterialPtr material = video::CMaterial::allocate(renderer, "atlas");
    video::STextureDesc desc;
    desc.Width = 256;
    desc.Height = 128;
    video::ITexturePtr atlas = driver->createTexture("atlas", desc);
    video::ITexturePtr texture = c.inAtlas ? video::ITexturePtr(new video::CSubTexture("cell", atlas, 64, 32, 0, 64, 32))
                                           : atlas;
    ASSERT_TRUE(material->setParameter(renderer->findParameterOfType(video::ESPT_TEXTURE), 0, texture));
    // The rig still makes a driver of its own, but the material, its renderer and the atlas belong
    // to the driver created in this loop. That is why the references to the material are dropped
    // by hand at the end of the pass.
    CBakerRig rig(0, kPosTexColor, 4, material);
    rig.reset();
    rig.place(1);
    video::CVertexStreamsPtr streams = rig.makeStreams(4);
    ASSERT_EQ(rig.baker().bake(rig.d.system, nullptr, streams.get(), 0, nullptr), 1u);
    // Listed in corner order: the first v goes with the two top corners and the second with the
    // two bottom ones, so the image stands upright on the quad.
    const f32 expected[4][2] = {{c.ua, c.va}, {c.ua, c.vb}, {c.ub, c.vb}, {c.ub, c.va}};
    for (u32 v = 0; v < 4; ++v) {
      const f32* uv = floatsAt(*streams, video::EVA_TEXCOORD0, v);
      EXPECT_FLOAT_EQ(uv[0], expected[v][0]) << c.inAtlas << " " << v;
      EXPECT_FLOAT_EQ(uv[1], expected[v][1]) << c.inAtlas << " " << v;
    }
    material = nullptr;
    rig.d.param<video::CMaterialPtr>(91) = nullptr;
  }
}

TEST(ParticleBillboardBaker, CentreVertexComesFirstWithTheQuadNormal) {
  CBakerRig rig(0, kWithNormal, 4);
  rig.reset();
  EXPECT_EQ(rig.baker().getVertexCountPerParticle(), 5u);
  ASSERT_EQ(rig.baker().getIndexCountPerParticle(), 12u);
  const std::vector<u16> fan(rig.baker().getIndexPattern(), rig.baker().getIndexPattern() + 12);
  // Four triangles share the centre, vertex 0, and each takes two neighbouring corners of 1 to 4.
  // The last one closes the ring by going from corner 4 back to corner 1.
  EXPECT_EQ(fan, (std::vector<u16>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1}));
  rig.place(1);
  rig.particle(0).position.set(3, 4, 5);
  video::CVertexStreamsPtr streams = rig.makeStreams(5);
  ASSERT_EQ(rig.baker().bake(rig.d.system, nullptr, streams.get(), 0, nullptr), 1u);
  expectNear(positionAt(*streams, 0), {3, 4, 5}, "centre");
  const f32* n = floatsAt(*streams, video::EVA_NORMAL, 0);
  expectNear({n[0], n[1], n[2]}, {0, 0, 1}, "centre normal");
  const f32* uv = floatsAt(*streams, video::EVA_TEXCOORD0, 0);
  EXPECT_FLOAT_EQ(uv[0], 0.5f);
  EXPECT_FLOAT_EQ(uv[1], 0.5f);
  // The corners follow the centre, so they are read from vertex 1. Around (3, 4, 5) with half size
  // 1, the top left is (2, 5, 5).
  expectQuad(quadAt(*streams, 1), {{2, 5, 5}, {2, 3, 5}, {4, 3, 5}, {4, 5, 5}}, "corners");
}

TEST(ParticleBillboardBaker, TransparentParticlesAreSkippedOnlyWhenAsked) {
  for (const u8 skip : {u8(1), u8(0)}) {
    CBakerRig rig(0, kPosTexColor, 4);
    rig.d.param<u8>(4) = skip;
    rig.reset();
    rig.place(3);
    for (u32 i = 0; i < 3; ++i) rig.particle(i).color[3] = 0;
    video::CVertexStreamsPtr streams = rig.makeStreams(12);
    EXPECT_EQ(rig.baker().bake(rig.d.system, nullptr, streams.get(), 0, nullptr), skip ? 0u : 3u);
    // Baking maps the vertex buffer, and a buffer left mapped would refuse later use. The check
    // covers the case where every particle is skipped and nothing is written, too.
    EXPECT_FALSE(streams->getPositionStream().Buffer->isMapped());
  }
}

TEST(ParticleBillboardBaker, SegmentChangesInTheDynamicBuffer) {
  orvane::test::AssertCapture asserts;
  struct SCase {
    const char* name;
    u32 segments, firstVertex, baked;
    // Where particle 1 and 2 land: segment, vertex.
    u32 firstSegment, firstAt, secondSegment, secondAt;
  };
  // A quad of 4 vertices from 65532 ends exactly at 65535, so it still fits and the next one goes
  // to vertex 0 of segment 1. A first vertex of 65536 means segment 0 is full: both quads go to
  // segment 1, at 0 and 4. With one segment, the second particle has nowhere to go and the result
  // is 1.
  const SCase cases[] = {
      {"first quad fills 65532-65535, second starts the next segment", 2, 65532, 2, 0, 65532, 1, 0},
      {"a full segment sends the bake to the next one", 2, 65536, 2, 1, 0, 1, 4},
      {"without a next segment the bake stops", 1, 65532, 1, 0, 65532, 0, 0},
  };
  for (const SCase& c : cases) {
    CBakerRig rig(0, kPosTexColor, 4);
    rig.reset();
    rig.place(2);
    rig.particle(0).position.set(10, 0, 0);
    rig.particle(1).position.set(20, 0, 0);
    scene::CDynamicBuffer dynamic(rig.driver.get());
    ASSERT_TRUE(dynamic.setFormat(kPosTexColor));
    ASSERT_TRUE(dynamic.resize(dynamic.stride() * 65536 * c.segments, 1800));
    // The bake starts with the streams of the current segment and is given the dynamic buffer as
    // well, which lets it fetch the next segment's streams in the middle of the particle list.
    EXPECT_EQ(rig.baker().bake(rig.d.system, nullptr, dynamic.currentSegmentStreams().get(), c.firstVertex, &dynamic),
              c.baked)
        << c.name;
    expectNear(quadAt(*dynamic.segmentStreams(c.firstSegment), c.firstAt).topRight, {11, 1, 0}, c.name);
    // The second particle is looked up only when both were baked; the row without a next segment
    // has no place for it, and its last two numbers are fillers.
    if (c.baked == 2)
      expectNear(quadAt(*dynamic.segmentStreams(c.secondSegment), c.secondAt).topRight, {21, 1, 0}, c.name);
  }
  EXPECT_TRUE(asserts.empty()) << asserts.reports()[0];
}

TEST(ParticleBillboardBaker, BadInputNeverWritesPastItsMapping) {
  orvane::test::AssertCapture asserts;
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  struct SCase {
    const char* name;
    u32 particles, room, firstVertex, baked;
  };
  // The result is the number of whole quads between the first vertex and the end of the room:
  // 65536 / 4 = 16384, and from vertex 6 of 10 the 4 remaining vertices give 1. A start at 12 of
  // 10 must give 0, although the unsigned difference 10 - 12 would be a huge number.
  const SCase cases[] = {
      {"more particles than the streams hold", 100000, 65536, 0, 16384},
      {"streams without room", 3, 0, 0, 0},
      {"from a first vertex near the end", 10, 10, 6, 1},
      {"from a first vertex past the end", 10, 10, 12, 0},
      {"an empty particle list", 0, 16, 0, 0},
  };
  for (const SCase& c : cases) {
    CBakerRig rig(0, kPosTexColor, c.particles);
    rig.reset();
    rig.place(c.particles);
    if (c.particles > 1) {
      // Sizes and positions that are not numbers may spoil the corners but must not change how
      // much is written: the expected counts are the same as for ordinary particles.
      rig.particle(0).size.set(nan, nan, nan);
      rig.particle(1).position.set(nan, 0, nan);
    }
    video::CVertexStreamsPtr streams = rig.makeStreams(c.room);
    EXPECT_EQ(rig.baker().bake(rig.d.system, nullptr, streams.get(), c.firstVertex, nullptr), c.baked) << c.name;
    if (c.room > c.firstVertex && c.firstVertex > 0) {
      // The vertices before the first one stay untouched.
      EXPECT_EQ(positionAt(*streams, 0), vector3df(0, 0, 0)) << c.name;
    }
  }
  EXPECT_TRUE(asserts.empty()) << asserts.reports()[0];
}

// ---------------------------------------------------------------------------
// Geometry.

// A box mesh of 24 vertices (four per face) and 36 indices from -1 to 1 on
// each axis, with normals and texture coordinates; the index type, vertex
// count and indices can be spoiled.
scene::CMeshBufferPtr makeBoxMesh(video::IVideoDriver* driver, u32 mask, u32 vertexCount = 24,
                                  video::E_INDEX_TYPE indexType = video::EIT_16BIT, u16 indexShift = 0) {
  // Positions are written at the start of each vertex and normals at the offset the layout
  // reports. Only the first 24 vertices are filled, so the oversized mesh of 65537 has zeros in
  // the rest, and a smaller count would not be overrun.
  video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(mask);
  video::IBufferPtr vertices;
  driver->createBuffer(vertices, video::SBufferDescription{});
  const u16 stride = streams->setupStreams(vertices, mask);
  vertices->reset(vertexCount * stride, new u8[size_t(vertexCount) * stride](), true);
  streams->setVertexCount(vertexCount);
  u8* data = static_cast<u8*>(vertices->getData());
  // An offset of 0 can stand for "no normals", because the position occupies the start of the
  // vertex and a real normal can never lie there.
  const u32 normalOffset = streams->hasAttribute(video::EVA_NORMAL) ? streams->cfind(video::EVA_NORMAL)->Offset : 0;
  for (u32 v = 0; v < std::min(vertexCount, 24u); ++v) {
    f32* p = reinterpret_cast<f32*>(data + v * stride);
    // The low three bits of the vertex number choose the signs of x, y and z, so vertex 1 is (1,
    // -1, -1) and vertex 2 is (-1, 1, -1). The pattern repeats after eight vertices, and the mesh
    // measures 2 along each axis.
    p[0] = (v & 1) ? 1.0f : -1.0f;
    p[1] = (v & 2) ? 1.0f : -1.0f;
    p[2] = (v & 4) ? 1.0f : -1.0f;
    if (normalOffset) {
      f32* n = reinterpret_cast<f32*>(data + v * stride + normalOffset);
      n[0] = 1.0f;
    }
  }
  std::vector<u16> indices(36);
  // 7 and 24 have no common factor, so the first 24 indices visit every vertex once, in an order
  // that makes a misplaced copy show up. Index 17 is the highest vertex, 119 % 24 = 23; a shift of
  // 1 turns it into 24, just past the end of a mesh with 24 vertices.
  for (u32 i = 0; i < 36; ++i) indices[i] = static_cast<u16>((i * 7) % 24 + indexShift);
  video::IBufferPtr indexBuffer;
  driver->createBuffer(indexBuffer, video::SBufferDescription{video::EBK_INDEX_DATA});
  indexBuffer->reset(72, new u8[72], true);
  std::memcpy(indexBuffer->getData(), indices.data(), 72);
  // The 72 bytes are the same either way: 36 indices of 16 bits or 18 of 32 bits. The count has to
  // follow the type, or the stream would claim more than the buffer holds.
  const u32 indexCount = indexType == video::EIT_32BIT ? 18 : 36;
  return new scene::CMeshBuffer(
      streams, video::CPrimitiveStream(indexBuffer, 0, indexCount, 0, vertexCount, indexType, video::EPT_TRIANGLES));
}

TEST(ParticleGeometryBaker, IndexBufferRepeatsTheMeshIndicesPerParticle) {
  struct SCase {
    u32 maximum;
    u32 copy;  // whose indices are checked
  };
  // The last row looks at a copy whose vertex numbers no longer fit 16 bits: copy 2731 starts at
  // 24 x 2731 = 65544, which is stored as 8. The expected value is reduced modulo 65536 for this
  // reason.
  const SCase cases[] = {{3, 0}, {3, 1}, {3, 2}, {3000, 2731}};
  for (const SCase& c : cases) {
    CBakerRig rig(1, kPosTexColor, c.maximum);
    // The mesh has to be set before reset(), which creates the geometry baker, takes the vertex
    // and index counts from the mesh and measures its extent.
    rig.d.param<scene::CMeshBufferPtr>(90) = makeBoxMesh(rig.driver.get(), kWithNormal);
    rig.reset();
    video::CPrimitiveStream primitives;
    rig.baker().bindIndexBuffer(rig.d.system, rig.d.system->particleMesh.get(), primitives);
    ASSERT_TRUE(primitives.getIndexBuffer());
    EXPECT_EQ(primitives.getIndexBuffer()->getSize(), 2u * 36 * c.maximum);
    const std::vector<u16> indices = indicesOf(primitives.getIndexBuffer());
    for (u32 i = 0; i < 36; ++i)
      EXPECT_EQ(indices[36 * c.copy + i], ((i * 7) % 24 + 24 * c.copy) % 65536) << c.copy << " " << i;
  }
}

TEST(ParticleGeometryBaker, MeshIsPlacedScaledPivotedAndTurned) {
  struct SCase {
    const char* name;
    vector3df size, pivot;
    f32 angle;
    vector3df axis;
    f32 emitter[16];
    // Where mesh vertex 1, (1, -1, -1), lands for a particle at (5, 0, 0).
    vector3df expected;
  };
  // A vertex is scaled by the particle's size over the mesh extent of 2, then placed at the
  // particle. At size 1, (1, -1, -1) becomes (0.5, -0.5, -0.5) and lands at (5.5, -0.5, -0.5). In
  // the last row the emitter turns the vertex to (1, 1, -1), while the particle's position is
  // neither turned nor moved by 100, giving (6, 1, -1).
  const SCase cases[] = {
      {"size equal to the extent", {2, 2, 2}, {}, 0, {}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {6, -1, -1}},
      {"pivot lowers by one", {2, 2, 2}, {0, 1, 0}, 0, {}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {6, -2, -1}},
      {"half size", {1, 1, 1}, {}, 0, {}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {5.5f, -0.5f, -0.5f}},
      // Clockwise seen from +z: (1, -1, -1) becomes (-1, -1, -1).
      {"own turn", {2, 2, 2}, {}, kPi / 2, {0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {4, -1, -1}},
      // The emitter turns a quarter about z (x to y) and stands at (100, 0, 0).
      {"emitter turns, never moves", {2, 2, 2}, {}, 0, {}, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1}, {6, 1, -1}},
  };
  for (const SCase& c : cases) {
    CBakerRig rig(1, kPosTexColor, 2);
    std::memcpy(rig.d.transform, c.emitter, sizeof(c.emitter));
    rig.d.param<scene::CMeshBufferPtr>(90) = makeBoxMesh(rig.driver.get(), kWithNormal);
    rig.reset();
    // reset() stores the extent of the mesh in this parameter, from -1 to 1 on each axis. The
    // sizes in the table are chosen relative to it, so a size of 2 draws the mesh unscaled.
    EXPECT_EQ(rig.d.param<vector3df>(17), vector3df(2, 2, 2));
    rig.place(1);
    SParticle& p = rig.particle(0);
    p.position.set(5, 0, 0);
    p.size = c.size;
    p.pivotOffset = c.pivot;
    p.angle = c.angle;
    p.rotationAxis = c.axis;
    video::CVertexStreamsPtr streams = rig.makeStreams(24);
    ASSERT_EQ(rig.baker().bake(rig.d.system, rig.d.system->particleMesh.get(), streams.get(), 0, nullptr), 1u)
        << c.name;
    expectNear(positionAt(*streams, 1), c.expected, c.name);
  }
}

TEST(ParticleGeometryBaker, BadMeshesAreRefusedWithAnErrorLine) {
  orvane::test::AssertCapture asserts;
  struct SCase {
    const char* name;
    u32 meshMask, particleMask, vertexCount;
    video::E_INDEX_TYPE indexType;
    u16 indexShift;
    const char* line;
  };
  const std::string prefix = "the particle mesh cannot be drawn per particle: ";
  // 65536 is the most vertices that 16-bit indices, 0 to 65535, can address, so 65537 is the
  // smallest count that has to be refused. Each row spoils one property and leaves the others
  // valid, so the logged reason is unambiguous.
  const SCase cases[] = {
      {"65537 vertices", kWithNormal, kPosTexColor, 65537, video::EIT_16BIT, 0, "it has more than 65536 vertices."},
      {"32-bit indices", kWithNormal, kPosTexColor, 24, video::EIT_32BIT, 0, "it has no 16-bit indices."},
      {"indices past the vertices", kWithNormal, kPosTexColor, 24, video::EIT_16BIT, 1,
       "an index lies past its vertices."},
  };
  for (const SCase& c : cases) {
    orvane::test::LogCapture log;
    CBakerRig rig(1, c.particleMask, 4);
    rig.d.param<scene::CMeshBufferPtr>(90) =
        makeBoxMesh(rig.driver.get(), c.meshMask, c.vertexCount, c.indexType, c.indexShift);
    rig.reset();
    // Counted straight after reset() and before any bake, so the mesh is judged when the baker is
    // set up and not for every frame.
    EXPECT_EQ(log->count(prefix + c.line, ELL_ERROR), 1) << c.name;
    // A refused mesh leaves a baker in place, but one with no vertices per particle. Callers can
    // go on using it: the bake below returns 0 in spite of live particles and streams with room.
    EXPECT_EQ(rig.baker().getVertexCountPerParticle(), 0u) << c.name;
    rig.place(2);
    video::CVertexStreamsPtr streams = rig.makeStreams(64);
    EXPECT_EQ(rig.baker().bake(rig.d.system, rig.d.system->particleMesh.get(), streams.get(), 0, nullptr), 0u)
        << c.name;
  }
  {
    // The particle vertices want normals the mesh does not have.
    orvane::test::LogCapture log;
    // Taken by itself the mesh is valid; it is the pairing with the particle format that fails.
    // The line is therefore counted after the bake, in which mesh and streams come together.
    CBakerRig rig(1, kWithNormal, 4);
    rig.d.param<scene::CMeshBufferPtr>(90) = makeBoxMesh(rig.driver.get(), kPosTexColor);
    rig.reset();
    rig.place(1);
    video::CVertexStreamsPtr streams = rig.makeStreams(24);
    EXPECT_EQ(rig.baker().bake(rig.d.system, rig.d.system->particleMesh.get(), streams.get(), 0, nullptr), 0u);
    EXPECT_EQ(log->count("geometry baker: the particle mesh lacks an attribute the particle vertices need.", ELL_ERROR),
              1);
  }
  EXPECT_TRUE(asserts.empty()) << asserts.reports()[0];
}

TEST(ParticleGeometryBaker, ZeroExtentAxisTakesOne) {
  CBakerRig rig(1, kPosTexColor, 2);
  rig.d.param<scene::CMeshBufferPtr>(90) = makeBoxMesh(rig.driver.get(), kWithNormal);
  rig.reset();
  // Set after reset(), which would otherwise overwrite it with the measured extent. The size is
  // divided by the extent on each axis, so a flat mesh would divide by zero; with 1 in its place,
  // y = 1 at size 3 becomes 3, while x and z keep the factor 2 / 2.
  rig.d.param<vector3df>(17) = vector3df(2, 0, 2);
  rig.place(1);
  rig.particle(0).size.set(2, 3, 2);
  video::CVertexStreamsPtr streams = rig.makeStreams(24);
  ASSERT_EQ(rig.baker().bake(rig.d.system, rig.d.system->particleMesh.get(), streams.get(), 0, nullptr), 1u);
  // Vertex 2 is (-1, 1, -1): y scaled by the size alone.
  expectNear(positionAt(*streams, 2), {-1, 3, -1}, "flat axis");
}

TEST(ParticleGeometryBaker, BigMaximumCountsAreRefusedWithoutOverflow) {
  orvane::test::LogCapture log;
  CBakerRig rig(1, kPosTexColor, 100000);
  rig.d.param<scene::CMeshBufferPtr>(90) = makeBoxMesh(rig.driver.get(), kWithNormal);
  rig.reset();
  // 2 x 36 x 100,000 bytes fit; 2 x 36 x 60,000,000 do not fit 32 bits.
  video::CPrimitiveStream primitives;
  rig.baker().bindIndexBuffer(rig.d.system, rig.d.system->particleMesh.get(), primitives);
  ASSERT_TRUE(primitives.getIndexBuffer());
  EXPECT_EQ(primitives.getIndexBuffer()->getSize(), 7200000u);
  // 72 bytes times 60,000,000 is 4,320,000,000, above the 32-bit limit of 4,294,967,295. A 32-bit
  // product would wrap to 25,032,704, and a far too small buffer would look like a success.
  rig.d.param<u32>(14) = 60000000;
  rig.baker().bindIndexBuffer(rig.d.system, rig.d.system->particleMesh.get(), primitives);
  // The stream still held the index buffer of the successful call above, so a refused call has to
  // clear it. A draw would otherwise go on with indices for the earlier count.
  EXPECT_FALSE(primitives.getIndexBuffer());
  EXPECT_EQ(log->count("particle system \"\": 60000000 particles of 36 mesh indices need more than one index buffer.",
                       ELL_ERROR),
            1);
}

// ---------------------------------------------------------------------------
// Strips.

constexpr u32 kStripMask = kPosTexColor;

// Bakes a single ribbon through particles at the positions.
struct SRibbon {
  // Counts the particles that made it into the ribbon. Each gives two vertices, one for either
  // edge, so the vertex list is twice as long.
  u32 baked = 0;
  std::vector<vector3df> vertices;
};
// The default for the transparent particle is a number no index reaches, so nobody is made
// transparent unless a row asks for it. The maximum count is the number of positions, and the axis
// matters only to modes that use one.
SRibbon bakeRibbon(const std::vector<vector3df>& positions, s32 mode = 0, vector3df axis = {0.5f, 0, 0},
                   u32 transparent = 0xFFFFFFFF, f32 width = 2) {
  CBakerRig rig(2, kStripMask, static_cast<u32>(positions.size()));
  // Parameter 110 asks for the single ribbon through the live particles in their order; without it
  // the strip baker bakes nothing, as the death test at the end of this section shows.
  rig.d.param<u8>(110) = 1;
  rig.d.system->orientationMode = mode;
  rig.d.system->orientationAxis0 = axis;
  rig.reset();
  rig.place(static_cast<u32>(positions.size()));
  for (u32 i = 0; i < positions.size(); ++i) {
    rig.particle(i).position = positions[i];
    rig.particle(i).size.set(width, width, width);
    if (i == transparent) rig.particle(i).color[3] = 0;
  }
  // Two vertices per particle and one spare pair, so the room is never what limits the ribbon and
  // the streams are not empty even for an empty list.
  video::CVertexStreamsPtr streams = rig.makeStreams(2 * static_cast<u32>(positions.size()) + 2);
  SRibbon out;
  out.baked = rig.baker().bake(rig.d.system, nullptr, streams.get(), 0, nullptr);
  for (u32 v = 0; v < 2 * out.baked; ++v) out.vertices.push_back(positionAt(*streams, v));
  return out;
}

// A maximum count and trail length from a file reserve no more trails than
// can be numbered (below 0xFFFF, which means none).
TEST(ParticleStripBaker, AHugeMaximumReservesOnlyNumberedTrails) {
  CParticleSystemDriver d;
  // Both values are at their upper end, so sizing anything by them directly would overflow or ask
  // for far too much memory. No material and no reset() are needed, as the baker is built straight
  // from the system.
  d.param<u32>(14) = 0xFFFFFFFFu;
  d.param<s32>(111) = 0x7FFFFFFF;
  CParticleSystemStripBaker baker(d.system);
  // 0xFFFF trails carry the numbers 0 to 0xFFFE, which leaves 0xFFFF free to mean none. The first
  // one handed out is number 0.
  EXPECT_EQ(baker.getTrailCount(), 0xFFFFu);
  EXPECT_EQ(baker.getFreeTrail(), 0u);
}

TEST(ParticleStripBaker, RibbonsAcrossTheirSpine) {
  struct SCase {
    const char* name;
    std::vector<vector3df> positions;
    s32 mode;
    vector3df axis;
    u32 transparent;
    f32 width;
    std::vector<vector3df> expected;
  };
  // A pair lies half the width to either side of the spine, across both the segment and the view.
  // A segment along the view has no such direction, so both vertices fall on the particle. The
  // last particle has no segment after it and shares the side of the pair before: in the skipped
  // row both pairs are spread along x, giving (9, 5, 0) and (11, 5, 0) at the end.
  const SCase cases[] = {
      {"one particle writes nothing", {{0, 0, 0}}, 0, {0.5f, 0, 0}, 0xFFFFFFFF, 2, {}},
      {"pointing at the camera: no width", {{0, 0, 0}, {0, 0, 10}}, 0, {0.5f, 0, 0}, 0xFFFFFFFF, 2,
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {0, 0, 10}}},
      {"across the view", {{0, 0, 0}, {10, 0, 0}}, 0, {0.5f, 0, 0}, 0xFFFFFFFF, 2,
       {{0, 1, 0}, {0, -1, 0}, {10, 1, 0}, {10, -1, 0}}},
      // The first measured its segment towards the skipped one, (0, 5, 0).
      {"a skipped middle particle joins its neighbours", {{0, 0, 0}, {0, 5, 0}, {10, 5, 0}}, 0, {0.5f, 0, 0}, 1, 2,
       {{-1, 0, 0}, {1, 0, 0}, {9, 5, 0}, {11, 5, 0}}},
      {"mode 1 along the first axis", {{0, 0, 0}, {10, 0, 0}}, 1, {0, 2, 0}, 0xFFFFFFFF, 4,
       {{0, 2, 0}, {0, -2, 0}, {10, 2, 0}, {10, -2, 0}}},
  };
  for (const SCase& c : cases) {
    const SRibbon ribbon = bakeRibbon(c.positions, c.mode, c.axis, c.transparent, c.width);
    // Two vertices per baked particle, so the row with a single particle expects 0: one point has
    // no segment to give the ribbon a direction.
    EXPECT_EQ(ribbon.baked, c.expected.size() / 2) << c.name;
    ASSERT_EQ(ribbon.vertices.size(), c.expected.size()) << c.name;
    for (size_t v = 0; v < c.expected.size(); ++v) expectNear(ribbon.vertices[v], c.expected[v], c.name);
  }
}

TEST(ParticleStripBaker, IndexBufferIsThePlainSequenceOfAStrip) {
  CBakerRig rig(2, kStripMask, 3);
  rig.d.param<u8>(110) = 1;
  rig.reset();
  video::CPrimitiveStream primitives;
  rig.baker().bindIndexBuffer(rig.d.system, nullptr, primitives);
  EXPECT_EQ(primitives.getPrimitiveType(), video::EPT_TRIANGLE_STRIP);
  EXPECT_EQ(primitives.getIndexType(), video::EIT_16BIT);
  ASSERT_TRUE(primitives.getIndexBuffer());
  // Three particles make six vertices, written edge by edge in drawing order, so the strip needs
  // no pattern and no repeated indices to join its quads.
  EXPECT_EQ(indicesOf(primitives.getIndexBuffer()), (std::vector<u16>{0, 1, 2, 3, 4, 5}));
}

TEST(ParticleStripBaker, RibbonStopsAtTheLongestStripLoggedOnce) {
  orvane::test::AssertCapture asserts;
  orvane::test::LogCapture log;
  const u32 n = 40000;
  CBakerRig rig(2, kStripMask, n);
  rig.d.param<u8>(110) = 1;
  rig.reset();
  rig.place(n);
  for (u32 i = 0; i < n; ++i) rig.particle(i).position.set(static_cast<f32>(i), 0, 0);
  // The streams have room for all 80000 vertices, so what stops the ribbon is the reach of 16-bit
  // indices: 65536 / 2 = 32768 particles.
  video::CVertexStreamsPtr streams = rig.makeStreams(2 * n);
  for (int bake = 0; bake < 2; ++bake)
    EXPECT_EQ(rig.baker().bake(rig.d.system, nullptr, streams.get(), 0, nullptr), 32768u);
  // Counted after two bakes that both stopped early, so the baker has to remember that it has
  // already given the warning.
  EXPECT_EQ(log->count("particle system \"\": its ribbon stops after 32768 of its 40000 particles.", ELL_WARNING), 1);
  EXPECT_TRUE(asserts.empty()) << asserts.reports()[0];
}

// Bakes twice without the single ribbon in a fresh process and exits with
// the number of times the line was printed.
void bakeTrailsTwiceAndExit() {
  // The line goes through the console to standard output, so the console must be enabled before
  // the capture starts, or there would be nothing to count. The former state is restored once the
  // text has been taken.
  const bool wasEnabled = tbx::Console::SetEnabled(true);
  testing::internal::CaptureStdout();
  u32 baked = 0;
  {
    CBakerRig rig(2, kStripMask, 4);
    // Parameter 110 is left alone here, so the system is not asked for a single ribbon and both
    // bakes should return 0.
    rig.reset();
    rig.place(3);
    video::CVertexStreamsPtr streams = rig.makeStreams(8);
    for (int i = 0; i < 2; ++i) baked += rig.baker().bake(rig.d.system, nullptr, streams.get(), 0, nullptr);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  tbx::Console::SetEnabled(wasEnabled);
  const std::string line = "(134): orvane::collada::ps::CParticleSystemStripBaker::bake - CParticleSystemStripBaker::bake";
  int printed = 0;
  // Each search starts one character after the last hit, so every occurrence is counted and the
  // loop ends at the first miss.
  for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++printed;
  // The exit code carries the result out of the child process: the number of printed lines, or 100
  // if any particle was baked, so that this failure cannot pass for the expected 1. _Exit ends the
  // process at once, without running static destructors.
  std::_Exit(baked == 0 ? printed : 100);
}

TEST(ParticleStripBakerDeathTest, WithoutTheSingleRibbonNothingIsBakedAndSaidOncePerProcess) {
  // In this style the child runs the test program anew instead of continuing a copy of the present
  // process. A line that is printed once per process is therefore still unsaid in the child,
  // whatever other tests have baked before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(bakeTrailsTwiceAndExit(), testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace orvane::collada::ps::test::particleBakers

namespace orvane::collada::ps::test::particleBakers {
namespace {

// ---------------------------------------------------------------------------
// The render data's own streams, without batching.

TEST(ParticleOwnStreams, BillboardsAreBakedIntoADedicatedBufferAndDrawn) {
  orvane::test::AssertCapture asserts;
  CBakerRig rig(0, kPosTexColor, 3);
  // Parameter 94 set to 0 turns batching off, so the system gets streams and a buffer of its own
  // instead of an entry in the pool. It has to be set before reset(), which sets those up.
  rig.d.param<u8>(94) = 0;
  rig.reset();
  rig.place(3);
  for (u32 i = 0; i < 3; ++i) rig.particle(i).position.set(10.0f * i, 0, 0);
  CRenderDataStep& step = *rig.d.system;
  // beginDraw() comes before bakeForDraw(): it reports whether there is anything to draw, and
  // where storage is borrowed for one draw it is the call that provides it.
  ASSERT_EQ(step.beginDraw(), CRenderDataStep::kDrawable);
  ASSERT_TRUE(step.dedicatedBuffer);
  EXPECT_EQ(step.dedicatedBuffer->getSize(), 3u * 4 * step.vertexStreams->getPositionStream().Stride);
  // The vertices belong to this system, but the indices are the very buffer the registry shares
  // among the systems that draw plain quads.
  EXPECT_EQ(step.primitiveStream.getIndexBuffer(), IParticleSystemBaker::getSharedIndexBuffer(0));
  ASSERT_TRUE(step.bakeForDraw());
  // Baking also sets the ranges for the draw: three quads give 12 vertices and 18 indices. With
  // the maximum count equal to the live count, the two limits coincide here.
  EXPECT_EQ(step.vertexStreams->getVertexCount(), 12u);
  EXPECT_EQ(step.primitiveStream.getIndexCount(), 18u);
  EXPECT_EQ(step.primitiveStream.getVertexEnd(), 12u);
  expectNear(quadAt(*step.vertexStreams, 8).topRight, {21, 1, 0}, "third quad");

  auto* driver = static_cast<orvane::test::CSceneRecordingDriver*>(rig.driver.get());
  // The material is set before the draw, as the driver draws with its current one.
  driver->setMaterial(step.material);
  driver->drawPrimitives(step.vertexStreams.get(), step.primitiveStream);
  EXPECT_EQ(driver->recordsOf(orvane::test::SSceneRecord::DRAW).size(), 1u);
  EXPECT_TRUE(asserts.empty()) << asserts.reports()[0];
}

TEST(ParticleOwnStreams, MoreVerticesThanASegmentAreCappedAndSaidOnce) {
  orvane::test::AssertCapture asserts;
  orvane::test::LogCapture log;
  CBakerRig rig(0, kPosTexColor, 20000);
  rig.d.param<u8>(94) = 0;
  rig.reset();
  rig.place(20000);
  rig.place(20000);
  CRenderDataStep& step = *rig.d.system;
  ASSERT_TRUE(step.bakeForDraw());
  // 20000 quads want 80000 vertices, but 16-bit indices reach 65536, and without the pool there is
  // no second segment to go on in. That leaves 16384 quads and 98304 indices.
  EXPECT_EQ(step.vertexStreams->getVertexCount(), 65536u);
  EXPECT_EQ(step.primitiveStream.getIndexCount(), 6u * 16384);
  EXPECT_EQ(log->count("particle system \"\": without batching only 16384 of its 20000 particles are drawn.",
                       ELL_WARNING),
            1);
  EXPECT_TRUE(asserts.empty()) << asserts.reports()[0];
}

TEST(ParticleOwnStreams, WithoutAMaterialThereIsNoBakerAndNothingIsDrawn) {
  orvane::test::LogCapture log;
  CParticleSystemDriver d;
  d.param<u8>(94) = 0;
  d.system->reset();
  // The video driver is reached through the material, so without one reset() creates no baker. The
  // two draw calls below must cope with the missing baker, even after capacity has been reserved.
  EXPECT_FALSE(d.system->baker);
  EXPECT_EQ(log->count("particle system \"\" has no material with a video driver, it is not drawn.", ELL_ERROR), 1);
  CParticleSystemManager::getInstance().reserveCapacity(d.system, 4);
  EXPECT_EQ(d.system->beginDraw(), 0u);
  EXPECT_FALSE(d.system->bakeForDraw());
}

}  // namespace
}  // namespace orvane::collada::ps::test::particleBakers

namespace orvane::collada::ps::test::particleBakers {
namespace {

// ---------------------------------------------------------------------------
// Batching through the dynamic buffer pool.

size_t drawsOf(const video::IVideoDriverPtr& driver) {
  // Counts from the creation of the driver, not per frame, so a test that draws several frames
  // compares running totals or subtracts the count before. The cast requires a driver made by
  // CBakerRig.
  return static_cast<orvane::test::CSceneRecordingDriver*>(driver.get())
      ->recordsOf(orvane::test::SSceneRecord::DRAW)
      .size();
}

TEST(ParticlePoolBatching, TwoSystemsOfOneFormatShareOneEntryAndOneDraw) {
  orvane::test::AssertCapture asserts;
  scene::CDynamicBufferPool& pool = scene::CDynamicBufferPool::getInstance();
  // The pool is one instance shared by the whole test program, so the test compares against the
  // number of entries it finds instead of assuming an empty pool.
  const u32 entriesBefore = pool.getEntryCount();
  CBakerRig first(0, kPosTexColor, 3);
  first.reset();
  first.place(3);
  // Placed beside the first rig to share its driver and material. With the same vertex format as
  // well, both systems get the same pool entry and can be drawn together.
  CBakerRig second(0, kPosTexColor, 2, first, 2);
  for (u32 i = 0; i < 2; ++i) second.particle(i).position.set(5, 5, 0);
  ASSERT_GE(first.d.system->poolEntry, 0);
  EXPECT_EQ(first.d.system->poolEntry, second.d.system->poolEntry);
  EXPECT_EQ(pool.getEntryCount(), entriesBefore + 1);
  EXPECT_EQ(pool.getEntryUsers(first.d.system->poolEntry), 2u);

  const video::CPrimitiveStream* primitives = pool.currentRange(first.d.system->poolEntry);
  // Holds a reference to the index buffer before the frame is drawn, because the range is emptied
  // by the flush; the contents written during the frame can then still be read.
  const video::IBufferPtr indices = primitives->getIndexBuffer();
  drawParticleFrame({first.d.system, second.d.system});
  EXPECT_EQ(drawsOf(first.driver), 1u);
  // The second system's quads follow the first one's 12 vertices.
  const std::vector<u16> written = indicesOf(indices);
  // The first system's three quads take indices 0 to 17 and vertices 0 to 11, so the second
  // system's first quad begins at index 18 with vertex 12. Systems that share a segment number
  // their vertices on from one another.
  EXPECT_EQ(std::vector<u16>(written.begin() + 18, written.begin() + 24), (std::vector<u16>{12, 13, 14, 12, 14, 15}));
  // The next frame starts empty and draws once again.
  drawParticleFrame({first.d.system, second.d.system});
  EXPECT_EQ(drawsOf(first.driver), 2u);
  EXPECT_EQ(primitives->getIndexCount(), 0u);
  EXPECT_TRUE(asserts.empty()) << asserts.reports()[0];
}

TEST(ParticlePoolBatching, ASystemPastOneSegmentIsDrawnPerSegment) {
  orvane::test::AssertCapture asserts;
  // The additional attribute gives the system a format unlike that of the other pool tests, so it
  // gets an entry whose dynamic buffer is sized for it: 80000 vertices, hence two segments.
  CBakerRig rig(0, kPosTexColor | (1u << video::EVA_CUSTOM), 20000);
  rig.reset();
  rig.place(20000);
  rig.particle(19999).position.set(7, 0, 0);
  const s32 entry = rig.d.system->poolEntry;
  scene::CDynamicBufferPool& pool = scene::CDynamicBufferPool::getInstance();
  scene::CDynamicBuffer& dynamic = *pool.getDynamicBuffer(entry);
  ASSERT_EQ(dynamic.segmentCount(), 2u);
  const video::IBufferPtr indices = pool.currentRange(entry)->getIndexBuffer();
  const video::CVertexStreamsPtr second = dynamic.segmentStreams(1);
  drawParticleFrame({rig.d.system});
  EXPECT_EQ(drawsOf(rig.driver), 2u);
  // 16384 quads fill segment 0; the indices of the other 3616 start again at 0.
  const std::vector<u16> written = indicesOf(indices);
  EXPECT_EQ(std::vector<u16>(written.begin() + 6 * 16384, written.begin() + 6 * 16385),
            (std::vector<u16>{0, 1, 2, 0, 2, 3}));
  // The last particle is number 19999, and 19999 - 16384 = 3615 is its place within segment 1. Its
  // quad starts there at vertex 14460, and its position (7, 0, 0) puts the top right at (8, 1, 0).
  expectNear(quadAt(*second, 4 * 3615).topRight, {8, 1, 0}, "last quad");
  EXPECT_TRUE(asserts.empty()) << asserts.reports()[0];
}

TEST(ParticlePoolBatching, TheLastUserErasesTheEntryAndLaterEntriesMoveDown) {
  scene::CDynamicBufferPool& pool = scene::CDynamicBufferPool::getInstance();
  const u32 before = pool.getEntryCount();
  CBakerRig plain(0, kPosTexColor, 2);
  plain.reset();
  plain.place(1);
  CBakerRig centred(0, kWithNormal, 2, plain, 1);
  // The entries have to be neighbours, with the plain one first, so that erasing it must move the
  // other. Systems store the entry's number, and each of those numbers has to be corrected on an
  // erase.
  ASSERT_EQ(centred.d.system->poolEntry, plain.d.system->poolEntry + 1);
  const s32 moved = centred.d.system->poolEntry;
  CParticleSystemManager::getInstance().releaseCapacity(plain.d.system);
  EXPECT_EQ(plain.d.system->poolEntry, -1);
  EXPECT_EQ(centred.d.system->poolEntry, moved - 1);
  // The number alone would not show that it still names the right entry; the format check proves
  // that the entry found there is the one with normals.
  EXPECT_TRUE(pool.isEntryCompatible(kWithNormal, centred.d.system->poolEntry));
  CParticleSystemManager::getInstance().releaseCapacity(centred.d.system);
  EXPECT_EQ(pool.getEntryCount(), before);
}

// The materials of the draws so far, in order.
std::vector<video::CMaterialPtr> drawnMaterials(const video::IVideoDriverPtr& driver) {
  std::vector<video::CMaterialPtr> materials;
  for (const orvane::test::SSceneRecord& record : static_cast<orvane::test::CSceneRecordingDriver*>(driver.get())
                                                      ->recordsOf(orvane::test::SSceneRecord::DRAW))
    materials.push_back(record.Material);
  return materials;
}

// Three systems drawn in the order first, other, last: first and last share
// a format and a material, other has a format of its own. The pool asks for
// the first system's entry to be flushed before the other one draws, so the
// draws keep that order instead of the entry drawing first and last together
// at its last writer.
TEST(ParticlePoolBatching, AnotherEntrysOpenBatchIsFlushedFirstSoDrawsKeepTheirOrder) {
  orvane::test::AssertCapture asserts;
  scene::CDynamicBufferPool& pool = scene::CDynamicBufferPool::getInstance();
  CBakerRig first(0, kPosTexColor, 2);
  first.reset();
  first.place(2);
  CBakerRig other(0, kWithNormal, 2, first, 2, orvane::test::makeTestMaterial(first.driver.get(), "other"));
  CBakerRig last(0, kPosTexColor, 2, first, 2);
  // The scenario needs two systems in one entry and the third in another; if the formats or
  // materials were grouped differently, the order of draws below would prove nothing.
  ASSERT_EQ(first.d.system->poolEntry, last.d.system->poolEntry);
  ASSERT_NE(first.d.system->poolEntry, other.d.system->poolEntry);
  const video::CMaterialPtr shared = first.d.system->material;
  const video::CMaterialPtr own = other.d.system->material;

  drawParticleFrame({first.d.system, other.d.system, last.d.system});
  EXPECT_EQ(drawnMaterials(first.driver), (std::vector<video::CMaterialPtr>{shared, own, shared}));
  EXPECT_EQ(pool.getPendingEntry(), -1);
  // Without a system of another format between them, the two share a draw.
  drawParticleFrame({first.d.system, last.d.system, other.d.system});
  // The list grows over both frames: three draws from the first, then two from the second, where
  // the systems that share an entry write one after the other and are drawn together.
  EXPECT_EQ(drawnMaterials(first.driver), (std::vector<video::CMaterialPtr>{shared, own, shared, shared, own}));
  EXPECT_EQ(pool.getPendingEntry(), -1);
  EXPECT_TRUE(asserts.empty()) << asserts.reports()[0];
}

// A system that must be drawn at once (the next item drawn is no batched
// particle system) has its entry flushed at its own turn; the next writer of
// the entry starts a draw of its own.
TEST(ParticlePoolBatching, AWriterThatMustDrawAtOnceFlushesItsEntryAtItsTurn) {
  orvane::test::AssertCapture asserts;
  CBakerRig first(0, kPosTexColor, 2);
  first.reset();
  first.place(2);
  CBakerRig second(0, kPosTexColor, 2, first, 2);
  ASSERT_EQ(first.d.system->poolEntry, second.d.system->poolEntry);
  struct SCase {
    std::vector<CRenderDataStep*> drawnAtOnce;
    size_t draws;
  };
  // Flushing at the first system's turn splits the batch into two draws. Flushing at the second's
  // costs nothing, since it is the entry's last writer and its flush takes both systems along.
  // With both forced, each has its own draw, again two.
  const SCase cases[] = {
      {{}, 1},
      {{first.d.system}, 2},
      {{second.d.system}, 1},
      {{first.d.system, second.d.system}, 2},
  };
  size_t before = 0;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.drawnAtOnce.size());
    drawParticleFrame({first.d.system, second.d.system}, c.drawnAtOnce);
    // The driver's records run on across the rows, so the draws of one frame are the difference
    // from the total before it.
    EXPECT_EQ(drawsOf(first.driver) - before, c.draws);
    before = drawsOf(first.driver);
    EXPECT_EQ(scene::CDynamicBufferPool::getInstance().getPendingEntry(), -1);
  }
  EXPECT_TRUE(asserts.empty()) << asserts.reports()[0];
}

// An entry erased while its batch is open closes it; the open batch of an
// entry after it moves down with it.
TEST(ParticlePoolBatching, ErasingEntriesKeepsTheOpenBatchOnItsEntry) {
  scene::CDynamicBufferPool& pool = scene::CDynamicBufferPool::getInstance();
  CBakerRig plain(0, kPosTexColor, 2);
  plain.reset();
  plain.place(1);
  CBakerRig centred(0, kWithNormal, 2, plain, 1);
  CBakerRig waiting(0, kWithNormal, 2, plain, 1);
  const s32 entry = centred.d.system->poolEntry;
  ASSERT_EQ(entry, plain.d.system->poolEntry + 1);
  // The centred system writes while another of its format is still to come.
  for (CRenderDataStep* step : {centred.d.system, waiting.d.system}) {
    step->poolSubIndex = 0;
    step->countForFrame();
    step->reserveInPool();
  }
  ASSERT_EQ(centred.d.system->beginDraw(), CRenderDataStep::kDrawable);
  const bool baked = centred.d.system->bakeForDraw();
  ASSERT_TRUE(baked);
  centred.d.system->submitToPool(false, baked);
  // The second system has yet to write, so this does not draw: the batch stays open and the pool
  // remembers its entry as pending.
  centred.d.system->flushPool();
  EXPECT_EQ(pool.getPendingEntry(), entry);
  // Erases the entry in front of the open batch. The pending number has to move down together with
  // the entries, or the pool would later flush the wrong one or none.
  CParticleSystemManager::getInstance().releaseCapacity(plain.d.system);
  EXPECT_EQ(pool.getPendingEntry(), entry - 1);
  // The last writer of the entry draws both.
  ASSERT_EQ(waiting.d.system->beginDraw(), CRenderDataStep::kDrawable);
  waiting.d.system->submitToPool(false, waiting.d.system->bakeForDraw());
  waiting.d.system->flushPool();
  // A single draw for both systems shows that the batch opened before the erase was continued and
  // not begun again. The three rigs share one driver, so any of them could be asked.
  EXPECT_EQ(drawsOf(plain.driver), 1u);
  EXPECT_EQ(pool.getPendingEntry(), -1);
}

}  // namespace
}  // namespace orvane::collada::ps::test::particleBakers

namespace orvane::collada::ps::test::particleBakers {
namespace {

TEST(ParticleOwnStreams, SharingTheProcessBufferBorrowsStorageForOneDraw) {
  orvane::test::AssertCapture asserts;
  // The process buffer is set up for this test alone, with one mebibyte, before the system that
  // borrows from it is created.
  ASSERT_EQ(core::initProcessBufferHeap(1u << 20), core::CProcessBufferHeap::EPRR_DONE);
  const u32 freeBefore = core::getProcessBufferFreeSize();
  {
    // The inner scope ends the system's life before the heap is given back below, so no buffer can
    // still refer to storage that has gone.
    CBakerRig rig(0, kPosTexColor, 8);
    rig.d.param<u8>(94) = 0;
    rig.d.param<u8>(93) = 1;
    rig.reset();
    rig.place(3);
    CRenderDataStep& step = *rig.d.system;
    EXPECT_FALSE(step.dedicatedBuffer);
    // The reference is kept across the whole draw, because the buffer object stays while its
    // storage comes and goes: it is filled in by beginDraw() and taken away by endDraw().
    const video::IBufferPtr buffer = step.vertexStreams->getPositionStream().Buffer;
    ASSERT_EQ(step.beginDraw(), CRenderDataStep::kDrawable);
    // Room for the 3 live quads, taken from the process buffer.
    EXPECT_EQ(buffer->getSize(), 3u * 4 * step.vertexStreams->getPositionStream().Stride);
    EXPECT_LT(core::getProcessBufferFreeSize(), freeBefore);
    ASSERT_TRUE(step.bakeForDraw());
    expectNear(quadAt(*step.vertexStreams, 0).topRight, {1, 1, 0}, "first quad");
    // Has to follow the draw itself, as the baked vertices are gone afterwards. The buffer is left
    // empty with a null pointer, and the free size returns to its starting value, so nothing is
    // kept from one draw to the next.
    step.endDraw();
    EXPECT_EQ(buffer->getSize(), 0u);
    EXPECT_EQ(buffer->getData(), nullptr);
    EXPECT_EQ(core::getProcessBufferFreeSize(), freeBefore);
  }
  core::initProcessBufferHeap(0);
  EXPECT_TRUE(asserts.empty()) << asserts.reports()[0];
}

}  // namespace
}  // namespace orvane::collada::ps::test::particleBakers
