// Derived renderers: copies of a renderer restricted to some base
// techniques and modifiers, with first passes only, the parameters and
// bindings those passes use, their own default values and their names.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "materialRendererTestSupport.h"

namespace orvane::video::test {
namespace {

// Builds one source renderer with known variants and compares the copies that
// createDerivedMaterialRenderer makes from it. SetUp registers the source before each test, and a
// test then picks base techniques by index and modifiers by bit mask. Copies are matched to the
// source by technique and parameter names, since indices and IDs may differ between the two.
class DerivedRenderers : public CRendererTest {
 public:
  // Two modifiers "m0" and "m1", declared explicitly; base "base" of one
  // pass per variant, base "other" of two passes per variant. Every pass
  // binds "tint" and "scale", and "sunDirection" to the global "sun".
  void SetUp() override {
    std::vector<STechniqueSpec> techniques;
    u16 shaderId = 100;
    for (const char* base : {"base", "other"}) {
      const u8 passes = std::string(base) == "base" ? 1 : 2;
      for (const char* suffix : {"", "|m0", "|m1", "|m0|m1"}) {
        names.push_back(std::string(base) + suffix);
        // The name stays null for now. names is still growing, and a reallocation could move its
        // strings and leave earlier pointers dangling.
        techniques.push_back({nullptr, passes, shaderId});
        // Steps by the number of passes, so that no two variants share an id: the "base" variants
        // get 100 to 103, the "other" variants 104, 106, 108 and 110.
        shaderId = static_cast<u16>(shaderId + passes);
      }
    }
    // names has its final size here, so the pointers stay valid.
    for (size_t t = 0; t < techniques.size(); ++t) techniques[t].Name = names[t].c_str();
    source = defineRenderer(driver.get(), "Source", &modifiers, techniques,
                            {{"tint", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4}, {"scale", ESPT_CONSTANT, ESPVT_FLOAT}},
                            true);
    ASSERT_NE(nullptr, source);
    // Two bases with four variants each. The variants of a base lie together, so "base" starts at
    // technique 0 and "other" at 4.
    ASSERT_EQ(8, source->getTechniqueCount());
    ASSERT_EQ(2, source->getTechniqueModifierCount());
  }

