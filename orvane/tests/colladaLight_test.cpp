// Collada lights: the engine light read from the document's light record
// (kind, colours, intensity, type, shadow flag and the kind's parameters),
// the box and culling that follow the type, records whose parameter block is
// absent or leaves the document, the document kept loaded, and lights built
// by scene construction.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CColladaLightSceneNode.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/video/CNullDriver.h"

namespace orvane::test {
namespace {

using collada::CColladaDatabase;
using collada::CColladaLightSceneNode;
using video::SColorf;
namespace format = bdae::format;

// Values for a record's kind field, which is separate from its type field. The kind decides which
// parameters are read and which light colour each record colour becomes; the type field, when
// valid, sets the light's final type.
constexpr u32 kAmbient = 0, kPoint = 1, kSpot = 2, kDirectional = 3;

// Each test writes a small document to disk, has the factory build a node from it and compares the
// engine light with the record. Errors are counted from the captured log, so a test that builds
// several documents clears the log before each one.
class ColladaLightTest : public ColladaTest {
 protected:
  // Lights "light-0", "light-1", ... with the given records.
  std::string LightDocument(const std::string& name, const std::vector<bdae::LightDescription>& lights) {
    bdae::DocumentWriter doc;
    // Reserves one contiguous array for all the records; record i starts i * kLightSize into it
    // and gets the id "light-i", which is what Build looks up.
    const bdae::Place entries =
        doc.library(format::kRootLights, static_cast<u32>(lights.size()), format::kLightSize);
    for (u32 i = 0; i < lights.size(); ++i)
      bdae::Light(doc, entries.at(i * format::kLightSize), "light-" + std::to_string(i), lights[i]);
    return Write(name, doc.finish());
  }

  // The database is local and gone when this returns, so the node has to keep the document loaded
  // by itself. The result is null if the factory gave no node or one of another class, hence the
  // ASSERT_TRUE in the callers before they dereference it.
  boost::intrusive_ptr<CColladaLightSceneNode> Build(const std::string& path, const char* id = "light-0") {
    CColladaDatabase database(path.c_str());
    const collada::ISceneNodeHandle node =
        database.getFactory()->createLightSceneNode(database, database.findLight(id));
    return dynamic_cast<CColladaLightSceneNode*>(node.get());
  }

