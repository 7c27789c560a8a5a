// Animation target resolution: the address of the default value an animation
// channel drives, for every kind of target, in a document with a node, a
// camera, lights, a morph controller and a material with parameters.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"

namespace {

using namespace orvane;
using namespace orvane::test;
namespace format = lanthorn::test::bdae::format;
using bdae::Place;

// Each test writes the document afresh and opens its own database on it. Expected addresses are a
// record's address in the loaded image plus a byte offset, so a change to where WriteTargets puts
// a field must be repeated in the tests' tables.
class AnimationTargets : public ColladaTest {
 protected:
  // Where the document's records lie, for the expected addresses.
  struct SDocument {
    std::string path;
    Place node, camera, light, second, material;
  };

  SDocument WriteTargets() {
    bdae::DocumentWriter doc;
    bdae::ImageWriter& image = doc.image();
    SDocument out;
    out.node = doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize), "scene", 1);
    doc.node(out.node, "node-a");
    // The position becomes (1, 2, 3) at bytes 24, 28 and 32. The three floats differ, so reading
    // back index 2 as 3.0 proves the address is the start of the vector and not one of its later
    // components.
    for (u32 i = 0; i < 3; ++i) image.putF32(out.node.at(24 + 4 * i), static_cast<f32>(i + 1));

    out.camera = doc.library(format::kRootCameras, 1, format::kCameraSize);
    doc.idEntry(out.camera, "camera-a");
    // Field of view, near and far lie at bytes 12, 20 and 24, the offsets that kinds 15, 16 and 17
    // are expected to answer. Byte 16 is left unwritten.
    image.putF32(out.camera.at(12), 0.9f);
    image.putF32(out.camera.at(20), 0.5f);
    image.putF32(out.camera.at(24), 900.0f);

    const Place lights = doc.library(format::kRootLights, 2, format::kLightSize);
    out.light = lights;
    doc.idEntry(lights, "light-a");
    // The second light gets an id but no reference at its byte 60. Kind 23 on it must therefore
    // fail, while the same kind on "light-a" follows the reference to the second record.
    doc.idEntry(lights.at(format::kLightSize), "light-plain");
    out.second = image.block(32, 4);
    image.reference(lights.at(60), out.second);

    // A morph of three targets with its default weights.
    bdae::ChunkWriter morph(format::kMorphSize + 12);
    morph.put32(20, 3);
    // The weights follow directly on the morph's header, which is why the chunk is kMorphSize + 12
    // bytes long: three floats of four bytes. A change of the count at byte 20 has to change that
    // size and the loop below with it.
    morph.reference(32, format::kMorphSize);
    for (u32 i = 0; i < 3; ++i) morph.putF32(format::kMorphSize + 4 * i, 0.1f * static_cast<f32>(i + 1));
    // The morph's data goes into a chunk of its own, apart from the controller record. That is
    // what lets it be absent at first and be loaded and let go separately, as the last test
    // checks.
    const int morphChunk = image.chunk(morph, false);
    doc.controller(doc.library(format::kRootControllers, 1, format::kControllerSize), 1, "morph-a", "", morphChunk);

    // A material with two parameters, the second without a value.
    out.material = doc.library(format::kRootMaterials, 1, format::kMaterialSize);
    doc.material(out.material, "material-a", -1);
    // Two parameter records of 32 bytes each, with the name at the record's start and the value
    // array at byte 24. The second record starts at byte 32 of the block and gets a name only, so
    // the parameter is found but has no address to give.
    const Place params = image.block(2 * 32);
    image.array(out.material.at(32), 2, params);
    image.text(params, "shininess");
    const Place value = image.block(8, 4);
    image.putF32(value, 12.5f);
    image.array(params.at(24), 1, value);
    image.text(params.at(32), "empty");

    // Kind 2 on "node-a" is one of the position kinds, so resolving this channel's target record
    // must end at the node's byte 24.
    doc.channelRecords({{.id = "channel-a", .target = "node-a", .kind = 2}});
    out.path = Write("targets.bdae", doc.finish());
    return out;
  }

  // The records in the loaded image, found through the database's lookups.
  struct SRecords {
    const u8* node;
    const u8* camera;
    const u8* light;
    const u8* second;
  };
  static SRecords RecordsOf(const collada::CColladaDatabase& db) {
    // A lookup that finds nothing leaves a null here, and the second record is only followed from
    // a light that was found. Callers that use all four check them before adding offsets.
    SRecords out{db.findNode("node-a"), db.findCamera("camera-a"), db.findLight("light-a"), nullptr};
    out.second = out.light ? db.getView().reference(out.light + 60, 28) : nullptr;
    return out;
  }
};

