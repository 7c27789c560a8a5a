// Declaring material parameters and binding them to the shader parameters of
// the passes: the type, subtype, value-type and array-size checks with their
// messages, per-instance parameters, global parameters, and the finalisation:
// unused parameters, unbound uniforms bound automatically or left to the
// driver, texture properties and ambiguous deductions.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "materialRendererTestSupport.h"

namespace orvane::video::test {
namespace {

// Supplies a shader whose uniforms cover the kinds that binding treats differently:
// engine-supplied, light, plain, instanciable, array, texture and texture property. Tests start a
// definition on a context, declare parameters, bind them to uniforms by name and either check the
// refusal at once or end the definition and read the renderer's parameters and pass lists. The
// shader is shared by all the definitions of one test, so a change that binding makes to a uniform
// stays for later ones.
class RendererBinding : public CRendererTest {
 public:
  // One pass whose vertex stage holds one uniform of each kind the cases bind.
  IShaderPtr binder = shader(
      "binder", {{"WorldViewProjection", ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT_MATRIX_4},
                 {"LightPosition", ESPT_LIGHT_POSITION, ESPVT_FLOAT_VECTOR_3, 1, 0},
                 {"uv2", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_2},
                 {"pos3", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_3},
                 {"offsets", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 4, 255, ESPF_INSTANCIABLE},
                 {"pair", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 2},
                 {"diffuseMap", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 0},
                 {"diffuseMap_size", ESPT_TEXTURE_SIZE, ESPVT_FLOAT_VECTOR_2, 1, 0},
                 {"specularColor", ESPT_SPECULAR_COLOR, ESPVT_FLOAT_VECTOR_4}});