  CExplicitFactory modifiers{{"m0", "m1"}};
  std::vector<std::string> names;
  CMaterialRendererPtr source;
};

// Bases holds base technique indices in the order wanted for the copy. Bit n of Mask keeps
// modifier n, so 2 keeps only "m1". Techniques and Modifiers are the expected names in order.
struct SDerivedCase {
  const char* Name;
  std::vector<u8> Bases;
  u8 Mask;
  std::vector<std::string> Techniques;
  std::vector<std::string> Modifiers;
};

class DerivedTechniques : public DerivedRenderers, public ::testing::WithParamInterface<SDerivedCase> {};

TEST_P(DerivedTechniques, KeepTheListedBasesWithTheKeptModifiers) {
  const SDerivedCase& c = GetParam();
  const CMaterialRendererPtr derived =
      createDerivedMaterialRenderer(*source, c.Bases.data(), static_cast<u8>(c.Bases.size()), "Derived", c.Mask);
  ASSERT_NE(nullptr, derived);
  EXPECT_STREQ("Derived", derived->getName());
  ASSERT_EQ(c.Techniques.size(), derived->getTechniqueCount());
  for (u8 t = 0; t < derived->getTechniqueCount(); ++t) {
    EXPECT_EQ(c.Techniques[t], derived->getTechniqueName(t));
    // Only the first pass of the source technique, with its shader and state.
    const u8 from = source->getTechniqueIndex(derived->getTechnique(t).Name);
    ASSERT_NE(CMaterialRenderer::INVALID_TECHNIQUE, from) << c.Techniques[t];
    // Holds for "other" as well, whose source techniques have two passes.
    ASSERT_EQ(1, derived->getPassCount(t)) << c.Techniques[t];
    EXPECT_EQ(source->getPass(from, 0).Shader, derived->getPass(t, 0).Shader) << c.Techniques[t];
  }
  ASSERT_EQ(c.Modifiers.size(), derived->getTechniqueModifierCount());
  for (u8 m = 0; m < derived->getTechniqueModifierCount(); ++m)
    EXPECT_STREQ(c.Modifiers[m].c_str(), derived->getTechniqueModifier(m).text());
}

INSTANTIATE_TEST_SUITE_P(
    Subsets, DerivedTechniques,
    ::testing::Values(SDerivedCase{"FirstModifier", {0}, 1, {"base", "base|m0"}, {"m0"}},
                      SDerivedCase{"SecondModifier", {0}, 2, {"base", "base|m1"}, {"m1"}},
                      SDerivedCase{"NoModifierBasesInTheGivenOrder", {1, 0}, 0, {"other", "base"}, {}},
                      SDerivedCase{"MaskBitsPastTheModifiersDropped",
                                   {1},
                                   0xFF,
                                   {"other", "other|m0", "other|m1", "other|m0|m1"},
                                   {"m0", "m1"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DerivedRenderers, BindingsAreThoseOfTheFirstPassAndDefaultsAreNotCopied) {
  const u16 tint = source->getParameterID("tint");
  // Gives the source a default other than zero, so that a copied value would show in the last
  // check.
  ASSERT_TRUE(source->setParameter(tint, 0, SColor(255, 10, 20, 30)));
  const u8 bases[] = {1};
  const CMaterialRendererPtr derived = createDerivedMaterialRenderer(*source, bases, 1, "Derived", 0);
  ASSERT_NE(nullptr, derived);
  ASSERT_EQ(1, derived->getTechniqueCount());
  // Base index 1 is "other", whose variant without modifiers is technique 4 of the source.
  const SRenderPass& from = source->getPass(4, 0);
  const SRenderPass& to = derived->getPass(0, 0);
  // The same shader parameters fed by the same material parameter (by
  // name) or the same global.
  ASSERT_EQ(from.getPairCount(), to.getPairCount());
  EXPECT_EQ(from.getGlobalPairCount(), to.getGlobalPairCount());
  for (u16 p = 0; p < from.getPairCount(); ++p) {
    // A pair holds the shader parameter in its low 16 bits and what feeds it in the high 16 bits.
    const u16 fromValue = static_cast<u16>(from.Pairs[p] >> 16), toValue = static_cast<u16>(to.Pairs[p] >> 16);
    EXPECT_EQ(static_cast<u16>(from.Pairs[p]), static_cast<u16>(to.Pairs[p])) << p;
    // A global keeps its value in the copy and can be compared directly. Material parameters may
    // be numbered anew, so those are compared by name.
    if (fromValue & SRenderPass::GLOBAL_BINDING)
      EXPECT_EQ(fromValue, toValue) << p;
    else
      EXPECT_STREQ(source->getParameterName(fromValue), derived->getParameterName(toValue)) << p;
  }
  // Only "tint" and "scale" count. "sunDirection" is fed by a global and takes no material
  // parameter.
  EXPECT_EQ(2, derived->getParameterCount());
  // A new renderer's block starts cleared, whatever the source's default became.
  const u16 derivedTint = derived->getParameterID("tint");
  ASSERT_NE(CMaterialRenderer::INVALID_PARAMETER_ID, derivedTint);
  const f32* values =
      reinterpret_cast<const f32*>(derived->getDefaultParameterBlock() + derived->getParameterDef(derivedTint)->Index);
  EXPECT_EQ((std::vector<f32>{0, 0, 0, 0}), std::vector<f32>(values, values + 4));
}

TEST_F(DerivedRenderers, WithoutANameTheSourcesNameGetsALetter) {
  const u8 bases[] = {0};
  // The name of the source is itself taken by the source, so the first copy already needs a
  // suffix.
  const CMaterialRendererPtr first = createDerivedMaterialRenderer(*source, bases, 1, nullptr, 0);
  const CMaterialRendererPtr second = createDerivedMaterialRenderer(*source, bases, 1, nullptr, 0);
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_STREQ("SourceA", first->getName());
  EXPECT_STREQ("SourceB", second->getName());
}

TEST_F(DerivedRenderers, ATakenNameIsReportedAndGivesNothing) {
  expectAsserts = true;
  const u8 bases[] = {0};
  // A given name is used exactly or not at all; only a null name leads to a suffix.
  EXPECT_EQ(nullptr, createDerivedMaterialRenderer(*source, bases, 1, "Source", 0));
  EXPECT_EQ(1, asserts.count("Failed to create a context to build a new material renderer. A material renderer with "
                             "the same name already exists. Name : \"Source\"."));
  EXPECT_EQ(source, manager().getMaterialRenderer("Source")) << "the registered renderer stays";
}

}  // namespace
}  // namespace orvane::video::test