// Copies the bytes instead of casting the pointer, so the address needs no float alignment. The
// index counts floats: index 2 reads bytes 8 to 11.
f32 FloatAt(const void* p, u32 index = 0) {
  f32 v;
  std::memcpy(&v, static_cast<const u8*>(p) + 4 * index, 4);
  return v;
}

TEST_F(AnimationTargets, EveryKindResolvesItsDefaultValue) {
  const SDocument doc = WriteTargets();
  collada::CColladaDatabase db(doc.path.c_str());
  ASSERT_TRUE(db.getResFile());
  const SRecords r = RecordsOf(db);
  ASSERT_TRUE(r.node && r.camera && r.light && r.second);
  AssertRecorder asserts;
  const u8 sub0 = 0, sub2 = 2, sub3 = 3;
  struct SCase {
    const char* name;
    const char* id;
    int kind;
    // What the sub-id points to depends on the kind: for a morph weight (18) a byte holding the
    // weight's index, for a material parameter (118) the parameter's name as text.
    const void* subId;
    bool result;
    const void* expected;  // the address written, null for none
  };
  const void* const none = nullptr;
  // Result and address are separate answers. Kind 124 and a parameter without a value succeed with
  // a null address, so a caller can't take null alone as failure. Sub-id 3 is the first index past
  // the morph's three weights.
  const std::vector<SCase> cases = {
      {"kind 0 never resolves", "node-a", 0, &sub0, false, none},
      {"position", "node-a", 3, &sub0, true, r.node + 24},
      {"rotation", "node-a", 6, &sub0, true, r.node + 36},
      {"scale", "node-a", 12, &sub0, true, r.node + 52},
      {"a missing node", "node-b", 11, &sub0, false, none},
      {"field of view", "camera-a", 15, &sub0, true, r.camera + 12},
      {"camera near", "camera-a", 16, &sub0, true, r.camera + 20},
      {"camera far", "camera-a", 17, &sub0, true, r.camera + 24},
      {"a missing camera", "camera-b", 14, &sub0, false, none},
      {"light field 19", "light-a", 19, &sub0, true, r.light + 20},
      {"light field 22", "light-a", 22, &sub0, true, r.light + 32},
      {"second light record 23", "light-a", 23, &sub0, true, r.second + 16},
      {"second light record 24", "light-a", 24, &sub0, true, r.second + 24},
      {"a light without a second record", "light-plain", 23, &sub0, false, none},
      {"visibility", "node-a", 28, &sub0, true, r.node + 64},
      {"the node exists", "node-a", 124, &sub0, true, none},
      {"the node does not exist", "node-b", 124, &sub0, false, none},
      {"a material parameter without a value", "material-a", 118, "empty", true, none},
      {"a material without the parameter", "material-a", 118, "gloss", false, none},
      {"a morph weight past the count", "morph-a", 18, &sub3, false, none},
      {"a missing morph", "morph-b", 18, &sub2, false, none},
      {"kind 29", "node-a", 29, &sub0, false, none},
      {"kind 117", "node-a", 117, &sub0, false, none},
      {"kind 119", "node-a", 119, &sub0, false, none},
      {"kind 123", "node-a", 123, &sub0, false, none},
      {"kind 125", "node-a", 125, &sub0, false, none},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const void* out = &c;  // anything but the answer
    EXPECT_EQ(db.resolveAnimationTarget(c.id, c.kind, &out, c.subId), c.result);
    // The pointer started out non-null, so a row that expects null also proves that the call
    // cleared it and did not just return.
    EXPECT_EQ(out, c.expected);
  }
  // The recorder has been listening since before the loop: the kinds refused in the table are
  // refused silently, unlike 25 to 27 in a later test. A material found without the asked
  // parameter must not be reported as a missing material either.
  EXPECT_TRUE(asserts.texts().empty());
  EXPECT_EQ(mLog.count("database " + doc.path + ": material \"material-a\" not found"), 0);

  // Values behind the addresses.
  const void* out = nullptr;
  ASSERT_TRUE(db.resolveAnimationTarget("node-a", 1, &out, &sub0));
  EXPECT_EQ(FloatAt(out, 2), 3.0f);
  ASSERT_TRUE(db.resolveAnimationTarget("camera-a", 17, &out, &sub0));
  EXPECT_EQ(FloatAt(out), 900.0f);
  ASSERT_TRUE(db.resolveAnimationTarget("material-a", 118, &out, "shininess"));
  EXPECT_EQ(FloatAt(out), 12.5f);
  ASSERT_TRUE(db.resolveAnimationTarget("morph-a", 18, &out, &sub2));
  EXPECT_FLOAT_EQ(FloatAt(out), 0.3f) << "sub-id 2 is the third weight";
}