  // A definition with one technique "T" of one pass of the binder.
  STechniqueBuilder* begin(SContext& context, const char* name = "R") {
    // The definition stays open on return: the caller can still add and bind parameters, and
    // decides whether to end it. The returned builder belongs with this context.
    manager().beginMaterialRenderer(driver.get(), name, nullptr, true, context);
    context.beginTechnique("T");
    context.addRenderPass(binder, SRenderState());
    return context.endTechnique();
  }
};

// Runs a table of declarations and bindings, each on a definition of its own. Most refusals are
// set up so that the other properties agree, which leaves one check to produce the message.
TEST_F(RendererBinding, EveryCheckRefusesWithItsMessage) {
  // Registered once, before the table, because globals belong to the driver's manager and not to a
  // definition. The cases that bind "sunColor" find it there.
  globals().addParameter("sunColor", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1);
  struct Case {
    const char* name;
    // The binding, made on a fresh definition "R" with technique "T".
    std::function<bool(RendererBinding&, SContext&, STechniqueBuilder*)> bind;
    // False stands for both kinds of refusal: a null pointer from adding a parameter and a false
    // answer from binding one.
    bool result;
    // Empty means that no error line may appear.
    std::string message;
  };
  const std::vector<Case> cases = {
      {"texture with a float4 value",
       [](RendererBinding&, SContext& c, STechniqueBuilder*) {
         return c.addParameter("tex", ESPT_TEXTURE, ESPVT_FLOAT_VECTOR_4, 1) != nullptr;
       },
       false, "creating renderer R: texture parameter \"tex\"'s type (texture) and value type (float4) mismatch"},
      {"texture with a value to deduce",
       [](RendererBinding&, SContext& c, STechniqueBuilder*) {
         // An unknown value type is no mismatch for a texture. It is filled in from the shader
         // parameter once the texture is bound, as the texture property test shows with a 2D
         // sampler.
         return c.addParameter("tex", ESPT_TEXTURE, ESPVT_UNKNOWN, 1) != nullptr;
       },
       true, ""},
      {"light value in a material",
       [](RendererBinding&, SContext& c, STechniqueBuilder*) {
         // A material declares a whole light and lets the shader pick values from it, so a single
         // light value such as a position is refused as a declaration.
         return c.addParameter("lp", ESPT_LIGHT_POSITION, ESPVT_FLOAT_VECTOR_3, 1) != nullptr;
       },
       false,
       "creating renderer R: adding parameter \"lp\": light parameter subtypes not allowed in materials, only in "
       "shaders."},
      {"engine-supplied type in a material",
       [](RendererBinding&, SContext& c, STechniqueBuilder*) {
         // Engine-supplied values such as the time have their own message, separate from that for
         // texture properties below.
         return c.addParameter("t", ESPT_TIME, ESPVT_FLOAT, 1) != nullptr;
       },
       false, "creating renderer R: can not add automatic parameters to materials."},
      {"texture property in a material",
       [](RendererBinding&, SContext& c, STechniqueBuilder*) {
         return c.addParameter("s", ESPT_TEXTURE_SIZE, ESPVT_FLOAT_VECTOR_2, 1) != nullptr;
       },
       false, "creating renderer R: can not add automatically bound parameters to materials."},
      {"duplicate name",
       [](RendererBinding&, SContext& c, STechniqueBuilder*) {
         // The first declaration succeeds without a message; the second, though identical, returns
         // null.
         c.addParameter("a", ESPT_CONSTANT, ESPVT_FLOAT, 1);
         return c.addParameter("a", ESPT_CONSTANT, ESPVT_FLOAT, 1) != nullptr;
       },
       false, "creating renderer R: duplicate parameter name: \"a\""},
      {"light fed to light_position",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         // A light position is a subtype of a light, so one light parameter can feed the uniform
         // although the value types, light and float3, are not the same.
         return c.bindParameter(c.addParameter("sun", ESPT_LIGHT, ESPVT_LIGHT, 1), ESPT_UNKNOWN, t, 0,
                                "LightPosition", ESS_VERTEX);
       },
       true, ""},
      {"color fed to light_position",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         // Both sides are float3 of size 1, so the value type and array size checks would pass and
         // the subtype check alone refuses.
         return c.bindParameter(c.addParameter("tint", ESPT_COLOR, ESPVT_FLOAT_VECTOR_3, 1), ESPT_UNKNOWN, t, 0,
                                "LightPosition", ESS_VERTEX);
       },
       false, "R/T: binding parameter \"tint\": type 'light_position' is not a subtype of 'color'"},
      {"float3 fed to float2",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         // A wider vector may feed a narrower uniform: the float2 takes its two components from
         // the float3.
         return c.bindParameter(c.addParameter("p", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_3, 1), ESPT_UNKNOWN, t, 0, "uv2",
                                ESS_VERTEX);
       },
       true, ""},
      {"float2 fed to float3",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         // The other way round is refused, since a float2 has no third component to give.
         return c.bindParameter(c.addParameter("p", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_2, 1), ESPT_UNKNOWN, t, 0,
                                "pos3", ESS_VERTEX);
       },
       false, "R/T: binding parameter \"p\": value type 'float2' mismatches shader parameter \"pos3\"'s value type ('float3')"},
      {"colour fed to float4",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         // Declared with two elements to fit "pair", so that the case turns on the value type: a
         // colour is accepted where the shader wants a float4.
         return c.bindParameter(c.addParameter("c", ESPT_CONSTANT, ESPVT_COLOR, 2), ESPT_UNKNOWN, t, 0, "pair",
                                ESS_VERTEX);
       },
       true, ""},
      {"instanciable array of another size",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         // One element against four is accepted because "offsets" is instanciable. The parameter
         // then takes the shader's size, which the per-instance test checks on the finished
         // renderer.
         return c.bindParameter(c.addParameter("o", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1), ESPT_UNKNOWN, t, 0,
                                "offsets", ESS_VERTEX);
       },
       true, ""},
      {"global to an instanciable array of another size",
       [](RendererBinding& f, SContext& c, STechniqueBuilder* t) {
         // The same sizes as in the case before, one against four, but a global can't take its
         // size from one shader, so it is refused.
         return c.bindGlobalParameter(f.globals().getId("sunColor"), ESPT_UNKNOWN, t, 0, "offsets", ESS_VERTEX);
       },
       false, "R/T: binding parameter \"sunColor\": cannot bind the global parameter to a instanciable shader parameter \"offsets\""},
      {"array of another size",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         // "pair" is not instanciable, so its size has to match exactly: 3 against 2 fails
         // although both are float4.
         return c.bindParameter(c.addParameter("q", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 3), ESPT_UNKNOWN, t, 0, "pair",
                                ESS_VERTEX);
       },
       false, "R/T: binding parameter \"q\": array size 3 mismatches shader parameter \"pair\"'s array size (2)"},
      {"plain fed to a texture",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         return c.bindParameter(c.addParameter("x", ESPT_CONSTANT, ESPVT_FLOAT, 1), ESPT_UNKNOWN, t, 0, "diffuseMap",
                                ESS_VERTEX);
       },
       false, "R/T: binding parameter \"x\": texture parameter type mismatch with shader parameter \"diffuseMap\""},
      {"texture property",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         // The parameter leaves its type and value type open, so neither can mismatch. The refusal
         // comes from the uniform itself, which takes its value from a texture.
         return c.bindParameter(c.addParameter("y", ESPT_UNKNOWN, ESPVT_UNKNOWN, 1), ESPT_UNKNOWN, t, 0,
                                "diffuseMap_size", ESS_VERTEX);
       },
       false, "R/T: binding parameter \"y\": shader parameter \"diffuseMap_size\" is not bindable (type is 'texture_size')"},
      {"engine-supplied matrix",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         // Passing a subtype does not open an engine-supplied uniform to binding, even with equal
         // value types.
         return c.bindParameter(c.addParameter("m", ESPT_CONSTANT, ESPVT_FLOAT_MATRIX_4, 1), ESPT_CONSTANT, t, 0,
                                "WorldViewProjection", ESS_VERTEX);
       },
       false,
       "R/T: binding parameter \"m\": shader parameter \"WorldViewProjection\" is not bindable (type is "
       "'model_view_projection_matrix')"},
      {"subtype against a type the uniform's name does not give",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         // Value types agree as float2. The given subtype is refused because "uv2" is a plain
         // constant, whereas the later case with "LightPosition" may override its type.
         return c.bindParameter(c.addParameter("k", ESPT_COLOR, ESPVT_FLOAT_VECTOR_2, 1), ESPT_COLOR, t, 0, "uv2",
                                ESS_VERTEX);
       },
       false, "R/T: binding parameter \"k\": subtype 'color' mismatches shader parameter \"uv2\"'s type ('constant')"},
      {"unknown shader parameter",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         return c.bindParameter(c.addParameter("z", ESPT_CONSTANT, ESPVT_FLOAT, 1), ESPT_UNKNOWN, t, 0, "nowhere",
                                ESS_VERTEX);
       },
       false, "R/T: binding parameter \"z\": invalid shader parameter (nowhere)"},
      {"pass out of range",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         // The technique has one pass, so index 1 is the first one out of range. The pass is
         // checked before the value types, as float against float3 would be refused too.
         return c.bindParameter(c.addParameter("z", ESPT_CONSTANT, ESPVT_FLOAT, 1), ESPT_UNKNOWN, t, 1, "pos3",
                                ESS_VERTEX);
       },
       false, "creating renderer R: invalid pass (1) in technique \"T\""},
      {"unknown global id",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         // Binding by id reports the number, while binding by name further down reports the name.
         return c.bindGlobalParameter(u16(999), ESPT_UNKNOWN, t, 0, "pos3", ESS_VERTEX);
       },
       false, "creating renderer R: invalid global parameter: 999"},
      {"global without a technique",
       [](RendererBinding& f, SContext& c, STechniqueBuilder*) {
         // The message starts with the renderer alone, since there is no technique to name after
         // it.
         return c.bindGlobalParameter(f.globals().getId("sunColor"), ESPT_UNKNOWN, nullptr, 0, "pos3", ESS_VERTEX);
       },
       false, "creating renderer R: invalid technique on bind global parameter"},
      {"global pass out of range",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         // Global bindings word this message differently from material ones: "for technique" here,
         // "in technique" above.
         return c.bindGlobalParameter("sunColor", ESPT_UNKNOWN, t, 2, "pos3", ESS_VERTEX);
       },
       false, "creating renderer R: invalid pass (2) for technique \"T\" on bind global parameter"},
      {"unknown global name",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         // Without the final argument an unknown name is refused, not registered.
         return c.bindGlobalParameter("moon", ESPT_UNKNOWN, t, 0, "pos3", ESS_VERTEX);
       },
       false, "creating renderer R: unknown global parameter (moon) source for binding"},
      {"global created from an unknown shader parameter",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         // Asking for the global to be created doesn't help here, since there is no shader
         // parameter to take its description from.
         return c.bindGlobalParameter("moon", ESPT_UNKNOWN, t, 0, "nowhere", ESS_VERTEX, true);
       },
       false, "R/T: binding global parameter \"moon\": invalid shader parameter (nowhere)"},
      {"subtype overrides a type the uniform's name gives",
       [](RendererBinding& f, SContext& c, STechniqueBuilder* t) {
         // This binding changes the shared shader: the type of "LightPosition" becomes constant.
         // The cases that expect a light position therefore have to come earlier in the table.
         const bool bound = c.bindParameter(c.addParameter("k", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_3, 1), ESPT_CONSTANT,
                                            t, 0, "LightPosition", ESS_VERTEX);
         // Index 1 is the place of "LightPosition" in the shader's list.
         EXPECT_EQ(ESPT_CONSTANT, f.binder->getParameter(1, ESS_VERTEX, ESPS_MAIN)->Type);
         return bound;
       },
       true, ""},
      {"global created from the shader parameter",
       [](RendererBinding&, SContext& c, STechniqueBuilder* t) {
         // The final argument lets an unknown name become a new global with the type and value
         // type of "pos3". It outlives the definition and is read after the loop.
         return c.bindGlobalParameter("stars", ESPT_UNKNOWN, t, 0, "pos3", ESS_VERTEX, true);
       },
       true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a message from an earlier case could satisfy or spoil the count of this one.
    log.clear();
    // The definition is never ended, so no warning about unused or unbound parameters gets into
    // the log.
    SContext context;
    STechniqueBuilder* technique = begin(context);
    ASSERT_NE(nullptr, technique);
    EXPECT_EQ(c.result, c.bind(*this, context, technique));
    if (c.message.empty()) {
      // Warnings would pass; only an error line fails a case that expects no message.
      for (const auto& line : log.lines()) EXPECT_NE(ELL_ERROR, line.level) << line.text;
    } else {
      // Exactly one line is wanted, so a check that reports twice fails as well.
      EXPECT_EQ(1, log.count(c.message, ELL_ERROR));
    }
  }
  // The global made from the shader parameter took its description.
  const SGlobalParameterDef* stars = globals().getParameterDef(globals().getId("stars"));
  // Has to be fatal, as the pointer is read in the next lines.
  ASSERT_NE(nullptr, stars);
  EXPECT_EQ(ESPT_CONSTANT, stars->Semantic);
  EXPECT_EQ(ESPVT_FLOAT_VECTOR_3, stars->ValueType);
}

