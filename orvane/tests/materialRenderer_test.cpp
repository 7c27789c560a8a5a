// A finished material renderer: the binding tables of its passes (pairs in
// their order, automatic lists, global parameter uses), its default values
// with their typed setters, conversions, reset and release, the technique
// state keys, its look-ups and its description as attributes.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "materialRendererTestSupport.h"
#include "orvane/io/CAttributes.h"
#include "orvane/video/CHandleTable.h"
#include "orvane/video/CMatrixPool.h"
#include "orvane/video/CNullTexture.h"
#include "tbx/core/hash.h"

namespace orvane::video::test {
namespace {

constexpr f32 IDENTITY_3X3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The helpers are public because the checks of the typed-setter test call read through a
// MaterialRendererBlock reference. Inside a derived test class C++ refuses that for a protected
// member.
class MaterialRendererBlock : public CRendererTest {
 public:
  // A renderer of the given parameters, each bound to a vertex uniform of the
  // same description, in one technique "main" of one pass.
  CMaterialRendererPtr defineParameters(const char* name, const std::vector<SParameterSpec>& parameters) {
    // Parameter ids follow the order of the specs, so the first is id 0 and the second id 1; the
    // tests address parameters by these numbers. The null argument stands for a renderer without
    // technique modifiers.
    return defineRenderer(driver.get(), name, nullptr, {{"main", 1, 100}}, parameters);
  }
  // Element n lies at the parameter's byte offset plus n times sizeof(T), so T must have the
  // stored size of one element: a matrix or texture slot is read as its u32 handle. Neither index
  // nor element is checked here. With an offset of 4 and a matrix3 of 36 bytes, element 1 is read
  // at byte 40.
  template <class T>
  T read(const CMaterialRendererPtr& renderer, u16 index, u32 element = 0) {
    T value;
    // Copying the bytes, rather than casting the block pointer to T, asks nothing of the alignment
    // of the offset.
    std::memcpy(&value, renderer->getDefaultParameterBlock() + renderer->getParameterDef(index)->Index +
                            sizeof(T) * element,
                sizeof(T));
    return value;
  }
};

// The two shaders are made so that every group of a pass is filled. Indexes count from 0 within a
// stage: the vertex stage has the matrix 0, sunDirection 1, baseMap 2 and gloss 3; the fragment
// stage has LightPosition 0, tint 1 and fog_color 2. The matrix and fog_color are left unbound on
// purpose.
TEST_F(MaterialRendererBlock, PairsAreOrderedOrdinarySpecialGlobal) {
  const IShaderPtr mixed = shader(
      "mixed", {{"WorldViewProjection", ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT_MATRIX_4},
                {"sunDirection", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_3},
                {"baseMap", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 0},
                {"gloss", ESPT_SHININESS, ESPVT_FLOAT}},
      {{"LightPosition", ESPT_LIGHT_POSITION, ESPVT_FLOAT_VECTOR_3, 1, 0},
       {"tint", ESPT_COLOR, ESPVT_FLOAT_VECTOR_4},
       {"fog_color", ESPT_FOG_COLOR, ESPVT_FLOAT_VECTOR_4}});
  SContext context;
  manager().beginMaterialRenderer(driver.get(), "R", nullptr, true, context);
  // Ids are given in the order of these calls: base 0, gloss 1, light0 2, tint 3. They are the
  // renderer values in the upper halves of the pairs expected below.
  SParameter* base = context.addParameter("base", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1);
  SParameter* gloss = context.addParameter("gloss", ESPT_SHININESS, ESPVT_FLOAT, 1);
  SParameter* light = context.addParameter("light0", ESPT_LIGHT, ESPVT_LIGHT, 1);
  SParameter* tint = context.addParameter("tint", ESPT_COLOR, ESPVT_FLOAT_VECTOR_4, 1);
  context.beginTechnique("main");
  context.addRenderPass(mixed, SRenderState());
  STechniqueBuilder* technique = context.endTechnique();
  // The global is bound first and yet its pair is expected last: the grouping must come from the
  // kind of parameter, not from the order of the bind calls.
  ASSERT_TRUE(context.bindGlobalParameter("sun", ESPT_UNKNOWN, technique, 0, "sunDirection", ESS_VERTEX, true));
  ASSERT_TRUE(context.bindParameter(base, ESPT_UNKNOWN, technique, 0, "baseMap", ESS_VERTEX));
  ASSERT_TRUE(context.bindParameter(gloss, ESPT_UNKNOWN, technique, 0, "gloss", ESS_VERTEX));
  ASSERT_TRUE(context.bindParameter(light, ESPT_UNKNOWN, technique, 0, "LightPosition", ESS_FRAGMENT));
  ASSERT_TRUE(context.bindParameter(tint, ESPT_UNKNOWN, technique, 0, "tint", ESS_FRAGMENT));
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  ASSERT_NE(nullptr, renderer);

  const u16 sun = globals().getId("sun");
  const SRenderPass& pass = renderer->getPass(0, 0);
  // Definition list: the bindable parameters of the vertex stage, then of
  // the fragment stage.
  const std::vector<u16> slots(pass.DefinitionList, pass.DefinitionList + pass.getDefinitionCount());
  // Seven shader parameters give six slots. The matrix has none, while fog_color, which could be
  // bound but is not, keeps one holding 0xFFFF. The top bit 0x8000 marks a global id, so it cannot
  // be mistaken for a material parameter id.
  EXPECT_EQ((std::vector<u16>{u16(0x8000 | sun), 0, 1, 2, 3, 0xFFFF}), slots);
  // Pairs: (renderer value << 16) | (index | stage << 14); ordinary pairs
  // (gloss, tint), special ones (the texture, the light), then the global.
  ASSERT_EQ(5, pass.getPairCount());
  EXPECT_EQ(2, pass.OrdinaryPairCount);
  EXPECT_EQ(2, pass.SpecialPairCount);
  EXPECT_EQ(1, pass.getGlobalPairCount());
  const std::vector<u32> pairs(pass.Pairs, pass.Pairs + 5);
  // Traced for two of them: tint is id 3 on fragment index 1, giving 0x00034001, and baseMap is id
  // 0 on vertex index 2, giving 0x00000002. Within a group the vertex stage comes before the
  // fragment stage.
  EXPECT_EQ((std::vector<u32>{(1u << 16) | 3, (3u << 16) | (1 | 0x4000), (0u << 16) | 2, (2u << 16) | (0 | 0x4000),
                              (u32(0x8000 | sun) << 16) | 1}),
            pairs);
  // The driver feeds the matrix and, with no fog global, the fog colour.
  ASSERT_EQ(2, pass.AutomaticCount);
  // Automatic entries use the same packing as the lower half of a pair, so 2 | 0x4000 is
  // fog_color, fragment index 2. That parameter thus stands here and as an unbound slot in the
  // definition list.
  EXPECT_EQ(0, pass.AutomaticList[0]);
  EXPECT_EQ(2 | 0x4000, pass.AutomaticList[1]);
}

// Both parameters are fed by the driver, one in each stage, which leaves nothing to bind.
TEST_F(MaterialRendererBlock, PassWithOnlyAutomaticParametersHasNoPairsAndNoDefinitionList) {
  const IShaderPtr automatic =
      shader("automatic", {{"WorldViewProjection", ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT_MATRIX_4}},
             {{"Time", ESPT_TIME, ESPVT_FLOAT}});
  const CMaterialRendererPtr renderer = defineWith("R", automatic);
  const SRenderPass& pass = renderer->getPass(0, 0);
  // With no bindable parameter the list is null rather than a pointer to an empty range, so code
  // walking it must go by the count.
  EXPECT_EQ(nullptr, pass.DefinitionList);
  EXPECT_EQ(0, pass.getPairCount());
  ASSERT_EQ(2, pass.AutomaticCount);
  EXPECT_EQ(0, pass.AutomaticList[0]);
  EXPECT_EQ(0x4000, pass.AutomaticList[1]);
}

TEST_F(MaterialRendererBlock, TwoPassesBoundToOneGlobalAddTwoUsesAndDestructionRemovesBoth) {
  CMaterialRendererPtr renderer =
      defineRenderer(driver.get(), "R", nullptr, {{"main", 2, 100}}, {{"alpha", ESPT_CONSTANT, ESPVT_FLOAT}}, true);
  // The uses are counted per pass and not per renderer: one renderer with two passes, each binding
  // \"sun\", gives 2.
  const u16 sun = globals().getId("sun");
  EXPECT_EQ(2u, globals().getUseCount(sun));
  const u16 id = renderer->getID();
  // The id is read before this, because the pointer is gone afterwards. Dropping the test's
  // reference lets the removal below destroy the renderer, and it is the destruction that takes
  // the uses back.
  renderer = nullptr;
  ASSERT_TRUE(manager().removeMaterialRenderer(id));
  EXPECT_EQ(0u, globals().getUseCount(sun));
}

TEST_F(MaterialRendererBlock, MatrixDefaultsTakeAHandleAndDumpAsTheIdentity) {
  const CMaterialRendererPtr renderer =
      defineParameters("R", {{"world", ESPT_CONSTANT, ESPVT_FLOAT_MATRIX_4, 1},
                             {"basis", ESPT_CONSTANT, ESPVT_FLOAT_MATRIX_3, 2}});
  // A "float4x4" takes 4 bytes (a matrix-pool handle); two "float3x3" 72.
  EXPECT_EQ(0, renderer->getParameterDef(0)->Index);
  EXPECT_EQ(4, renderer->getParameterDef(1)->Index);
  EXPECT_EQ(76u, renderer->getParameterDataSize());
  // Unlike the 4x4 matrix, a 3x3 one is stored in the block itself, 36 bytes an element. Its
  // default must therefore be written out as an identity for each element of the array, at bytes 4
  // and 40 here.
  for (u32 element = 0; element < 2; ++element) {
    const core::matrix3 basis = read<core::matrix3>(renderer, 1, element);
    EXPECT_EQ(0, std::memcmp(basis.M, IDENTITY_3X3, sizeof(IDENTITY_3X3))) << element;
  }
  const boost::intrusive_ptr<io::CAttributes> attributes = new io::CAttributes();
  renderer->serializeAttributes(attributes.get());
  attributes->beginGroup("Parameters and Default Values");
  attributes->beginGroup("world");
  // No value was ever set for \"world\", so the dump has to supply the identity itself. The two
  // groups must be entered from the outside in, as each name is looked up within the current
  // group.
  EXPECT_EQ(core::matrix4(), attributes->getAttributeAsMatrix("value"));
}

TEST_F(MaterialRendererBlock, TechniqueStateKeyFollowsTheFirstPassWhenItsStateChanges) {
  // The test repeats the state hash by itself: h = h * 13 + byte over all bytes of the structure,
  // kept to 16 bits. Bytes 1 and 2 would give 13 + 2 = 15. Cutting to u16 at every step gives the
  // same result as cutting once at the end, since only sums and products are involved.
  const auto hashOf = [](const SRenderState& state) {
    u16 h = 0;
    const auto* bytes = reinterpret_cast<const u8*>(&state);
    for (size_t i = 0; i < sizeof(SRenderState); ++i) h = static_cast<u16>(h * 13 + bytes[i]);
    return h;
  };
  SRenderState blended;
  blended.BlendEnable = 1;
  blended.BlendFactorSrcRGB = EBF_SRC_ALPHA;
  const IShaderPtr keyed = shader("keyed", {{"alpha", ESPT_CONSTANT, ESPVT_FLOAT}});
  const CMaterialRendererPtr renderer = defineWith("R", keyed, blended);
  // The key carries the shader id in its upper 16 bits and the state hash in the lower 16, so the
  // two can be changed and checked apart.
  const u32 shaderBits = u32(keyed->getID()) << 16;
  EXPECT_EQ(shaderBits | hashOf(blended), renderer->getTechniqueStateKey(0));

  // A state written past setRenderState is not seen: the key is recomputed
  // only when the pass says its state changed.
  SRenderPass& pass = renderer->getPass(0, 0);
  pass.RenderState.DepthMask = 0;
  // The old hash is still expected here. Code that writes to RenderState directly has to go
  // through setRenderState if the key is to follow.
  EXPECT_EQ(shaderBits | hashOf(blended), renderer->getTechniqueStateKey(0));

  SRenderState lines;
  lines.PolygonModeFront = EPM_LINE;
  // A changed state raises two separate marks: RenderStateChanged, and a dirty hash that the next
  // request for the key settles.
  pass.setRenderState(lines);
  EXPECT_EQ(1, pass.RenderStateChanged);
  EXPECT_EQ(shaderBits | hashOf(lines), renderer->getTechniqueStateKey(0));
  EXPECT_EQ(0, pass.RenderStateHashDirty);
  // The mark is cleared by hand so that the second call, with a state equal to the current one,
  // can be seen to leave it at 0.
  pass.RenderStateChanged = 0;
  pass.setRenderState(lines);
  EXPECT_EQ(0, pass.RenderStateChanged) << "an equal state changes nothing";
}

TEST_F(MaterialRendererBlock, TypedDefaultSettersConvertBetweenColourTypes) {
  const std::vector<SParameterSpec> parameters = {{"diffuse", ESPT_DIFFUSE_COLOR, ESPVT_COLOR, 1},
                                                  {"tint", ESPT_COLOR, ESPVT_FLOAT_VECTOR_4, 1},
                                                  {"scale", ESPT_CONSTANT, ESPVT_FLOAT, 1},
                                                  {"emissive", ESPT_EMISSION_COLOR, ESPVT_COLORF, 2},
                                                  {"next", ESPT_CONSTANT, ESPVT_FLOAT, 1}};
  // The result is what the setter returns, and check looks at the stored bytes. Both are needed,
  // because a setter may return true and still write nothing, as the case with a stride of 0
  // shows.
  struct Case {
    const char* name;
    std::function<bool(CMaterialRenderer&)> set;
    bool result;
    std::function<void(MaterialRendererBlock&, const CMaterialRendererPtr&)> check;
  };
  const std::vector<Case> cases = {
      {"colorf (1.5, 0, 0, 1) into a colour wraps red to 126",
       [](CMaterialRenderer& r) {
         // 1.5 x 255 = 382.5, cut to 382 = 0x17E; the low byte 0x7E is 126. Channels are not
         // clamped to 255.
         const SColorf value(1.5f, 0.0f, 0.0f, 1.0f);
         return r.setParameter(0, &value, 0, 1, sizeof(SColorf));
       },
       true,
       [](MaterialRendererBlock& t, const CMaterialRendererPtr& r) {
         const SColor color = t.read<SColor>(r, 0);
         EXPECT_EQ(126u, color.getRed());
         EXPECT_EQ(0u, color.getGreen());
         EXPECT_EQ(255u, color.getAlpha());
       }},
      {"out-of-range floats into a colour keep the low byte of their truncated product",
       [](CMaterialRenderer& r) {
         // 33554436 x 255 = 8,556,381,180 = 0x1_FE00_03FC (past 32 bits);
         // -1 x 255 = -255, whose low byte is 1; 0.999 x 255 = 254.7 -> 254.
         const SColorf value(33554436.0f, -1.0f, 0.999f, 0.0f);
         return r.setParameter(0, &value, 0, 1, sizeof(SColorf));
       },
       true,
       [](MaterialRendererBlock& t, const CMaterialRendererPtr& r) {
         const SColor color = t.read<SColor>(r, 0);
         // A product rounded to float would be a multiple of 512 at this size and end in 0x00, so
         // 0xFC also shows that it is formed with more precision than a float has.
         EXPECT_EQ(0xFCu, color.getRed());
         EXPECT_EQ(1u, color.getGreen());
         EXPECT_EQ(254u, color.getBlue());
         EXPECT_EQ(0u, color.getAlpha());
       }},
      {"255 bytes into a float4 give ones",
       [](CMaterialRenderer& r) {
         const SColor white(255, 255, 255, 255);
         return r.setParameter(1, &white, 0, 1, sizeof(SColor));
       },
       true,
       [](MaterialRendererBlock& t, const CMaterialRendererPtr& r) {
         EXPECT_EQ(core::vector4df(1, 1, 1, 1), t.read<core::vector4df>(r, 1));
       }},
      {"int into a float",
       [](CMaterialRenderer& r) {
         const s32 value = 3;
         // Numbers are not converted between int and float here: the write is refused and the zero
         // default stays.
         return r.setParameter(2, &value, 0, 1);
       },
       false, [](MaterialRendererBlock& t, const CMaterialRendererPtr& r) { EXPECT_EQ(0.0f, t.read<f32>(r, 2)); }},
      {"a stride of 0 with another accepted type writes nothing",
       [](CMaterialRenderer& r) {
         // Red would leave a colour other than 0, so the check can tell a write from none.
         const core::vector4df red(1, 0, 0, 1);
         return r.setParameter(0, &red, 0, 1, 0);
       },
       true, [](MaterialRendererBlock& t, const CMaterialRendererPtr& r) { EXPECT_EQ(0u, t.read<SColor>(r, 0).color); }},
      {"a run past the array is refused and the next parameter keeps its value",
       [](CMaterialRenderer& r) {
         const SColorf values[2] = {SColorf(0.5f, 0.5f, 0.5f, 0.5f), SColorf(0.25f, 0.25f, 0.25f, 0.25f)};
         // Elements 1 and 2 are asked for and the array ends at 1. The run is refused as a whole:
         // element 1, which is in range, keeps its 0 too. A material's converting array write
         // differs, as it cuts such a run off at the end.
         return r.setParameter(3, values, 1, 2);
       },
       false,
       [](MaterialRendererBlock& t, const CMaterialRendererPtr& r) {
         EXPECT_EQ(0.0f, t.read<SColorf>(r, 3, 1).r);
         EXPECT_EQ(0.0f, t.read<f32>(r, 4));
       }},
      {"colours with a stride, converted",
       [](CMaterialRenderer& r) {
         const SColor colors[3] = {SColor(255, 255, 0, 0), SColor(0), SColor(0, 0, 255, 0)};
         // The stride is in bytes, here 8, so the sources are colors[0] and colors[2] and the zero
         // colour between them is skipped. The constructor takes alpha first, which makes the
         // second source green with alpha 0.
         return r.setParameter(3, colors, 0, 2, 2 * sizeof(SColor));
       },
       true,
       [](MaterialRendererBlock& t, const CMaterialRendererPtr& r) {
         EXPECT_EQ(1.0f, t.read<SColorf>(r, 3, 0).r);
         EXPECT_EQ(1.0f, t.read<SColorf>(r, 3, 0).a);
         EXPECT_EQ(1.0f, t.read<SColorf>(r, 3, 1).g);
         EXPECT_EQ(0.0f, t.read<SColorf>(r, 3, 1).a);
       }},
      {"one colour past the array",
       [](CMaterialRenderer& r) { return r.setParameter(0, 1, SColor(255, 1, 2, 3)); }, false,
       [](MaterialRendererBlock& t, const CMaterialRendererPtr& r) { EXPECT_EQ(0u, t.read<SColor>(r, 0).color); }},
      {"one colour into a float4",
       [](CMaterialRenderer& r) { return r.setParameter(1, 0, SColor(255, 204, 0, 0)); }, true,
       [](MaterialRendererBlock& t, const CMaterialRendererPtr& r) {
         // The comparison is exact, so the expected value takes the same path: the product is
         // formed in double and narrowed to float once, close to 0.8.
         EXPECT_EQ(static_cast<f32>(204 * 0.003921568859368563), t.read<core::vector4df>(r, 1).X);
       }},
      {"a source type no setter takes",
       [](CMaterialRenderer& r) {
         const u8 bytes[4] = {1, 2, 3, 4};
         // The type is given at run time here. Four ubytes have the size of a colour, but equal
         // size is not enough: the type itself has to be one the setters accept.
         return r.setParameterValues(0, ESPVT_UBYTE4, bytes, 0, 1);
       },
       false, [](MaterialRendererBlock& t, const CMaterialRendererPtr& r) { EXPECT_EQ(0u, t.read<SColor>(r, 0).color); }},
  };
  int round = 0;
  // The renderers are named R0, R1 and so on. The name is a temporary string that lives until the
  // call has returned, which suffices for defineParameters.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh renderer for every case: each starts from zeroed defaults.
    const CMaterialRendererPtr fresh = defineParameters(("R" + std::to_string(round++)).c_str(), parameters);
    EXPECT_EQ(c.result, c.set(*fresh));
    c.check(*this, fresh);
  }
  // Without this the assert raised by the refused run would count against the test.
  expectAsserts = true;  // the refused run past the array is reported
}

// A reset is not a clear to zero: a float4 goes to ones and a colour to opaque white, whereas a
// new renderer starts both at zero. Elements that hold a reference must drop it on the way.
TEST_F(MaterialRendererBlock, ResetGivesEveryElementItsTypeDefaultAndReleasesReferences) {
  const CMaterialRendererPtr renderer =
      defineParameters("R", {{"tint", ESPT_COLOR, ESPVT_FLOAT_VECTOR_4, 2},
                             {"cells", ESPT_CONSTANT, ESPVT_INT4, 2},
                             {"diffuse", ESPT_DIFFUSE_COLOR, ESPVT_COLOR, 1},
                             {"ramp", ESPT_TEXTURE, ESPVT_SAMPLER_1D, 2},
                             {"bones", ESPT_BONE_MATRICES, ESPVT_FLOAT_MATRIX_4, 2},
                             {"light", ESPT_LIGHT, ESPVT_LIGHT, 1}});
  STextureDesc desc;
  desc.Type = ETT_1D;
  const ITexturePtr ramp = new CNullTexture("ramp", nullptr, desc);
  const SLightPtr sun = new SLight();
  // Both elements hold the same texture, so its count goes from 1 to 3. A release that handled
  // only the first element of the array would leave it at 2.
  ITexture* const ramps[2] = {ramp.get(), ramp.get()};
  ASSERT_TRUE(renderer->setParameter(3, ramps, 0, 2, sizeof(ITexture*)));
  ASSERT_TRUE(renderer->setParameter(5, 0, sun.get()));
  const core::matrix4 bones[2];
  // Live blocks are counted against a base taken just before the write, since the pool is shared
  // by the whole program.
  const u32 blocks = getLiveMatrixBlockCount();
  ASSERT_TRUE(renderer->setParameter(4, bones, 0, 2));
  EXPECT_EQ(blocks + 2, getLiveMatrixBlockCount());
  const core::vector4di cells[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  ASSERT_TRUE(renderer->setParameter(1, cells, 0, 2));
  EXPECT_EQ(3, ramp->getReferenceCount());
  EXPECT_EQ(2, sun->ReferenceCounter.load());

  renderer->resetParameterValues();
  for (u32 element = 0; element < 2; ++element) {
    EXPECT_EQ(core::vector4df(1, 1, 1, 1), read<core::vector4df>(renderer, 0, element));
    EXPECT_EQ(core::vector4di(0, 0, 0, 0), read<core::vector4di>(renderer, 1, element));
    // The slot is read as a raw handle; 0 means that the element has no block, which is also why
    // the live count falls back to its base.
    EXPECT_EQ(0u, read<u32>(renderer, 4, element)) << "no matrix";
  }
  EXPECT_EQ(0xFFFFFFFFu, read<SColor>(renderer, 2).color) << "opaque white";
  EXPECT_EQ(1, ramp->getReferenceCount()) << "every element of a 1D sampler let go";
  EXPECT_EQ(1, sun->ReferenceCounter.load());
  EXPECT_EQ(blocks, getLiveMatrixBlockCount());
  // Set again, an element takes a fresh matrix from the pool.
  ASSERT_TRUE(renderer->setParameter(4, 1, core::matrix4()));
  EXPECT_EQ(blocks + 1, getLiveMatrixBlockCount());
  // Only element 1 was set again, so the single block it took is returned, and the empty element 0
  // has to be passed over.
  renderer->releaseParameterValue(4);
  EXPECT_EQ(blocks, getLiveMatrixBlockCount());

  // The release lets go of what every element holds, 1D samplers included.
  ASSERT_TRUE(renderer->setParameter(3, ramps, 0, 2, sizeof(ITexture*)));
  ASSERT_TRUE(renderer->setParameter(4, bones, 0, 2));
  ASSERT_TRUE(renderer->setParameter(5, 0, sun.get()));
  renderer->releaseParameterValues();
  EXPECT_EQ(1, ramp->getReferenceCount());
  EXPECT_EQ(1, sun->ReferenceCounter.load());
  EXPECT_EQ(blocks, getLiveMatrixBlockCount());
  // Beyond the reference counts, the handle itself must be 0; a stale one could later name another
  // object.
  EXPECT_EQ(0u, read<u32>(renderer, 3, 1));
}

TEST_F(MaterialRendererBlock, TextureAndLightDefaultsFollowTheirSamplerAndValueType) {
  const CMaterialRendererPtr renderer =
      defineParameters("R", {{"base", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1}, {"light", ESPT_LIGHT, ESPVT_LIGHT, 1}});
  STextureDesc desc;
  desc.Type = ETT_3D;
  const ITexturePtr volume = new CNullTexture("volume", nullptr, desc);
  EXPECT_FALSE(renderer->setParameter(0, 0, volume.get())) << "a 3D texture in a 2D sampler";
  // Null is a valid value whatever the sampler kind. The cast picks the overload, as a plain
  // nullptr would fit the light setter too.
  EXPECT_TRUE(renderer->setParameter(0, 0, static_cast<ITexture*>(nullptr)));
  EXPECT_FALSE(renderer->setParameter(1, 1, static_cast<SLight*>(nullptr))) << "past the array";
  SLight* lights[1] = {nullptr};
  EXPECT_TRUE(renderer->setParameter(1, lights, 0, 1, 0)) << "a stride of 0 stores nothing";
  // Parameter 1 is a light, and the source pointer is null: the kind must be refused before any
  // source element is read.
  EXPECT_FALSE(renderer->setParameter(1, static_cast<ITexture* const*>(nullptr), 0, 1)) << "not a sampler";
}

TEST_F(MaterialRendererBlock, LookUpsByNameTypeAndTechnique) {
  CExplicitFactory modifiers{{"fog", "skin"}};
  std::vector<std::string> names;
  // A technique's number is 4 x base + modifier bits, with fog as bit 0 and skin as bit 1.
  // \"Unlit|fog\" is therefore 4 + 1 = 5, the number looked up below.
  for (const char* base : {"Lit", "Unlit"})
    for (const char* suffix : {"", "|fog", "|skin", "|fog|skin"}) names.push_back(std::string(base) + suffix);
  std::vector<STechniqueSpec> techniques;
  // The specs keep bare pointers into these strings, so the list of names has to be complete
  // before this loop and must not grow afterwards.
  for (const std::string& name : names) techniques.push_back({name.c_str(), 1, 100});
  const CMaterialRendererPtr renderer =
      defineRenderer(driver.get(), "R", &modifiers, techniques,
                     {{"base", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1},
                      {"screen", ESPT_FRAMEBUFFER_COLOR, ESPVT_SAMPLER_2D, 1},
                      {"tint", ESPT_COLOR, ESPVT_FLOAT_VECTOR_4, 1}});
  ASSERT_EQ(8, renderer->getTechniqueCount());
  // This counts base techniques only: \"Unlit\" is base 1, although its technique number is 4.
  EXPECT_EQ(1, renderer->getBaseTechniqueIndex(core::SSharedString("Unlit")));
  EXPECT_EQ(0xFF, renderer->getBaseTechniqueIndex(core::SSharedString("Lit|fog"))) << "a variant";
  EXPECT_EQ(5, renderer->getTechniqueIndex(core::SSharedString("Unlit|fog")));
  EXPECT_EQ(0xFF, renderer->getTechniqueIndex(core::SSharedString()));
  EXPECT_EQ(2, renderer->getParameterID("tint"));
  // The search starts at 3, past tint at 2, and so finds nothing.
  EXPECT_EQ(0xFFFF, renderer->getParameterID("tint", 3));
  EXPECT_EQ(0xFFFF, renderer->getParameterID("never interned anywhere"));
  EXPECT_EQ(1, renderer->findParameterOfType(ESPT_FRAMEBUFFER_COLOR));
  // Starting at 1 leaves out \"base\" at 0. The flag decides whether the frame buffer sampler at 1
  // counts as a texture; without it there is no match.
  EXPECT_EQ(1, renderer->findParameterOfType(ESPT_TEXTURE, 1, true)) << "frame buffers match textures";
  EXPECT_EQ(0xFFFF, renderer->findParameterOfType(ESPT_TEXTURE, 1, false));
  EXPECT_EQ(0, renderer->findPassParameterOfType(0, 0, ESS_VERTEX, ESS_COUNT, ESPT_TEXTURE, true));
  EXPECT_EQ(1, renderer->findPassParameterOfType(0, 0, ESS_VERTEX, ESS_COUNT, ESPT_FRAMEBUFFER_COLOR, false));
  EXPECT_EQ(2, renderer->findPassParameterOfType(0, 0, ESS_VERTEX, ESS_COUNT, ESPT_COLOR, false));
  // All uniforms of these shaders are in the vertex stage, so a search that starts at the fragment
  // stage comes back unbound.
  EXPECT_EQ(SRenderPass::UNBOUND, renderer->findPassParameterOfType(0, 0, ESS_FRAGMENT, ESS_COUNT, ESPT_COLOR, false));
  EXPECT_EQ(8u, renderer->getPassCount());
}

TEST_F(MaterialRendererBlock, DumpListsParametersModifiersTechniquesAndPasses) {
  CExplicitFactory modifiers{{"fog", "skin"}};
  const CMaterialRendererPtr renderer = defineRenderer(
      driver.get(), "Dumped", &modifiers, {{"Lit", 2, 100}},
      {{"weights", ESPT_WEIGHT_MASK, ESPVT_FLOAT, 3}, {"count", ESPT_CONSTANT, ESPVT_INT, 1}});
  const f32 weights[3] = {0.25f, 0.5f, 0.75f};
  ASSERT_TRUE(renderer->setParameter(0, weights, 0, 3));

  const boost::intrusive_ptr<io::CAttributes> plain = new io::CAttributes();
  renderer->serializeAttributes(plain.get());
  EXPECT_STREQ("Dumped", plain->getAttributeAsString("Name").c_str());
  EXPECT_EQ(2, plain->getAttributeAsInt("Parameter Count"));
  EXPECT_EQ(1, plain->getAttributeAsInt("Technique Count"));
  plain->beginGroup("Parameters and Default Values");
  plain->beginGroup("weights");
  EXPECT_EQ(0, plain->getAttributeAsInt("Id"));
  EXPECT_STREQ("weight_mask", plain->getAttributeAsEnumeration("Type"));
  EXPECT_STREQ("float", plain->getAttributeAsEnumeration("Value Type"));
  EXPECT_EQ(3, plain->getAttributeAsInt("Array Size"));
  // An array is dumped as one attribute per element, named by its index in brackets, while a
  // single value goes by \"value\". A reader has to choose the name by the array size.
  EXPECT_EQ(0.5f, plain->getAttributeAsFloat("[1]"));
  EXPECT_EQ(0.75f, plain->getAttributeAsFloat("[2]"));
  EXPECT_FALSE(plain->existsAttribute("value"));
  // Groups act as a stack: each one entered must be left again before a sibling can be entered.
  plain->endGroup();
  plain->beginGroup("count");
  EXPECT_TRUE(plain->existsAttribute("value"));
  plain->endGroup();
  plain->endGroup();
  plain->beginGroup("Technique Modifier");
  EXPECT_EQ(2, plain->getAttributeAsInt("count"));
  plain->beginGroup("names");
  EXPECT_STREQ("fog", plain->getAttributeAsString("0").c_str());
  EXPECT_STREQ("skin", plain->getAttributeAsString("1").c_str());
  plain->endGroup();
  plain->endGroup();
  plain->beginGroup("Techniques");
  plain->beginGroup("Lit");
  EXPECT_EQ(0, plain->getAttributeAsInt("Id"));
  EXPECT_EQ(2u, plain->getGroupCount());
  plain->beginGroup("Pass 1");
  EXPECT_EQ(1u, plain->getGroupCount()) << "without the detail option only the render states";
  plain->beginGroup("Render States");
  EXPECT_EQ(35u, plain->getAttributeCount());

  const u32 details = CMaterialRenderer::SERIALIZE_DETAILS;
  const boost::intrusive_ptr<io::CAttributes> detailed = new io::CAttributes();
  // A new set is filled because the first one is still inside its nested groups. With the option
  // each pass gains a second group, which describes its shader.
  renderer->serializeAttributes(detailed.get(), &details);
  detailed->beginGroup("Techniques");
  detailed->beginGroup("Lit");
  detailed->beginGroup("Pass 0");
  EXPECT_EQ(2u, detailed->getGroupCount());
  detailed->beginGroup("Shader");
  EXPECT_STREQ("Dumped/Lit/0", detailed->getAttributeAsString("Name").c_str());
}

}  // namespace
}  // namespace orvane::video::test
