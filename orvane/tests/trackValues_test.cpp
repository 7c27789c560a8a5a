// Values of the track handlers: neutral values, weighted and additive blends,
// differences and pair deltas of every value type, and the hand-over of
// values to scene nodes, cameras, records, memory, materials, morph weights
// and node bindings, with the read-back where a target has one.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../tests/support/quietAsserts.h"
#include "channelTestSupport.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CColladaMorphingMesh.h"
#include "orvane/collada/CTrackHandler.h"
#include "orvane/core/quaternion.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/CNodeBindingsManager.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CNullDriver.h"

namespace orvane::test {
namespace {

using namespace collada;

// Returns the raw bytes of the floats, so that float and colour cases fit in the same table and
// pass through the same untyped handler calls.
std::vector<u8> f32s(const std::vector<f32>& v) { return bytesOf(v); }

// Each value picks one handler call in the switch of the table test below.
enum class EOp { Neutral, Blend, BlendAdditive, Subtract, SubtractMasked, Delta };

// One handler call with its input and the exact buffer it must leave. Fields an operation does not
// use stay empty or 0 in the table, such as the weights of a subtraction.
struct SValueCase {
  const char* name;
  // Index given to getTrackHandlerMember. It decides the value size, and so how many bytes
  // `before` and `expected` must have.
  int member;
  EOp op;
  // The input values packed one after another without gaps: two 3-vectors are six floats, two
  // 4-byte colours are eight bytes.
  std::vector<u8> values;
  std::vector<f32> weights;
  // Number of whole values, not of components or bytes. getDelta is not given it, since it works
  // on a pair.
  int count;
  // Two bits for each component, lowest bits first: 0 copies the first value, 1 takes the
  // difference, 2 keeps what the result buffer held. 0x06 is binary 00 01 10, so component 0 keeps
  // its 7, component 1 gives 2 - 20 = -18 and component 2 copies 3.
  u8 modes;
  std::vector<u8> before;    // the caller's result buffer before the call
  std::vector<u8> expected;  // the result buffer after it
  std::vector<u8> pairAfter{};  // getDelta: the pair buffer after the call (empty: unchanged)
};

TEST(TrackValues, OperationsOfEveryValueType) {
  // Sevens differ from the results expected of the neutral and blend cases, so a component that
  // was not written shows up. The masked 0x06 case also needs a known old value for the component
  // it keeps.
  const std::vector<u8> garbage3 = f32s({7, 7, 7});
  // A unit quaternion, 0.36 + 0.64 = 1, so conj(a) * a comes out as the identity without any
  // scaling.
  const f32 qa[4] = {0.0f, 0.6f, 0.0f, 0.8f};
  // Subtract takes the first value minus the second and adds the third minus the fourth: (5 - 3) +
  // (10 - 4) = 8. With three values the unpaired third is dropped, which leaves 2. Delta runs the
  // other way, second minus first: 7 - 2 = 5. Colour bytes wrap, so 200 + 100 = 300 is stored as
  // 44 and 10 - 20 = -10 as 246. A mode byte has room for four components, so the fifth float
  // under 0x55 is copied.
  const std::vector<SValueCase> cases = {
      {"rotation neutral is the identity", 0, EOp::Neutral, {}, {}, 0, 0, f32s({9, 9, 9, 9}), f32s({0, 0, 0, 1})},
      {"3-vector neutral is zero", 12, EOp::Neutral, {}, {}, 0, 0, garbage3, f32s({0, 0, 0})},
      {"colour neutral is zero bytes", 57, EOp::Neutral, {}, {}, 0, 0, {1, 2, 3, 4}, {0, 0, 0, 0}},
      {"one 3-vector ignores its weight", 12, EOp::Blend, f32s({1, 2, 3}), {0.3f}, 1, 0, garbage3, f32s({1, 2, 3})},
      {"two 3-vectors at half weight", 28, EOp::Blend, f32s({1, 2, 3, 3, 2, 1}), {0.5f, 0.5f}, 2, 0, garbage3,
       f32s({2, 2, 2})},
      {"no 3-vectors give zero", 53, EOp::Blend, {}, {}, 0, 0, garbage3, f32s({0, 0, 0})},
      {"weights are neither normalised nor checked", 65, EOp::Blend, f32s({1, 2, 3, 4}), {2.0f, -1.0f}, 2, 0,
       f32s({9, 9}), f32s({-1, 0})},
      {"the additive blend of floats is the weighted blend", 64, EOp::BlendAdditive, f32s({3, 5}), {0.25f, 0.75f}, 2,
       0, f32s({9}), f32s({4.5f})},
      // 4097 x 4097 = 16785409 is exact in double; added to 1 it gives
      // 16785410. Float steps would round the product to 16785408 first.
      {"each step in double, rounded when stored", 64, EOp::Blend, f32s({1, 4097}), {1.0f, 4097.0f}, 2, 0,
       f32s({0}), f32s({16785410.0f})},
      // The same sum in every component of the wider vectors, each component
      // its own: float steps would give 16785408, 16785412, 16785416, ...
      {"2-vector steps in double", 65, EOp::Blend, f32s({1, 5, 4097, 4097}), {1.0f, 4097.0f}, 2, 0,
       f32s({0, 0}), f32s({16785410.0f, 16785414.0f})},
      {"3-vector steps in double", 12, EOp::Blend, f32s({1, 5, 9, 4097, 4097, 4097}), {1.0f, 4097.0f}, 2, 0,
       garbage3, f32s({16785410.0f, 16785414.0f, 16785418.0f})},
      {"4-vector steps in double", 59, EOp::Blend, f32s({1, 5, 9, 13, 4097, 4097, 4097, 4097}),
       {1.0f, 4097.0f}, 2, 0, f32s({0, 0, 0, 0}),
       f32s({16785410.0f, 16785414.0f, 16785418.0f, 16785422.0f})},
      {"five floats step in double", 58, EOp::Blend, f32s({1, 5, 9, 13, 17, 4097, 4097, 4097, 4097, 4097}),
       {1.0f, 4097.0f}, 2, 0, f32s({0, 0, 0, 0, 0}),
       f32s({16785410.0f, 16785414.0f, 16785418.0f, 16785422.0f, 16785426.0f})},
      {"colour sum 300 keeps its low byte", 57, EOp::Blend, {200, 0, 0, 0, 200, 0, 0, 0}, {1.0f, 0.5f}, 2, 0,
       {9, 9, 9, 9}, {44, 0, 0, 0}},
      {"colour sum -5 keeps its low byte", 79, EOp::Blend, {5, 0, 0, 0, 0, 0}, {-1.0f, 1.0f}, 2, 0, {9, 9, 9},
       {251, 0, 0}},
      {"colour sums are cut toward zero", 49, EOp::Blend, {3, 255, 1, 0, 0, 0}, {0.5f, 0.5f}, 2, 0, {9, 9, 9},
       {1, 127, 0}},
      {"one colour is copied", 57, EOp::Blend, {1, 2, 3, 4}, {0.1f}, 1, 0, {9, 9, 9, 9}, {1, 2, 3, 4}},
      {"subtract, four values", 64, EOp::Subtract, f32s({5, 3, 10, 4}), {}, 4, 0, f32s({0}), f32s({8})},
      {"subtract, count 3 is count 2", 64, EOp::Subtract, f32s({5, 3, 10, 4}), {}, 3, 0, f32s({0}), f32s({2})},
      {"subtract colours modulo 256", 57, EOp::Subtract, {10, 0, 0, 0, 20, 1, 0, 0}, {}, 2, 0, {9, 9, 9, 9},
       {246, 255, 0, 0}},
      {"masked 0x06: keep, difference, copy", 12, EOp::SubtractMasked, f32s({1, 2, 3, 10, 20, 30}), {}, 2, 0x06,
       garbage3, f32s({7, -18, 3})},
      {"masked 0x55 of five floats copies the fifth", 58, EOp::SubtractMasked,
       f32s({1, 2, 3, 4, 5, 0.5f, 1, 1.5f, 2, 2.5f}), {}, 2, 0x55, f32s({9, 9, 9, 9, 9}), f32s({0.5f, 1, 1.5f, 2, 5})},
      {"masked, four values, difference", 64, EOp::SubtractMasked, f32s({5, 3, 10, 4}), {}, 4, 0x01, f32s({0}),
       f32s({8})},
      {"masked, four values, copy takes the third", 64, EOp::SubtractMasked, f32s({5, 3, 10, 4}), {}, 4, 0x00,
       f32s({0}), f32s({10})},
      {"masked colours modulo 256", 57, EOp::SubtractMasked, {1, 1, 1, 1, 2, 0, 0, 0}, {}, 2, 0x55, {9, 9, 9, 9},
       {255, 1, 1, 1}},
      {"delta of floats 2 and 7", 64, EOp::Delta, f32s({2, 7}), {}, 2, 0, f32s({0}), f32s({5})},
      {"delta of colours 10 and 5", 49, EOp::Delta, {10, 10, 10, 5, 10, 12}, {}, 2, 0, {9, 9, 9}, {251, 0, 2}},
      {"delta of equal rotations is the identity, conj(a) stays in the pair", 4, EOp::Delta,
       f32s({qa[0], qa[1], qa[2], qa[3], qa[0], qa[1], qa[2], qa[3]}), {}, 2, 0, f32s({9, 9, 9, 9}),
       f32s({0, 0, 0, 1}), f32s({-qa[0], -qa[1], -qa[2], qa[3], qa[0], qa[1], qa[2], qa[3]})},
  };
  for (const SValueCase& c : cases) {
    // Adds the case name to a failure, as all cases share the same few expectations.
    SCOPED_TRACE(c.name);
    const CTrackHandler* handler = getTrackHandlerMember(c.member);
    ASSERT_NE(handler, nullptr);
    // Stops before the call if the table and the handler disagree on the size. The handler writes
    // its value through a bare pointer, so a shorter buffer would be overrun.
    ASSERT_EQ(static_cast<int>(c.before.size()), handler->getValueSize());
    std::vector<u8> out = c.before;
    // A copy, because getDelta rewrites its pair in place and the table is const. The copy is also
    // what pairAfter is compared with.
    std::vector<u8> values = c.values;
    switch (c.op) {
      case EOp::Neutral:
        handler->getNeutralValue(out.data());
        break;
      case EOp::Blend:
        handler->blend(values.data(), c.weights.data(), c.count, out.data());
        break;
      case EOp::BlendAdditive:
        handler->blendAdditive(values.data(), c.weights.data(), c.count, out.data());
        break;
      case EOp::Subtract:
        handler->subtract(values.data(), c.count, out.data());
        break;
      case EOp::SubtractMasked:
        handler->subtractMasked(values.data(), c.count, c.modes, out.data());
        break;
      case EOp::Delta:
        // Takes no count: the buffer must hold exactly the pair, first value a, then b.
        handler->getDelta(values.data(), out.data());
        break;
    }
    // Handlers with component type 6 are compared as floats, with a tolerance; the others must
    // match byte for byte, so that a wrapped colour byte such as 251 is checked exactly.
    if (handler->getComponentType() == 6) {
      ASSERT_EQ(out.size() % 4, 0u);
      for (size_t i = 0; i < out.size(); i += 4) {
        // Copied out with memcpy because the buffers are plain bytes, which may not be read
        // through a float pointer.
        f32 got, want;
        std::memcpy(&got, &out[i], 4);
        std::memcpy(&want, &c.expected[i], 4);
        // The tolerance matters only for small results. Near 16785410 neighbouring floats are 2
        // apart, so there the check is exact and a sum rounded in float steps fails.
        EXPECT_NEAR(got, want, 1e-6f) << "component " << i / 4;
      }
    } else {
      EXPECT_EQ(out, c.expected);
    }
    // Runs for the rotation delta alone, the one case that lists a pair: its first rotation must
    // have become its conjugate and its second must be as before.
    if (!c.pairAfter.empty()) {
      EXPECT_EQ(values, c.pairAfter);
    }
  }
}

// The first rotation of the pair is the identity, so the product is the second one, (0.6, 0, 0,
// -0.8). Its w is negative, so all components change sign and give (-0.6, 0, 0, 0.8). Both
// quaternions stand for the same rotation.
TEST(TrackValues, DeltaOfRotationsMakesWPositive) {
  // a = identity, b = (0, 0, 0, -1): conj(a) * b has w -1, turned to +1.
  f32 pair[8] = {0, 0, 0, 1, 0.6f, 0, 0, -0.8f};
  f32 out[4];
  getTrackHandlerMember(0)->getDelta(pair, out);
  EXPECT_NEAR(out[0], -0.6f, 1e-6f);
  EXPECT_NEAR(out[3], 0.8f, 1e-6f);
}

// ---------------------------------------------------------------------------
// Hand-over.

TEST(TrackHandOver, RecordColourOfMember49) {
  const CTrackHandler& handler = *getTrackHandlerMember(49);
  // Forty bytes: 20 guard bytes, the colour as four floats at offset 20, and 4 more guard bytes.
  // The 0xAB fill makes a stray write visible at the end.
  u8 record[40];
  std::memset(record, 0xAB, sizeof(record));
  const f32 colour[4] = {0.5f, 1.0f, 0.999f, 1.0f};
  std::memcpy(record + 20, colour, sizeof(colour));
  u8 read[3];
  // Reading scales by 255 and cuts: 0.5 gives 127.5 and so 127, and 0.999 gives 254.745 and so
  // 254, where rounding would give 128 and 255. The value has three bytes, so the fourth float is
  // not part of it.
  handler.readTargetValue(record, read);
  EXPECT_EQ(read[0], 127);
  EXPECT_EQ(read[1], 255);
  EXPECT_EQ(read[2], 254);

  const u8 value[3] = {255, 128, 0};
  // Writing divides by 255, so 128 becomes 0.50196. Reading and writing are therefore not exact
  // inverses for every float.
  handler.applyValue(value, record, nullptr);
  f32 written[4];
  std::memcpy(written, record + 20, sizeof(written));
  EXPECT_FLOAT_EQ(written[0], 1.0f);
  EXPECT_NEAR(written[1], 0.50196f, 1e-5f);
  EXPECT_FLOAT_EQ(written[2], 0.0f);
  EXPECT_FLOAT_EQ(written[3], 1.0f);
  // The two loops cover what lies outside bytes 20 to 35, which are the four floats.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(record[i], 0xAB) << "byte " << i;
  for (int i = 36; i < 40; ++i) EXPECT_EQ(record[i], 0xAB) << "byte " << i;
}

TEST(TrackHandOver, RecordFloatsAndMemoryWriteOnlyTheirBytes) {
  // `at` is the offset of the field from the start of the target and `bytes` its size; everything
  // else in the buffer must stay as it was.
  struct SCase {
    int member;
    size_t at;
    size_t bytes;
  };
  for (const SCase c : {SCase{50, 36, 4}, SCase{51, 76, 4}, SCase{52, 84, 4}, SCase{53, 0, 12}, SCase{56, 0, 12},
                        SCase{58, 0, 20}, SCase{59, 0, 16}, SCase{63, 0, 16}}) {
    SCOPED_TRACE("member " + std::to_string(c.member));
    const CTrackHandler& handler = *getTrackHandlerMember(c.member);
    // Guard bytes around the target.
    u8 record[100];
    // The buffer must hold the 4 leading guard bytes plus the furthest field: member 52 ends at 4
    // + 84 + 4 = 92 of the 100 bytes.
    std::memset(record, 0xCD, sizeof(record));
    // Five floats serve the widest member, 58 with 20 bytes. Narrower members must take only the
    // leading ones.
    const f32 value[5] = {1.5f, -2.0f, 3.25f, 4.0f, 5.5f};
    // The target starts 4 bytes into the buffer, so that a write just before it also hits a guard
    // byte.
    handler.applyValue(value, record + 4, nullptr);
    for (size_t i = 0; i < sizeof(record); ++i) {
      const bool inside = i >= 4 + c.at && i < 4 + c.at + c.bytes;
      // Inside the field the byte must equal the matching byte of the value. For member 50 the
      // field covers record bytes 40 to 43, which map back to value bytes 0 to 3.
      const u8 expected = inside ? reinterpret_cast<const u8*>(value)[i - 4 - c.at] : 0xCD;
      EXPECT_EQ(record[i], expected) << "byte " << i;
    }
    f32 back[5] = {};
    handler.readTargetValue(record + 4, back);
    // Compares only the member's own bytes, bit for bit, since the floats are moved without any
    // conversion.
    EXPECT_EQ(std::memcmp(back, value, c.bytes), 0);
  }
}

TEST(TrackHandOver, CameraFields) {
  struct SCase {
    int member;
    // The getter that must show the written value, so that a handler writing to a neighbouring
    // field of the camera fails.
    f32 (scene::CCameraSceneNode::*getter)() const;
  };
  const SCase cases[] = {{44, &scene::CCameraSceneNode::getFOV},
                         {45, &scene::CCameraSceneNode::getOrthoHalfHeight},
                         {46, &scene::CCameraSceneNode::getNearValue},
                         {47, &scene::CCameraSceneNode::getFarValue}};
  for (const SCase& c : cases) {
    SCOPED_TRACE("member " + std::to_string(c.member));
    const scene::CCameraSceneNodePtr camera = new scene::CCameraSceneNode();
    // Exact in binary, so plain equality works after the round trip.
    const f32 value = 7.25f;
    getTrackHandlerMember(c.member)->applyValue(&value, camera.get(), nullptr);
    EXPECT_EQ(((*camera).*c.getter)(), value);
    // Every one of these four fields feeds the projection, so the write has to leave it marked for
    // rebuilding. Storing the number alone would not be enough.
    EXPECT_TRUE(camera->isProjectionDirty());
    f32 back = 0;
    getTrackHandlerMember(c.member)->readTargetValue(camera.get(), &back);
    EXPECT_EQ(back, value);
  }
}

TEST(TrackHandOver, SceneNodeTransformation) {
  const scene::ISceneNodePtr node = new scene::CEmptySceneNode();
  // Twelve different numbers across the three values, or at least different places for them, would
  // catch a mix-up of position and scale; the rotation is in X, Y, Z, W order.
  const f32 position[3] = {1, 2, 3};
  const f32 scale[3] = {4, 5, 6};
  const f32 rotation[4] = {0, 0.6f, 0, 0.8f};
  getTrackHandlerMember(12)->applyValue(position, node.get(), nullptr);
  getTrackHandlerMember(43)->applyValue(scale, node.get(), nullptr);
  getTrackHandlerMember(7)->applyValue(rotation, node.get(), nullptr);
  EXPECT_EQ(node->getPosition(), core::vector3df(1, 2, 3));
  EXPECT_EQ(node->getScale(), core::vector3df(4, 5, 6));
  EXPECT_EQ(node->getRotation().Y, 0.6f);
  EXPECT_EQ(node->getRotation().W, 0.8f);
  // Sized for the rotation; the two vectors fill only the first 12 bytes. The read-back goes
  // through members 20, 28 and 0 rather than the 12, 43 and 7 that wrote, so it also shows that
  // these members work on the same node fields.
  f32 back[4];
  getTrackHandlerMember(20)->readTargetValue(node.get(), back);
  EXPECT_EQ(std::memcmp(back, position, 12), 0);
  getTrackHandlerMember(28)->readTargetValue(node.get(), back);
  EXPECT_EQ(std::memcmp(back, scale, 12), 0);
  getTrackHandlerMember(0)->readTargetValue(node.get(), back);
  EXPECT_EQ(std::memcmp(back, rotation, 16), 0);
}

// A morph of empty meshes: only its weights matter here.
CMorphingMeshPtr WeightsOnlyMorph(const std::vector<f32>& weights) {
  // Target 0 is put in first with weight 1, so weights[i] ends up at target i + 1 and a list of
  // two weights makes three targets.
  std::vector<CMorphingMesh::STarget> targets{{new scene::CSimpleMesh, 1.0f}};
  for (f32 weight : weights) targets.push_back({new scene::CSimpleMesh, weight});
  return new CMorphingMesh(CColladaDatabase(CResFilePtr(), nullptr), "morph", std::move(targets), false);
}

// Blends handed straight to the target: floats of the morph weight, material
// and binding members.
TEST(TrackHandOver, FloatBlendsOfHandOverMembers) {
  const CMorphingMeshPtr mesh = WeightsOnlyMorph({0.0f, 0.0f});
  // The middle field is the index of the morph target, here the last of the three.
  const STrackTargetBinding binding{0, 2, 0};
  const f32 one = 3.0f;
  const f32 oneWeight = 0.25f;
  // With a single value the weight has no effect: the result is 3, not 3 * 0.25 = 0.75.
  getTrackHandlerMember(48)->blendAndApply(&one, &oneWeight, 1, mesh.get(), &binding);
  EXPECT_EQ(mesh->getWeight(2), 3.0f) << "one value ignores its weight";
  const f32 two[2] = {3.0f, 5.0f};
  const f32 weights[2] = {0.25f, 0.75f};
  // 3 * 0.25 + 5 * 0.75 = 4.5. The sum replaces the 3 left by the call before and is not added to
  // it.
  getTrackHandlerMember(48)->blendAdditiveAndApply(two, weights, 2, mesh.get(), &binding);
  EXPECT_EQ(mesh->getWeight(2), 4.5f);
  // The targets the binding does not name keep the weights they were built with.
  EXPECT_EQ(mesh->getWeight(1), 0.0f);
  EXPECT_EQ(mesh->getWeight(0), 1.0f);
}

TEST(TrackHandOver, MorphWeightTakesTheBindingIndex) {
  lanthorn::test::QuietAsserts quiet;
  const CMorphingMeshPtr mesh = WeightsOnlyMorph({0.25f, 0.5f});
  // Emptied first, so that the bits seen later come from the apply call and not from building the
  // mesh.
  mesh->clearDirtyBuffers();
  const f32 value = 0.75f;
  const STrackTargetBinding first{0, 1, 0};
  getTrackHandlerMember(48)->applyValue(&value, mesh.get(), &first);
  EXPECT_EQ(mesh->getWeight(1), 0.75f);
  EXPECT_EQ(mesh->getWeight(2), 0.5f);
  // One changed weight marks every buffer, since all bits of the mask are set.
  EXPECT_EQ(mesh->getDirtyBuffers(), ~0u);
  // An index past the targets changes nothing.
  mesh->clearDirtyBuffers();
  // The mesh has targets 0 to 2, so 3 is the first index past the end.
  const STrackTargetBinding outside{0, 3, 0};
  getTrackHandlerMember(48)->applyValue(&value, mesh.get(), &outside);
  // The mask was cleared just before, so 0 shows that the call stopped before marking anything.
  EXPECT_EQ(mesh->getDirtyBuffers(), 0u);
  EXPECT_EQ(mesh->getWeight(3), 0.0f);
}

// A node with a UID chosen by the test, since the bindings below name their nodes by UID.
class CUidNode : public scene::CEmptySceneNode {
 public:
  CUidNode(const char* uid, scene::ISceneNode* parent) : scene::CEmptySceneNode(0, parent), Uid(uid) {}
  const char* getUID() const override { return Uid.c_str(); }
  // Keeps its own copy of the text, so the pointer from getUID stays valid as long as the node
  // lives and Uid is not changed.
  std::string Uid;
};

TEST(TrackHandOver, NodeBindingAnchorValue) {
  using Bindings = scene::CNodeBindingsManager;
  // The bindings are static and shared by the whole process. Clearing them first removes what an
  // earlier test may have left, for instance when an ASSERT ended it before its own cleanup.
  Bindings::clearBindings();
  const scene::CSceneManagerPtr scene = new scene::CSceneManager();
  auto* node = new CUidNode("node", scene->getRootSceneNode());
  new CUidNode("a", scene->getRootSceneNode());
  new CUidNode("b", scene->getRootSceneNode());
  // The order of these calls gives the anchor indices: "a" becomes 0 and "b" becomes 1.
  Bindings::addBinding("node", "a", 0.0f, true);
  Bindings::addBinding("node", "b", 0.0f, true);
  Bindings::update();
  // Must hold before going on, as the calls below use anchor index 1.
  ASSERT_EQ(Bindings::getAnchorCount(node), 2u);
  // Taken right before the apply call, so the comparison at the end covers that call and the two
  // weight queries only.
  const s32 references = node->getReferenceCount();
  // The middle field is the anchor index here, so the value goes to "b" and the weight of "a"
  // stays 0.
  const STrackTargetBinding binding{0, 1, 0};
  const f32 value = 0.4f;
  getTrackHandlerMember(80)->applyValue(&value, node, &binding);
  EXPECT_EQ(Bindings::getBindWeight(node, 1), 0.4f);
  EXPECT_EQ(Bindings::getBindWeight(node, 0), 0.0f);
  EXPECT_EQ(node->getReferenceCount(), references) << "the call's reference is given back";
  Bindings::clearBindings();
}

// Material members hand values through the converting setter.
class TrackMaterialHandOver : public ::testing::Test {
 protected:
  // These values are used as parameter ids, so their order must match the parameter list in the
  // constructor. A new entry has to be added at the same place in both.
  enum : u16 { P_SCALE, P_UV, P_OFFSET, P_TINT, P_DIFFUSE };
  TrackMaterialHandOver() : driver(new video::CNullDriver(nullptr)) {
    renderer = video::test::defineRenderer(
        driver.get(), "track hand-over", nullptr, {{"only", 1, 60}},
        {{"scale", video::ESPT_CONSTANT, video::ESPVT_FLOAT, 1},
         {"uv", video::ESPT_CONSTANT, video::ESPVT_FLOAT_VECTOR_2, 1},
         {"offset", video::ESPT_CONSTANT, video::ESPVT_FLOAT_VECTOR_3, 1},
         {"tint", video::ESPT_COLOR, video::ESPVT_FLOAT_VECTOR_4, 1},
         {"diffuse", video::ESPT_DIFFUSE_COLOR, video::ESPVT_COLOR, 1}});
    material = video::CMaterial::allocate(renderer, "m");
  }
  // Members are destroyed in reverse order: the material goes first, then its renderer, and the
  // driver last.
  video::CNullDriverPtr driver;
  video::CMaterialRendererPtr renderer;
  video::CMaterialPtr material;
};

TEST_F(TrackMaterialHandOver, ValuesReachTheirParameter) {
  ASSERT_TRUE(material);
  // All four are exact in binary, so the checks below can use plain equality.
  const f32 floats[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  struct SCase {
    int member;
    u16 id;
    // Components the parameter does not have are expected as 0, because `got` starts out zeroed
    // and only the parameter's own components are filled in.
    core::vector4df expected;  // the parameter read as four floats
  };
  const SCase cases[] = {
      {64, P_SCALE, {0.25f, 0, 0, 0}},       {65, P_UV, {0.25f, 0.5f, 0, 0}},
      {66, P_UV, {0.25f, 0.5f, 0, 0}},       {67, P_UV, {0.25f, 0.5f, 0, 0}},
      {68, P_OFFSET, {0.25f, 0.5f, 0.75f, 0}}, {69, P_OFFSET, {0.25f, 0.5f, 0.75f, 0}},
      {70, P_TINT, {0.25f, 0.5f, 0.75f, 1}}, {74, P_TINT, {0.25f, 0.5f, 0.75f, 1}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE("member " + std::to_string(c.member));
    // For materials the last field of the binding carries the parameter id.
    const STrackTargetBinding binding{0, 0, c.id};
    // The 1 is the setter's answer that the parameter took the value.
    EXPECT_EQ(getTrackHandlerMember(c.member)->applyValue(floats, material.get(), &binding), 1);
    f32 got[4] = {};
    // The parameter is read back through a variable of its own type, so each id needs its own
    // branch; the default branch is the four-float tint.
    switch (c.id) {
      case P_SCALE:
        ASSERT_TRUE(material->getParameter(c.id, 0, got[0]));
        break;
      case P_UV: {
        core::vector2df v;
        ASSERT_TRUE(material->getParameter(c.id, 0, v));
        got[0] = v.X;
        got[1] = v.Y;
        break;
      }
      case P_OFFSET: {
        core::vector3df v;
        ASSERT_TRUE(material->getParameter(c.id, 0, v));
        got[0] = v.X;
        got[1] = v.Y;
        got[2] = v.Z;
        break;
      }
      default: {
        core::vector4df v;
        ASSERT_TRUE(material->getParameter(c.id, 0, v));
        got[0] = v.X;
        got[1] = v.Y;
        got[2] = v.Z;
        got[3] = v.W;
      }
    }
    EXPECT_EQ(got[0], c.expected.X);
    EXPECT_EQ(got[1], c.expected.Y);
    EXPECT_EQ(got[2], c.expected.Z);
    EXPECT_EQ(got[3], c.expected.W);
    // Reset for the next member.
    material->setParameterConverted(c.id, 0, core::vector4df(0, 0, 0, 0));
  }
}

TEST_F(TrackMaterialHandOver, ColoursInMemoryOrder) {
  struct SCase {
    int member;
    std::vector<u8> value;
    u32 expected;  // SColor's word: red in the low byte
  };
  // Bytes 10, 20, 30, 40 are hex 0A, 14, 1E, 28, which gives 0x281E140A with the first byte
  // lowest. Member 79 has only three bytes and the alpha is filled with 255: 255, 128, 0 gives
  // 0xFF0080FF.
  const SCase cases[] = {{57, {10, 20, 30, 40}, 0x281E140Au}, {75, {10, 20, 30, 40}, 0x281E140Au},
                         {78, {1, 2, 3, 4}, 0x04030201u},      {79, {255, 128, 0}, 0xFF0080FFu}};
  for (const SCase& c : cases) {
    SCOPED_TRACE("member " + std::to_string(c.member));
    const STrackTargetBinding binding{0, 0, P_DIFFUSE};
    EXPECT_EQ(getTrackHandlerMember(c.member)->applyValue(c.value.data(), material.get(), &binding), 1);
    video::SColor colour;
    ASSERT_TRUE(material->getParameter(P_DIFFUSE, 0, colour));
    EXPECT_EQ(colour.color, c.expected);
  }
}

TEST_F(TrackMaterialHandOver, MissingParameterAnswersFalseUnchanged) {
  // Gives the scale a known value, so that a rejected call which still wrote something is noticed.
  ASSERT_TRUE(material->setParameterConverted(P_SCALE, 0, 2.0f));
  const f32 floats[4] = {9, 9, 9, 9};
  const u8 bytes[4] = {9, 9, 9, 9};
  for (const int member : {64, 66, 70, 57, 79}) {
    SCOPED_TRACE("member " + std::to_string(member));
    // The renderer defines ids 0 to 4, so 40 names no parameter.
    const STrackTargetBinding missing{0, 0, 40};
    // Members 57 and 79 take colour bytes and the others floats, so each handler gets input of its
    // own type.
    const void* value = member == 57 || member == 79 ? static_cast<const void*>(bytes) : floats;
    EXPECT_EQ(getTrackHandlerMember(member)->applyValue(value, material.get(), &missing), 0);
  }
  f32 scale = 0;
  ASSERT_TRUE(material->getParameter(P_SCALE, 0, scale));
  EXPECT_EQ(scale, 2.0f);
  // A value type the parameter cannot take: a colour into a float.
  const STrackTargetBinding wrongType{0, 0, P_SCALE};
  // The id is valid this time and only the type does not fit. The call answers 0 and the scale
  // must still be 2.
  EXPECT_EQ(getTrackHandlerMember(57)->applyValue(bytes, material.get(), &wrongType), 0);
  ASSERT_TRUE(material->getParameter(P_SCALE, 0, scale));
  EXPECT_EQ(scale, 2.0f);
}

TEST_F(TrackMaterialHandOver, BlendAndApplyAnswersTheSetter) {
  const f32 two[2] = {3.0f, 5.0f};
  const f32 weights[2] = {0.25f, 0.75f};
  const STrackTargetBinding binding{0, 0, P_SCALE};
  // The blend gives 3 * 0.25 + 5 * 0.75 = 4.5 and the call passes on the setter's answer: 1 here,
  // and 0 below for an id the renderer does not have.
  EXPECT_EQ(getTrackHandlerMember(64)->blendAndApply(two, weights, 2, material.get(), &binding), 1);
  f32 scale = 0;
  ASSERT_TRUE(material->getParameter(P_SCALE, 0, scale));
  EXPECT_EQ(scale, 4.5f);
  const STrackTargetBinding missing{0, 0, 40};
  EXPECT_EQ(getTrackHandlerMember(64)->blendAndApply(two, weights, 2, material.get(), &missing), 0);
}

}  // namespace
}  // namespace orvane::test