TEST_F(RendererBinding, PerInstanceParameterTakesTheShaderArraySize) {
  SContext context;
  STechniqueBuilder* technique = begin(context);
  // Declared with size 1, while the uniform has 4 elements. The finished parameter has size 4 and
  // is instanciable, both taken from the shader.
  SParameter* offsets = context.addParameter("o", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1);
  ASSERT_TRUE(context.bindParameter(offsets, ESPT_UNKNOWN, technique, 0, "offsets", ESS_VERTEX));
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  const SShaderParameterDef* def = renderer->getParameterDef(renderer->getParameterID("o"));
  ASSERT_NE(nullptr, def);
  EXPECT_EQ(4, def->ArraySize);
  EXPECT_TRUE(def->isInstanciable());
}

TEST_F(RendererBinding, UnusedParameterIsDroppedAndTheOthersKeepConsecutiveIndices) {
  SContext context;
  STechniqueBuilder* technique = begin(context);
  SParameter* first = context.addParameter("first", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_3, 1);
  // Stands between the two bound parameters so that a gap left by it would show in the ids or
  // offsets of "last".
  context.addParameter("unused", ESPT_CONSTANT, ESPVT_FLOAT, 1);
  SParameter* last = context.addParameter("last", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_2, 1);
  context.bindParameter(first, ESPT_UNKNOWN, technique, 0, "pos3", ESS_VERTEX);
  context.bindParameter(last, ESPT_UNKNOWN, technique, 0, "uv2", ESS_VERTEX);
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  EXPECT_EQ(1, log.count("finalizing renderer R: unused parameter: unused", ELL_WARNING));
  EXPECT_EQ(0, renderer->getParameterID("first"));
  EXPECT_EQ(1, renderer->getParameterID("last"));
  EXPECT_EQ(CMaterialRenderer::INVALID_PARAMETER_ID, renderer->getParameterID("unused"));
  // Offsets in the default block follow the value sizes: float3 takes 12 bytes.
  EXPECT_EQ(0, renderer->getParameterDef(0)->Index);
  // Three floats of 4 bytes come before it. Had the unused float kept its place, the offset would
  // be 16.
  EXPECT_EQ(12, renderer->getParameterDef(1)->Index);
}

