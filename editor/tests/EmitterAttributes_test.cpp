// The emitter's attribute set: the flat list it writes, what a list read
// back restores, and the reading rules for older and damaged lists.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "emitterDrawingFixture.h"
#include "materialRendererTestSupport.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/IAttributeExchangingObject.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/ITexture.h"

namespace emitter_attributes_test {

using AttributesPtr = boost::intrusive_ptr<orvane::io::CAttributes>;
using orvane::core::vector3df;

// Every test starts at this value, because the fixture constructor sets it and gtest builds a
// fresh fixture per test. The older reading rules are reached by setting a lower one, 0x00020014
// or 0x00020011, before deserializing.
constexpr int32_t kNewest = 0x00020015;
constexpr orvane::u8 kParameterBuiltin = 1;
constexpr const char* kParameterRenderer = "Attribute Test Parameters";

// Each list gets its own set. Attributes are kept in the order they are added, and the tests
// depend on that order as much as on the names.
AttributesPtr NewSet() { return AttributesPtr(new orvane::io::CAttributes()); }

// Name and text value of every attribute, in order.
std::vector<std::string> Listing(const orvane::io::CAttributes& set) {
  // Walks by position rather than by name because names repeat: each parameter, sound and force
  // field reuses the same ones. Two listings are equal only if order, names and text values all
  // agree, and a float is compared only as far as its text shows it.
  std::vector<std::string> lines;
  for (orvane::u32 i = 0; i < set.getAttributeCount(); ++i)
    lines.push_back(std::string(set.getAttributeName(static_cast<orvane::s32>(i))) + "=" +
                    set.getAttributeAsString(static_cast<orvane::s32>(i)));
  return lines;
}

// Common ground for the tests: a manager at a chosen version, a known renderer in a built-in slot,
// and helpers that build emitters and list heads. The driver and the scene come from the base
// fixture, which is destroyed after the members here, so the renderer and texture references are
// released first.
class EmitterAttributes : public lanthorn::test::CEmitterDrawingFixture {
 protected:
  EmitterAttributes() {
    // Tests for older lists call SetVersion again in their own body, which runs after this
    // constructor and so overrides the value.
    m_manager.SetVersion(kNewest);
    // A built-in renderer with a texture, an integer and a float parameter
    // and two techniques.
    namespace vt = orvane::video::test;
    // The order of both lists matters. "main" is technique 0 and "glow" is 1, the number the tests
    // expect back from the name. DiffuseMap, Count and Scale are written in this order, which
    // fixes the offsets used when a written list is checked.
    m_renderer =
        vt::defineRenderer(m_driver.get(), kParameterRenderer, nullptr, {{"main", 1, 951}, {"glow", 1, 952}},
                           {{"DiffuseMap", orvane::video::ESPT_TEXTURE, orvane::video::ESPVT_SAMPLER_2D},
                            {"Count", orvane::video::ESPT_CONSTANT, orvane::video::ESPVT_INT},
                            {"Scale", orvane::video::ESPT_CONSTANT, orvane::video::ESPVT_FLOAT}});
    // A constructor cannot use gtest's fatal assertions, so a failed definition only leaves
    // m_renderer null here. Tests that depend on the renderer check it with ASSERT_TRUE as their
    // first step.
    if (m_renderer)
      m_driver->getMaterialRendererManager()->setBuiltinMaterialRenderer(kParameterBuiltin, m_renderer);
  }

  // The emitter is attached to the scene root before it is returned. It already has a shape, which
  // the shapeless test relies on to show that reading removed it.
  cindel::CEmitterInstancePtr NewEmitter() {
    cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
    m_scene->getRootSceneNode()->addChild(emitter.get());
    return emitter;
  }
  // A new material on each call, with the fixture's renderer but no parameter values set yet. The
  // caller fills them in by parameter ID.
  orvane::video::CMaterialPtr ParameterMaterial() {
    return orvane::video::CMaterial::allocate(m_renderer, "parameters");
  }
  // The manager holds its textures only while someone else does: the fixture keeps them.
  orvane::video::ITexturePtr AddTexture(const char* name, orvane::u32 width, orvane::u32 height) {
    // The vector holds one reference until the fixture goes away, so a caller may ignore the
    // returned pointer, as the tests do apart from checking it for null.
    m_textures.push_back(m_driver->getTextureManager()->addTexture(width, height, name, 13, false));
    return m_textures.back();
  }
  // The head of a list: the material by built-in name, no parameters.
  AttributesPtr Head(const char* technique = "main") {
    // Tests append what they need from "Emitter" onward. With a ParametersCount of 0, no parameter
    // records may follow, so the next attribute is already the emitter part.
    AttributesPtr set = NewSet();
    set->addString("BDAE File", "");
    set->addString("MaterialType", kParameterRenderer);
    set->addString("MaterialTechnique", technique);
    set->addInt("ParametersCount", 0);
    set->addInt("CodedRTTParams", 0);
    return set;
  }

