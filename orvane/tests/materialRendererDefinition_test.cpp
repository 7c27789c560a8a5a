// The definition sequence of material renderers: every refusal with its
// message and level, generated renderer and technique names, exact names,
// factories, techniques without passes, empty renderers, definitions beyond
// the 8-bit counts, explicit modifier names, and two definitions of one name,
// one after the other and from many threads at once.
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "materialRendererTestSupport.h"
#include "typedNullDriver.h"

namespace orvane::video::test {
namespace {

// Runs definitions through the manager and an SContext, then checks the return values, the
// registered renderers and the logged text. A definition starts with beginMaterialRenderer, adds
// techniques with beginTechnique, addRenderPass and endTechnique, and is registered by
// endMaterialRenderer. Until that last call it lives in the context alone, so an abandoned one
// leaves its name free. The factory passed at the start sets the modifier rules: null for none,
// generated variants, or variants named explicitly by the caller.
class RendererDefinition : public CRendererTest {
 public:
  // Opens a technique with one pass of the simple shader, ready to end.
  bool beginTechniqueWithPass(SContext& context, const char* technique) {
    // A refused technique returns before any pass is added. On success the technique stays open,
    // so the caller must call endTechnique before the next technique or the end of the renderer. A
    // null name asks for a generated one.
    if (!context.beginTechnique(technique)) return false;
    return context.addRenderPass(plain, SRenderState());
  }