TEST_F(RendererBinding, UnboundColourIsWarnedAboutThenBoundToTheDriverGlobalOrANewParameter) {
  const IShaderPtr tinted = shader("tinted", {{"global_tint", ESPT_COLOR, ESPVT_FLOAT_VECTOR_4},
                                              {"tint", ESPT_COLOR, ESPVT_FLOAT_VECTOR_4, 2}});
  // No parameter is declared or bound, so both uniforms reach the finalisation unbound and each is
  // warned about before it gets a source.
  const CMaterialRendererPtr renderer = defineWith("R", tinted);
  EXPECT_EQ(1, log.count("finalizing renderer R: unbound parameter \"global_tint\" for shader \"tinted\" in technique "
                         "\"main\"",
                         ELL_WARNING));
  EXPECT_EQ(1, log.count("finalizing renderer R: unbound parameter \"tint\" for shader \"tinted\" in technique \"main\"",
                         ELL_WARNING));
  // "global_tint": the driver's global "tint", registered on first use.
  const u16 global = globals().getId("tint");
  ASSERT_NE(CGlobalMaterialParameterManager::INVALID_ID, global);
  const SRenderPass& pass = renderer->getPass(0, 0);
  // The pass list has an entry per bindable shader parameter, in shader order. A global is stored
  // as its id with the global flag added; a material parameter is stored as its plain index.
  EXPECT_EQ(SRenderPass::GLOBAL_BINDING | global, pass.DefinitionList[0]);
  EXPECT_EQ(1u, globals().getUseCount(global));
  // "tint": a material parameter of its name and description.
  ASSERT_EQ(1, renderer->getParameterCount());
  EXPECT_STREQ("tint", renderer->getParameterName(0));
  EXPECT_EQ(ESPT_COLOR, renderer->getParameterDef(0)->Type);
  EXPECT_EQ(ESPVT_FLOAT_VECTOR_4, renderer->getParameterDef(0)->ValueType);
  EXPECT_EQ(2, renderer->getParameterDef(0)->ArraySize);
  // Material parameter 0, which is the new "tint".
  EXPECT_EQ(0, pass.DefinitionList[1]);
}

