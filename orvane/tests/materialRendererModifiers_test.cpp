// Technique modifiers with generated techniques: the variants of every
// modifier set made from pass descriptions through the factory, their names
// and passes, the pink pass of a set without a shader and its messages, the
// limit on base techniques, bindings reaching every variant, and
// descriptions whose shader is made at once with explicit definitions.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "materialRendererTestSupport.h"
#include "orvane/video/SRenderPassDesc.h"

namespace orvane::video::test {
namespace {

// Generates techniques: mask t adds the option "M<t>" to the vertex stage;
// the masks in `missing` have no shader.
class COptionFactory : public IMaterialRendererFactory {
 public:
  // Bit n of missing stands for mask n, so 1u << 2 refuses mask 2 alone; the default of 0 refuses
  // none.
  COptionFactory(std::vector<std::string> modifiers, u32 missing = 0)
      : mModifiers(std::move(modifiers)), mMissing(missing) {}
  u8 getTechniqueModifierCount() const override { return static_cast<u8>(mModifiers.size()); }
  const char* getTechniqueModifierName(u8 modifier) const override { return mModifiers[modifier].c_str(); }
  // False makes the manager ask getShader for the modified techniques instead of leaving them to
  // the definer.
  bool isUsingExplicitDefinitions() const override { return false; }
  // The description arrives holding the base pass's stages and is edited in place, so a base
  // option such as "BASE" stays and the variant's option joins it, giving "BASE M3" for mask 3.
  bool getShader(u8 base, u8 pass, u8 mask, SRenderPassDesc& desc) const override {
    // Recorded before the refusal below, so a refused mask still shows up in Calls.
    Calls.push_back({base, pass, mask});
    if (mMissing & (1u << mask)) return false;
    // The option has to be spelled as in programs(): the program key is built from the stages, and
    // another spelling would miss the registered program and end in the pink pass.
    desc.VertexStage.Options["M" + std::to_string(mask)] = "";
    // Carries the mask into the pass, so that a test can read back whether the factory's render
    // state was kept.
    desc.RenderState.StencilFuncRef = mask;
    return true;
  }

  struct SCall {
    u8 Base, Pass, Mask;
    bool operator==(const SCall& o) const { return Base == o.Base && Pass == o.Pass && Mask == o.Mask; }
  };
  // Mutable because getShader is const yet has to log its calls.
  mutable std::vector<SCall> Calls;

