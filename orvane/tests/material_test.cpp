// Materials: parameter writes and their dirty masks, conversions, values that
// hold textures, lights and matrices through 4-byte handles, copies, hash
// codes and comparisons, technique remapping and the attribute dump.
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "attributesTestSupport.h"
#include "logCapture.h"
#include "orvane/ILogger.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CXMLAttributesReader.h"
#include "orvane/io/CXMLAttributesWriter.h"
#include "orvane/io/CXMLWriter.h"
#include "orvane/io/IWriteFile.h"
#include "orvane/io/IXMLReader.h"
#include "orvane/os.h"
#include "orvane/video/CHandleTable.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CMatrixPool.h"
#include "orvane/video/CNullTexture.h"
#include "materialRendererTestSupport.h"
#include "orvane/video/ITextureLookup.h"
#include "quietAsserts.h"

namespace orvane::video {
namespace {

using lanthorn::test::QuietAsserts;

// Parameter ids of the test renderer.
enum : u16 {
  // Each id is the position of the parameter in testParameters, so the two lists must change
  // together. P_COUNT is the id of the parameter \"count\", which is 0; the number of parameters
  // is P_PARAMETER_COUNT, 15, also used as the first id that is out of range.
  P_COUNT,
  P_SCALE,
  P_OFFSET,
  P_TINT,
  P_DIFFUSE,
  P_EMISSIVE,
  P_WORLD,
  P_BONES,
  P_BASE_MAP,
  P_VOLUME,
  P_LIGHT,
  P_WEIGHTS,
  P_FLAGS,
  P_CELL,
  P_BASIS,
  P_PARAMETER_COUNT
};

std::vector<test::SParameterSpec> testParameters() {
  // \"scale\" is the only one with a flag, which the batching test relies on. The array sizes
  // matter as well: two bones and three weights set the bounds of the range tests.
  return {
      {"count", ESPT_CONSTANT, ESPVT_INT, 1},
      {"scale", ESPT_CONSTANT, ESPVT_FLOAT, 1, ESPF_INSTANCIABLE},
      {"offset", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_3, 1},
      {"tint", ESPT_COLOR, ESPVT_FLOAT_VECTOR_4, 1},
      {"diffuse", ESPT_DIFFUSE_COLOR, ESPVT_COLOR, 1},
      {"emissive", ESPT_EMISSION_COLOR, ESPVT_COLORF, 1},
      {"world", ESPT_CONSTANT, ESPVT_FLOAT_MATRIX_4, 1},
      {"bones", ESPT_BONE_MATRICES, ESPVT_FLOAT_MATRIX_4, 2},
      {"baseMap", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1},
      {"volume", ESPT_TEXTURE, ESPVT_SAMPLER_3D, 1},
      {"light", ESPT_LIGHT, ESPVT_LIGHT, 1},
      {"weights", ESPT_WEIGHT_MASK, ESPVT_FLOAT, 3},
      {"flags", ESPT_CONSTANT, ESPVT_UBYTE4, 1},
      {"cell", ESPT_CONSTANT, ESPVT_INT2, 1},
      {"basis", ESPT_CONSTANT, ESPVT_FLOAT_MATRIX_3, 1},
  };
}

// Renderers defined on a null driver that outlives them: every pass's shader
// binds every material parameter, plus the global "sun".
class CRendererFixture : public ::testing::Test {
 protected:
  // One modifier ("fog"), two base techniques; "glow" has two passes.
  CMaterialRendererPtr makeRenderer() {
    // With one modifier a technique's number is 2 x base + fog: solid 0, solid|fog 1, glow 2,
    // glow|fog 3. Since \"glow\" has two passes, techniques 2 and 3 serve as the case without a
    // hash code.
    return test::defineRenderer(driver.get(), uniqueName("lit").c_str(), &fog,
                                {{"solid", 1, 10}, {"solid|fog", 1, 11}, {"glow", 2, 12}, {"glow|fog", 2, 14}},
                                testParameters(), true);
  }
  // No modifiers, three parameters, the last an array of three.
  CMaterialRendererPtr makePlainRenderer() {
    return test::defineRenderer(driver.get(), uniqueName("plain").c_str(), nullptr, {{"only", 1, 30}, {"other", 1, 31}},
                                {{"count", ESPT_CONSTANT, ESPVT_INT, 1},
                                 {"world", ESPT_CONSTANT, ESPVT_FLOAT_MATRIX_4, 1},
                                 {"weights", ESPT_CONSTANT, ESPVT_FLOAT, 3}},
                                true);
  }
  // Only value kinds whose attributes the XML reader reads back.
  CMaterialRendererPtr makeDumpRenderer() {
    return test::defineRenderer(driver.get(), uniqueName("dump").c_str(), &fog,
                                {{"solid", 1, 40}, {"solid|fog", 1, 40}, {"glow", 1, 40}, {"glow|fog", 1, 40}},
                                {{"count", ESPT_CONSTANT, ESPVT_INT, 1},
                                 {"offset", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_3, 1},
                                 {"tint", ESPT_COLOR, ESPVT_FLOAT_VECTOR_4, 1},
                                 {"diffuse", ESPT_DIFFUSE_COLOR, ESPVT_COLOR, 1},
                                 {"emissive", ESPT_EMISSION_COLOR, ESPVT_COLORF, 1},
                                 {"world", ESPT_CONSTANT, ESPVT_FLOAT_MATRIX_4, 2},
                                 {"weights", ESPT_WEIGHT_MASK, ESPVT_FLOAT, 3},
                                 {"baseMap", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1},
                                 {"flags", ESPT_CONSTANT, ESPVT_UBYTE4, 1}},
                                true);
  }
  // One integer, one texture and one matrix; the two techniques, "low" and
  // "high", are a pass each of one shader and differ in their render state.
  CMaterialRendererPtr makeStateRenderer() {
    const IShaderPtr shader = test::makeShader(driver.get(), 50, "states",
                                               {{"count", ESPT_CONSTANT, ESPVT_INT},
                                                {"baseMap", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 0},
                                                {"world", ESPT_CONSTANT, ESPVT_FLOAT_MATRIX_4}});
    CMaterialRendererManager::SCreationContext context;
    manager().beginMaterialRenderer(driver.get(), uniqueName("states").c_str(), nullptr, true, context);
    CMaterialRendererManager::SMaterialParameterDesc* parameters[3] = {
        context.addParameter("count", ESPT_CONSTANT, ESPVT_INT, 1),
        context.addParameter("baseMap", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1),
        context.addParameter("world", ESPT_CONSTANT, ESPVT_FLOAT_MATRIX_4, 1)};
    const char* const names[3] = {"count", "baseMap", "world"};
    // Both techniques use the same shader object, so a comparison between them cannot be settled
    // by shader ids. The stencil reference, 1 for \"low\" and 2 for \"high\", is all that sets
    // their render states apart.
    for (u32 reference : {1u, 2u}) {
      SRenderState state;
      state.StencilFuncRef = reference;
      context.beginTechnique(reference == 1 ? "low" : "high");
      context.addRenderPass(shader, state);
      CMaterialRendererManager::STechniqueBuilder* technique = context.endTechnique();
      // The technique to bind is only available from endTechnique, so the bindings come after the
      // pass has been added.
      for (u32 i = 0; i < 3; ++i) context.bindParameter(parameters[i], ESPT_UNKNOWN, technique, 0, names[i], ESS_VERTEX);
    }
    return manager().endMaterialRenderer(context);
  }
  CMaterialRendererManager& manager() { return *driver->getMaterialRendererManager(); }

  // Renderers made by the tests are local to the test bodies, so they are let go before this
  // member is destroyed.
  const CNullDriverPtr driver = new CNullDriver(nullptr);
  test::CExplicitFactory fog{{"fog"}};

 private:
  // Some tests make two renderers in one driver; the counter keeps their names apart, for example
  // lit0 and plain1.
  std::string uniqueName(const char* base) { return base + std::to_string(mNextName++); }
  int mNextName = 0;
};

class MaterialParameters : public CRendererFixture {};
class Material : public CRendererFixture {};
class MaterialRendererManager : public CRendererFixture {};

// A view of another texture (the sub-texture kind): shares its parent's state.
class ViewTexture : public ITexture {
 public:
  // The parent is what counts here: a comparison for batching must treat the view as that texture.
  // The device operations below only refuse, as the tests never need the view's contents.
  ViewTexture(const char* name, const ITexturePtr& parent) : ITexture(name, parent, 1, 1, 1) {}