  // Error lines (containing `part`).
  int Errors(const std::string& part = "") const {
    int n = 0;
    // Adds 1 for each matching line, since the whole condition is a bool. With the default empty
    // `part`, find returns 0 for any text, so every error line counts.
    for (const auto& line : mLog.lines())
      n += line.level == ELL_ERROR && line.text.find(part) != std::string::npos;
    return n;
  }
};

// The three colours differ from one another, so a colour that lands in the wrong slot of the light
// fails the comparison. Flags start at 0, which means no shadows; tests that need the shadow bit
// set it afterwards.
bdae::LightDescription Record(u32 kind, u16 type, std::vector<float> parameters = {}) {
  bdae::LightDescription light;
  light.kind = kind;
  light.type = type;
  // Channels are bytes that the light holds as fractions of 255: 128 becomes 0.50196, and 51, 102,
  // 153 and 204 below become 0.2, 0.4, 0.6 and 0.8.
  light.colorA[0] = 255, light.colorA[1] = 128, light.colorA[2] = 0, light.colorA[3] = 255;
  light.colorB[0] = 51, light.colorB[1] = 102, light.colorB[2] = 153, light.colorB[3] = 204;
  light.colorC[0] = 0, light.colorC[1] = 255, light.colorC[2] = 0, light.colorC[3] = 0;
  light.intensity = 2.5f;
  light.flags = 0;
  light.parameters = std::move(parameters);
  return light;
}

// The tolerance absorbs the rounding in expected values such as 0.50196 for 128/255, yet is far
// below one byte step (about 0.0039), so a channel that is off by one still fails.
void ExpectColour(const SColorf& got, const SColorf& want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
  EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
  EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
  EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}

// Colour A becomes the diffuse colour, B the ambient and C the specular, except for an ambient
// light, where A is the ambient colour and the other two are black. An unknown kind logs one error
// and leaves colours and parameters at their defaults, but its intensity is still taken from the
// record.
TEST_F(ColladaLightTest, RecordsOfEveryKindBecomeTheirEngineLight) {
  const SColorf a(1.0f, 0.50196f, 0.0f, 1.0f);
  const SColorf b(0.2f, 0.4f, 0.6f, 0.8f);
  const SColorf c(0.0f, 1.0f, 0.0f, 0.0f);
  // Alpha is 0 as well, and ExpectColour compares it, so opaque black would not match.
  const SColorf black(0.0f, 0.0f, 0.0f, 0.0f);
  // Fields that a kind does not set are compared with a freshly constructed light rather than with
  // literals, so these cases keep holding if the engine's defaults change.
  const video::SLight defaults;
  // Order of a spot's block: three attenuation factors, inner cone, outer cone, falloff, aspect
  // ratio. A point light's block has just the first three.
  const std::vector<float> spotParameters = {0.5f, 0.25f, 0.125f, 10.0f, 30.0f, 3.0f, 1.5f};
  struct Case {
    const char* label;
    bdae::LightDescription record;
    u16 type;
    SColorf ambient, diffuse, specular;
    core::vector3df attenuation;
    f32 inner, outer, falloff, aspect;
    f32 intensity;
    int errors;
  } cases[] = {
      {"spot", Record(kSpot, video::ELT_SPOT, spotParameters), video::ELT_SPOT, b, a, c, {0.5f, 0.25f, 0.125f},
       10.0f, 30.0f, 3.0f, 1.5f, 2.5f, 0},
      {"point", Record(kPoint, video::ELT_POINT, {2.0f, 0.5f, 0.0625f}), video::ELT_POINT, b, a, c,
       {2.0f, 0.5f, 0.0625f}, defaults.InnerConeAngle, defaults.OuterConeAngle, defaults.Falloff,
       defaults.AspectRatio, 2.5f, 0},
      {"ambient", Record(kAmbient, video::ELT_AMBIENT), video::ELT_AMBIENT, a, black, black,
       defaults.Attenuation, defaults.InnerConeAngle, defaults.OuterConeAngle, defaults.Falloff,
       defaults.AspectRatio, 2.5f, 0},
      {"directional", Record(kDirectional, video::ELT_DIRECTIONAL), video::ELT_DIRECTIONAL, b, a, c,
       defaults.Attenuation, defaults.InnerConeAngle, defaults.OuterConeAngle, defaults.Falloff,
       defaults.AspectRatio, 2.5f, 0},
      {"unknown kind", Record(9, video::ELT_POINT, spotParameters), defaults.Type, defaults.AmbientColor,
       defaults.DiffuseColor, defaults.SpecularColor, defaults.Attenuation, defaults.InnerConeAngle,
       defaults.OuterConeAngle, defaults.Falloff, defaults.AspectRatio, 2.5f, 1},
  };
  // Numbers the files so that each case gets a document of its own.
  int n = 0;
  for (const Case& k : cases) {
    // Without this, the error of an earlier case would be counted again at the end of this one.
    mLog.clear();
    const auto node = Build(LightDocument("kind-" + std::to_string(n++) + ".bdae", {k.record}));
    ASSERT_TRUE(node) << k.label;
    const video::SLight& light = *node->getLight();
    EXPECT_EQ(light.Type, k.type) << k.label;
    ExpectColour(light.AmbientColor, k.ambient, std::string(k.label) + " ambient");
    ExpectColour(light.DiffuseColor, k.diffuse, std::string(k.label) + " diffuse");
    ExpectColour(light.SpecularColor, k.specular, std::string(k.label) + " specular");
    EXPECT_EQ(light.Attenuation, k.attenuation) << k.label;
    EXPECT_EQ(light.InnerConeAngle, k.inner) << k.label;
    EXPECT_EQ(light.OuterConeAngle, k.outer) << k.label;
    EXPECT_EQ(light.Falloff, k.falloff) << k.label;
    EXPECT_EQ(light.AspectRatio, k.aspect) << k.label;
    EXPECT_EQ(light.Intensity, k.intensity) << k.label;
    EXPECT_EQ(light.Radius, video::SLight::getDefaultRadius()) << k.label << ": the radius is not the record's";
    EXPECT_FALSE(light.castsShadows()) << k.label;
    EXPECT_STREQ(node->getUID(), "light-0") << k.label;
    EXPECT_EQ(node->getType(), 0x7468676Cu) << k.label;
    EXPECT_EQ(node->getID(), -1) << k.label;
    EXPECT_EQ(Errors(), k.errors) << k.label;
  }
}

// The box and the culling follow the light's type as the node's own setters
// give them: a cube of half extent radius² / 2 with box culling for point and
// spot lights, the origin without culling for directional ones.
TEST_F(ColladaLightTest, TheBoxAndCullingFollowTheRecordsType) {
  // The records carry no radius, so the box comes from the default one. The square is halved, not
  // the radius: a radius of 10 would give a half extent of 50.
  const f32 half = video::SLight::getDefaultRadius() * video::SLight::getDefaultRadius() / 2.0f;
  struct Case {
    const char* label;
    bdae::LightDescription record;
    core::aabbox3df box;
    // 1 is box culling, 0 is none.
    u32 culling;
  } cases[] = {
      {"point", Record(kPoint, video::ELT_POINT, {1, 0, 0}), {-half, -half, -half, half, half, half}, 1},
      {"spot", Record(kSpot, video::ELT_SPOT, {1, 0, 0, 5, 40, 2, 1}), {-half, -half, -half, half, half, half}, 1},
      {"directional", Record(kDirectional, video::ELT_DIRECTIONAL), core::aabbox3df(core::vector3df(0, 0, 0)), 0},
      // The type field names the type the box follows.
      {"spot kind, directional type", Record(kSpot, video::ELT_DIRECTIONAL, {1, 0, 0, 5, 40, 2, 1}),
       core::aabbox3df(core::vector3df(0, 0, 0)), 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const auto node = Build(LightDocument("box-" + std::to_string(n++) + ".bdae", {c.record}));
    ASSERT_TRUE(node) << c.label;
    EXPECT_EQ(node->getBoundingBox().MinCorner, c.box.MinCorner) << c.label;
    EXPECT_EQ(node->getBoundingBox().MaxCorner, c.box.MaxCorner) << c.label;
    EXPECT_EQ(node->getAutomaticCulling(), c.culling) << c.label;
  }
}

// The kind is point throughout, so a different type in the result can come only from the type
// field. A value that names no type is logged once and the point type stays; the flags are still
// read, as the case with type 4 and flag 1 shows. 0xFE has all bits but bit 0 set, so testing the
// flags for non-zero would wrongly turn shadows on.
TEST_F(ColladaLightTest, TheTypeFieldAndTheShadowBitReachTheLight) {
  struct Case {
    const char* label;
    u16 type;
    u8 flags;
    u16 expectedType;
    bool shadows;
    int errors;
  } cases[] = {
      {"type as the kind, shadows", video::ELT_POINT, 1, video::ELT_POINT, true, 0},
      {"spot type over a point kind", video::ELT_SPOT, 0, video::ELT_SPOT, false, 0},
      {"only bit 0 is the shadow bit", video::ELT_POINT, 0xFE, video::ELT_POINT, false, 0},
      {"no such type: the kind's stays", 4, 1, video::ELT_POINT, true, 1},
      {"no such type: the kind's stays", 0xFFFF, 0, video::ELT_POINT, false, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    mLog.clear();
    bdae::LightDescription record = Record(kPoint, c.type, {1, 0, 0});
    record.flags = c.flags;
    const auto node = Build(LightDocument("type-" + std::to_string(n++) + ".bdae", {record}));
    ASSERT_TRUE(node) << c.label;
    EXPECT_EQ(node->getLight()->Type, c.expectedType) << c.label;
    EXPECT_EQ(node->getLight()->castsShadows(), c.shadows) << c.label;
    EXPECT_EQ(Errors(), c.errors) << c.label;
  }
}

// The parameter block is the document's: one the record does not lead to
// inside its image leaves the kind's parameters at their defaults, logged.
TEST_F(ColladaLightTest, AParameterBlockOutsideTheDocumentKeepsTheDefaults) {
  const video::SLight defaults;
  struct Case {
    const char* label;
    u32 kind;
    // Signed, so a block can be sought on either side of the record. 0 means there is no block,
    // and it is logged like an offset that leaves the image.
    s32 offset;
  } cases[] = {
      {"point, offset 0", kPoint, 0},
      {"spot, offset 0", kSpot, 0},
      {"spot, far past the end", kSpot, 1 << 24},
      {"point, far before the start", kPoint, -(1 << 24)},
      // The library is the image's last block: a block from the record's
      // last field runs past the image's end.
      {"spot, running past the end", kSpot, -4},
  };
  int n = 0;
  for (const Case& c : cases) {
    mLog.clear();
    bdae::LightDescription record = Record(c.kind, c.kind == kSpot ? video::ELT_SPOT : video::ELT_POINT);
    // Written as it stands instead of an offset to a real block; the record was made without
    // parameters.
    record.rawParameterOffset = c.offset;
    const auto node = Build(LightDocument("outside-" + std::to_string(n++) + ".bdae", {record}));
    ASSERT_TRUE(node) << c.label;
    const video::SLight& light = *node->getLight();
    EXPECT_EQ(light.Attenuation, defaults.Attenuation) << c.label;
    EXPECT_EQ(light.InnerConeAngle, defaults.InnerConeAngle) << c.label;
    EXPECT_EQ(light.OuterConeAngle, defaults.OuterConeAngle) << c.label;
    EXPECT_EQ(light.Falloff, defaults.Falloff) << c.label;
    EXPECT_EQ(light.AspectRatio, defaults.AspectRatio) << c.label;
    // The rest of the record still counts.
    ExpectColour(light.DiffuseColor, SColorf(1.0f, 0.50196f, 0.0f, 1.0f), c.label);
    EXPECT_EQ(Errors(), 1) << c.label;
    // Together with the total of 1 above, this shows that the single error is the one carrying the
    // light's id.
    EXPECT_EQ(Errors("light-0"), 1) << c.label << ": the line names the light";
  }
}

// A record pointer from outside the image still yields a node, with a default light, an empty UID
// and one error. A null record yields no node at all.
TEST_F(ColladaLightTest, ARecordOutsideTheDocumentKeepsTheDefaultLight) {
  CColladaDatabase database(LightDocument("none.bdae", {Record(kPoint, 0, {1, 0, 0})}).c_str());
  // Lives on the stack, so it cannot lie within the loaded document; the bytes not listed are
  // zero.
  const u8 stray[64] = {2, 0, 0, 0};
  const collada::ISceneNodeHandle node = database.getFactory()->createLightSceneNode(database, stray);
  auto* light = dynamic_cast<CColladaLightSceneNode*>(node.get());
  ASSERT_NE(light, nullptr);
  EXPECT_STREQ(light->getUID(), "");
  EXPECT_EQ(light->getLight()->Type, video::ELT_POINT);
  EXPECT_EQ(light->getLight()->DiffuseColor, video::SLight().DiffuseColor);
  // Checked before the null call below, so nothing that call may log affects the count.
  EXPECT_EQ(Errors(), 1);
  EXPECT_FALSE(database.getFactory()->createLightSceneNode(database, nullptr));
}

TEST_F(ColladaLightTest, TheUIDIsTheRecordsIdUnderAnyParentAndTheDocumentStaysLoaded) {
  const std::string path =
      LightDocument("kept.bdae", {Record(kPoint, 0, {1, 0, 0}), Record(kSpot, 1, {3, 2, 1, 5, 25, 4, 2})});
  // Takes the second record, so a lookup that ignored the id and returned the first would fail
  // here.
  const auto node = Build(path, "light-1");
  ASSERT_TRUE(node);
  // The database that built it is gone; the node's copy holds the file.
  ASSERT_TRUE(node->getDatabase().getResFile());
  // Compares addresses: the node's record must lie in the same loaded image that its database
  // searches, not in a second load of the file.
  EXPECT_EQ(node->getRecord(), node->getDatabase().findLight("light-1"));
  EXPECT_STREQ(node->getUID(), "light-1");
  const scene::ISceneNodePtr parent = new scene::CEmptySceneNode;
  parent->setName("holder");
  parent->addChild(node.get());
  EXPECT_STREQ(node->getUID(), "light-1");
  // The lookup ignores case: "LIGHT-1" finds "light-1".
  EXPECT_EQ(parent->findNodeByUID("LIGHT-1"), node.get());
  EXPECT_EQ(node->getLight()->OuterConeAngle, 25.0f);
}

// Here the light is reached through a scene: the visual scene's node holds an instance whose URL
// "#lamp-light" leads to the record with the id "lamp-light", and the light becomes a child of
// that node.
TEST_F(ColladaLightTest, SceneConstructionBuildsTheLightOfAnInstance) {
  bdae::DocumentWriter doc;
  bdae::LightDescription spot = Record(kSpot, video::ELT_SPOT, {0.5f, 0.25f, 0.125f, 10.0f, 30.0f, 3.0f, 1.5f});
  spot.flags = 1;
  bdae::Light(doc, doc.library(format::kRootLights, 1, format::kLightSize), "lamp-light", spot);
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place node = doc.visualScene(scenes, "scene", 1);
  doc.node(node, "lamp", "Lamp");
  doc.instance(doc.instances(node, 1), bdae::kLight, bdae::LightInstance(doc, "#lamp-light", 0));
  bdae::SceneInstances(doc, {"#scene"});
  // Declared before the database and the root, so this reference is released after both of them.
  const video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  CColladaDatabase database(Write("scene.bdae", doc.finish()).c_str());
  const collada::CRootSceneNodePtr root = database.constructScene(driver.get());
  ASSERT_TRUE(root);
  const scene::ISceneNodePtr found = root->findNodeByType(scene::ESNT_LIGHT);
  auto* light = dynamic_cast<CColladaLightSceneNode*>(found.get());
  ASSERT_NE(light, nullptr);
  EXPECT_STREQ(light->getUID(), "lamp-light");
  EXPECT_STREQ(light->getParent()->getName(), "Lamp");
  // Must hold before front() is called, and shows that the light was registered once.
  ASSERT_EQ(root->getLights().size(), 1u);
  // The root's list holds the very node found in the tree, not a second light built from the same
  // record.
  EXPECT_EQ(root->getLights().front().get(), light);
  EXPECT_EQ(light->getLight()->Type, video::ELT_SPOT);
  ExpectColour(light->getLight()->DiffuseColor, SColorf(1.0f, 0.50196f, 0.0f, 1.0f), "diffuse");
  EXPECT_EQ(light->getLight()->InnerConeAngle, 10.0f);
  EXPECT_EQ(light->getLight()->Intensity, 2.5f);
  EXPECT_TRUE(light->getLight()->castsShadows());
  EXPECT_EQ(Errors(), 0);
}

}  // namespace
}  // namespace orvane::test
