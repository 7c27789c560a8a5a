// The driver's 2D drawer on a recording driver: the material each call picks,
// the quad it hands to the driver, its materials made once, the reset that
// lets go of the textures, and the drawer that keeps its driver alive no
// longer than the driver's users.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "materialRendererTestSupport.h"
#include "orvane/video/C2DDrawer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "videoDriverTestSupport.h"

namespace two_d_drawer_test {

using namespace orvane;
using namespace orvane::video;
using namespace orvane::video::test;

// One quad the drawer handed over, with the material current then.
struct SQuad {
  core::rect<s32> Destination, Source;
  u32 Colors[4];
  bool HasClip;
  core::rect<s32> Clip;
  // Only a pointer, so later calls can still change this material. That is why the technique and
  // texture are stored separately, as they were at the time of the quad.
  CMaterialPtr Material;
  u8 BaseTechnique;
  ITexturePtr Texture;
  s32 Mode2D;
};

// Keeps each quad and flush for the tests to inspect, and can report its own destruction.
class CQuadDriver : public CRecordingDriver {
 public:
  void draw2DImageQuad(const core::rect<s32>& destination, const core::rect<s32>& source,
                       const SColor (&colors)[4], const core::rect<s32>* clip) override {
    SQuad quad{destination,
               source,
               {colors[0].color, colors[1].color, colors[2].color, colors[3].color},
               clip != nullptr,
               clip ? *clip : core::rect<s32>(),
               nullptr,
               0,
               nullptr,
               getMode2D()};
    // While a batch key is set, the quad's material is the batch's source material; otherwise it
    // is the driver's current one.
    quad.Material = getBatchKey() ? getBatchSourceMaterial() : getCurrentMaterial();
    if (quad.Material) {
      quad.BaseTechnique = quad.Material->getBaseTechnique();
      const s32 id = C2DDrawer::findTextureParameter(*quad.Material);
      // A negative id means that the material has no texture parameter, and the recorded texture
      // stays null.
      if (id >= 0) quad.Material->getParameter(static_cast<u16>(id), 0, quad.Texture);
    }
    Quads.push_back(quad);
  }
  u32 flush(u32 what) override {
    // Noted first and then passed on, so the base driver still does its own flush.
    Flushes.push_back(what);
    return CRecordingDriver::flush(what);
  }
  ~CQuadDriver() override {
    if (DestroyedFlag) *DestroyedFlag = true;
  }
  using IVideoDriver::setFlags;
  // Set by a test that wants to see the destructor run. The bool it points to must outlive the
  // driver.
  bool* DestroyedFlag = nullptr;
  std::vector<SQuad> Quads;
  std::vector<u32> Flushes;
};

// Stand-ins for the three built-in renderers the drawer uses, each with a
// texture parameter (but the untextured one) and a second technique for
// split textures.
class TwoDDrawer : public ::testing::Test {
 protected:
  TwoDDrawer() : driver(new CQuadDriver()) {
    addFallbackShader(driver.get());
    // Index 0 is the plain technique and index 1 the one for split textures, which is what
    // BaseTechnique is compared with. The shader ids are replaced for each renderer below.
    const std::vector<STechniqueSpec> techniques = {{"plain", 1, 200}, {"split", 1, 201}};
    const std::vector<SParameterSpec> texture = {{"texture0", ESPT_TEXTURE, ESPVT_SAMPLER_2D}};
    CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
    // Defines a renderer under its built-in name and registers its id with the manager. Each gets
    // two shader ids of its own: 210 makes 210 and 211.
    const auto builtIn = [&](E_BUILTIN_MATERIAL_RENDERER id, const std::vector<SParameterSpec>& parameters,
                             u16 firstShader) {
      std::vector<STechniqueSpec> spec = techniques;
      spec[0].FirstShaderId = firstShader;
      spec[1].FirstShaderId = static_cast<u16>(firstShader + 1);
      const CMaterialRendererPtr renderer =
          defineRenderer(driver.get(), getBuiltinMaterialRendererName(id), nullptr, spec, parameters);
      // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
      // lambda that returns one.
      EXPECT_TRUE(renderer);
      if (renderer) manager.setBuiltinMaterialRendererID(id, renderer->getID());
      return renderer;
    };
    untextured = builtIn(EBMR_UNLIT_NON_TEXTURED_BLEND_NO_DEPTH, {}, 200);
    alpha = builtIn(EBMR_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING_NO_DEPTH, texture, 210);
    textured = builtIn(EBMR_UNLIT_TEXTURED_BLEND_NO_DEPTH, texture, 220);
    image = makeTexture("image", 0);
    split = makeTexture("split", 1);
  }
  void TearDown() override {
    // Any captured assert fails the test unless the test has announced that it causes some.
    if (!expectAsserts) EXPECT_TRUE(asserts.empty()) << (asserts.empty() ? "" : asserts.reports()[0]);
  }