TEST_F(RendererBinding, FogColourBindsSilentlyOrIsLeftToTheDriver) {
  const IShaderPtr foggy = shader("foggy", {{"WorldViewProjection", ESPT_MODEL_VIEW_PROJECTION_MATRIX,
                                             ESPVT_FLOAT_MATRIX_4},
                                            {"fog_color", ESPT_FOG_COLOR, ESPVT_FLOAT_VECTOR_4}});
  // Every driver registers four fog sets: a fog colour without a number
  // takes set 0.
  const CMaterialRendererPtr bound = defineWith("Bound", foggy);
  // Entry 0 is the fog colour although it is the second uniform. The engine-supplied matrix has no
  // entry in this list and is counted as automatic instead.
  EXPECT_EQ(SRenderPass::GLOBAL_BINDING | driver->getFirstFogId(), bound->getPass(0, 0).DefinitionList[0]);
  EXPECT_EQ(1, bound->getPass(0, 0).AutomaticCount);
  for (const auto& line : log.lines()) EXPECT_NE(ELL_WARNING, line.level) << line.text;
  // The successful look-up must not report anything; the second half expects a report, and so
  // switches the expectation on only there.
  EXPECT_TRUE(asserts.empty());

  // Fog set 4 has no global: the fog colour is left to the driver, and the
  // failed look-up is reported.
  const IShaderPtr fifth = shader("fifth", {{"WorldViewProjection", ESPT_MODEL_VIEW_PROJECTION_MATRIX,
                                             ESPVT_FLOAT_MATRIX_4},
                                            {"fog4_color", ESPT_FOG_COLOR, ESPVT_FLOAT_VECTOR_4, 1, 4}});
  expectAsserts = true;
  const CMaterialRendererPtr alone = defineWith("Alone", fifth);
  EXPECT_EQ(1, asserts.count("fog parameter 39 of fog set 4"));
  const SRenderPass& left = alone->getPass(0, 0);
  EXPECT_EQ(SRenderPass::UNBOUND, left.DefinitionList[0]);
  // Fatal because two entries are read next. They are shader parameter indices: 0 for the matrix
  // and 1 for the fog colour.
  ASSERT_EQ(2, left.AutomaticCount);
  EXPECT_EQ(0, left.AutomaticList[0]) << "the engine-supplied matrix first";
  EXPECT_EQ(1, left.AutomaticList[1]) << "then the fog colour";
  // An unbound entry keeps its place in the list but makes no pair.
  EXPECT_EQ(0, left.getPairCount());
}