 private:
  std::vector<std::string> mModifiers;
  u32 mMissing;
};

class TechniqueModifiers : public CRendererTest {
 public:
  // The description of one pass over "v.glsl" and "f.glsl".
  static SRenderPassDesc description(const char* vertexOption = nullptr) {
    SRenderPassDesc desc;
    desc.VertexStage.SourceFile = "v.glsl";
    desc.FragmentStage.SourceFile = "f.glsl";
    if (vertexOption) desc.VertexStage.Options[vertexOption] = "";
    return desc;
  }
  // A program registered under the key the code shader manager gives the
  // description, so that it finds it without compiling.
  IShaderPtr program(const SRenderPassDesc& desc, const std::vector<SUniform>& vertex) {
    // Taking the key from the manager's own function keeps it in step with the look-up; two
    // descriptions that differ in one option are meant to get different keys.
    const std::string key = ICodeShaderManager::makeProgramKey(desc.VertexStage, desc.FragmentStage, false, 7);
    return shader(key.c_str(), vertex);
  }
  // Programs for masks 0 .. count - 1; every one has "alpha", the modified
  // ones also "tint".
  std::vector<IShaderPtr> programs(u32 count) {
    // The index in the result is the mask, which lets tests compare shaders[t] directly with
    // technique t of the first base technique.
    std::vector<IShaderPtr> made;
    for (u32 mask = 0; mask < count; ++mask) {
      std::vector<SUniform> uniforms = {{"alpha", ESPT_CONSTANT, ESPVT_FLOAT}};
      // Added after "alpha", so "alpha" is uniform 0 in every program and "tint" is uniform 1
      // where it exists; the slot checks of the binding test rely on this order.
      if (mask) uniforms.push_back({"tint", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4});
      // Mask 0 gets no option and so matches the bare description() that the tests pass in; mask 2
      // gets "M2", as the factory would add.
      made.push_back(program(description(mask ? ("M" + std::to_string(mask)).c_str() : nullptr), uniforms));
    }
    return made;
  }
};

TEST_F(TechniqueModifiers, TwoModifiersGenerateFourTechniquesOfOnePass) {
  // The programs are registered before the definition starts, since a description without a
  // program gets the pink pass.
  const std::vector<IShaderPtr> shaders = programs(4);
  COptionFactory factory({"m0", "m1"});
  SContext context;
  manager().beginMaterialRenderer(driver.get(), "G", &factory, true, context);
  ASSERT_TRUE(context.beginTechnique("base"));
  ASSERT_TRUE(context.addRenderPass(description()));
  STechniqueBuilder* base = context.endTechnique();
  ASSERT_NE(nullptr, base);
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  ASSERT_NE(nullptr, renderer);

  // A technique's index is its modifier mask: bit 0 is "m0" and bit 1 is "m1", so index 3 is
  // "base|m0|m1".
  const char* names[] = {"base", "base|m0", "base|m1", "base|m0|m1"};
  ASSERT_EQ(4, renderer->getTechniqueCount());
  EXPECT_EQ(1, renderer->getBaseTechniqueCount());
  for (u8 t = 0; t < 4; ++t) {
    EXPECT_STREQ(names[t], renderer->getTechniqueName(t));
    ASSERT_EQ(1, renderer->getPassCount(t)) << names[t];
    EXPECT_EQ(shaders[t], renderer->getPass(t, 0).Shader) << names[t];
    // For t = 0 the reference is 0 without the factory's help, as it is not called for the base;
    // the others hold the mask written by getShader.
    EXPECT_EQ(t, renderer->getPass(t, 0).RenderState.StencilFuncRef) << "the factory's render state";
  }
  // Mask 0 is absent because the base pass comes from the definer's description. The variants are
  // asked for in rising mask order.
  const std::vector<COptionFactory::SCall> calls = {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}};
  EXPECT_EQ(calls, factory.Calls);
}

TEST_F(TechniqueModifiers, ThreeModifiersAllowTwoBaseTechniques) {
  // Three modifiers give 2^3 = 8 variants for each base technique, so the limit of 16 techniques
  // is used up by two of them.
  programs(8);
  COptionFactory factory({"m0", "m1", "m2"});
  SContext context;
  manager().beginMaterialRenderer(driver.get(), "G3", &factory, true, context);
  for (const char* name : {"first", "second"}) {
    ASSERT_TRUE(context.beginTechnique(name)) << name;
    // Both base techniques use the same description, so the eight registered programs serve all
    // sixteen techniques.
    context.addRenderPass(description());
    ASSERT_NE(nullptr, context.endTechnique()) << name;
  }
  // The refusal is logged as fatal but leaves the context usable: the renderer is still finished
  // below with the two techniques already added.
  EXPECT_FALSE(context.beginTechnique("third"));
  EXPECT_EQ(1, log.count("creating renderer G3: can not add technique third, maximum number of base techniques "
                         "reached (16)",
                         ELL_FATAL));
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  ASSERT_NE(nullptr, renderer);
  EXPECT_EQ(16, renderer->getTechniqueCount());
  EXPECT_EQ(2, renderer->getBaseTechniqueCount());
  // The second base's variants start at 1 * 8, and 5 is binary 101, which selects "m0" and "m2"
  // but not "m1".
  EXPECT_STREQ("second|m0|m2", renderer->getTechniqueName(8 + 5));
  // The bases are generated one after the other, so the last call belongs to the second one.
  EXPECT_EQ(1, factory.Calls.back().Base) << "the second base technique's index";
}

TEST_F(TechniqueModifiers, ASetWithoutShaderGetsThePinkPassAlone) {
  const std::vector<IShaderPtr> shaders = programs(4);
  // Sets bit 2, so the factory refuses mask 2, which is "m1" on its own.
  COptionFactory factory({"m0", "m1"}, 1u << 2);
  SContext context;
  manager().beginMaterialRenderer(driver.get(), "G", &factory, true, context);
  context.beginTechnique("base");
  context.addRenderPass(description());
  context.endTechnique();
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  ASSERT_NE(nullptr, renderer);
  ASSERT_EQ(4, renderer->getTechniqueCount());
  EXPECT_STREQ("base|m1", renderer->getTechniqueName(2)) << "the technique keeps its name";
  // One refused variant does not make the whole definition fail: its pass falls back to the
  // fixture's fallback shader, drawn as lines, while its neighbours keep their own.
  EXPECT_EQ(pink, renderer->getPass(2, 0).Shader);
  EXPECT_EQ(EPM_LINE, renderer->getPass(2, 0).RenderState.PolygonModeFront);
  // The cast makes a failure print a number, since a u8 would be streamed as a character.
  for (u8 t : {0, 1, 3}) EXPECT_EQ(shaders[t], renderer->getPass(t, 0).Shader) << int(t);
  // The message names the base technique, not the variant, and shows the vertex stage without an
  // option because the factory returned before adding "M2". The mask is reported in the line
  // checked next.
  EXPECT_EQ(1, log.count("adding pass to renderer/technique G/base: failed to create shader from\n\tVertex - "
                         "v.glsl\n\tFragment - f.glsl",
                         ELL_ERROR));
  EXPECT_EQ(1, log.count("\twhile generating modifier set 0x02", ELL_ERROR));
  // The pink pass's colour parameter is bound in the variant that holds it.
  EXPECT_NE(CMaterialRenderer::INVALID_PARAMETER_ID, renderer->getParameterID("invalid pink stuff"));
}

TEST_F(TechniqueModifiers, AProgramThatCannotBeBuiltNamesItsStages) {
  // Neither program helps here: their keys lack "BASE" and "skin", which the description below
  // carries into all four variants. Even mask 1 misses, although a program with "M1" alone exists.
  programs(2);  // masks 0 and 1 only
  COptionFactory factory({"m0", "m1"});
  SContext context;
  manager().beginMaterialRenderer(driver.get(), "G", &factory, true, context);
  context.beginTechnique("base");
  SRenderPassDesc unknown = description("BASE");
  unknown.VertexStage.Extra = "skin";
  context.addRenderPass(unknown);
  context.endTechnique();
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  ASSERT_NE(nullptr, renderer);
  for (u8 t = 0; t < 4; ++t) EXPECT_EQ(pink, renderer->getPass(t, 0).Shader) << int(t);
  // A stage is written as its source, then "/" and the extra text, then "," and the options parted
  // by spaces. The line break right after "BASE" tells the base's message from those of the
  // variants.
  EXPECT_EQ(1, log.count("adding pass to renderer/technique G/base: failed to create shader from\n\tVertex - "
                         "v.glsl/skin,BASE\n\tFragment - f.glsl"));
  EXPECT_EQ(1, log.count("adding pass to renderer/technique G/base: failed to create shader from\n\tVertex - "
                         "v.glsl/skin,BASE M3\n\tFragment - f.glsl"));
  // The modifier set line is added for generated variants, not for a failure of the base itself.
  EXPECT_EQ(0, log.count("\twhile generating modifier set 0x00"));
  EXPECT_EQ(1, log.count("\twhile generating modifier set 0x03"));
}

TEST_F(TechniqueModifiers, BindingsOnTheBaseReachEveryVariant) {
  programs(4);
  COptionFactory factory({"m0", "m1"});
  SContext context;
  manager().beginMaterialRenderer(driver.get(), "G", &factory, true, context);
  // Declared under another name than the uniform "tint", so the link between them has to come from
  // the explicit bindParameter call.
  SParameter* tint = context.addParameter("tintColor", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1);
  context.beginTechnique("base");
  context.addRenderPass(description());
  // With true, the still unbound "alpha" is bound as the technique ends; the tests that call
  // endTechnique() without arguments leave this to finalisation.
  STechniqueBuilder* base = context.endTechnique(true, 0);
  // "tint" is only in the modified shaders.
  EXPECT_TRUE(context.bindParameter(tint, ESPT_UNKNOWN, base, 0, "tint", ESS_VERTEX));
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  ASSERT_NE(nullptr, renderer);
  EXPECT_EQ(0, log.count("finalizing renderer G: unbound parameter \"alpha\" for shader \"v.glslf.glsl\" in "
                         "technique \"base\""))
      << "bound when the technique ended";
  const u16 alpha = renderer->getParameterID("alpha");
  const u16 tintId = renderer->getParameterID("tintColor");
  ASSERT_NE(CMaterialRenderer::INVALID_PARAMETER_ID, alpha);
  ASSERT_NE(CMaterialRenderer::INVALID_PARAMETER_ID, tintId);
  for (u8 t = 0; t < 4; ++t) {
    // The map has one slot per shader uniform, in the order programs() lists them, and each slot
    // holds the id of the renderer's parameter.
    const u16* slots = renderer->getPassParameterMap(t, 0);
    ASSERT_NE(nullptr, slots) << int(t);
    EXPECT_EQ(alpha, slots[0]) << int(t);
    // The base's program has "alpha" alone, so there is no second slot to read for t = 0.
    if (t != 0) {
      EXPECT_EQ(tintId, slots[1]) << int(t);
    }
  }
}

TEST_F(TechniqueModifiers, ExplicitDefinitionsMakeADescribedShaderAtOnce) {
  const IShaderPtr made = program(description(), {{"alpha", ESPT_CONSTANT, ESPVT_FLOAT}});
  SContext context;
  // Without a factory there are no modifiers to generate, so addRenderPass can look up the shader
  // itself and its result tells whether that worked.
  manager().beginMaterialRenderer(driver.get(), "E", nullptr, true, context);
  EXPECT_FALSE(context.addRenderPass(description())) << "no technique open";
  EXPECT_EQ(1, log.count("creating renderer E: adding a renderpass outside of technique definition", ELL_ERROR));
  context.beginTechnique("main");
  EXPECT_TRUE(context.addRenderPass(description()));
  // No program has the option "NONE". The call returns false, yet the pass is added with the pink
  // shader, which is why two passes are counted below.
  EXPECT_FALSE(context.addRenderPass(description("NONE")));
  context.endTechnique();
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  ASSERT_NE(nullptr, renderer);
  ASSERT_EQ(2, renderer->getPassCount(0));
  EXPECT_EQ(made, renderer->getPass(0, 0).Shader);
  EXPECT_EQ(pink, renderer->getPass(0, 1).Shader);
  EXPECT_EQ(1, log.count("adding pass to renderer/technique E/main: failed to create shader from\n\tVertex - "
                         "v.glsl,NONE\n\tFragment - f.glsl",
                         ELL_ERROR));
  EXPECT_EQ(0, log.count("creating renderer E: Could not find shader, using pink wireframe..."));
}

TEST_F(TechniqueModifiers, TechniqueMapRulesRedirectBaseTechniquesOfMatchingRenderers) {
  manager().addTechniqueModifier("night");
  // Two groups are needed to see the same material both inside and outside the rule's group.
  manager().addGroup("default");
  manager().addGroup("props");
  CMaterialRendererManager::STechniqueMapRuleSet lamps;
  lamps.RendererPattern = "Lamp*";
  // For group 1 under every map: techniques named g* become "opaque"; a rule
  // whose target the renderer lacks is skipped.
  lamps.Entries.push_back({{1}, {{{}, {{"g*", "opaque"}, {"", "missing"}}}}});
  CMaterialRendererManager::STechniqueMapRuleSet nothing;
  // The pattern matches every renderer, so "Tree" is covered by a rule set too, but by one whose
  // sole target it does not have.
  nothing.RendererPattern = "*";
  nothing.Entries.push_back({{}, {{{}, {{"", "missing"}}}}});
  manager().addTechniqueMapRuleSet(lamps);
  manager().addTechniqueMapRuleSet(nothing);

  // The indices used below follow this order: "opaque" is 0, "glow" is 1 and "cutout" is 2.
  const std::vector<STechniqueSpec> techniques = {{"opaque", 1, 10}, {"glow", 1, 11}, {"cutout", 1, 12}};
  const CMaterialRendererPtr lamp = defineRenderer(driver.get(), "LampPost", nullptr, techniques, {});
  const CMaterialRendererPtr tree = defineRenderer(driver.get(), "Tree", nullptr, techniques, {});
  ASSERT_TRUE(lamp && tree);
  const CMaterialPtr lit = CMaterial::allocate(lamp, "lit", 1);
  lit->setGroup(1);
  EXPECT_EQ(0, lit->getTechnique(0, &manager())) << "glow becomes opaque in group 1";
  const CMaterialPtr cut = CMaterial::allocate(lamp, "cut", 2);
  cut->setGroup(1);
  // "cutout" does not match "g*", and the second rule's target is missing, so the technique stays
  // 2.
  EXPECT_EQ(2, cut->getTechnique(0, &manager()));
  // The same material changes its answer with its group alone; its base technique is still 1.
  lit->setGroup(0);
  EXPECT_EQ(1, lit->getTechnique(0, &manager())) << "group 0 keeps its techniques";
  const CMaterialPtr other = CMaterial::allocate(tree, "other", 1);
  other->setGroup(1);
  EXPECT_EQ(1, other->getTechnique(0, &manager())) << "only a missing target applies to Tree: no table";
  // With no rule that redirects anything there is nothing to store, which the result reports as
  // false.
  EXPECT_FALSE(manager().buildTechniqueMapTable(*tree));
}

}  // namespace
}  // namespace orvane::video::test