  ITexturePtr makeTexture(const char* name, u8 splitField) {
    STextureDesc desc;
    desc.PixelFormat = 15;
    // The expected rectangles rely on this size: the whole image drawn at (7, 9) ends at (7 + 64,
    // 9 + 32) = (71, 41).
    desc.Width = 64;
    desc.Height = 32;
    desc.Split = splitField;
    return driver->getTextureManager()->addTexture(name, desc, false);
  }
  C2DDrawer& drawer() { return *driver->get2DDrawer(); }
  // Does not stop the test on a wrong count, so it needs something to return when there is no
  // quad: an empty static one. The reference into Quads is valid only until the next quad is
  // recorded.
  const SQuad& onlyQuad() {
    EXPECT_EQ(driver->Quads.size(), 1u);
    static const SQuad none{};
    return driver->Quads.empty() ? none : driver->Quads.back();
  }

  orvane::test::LogCapture log;
  orvane::test::AssertCapture asserts;
  bool expectAsserts = false;
  // Declared after the log and assert captures, so those are still alive when the driver is
  // destroyed. The renderers and textures below are released before it.
  boost::intrusive_ptr<CQuadDriver> driver;
  CMaterialRendererPtr untextured, alpha, textured;
  ITexturePtr image, split;
};

constexpr u32 WHITE = 0xFFFFFFFFu;
// Four different values, so that a swapped corner colour is noticed.
constexpr u32 C1 = 0xFF000011u, C2 = 0xFF002200u, C3 = 0xFF330000u, C4 = 0x44000000u;

enum class EMaterial { UNTEXTURED, ALPHA, TEXTURED };

struct SDrawCase {
  const char* Name;
  // A plain function pointer, so the lambdas in the table cannot capture anything and get all they
  // need as arguments.
  void (*Draw)(C2DDrawer& drawer, ITexture* image, ITexture* split);
  EMaterial Material;
  // Not looked at for the untextured material.
  bool ImageTexture;  // the image (else the split texture) set into it
  u8 BaseTechnique;
  core::rect<s32> Destination, Source;
  u32 Colors[4];
  bool HasClip;
  core::rect<s32> Clip;
};

// Must stay above the table, which copies it: objects at namespace scope are initialised in the
// order of the file.
const core::rect<s32> CLIP(1, 2, 30, 40);

const SDrawCase DRAW_CASES[] = {
    {"ImageAtWithARightToLeftSourceDrawsThePositiveWidth",
     [](C2DDrawer& d, ITexture* image, ITexture*) {
       // The source runs from x 40 back to 10. The destination still gets the positive width 30
       // and height 20, so it is (5, 6) to (35, 26), while the source reaches the driver with its
       // sides still swapped.
       d.draw2DImageAt(image, {5, 6}, core::rect<s32>(40, 8, 10, 28), nullptr, SColor(C1), false);
     },
     EMaterial::TEXTURED,
     true,
     0,
     {5, 6, 35, 26},
     {40, 8, 10, 28},
     {C1, C1, C1, C1},
     false,
     {}},
    {"ImageAtWithAlphaUsesTheAlphaMaterialAndTheClip",
     [](C2DDrawer& d, ITexture* image, ITexture*) {
       d.draw2DImageAt(image, {0, 0}, core::rect<s32>(0, 0, 8, 8), &CLIP, SColor(C2), true);
     },
     EMaterial::ALPHA,
     true,
     0,
     {0, 0, 8, 8},
     {0, 0, 8, 8},
     {C2, C2, C2, C2},
     true,
     CLIP},
    {"ImageWithoutColoursDrawsFourWhite",
     [](C2DDrawer& d, ITexture* image, ITexture*) {
       // A null colour pointer stands for white at all four corners.
       d.draw2DImage(image, core::rect<s32>(10, 10, 50, 30), core::rect<s32>(0, 0, 64, 32), nullptr, nullptr,
                     false);
     },
     EMaterial::TEXTURED,
     true,
     0,
     {10, 10, 50, 30},
     {0, 0, 64, 32},
     {WHITE, WHITE, WHITE, WHITE},
     false,
     {}},
    {"ImageWithColoursPassesThemInTheirOrder",
     [](C2DDrawer& d, ITexture* image, ITexture*) {
       const SColor colors[4] = {SColor(C1), SColor(C2), SColor(C3), SColor(C4)};
       d.draw2DImage(image, core::rect<s32>(10, 10, 50, 30), core::rect<s32>(0, 0, 8, 8), &CLIP, colors,
                     true);
     },
     EMaterial::ALPHA,
     true,
     0,
     {10, 10, 50, 30},
     {0, 0, 8, 8},
     {C1, C2, C3, C4},
     true,
     CLIP},
    {"RectangleOfOneColourHasAnEmptySource",
     [](C2DDrawer& d, ITexture*, ITexture*) {
       d.draw2DRectangle(SColor(C3), core::rect<s32>(1, 2, 3, 4), &CLIP);
     },
     EMaterial::UNTEXTURED,
     false,
     0,
     {1, 2, 3, 4},
     {0, 0, 0, 0},
     {C3, C3, C3, C3},
     true,
     CLIP},
    {"RectangleOfFourColoursPassesFirstSecondFourthThird",
     [](C2DDrawer& d, ITexture*, ITexture*) {
       // The quad takes its corners in another order than this call, so the third and fourth
       // colours change places: C1, C2, C4, C3.
       d.draw2DRectangle(core::rect<s32>(1, 2, 3, 4), SColor(C1), SColor(C2), SColor(C3), SColor(C4),
                         nullptr);
     },
     EMaterial::UNTEXTURED,
     false,
     0,
     {1, 2, 3, 4},
     {0, 0, 0, 0},
     {C1, C2, C4, C3},
     false,
     {}},
    {"SplitTextureSetsBaseTechniqueOne",
     [](C2DDrawer& d, ITexture*, ITexture* split) {
       // The split texture was made with Split 1, which selects the second technique of the
       // material.
       d.draw2DImageAt(split, {0, 0}, core::rect<s32>(0, 0, 4, 4), nullptr, SColor(C1), true);
     },
     EMaterial::ALPHA,
     false,
     1,
     {0, 0, 4, 4},
     {0, 0, 4, 4},
     {C1, C1, C1, C1},
     false,
     {}},
    {"WholeTextureDrawsUnclippedWhiteWithoutAlpha",
     [](C2DDrawer& d, ITexture* image, ITexture*) {
       d.draw2DTexture(image, {7, 9});
     },
     EMaterial::TEXTURED,
     true,
     0,
     {7, 9, 71, 41},
     {0, 0, 64, 32},
     {WHITE, WHITE, WHITE, WHITE},
     false,
     {}},
};

class TwoDDrawerDraws : public TwoDDrawer, public ::testing::WithParamInterface<SDrawCase> {};

// One draw on a fresh fixture for each case. The draw comes before the drawer is asked for its
// materials, since those do not exist until the first use.
TEST_P(TwoDDrawerDraws, PickTheMaterialAndHandTheQuadToTheDriver) {
  const SDrawCase& c = GetParam();
  c.Draw(drawer(), image.get(), split.get());
  const SQuad& quad = onlyQuad();
  const CMaterialPtr& expected = c.Material == EMaterial::UNTEXTURED ? drawer().getUntexturedMaterial()
                                 : c.Material == EMaterial::ALPHA    ? drawer().getAlphaMaterial()
                                                                     : drawer().getTexturedMaterial();
  // Without this check, a missing material would equal a missing recorded one and the comparison
  // below would pass.
  ASSERT_TRUE(expected);
  EXPECT_EQ(quad.Material, expected);
  if (c.Material != EMaterial::UNTEXTURED) EXPECT_EQ(quad.Texture, c.ImageTexture ? image : split);
  EXPECT_EQ(quad.BaseTechnique, c.BaseTechnique);
  EXPECT_EQ(quad.Destination, c.Destination);
  EXPECT_EQ(quad.Source, c.Source);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(quad.Colors[i], c.Colors[i]) << "colour " << i;
  EXPECT_EQ(quad.HasClip, c.HasClip);
  if (c.HasClip) EXPECT_EQ(quad.Clip, c.Clip);
  // The mode was recorded while the quad was being drawn, whereas the next check asks the driver
  // after the call has returned.
  EXPECT_EQ(quad.Mode2D, 1) << "drawn in 2D mode";
  EXPECT_NE(driver->getMode2D(), 1) << "and left again";
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Calls, TwoDDrawerDraws, ::testing::ValuesIn(DRAW_CASES),
                         [](const ::testing::TestParamInfo<SDrawCase>& info) { return info.param.Name; });

// A null texture picks the untextured material with or without alpha; the
// image calls need a texture and draw nothing without one.
TEST_F(TwoDDrawer, NullTextureTakesTheUntexturedMaterialAndDrawsNoImage) {
  for (bool useAlpha : {false, true}) {
    EXPECT_EQ(drawer().getMaterialFor(nullptr, useAlpha), drawer().getUntexturedMaterial()) << useAlpha;
    EXPECT_EQ(drawer().setMaterialFor(nullptr, useAlpha), drawer().getUntexturedMaterial()) << useAlpha;
  }
  // Asking for a material with a null texture is allowed and raises no assert; only the image
  // calls below do.
  EXPECT_TRUE(asserts.empty());
  // Tells TearDown that the reports from here on are intended.
  expectAsserts = true;
  drawer().draw2DImage(nullptr, core::rect<s32>(0, 0, 4, 4), core::rect<s32>(0, 0, 4, 4), nullptr, nullptr,
                       false);
  drawer().draw2DImageAt(nullptr, {0, 0}, core::rect<s32>(0, 0, 4, 4), nullptr, SColor(WHITE), true);
  drawer().draw2DTexture(nullptr, {0, 0});
  // One report for each of the three calls.
  EXPECT_EQ(asserts.reports().size(), 3u);
  EXPECT_TRUE(driver->Quads.empty());
}

// The materials are made on the first call and kept.
TEST_F(TwoDDrawer, MaterialsAreMadeOnceOnFirstUse) {
  // Getting the drawer does not make its materials, so they are still null at this point.
  EXPECT_FALSE(drawer().isReady());
  EXPECT_FALSE(drawer().getUntexturedMaterial());
  drawer().draw2DRectangle(SColor(C1), core::rect<s32>(0, 0, 2, 2), nullptr);
  ASSERT_TRUE(drawer().isReady());
  // Holding references keeps the three materials alive, so a new one could not reuse an old
  // address and pass for the same material.
  const CMaterialPtr materials[3] = {drawer().getUntexturedMaterial(), drawer().getAlphaMaterial(),
                                     drawer().getTexturedMaterial()};
  EXPECT_EQ(materials[0]->getMaterialRenderer(), untextured);
  EXPECT_EQ(materials[1]->getMaterialRenderer(), alpha);
  EXPECT_EQ(materials[2]->getMaterialRenderer(), textured);
  drawer().draw2DImageAt(image.get(), {0, 0}, core::rect<s32>(0, 0, 4, 4), nullptr, SColor(C1), true);
  drawer().draw2DTexture(image.get(), {0, 0});
  EXPECT_EQ(drawer().getUntexturedMaterial(), materials[0]);
  EXPECT_EQ(drawer().getAlphaMaterial(), materials[1]);
  EXPECT_EQ(drawer().getTexturedMaterial(), materials[2]);
  // One rectangle and two images: the call that made the materials drew its quad as well.
  EXPECT_EQ(driver->Quads.size(), 3u);
}

// Reset clears both texture parameters and the split technique, drawing the
// pending batch first inside a scene; the driver resets it when it removes
// unused resources.
TEST_F(TwoDDrawer, ResetLetsGoOfTheTexturesAndRemoveUnusedCallsIt) {
  // The second round starts with materials that have already been reset once, so it also shows
  // that they can be used again.
  for (bool inScene : {false, true}) {
    SCOPED_TRACE(inScene ? "in a scene" : "outside a scene");
    // Alpha puts the split texture into the alpha material, and the next call puts the image into
    // the textured one, so both have something to let go of.
    drawer().draw2DImageAt(split.get(), {0, 0}, core::rect<s32>(0, 0, 4, 4), nullptr, SColor(C1), true);
    drawer().draw2DTexture(image.get(), {0, 0});
    const auto textureOf = [&](const CMaterialPtr& material, u16 parameter) {
      ITexturePtr texture;
      material->getParameter(parameter, 0, texture);
      return texture;
    };
    // These three checks make sure there is something to clear; otherwise the checks after the
    // reset would prove nothing.
    ASSERT_EQ(textureOf(drawer().getAlphaMaterial(), drawer().getAlphaTextureParameter()), split);
    ASSERT_EQ(drawer().getAlphaMaterial()->getBaseTechnique(), 1);
    ASSERT_EQ(textureOf(drawer().getTexturedMaterial(), drawer().getTextureParameter()), image);
    driver->setFlags(EDF_IN_SCENE, inScene);
    // Drops the flushes recorded so far, so that the list holds only what the reset causes.
    driver->Flushes.clear();
    // The two rounds also differ in how they get to the reset: directly in a scene, and through
    // the driver's removeUnused outside one.
    if (inScene)
      drawer().reset();
    else
      driver->removeUnused();
    // In a scene there is exactly one flush, with the argument 1, and outside a scene none.
    EXPECT_EQ(driver->Flushes, inScene ? std::vector<u32>{1} : std::vector<u32>{});
    EXPECT_EQ(textureOf(drawer().getAlphaMaterial(), drawer().getAlphaTextureParameter()), nullptr);
    EXPECT_EQ(textureOf(drawer().getTexturedMaterial(), drawer().getTextureParameter()), nullptr);
    EXPECT_EQ(drawer().getAlphaMaterial()->getBaseTechnique(), 0);
    EXPECT_EQ(drawer().getTexturedMaterial()->getBaseTechnique(), 0);
    // Leaves the scene state as it was for the next round and for the teardown.
    driver->setFlags(EDF_IN_SCENE, false);
  }
}

// The drawer does not hold its driver: the driver goes with its last
// outside reference, the drawer and its materials with it.
TEST_F(TwoDDrawer, DriverThatDrewIn2DIsDestroyedWithItsLastReference) {
  // Both draws come first, so that the materials exist and one holds a texture when the driver is
  // released. A reference cycle through them would then show.
  drawer().draw2DTexture(image.get(), {0, 0});
  drawer().draw2DRectangle(SColor(C1), core::rect<s32>(0, 0, 2, 2), nullptr);
  ASSERT_TRUE(drawer().isReady());
  // Only the fixture's pointer counts. A drawer that held its driver would make this 2 and keep
  // both alive forever.
  EXPECT_EQ(driver->getReferenceCount(), 1);
  bool destroyed = false;
  driver->DestroyedFlag = &destroyed;
  // Textures and renderers are let go before the driver, so that its pointer is the last outside
  // reference of the test.
  image = split = nullptr;
  untextured = alpha = textured = nullptr;
  driver = nullptr;
  EXPECT_TRUE(destroyed);
}

// The table of built-in renderer names, by id.
TEST(TwoDDrawerNames, BuiltInRendererNamesFollowTheIds) {
  // Position is the id, so an inserted or reordered name fails at its index. If the count grew
  // without a new string here, the extra entries would be null and fail too.
  const char* const expected[BUILT_IN_RENDERER_NAME_COUNT] = {
      "Unlit Non Textured",
      "Unlit Non Textured Blend",
      "Unlit Non Textured Blend Material Color",
      "Unlit Non Textured No Depth",
      "Unlit Non Textured Blend No Depth",
      "Unlit Textured",
      "Unlit Textured Blend",
      "Unlit Textured Blend No Depth",
      "Unlit Textured Additive Blend No Depth No Culling",
      "Unlit Textured Blend Texture Alpha No Culling",
      "Unlit Textured Blend Texture Alpha No Culling No Depth",
      "Unlit Textured No Depth",
      "Unlit Textured On Far",
      "Unlit Cube Map On Far",
      "Unlit Textured Blend Color Filter",
      "Unlit Multi Textured Blend",
      "Force Commit Texture",
      "Invalid",
  };
  const char* const* names = getBuiltInRendererNames();
  // Compares the text and not the pointers, and adds the id to the failure message.
  for (u32 id = 0; id < BUILT_IN_RENDERER_NAME_COUNT; ++id) EXPECT_STREQ(names[id], expected[id]) << id;
}

}  // namespace two_d_drawer_test