TEST_F(RendererBinding, TexturePropertyTakesTheSlotOfItsPassTextureOfTheSameUnit) {
  // The last number of each entry is the texture unit. "detail_size" shares unit 1 with "detail",
  // while "orphan_size" names unit 2, which no texture here uses.
  const IShaderPtr textured =
      shader("textured", {{"base", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 0},
                          {"detail", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 1},
                          {"detail_size", ESPT_TEXTURE_SIZE, ESPVT_FLOAT_VECTOR_2, 1, 1},
                          {"orphan_size", ESPT_TEXTURE_SIZE, ESPVT_FLOAT_VECTOR_2, 1, 2}});
  SContext context;
  manager().beginMaterialRenderer(driver.get(), "R", nullptr, true, context);
  // Parameter names differ from the uniform names on purpose of the bindings below, which connect
  // them explicitly. The value types are left open for the shader to give.
  SParameter* base = context.addParameter("baseTexture", ESPT_TEXTURE, ESPVT_UNKNOWN, 1);
  SParameter* detail = context.addParameter("detailTexture", ESPT_TEXTURE, ESPVT_UNKNOWN, 1);
  context.beginTechnique("T");
  context.addRenderPass(textured, SRenderState());
  STechniqueBuilder* technique = context.endTechnique();
  context.bindParameter(base, ESPT_UNKNOWN, technique, 0, "base", ESS_VERTEX);
  context.bindParameter(detail, ESPT_UNKNOWN, technique, 0, "detail", ESS_VERTEX);
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  ASSERT_NE(nullptr, renderer);
  EXPECT_EQ(ESPVT_SAMPLER_2D, renderer->getParameterDef(0)->ValueType) << "deduced from the shader";
  const SRenderPass& pass = renderer->getPass(0, 0);
  EXPECT_EQ(0, pass.DefinitionList[0]);
  EXPECT_EQ(1, pass.DefinitionList[1]);
  // The size property was never bound by the test. It gets index 1, the parameter of
  // "detailTexture", because both are on unit 1.
  EXPECT_EQ(1, pass.DefinitionList[2]) << "unit 1's texture";
  // A property whose unit has no texture in the pass is left to the driver.
  EXPECT_EQ(SRenderPass::UNBOUND, pass.DefinitionList[3]);
  EXPECT_EQ(1, log.count("finalizing renderer R: texture property \"orphan_size\" of shader \"textured\" in technique "
                         "\"T\" has no texture of unit 2 in its pass",
                         ELL_WARNING));
  ASSERT_EQ(1, pass.AutomaticCount);
  // Index 3 is "orphan_size" in the shader's list, handed to the driver after its entry was left
  // unbound.
  EXPECT_EQ(3, pass.AutomaticList[0]);
}