  // One shader object serves any number of passes, techniques and renderers here. Its float
  // "alpha" is the parameter that the concurrent test binds.
  IShaderPtr plain = shader("plain", {{"alpha", ESPT_CONSTANT, ESPVT_FLOAT}});
  // A valid generating factory. Its techniques refuse a ready shader such as plain, which
  // techniques without a factory accept.
  CGeneratingFactory twoGenerated{{"m0", "m1"}};
  // One modifier more than the 7 a generating factory may have. The same eight names are accepted
  // from an explicit factory.
  CGeneratingFactory eightGenerated{{"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7"}};
  // Contradictory on purpose: it generates variants but has no modifiers to generate them from, so
  // beginMaterialRenderer refuses it.
  CGeneratingFactory noModifiersGenerated{{}};
};

TEST_F(RendererDefinition, EveryRefusalIsLoggedOnceAtItsLevel) {
  // Must be registered before the loop, because the "exact name taken" case needs a finished
  // renderer to collide with.
  defineSimple("Taken");
  // One refusal. The lambdas capture nothing and reach the fixture through their first argument;
  // the second is a context used by that case alone. Both message and level must match a single
  // log entry.
  struct Case {
    const char* name;
    std::function<void(RendererDefinition&, SContext&)> provoke;
    std::string message;
    ELOG_LEVEL level;
  };
  const std::vector<Case> cases = {
      {"context in use",
       [](RendererDefinition& t, SContext& c) {
         t.manager().beginMaterialRenderer(t.driver.get(), "First", nullptr, true, c);
         // The context still holds the unfinished "First". The message names the renderer being
         // started, not the one being dropped.
         t.manager().beginMaterialRenderer(t.driver.get(), "Second", nullptr, true, c);
       },
       "trying to create renderer Second: context in use, will be invalidated", ELL_WARNING},
      {"eight modifiers",
       [](RendererDefinition& t, SContext& c) {
         t.manager().beginMaterialRenderer(t.driver.get(), "R", &t.eightGenerated, true, c);
       },
       "creating renderer \"R\": factory has too many modifiers; a maximum of 7 is supported", ELL_ERROR},
      {"generating factory without modifiers",
       [](RendererDefinition& t, SContext& c) {
         EXPECT_FALSE(t.manager().beginMaterialRenderer(t.driver.get(), "R", &t.noModifiersGenerated, true, c));
         // A null return does not show a refusal by itself, since a successful start returns null
         // as well. The state of the context tells the two apart.
         EXPECT_FALSE(c.isValid());
       },
       "creating renderer \"R\": factory sanity check failed: if there are no modifiers, "
       "isUsingExplicitDefinitions() should return true",
       ELL_ERROR},
      {"exact name taken",
       [](RendererDefinition& t, SContext& c) {
         t.manager().beginMaterialRenderer(t.driver.get(), "Taken", nullptr, true, c);
       },
       "creating renderer: name \"Taken\" exists already", ELL_INFORMATION},
      {"technique open",
       [](RendererDefinition& t, SContext& c) {
         t.manager().beginMaterialRenderer(t.driver.get(), "R", nullptr, true, c);
         // "A" has no pass yet; being open is enough to block "B".
         c.beginTechnique("A");
         EXPECT_FALSE(c.beginTechnique("B"));
       },
       "creating renderer R: trying to create a technique while already creating one", ELL_ERROR},
      {"base techniques exhausted",
       [](RendererDefinition& t, SContext& c) {
         // Eight generated modifiers would need 2^8 = 256 variants for a single base technique,
         // more than the 255 techniques a renderer can hold, so the reported limit is 0.
         t.manager().beginMaterialRenderer(t.driver.get(), "R", &t.eightGenerated, true, c);
         EXPECT_FALSE(c.beginTechnique("Lit"));
       },
       "creating renderer R: can not add technique Lit, maximum number of base techniques reached (0)", ELL_FATAL},
      {"empty technique name",
       [](RendererDefinition& t, SContext& c) {
         t.manager().beginMaterialRenderer(t.driver.get(), "R", nullptr, true, c);
         EXPECT_FALSE(c.beginTechnique(""));
       },
       "creating renderer R: empty technique name", ELL_ERROR},
      {"technique name taken",
       [](RendererDefinition& t, SContext& c) {
         t.manager().beginMaterialRenderer(t.driver.get(), "R", nullptr, true, c);
         // The technique needs a pass before it is ended, because ending one without passes would
         // leave the name "Lit" free and the next begin would succeed.
         t.beginTechniqueWithPass(c, "Lit");
         c.endTechnique();
         // With true the name must be used as it stands. With false the taken name would get a
         // letter suffix instead of a refusal.
         EXPECT_FALSE(c.beginTechnique("Lit", true));
       },
       "creating renderer R: technique name \"Lit\" exists already", ELL_ERROR},
      {"pass outside a technique",
       [](RendererDefinition& t, SContext& c) {
         t.manager().beginMaterialRenderer(t.driver.get(), "R", nullptr, true, c);
         EXPECT_FALSE(c.addRenderPass(t.plain, SRenderState()));
       },
       "creating renderer R: adding a renderpass outside of technique definition", ELL_ERROR},
      {"ready shader with generated techniques",
       [](RendererDefinition& t, SContext& c) {
         t.manager().beginMaterialRenderer(t.driver.get(), "R", &t.twoGenerated, true, c);
         c.beginTechnique("Lit");
         EXPECT_FALSE(c.addRenderPass(t.plain, SRenderState()));
       },
       "adding pass to renderer/technique R/Lit: can not using direct shader with non explicit technique modifiers",
       ELL_ERROR},
      {"missing shader",
       [](RendererDefinition& t, SContext& c) {
         t.manager().beginMaterialRenderer(t.driver.get(), "R", nullptr, true, c);
         c.beginTechnique("Lit");
         // The result is false although the technique does receive a pass, one with the fallback
         // shader. Callers that ignore the result still get a usable technique.
         EXPECT_FALSE(c.addRenderPass(nullptr, SRenderState()));
       },
       "creating renderer R: Could not find shader, using pink wireframe...", ELL_ERROR},
      {"end of a technique never begun",
       [](RendererDefinition& t, SContext& c) {
         t.manager().beginMaterialRenderer(t.driver.get(), "R", nullptr, true, c);
         // Null is also the result for an open technique without passes, but that one is closed by
         // the call.
         EXPECT_EQ(nullptr, c.endTechnique());
       },
       "creating renderer R: ending a renderpass when none is begun", ELL_ERROR},
      {"end of an empty context",
       [](RendererDefinition& t, SContext& c) { EXPECT_FALSE(t.manager().endMaterialRenderer(c)); },
       "CMaterialRendererManager::endMaterialRenderer: invalid context", ELL_INFORMATION},
      {"technique pending at the end",
       [](RendererDefinition& t, SContext& c) {
         t.manager().beginMaterialRenderer(t.driver.get(), "R", nullptr, true, c);
         t.beginTechniqueWithPass(c, "Lit");
         // Unlike a successful end, this one leaves the context filled, and nothing is registered.
         EXPECT_FALSE(t.manager().endMaterialRenderer(c));
         EXPECT_TRUE(c.isValid()) << "the definition stays";
       },
       "finalizing renderer R: pending technique", ELL_ERROR},
      {"no technique at the end",
       [](RendererDefinition& t, SContext& c) {
         t.manager().beginMaterialRenderer(t.driver.get(), "Empty", nullptr, true, c);
         // An error is logged and yet a renderer comes back, because the empty technique list is
         // filled with a fallback technique.
         EXPECT_TRUE(t.manager().endMaterialRenderer(c));
       },
       "finalizing renderer Empty: empty technique list", ELL_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing drops what setup and earlier cases logged, so the count does not depend on the
    // order of the cases. The eight modifiers message, for example, is also provoked by the "base
    // techniques exhausted" case.
    log.clear();
    // A new context for each case keeps a definition left open from causing the "context in use"
    // warning in the next one. It also lets nearly all cases reuse "R", which none of them
    // registers.
    SContext context;
    c.provoke(*this, context);
    EXPECT_EQ(1, log.count(c.message, c.level));
  }
}

TEST_F(RendererDefinition, UnnamedRenderersGetLetterSuffixes) {
  std::vector<std::string> names;
  // 28 rounds cover each step of the suffix: round 0 has none, rounds 1 to 26 give A to Z, and
  // round 27 is the first with two letters.
  for (int i = 0; i < 28; ++i) {
    SContext context;
    manager().beginMaterialRenderer(driver.get(), nullptr, nullptr, false, context);
    ASSERT_TRUE(context.isValid());
    beginTechniqueWithPass(context, nullptr);
    context.endTechnique();
    // Each renderer has to be registered before the next round starts, since a name counts as
    // taken only from then on.
    names.push_back(manager().endMaterialRenderer(context)->getName());
  }
  EXPECT_EQ("MaterialRenderer", names[0]);
  EXPECT_EQ("MaterialRendererA", names[1]);
  EXPECT_EQ("MaterialRendererB", names[2]);
  EXPECT_EQ("MaterialRendererZ", names[26]);
  EXPECT_EQ("MaterialRendererAA", names[27]);
}

TEST_F(RendererDefinition, UnnamedTechniquesGetLetterSuffixes) {
  SContext context;
  manager().beginMaterialRenderer(driver.get(), "R", nullptr, true, context);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(beginTechniqueWithPass(context, nullptr));
    context.endTechnique();
  }
  // The plain name was taken by the first unnamed technique and the suffixes A and B by the next
  // two, so the search arrives at C.
  ASSERT_TRUE(context.beginTechnique("Technique", false));
  context.addRenderPass(plain, SRenderState());
  context.endTechnique();
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  ASSERT_EQ(4, renderer->getTechniqueCount());
  EXPECT_STREQ("Technique", renderer->getTechniqueName(0));
  EXPECT_STREQ("TechniqueA", renderer->getTechniqueName(1));
  EXPECT_STREQ("TechniqueB", renderer->getTechniqueName(2));
  EXPECT_STREQ("TechniqueC", renderer->getTechniqueName(3)) << "a taken name without exactName gets a suffix too";
}

// The longest generated name has 1015 characters, reached here as 1014 + 1 and as 1013 + 2. The
// limit applies to renderer and technique names alike.
TEST_F(RendererDefinition, GeneratedNamesNeverPassTheLimit) {
  // A base of 1014 characters leaves room for one letter: with A ... Z taken
  // there is no name.
  const std::string base(1014, 'x');
  defineSimple(base.c_str());
  // Together with the base itself this takes 27 names, all those that a suffix of at most one
  // letter can form.
  for (char c = 'A'; c <= 'Z'; ++c) defineSimple((base + c).c_str());
  SContext context;
  EXPECT_EQ(nullptr, manager().beginMaterialRenderer(driver.get(), base.c_str(), nullptr, false, context));
  EXPECT_FALSE(context.isValid());
  EXPECT_EQ(1, log.count("CMaterialRendererManager::beginMaterialRenderer: could not generate a unique material name "
                         "based on \"" + base + "\"",
                         ELL_ERROR));

  // One character shorter, the two-letter suffix still fits.
  const std::string shorter(1013, 'y');
  defineSimple(shorter.c_str());
  for (char c = 'A'; c <= 'Z'; ++c) defineSimple((shorter + c).c_str());
  // The same context can be used again at once, because the failed start above left it empty.
  manager().beginMaterialRenderer(driver.get(), shorter.c_str(), nullptr, false, context);
  ASSERT_TRUE(context.isValid());
  // 1013 characters and two letters make 1015, exactly the limit.
  EXPECT_EQ(shorter + "AA", context.getName());

  // Technique names follow the same rule: a taken name of 1015 characters
  // leaves no room for a suffix.
  SContext techniques;
  manager().beginMaterialRenderer(driver.get(), "T", nullptr, true, techniques);
  const std::string longest(1015, 't');
  // 1015 characters are accepted as given; only a suffix would go past the limit.
  ASSERT_TRUE(beginTechniqueWithPass(techniques, longest.c_str()));
  techniques.endTechnique();
  EXPECT_FALSE(techniques.beginTechnique(longest.c_str(), false));
  EXPECT_EQ(1, log.count("creating renderer T: could not generate a unique technique name based on \"" + longest + "\"",
                         ELL_ERROR));
  // One character shorter, taken too: the suffix fits.
  const std::string shorterTechnique = longest.substr(1);
  // Dropping one character leaves 1014, a different name, so it is free at first and is used
  // without a suffix.
  ASSERT_TRUE(beginTechniqueWithPass(techniques, shorterTechnique.c_str()));
  techniques.endTechnique();
  ASSERT_TRUE(techniques.beginTechnique(shorterTechnique.c_str(), false));
  techniques.addRenderPass(plain, SRenderState());
  techniques.endTechnique();
  // The lookup proves that the whole name was stored, all 1015 characters with the letter at the
  // end and nothing cut off.
  EXPECT_NE(nullptr, techniques.getTechnique((shorterTechnique + "A").c_str()));
}

TEST_F(RendererDefinition, ExactNameGivesTheRegisteredRendererAndNoDefinition) {
  const CMaterialRendererPtr taken = defineSimple("Lit");
  SContext context;
  // The registered renderer is returned in place of a new definition. Callers must check the
  // context before adding techniques, since there is nothing to add them to here.
  EXPECT_EQ(taken, manager().beginMaterialRenderer(driver.get(), "Lit", nullptr, true, context));
  EXPECT_FALSE(context.isValid());

  // Here null means success: no existing renderer was found to return and the context now holds a
  // definition.
  EXPECT_EQ(nullptr, manager().beginMaterialRenderer(driver.get(), "Lit", nullptr, false, context));
  ASSERT_TRUE(context.isValid());
  EXPECT_STREQ("LitA", context.getName());
}

TEST_F(RendererDefinition, ExplicitFactoryWithEightModifiersKeepsSixteenBaseTechniques) {
  CExplicitFactory eight{{"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7"}};
  SContext context;
  manager().beginMaterialRenderer(driver.get(), "R", &eight, true, context);
  // Sixteen bases without variants make 16 techniques, far below the limit of 255. It is therefore
  // the limit on base techniques that refuses the next one.
  for (int i = 0; i < 16; ++i) {
    ASSERT_TRUE(beginTechniqueWithPass(context, ("Base" + std::to_string(i)).c_str())) << i;
    context.endTechnique();
  }
  EXPECT_FALSE(context.beginTechnique("Base16"));
  EXPECT_EQ(1, log.count("creating renderer R: can not add technique Base16, maximum number of base techniques "
                         "reached (16)",
                         ELL_FATAL));
}

TEST_F(RendererDefinition, TechniqueWithoutPassesDefinesNothing) {
  SContext context;
  manager().beginMaterialRenderer(driver.get(), "R", nullptr, true, context);
  ASSERT_TRUE(context.beginTechnique("Lit"));
  // Null reports that nothing was defined. It does not mean that the technique is still open.
  EXPECT_EQ(nullptr, context.endTechnique());
  EXPECT_EQ(nullptr, context.getTechnique("Lit"));
  // The technique is closed and its name free again.
  ASSERT_TRUE(beginTechniqueWithPass(context, "Lit"));
  EXPECT_NE(nullptr, context.endTechnique());
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  ASSERT_EQ(1, renderer->getTechniqueCount());
  EXPECT_STREQ("Lit", renderer->getTechniqueName(0));
}

TEST_F(RendererDefinition, EmptyRendererGetsTheInvalidTechniqueWithTheFallbackPass) {
  SContext context;
  manager().beginMaterialRenderer(driver.get(), "Empty", nullptr, true, context);
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  ASSERT_NE(nullptr, renderer);
  // A successful end empties the context even when the renderer is only the fallback.
  EXPECT_FALSE(context.isValid());
  EXPECT_EQ(renderer, manager().getMaterialRenderer("Empty"));
  ASSERT_EQ(1, renderer->getTechniqueCount());
  EXPECT_STREQ("**invalid**", renderer->getTechniqueName(0));
  ASSERT_EQ(1, renderer->getPassCount(0));
  const SRenderPass& pass = renderer->getPass(0, 0);
  EXPECT_EQ(pink, pass.Shader);
  // Starts from the default state and changes the two polygon modes alone, so the comparison of
  // whole states also catches a change in any other setting.
  SRenderState wireframe;
  wireframe.PolygonModeFront = EPM_LINE;
  wireframe.PolygonModeBack = EPM_LINE;
  EXPECT_EQ(wireframe, pass.RenderState);

  // The fallback shader's "diffuse_color" is fed by "invalid pink stuff",
  // whose default is red 204, green 76, blue 127, alpha 255 (as floats, each
  // byte times 1/255).
  const u16 pinkStuff = renderer->getParameterID("invalid pink stuff");
  // Stops the test here if the parameter is missing, because the lines below use its definition
  // without a check.
  ASSERT_NE(CMaterialRenderer::INVALID_PARAMETER_ID, pinkStuff);
  EXPECT_EQ(ESPT_DIFFUSE_COLOR, renderer->getParameterDef(pinkStuff)->Type);
  EXPECT_EQ(ESPVT_FLOAT_VECTOR_4, renderer->getParameterDef(pinkStuff)->ValueType);
  f32 value[4];
  // Index is the byte offset of the value in the default block. Copying 16 bytes takes the four
  // floats without relying on the alignment of the block.
  std::memcpy(value, renderer->getDefaultParameterBlock() + renderer->getParameterDef(pinkStuff)->Index, 16);
  // This is the float nearest to 1/255, written as a double. The product is rounded to a float
  // once: 255 * unit is about 1.000000059, which rounds to exactly 1. The values are compared for
  // equality, so a more precise 1/255 might differ in the last bit.
  const double unit = 0.003921568859368563;
  EXPECT_EQ(static_cast<f32>(204 * unit), value[0]);
  EXPECT_EQ(static_cast<f32>(76 * unit), value[1]);
  EXPECT_EQ(static_cast<f32>(127 * unit), value[2]);
  EXPECT_EQ(static_cast<f32>(255 * unit), value[3]);
}

TEST_F(RendererDefinition, WithoutAFallbackShaderAnEmptyRendererGivesNothing) {
  // The failed fallback below raises an assert on purpose, and the last check of the test looks
  // for it.
  expectAsserts = true;
  // An OpenGL ES driver type, which has no fallback shader.
  const CNullDriverPtr es = new CTypedNullDriver(0x2);
  // The precondition of the test: with a fallback shader the empty renderer would be completed and
  // registered, as in the test above.
  ASSERT_EQ(nullptr, CMaterialRendererManager::getFallbackShader(es.get()));
  // The manager belongs to this driver, not to the fixture's own, so the definition and both
  // lookups must go through it.
  CMaterialRendererManager& renderers = *es->getMaterialRendererManager();
  SContext context;
  renderers.beginMaterialRenderer(es.get(), "Empty", nullptr, true, context);
  EXPECT_EQ(nullptr, renderers.endMaterialRenderer(context));
  EXPECT_EQ(1, log.count("MaterialRenderer \"Empty\" is not valid, using pink wireframe.", ELL_ERROR));
  EXPECT_EQ(nullptr, renderers.getMaterialRenderer("Empty"));
  EXPECT_EQ(1, asserts.count("pink wireframe renderer creation should never fail!"));
}

TEST_F(RendererDefinition, MissingShaderGivesTheFallbackPassAndTheTechniqueKeepsItsName) {
  SContext context;
  manager().beginMaterialRenderer(driver.get(), "R", nullptr, true, context);
  context.beginTechnique("Lit");
  // The last argument turns off the log message only. The fallback pass is added and false
  // returned all the same.
  EXPECT_FALSE(context.addRenderPass(nullptr, SRenderState(), false));
  context.endTechnique();
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  EXPECT_EQ(0, log.count("creating renderer R: Could not find shader, using pink wireframe...")) << "not asked to log";
  ASSERT_EQ(1, renderer->getTechniqueCount());
  EXPECT_STREQ("Lit", renderer->getTechniqueName(0));
  EXPECT_EQ(pink, renderer->getPass(0, 0).Shader);
}

// One refused addition over a limit spoils the whole definition: the end gives null and registers
// nothing, although the 255 accepted entries would fit.
TEST_F(RendererDefinition, DefinitionsBeyondTheEightBitCountsMakeNoRenderer) {
  {
    SContext context;
    manager().beginMaterialRenderer(driver.get(), "Passes", nullptr, true, context);
    context.beginTechnique("Lit");
    // 255 is the largest count that 8 bits can hold, so the loop fills the technique and the next
    // pass is the first one too many.
    for (int i = 0; i < 255; ++i) ASSERT_TRUE(context.addRenderPass(plain, SRenderState())) << i;
    EXPECT_FALSE(context.addRenderPass(plain, SRenderState()));
    EXPECT_EQ(1, log.count("creating renderer Passes: can not add pass to technique Lit, maximum number of passes "
                           "reached (255)",
                           ELL_ERROR));
    // Closing the technique first makes sure that the end fails because of the refused pass and
    // not because of a pending technique.
    context.endTechnique();
    EXPECT_EQ(nullptr, manager().endMaterialRenderer(context));
    EXPECT_EQ(nullptr, manager().getMaterialRenderer("Passes"));
  }
  {
    // Seven explicit modifiers: 128 techniques per base technique.
    CExplicitFactory seven{{"m0", "m1", "m2", "m3", "m4", "m5", "m6"}};
    SContext context;
    manager().beginMaterialRenderer(driver.get(), "Techniques", &seven, true, context);
    int defined = 0;
    // Two bases with 128 variants each make 256 names, one above the limit. The refused one is the
    // last, base 1 with mask 127.
    for (int base = 0; base < 2; ++base) {
      // Mask 0 comes first and gives the bare base name, which must exist before its variants.
      // Going through the bits from low to high keeps the modifiers in factory order: mask 5 gives
      // "B0|m0|m2".
      for (u32 mask = 0; mask < 128; ++mask) {
        std::string name = "B" + std::to_string(base);
        for (int m = 0; m < 7; ++m)
          if (mask & (1u << m)) name += "|m" + std::to_string(m);
        if (!beginTechniqueWithPass(context, name.c_str())) break;
        context.endTechnique();
        ++defined;
      }
    }
    EXPECT_EQ(255, defined);
    EXPECT_EQ(1, log.count("creating renderer Techniques: can not add technique B1|m0|m1|m2|m3|m4|m5|m6, maximum "
                           "number of techniques reached (255)",
                           ELL_ERROR));
    EXPECT_EQ(nullptr, manager().endMaterialRenderer(context));
    EXPECT_EQ(nullptr, manager().getMaterialRenderer("Techniques"));
  }
}

TEST_F(RendererDefinition, ExplicitModifierNamesFollowTheirBaseInModifierOrder) {
  CExplicitFactory modifiers{{"m0", "m1"}};
  SContext context;
  manager().beginMaterialRenderer(driver.get(), "R", &modifiers, true, context);
  // No technique exists yet, so there is no base that the variant could belong to.
  EXPECT_FALSE(context.beginTechnique("Lit|m0"));
  EXPECT_EQ(1, log.count("creating renderer \"R\": bad technique definition order using explicitly defined technique "
                         "modifiers; there are no base technique for \"Lit|m0\"",
                         ELL_ERROR));
  ASSERT_TRUE(beginTechniqueWithPass(context, "Lit"));
  context.endTechnique();
  // Variants of one base may be defined in any order, here m1 before m0. Only the order inside a
  // single name is fixed.
  ASSERT_TRUE(beginTechniqueWithPass(context, "Lit|m1"));
  context.endTechnique();
  ASSERT_TRUE(beginTechniqueWithPass(context, "Lit|m0"));
  context.endTechnique();
  // After m1 only later modifiers are accepted, so the m0 that follows is reported as unknown
  // although the factory has it.
  EXPECT_FALSE(context.beginTechnique("Lit|m1|m0"));
  EXPECT_EQ(1, log.count("creating renderer \"R\": unknown technique modifier \"m0\" inside modified technique name "
                         "\"Lit|m1|m0\", or wrong relative order",
                         ELL_ERROR));
  // A variant has to belong to the latest base. "Other" would have to be defined as a base of its
  // own first.
  EXPECT_FALSE(context.beginTechnique("Other|m0"));
  EXPECT_EQ(1, log.count("creating renderer \"R\": bad technique definition order using explicitly defined technique "
                         "modifiers; base technique mismatch for \"Other|m0\" (previous base is \"Lit\"",
                         ELL_ERROR));
  // The three refused names left no technique open and did not spoil the definition, unlike a
  // refusal over a count limit.
  ASSERT_TRUE(beginTechniqueWithPass(context, "Lit|m0|m1"));
  context.endTechnique();
  const CMaterialRendererPtr renderer = manager().endMaterialRenderer(context);
  // The accepted names are Lit, Lit|m1, Lit|m0 and Lit|m0|m1.
  ASSERT_EQ(4, renderer->getTechniqueCount());
  EXPECT_EQ(1, renderer->getBaseTechniqueCount()) << "modified techniques are not base techniques";
}

TEST_F(RendererDefinition, TwoDefinitionsOfOneNameEndedInTurnGiveTheFirstRenderer) {
  SContext first;
  SContext second;
  manager().beginMaterialRenderer(driver.get(), "Shared", nullptr, true, first);
  manager().beginMaterialRenderer(driver.get(), "Shared", nullptr, true, second);
  // Both starts succeed with an exact name, because the check looks at registered renderers and
  // not at definitions still open in other contexts.
  ASSERT_TRUE(first.isValid() && second.isValid());
  for (SContext* context : {&first, &second}) {
    beginTechniqueWithPass(*context, "Lit");
    context->endTechnique();
  }
  const CMaterialRendererPtr a = manager().endMaterialRenderer(first);
  // The name is registered by now, so this end drops its own definition and returns the renderer
  // of the first. Callers must go on with the returned pointer.
  const CMaterialRendererPtr b = manager().endMaterialRenderer(second);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(second.isValid());
  EXPECT_EQ(a->getID(), manager().getMaterialRendererID("Shared"));
  EXPECT_EQ(1u, manager().getRendererSlotCount()) << "one renderer";
}

TEST_F(RendererDefinition, ConcurrentDefinitionsOfOneNameRegisterOneRenderer) {
  constexpr int THREADS = 6;
  constexpr int ROUNDS = 20;
  for (int round = 0; round < ROUNDS; ++round) {
    // A new name each round, so that no thread finds a renderer left by an earlier round.
    const std::string name = "Concurrent" + std::to_string(round);
    // Works as a barrier. Each thread counts itself whether or not its context is valid, since the
    // others would otherwise spin forever. Nobody ends a definition before all have gone through
    // beginMaterialRenderer.
    std::atomic<int> ready{0};
    // Sized up front so that each thread writes its own element and no lock is needed.
    std::vector<CMaterialRendererPtr> results(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
      // t is copied because the loop changes it while the threads run. The rest can be captured by
      // reference, as all threads are joined before those variables go away.
      threads.emplace_back([&, t] {
        SContext context;
        manager().beginMaterialRenderer(driver.get(), name.c_str(), nullptr, true, context);
        if (context.isValid()) {
          SParameter* alpha = context.addParameter("alpha", ESPT_CONSTANT, ESPVT_FLOAT, 1);
          context.beginTechnique("Lit");
          context.addRenderPass(plain, SRenderState());
          STechniqueBuilder* technique = context.endTechnique();
          // Feeds the shader's "alpha" in pass 0 from the material parameter of that name, so the
          // racing definitions carry a parameter and a binding too.
          context.bindParameter(alpha, ESPT_UNKNOWN, technique, 0, "alpha", ESS_VERTEX);
        }
        // Everyone ends at about the same time.
        ready.fetch_add(1);
        while (ready.load() < THREADS) std::this_thread::yield();
        results[t] = context.isValid() ? manager().endMaterialRenderer(context)
                                       : manager().getMaterialRenderer(name.c_str());
      });
    }
    // Results may be read only after the joins, which make the writes of all threads visible here.
    for (std::thread& thread : threads) thread.join();
    const CMaterialRendererPtr registered = manager().getMaterialRenderer(name.c_str());
    ASSERT_NE(nullptr, registered);
    for (const CMaterialRendererPtr& result : results) EXPECT_EQ(registered, result) << name;
  }
}

}  // namespace
}  // namespace orvane::video::test