 protected:
  bool readBackImpl(u32, u32, u32, void*) override { return false; }
  bool bindImpl(u32, u32) override { return false; }
  bool releaseVideoImpl(u32, u32) override { return false; }
  void* lockImpl(u32, u32, u32) override { return nullptr; }
  void unlockImpl() override {}
  void* getVideoLockData() const override { return nullptr; }
  bool generateMipmapsImpl() override { return false; }
};

ITexturePtr makeTexture(const char* name, u32 type = ETT_2D, u16 id = ITexture::INVALID_ID) {
  STextureDesc desc;
  desc.Type = type;
  ITexturePtr texture = new CNullTexture(name, nullptr, desc);
  // The id is set by hand because the texture half of a hash code is made from it; a test that
  // checks hash codes needs a known number.
  texture->setID(id);
  return texture;
}

// Commits every technique as the driver would, leaving technique 0's bits clear.
void commitAll(CMaterial& material) {
  // Each technique gets its hash code and is then refreshed. A test calls this before the write it
  // studies, so that a bit found set afterwards can only come from that write.
  for (u8 t = 0; t < material.getMaterialRenderer()->getTechniqueCount(); ++t) {
    material.updateHashCode(t, IShader::DEFAULT_EXCLUDED_SEMANTICS);
    material.refreshTechnique(t);
  }
}

bool isMarked(const CMaterial& material) {
  // A write marks all 16 bits of both masks, even though the test renderers have four techniques
  // or fewer. The first mask is for techniques whose state is out of date, the second for those to
  // bind again.
  return material.getDirtyTechniques() == 0xFFFF && material.getRebindTechniques() == 0xFFFF;
}

TEST_F(MaterialParameters, PointerSlotsKeepFourBytes) {
  // The description keeps the widths of its fields; its name is a shared-string handle.
  EXPECT_EQ(sizeof(SShaderParameterDef::Index), 4u);
  EXPECT_EQ(sizeof(SShaderParameterDef::ArraySize), 2u);
  EXPECT_EQ(sizeof(SShaderParameterDef::Extra), 2u);
  for (u8 type : {ESPVT_FLOAT_MATRIX_4, ESPVT_SAMPLER_1D, ESPVT_SAMPLER_2D, ESPVT_SAMPLER_3D,
                  ESPVT_SAMPLER_CUBE, ESPVT_SAMPLER_RECT, ESPVT_LIGHT})
    EXPECT_EQ(getShaderParameterValueTypeSize(type), 4u) << int(type);

  const CMaterialRendererPtr renderer = makeRenderer();
  // count 4, scale 4, offset 12, tint 16, diffuse 4, emissive 16, world 4,
  // bones 2 x 4, baseMap 4, volume 4, light 4, weights 3 x 4, flags 4, cell 8, basis 36.
  const u32 expected[P_PARAMETER_COUNT] = {0, 4, 8, 20, 36, 40, 56, 60, 68, 72, 76, 80, 92, 96, 104};
  // Offsets are running sums without padding. Bones, for instance, start at 60 and take two
  // handles, so baseMap is at 60 + 8 = 68; the last parameter ends at 104 + 36 = 140, the size of
  // the block.
  for (u16 id = 0; id < P_PARAMETER_COUNT; ++id)
    EXPECT_EQ(renderer->getParameterDef(id)->Index, static_cast<s32>(expected[id])) << id;
  EXPECT_EQ(renderer->getParameterDataSize(), 140u);
}

// Each case writes a value, writes one that counts as equal, then a different one. Equality
// depends on the type: floats compare by value, so -0.0 equals 0.0, and float colours have a
// tolerance that admits a step of 0.0000005 but not one of 0.00001.
TEST_F(MaterialParameters, WritesMarkOnlyWhenTheValueChanges) {
  const CMaterialRendererPtr renderer = makeRenderer();
  const ITexturePtr stone = makeTexture("stone");
  const SLightPtr sun = new SLight();
  struct Case {
    const char* name;
    std::function<bool(CMaterial&)> first, same, different;
  };
  const std::vector<Case> cases = {
      {"int", [](CMaterial& m) { return m.setParameter(P_COUNT, 0, 3); },
       [](CMaterial& m) { return m.setParameter(P_COUNT, 0, 3); },
       [](CMaterial& m) { return m.setParameter(P_COUNT, 0, 4); }},
      {"float3", [](CMaterial& m) { return m.setParameter(P_OFFSET, 0, core::vector3df(1, 2, 3)); },
       [](CMaterial& m) { return m.setParameter(P_OFFSET, 0, core::vector3df(1, 2, 3)); },
       [](CMaterial& m) { return m.setParameter(P_OFFSET, 0, core::vector3df(1, 2, 4)); }},
      {"float -0.0 equals 0.0", [](CMaterial& m) { return m.setParameter(P_SCALE, 0, 0.0f); },
       [](CMaterial& m) { return m.setParameter(P_SCALE, 0, -0.0f); },
       [](CMaterial& m) { return m.setParameter(P_SCALE, 0, 0.5f); }},
      {"colorf within tolerance",
       [](CMaterial& m) { return m.setParameter(P_EMISSIVE, 0, SColorf(0.5f, 0.5f, 0.5f)); },
       [](CMaterial& m) { return m.setParameter(P_EMISSIVE, 0, SColorf(0.5000005f, 0.5f, 0.5f)); },
       [](CMaterial& m) { return m.setParameter(P_EMISSIVE, 0, SColorf(0.50001f, 0.5f, 0.5f)); }},
      {"color", [](CMaterial& m) { return m.setParameter(P_DIFFUSE, 0, SColor(255, 1, 2, 3)); },
       [](CMaterial& m) { return m.setParameter(P_DIFFUSE, 0, SColor(255, 1, 2, 3)); },
       [](CMaterial& m) { return m.setParameter(P_DIFFUSE, 0, SColor(254, 1, 2, 3)); }},
      {"texture", [&](CMaterial& m) { return m.setParameter(P_BASE_MAP, 0, stone); },
       [&](CMaterial& m) { return m.setParameter(P_BASE_MAP, 0, stone); },
       [](CMaterial& m) { return m.setParameter(P_BASE_MAP, 0, ITexturePtr()); }},
      {"light", [&](CMaterial& m) { return m.setParameter(P_LIGHT, 0, sun); },
       [&](CMaterial& m) { return m.setParameter(P_LIGHT, 0, sun); },
       [](CMaterial& m) { return m.setParameter(P_LIGHT, 0, SLightPtr()); }},
      {"converted float4 into colour",
       [](CMaterial& m) { return m.setParameterConverted(P_DIFFUSE, 0, core::vector4df(1, 0, 0, 1)); },
       [](CMaterial& m) { return m.setParameterConverted(P_DIFFUSE, 0, core::vector4df(1, 0, 0, 1)); },
       [](CMaterial& m) { return m.setParameterConverted(P_DIFFUSE, 0, core::vector4df(0, 0, 0, 1)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CMaterialPtr material = CMaterial::allocate(renderer, "m");
    ASSERT_TRUE(c.first(*material));
    // The first write may have marked everything, so the marks are settled before the equal value
    // is written.
    commitAll(*material);
    ASSERT_FALSE(material->isTechniqueDirty(0));
    // An equal value still counts as a success: the return value tells whether the write was
    // accepted, not whether anything changed.
    EXPECT_TRUE(c.same(*material));
    EXPECT_FALSE(material->isTechniqueDirty(0));
    EXPECT_EQ(material->getRebindTechniques() & 1, 0);
    EXPECT_TRUE(c.different(*material));
    EXPECT_TRUE(isMarked(*material));
  }
}

TEST_F(MaterialParameters, MatrixWritesAlwaysMark) {
  const CMaterialPtr material = CMaterial::allocate(makeRenderer(), "m");
  ASSERT_TRUE(material->setParameter(P_WORLD, 0, core::matrix4()));
  commitAll(*material);
  // The same identity is written again and still marks the material. Matrix writes are not
  // compared with the old value, so a caller who wants to avoid needless updates has to compare
  // for himself.
  EXPECT_TRUE(material->setParameter(P_WORLD, 0, core::matrix4()));
  EXPECT_TRUE(isMarked(*material));
}

TEST_F(MaterialParameters, ConvertsBetweenColourTypes) {
  const CMaterialPtr material = CMaterial::allocate(makeRenderer(), "m");
  ASSERT_TRUE(material->setParameterConverted(P_DIFFUSE, 0, core::vector4df(1.0f, 0.5f, 0.0f, 1.0f)));
  SColor color;
  ASSERT_TRUE(material->getParameter(P_DIFFUSE, 0, color));
  EXPECT_EQ(color.getRed(), 255u);
  EXPECT_EQ(color.getGreen(), 127u);  // 127.5 truncated
  EXPECT_EQ(color.getBlue(), 0u);
  EXPECT_EQ(color.getAlpha(), 255u);

  // Alpha is the first argument, so this is red 255, green 0, blue 128. Dividing by 255 gives blue
  // 128 / 255 = 0.50196.
  ASSERT_TRUE(material->setParameterConverted(P_EMISSIVE, 0, SColor(255, 255, 0, 128)));
  SColorf colorf;
  ASSERT_TRUE(material->getParameter(P_EMISSIVE, 0, colorf));
  EXPECT_EQ(colorf.r, 1.0f);
  EXPECT_EQ(colorf.g, 0.0f);
  EXPECT_EQ(colorf.b, 0.501960814f);
  EXPECT_EQ(colorf.a, 1.0f);

  // The array form converts each element the same way.
  const SColorf sources[1] = {SColorf(0.0f, 1.0f, 0.5f, 0.0f)};
  ASSERT_TRUE(material->setParameterConverted(P_DIFFUSE, sources, 0, 1));
  ASSERT_TRUE(material->getParameter(P_DIFFUSE, 0, color));
  // The packed colour has alpha in the top byte, then blue, green and red. Blue 0.5 x 255 is cut
  // to 127 = 0x7F and green is 0xFF, while red and alpha are 0.
  EXPECT_EQ(color.color, 0x007FFF00u);
}

TEST_F(MaterialParameters, RefusedWritesAndReadsChangeNothing) {
  const CMaterialPtr material = CMaterial::allocate(makeRenderer(), "m");
  // The marks are cleared once, before the loop. As no case may set them, one refused write that
  // marks the material would show up at once.
  commitAll(*material);
  const s32 ints[3] = {1, 2, 3};
  struct Case {
    const char* name;
    std::function<bool(CMaterial&)> call;
  };
  // Refusals have different grounds: an id or index out of range, a type that the exact write does
  // not match, a pair of types the converting write does not allow, or the wrong texture kind. All
  // must be found before the block or the marks are touched.
  const std::vector<Case> cases = {
      {"int array into float", [&](CMaterial& m) { return m.setParameterConverted(P_WEIGHTS, ints, 0, 3); }},
      {"id past the count", [](CMaterial& m) { return m.setParameter(P_PARAMETER_COUNT, 0, 1); }},
      {"index past the array", [](CMaterial& m) { return m.setParameter(P_WEIGHTS, 3, 1.0f); }},
      {"exact write of another type", [](CMaterial& m) { return m.setParameter(P_SCALE, 0, 1); }},
      {"converting write the table forbids",
       [](CMaterial& m) { return m.setParameterConverted(P_OFFSET, 0, 1.0f); }},
      {"run-time type below int",
       [&](CMaterial& m) { return m.setParameterConverted(P_FLAGS, 3, ints, 0, 1); }},
      {"2D texture into a 3D sampler",
       [](CMaterial& m) { return m.setParameter(P_VOLUME, 0, makeTexture("flat")); }},
      {"read of another type",
       [](CMaterial& m) {
         f32 v;
         return m.getParameter(P_COUNT, 0, v);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.call(*material));
    EXPECT_FALSE(material->isTechniqueDirty(0));
  }
}

TEST_F(MaterialParameters, UnsetMatrixReadsAsIdentity) {
  const CMaterialPtr material = CMaterial::allocate(makeRenderer(), "m");
  core::matrix4 value(core::EM4CONST_NOTHING);
  // The target is filled with zeros first, so the identity can only come from the read. A matrix
  // that was never set has no block to copy from, and the read has to succeed all the same.
  std::memset(value.M, 0, sizeof(value.M));
  ASSERT_TRUE(material->getParameter(P_WORLD, 0, value));
  EXPECT_TRUE(value == core::matrix4());
}

TEST_F(MaterialParameters, WrongTextureKindInArrayWriteIsLoggedAndSkipped) {
  orvane::test::LogCapture logger;

  const CMaterialPtr material = CMaterial::allocate(makeRenderer(), "m");
  const ITexturePtr volume = makeTexture("volume", ETT_3D);
  const ITexturePtr flat = makeTexture("flat", ETT_2D);
  ASSERT_TRUE(material->setParameter(P_VOLUME, 0, volume));
  ITexture* const sources[1] = {flat.get()};
  // An array write reports success even though its one element was skipped; the log line is the
  // only sign. A single texture write of the wrong kind returns false instead.
  EXPECT_TRUE(material->setParameterConverted(P_VOLUME, sources, 0, 1));
  // The logger is unhooked here and its lines are examined afterwards.
  os::setLogger(nullptr);

  ITexture* held = nullptr;
  ASSERT_TRUE(material->getParameter(P_VOLUME, 0, held));
  // The texture set earlier is still held: a skipped element keeps its old value and is not
  // cleared.
  EXPECT_EQ(held, volume.get());
  ASSERT_EQ(logger.lines().size(), 1u);
  EXPECT_EQ(logger.lines()[0].text,
            "Material Parameter Error: trying to set parameter volume of type sampler3D from type sampler2D");
  EXPECT_EQ(logger.lines()[0].level, ELL_ERROR);
}

TEST_F(MaterialParameters, ArrayWritesHonourTheStride) {
  const CMaterialPtr material = CMaterial::allocate(makeRenderer(), "m");
  commitAll(*material);
  const f32 packed[3] = {1, 2, 3};
  // For a source of the parameter's own type a stride of 0 means tightly packed elements, and all
  // three are written.
  ASSERT_TRUE(material->setParameterConverted(P_WEIGHTS, packed, 0, 3, 0));
  EXPECT_TRUE(isMarked(*material));
  f32 read[3] = {};
  ASSERT_TRUE(material->getParameter(P_WEIGHTS, read));
  EXPECT_EQ(std::vector<f32>(read, read + 3), std::vector<f32>({1, 2, 3}));

  // Every other float of the source, into elements 1 and 2.
  const f32 spaced[4] = {7, -1, 8, -1};
  // The stride is 8 bytes, so spaced[0] and spaced[2] go to elements 1 and 2, and element 0 keeps
  // its 1. The values of -1 would reveal a stride that was ignored.
  ASSERT_TRUE(material->setParameterConverted(P_WEIGHTS, spaced, 1, 2, 2 * sizeof(f32)));
  f32 wide[6] = {};
  // Reading takes a stride too, which here leaves a gap after each float: the values arrive at
  // wide[0], wide[2] and wide[4].
  ASSERT_TRUE(material->getParameter(P_WEIGHTS, wide, 2 * sizeof(f32)));
  EXPECT_EQ(std::vector<f32>({wide[0], wide[2], wide[4]}), std::vector<f32>({1, 7, 8}));

  // Writes past the end of the array are cut off.
  const f32 many[5] = {4, 5, 6, 7, 8};
  // From element 1 there is room for two, so 4 and 5 are stored and the other three are dropped.
  // The call still returns true, so a caller cannot tell from the result that the run was too
  // long.
  EXPECT_TRUE(material->setParameterConverted(P_WEIGHTS, many, 1, 5));
  ASSERT_TRUE(material->getParameter(P_WEIGHTS, read));
  EXPECT_EQ(std::vector<f32>(read, read + 3), std::vector<f32>({1, 4, 5}));
}

// Element ranges a matrix array write refuses.
struct SRefusedMatrixRange {
  // Used for both the matrix array write and the request for writable blocks, so the two are held
  // to the same bounds.
  const char* name;
  u16 id;
  u32 first, count;
};
// Bones has two elements. A check of first + count alone fails on the wrapping case, as 1 +
// 0xFFFFFFFF is 0 in 32 bits. The case with a count of 0 shows that an empty range must also start
// within the array.
const SRefusedMatrixRange kRefusedMatrixRanges[] = {
    {"past the end of the array", P_BONES, 1, 2},   {"first past the array", P_BONES, 3, 0},
    {"count that wraps", P_BONES, 1, 0xFFFFFFFFu},  {"not a matrix parameter", P_WEIGHTS, 0, 1},
    {"id past the count", P_PARAMETER_COUNT, 0, 1},
};

TEST_F(MaterialParameters, MatrixArrayWritesStoreEachElementOrNothing) {
  const CMaterialPtr material = CMaterial::allocate(makeRenderer(), "m");
  core::matrix4 bones[2];
  bones[0].setTranslation({1, 2, 3});
  bones[1].M[0] = 5;
  ASSERT_TRUE(material->setParameter(P_BONES, bones, 0, 2));
  core::matrix4 read;
  ASSERT_TRUE(material->getParameter(P_BONES, 0, read));
  EXPECT_EQ(read, bones[0]);
  ASSERT_TRUE(material->getParameter(P_BONES, 1, read));
  EXPECT_EQ(read, bones[1]);

  // From element 1 on: element 0 keeps its value.
  ASSERT_TRUE(material->setParameter(P_BONES, &bones[1], 1, 1));
  // Writing element 1 alone must leave element 0 as it was.
  ASSERT_TRUE(material->getParameter(P_BONES, 0, read));
  EXPECT_EQ(read, bones[0]);

  commitAll(*material);
  // Zero matrices differ from what is stored, so a partial write would show in element 0. Unlike
  // the float array write, which cuts a long run off, a matrix run is taken whole or not at all.
  const core::matrix4 others[2] = {core::matrix4(core::EM4CONST_ZERO), core::matrix4(core::EM4CONST_ZERO)};
  for (const SRefusedMatrixRange& c : kRefusedMatrixRanges) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(material->setParameter(c.id, others, c.first, c.count));
    EXPECT_FALSE(material->isTechniqueDirty(0));
    ASSERT_TRUE(material->getParameter(P_BONES, 0, read));
    EXPECT_EQ(read, bones[0]);
  }
}

TEST_F(MaterialParameters, WritableMatrixBlocksAreTheElementsOwnStorage) {
  const CMaterialPtr material = CMaterial::allocate(makeRenderer(), "m");
  core::matrix4 placed;
  placed.setTranslation({1, 2, 3});
  ASSERT_TRUE(material->setParameter(P_BONES, 0, placed));
  commitAll(*material);
  // Only element 0 has been set, so it alone owns a block. The request below must create one for
  // element 1, which accounts for the single extra live block.
  const u32 liveBefore = getLiveMatrixBlockCount();
  f32* blocks[2] = {};
  ASSERT_TRUE(material->getWritableMatrices(P_BONES, 0, 2, blocks));
  // The material is marked when the blocks are handed out, because writes made later through the
  // pointers pass it by unnoticed. A caller who keeps a pointer across a commit gets no new mark
  // from writing to it.
  EXPECT_TRUE(material->isTechniqueDirty(0));
  // Element 0 keeps its block and value; element 1 takes a block of its own.
  ASSERT_NE(blocks[0], nullptr);
  ASSERT_NE(blocks[1], nullptr);
  EXPECT_NE(blocks[0], blocks[1]);
  EXPECT_EQ(std::vector<f32>(blocks[0], blocks[0] + 16), std::vector<f32>(placed.M, placed.M + 16));
  EXPECT_EQ(getLiveMatrixBlockCount(), liveBefore + 1);
  core::matrix4 written;
  written.setTranslation({4, 5, 6});
  // The matrix is written straight into the block, with no setter after it, and the next read must
  // already see it.
  std::memcpy(blocks[1], written.M, sizeof(written.M));
  core::matrix4 read;
  ASSERT_TRUE(material->getParameter(P_BONES, 1, read));
  EXPECT_EQ(read, written);
  // From element 1 on: the same block again.
  f32* second = nullptr;
  ASSERT_TRUE(material->getWritableMatrices(P_BONES, 1, 1, &second));
  // Asking again gives the same address, as an element that has a block keeps it.
  EXPECT_EQ(second, blocks[1]);

  commitAll(*material);
  for (const SRefusedMatrixRange& c : kRefusedMatrixRanges) {
    SCOPED_TRACE(c.name);
    // The array starts out null, so a refused call that filled part of it before failing would be
    // noticed.
    f32* untouched[2] = {};
    EXPECT_FALSE(material->getWritableMatrices(c.id, c.first, c.count, untouched));
    EXPECT_FALSE(material->isTechniqueDirty(0));
    EXPECT_EQ(untouched[0], nullptr);
    EXPECT_EQ(untouched[1], nullptr);
  }
}

TEST_F(Material, TexturesAndLightsAreHeldWhileReferenced) {
  const CMaterialRendererPtr renderer = makeRenderer();
  const ITexturePtr stone = makeTexture("stone");
  const SLightPtr sun = new SLight();
  // The table is shared by the program, so live handles are compared with a number taken
  // beforehand.
  const u32 handlesBefore = getTextureHandleTable().getLiveCount();
  {
    const CMaterialPtr material = CMaterial::allocate(renderer, "m");
    ASSERT_TRUE(material->setParameter(P_BASE_MAP, 0, stone));
    ASSERT_TRUE(material->setParameter(P_LIGHT, 0, sun));
    // One reference is the test's and one comes from the slot. Each further slot adds another, as
    // the clone shows with 3, but the texture still has a single live handle.
    EXPECT_EQ(stone->getReferenceCount(), 2);
    EXPECT_EQ(sun->ReferenceCounter.load(), 2);
    EXPECT_EQ(getTextureHandleTable().getLiveCount(), handlesBefore + 1);

    const CMaterialPtr copy = material->clone();
    EXPECT_EQ(stone->getReferenceCount(), 3);
    EXPECT_EQ(sun->ReferenceCounter.load(), 3);
    // The same texture keeps one handle: both blocks hold the same bytes.
    EXPECT_EQ(std::memcmp(material->getParameterBlock(), copy->getParameterBlock(),
                          renderer->getParameterDataSize()),
              0);

    // Clearing one material must not affect the clone, which holds references of its own. Both
    // materials and held end with this block, so the counts after it show whether everything was
    // given back.
    material->clearParameters();
    EXPECT_EQ(stone->getReferenceCount(), 2);
    ITexturePtr held;
    ASSERT_TRUE(copy->getParameter(P_BASE_MAP, 0, held));
    EXPECT_EQ(held, stone);
    EXPECT_EQ(stone->getReferenceCount(), 3);
  }
  EXPECT_EQ(stone->getReferenceCount(), 1);
  EXPECT_EQ(sun->ReferenceCounter.load(), 1);
  EXPECT_EQ(getTextureHandleTable().getLiveCount(), handlesBefore);
}

TEST_F(Material, CloneOwnsItsMatrices) {
  const CMaterialRendererPtr renderer = makeRenderer();
  const u32 blocksBefore = getLiveMatrixBlockCount();
  core::matrix4 translation;
  translation.M[12] = 5;
  CMaterialPtr original = CMaterial::allocate(renderer, "original");
  ASSERT_TRUE(original->setParameter(P_WORLD, 0, translation));
  CMaterialPtr copy = original->clone();
  // A clone cannot share matrix handles, or a write to one material would show in the other. It
  // takes a block for the one matrix that is set, which makes two; unset matrices take none.
  EXPECT_EQ(getLiveMatrixBlockCount(), blocksBefore + 2);

  core::matrix4 other;
  other.M[13] = 9;
  ASSERT_TRUE(copy->setParameter(P_WORLD, 0, other));
  core::matrix4 read;
  ASSERT_TRUE(original->getParameter(P_WORLD, 0, read));
  EXPECT_TRUE(read == translation);

  // The original goes first, so the copy is read after the original's block has been returned to
  // the pool.
  original = nullptr;
  ASSERT_TRUE(copy->getParameter(P_WORLD, 0, read));
  EXPECT_TRUE(read == other);
  copy = nullptr;
  EXPECT_EQ(getLiveMatrixBlockCount(), blocksBefore);
}

TEST_F(Material, CloneKeepsStateAndMarksParametersChanged) {
  const CMaterialPtr material = CMaterial::allocate(makeRenderer(), "rock", 1);
  // The technique byte is 2 x base + modifier bits, here 2 x 1 + 1 = 3, and the clone must have
  // all of it.
  material->setTechniqueModifiers(1);
  material->setGroup(2);
  ASSERT_TRUE(material->setParameter(P_SCALE, 0, 0.25f));
  commitAll(*material);
  const u32 hash = material->getHashCode(0);

  const CMaterialPtr copy = material->clone();
  EXPECT_STREQ(copy->getName(), "rock");
  EXPECT_EQ(copy->getTechniqueByte(), 3);
  EXPECT_EQ(copy->getGroup(), 2);
  // The two masks are treated differently: the clone starts with every technique dirty but takes
  // the rebind mask over as it is. The hash code comes along too, so it is available before the
  // first refresh.
  EXPECT_EQ(copy->getDirtyTechniques(), 0xFFFF);
  EXPECT_EQ(copy->getRebindTechniques(), material->getRebindTechniques());
  EXPECT_EQ(copy->getHashCode(0), hash);
  f32 scale = 0;
  ASSERT_TRUE(copy->getParameter(P_SCALE, 0, scale));
  EXPECT_EQ(scale, 0.25f);
  EXPECT_STREQ(material->clone("pebble")->getName(), "pebble");
}

TEST_F(Material, ResetKeepsModifierBitsAndRestoresDefaults) {
  const CMaterialRendererPtr renderer = makeRenderer();
  {
    const CMaterialPtr defaults = CMaterial::allocate(renderer, "defaults");
    ASSERT_TRUE(defaults->setParameter(P_SCALE, 0, 2.0f));
    // The renderer takes over the values of a prepared material as its defaults. That material is
    // gone after this block, so the 2.0 read below can only come from the renderer.
    ASSERT_TRUE(renderer->setDefaultParameters(*defaults));
  }
  const CMaterialPtr material = CMaterial::allocate(renderer, "m", 1);
  f32 scale = 0;
  ASSERT_TRUE(material->getParameter(P_SCALE, 0, scale));
  EXPECT_EQ(scale, 2.0f);
  material->setTechniqueModifiers(1);
  material->setGroup(1);
  ASSERT_TRUE(material->setParameter(P_SCALE, 0, 7.0f));
  commitAll(*material);

  // The byte was 3, that is glow with fog. The reset takes the base back to 0 and keeps the fog
  // bit, which leaves 1; group and values return to their defaults.
  material->reset();
  EXPECT_EQ(material->getTechniqueByte(), 1);  // base 0, modifier kept
  EXPECT_EQ(material->getGroup(), 0);
  EXPECT_TRUE(isMarked(*material));
  ASSERT_TRUE(material->getParameter(P_SCALE, 0, scale));
  EXPECT_EQ(scale, 2.0f);
}

TEST_F(Material, AssignTakesValuesOfTheSameRendererOnly) {
  const CMaterialRendererPtr renderer = makeRenderer();
  const CMaterialPtr source = CMaterial::allocate(renderer, "source", 1);
  ASSERT_TRUE(source->setParameter(P_COUNT, 0, 9));
  const CMaterialPtr target = CMaterial::allocate(renderer, "target");
  commitAll(*target);
  // The mask is kept for comparison because assign, like clone, marks the techniques dirty without
  // asking for a rebind.
  const u16 rebind = target->getRebindTechniques();

  EXPECT_TRUE(target->assign(source));
  s32 count = 0;
  ASSERT_TRUE(target->getParameter(P_COUNT, 0, count));
  EXPECT_EQ(count, 9);
  EXPECT_EQ(target->getBaseTechnique(), 1);
  EXPECT_EQ(target->getDirtyTechniques(), 0xFFFF);
  EXPECT_EQ(target->getRebindTechniques(), rebind);
  // Assigning a material to itself has to succeed, so it must not release its own values before
  // copying them.
  EXPECT_TRUE(target->assign(target));

  // The second renderer has the same parameters and techniques, and the assignment is still
  // refused: it must be the same renderer, not just one of the same layout.
  const CMaterialPtr stranger = CMaterial::allocate(makeRenderer(), "stranger");
  EXPECT_FALSE(target->assign(stranger));
}

TEST_F(Material, TechniqueNumberingAndModifiers) {
  QuietAsserts quiet;
  // The last argument of allocate is a base technique: with one modifier, base 1 becomes technique
  // 2.
  const CMaterialPtr material = CMaterial::allocate(makeRenderer(), "m", 1);
  EXPECT_EQ(material->getTechniqueByte(), 2);
  EXPECT_EQ(material->getBaseTechniqueCount(), 2);
  material->setTechniqueModifiers(1);
  EXPECT_TRUE(material->getTechniqueModifier(0));
  EXPECT_EQ(material->getTechniqueByte(), 3);
  material->setBaseTechnique(0);
  EXPECT_EQ(material->getTechniqueByte(), 1);
  // Out of range: reported and not taken (the technique indexes tables).
  material->setBaseTechnique(2);
  // Base 2 would be technique 4 or 5 and the renderer has only 0 to 3, so the old base is kept.
  EXPECT_EQ(material->getTechniqueByte(), 1);
  // Bits above the modifier count are reported and dropped.
  material->setTechniqueModifiers(0x3);
  // There is one modifier, so of 0x3 only bit 0 is taken. It was already set, and the byte stays
  // 1.
  EXPECT_EQ(material->getTechniqueByte(), 1);

  // Without modifiers the technique number is the base number itself, so base 1 gives 1 and not 2.
  const CMaterialPtr plain = CMaterial::allocate(makePlainRenderer(), "p", 1);
  EXPECT_EQ(plain->getTechniqueByte(), 1);
  EXPECT_EQ(plain->getBaseTechnique(), 1);
  EXPECT_EQ(plain->getMaterialRenderer()->getBaseTechniqueId("other"), 1);
  EXPECT_EQ(plain->getMaterialRenderer()->getBaseTechniqueId("missing"), 0xFF);
  // Only base names are known to this look-up; the name of a variant gives 0xFF just as an unknown
  // one does.
  EXPECT_EQ(material->getMaterialRenderer()->getBaseTechniqueId("solid|fog"), 0xFF);
}

TEST_F(Material, TechniqueMapsRemapTheBaseTechnique) {
  CMaterialRendererManager* manager = &this->manager();
  manager->addTechniqueModifier("night");
  manager->addGroup("default");
  manager->addGroup("props");
  const CMaterialRendererPtr renderer = makeRenderer();
  const u16 id = renderer->getID();
  // Here the number is a full technique with its modifier bits, unlike the base that allocate
  // takes. Passing 1 therefore means solid with fog rather than glow.
  const CMaterialPtr material = manager->createMaterialInstance(nullptr, id, 1, "m");  // solid, fog on
  ASSERT_TRUE(material);
  material->setGroup(1);

  // A map of -1 asks for the material's own technique, with no remapping.
  EXPECT_EQ(material->getTechnique(-1, manager), 1);
  EXPECT_EQ(material->getTechnique(0, manager), 1);  // no remap table yet
  // B = 2 base techniques, G = 2 groups: index 2 x (2 x 0 + group) + base.
  ASSERT_TRUE(manager->setTechniqueRemapTable(id, {0, 1, 1, 0}));
  // For group 1 and base 0 the entry is 2 x (0 + 1) + 0 = 2, which holds base 1. The modifier bit
  // is added again: 2 x 1 + 1 = 3. In group 0 entry 0 holds base 0, so the technique stays 1.
  EXPECT_EQ(material->getTechnique(0, manager), 3);  // glow, fog kept
  material->setGroup(0);
  EXPECT_EQ(material->getTechnique(0, manager), 1);
  // Two base techniques and two groups need four entries for a map; a table of two is refused.
  EXPECT_FALSE(manager->setTechniqueRemapTable(id, {0, 1}));
}

TEST_F(Material, HashCodes) {
  const CMaterialRendererPtr renderer = makeRenderer();
  const CMaterialPtr a = CMaterial::allocate(renderer, "a");
  const CMaterialPtr b = CMaterial::allocate(renderer, "b");
  // The two bytes of the id differ, so the order in which they are hashed shows in the result.
  const ITexturePtr texture = makeTexture("t", ETT_2D, 0x0102);
  for (const CMaterialPtr& m : {a, b}) {
    ASSERT_TRUE(m->setParameter(P_SCALE, 0, 0.5f));
    ASSERT_TRUE(m->setParameter(P_BASE_MAP, 0, texture));
  }
  // Only excluded semantics differ: bone matrices and the weight mask.
  core::matrix4 bone;
  // Materials that differ only in their bones or weights should still get equal hash codes, since
  // the default exclusion leaves these semantics out.
  bone.M[0] = 3;
  ASSERT_TRUE(a->setParameter(P_BONES, 1, bone));
  const f32 weights[3] = {1, 2, 3};
  ASSERT_TRUE(b->setParameterConverted(P_WEIGHTS, weights, 0, 3));
  a->refreshTechnique(0);
  b->refreshTechnique(0);
  EXPECT_EQ(a->getHashCode(0), b->getHashCode(0));
  EXPECT_EQ(a->getRebindTechniques() & 1, 0);
  EXPECT_TRUE(a->hasSameParameters(0, 1, *b, 0, IShader::DEFAULT_EXCLUDED_SEMANTICS, false));
  // With no semantics excluded the same pair counts as different. The exclusion must therefore be
  // the same for hashing and comparing, or equal codes would not mean equal parameters.
  EXPECT_FALSE(a->hasSameParameters(0, 1, *b, 0, 0, false));

  // The texture hash is made of the two bytes of each texture's id.
  const CMaterialPtr c = CMaterial::allocate(renderer, "c");
  ASSERT_TRUE(c->setParameter(P_BASE_MAP, 0, texture));
  // All semantics are excluded here, and the textures are still hashed. The id's low byte goes
  // first: 2 x 13 + 1 = 27. The volume sampler, which is unset, adds nothing to the sum.
  c->computeHashCode(0, ~0ull);
  EXPECT_EQ(c->getHashCode(0) >> 16, (2u * 13 + 1) & 0xFFFF);

  // A two-pass technique has no hash code.
  a->setBaseTechnique(1);
  // Technique 2 is glow, which has two passes, so it gets the reserved value instead of a code.
  // Callers must not take two such values as a sign of equal materials.
  a->updateHashCode(2, 0);
  EXPECT_EQ(a->getHashCode(2), CMaterial::NO_HASH_CODE);
}

TEST_F(Material, HashCodeHalvesFoldTextureIdsAndValueBytes) {
  const CMaterialRendererPtr renderer = makeStateRenderer();
  const ITexturePtr texture = makeTexture("t", ETT_2D, 0x0102);
  // h = h * 13 + byte over the integer's four bytes, low byte first, then
  // the 64 bytes of the matrix; only the low 16 bits of each half are kept.
  // An unset matrix hashes as the identity, like a set identity.
  auto identityFold = [](u32 h) {
    // The fold continues from the hash of the integer instead of starting at 0, as the matrix
    // follows it in the same half.
    const core::matrix4 identity;
    const u8* bytes = reinterpret_cast<const u8*>(identity.M);
    for (int i = 0; i < 64; ++i) h = h * 13 + bytes[i];
    return h;
  };
  struct Case {
    const char* name;
    s32 count;
    bool textured;
    u32 valueHashBeforeMatrix;
  };
  // Traced for 0x0201: 1, then 1 x 13 + 2 = 15, then two zero bytes make 15 x 169 = 2535. For -1
  // it is 255 x (2197 + 169 + 13 + 1) = 606900, which shows that cutting to 16 bits at the end is
  // enough.
  const Case cases[] = {
      {"one", 1, false, 2197},          // 01 00 00 00
      {"two bytes", 0x0201, false, 2535},  // 01 02 00 00
      {"all bits", -1, false, 606900},  // FF FF FF FF, beyond 16 bits
      {"with a texture", 1, true, 2197},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CMaterialPtr material = CMaterial::allocate(renderer, "m");
    ASSERT_TRUE(material->setParameter(P_COUNT, 0, c.count));
    if (c.textured) {
      ASSERT_TRUE(material->setParameter(u16(1), 0, texture));
    }
    material->computeHashCode(0, 0);
    // A texture id goes into the upper half alone, so the case with a texture expects the same
    // value half as the case \"one\".
    const u32 textureHalf = c.textured ? 2u * 13 + 1 : 0u;
    EXPECT_EQ(material->getHashCode(0), (textureHalf << 16) | (identityFold(c.valueHashBeforeMatrix) & 0xFFFF));
    // Another matrix changes the value half only.
    core::matrix4 moved;
    moved.M[12] = 5;
    ASSERT_TRUE(material->setParameter(u16(2), 0, moved));
    // Setting a parameter does not change the stored code, so it can still be read here and
    // compared with the one computed next.
    const u32 before = material->getHashCode(0);
    material->computeHashCode(0, 0);
    EXPECT_EQ(material->getHashCode(0) >> 16, before >> 16);
    EXPECT_NE(material->getHashCode(0) & 0xFFFF, before & 0xFFFF);
  }
}

TEST_F(Material, BatchingEqualityTreatsUnsetMatrixAsIdentityAndViewsAsParents) {
  const CMaterialRendererPtr renderer = makeRenderer();
  const CMaterialPtr a = CMaterial::allocate(renderer, "a");
  const CMaterialPtr b = CMaterial::allocate(renderer, "b");
  // One material has no matrix block and the other has one holding the identity. They must match,
  // so handles cannot simply be compared as bytes.
  ASSERT_TRUE(b->setParameter(P_WORLD, 0, core::matrix4()));
  EXPECT_TRUE(a->hasSameParameters(0, 1, *b, 0, 0, false));

  const ITexturePtr atlas = makeTexture("atlas");
  ASSERT_TRUE(a->setParameter(P_BASE_MAP, 0, atlas));
  EXPECT_FALSE(a->hasSameParameters(0, 1, *b, 0, 0, false));
  const ITexturePtr part = new ViewTexture("part", atlas);
  ASSERT_TRUE(b->setParameter(P_BASE_MAP, 0, part));
  // The view and the atlas are different objects with different handles, but a view counts as its
  // parent, so the two can be drawn together.
  EXPECT_TRUE(a->hasSameParameters(0, 1, *b, 0, 0, false));

  // A flagged parameter is skipped only on request.
  ASSERT_TRUE(a->setParameter(P_SCALE, 0, 1.0f));
  EXPECT_FALSE(a->hasSameParameters(0, 1, *b, 0, 0, false));
  // Scale now differs, 1 against 0. It carries the instanciable flag, so the last argument lets
  // the comparison pass over it; without that request it counts like any other value.
  EXPECT_TRUE(a->hasSameParameters(0, 1, *b, 0, 0, true));
}

TEST_F(Material, RenderListOrdering) {
  const CMaterialRendererPtr renderer = makeRenderer();
  const CMaterialPtr a = CMaterial::allocate(renderer, "a");
  const CMaterialPtr b = CMaterial::allocate(renderer, "b");
  // Equal materials are not less than each other, as a sort needs a strict order. The tests below
  // check most pairs in both directions for the same reason.
  EXPECT_FALSE(a->isLessThan(0, 1, *b, 0));
  // Shader ids first: technique 1's shader id is larger.
  EXPECT_TRUE(a->isLessThan(0, 1, *b, 1));
  EXPECT_FALSE(b->isLessThan(1, 1, *a, 0));

  // Values compare as bytes; a texture difference decides before them.
  ASSERT_TRUE(b->setParameter(P_COUNT, 0, 1));
  // The other count is still 0, so its bytes sort before those of 1.
  EXPECT_TRUE(a->isLessThan(0, 1, *b, 0));
  EXPECT_FALSE(b->isLessThan(0, 1, *a, 0));
  const ITexturePtr stone = makeTexture("stone");
  ASSERT_TRUE(a->setParameter(P_BASE_MAP, 0, stone));
  // By the count alone a would come first. The texture outweighs it and turns the order round,
  // with the null sampler of b in front.
  EXPECT_TRUE(b->isLessThan(0, 1, *a, 0));  // null sorts first
  EXPECT_FALSE(a->isLessThan(0, 1, *b, 0));
}

TEST_F(Material, RenderStateDecidesAfterTexturesAndBeforeValues) {
  // This renderer has one shader for both techniques, so the comparison gets past the shader ids
  // and reaches the render state.
  const CMaterialRendererPtr renderer = makeStateRenderer();
  const CMaterialPtr a = CMaterial::allocate(renderer, "a");
  const CMaterialPtr b = CMaterial::allocate(renderer, "b");
  // Same shader, same values: the smaller render state sorts first.
  EXPECT_TRUE(a->isLessThan(0, 1, *b, 1));
  EXPECT_FALSE(b->isLessThan(1, 1, *a, 0));
  EXPECT_FALSE(a->isLessThan(0, 1, *b, 0));

  // A value difference is pending only: the render state still decides.
  ASSERT_TRUE(a->setParameter(P_COUNT, 0, 5));
  // The count of 5 would put a last, but its technique has stencil reference 1 against 2 and so it
  // still comes first. The comparison must remember the difference in values and go on to the
  // render state.
  EXPECT_TRUE(a->isLessThan(0, 1, *b, 1));
  EXPECT_FALSE(b->isLessThan(1, 1, *a, 0));
  // With equal render states the pending difference decides.
  EXPECT_FALSE(a->isLessThan(0, 1, *b, 0));
  EXPECT_TRUE(b->isLessThan(0, 1, *a, 0));

  // A texture difference decides at once, before the render state.
  const ITexturePtr stone = makeTexture("stone");
  ASSERT_TRUE(a->setParameter(u16(1), 0, stone));
  // The full order is shader id, textures, render state, values. With a texture against none, a
  // now sorts last although its render state is the smaller one.
  EXPECT_FALSE(a->isLessThan(0, 1, *b, 1));
  EXPECT_TRUE(b->isLessThan(1, 1, *a, 0));
}

// A registry that lists materials and drops them on request.
class MaterialList : public IMaterialOwner {
 public:
  // The list holds a counted reference itself. The owner is set so that the material can ask to be
  // dropped once that is the only reference left.
  void add(const CMaterialPtr& material) {
    material->setOwner(this);
    mMaterials.push_back(material);
  }
  void removeMaterial(CMaterial* material) override {
    for (auto it = mMaterials.begin(); it != mMaterials.end(); ++it) {
      if (it->get() == material) {
        // Erasing gives up the list's reference and may destroy the material, and it makes the
        // iterator invalid, so the function returns at once. A material that is not in the list is
        // ignored.
        mMaterials.erase(it);
        return;
      }
    }
  }
  size_t size() const { return mMaterials.size(); }

 private:
  std::vector<CMaterialPtr> mMaterials;
};

TEST_F(Material, LastOutsideReferenceLetsTheOwnerGo) {
  const CMaterialRendererPtr renderer = makeRenderer();
  MaterialList list;
  CMaterialPtr material = CMaterial::allocate(renderer, "owned");
  list.add(material);
  CMaterialPtr second = material;
  // The three are material, second and the list's own.
  EXPECT_EQ(material->getReferenceCount(), 3);
  // One outside reference is still left after this, so the list must keep its entry.
  second = nullptr;
  EXPECT_EQ(list.size(), 1u);
  const s32 rendererReferences = renderer->getReferenceCount();
  // This leaves only the list's reference, at which point the material has its owner remove it.
  // The renderer's count falling by one shows that it was really destroyed and not just taken off
  // the list.
  material = nullptr;
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(renderer->getReferenceCount(), rendererReferences - 1);
}

TEST_F(Material, DumpDescribesTechniquesAndParameters) {
  const CMaterialPtr material = CMaterial::allocate(makeRenderer(), "rock", 1);
  material->setTechniqueModifiers(1);
  const f32 weights[3] = {0.25f, 0.5f, 0.75f};
  ASSERT_TRUE(material->setParameterConverted(P_WEIGHTS, weights, 0, 3));
  const SLightPtr sun = new SLight();
  ASSERT_TRUE(material->setParameter(P_LIGHT, 0, sun));

  const boost::intrusive_ptr<io::CAttributes> attributes = new io::CAttributes();
  material->serializeAttributes(attributes.get());
  EXPECT_STREQ(attributes->getAttributeName(0), "Name");
  EXPECT_STREQ(attributes->getAttributeName(1), "Material Renderer");
  EXPECT_STREQ(attributes->getAttributeName(2), "BDAE File");
  // Base and used technique are dumped apart: base 1 is \"glow\", and with the fog bit set
  // technique 3, \"glow|fog\", is the one in use.
  EXPECT_STREQ(attributes->getAttributeAsEnumeration("BaseTechnique"), "glow");
  EXPECT_STREQ(attributes->getAttributeAsEnumeration("Used Technique"), "glow|fog");
  attributes->beginGroup("Technique Modifiers");
  EXPECT_TRUE(attributes->getAttributeAsBool("fog"));
  attributes->endGroup();
  attributes->beginGroup("Parameters");
  attributes->beginGroup("weights");
  EXPECT_EQ(attributes->getAttributeAsInt("Id"), P_WEIGHTS);
  EXPECT_STREQ(attributes->getAttributeAsEnumeration("Type"), "weight_mask");
  EXPECT_STREQ(attributes->getAttributeAsEnumeration("Value Type"), "float");
  EXPECT_EQ(attributes->getAttributeAsInt("Array Size"), 3);
  EXPECT_EQ(attributes->getAttributeAsFloat("[2]"), 0.75f);
  attributes->endGroup();
  attributes->beginGroup("flags");
  // The four are Id, Type, Value Type and Array Size, as in the weights group. A type that has no
  // attribute form leaves out its value and is not an error.
  EXPECT_EQ(attributes->getAttributeCount(), 4u);  // ubyte values have no attribute
  attributes->endGroup();
  attributes->beginGroup("bones");
  // This bone was never set and is dumped as the identity.
  EXPECT_EQ(attributes->getAttributeAsMatrix("[1]"), core::matrix4());
  attributes->endGroup();
  attributes->beginGroup("light");
  EXPECT_EQ(attributes->getAttributeAsLight("value"), sun);
  attributes->endGroup();
  attributes->endGroup();
}

TEST_F(Material, DumpsToAttributeXmlAndReadsBack) {
  const boost::intrusive_ptr<io::test::FakeTextureLookup> textures = new io::test::FakeTextureLookup();
  // Both attribute sets are given this look-up, so a texture written by its name can be turned
  // back into the same object when read.
  const ITexturePtr stone = textures->add("stone", "textures/stone.png", 4);

  const CMaterialPtr material = CMaterial::allocate(makeDumpRenderer(), "rock", 1);
  material->setTechniqueModifiers(1);
  core::matrix4 world;
  world.M[12] = 2.5f;
  const f32 weights[3] = {0.25f, 0.5f, 0.75f};
  ASSERT_TRUE(material->setParameter(0, 0, -3));
  ASSERT_TRUE(material->setParameter(1, 0, core::vector3df(1, 2, 3)));
  ASSERT_TRUE(material->setParameter(2, 0, core::vector4df(0.5f, 1, 2, 4)));
  ASSERT_TRUE(material->setParameter(3, 0, SColor(255, 10, 20, 30)));
  ASSERT_TRUE(material->setParameter(4, 0, SColorf(0.5f, 0.25f, 0.125f, 1)));
  // Only element 1 is set. Element 0 has no block, so the round trip covers a matrix that was set
  // and one that was not.
  ASSERT_TRUE(material->setParameter(5, 1, world));
  ASSERT_TRUE(material->setParameterConverted(6, weights, 0, 3));
  ASSERT_TRUE(material->setParameter(7, 0, stone));

  const boost::intrusive_ptr<io::CAttributes> written = new io::CAttributes(textures);
  material->serializeAttributes(written.get());

  const boost::intrusive_ptr<io::test::MemoryWriteFile> file = new io::test::MemoryWriteFile();
  io::CXMLAttributesWriter writer(new io::CXMLWriter(file, false), true, L"attributes");
  ASSERT_TRUE(writer.write(written.get()));

  const std::string& bytes = file->bytes();
  auto* memory = new u8[bytes.size()];
  std::memcpy(memory, bytes.data(), bytes.size());
  io::CXMLAttributesReader reader(io::createWideXMLReader(io::createMemoryReadFile(
                                      memory, static_cast<u32>(bytes.size()), "memory.xml", true)),
                                  false, L"attributes");
  const boost::intrusive_ptr<io::CAttributes> read = new io::CAttributes(textures);
  ASSERT_TRUE(reader.read(read.get()));
  // The sets are compared as a whole first; the checks after that make sure the texture and the
  // matrix came back as the values set at the start, not merely alike on both sides.
  io::test::expectSameSet(*written, *read);

  read->beginGroup("Parameters");
  read->beginGroup("baseMap");
  EXPECT_EQ(read->getAttributeAsTexture("value"), stone);
  read->endGroup();
  read->beginGroup("world");
  EXPECT_EQ(read->getAttributeAsMatrix("[1]"), world);
  read->endGroup();
  read->endGroup();
}

TEST_F(Material, DumpOfARendererWithoutModifiers) {
  const CMaterialPtr material = CMaterial::allocate(makePlainRenderer(), "p");
  const boost::intrusive_ptr<io::CAttributes> attributes = new io::CAttributes();
  material->serializeAttributes(attributes.get());
  // A renderer without modifiers gets no \"Technique Modifiers\" group at all, rather than an
  // empty one.
  EXPECT_EQ(attributes->getGroupCount(), 1u);  // "Parameters" only
  attributes->beginGroup("Parameters");
  attributes->beginGroup("weights");
  // Values begin at index 4, after the four attributes that describe the parameter.
  EXPECT_STREQ(attributes->getAttributeName(4), "[0]");
  EXPECT_STREQ(attributes->getAttributeName(5), "[1]");
  EXPECT_STREQ(attributes->getAttributeName(6), "[2]");
  attributes->endGroup();
  attributes->beginGroup("count");
  EXPECT_STREQ(attributes->getAttributeName(4), "value");
  attributes->endGroup();
  attributes->endGroup();
}

TEST_F(MaterialRendererManager, CreatesInstancesAndSnapshots) {
  QuietAsserts quiet;
  CMaterialRendererManager* manager = &this->manager();
  // No renderer stands in for unknown ids yet, so the result is null. The cast to u16 makes this a
  // look-up by id, not by one of the built-in kinds used below.
  EXPECT_FALSE(manager->createMaterialInstance(nullptr, u16(7), 0, "broken")) << "no renderer of id 7";
  const CMaterialRendererPtr plain = makePlainRenderer();
  ASSERT_TRUE(manager->setBuiltinMaterialRenderer(EBMR_INVALID, plain));
  const CMaterialPtr error = manager->createMaterialInstance(nullptr, EBMR_INVALID, 0, "x");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->getMaterialRenderer(), plain);
  EXPECT_STREQ(error->getName(), "x");

  const CMaterialRendererPtr renderer = makeRenderer();
  const u16 id = renderer->getID();
  // Ids are handed out in order: the plain renderer took 0, so this one is 1.
  EXPECT_EQ(id, 1);
  const CMaterialPtr material = manager->createMaterialInstance(nullptr, id, 2, "m");
  ASSERT_TRUE(material->setParameter(P_COUNT, 0, 5));
  const CMaterialPtr snapshot = manager->getSnapshotMaterial(material);
  ASSERT_TRUE(snapshot);
  // The snapshot is a separate material with the same values and technique. Asking again for an
  // unchanged material gives the same snapshot, so a caller may compare pointers.
  EXPECT_NE(snapshot, material);
  s32 count = 0;
  ASSERT_TRUE(snapshot->getParameter(P_COUNT, 0, count));
  EXPECT_EQ(count, 5);
  EXPECT_EQ(snapshot->getTechniqueByte(), 2);
  EXPECT_EQ(manager->getSnapshotMaterial(material), snapshot);
}

TEST_F(MaterialRendererManager, RemoveUnusedDropsRenderersOnlyItHolds) {
  CMaterialRendererManager* manager = &this->manager();
  // The returned pointer is gone at the end of the statement. Only the id is kept, so the test
  // itself holds neither renderer.
  const u16 kept = makeRenderer()->getID();
  const u16 dropped = makePlainRenderer()->getID();
  const CMaterialPtr material = manager->createMaterialInstance(nullptr, kept, 0, "m");
  // The material is a temporary, but a snapshot was made of it. That snapshot must not keep the
  // renderer in use, or it would survive the clean-up below.
  manager->getSnapshotMaterial(manager->createMaterialInstance(nullptr, dropped, 0, "gone"));
  manager->removeUnused();
  EXPECT_TRUE(manager->getMaterialRenderer(kept));
  EXPECT_FALSE(manager->getMaterialRenderer(dropped));
}

TEST(MatrixPool, HandsOutBlocksAcrossThreads) {
  const u32 before = getLiveMatrixBlockCount();
  std::vector<std::thread> threads;
  std::atomic<bool> failed{false};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failed] {
      std::vector<u32> handles;
      for (int i = 0; i < 300; ++i) {
        const u32 handle = allocateMatrixHandle();
        if (handle == 0) failed = true;
        // The values t * 1000 + i are distinct for each thread and step, as i stays below 300, and
        // a float holds them exactly. A block given to two threads at once would show the wrong
        // number in one of them.
        getMatrixBlock(handle)[0] = static_cast<f32>(t * 1000 + i);
        handles.push_back(handle);
      }
      for (int i = 0; i < 300; ++i) {
        if (getMatrixBlock(handles[i])[0] != static_cast<f32>(t * 1000 + i)) failed = true;
        releaseMatrixHandle(handles[i]);
      }
      // Blocks can also be taken and returned by address alone, without a handle; these have to be
      // counted the same way.
      f32* block = allocateMatrixBlock();
      releaseMatrixBlock(block);
    });
  }
  // All threads must have ended before the count is compared, since their blocks are live until
  // then.
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(failed);
  EXPECT_EQ(getLiveMatrixBlockCount(), before);
}

// Blocks released on a thread other than their allocator's are kept by that
// thread for its next allocations: they count as free meanwhile, and each is
// handed out once.
TEST(MatrixPool, BlocksKeptByAThreadAreFreeAndHandedOutOnce) {
  const u32 before = getLiveMatrixBlockCount();
  std::vector<u32> made;
  for (int i = 0; i < 100; ++i) made.push_back(allocateMatrixHandle());
  EXPECT_EQ(getLiveMatrixBlockCount(), before + 100);
  u32 whileKept = 0;
  u32 whileRetaken = 0;
  // A set drops duplicates, so its size of 100 proves that no handle was given out twice.
  std::set<u32> retaken;
  std::thread worker([&] {
    for (const u32 handle : made) releaseMatrixHandle(handle);
    // The counts are taken inside the worker, while it still holds what it released. The variables
    // need no lock, because they are read only after the join.
    whileKept = getLiveMatrixBlockCount();
    for (int i = 0; i < 100; ++i) retaken.insert(allocateMatrixHandle());
    whileRetaken = getLiveMatrixBlockCount();
    for (const u32 handle : retaken) releaseMatrixHandle(handle);
  });
  worker.join();
  EXPECT_EQ(whileKept, before);
  EXPECT_EQ(whileRetaken, before + 100);
  EXPECT_EQ(retaken.size(), 100u);
  EXPECT_EQ(retaken.count(0u), 0u);
  EXPECT_EQ(getLiveMatrixBlockCount(), before);
}

// A block a thread takes again, whichever way it was given back, comes with
// its own handle's address: writes through one reach the other.
TEST(MatrixPool, ABlockTakenAgainComesWithItsHandlesAddress) {
  const u32 before = getLiveMatrixBlockCount();
  std::thread worker([] {
    std::vector<u32> handles;
    for (int i = 0; i < 40; ++i) handles.push_back(allocateMatrixHandle());
    // Half given back with their blocks, half by handle alone; then more than
    // a thread keeps, so that some go back to the pool.
    for (size_t i = 0; i < handles.size(); ++i) {
      // Both forms of release are mixed, so a thread's store of free blocks must end up with the
      // right address for each handle, whether or not the address came with it.
      if (i % 2 == 0)
        releaseMatrixHandle(handles[i], getMatrixBlock(handles[i]));
      else
        releaseMatrixHandle(handles[i]);
    }
    std::vector<std::pair<u32, f32*>> taken;
    // More are taken than the 40 given back, so some must come from elsewhere; the handle and its
    // address have to agree for all of them.
    for (int i = 0; i < 100; ++i) {
      f32* block = nullptr;
      const u32 handle = allocateMatrixHandle(&block);
      EXPECT_NE(handle, 0u);
      EXPECT_EQ(block, getMatrixBlock(handle));
      block[15] = static_cast<f32>(i);
      taken.emplace_back(handle, block);
    }
    for (size_t i = 0; i < taken.size(); ++i) {
      // Every block is checked only after all have been written. If two handles led to one block,
      // the later write would have replaced the earlier number.
      EXPECT_EQ(getMatrixBlock(taken[i].first)[15], static_cast<f32>(i));
      releaseMatrixHandle(taken[i].first, taken[i].second);
    }
  });
  worker.join();
  EXPECT_EQ(getLiveMatrixBlockCount(), before);
}

TEST(HandleTable, OneHandlePerLiveObject) {
  const auto owned = std::make_unique<CHandleTable<SLight>>();
  CHandleTable<SLight>& table = *owned;
  const SLightPtr a = new SLight();
  const SLightPtr b = new SLight();
  const u32 ha = table.acquire(a.get());
  // Acquiring an object again returns the same handle and adds a reference. This is what lets
  // equal textures in two parameter blocks compare equal as bytes.
  EXPECT_EQ(table.acquire(a.get()), ha);
  const u32 hb = table.acquire(b.get());
  EXPECT_NE(ha, hb);
  EXPECT_EQ(table.get(ha), a.get());
  // One reference is the test's and one comes from each of the two acquires, so the handle needs
  // two releases before it is free.
  EXPECT_EQ(a->ReferenceCounter.load(), 3);
  EXPECT_EQ(table.acquire(nullptr), 0u);
  // Handle 0 stands for null in both directions, so a zeroed slot reads as empty.
  EXPECT_EQ(table.get(0), nullptr);
  table.release(ha);
  table.release(ha);
  EXPECT_EQ(table.get(ha), nullptr);
  EXPECT_EQ(a->ReferenceCounter.load(), 1);
  // A freed handle is reused.
  const SLightPtr c = new SLight();
  // The freed number now names another object. A handle kept after its last release would
  // therefore lead to the wrong object instead of failing.
  EXPECT_EQ(table.acquire(c.get()), ha);
  table.release(ha);
  table.release(hb);
  EXPECT_EQ(table.getLiveCount(), 0u);
}

}  // namespace
}  // namespace orvane::video