TEST_F(RendererBinding, AmbiguousDeductionsKeepTheFirstValue) {
  const IShaderPtr first = shader("first", {{"colour", ESPT_COLOR, ESPVT_FLOAT_VECTOR_4, 1}});
  const IShaderPtr second = shader("second", {{"colour", ESPT_DIFFUSE_COLOR, ESPVT_FLOAT_VECTOR_3, 2}});
  SContext context;
  manager().beginMaterialRenderer(driver.get(), "R", nullptr, true, context);
  // Type, value type and array size are all left to be deduced, so the first pass gives color,
  // float4 and 1, and the second asks for diffuse_color, float3 and 2.
  SParameter* colour = context.addParameter("tone", ESPT_UNKNOWN, ESPVT_UNKNOWN, 0xFFFF);
  context.beginTechnique("T");
  context.addRenderPass(first, SRenderState());
  context.addRenderPass(second, SRenderState());
  STechniqueBuilder* technique = context.endTechnique();
  ASSERT_TRUE(context.bindParameter(colour, ESPT_UNKNOWN, technique, 0, "colour", ESS_VERTEX));
  // The conflicting binding is still accepted. The three differences come out as warnings when the
  // definition is ended, and the values from the first pass stay.
  ASSERT_TRUE(context.bindParameter(colour, ESPT_UNKNOWN, technique, 1, "colour", ESS_VERTEX));
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  EXPECT_EQ(1, log.count("finalizing renderer R: type deduction ambiguous for parameter \"tone\" (was assigned 'color', "
                         "now want 'diffuse_color')",
                         ELL_WARNING));
  EXPECT_EQ(1, log.count("finalizing renderer R: value type deduction ambiguous for parameter \"tone\" (was assigned "
                         "'float4', now want 'float3')",
                         ELL_WARNING));
  EXPECT_EQ(1, log.count("finalizing renderer R: parameter tone array size deduction ambiguous (was assigned 1, now "
                         "want 2)",
                         ELL_WARNING));
  const SShaderParameterDef* def = renderer->getParameterDef(0);
  EXPECT_EQ(ESPT_COLOR, def->Type);
  EXPECT_EQ(ESPVT_FLOAT_VECTOR_4, def->ValueType);
  EXPECT_EQ(1, def->ArraySize);
}