TEST_F(AnimationTargets, TheMotionNodeWithoutANodeHasSharedDefaults) {
  const SDocument doc = WriteTargets();
  collada::CColladaDatabase db(doc.path.c_str());
  const u8 sub = 0;
  const void* position = nullptr;
  const void* again = nullptr;
  const void* rotation = nullptr;
  const void* scale = nullptr;
  // The document has no node of this name, yet each call succeeds. Kinds 3 and 1 both ask for the
  // position and must get the very same address, not just equal values.
  ASSERT_TRUE(db.resolveAnimationTarget("Orvane_MotionNode-node", 3, &position, &sub));
  ASSERT_TRUE(db.resolveAnimationTarget("Orvane_MotionNode-node", 1, &again, &sub));
  ASSERT_TRUE(db.resolveAnimationTarget("Orvane_MotionNode-node", 5, &rotation, &sub));
  ASSERT_TRUE(db.resolveAnimationTarget("Orvane_MotionNode-node", 10, &scale, &sub));
  EXPECT_EQ(position, again) << "one shared vector";
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(FloatAt(position, i), 0.0f);
  // The default rotation is the identity quaternion (0, 0, 0, 1), with its real part last.
  EXPECT_EQ(FloatAt(rotation, 3), 1.0f);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(FloatAt(rotation, i), 0.0f);
  // A clip without a scale track for the motion node keeps the scene's size.
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(FloatAt(scale, i), 1.0f);
  const void* other = &sub;
  // The defaults belong to that one name. Another missing node still fails and has its pointer
  // cleared.
  EXPECT_FALSE(db.resolveAnimationTarget("Another-node", 3, &other, &sub));
  EXPECT_EQ(other, nullptr);
}

TEST_F(AnimationTargets, UnsupportedKindsAssertAndAMissingMaterialIsLogged) {
  const SDocument doc = WriteTargets();
  collada::CColladaDatabase db(doc.path.c_str());
  const u8 sub = 0;
  for (const int kind : {25, 26, 27}) {
    // A new recorder for each kind makes the expected count exactly one per call; a shared one
    // would add up to three. The node exists, so the refusal can only come from the kind.
    AssertRecorder asserts;
    const void* out = &sub;
    EXPECT_FALSE(db.resolveAnimationTarget("node-a", kind, &out, &sub));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(asserts.texts().size(), 1u) << "kind " << kind;
  }
  const void* out = &sub;
  EXPECT_FALSE(db.resolveAnimationTarget("material-b", 118, &out, "shininess"));
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(mLog.count("database " + doc.path + ": material \"material-b\" not found", ELL_WARNING), 1);
}

TEST_F(AnimationTargets, AChannelTargetRecordResolvesLikeItsFields) {
  const SDocument doc = WriteTargets();
  collada::CColladaDatabase db(doc.path.c_str());
  const u8* channel = db.findAnimationChannel("channel-a");
  ASSERT_NE(channel, nullptr);
  const u8* target = db.getView().reference(channel + collada::SAnimationChannel::kTarget, 24);
  ASSERT_NE(target, nullptr);
  const void* out = nullptr;
  EXPECT_TRUE(db.resolveChannelTarget(target, &out));
  EXPECT_EQ(out, RecordsOf(db).node + 24);
}

// The address of a morph weight stays valid while the database that
// resolved it lives, also when nothing else holds the morph's data.
TEST_F(AnimationTargets, AResolvedMorphWeightKeepsItsDataLoaded) {
  const SDocument doc = WriteTargets();
  // Neither database preloads morphs.
  collada::CColladaDatabase keeper(doc.path.c_str(), 0, nullptr);
  const u8* controller = keeper.findController("morph-a");
  ASSERT_NE(controller, nullptr);
  const u8* record = keeper.getView().reference(controller + collada::SController::kData, 32);
  ASSERT_NE(record, nullptr);
  // The data must be absent at the start, or finding it later would not show that resolving the
  // weight loaded it.
  ASSERT_EQ(res::data(record), nullptr);
  const void* weight = nullptr;
  {
    auto db = std::make_unique<collada::CColladaDatabase>(keeper);
    const u8 sub = 1;
    ASSERT_TRUE(db->resolveAnimationTarget("morph-a", 18, &weight, &sub));
    EXPECT_NE(res::data(record), nullptr) << "the morph's data is still loaded";
    EXPECT_FLOAT_EQ(FloatAt(weight), 0.2f);
    // Resolving again takes no second handle.
    ASSERT_TRUE(db->resolveAnimationTarget("morph-a", 18, &weight, &sub));
    // Two calls for the same morph leave one reference. If each took its own, the count would be 2
    // here.
    EXPECT_EQ(res::referenceCount(record), 1);
  }
  EXPECT_EQ(res::referenceCount(record), 0) << "the database lets the morph go when it ends";
}

}  // namespace
