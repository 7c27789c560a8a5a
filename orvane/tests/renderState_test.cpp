// Render states: the values and bytes of a fresh state, where each field sits
// in its word, the paired blend setters, the value names of the seven
// enumerations, and the 35 attributes a state writes for the debugging views.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/io/CAttributes.h"
#include "orvane/video/SRenderState.h"

namespace orvane::video {
namespace {

// Checks a render state at two levels: as named fields and as raw memory. The helpers turn a state
// into ten 32-bit words, a float into its bit pattern and a name table into strings, so the tests
// can compare exact layouts and lists. Layout tests change a field or call a paired setter, then
// compare the words before and after. Attribute tests serialize a state into a CAttributes object
// and read it back by index, by name or by group, with one ordered key table giving the expected
// sequence and types.
std::vector<u32> wordsOf(const SRenderState& state) {
  std::vector<u32> words(10);
  // The copy length comes from the state while the buffer holds ten words, so the state must
  // occupy 40 bytes. Copying raw bytes shows the bit fields as they are packed, independent of the
  // accessors.
  std::memcpy(words.data(), &state, sizeof(state));
  return words;
}

// Gives the float's stored bits, not its converted value: 1.0f becomes 0x3F800000, where a cast
// would give 1. Copying the bytes avoids reading a float through an integer pointer, which C++
// does not allow.
u32 floatBits(f32 value) {
  u32 bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// Walks the table up to its null entry, so a table passed here must end with one. The strings are
// copied so that later comparisons look at the text and not at pointer values.
std::vector<std::string> renderStateNamesOf(const char* const* table) {
  std::vector<std::string> names;
  for (; *table; ++table) names.push_back(*table);
  return names;
}

TEST(RenderState, FreshStateHoldsTheDefaults) {
  const SRenderState state;
  EXPECT_EQ(state.BlendEnable, 0u);
  EXPECT_EQ(state.BlendFactorSrcRGB, u32(EBF_ONE));
  EXPECT_EQ(state.BlendFactorDestRGB, u32(EBF_ZERO));
  EXPECT_EQ(state.BlendFactorSrcAlpha, u32(EBF_ONE));
  EXPECT_EQ(state.BlendFactorDestAlpha, u32(EBF_ZERO));
  EXPECT_EQ(state.BlendEquationRGB, u32(EBE_ADD));
  EXPECT_EQ(state.BlendEquationAlpha, u32(EBE_ADD));
  EXPECT_EQ(state.BlendColor.color, 0u);
  EXPECT_EQ(state.DepthTestEnable, 1u);
  EXPECT_EQ(state.DepthFunc, u32(ECF_LEQUAL));
  EXPECT_EQ(state.DepthMask, 1u);
  EXPECT_EQ(state.CullFaceEnable, 0u);
  EXPECT_EQ(state.CullFace, u32(ECF_BACK));
  EXPECT_EQ(state.FrontFace, u32(EFF_CCW));
  EXPECT_EQ(state.PolygonModeFront, u32(EPM_FILL));
  EXPECT_EQ(state.PolygonModeBack, u32(EPM_FILL));
  // The fields are unsigned, so the sum is zero only when all three flags are.
  EXPECT_EQ(state.PolygonOffsetFillEnable + state.PolygonOffsetLineEnable + state.PolygonOffsetPointEnable, 0u);
  EXPECT_EQ(state.PolygonOffsetFactor, 0.0f);
  EXPECT_EQ(state.PolygonOffsetUnits, 1.0f);
  EXPECT_EQ(state.SampleAlphaToCoverageEnable + state.SampleCoverageEnable + state.SampleCoverageInvert, 0u);
  EXPECT_EQ(state.SampleCoverageValue, 1.0f);
  EXPECT_EQ(state.StencilTestEnable, 0u);
  EXPECT_EQ(state.StencilFunc, u32(ECF_ALWAYS));
  EXPECT_EQ(state.StencilFuncRef, 0u);
  EXPECT_EQ(state.StencilFuncMask, 255u);
  // A single comparison suffices because "keep" is value 0: three zeros add up to zero, and
  // another operation in any of the three slots would raise the sum.
  EXPECT_EQ(state.StencilOpFail + state.StencilOpZFail + state.StencilOpZPass, u32(ESO_KEEP));
  EXPECT_EQ(state.AlphaRef, 0.0f);
  EXPECT_EQ(state.LineWidth, 1.0f);
  EXPECT_EQ(state.PointSize, 1.0f);
}

TEST(RenderState, FreshStateBytes) {
  // First word: source factors "one" in bits 0-3 and 8-11, stencil mask 255
  // in the top byte. Second word: "lequal" (3) from bit 6, "always" (7) from
  // bit 9, depth test and depth writes in bits 30 and 31. Third word: no flag.
  const std::vector<u32> expected = {0xFF000101u, 0xC0000EC0u,     0u,              0u,
                                     0u,          floatBits(1.0f), floatBits(1.0f), floatBits(0.0f),
                                     floatBits(1.0f), floatBits(1.0f)};
  // Whole words are compared, so bits that belong to no named field have to match as well. A stray
  // bit in the flag word would fail here even though the field-by-field test passes.
  EXPECT_EQ(wordsOf(SRenderState()), expected);
}

// Each field written alone changes only its own bits of its own word.
TEST(RenderState, FieldsSitInTheirWordsFromTheLowestBit) {
  // One field change with its expected effect. The bits are an exclusive-or against the fresh
  // state, not the value written: BlendFactorSrcRGB goes from 1 to 14, and 0001 xor 1110 gives
  // 0xF, while BlendFactorDestRGB goes from 0 to 14 and gives 0xE0. A new case must write
  // something other than the default, or no bit would differ.
  struct Case {
    const char* field;
    std::function<void(SRenderState&)> set;
    u32 word;
    u32 bits;  // the word's bits that change from the fresh state
  } cases[] = {
      {"BlendFactorSrcRGB", [](SRenderState& s) { s.BlendFactorSrcRGB = EBF_SRC_ALPHA_SATURATE; }, 0, 0xF},
      {"BlendFactorDestRGB", [](SRenderState& s) { s.BlendFactorDestRGB = EBF_SRC_ALPHA_SATURATE; }, 0, 0xE0},
      {"BlendFactorDestAlpha", [](SRenderState& s) { s.BlendFactorDestAlpha = 1; }, 0, 0x1000},
      {"StencilFuncRef", [](SRenderState& s) { s.StencilFuncRef = 0xAB; }, 0, 0xAB0000},
      {"StencilFuncMask", [](SRenderState& s) { s.StencilFuncMask = 0; }, 0, 0xFF000000},
      {"BlendEquationRGB", [](SRenderState& s) { s.BlendEquationRGB = EBE_MAX; }, 1, 0x4},
      {"BlendEquationAlpha", [](SRenderState& s) { s.BlendEquationAlpha = EBE_MAX; }, 1, 0x20},
      {"StencilOpFail", [](SRenderState& s) { s.StencilOpFail = ESO_INVERT; }, 1, 0x7000},
      {"StencilOpZPass", [](SRenderState& s) { s.StencilOpZPass = ESO_ZERO; }, 1, 0x40000},
      {"CullFace", [](SRenderState& s) { s.CullFace = ECF_FRONT_AND_BACK; }, 1, 0x400000},
      {"PolygonModeBack", [](SRenderState& s) { s.PolygonModeBack = EPM_POINT; }, 1, 0x4000000},
      {"BlendEnable", [](SRenderState& s) { s.BlendEnable = 1; }, 1, 0x8000000},
      {"CullFaceEnable", [](SRenderState& s) { s.CullFaceEnable = 1; }, 1, 0x10000000},
      {"FrontFace", [](SRenderState& s) { s.FrontFace = EFF_CW; }, 1, 0x20000000},
      {"DepthMask", [](SRenderState& s) { s.DepthMask = 0; }, 1, 0x80000000},
      {"PolygonOffsetFillEnable", [](SRenderState& s) { s.PolygonOffsetFillEnable = 1; }, 2, 0x1},
      {"SampleCoverageInvert", [](SRenderState& s) { s.SampleCoverageInvert = 1; }, 2, 0x20},
      {"StencilTestEnable", [](SRenderState& s) { s.StencilTestEnable = 1; }, 2, 0x40},
      {"BlendColor", [](SRenderState& s) { s.BlendColor = SColor(0x80FF0000u); }, 3, 0x80FF0000},
      {"SampleCoverageValue", [](SRenderState& s) { s.SampleCoverageValue = 0.0f; }, 9, floatBits(1.0f)},
  };
  const std::vector<u32> fresh = wordsOf(SRenderState());
  for (const Case& c : cases) {
    // A new state for each case keeps earlier changes from adding to the difference.
    SRenderState state;
    c.set(state);
    const std::vector<u32> words = wordsOf(state);
    // All ten words are checked, so a write that spills into a neighbouring field or word is
    // caught too.
    for (u32 i = 0; i < 10; ++i)
      EXPECT_EQ(words[i] ^ fresh[i], i == c.word ? c.bits : 0u) << c.field << ", word " << i;
    // The comparison operator has to notice each of these fields by itself.
    EXPECT_NE(state, SRenderState()) << c.field;
  }
}

// The two equations start at 5 and 2, so the low six bits are 0x15 before the call and 0x2D after
// it. The first call answers true although the colour equation already held 5, because the alpha
// one changed; repeating it answers false and leaves the words alone.
TEST(RenderState, PairedEquationSetterWritesBothEquationsOnly) {
  SRenderState state;
  state.BlendEquationRGB = 5;
  state.BlendEquationAlpha = 2;
  // These three fields share the second word with the equations. Giving them values other than the
  // defaults shows that the setter preserves what is there and does not put defaults back.
  state.StencilFunc = ECF_GREATER;
  state.CullFace = ECF_FRONT_AND_BACK;
  state.DepthMask = 0;
  const std::vector<u32> before = wordsOf(state);
  EXPECT_TRUE(state.setPairedField3(5));
  const std::vector<u32> after = wordsOf(state);
  // Bits 0 to 2 keep 5, bits 3 to 5 take it; nothing else moves.
  EXPECT_EQ(after[1], (before[1] & ~0x3Fu) | 5u | 5u << 3);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[2], before[2]);
  EXPECT_FALSE(state.setPairedField3(5));
  EXPECT_EQ(wordsOf(state), after);
  // Writing zero proves that the old bits are cleared first: merely or-ing the new value in would
  // leave 5 in both places.
  EXPECT_TRUE(state.setPairedField3(EBE_ADD));
  EXPECT_EQ(wordsOf(state)[1] & 0x3Fu, 0u);
}

// The source factor goes into the low four bits of a byte and the destination factor into the high
// four, so (3, 4) packs to 0x43. That byte is stored for colour and again for alpha, giving
// 0x4343.
TEST(RenderState, PairedFactorSetterWritesBothLowBytes) {
  SRenderState state;
  // The stencil reference sits just above the two factor bytes. With the mask still at 255 the
  // upper half is 0xFFA5, which must survive each call below.
  state.StencilFuncRef = 0xA5;
  const u32 high = wordsOf(state)[0] & 0xFFFF0000u;
  EXPECT_TRUE(state.setPairedByte(3, 4));
  EXPECT_EQ(wordsOf(state)[0], high | 0x4343u);
  EXPECT_FALSE(state.setPairedByte(3, 4));
  // One pair differing is enough to answer true.
  state.BlendFactorDestAlpha = EBF_ONE;
  // Only the alpha byte differs now, 0x13 against 0x43, while the colour byte already matches.
  EXPECT_TRUE(state.setPairedByte(3, 4));
  EXPECT_EQ(wordsOf(state)[0], high | 0x4343u);
}

// Order matters as much as spelling, since a name's position is its enumeration value. Comparing
// complete lists also fixes their lengths, so an added or dropped name fails the test.
TEST(RenderState, EnumerationValueNames) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(renderStateNamesOf(getBlendFactorNames()),
            (Names{"zero", "one", "src_color", "one_minus_src_color", "src_alpha", "one_minus_src_alpha",
                   "dst_color", "one_minus_dst_color", "dst_alpha", "one_minus_dst_alpha", "constant_color",
                   "one_minus_constant_color", "constant_alpha", "one_minus_constant_alpha",
                   "src_alpha_saturate", "separate"}));
  EXPECT_EQ(renderStateNamesOf(getBlendEquationNames()),
            (Names{"add", "subtract", "reverse_subtract", "min", "max", "separate"}));
  EXPECT_EQ(renderStateNamesOf(getCullFaceNames()), (Names{"back", "front", "front_and_back"}));
  EXPECT_EQ(renderStateNamesOf(getFrontFaceNames()), (Names{"ccw", "cw"}));
  EXPECT_EQ(renderStateNamesOf(getCompareFuncNames()),
            (Names{"never", "less", "equal", "lequal", "greater", "notequal", "gequal", "always", "separate"}));
  EXPECT_EQ(renderStateNamesOf(getPolygonModeNames()), (Names{"fill", "line", "point"}));
  EXPECT_EQ(renderStateNamesOf(getStencilOpNames()),
            (Names{"keep", "zero", "replace", "incr", "incr_wrap", "decr", "decr_wrap", "invert", "separate"}));
  // Counting from zero, "separate" is entry 15 of the factor names and entry 5 of the equation
  // names; these two checks tie the constants to those positions.
  EXPECT_EQ(u32(EBF_SEPARATE), 15u);
  EXPECT_EQ(u32(EBE_SEPARATE), 5u);
}

// What one serialized attribute should look like: its name, its type string and, for an
// enumeration, the function that supplies its value names. A null function marks the other types,
// and the order test skips the literal check for them.
struct SKey {
  const char* key;
  const wchar_t* kind;
  const char* const* (*names)();  // enumerations only
};

// The entries follow the order in which attributes are written, not the order of the fields in
// memory: BlendColor is second here but fills the fourth word. The order test matches by index, so
// inserting or moving an attribute means changing the same place in this table.
const SKey KEYS[] = {
    {"BlendEnable", L"bool", nullptr},
    {"BlendColor", L"color", nullptr},
    {"BlendEquationRGB", L"enum", getBlendEquationNames},
    {"BlendEquationAlpha", L"enum", getBlendEquationNames},
    {"BlendFactorSrcRGB", L"enum", getBlendFactorNames},
    {"BlendFactorDestRGB", L"enum", getBlendFactorNames},
    {"BlendFactorSrcAlpha", L"enum", getBlendFactorNames},
    {"BlendFactorDestAlpha", L"enum", getBlendFactorNames},
    {"AlphaRef", L"float", nullptr},
    {"CullFaceEnable", L"bool", nullptr},
    {"CullFace", L"enum", getCullFaceNames},
    {"FrontFace", L"enum", getFrontFaceNames},
    {"DepthTestEnable", L"bool", nullptr},
    {"DepthFunc", L"enum", getCompareFuncNames},
    {"DepthMask", L"bool", nullptr},
    {"LineWidth", L"float", nullptr},
    {"PointSize", L"float", nullptr},
    {"PolygonModeFront", L"enum", getPolygonModeNames},
    {"PolygonModeBack", L"enum", getPolygonModeNames},
    {"PolygonOffsetFillEnable", L"bool", nullptr},
    {"PolygonOffsetLineEnable", L"bool", nullptr},
    {"PolygonOffsetPointEnable", L"bool", nullptr},
    {"PolygonOffsetFactor", L"float", nullptr},
    {"PolygonOffsetUnits", L"float", nullptr},
    {"SampleAlphaToCoverageEnable", L"bool", nullptr},
    {"SampleCoverageEnable", L"bool", nullptr},
    {"SampleCoverageInvert", L"bool", nullptr},
    {"SampleCoverageValue", L"float", nullptr},
    {"StencilTestEnable", L"bool", nullptr},
    {"StencilFunc", L"enum", getCompareFuncNames},
    {"StencilFuncRef", L"int", nullptr},
    {"StencilFuncMask", L"int", nullptr},
    {"StencilOpFail", L"enum", getStencilOpNames},
    {"StencilOpZFail", L"enum", getStencilOpNames},
    {"StencilOpZPass", L"enum", getStencilOpNames},
};
// The order test loops to a literal 35, so this keeps its index inside the table.
static_assert(sizeof(KEYS) / sizeof(KEYS[0]) == 35);

TEST(RenderState, WritesItsThirtyFiveAttributesInOrder) {
  io::CAttributes attributes;
  SRenderState().serializeAttributes(&attributes);
  // This check ends the test on a wrong count, before the loop reads attributes by index.
  ASSERT_EQ(attributes.getAttributeCount(), 35u);
  for (s32 i = 0; i < 35; ++i) {
    EXPECT_STREQ(attributes.getAttributeName(i), KEYS[i].key) << i;
    EXPECT_STREQ(attributes.getAttributeTypeString(i), KEYS[i].kind) << KEYS[i].key;
    if (!KEYS[i].names) continue;
    std::vector<std::string> literals;
    attributes.getAttributeEnumerationLiterals(i, literals);
    EXPECT_EQ(literals, renderStateNamesOf(KEYS[i].names())) << KEYS[i].key;
  }
}

// Most fields get values other than the defaults, so output that ignored the state would be
// noticed. DepthFunc and DepthTestEnable stay untouched and must still read as "lequal" and true.
TEST(RenderState, AttributeValuesFollowTheFields) {
  SRenderState state;
  state.FrontFace = EFF_CW;
  // 200 does not fit a signed byte, so a sign-extending read of the eight-bit field would give -56
  // instead.
  state.StencilFuncRef = 200;
  state.StencilFuncMask = 15;
  state.StencilOpZFail = ESO_DECR_WRAP;
  state.BlendFactorDestAlpha = EBF_ONE_MINUS_CONSTANT_ALPHA;
  state.BlendColor = SColor(0x80FF0000u);
  state.PolygonOffsetUnits = 2.5f;
  state.DepthMask = 0;
  io::CAttributes attributes;
  state.serializeAttributes(&attributes);
  EXPECT_STREQ(attributes.getAttributeAsEnumeration("FrontFace"), "cw");
  EXPECT_EQ(attributes.getAttributeAsInt("StencilFuncRef"), 200);
  EXPECT_EQ(attributes.getAttributeAsInt("StencilFuncMask"), 15);
  EXPECT_STREQ(attributes.getAttributeAsEnumeration("StencilOpZFail"), "decr_wrap");
  EXPECT_STREQ(attributes.getAttributeAsEnumeration("BlendFactorDestAlpha"), "one_minus_constant_alpha");
  EXPECT_STREQ(attributes.getAttributeAsEnumeration("DepthFunc"), "lequal");
  EXPECT_EQ(attributes.getAttributeAsColor("BlendColor").color, 0x80FF0000u);
  EXPECT_EQ(attributes.getAttributeAsFloat("PolygonOffsetUnits"), 2.5f);
  EXPECT_FALSE(attributes.getAttributeAsBool("DepthMask"));
  EXPECT_TRUE(attributes.getAttributeAsBool("DepthTestEnable"));
}

// Both states write the same 35 names into one attribute object, and the groups keep them apart.
// CullFace is the single difference, so it tells which set is being read.
TEST(RenderState, TwoGroupsHoldTwoIndependentSets) {
  SRenderState first;
  SRenderState second;
  second.CullFace = ECF_FRONT;
  io::CAttributes attributes;
  attributes.beginGroup("Pass 0");
  first.serializeAttributes(&attributes);
  attributes.endGroup();
  attributes.beginGroup("Pass 1");
  second.serializeAttributes(&attributes);
  attributes.endGroup();
  ASSERT_EQ(attributes.getGroupCount(), 2u);
  const char* const expected[] = {"back", "front"};
  for (s32 group = 0; group < 2; ++group) {
    attributes.enterGroup(group);
    // The count covers the entered group alone; the two sets together would give 70.
    EXPECT_EQ(attributes.getAttributeCount(), 35u);
    EXPECT_STREQ(attributes.getAttributeAsEnumeration("CullFace"), expected[group]);
    // Closes the group opened for reading, so the next index is again looked up among the
    // top-level groups.
    attributes.endGroup();
  }
}

}  // namespace
}  // namespace orvane::video