  CEffectsManagerCQE m_manager;
  orvane::video::CMaterialRendererPtr m_renderer;
  std::vector<orvane::video::ITexturePtr> m_textures;
};

// The list ends its parameters without an "Emitter" entry. Name, material, technique and parameter
// values must be taken over, while everything set on the emitter beforehand stays as it was.
TEST_F(EmitterAttributes, ListWithoutEmitterRestoresOnlyNodeMaterialTechniqueAndParameters) {
  ASSERT_TRUE(m_renderer);
  cindel::CEmitterInstancePtr emitter = NewEmitter();
  emitter->setMaxParticlesPerSecond(77);
  emitter->addSound({"kept", true, 3, 4, 5, -1});
  // Creating a field does not attach it. Only the spin below is passed to addForceField, which is
  // why the test ends with one force field and not two.
  emitter->createGravity(vector3df(0, 0, -1), 0.0f, 1.0f);
  emitter->addForceField(emitter->createSpin(1, 2, 0.0f, 1.0f));
  // The pointer is kept, not the kind, so replacing the shape with another of the same kind would
  // also fail the test.
  const cindel::IEmitterShape* shape = emitter->getShape();

  AttributesPtr set = NewSet();
  set->addString("Name", "restored");
  set->addString("BDAE File", "");
  set->addString("MaterialType", kParameterRenderer);
  set->addString("MaterialTechnique", "glow");
  // Two records follow, each made of ParameterName, ParameterType, ParameterValueType and Value.
  // The names are the same in both, so only position ties the 9 to Count and the 2.5 to Scale.
  set->addInt("ParametersCount", 2);
  set->addInt("CodedRTTParams", 0);
  set->addString("ParameterName", "Count");
  set->addInt("ParameterType", orvane::video::ESPT_CONSTANT);
  set->addInt("ParameterValueType", orvane::video::ESPVT_INT);
  set->addInt("Value", 9);
  set->addString("ParameterName", "Scale");
  set->addInt("ParameterType", orvane::video::ESPT_CONSTANT);
  set->addInt("ParameterValueType", orvane::video::ESPVT_FLOAT);
  set->addFloat("Value", 2.5f);
  // A bait value: it is a valid attribute name, but no "Emitter" entry comes before it. If it were
  // read, the limit would drop from 77 to 5.
  set->addInt("MaxParticlesPerSecond", 5);
  emitter->deserializeAttributes(set.get());

  EXPECT_STREQ(emitter->getName(), "restored");
  orvane::video::CMaterialPtr material = emitter->getMaterial(0);
  ASSERT_TRUE(material);
  EXPECT_EQ(material->getMaterialRenderer(), m_renderer);
  // "glow" is the second technique of the renderer, hence index 1. The default of 0 would not
  // prove that the name was looked up.
  EXPECT_EQ(emitter->getMaterialTechnique(), 1);
  // Both start at zero, so a parameter that was not restored shows up as 0 instead of 9 or 2.5.
  orvane::s32 count = 0;
  float scale = 0.0f;
  material->getParameter(material->getParameterID("Count"), 0, count);
  material->getParameter(material->getParameterID("Scale"), 0, scale);
  EXPECT_EQ(count, 9);
  EXPECT_EQ(scale, 2.5f);
  // Nothing after the parameters was read.
  EXPECT_EQ(emitter->getMaxParticlesPerSecond(), 77U);
  EXPECT_EQ(emitter->getShape(), shape);
  EXPECT_EQ(emitter->getSoundCount(), 1);
  EXPECT_EQ(emitter->getForceFields().size(), 1U);
}

// An "Emitter" entry that is present but empty differs from a missing one: the missing entry
// leaves the shape alone, as the test above shows, while the empty one clears it.
TEST_F(EmitterAttributes, ShapelessEmitterWritesNoShapeAndReadsBackShapeless) {
  cindel::CEmitterInstancePtr emitter = NewEmitter();
  emitter->setShape(nullptr);
  AttributesPtr set = NewSet();
  emitter->serializeAttributes(set.get());
  const orvane::s32 at = set->findAttribute("Emitter");
  ASSERT_GE(at, 0);
  // The engine's enumeration holds a position past its literals as the
  // empty value: no shape kind at all.
  EXPECT_EQ(set->getAttributeAsString(at), "");
  // The very next attribute is AttachedNode, so no shape values were written between the two.
  EXPECT_STREQ(set->getAttributeName(at + 1), "AttachedNode");

  cindel::CEmitterInstancePtr read = NewEmitter();
  // Without a shape to begin with, the null check after reading would pass even if nothing had
  // been read.
  ASSERT_NE(read->getShape(), nullptr);
  read->deserializeAttributes(set.get());
  EXPECT_EQ(read->getShape(), nullptr);
}

// One gravity field is written as two "ForceField" entries, the second being "None". Reading must
// treat that last entry as no field, so the count comes back as 1.
TEST_F(EmitterAttributes, TrailingNoneFieldCreatesNothing) {
  cindel::CEmitterInstancePtr emitter = NewEmitter();
  emitter->addForceField(emitter->createGravity(vector3df(0, 0, -2), 0.25f, 0.75f));
  AttributesPtr set = NewSet();
  orvane::io::SAttributeExchangeOptions options;
  // The same options go to both the write and the read, so the reader works under the flags the
  // list was written with.
  options.m_flags = 0x2;
  emitter->serializeAttributes(set.get(), &options);
  std::vector<std::string> fields;
  // Several attributes share this name, so the loop collects them all by position; a lookup by
  // name gives just one.
  for (orvane::u32 i = 0; i < set->getAttributeCount(); ++i)
    if (std::string(set->getAttributeName(static_cast<orvane::s32>(i))) == "ForceField")
      fields.push_back(set->getAttributeAsString(static_cast<orvane::s32>(i)));
  EXPECT_EQ(fields, (std::vector<std::string>{"Gravity", "None"}));

  cindel::CEmitterInstancePtr read = NewEmitter();
  read->deserializeAttributes(set.get(), &options);
  ASSERT_EQ(read->getForceFields().size(), 1U);
  EXPECT_EQ(read->getForceFields()[0]->getType(), cindel::EFF_GRAVITY);
}

// The list gives tiles and a length but leaves out HasTextureAnimation. Neither the emitter's
// earlier 4 by 2 and 900 nor the list's 4 by 3 and 700 may survive: the result is off, 1 by 1,
// length 1.
TEST_F(EmitterAttributes, WithoutTextureAnimationFlagTheAnimationIsOffOneByOneLengthOne) {
  cindel::CEmitterInstancePtr emitter = NewEmitter();
  emitter->setHasTextureAnimation(true);
  emitter->setTextureAnimationTiles(4, 2);
  emitter->setTextureAnimationLength(900);
  AttributesPtr set = Head();
  set->addEnum("Emitter", "Point", nullptr);
  set->addInt("TextureAnimationHorizontalTiles", 4);
  set->addInt("TextureAnimationVerticalTiles", 3);
  set->addInt("TextureAnimationLength", 700);
  emitter->deserializeAttributes(set.get());
  EXPECT_FALSE(emitter->getHasTextureAnimation());
  EXPECT_EQ(emitter->getTextureAnimationHorizontalTiles(), 1);
  EXPECT_EQ(emitter->getTextureAnimationVerticalTiles(), 1);
  EXPECT_EQ(emitter->getTextureAnimationLength(), 1);
}

// With animation on at this version, set 0 comes from the tile grid and not from the listed
// coordinates. For 4 by 2 tiles the first tile is 1/4 wide and 1/2 high, giving left X 0, left Y
// 0.5, right X 0.25 and right Y 0.
TEST_F(EmitterAttributes, AnimatedSetBeforeAtlasValuesReadsTheFirstTileAndKeepsTheRegion) {
  m_manager.SetVersion(0x00020014);
  cindel::CEmitterInstancePtr emitter = NewEmitter();
  emitter->setAnimationRegion(0, orvane::core::rectf(0.125f, 0.25f, 0.625f, 0.75f));
  // Taken from the getter after setting, because the region is set as a rectangle but read as six
  // floats. The later comparison is exact, since the values must be untouched rather than
  // recomputed.
  float regionBefore[6] = {};
  emitter->getAnimationRegion(0, regionBefore);
  AttributesPtr set = Head();
  set->addEnum("Emitter", "Point", nullptr);
  set->addBool("HasTextureAnimation", true);
  set->addInt("TextureAnimationHorizontalTiles", 4);
  set->addInt("TextureAnimationVerticalTiles", 2);
  set->addInt("TextureAnimationLength", 500);
  set->addInt("TextureCoordinatesSets", 1);
  // Six values for the one set, without the six names ending in AR that the sixteen-set test also
  // supplies. The 0.9 matches none of the expected results, so using it by mistake would be
  // noticed.
  const char* names[] = {"UVLeftX", "UVLeftY", "UVRightX", "UVRightY", "UVV3X", "UVV3Y"};
  for (const char* name : names) set->addFloat(name, 0.9f);
  emitter->deserializeAttributes(set.get());

  float uv[6] = {};
  emitter->getUVSet(0, uv);
  EXPECT_FLOAT_EQ(uv[0], 0.0f);
  EXPECT_FLOAT_EQ(uv[1], 1.0f / 2.0f);
  EXPECT_FLOAT_EQ(uv[2], 1.0f / 4.0f);
  EXPECT_FLOAT_EQ(uv[3], 0.0f);
  float regionAfter[6] = {};
  emitter->getAnimationRegion(0, regionAfter);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(regionAfter[k], regionBefore[k]) << k;
}

// One pixel case. The label becomes part of the gtest name, so it must be unique and hold only
// letters, digits and underscores.
struct SPixelCase {
  const char* label;
  bool withTexture;
  float expectedLeftX;
};

class EmitterPixelUVs : public EmitterAttributes, public ::testing::WithParamInterface<SPixelCase> {};

// The six EditorUV values are in pixels and must come out as fractions. A left X of 512 gives 512
// / 1024 = 0.5 with the texture, and 512 / 2048 = 0.25 when no texture is named, so 2048 is the
// width assumed then.
TEST_P(EmitterPixelUVs, OlderPixelFormIsDividedByTheTextureSize) {
  ASSERT_TRUE(m_renderer);
  m_manager.SetVersion(0x00020011);
  // The texture is added in both cases. What differs is whether the DiffuseMap parameter names it,
  // so the size must come from the material and not from whatever is loaded.
  ASSERT_TRUE(AddTexture("pixels.tga", 1024, 512));
  cindel::CEmitterInstancePtr emitter = NewEmitter();
  // Built by hand instead of with Head(), because it needs a texture parameter and carries no
  // MaterialTechnique entry.
  AttributesPtr set = NewSet();
  set->addString("BDAE File", "");
  set->addString("MaterialType", kParameterRenderer);
  set->addInt("ParametersCount", 1);
  set->addInt("CodedRTTParams", 0);
  set->addString("ParameterName", "DiffuseMap");
  set->addInt("ParameterType", orvane::video::ESPT_TEXTURE);
  set->addInt("ParameterValueType", orvane::video::ESPVT_SAMPLER_2D);
  set->addString("Value", GetParam().withTexture ? "pixels.tga" : "");
  set->addEnum("Emitter", "Point", nullptr);
  const char* names[] = {"EditorUVLeftX",  "EditorUVLeftY", "EditorUVRightX",
                         "EditorUVRightY", "EditorUVV3X",   "EditorUVV3Y"};
  for (const char* name : names) set->addFloat(name, 512.0f);
  emitter->deserializeAttributes(set.get());
  float uv[6] = {};
  emitter->getUVSet(0, uv);
  EXPECT_FLOAT_EQ(uv[0], GetParam().expectedLeftX);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmitterPixelUVs,
                         ::testing::Values(SPixelCase{"texture1024", true, 0.5f},
                                           SPixelCase{"noTexture", false, 512.0f / 2048.0f}),
                         [](const ::testing::TestParamInfo<SPixelCase>& info) { return info.param.label; });

// The list marks a render target through CodedRTTParams and leaves the texture name empty. Writing
// the emitter again must give "Post_RTT_0" in place of that empty name.
TEST_F(EmitterAttributes, RenderTargetParameterWithoutTextureIsWrittenAsPostRtt) {
  ASSERT_TRUE(m_renderer);
  cindel::CEmitterInstancePtr emitter = NewEmitter();
  AttributesPtr set = NewSet();
  set->addString("BDAE File", "");
  set->addString("MaterialType", kParameterRenderer);
  set->addString("MaterialTechnique", "main");
  set->addInt("ParametersCount", 1);
  set->addInt("CodedRTTParams", 1);
  set->addString("ParameterName", "DiffuseMap");
  set->addInt("ParameterType", orvane::video::ESPT_TEXTURE);
  set->addInt("ParameterValueType", orvane::video::ESPVT_SAMPLER_2D);
  set->addString("Value", "");
  emitter->deserializeAttributes(set.get());

  // All three parameters are expected here, although the list read above named only one. Each
  // takes four attributes, so from the first ParameterName the value of DiffuseMap is at +3 and
  // that of Count at +7.
  AttributesPtr written = NewSet();
  emitter->serializeAttributes(written.get());
  const orvane::s32 at = written->findAttribute("ParameterName");
  ASSERT_GE(at, 0);
  EXPECT_EQ(written->getAttributeAsString(at), "DiffuseMap");
  EXPECT_EQ(written->getAttributeAsString(at + 3), "Post_RTT_0");
  // The other parameters hold no render target: an int 0, a float 0.
  EXPECT_EQ(written->getAttributeAsString(at + 7), "0");
}

// Reading does not clear the sound list first. One sound there plus two in the list makes three,
// with the old one still at index 0, so reading the same list twice into one emitter would double
// its sounds.
TEST_F(EmitterAttributes, SoundsAreAppendedToTheOnesThere) {
  cindel::CEmitterInstancePtr emitter = NewEmitter();
  emitter->addSound({"old", false, 1, 2, 3, -1});
  AttributesPtr set = Head();
  set->addEnum("Emitter", "Point", nullptr);
  set->addInt("Sounds", 2);
  // Each sound is five attributes under repeated names. The checks below look at the last sound,
  // which comes out right only if the first used up exactly its own five.
  for (const char* name : {"first", "second"}) {
    set->addString("Sound", name);
    set->addInt("Radius", 20);
    set->addInt("FadeIn", 30);
    set->addInt("FadeOut", 40);
    set->addBool("Loopable", true);
  }
  emitter->deserializeAttributes(set.get());
  ASSERT_EQ(emitter->getSoundCount(), 3);
  EXPECT_EQ(emitter->getSoundName(0), "old");
  EXPECT_EQ(emitter->getSoundName(1), "first");
  EXPECT_EQ(emitter->getSoundName(2), "second");
  EXPECT_EQ(emitter->getSoundRadius(2), 20);
  EXPECT_EQ(emitter->getSoundFadeIn(2), 30);
  EXPECT_EQ(emitter->getSoundFadeOut(2), 40);
  EXPECT_TRUE(emitter->getSoundLoopable(2));
}

// The stated count is 20 and all 20 sets are present, yet 16 is the most an emitter takes over.
// The surplus sets must not raise the count or disturb set 15, the last one kept.
TEST_F(EmitterAttributes, MoreThanSixteenSetsReadsSixteen) {
  cindel::CEmitterInstancePtr emitter = NewEmitter();
  AttributesPtr set = Head();
  set->addEnum("Emitter", "Point", nullptr);
  set->addInt("TextureCoordinatesSets", 20);
  // Each set gets its own value, i / 32, which a float holds exactly. Set 15 must read 15 / 32 =
  // 0.46875; any other value means that sets were shifted or overwritten.
  for (int i = 0; i < 20; ++i) {
    const char* names[] = {"UVLeftX",   "UVLeftY",   "UVRightX",   "UVRightY",   "UVV3X",   "UVV3Y",
                           "UVLeftXAR", "UVLeftYAR", "UVRightXAR", "UVRightYAR", "UVV3XAR", "UVV3YAR"};
    for (const char* name : names) set->addFloat(name, static_cast<float>(i) / 32.0f);
  }
  emitter->deserializeAttributes(set.get());
  EXPECT_EQ(emitter->getTextureCoordinatesSets(), 16);
  float uv[6] = {};
  emitter->getUVSet(15, uv);
  EXPECT_FLOAT_EQ(uv[0], 15.0f / 32.0f);
}

// With neither the UV nor the EditorUV names in the list, the coordinates are not reset to a
// default. The six values are all different, so a swapped pair would be caught too.
TEST_F(EmitterAttributes, SetWithNeitherTextureCoordinateFormKeepsItsValues) {
  cindel::CEmitterInstancePtr emitter = NewEmitter();
  emitter->setUVSet(0, 0.1f, 0.9f, 0.8f, 0.2f, 0.3f, 0.4f);
  AttributesPtr set = Head();
  set->addEnum("Emitter", "Point", nullptr);
  emitter->deserializeAttributes(set.get());
  float uv[6] = {};
  emitter->getUVSet(0, uv);
  const float expected[6] = {0.1f, 0.9f, 0.8f, 0.2f, 0.3f, 0.4f};
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(uv[k], expected[k]) << k;
}

// Names with multi-byte characters must pass through a write and a read byte for byte, both for
// the node and for a sound.
TEST_F(EmitterAttributes, NamesTravelAsUtf8) {
  cindel::CEmitterInstancePtr emitter = NewEmitter();
  const std::string name = "\xC3\x89tincelle \xE2\x98\x85";
  emitter->setName(name.c_str());
  // The literal is split because a hex escape takes in every hex digit that follows. Joined up,
  // the "c" of "cho" would become part of the escape after \xA9.
  emitter->addSound(
      {"\xC3\xA9"
       "cho",
       false, 1, 2, 3, -1});
  AttributesPtr set = NewSet();
  emitter->serializeAttributes(set.get());
  cindel::CEmitterInstancePtr read = NewEmitter();
  read->deserializeAttributes(set.get());
  EXPECT_EQ(std::string(read->getName()), name);
  ASSERT_EQ(read->getSoundCount(), 1);
  EXPECT_EQ(read->getSoundName(0),
            "\xC3\xA9"
            "cho");
}

// The parameter is the shape kind as an int, so it can be compared directly with what getType()
// returns after reading.
class EmitterRoundTrip : public EmitterAttributes, public ::testing::WithParamInterface<int> {};

// Writes a fully configured emitter, reads it into a fresh one and writes that again. Comparing
// the two lists covers every written attribute without a check for each, so a value that is
// written but not read back shows as a difference, unless it equals the default.
TEST_P(EmitterRoundTrip, EveryShapeFieldTrackAndSoundComesBack) {
  ASSERT_TRUE(m_renderer);
  ASSERT_TRUE(AddTexture("diffuse.tga", 64, 64));
  // The lookup by name is dereferenced further down to set the parameter, so a miss has to stop
  // the test here.
  ASSERT_TRUE(m_driver->getTextureManager()->getTexture("diffuse.tga"));
  cindel::CEmitterInstancePtr emitter = NewEmitter();
  const vector3df centre(1, 2, 3);
  // The default branch serves the cylinder, the only remaining kind among the instantiated values.
  // A new kind added there needs its own case, or it would be built as a cylinder and fail the
  // type check.
  switch (GetParam()) {
    case cindel::EST_POINT:
      emitter->setShape(new cindel::CEmitter_Point(centre));
      break;
    case cindel::EST_BOX:
      emitter->setShape(new cindel::CEmitter_Box(orvane::core::aabbox3df(vector3df(-1, -2, -3), centre)));
      break;
    case cindel::EST_SPHERE:
      emitter->setShape(new cindel::CEmitter_Sphere(centre));
      break;
    case cindel::EST_DISC:
      emitter->setShape(new cindel::CEmitter_Disc(centre));
      break;
    default:
      emitter->setShape(new cindel::CEmitter_Cylinder(centre));
      break;
  }
  // The values differ from zero so that a lost parameter is visible. The texture is later written
  // by name and found again through the texture manager, which is why it must stay alive until the
  // read.
  orvane::video::CMaterialPtr material = ParameterMaterial();
  material->setParameter(material->getParameterID("DiffuseMap"), 0,
                         m_driver->getTextureManager()->getTexture("diffuse.tga").get());
  material->setParameter(material->getParameterID("Count"), 0, static_cast<orvane::s32>(6));
  material->setParameter(material->getParameterID("Scale"), 0, 0.75f);
  emitter->setMaterial(material);
  emitter->setMaterialTechnique(1);
  emitter->setGlobalParticles(false);
  emitter->setDirection(vector3df(0.5f, -1.0f, 2.0f));
  emitter->setMinParticlesPerSecond(3);
  emitter->setMaxParticlesPerSecond(40);
  emitter->setSysMinLifeTime(1000);
  emitter->setSysMaxLifeTime(3000);
  emitter->setMaxAngleDegXY(15);
  emitter->setMaxAngleDegXZ(25);
  emitter->ParticlesType = 4;
  emitter->setAxisAlignment(2);
  emitter->setParticleWidth(1.5f);
  emitter->setInitialRotationZ(30.0f);
  emitter->setMinStartColor(orvane::video::SColor(10, 20, 30, 40));
  emitter->setHasTextureAnimation(true);
  emitter->setTextureAnimationTiles(4, 2);
  emitter->setTextureAnimationLength(640);
  // Two sets are used because animation affects how the first one is written, while the second
  // goes through without that special case.
  emitter->setTextureCoordinatesSets(2);
  emitter->setDirectionalRotation(false);
  emitter->setRenderingLayer(3, false);
  emitter->addSound({"wind", true, 12, 100, 200, -1});
  emitter->addSound({"hum", false, 8, 0, 50, -1});
  emitter->createColorAnim();
  emitter->createSizeAnim();
  emitter->setAnchorBottomMiddle(true);
  emitter->createDirAnim();
  // The order of these four is part of the test: attraction, gravity, rotation and spin have the
  // types 1 to 4, which the loop after reading checks as i + 1.
  emitter->addForceField(emitter->createAttraction(vector3df(1, 1, 1), 2.0f, false, true, false, true));
  emitter->addForceField(emitter->createGravity(vector3df(0, 0, -2), 0.25f, 0.75f));
  emitter->addForceField(emitter->createRotation(vector3df(1, 2, 3), vector3df(4, 5, 6), centre, 0.0f, 1.0f));
  emitter->addForceField(emitter->createSpin(10, 20, 0.5f, 1.0f));

  AttributesPtr first = NewSet();
  emitter->serializeAttributes(first.get());
  EXPECT_EQ(first->getAttributeAsString("MaterialTechnique"), "glow");
  const orvane::s32 parameters = first->findAttribute("ParameterName");
  ASSERT_GE(parameters, 0);
  EXPECT_EQ(first->getAttributeAsString(parameters + 3), "diffuse.tga");
  // Texture animation on: the first set is written as the sheet's first cell.
  EXPECT_FLOAT_EQ(first->getAttributeAsFloat("UVLeftY"), 0.5f);
  EXPECT_FLOAT_EQ(first->getAttributeAsFloat("UVRightX"), 0.25f);
  EXPECT_TRUE(first->getAttributeAsBool("Animations"));
  EXPECT_TRUE(first->getAttributeAsBool("ForceFields"));

  // A fresh emitter, so whatever matches afterwards came from the list or from a default, not from
  // the settings made above.
  cindel::CEmitterInstancePtr read = NewEmitter();
  read->deserializeAttributes(first.get());
  ASSERT_NE(read->getShape(), nullptr);
  EXPECT_EQ(read->getShape()->getType(), GetParam());
  ASSERT_EQ(read->getForceFields().size(), 4U);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(read->getForceFields()[i]->getType(), i + 1);
  EXPECT_NE(read->getColorAnim(), nullptr);
  EXPECT_NE(read->getSizeAnim(), nullptr);
  EXPECT_NE(read->getDirAnim(), nullptr);
  EXPECT_TRUE(read->getAnchorBottomMiddle());
  EXPECT_EQ(read->getSoundCount(), 2);
  EXPECT_EQ(read->getMaterialTechnique(), 1);
  EXPECT_EQ(read->getRenderingLayer(), 3);

  AttributesPtr second = NewSet();
  read->serializeAttributes(second.get());
  const std::vector<std::string> before = Listing(*first);
  const std::vector<std::string> after = Listing(*second);
  // Not a fatal check, so a wrong length still lets the loop report the first attribute that
  // differs. The loop stops at the shorter list and cannot run past either end.
  EXPECT_EQ(after.size(), before.size());
  for (size_t i = 0; i < std::min(before.size(), after.size()); ++i)
    EXPECT_EQ(after[i], before[i]) << "attribute " << i;
}

// Runs the whole round trip once per shape kind, five times in all. The enumerators convert to the
// int parameter of the fixture.
INSTANTIATE_TEST_SUITE_P(Shapes, EmitterRoundTrip,
                         ::testing::Values(cindel::EST_POINT, cindel::EST_BOX, cindel::EST_SPHERE,
                                           cindel::EST_DISC, cindel::EST_CYLINDER));

}  // namespace emitter_attributes_test