TEST_F(RendererBinding, AutomaticBindingMakesOneLightParameterPerLight) {
  // Light 1 has two uniforms and lights 2 and 3 have one each, so the test can tell a parameter
  // per light from a parameter per uniform.
  const IShaderPtr lit = shader("lit", {{"LightPosition1", ESPT_LIGHT_POSITION, ESPVT_FLOAT_VECTOR_3, 1, 1},
                                        {"LightDiffuseColor1", ESPT_LIGHT_DIFFUSE_COLOR, ESPVT_FLOAT_VECTOR_4, 1, 1},
                                        {"LightPosition2", ESPT_LIGHT_POSITION, ESPVT_FLOAT_VECTOR_3, 1, 2},
                                        {"LightPosition3", ESPT_LIGHT_POSITION, ESPVT_FLOAT_VECTOR_3, 1, 3}});
  SContext context;
  manager().beginMaterialRenderer(driver.get(), "R", nullptr, true, context);
  context.beginTechnique("T");
  context.addRenderPass(lit, SRenderState());
  // Asks for automatic binding with at most two material lights.
  context.endTechnique(true, 2);
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  // Lights 1 and 2 within the limit of two: a material light parameter each;
  // light 3 past it: the driver's first dynamic light (3 less the lowest
  // light 1 less the limit 2).
  ASSERT_EQ(2, renderer->getParameterCount());
  EXPECT_STREQ("light1", renderer->getParameterName(0));
  EXPECT_STREQ("light2", renderer->getParameterName(1));
  EXPECT_EQ(ESPT_LIGHT, renderer->getParameterDef(0)->Type);
  EXPECT_EQ(ESPVT_LIGHT, renderer->getParameterDef(0)->ValueType);
  const SRenderPass& pass = renderer->getPass(0, 0);
  EXPECT_EQ(0, pass.DefinitionList[0]);
  // The diffuse colour of light 1 shares parameter 0 with its position, as both are values of the
  // same light.
  EXPECT_EQ(0, pass.DefinitionList[1]);
  EXPECT_EQ(1, pass.DefinitionList[2]);
  EXPECT_EQ(SRenderPass::GLOBAL_BINDING | driver->getFirstDynamicLightId(), pass.DefinitionList[3]);
  // Counts lights, not uniforms: three uniforms are fed by these two parameters.
  EXPECT_EQ(2, renderer->getPassLightParameterCount(0, 0));
}

TEST_F(RendererBinding, DynamicLightsOfTheDriverFeedLightsPastTheLimit) {
  // The globals have to exist before the renderer is defined, since automatic binding looks them
  // up when the definition ends. Their ids depend on what was registered earlier, so the test
  // keeps the returned ones.
  const u16 light0 = globals().addParameter("DynamicLight0", ESPT_LIGHT, ESPVT_LIGHT, 1).Id;
  const u16 light1 = globals().addParameter("DynamicLight1", ESPT_LIGHT, ESPVT_LIGHT, 1).Id;
  const IShaderPtr lit = shader("lit2", {{"LightPosition0", ESPT_LIGHT_POSITION, ESPVT_FLOAT_VECTOR_3, 1, 0},
                                         {"LightPosition1", ESPT_LIGHT_POSITION, ESPVT_FLOAT_VECTOR_3, 1, 1}});
  const CMaterialRendererPtr renderer = defineWith("R", lit);
  const SRenderPass& pass = renderer->getPass(0, 0);
  // No light goes to the material here, so each number less the lowest one, 0, picks the dynamic
  // light: 0 for the first uniform and 1 for the second.
  EXPECT_EQ(SRenderPass::GLOBAL_BINDING | light0, pass.DefinitionList[0]);
  EXPECT_EQ(SRenderPass::GLOBAL_BINDING | light1, pass.DefinitionList[1]);
  EXPECT_EQ(0, renderer->getParameterCount());
}

}  // namespace
}  // namespace orvane::video::test
