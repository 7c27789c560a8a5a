// Uniform property strings and the steps that finish a program's parameter
// list: cutting and parsing the properties with every error line, texture
// units, texture properties, the partition, and texture-coordinate modifiers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "orvane/video/shaderParameterProperties.h"

namespace orvane::video {
namespace {

using orvane::test::LogCapture;

// Builds an attribute list from name and id pairs, with locations counted up from 0 in list order.
// Position in the list and id are separate things: the modifier tests below expect a parameter's
// SubID to hold the id, while they find the attribute itself by its index.
std::vector<SShaderVertexAttribute> attributesOf(std::initializer_list<std::pair<const char*, u8>> list) {
  std::vector<SShaderVertexAttribute> attributes;
  u16 location = 0;
  for (const auto& [name, id] : list) attributes.emplace_back(name, id, EVCT_FLOAT, 2, location++);
  return attributes;
}

TEST(ShaderParameterProperties, CutEndsTheNameAtTheMarker) {
  // A writable array and not a literal, because the cut shortens the name in place. The marker
  // itself is dropped, but the underscore after it stays with the properties: the parser rejects a
  // string that does not begin with one.
  char name[] = "diffuse_orvaneprops_semtexture_id1";
  const char* properties = cutParameterProperties(name);
  EXPECT_STREQ("diffuse", name);
  ASSERT_NE(nullptr, properties);
  EXPECT_STREQ("_semtexture_id1", properties);

  char plain[] = "diffuse_props";
  // "_props" is not the marker, so the name is left whole and the result is null, which the parser
  // takes as "no properties".
  EXPECT_EQ(nullptr, cutParameterProperties(plain));
  EXPECT_STREQ("diffuse_props", plain);
}

// One property string and what must be left in the description after parsing. The numbers are int
// so that GoogleTest prints them as numbers and not as characters. Failing cases list fields as
// well, because what was parsed before the error stays: "_inst1_semtexture" fails, yet its
// instance flag remains 1.
struct SParseCase {
  const char* label;
  const char* name;
  u8 valueType;
  const char* properties;
  bool result;
  int type;
  // 255 means no sub id. It is written only once the whole number is valid, so "_id2x" leaves 255
  // and not 2. Without an id property, digits in the name can supply it: "u_light3Color" gives 3.
  int subId;
  // 0xFFFF as long as no tc property has named a vertex attribute that exists.
  int extra;
  int flags;
  // Null means that nothing may be logged. The index in a "corrupt properties" line is one past
  // the offset where parsing stopped: "_inst12" is read up to the 2 at offset 6 and reports 7, and
  // "semtexture" stops at offset 0 and reports 1.
  const char* error;
  // The log keeps the start of a long line: compare that.
  bool errorIsPrefix = false;
};

class ShaderParameterPropertyStrings : public testing::TestWithParam<SParseCase> {};

// Parses one string into a fresh description of unknown type. The properties have a fixed order,
// sem, tc, id, inst, and each may be left out. Without a semantic, an id or inst property turns
// the type into 0, a plain constant; a semantic that is missing its value or is unknown leaves it
// at 255.
TEST_P(ShaderParameterPropertyStrings, Parse) {
  const SParseCase& c = GetParam();
  const std::vector<SShaderVertexAttribute> attributes = attributesOf({{"Position", 0}, {"TexCoord0", 1}});
  LogCapture log;
  SShaderParameterDef def(c.name, ESPT_UNKNOWN, c.valueType, 1, 0);
  EXPECT_EQ(c.result, parseShaderParameterProperties(def, c.properties, attributes.data(),
                                                     static_cast<u32>(attributes.size())));
  EXPECT_EQ(c.type, def.Type);
  EXPECT_EQ(c.subId, def.SubID);
  EXPECT_EQ(c.extra, def.Extra);
  EXPECT_EQ(c.flags, def.Flags);
  const auto lines = log.lines();
  if (c.error) {
    // Parsing stops at the first error, so there is exactly one line. The check is fatal because
    // lines[0] is read next.
    ASSERT_EQ(1u, lines.size());
    if (c.errorIsPrefix)
      EXPECT_EQ(0u, lines[0].text.rfind(c.error, 0)) << lines[0].text;
    else
      EXPECT_EQ(c.error, lines[0].text);
    EXPECT_EQ(ELL_ERROR, lines[0].level);
  } else {
    // The message is built only when the check fails, and then there is at least one line to read.
    EXPECT_TRUE(lines.empty()) << lines[0].text;
  }
}

// The test cases keep bare pointers into these two strings, so they have to live as long as the
// whole test run; a temporary would leave the pointers dangling.
const std::string kLongSemantic = "_sem" + std::string(10000, 'a');
const std::string kLongSemanticError = "unknown semantic for sem property of param p: " + std::string(100, 'a');

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    , ShaderParameterPropertyStrings,
    testing::Values(
        SParseCase{"SemanticAndId", "lightPos", ESPVT_FLOAT_VECTOR_3, "_semlightposition_id2", true, 17, 2, 0xFFFF, 0, nullptr},
        SParseCase{"TextureCoordinates", "diffuse", ESPVT_SAMPLER_2D, "_semtexture_tcTexCoord0", true, 2, 255, 1, 0, nullptr},
        SParseCase{"AllFour", "uv", ESPVT_SAMPLER_2D, "_semtexture_tcTexCoord0_id3_inst1", true, 2, 3, 1, 1, nullptr},
        SParseCase{"TextureMatrixTooShortToSplit", "m", ESPVT_FLOAT_MATRIX_4, "_semtexturematrix", true, 3, 255, 0xFFFF, 0, nullptr},
        SParseCase{"InstanceOff", "gain", ESPVT_FLOAT, "_inst0", true, 0, 255, 0xFFFF, 0, nullptr},
        SParseCase{"NoProperties", "LightPosition[1]", ESPVT_FLOAT_VECTOR_3, nullptr, true, 17, 1, 0xFFFF, 0, nullptr},
        SParseCase{"EmptyProperties", "gain", ESPVT_FLOAT, "", true, 255, 255, 0xFFFF, 0, nullptr},
        SParseCase{"SubIdFromTheNameAfterwards", "u_light3Color", ESPVT_FLOAT_VECTOR_4, "_semlightcolor", true, 24, 3, 0xFFFF, 0, nullptr},
        SParseCase{"InstanceBeforeSemantic", "p", ESPVT_FLOAT, "_inst1_semtexture", false, 0, 255, 0xFFFF, 1,
                   "corrupt properties at index 7 of _inst1_semtexture for parameter p"},
        SParseCase{"TexCoordOnAConstant", "gain", ESPVT_FLOAT, "_tcTexCoord0", false, 0, 255, 0xFFFF, 0,
                   "property tc is for texture parameters only (gain)"},
        SParseCase{"SemanticWithoutValue", "p", ESPVT_FLOAT, "_sem_id2", false, 255, 255, 0xFFFF, 0,
                   "missing value for sem property for parameter p"},
        SParseCase{"UnknownSemantic", "p", ESPVT_FLOAT, "_semfoo", false, 255, 255, 0xFFFF, 0,
                   "unknown semantic for sem property of param p: foo"},
        SParseCase{"TexCoordWithoutValue", "p", ESPVT_SAMPLER_2D, "_semtexture_tc", false, 2, 255, 0xFFFF, 0,
                   "missing value for tc property for parameter p"},
        SParseCase{"TexCoordOfNoAttribute", "p", ESPVT_SAMPLER_2D, "_semtexture_tcUV7", false, 2, 255, 0xFFFF, 0,
                   "vertex attribute UV7 not found for texcoord of parameter p"},
        SParseCase{"IdNotANumber", "p", ESPVT_FLOAT, "_id2x", false, 0, 255, 0xFFFF, 0,
                   "invalid value for property for parameter p, integer expected"},
        SParseCase{"IdWithoutDigits", "p", ESPVT_FLOAT, "_id_inst1", false, 0, 255, 0xFFFF, 0,
                   "invalid value for property for parameter p, integer expected"},
        SParseCase{"MultiDigitInstance", "p", ESPVT_FLOAT, "_inst12", false, 0, 255, 0xFFFF, 1,
                   "corrupt properties at index 7 of _inst12 for parameter p"},
        SParseCase{"NoUnderscoreAfterTheMarker", "p", ESPVT_FLOAT, "semtexture", false, 255, 255, 0xFFFF, 0,
                   "corrupt properties at index 1 of semtexture for parameter p"},
        SParseCase{"UnknownProperty", "p", ESPVT_FLOAT, "_semtexture_xyz", false, 2, 255, 0xFFFF, 0,
                   "corrupt properties at index 12 of _semtexture_xyz for parameter p"},
        SParseCase{"StrayClosingBracket", "p", ESPVT_FLOAT, "_semlight]position", false, 255, 255, 0xFFFF, 0,
                   "unknown semantic for sem property of param p: light]position"},
        SParseCase{"TenThousandCharacters", "p", ESPVT_FLOAT, kLongSemantic.c_str(), false, 255, 255, 0xFFFF, 0,
                   kLongSemanticError.c_str(), true}),
    [](const testing::TestParamInfo<SParseCase>& info) { return std::string(info.param.label); });
// clang-format on

TEST(ShaderParameterProperties, WithoutPropertiesTheNameDecidesTheSubIdWhateverItWas) {
  // The description starts with sub id 7. With null properties the name is split into "ClipPlane"
  // and 3, and the 3 replaces the 7.
  SShaderParameterDef def("ClipPlane3", ESPT_UNKNOWN, ESPVT_FLOAT_VECTOR_4, 1, 0, 7);
  EXPECT_TRUE(parseShaderParameterProperties(def, nullptr, nullptr, 0));
  EXPECT_EQ(ESPT_CLIP_PLANE, def.Type);
  EXPECT_EQ(3, def.SubID);

  // The name "u0" says nothing about the meaning, so the type comes from the semantic passed as
  // the last argument.
  SShaderParameterDef hinted("u0", ESPT_UNKNOWN, ESPVT_FLOAT_MATRIX_4, 1, 0);
  EXPECT_TRUE(parseShaderParameterProperties(hinted, nullptr, nullptr, 0, "worldViewProjection"));
  EXPECT_EQ(ESPT_MODEL_VIEW_PROJECTION_MATRIX, hinted.Type);
}

// One field of every description, in list order.
template <typename Field>
auto fieldOf(const std::vector<SShaderParameterDef>& defs, Field field) {
  // The element type is that of field's result. The call inside decltype is never run, so an empty
  // list is fine here.
  std::vector<decltype(field(defs.front()))> values;
  for (const SShaderParameterDef& def : defs) values.push_back(field(def));
  return values;
}
std::vector<int> unitsOf(const std::vector<SShaderParameterDef>& defs) {
  // Widened to int so that a failed comparison prints numbers; a u8 would be printed as a
  // character. For textures the SubID is the texture unit.
  return fieldOf(defs, [](const SShaderParameterDef& def) { return int(def.SubID); });
}
std::vector<int> typesOf(const std::vector<SShaderParameterDef>& defs) {
  return fieldOf(defs, [](const SShaderParameterDef& def) { return int(def.Type); });
}
std::vector<std::string> namesOf(const std::vector<SShaderParameterDef>& defs) {
  return fieldOf(defs, [](const SShaderParameterDef& def) { return std::string(def.Name.text()); });
}

TEST(ShaderParameterTextureUnits, TexturesWithoutAUnitTakeTheLowestFreeOnes) {
  std::vector<SShaderParameterDef> defs;
  defs.emplace_back("first", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 0, 2);
  defs.emplace_back("second", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 1);
  defs.emplace_back("third", ESPT_FRAMEBUFFER_COLOR, ESPVT_SAMPLER_2D, 1, 2);
  // Unit 2 is taken by "first", so "second" gets 0 and "third" gets 1, in list order. A
  // framebuffer colour needs a unit just as an ordinary texture does.
  assignTextureUnits(defs.data(), static_cast<u32>(defs.size()));
  EXPECT_EQ((std::vector<int>{2, 0, 1}), unitsOf(defs));
}

TEST(ShaderParameterTextureUnits, UnitsTakenTwiceAreStillSkipped) {
  std::vector<SShaderParameterDef> defs;
  defs.emplace_back("a", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 0, 0);
  defs.emplace_back("b", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 1, 0);
  defs.emplace_back("c", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 2, 1);
  defs.emplace_back("d", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 3);
  defs.emplace_back("e", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 4);
  // Units 0, 0 and 1 are given. The shared 0 is left as it is, and the two textures without a unit
  // get 2 and 3, the lowest numbers that nobody holds.
  assignTextureUnits(defs.data(), static_cast<u32>(defs.size()));
  EXPECT_EQ((std::vector<int>{0, 0, 1, 2, 3}), unitsOf(defs));
}

TEST(ShaderParameterTextureUnits, TexturePropertiesFollowTheirTexture) {
  struct SCase {
    const char* property;
    u8 type;
    u8 valueType;
    bool withDiffuse;
    // The type after the assignment. A size or mipmap count whose texture is not in the list falls
    // back to a constant, as "diffuse_size" does without "diffuse".
    int resultType;
    // 3 is the unit of "diffuse", copied to the property that belongs to it; 255 means that the
    // property was tied to no texture.
    int subId;
  };
  const SCase cases[] = {
      {"diffuse_size", ESPT_TEXTURE_SIZE, ESPVT_FLOAT_VECTOR_2, true, ESPT_TEXTURE_SIZE, 3},
      {"diffuse_size", ESPT_TEXTURE_SIZE, ESPVT_FLOAT_VECTOR_2, false, ESPT_CONSTANT, 255},
      {"diffuse_mipmapcount", ESPT_TEXTURE_MIPMAP_COUNT, ESPVT_FLOAT, true, ESPT_TEXTURE_MIPMAP_COUNT, 3},
      // The whole name is known: it keeps that type.
      {"texture_size", ESPT_TEXTURE_SIZE, ESPVT_FLOAT_VECTOR_2, true, ESPT_TEXTURE_SIZE, 255},
      // A sampler that names no texture becomes one, on the next free unit.
      {"other_size", ESPT_TEXTURE_SIZE, ESPVT_SAMPLER_2D, true, ESPT_TEXTURE, 0},
      // Digits after the suffix: the name does not split there and stays as it is.
      {"uv_size2", ESPT_TEXTURE_SIZE, ESPVT_FLOAT_VECTOR_2, true, ESPT_TEXTURE_SIZE, 255},
  };
  for (const SCase& c : cases) {
    std::vector<SShaderParameterDef> defs;
    defs.emplace_back(c.property, c.type, c.valueType, 1, 0);
    // The texture comes after its property in the list, so the match must not depend on the
    // texture having been seen first. It has unit 3, which leaves 0 as the lowest free unit for
    // the sampler case.
    if (c.withDiffuse) defs.emplace_back("diffuse", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 1, 3);
    assignTextureUnits(defs.data(), static_cast<u32>(defs.size()));
    EXPECT_EQ(c.resultType, defs[0].Type) << c.property << " " << c.withDiffuse;
    EXPECT_EQ(c.subId, defs[0].SubID) << c.property << " " << c.withDiffuse;
  }
}

TEST(ShaderParameterPartition, GlobalValuesComeFirstOrderedByType) {
  std::vector<SShaderParameterDef> defs;
  for (u8 type : {ESPT_TEXTURE, ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPT_CONSTANT, ESPT_PROJECTION_MATRIX, ESPT_TIME,
                  ESPT_TEXCOORD_SCALE, ESPT_ALPHA_REF})
    defs.emplace_back(("p" + std::to_string(defs.size())).c_str(), type, ESPVT_FLOAT, 1, s32(defs.size()));
  // Copied before the first partition, which reorders its list in place, so that both predicates
  // start from the same order.
  std::vector<SShaderParameterDef> second = defs;

  // Returns the size of the front group. Four of the seven types are supplied by the engine; they
  // come first in ascending order, and the others keep their input order, which is why 2 still
  // stands before 0.
  EXPECT_EQ(4, partitionShaderParameters(defs.data(), u32(defs.size()), isEngineSuppliedParameter));
  EXPECT_EQ((std::vector<int>{65, 68, 72, 101, 2, 0, 45}), typesOf(defs));

  // This predicate also accepts the texture-coordinate scale, type 45. It joins the front group,
  // sorts before 65, and raises the count to 5.
  EXPECT_EQ(5, partitionShaderParameters(second.data(), u32(second.size()), isEngineSuppliedOrTexCoordParameter));
  EXPECT_EQ((std::vector<int>{45, 65, 68, 72, 101, 2, 0}), typesOf(second));
  EXPECT_EQ(0, partitionShaderParameters(second.data(), 0, isEngineSuppliedParameter));
}

TEST(ShaderParameterTexCoordModifiers, AnOffsetBeforeItsScaleIsExchangedAndTheScaleLinked) {
  std::vector<SShaderVertexAttribute> attributes = attributesOf({{"position", 0}, {"texcoord0", 1}});
  std::vector<SShaderParameterDef> defs;
  defs.emplace_back("texcoord0_offset", ESPT_TEXCOORD_OFFSET, ESPVT_FLOAT_VECTOR_2, 1, 0);
  defs.emplace_back("tint", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1, 1);
  defs.emplace_back("texcoord0_scale", ESPT_TEXCOORD_SCALE, ESPVT_FLOAT_VECTOR_2, 1, 2);
  // Scale and offset first change places, giving scale, tint, offset; then the offset moves up
  // behind its scale and tint becomes last. Both belong to "texcoord0", the part of their names
  // before the suffix.
  ASSERT_TRUE(bindTexCoordModifiers(defs.data(), u32(defs.size()), attributes.data(), u32(attributes.size())));
  EXPECT_EQ((std::vector<std::string>{"texcoord0_scale", "texcoord0_offset", "tint"}), namesOf(defs));
  // The link is the index of the scale in the final list, not the index 2 it had at the start. A
  // link taken before the reordering would point at "tint".
  EXPECT_EQ(0, attributes[1].ParameterLink);
  EXPECT_EQ(1, defs[0].SubID);
  EXPECT_EQ(1, defs[1].SubID);
  EXPECT_EQ(SShaderVertexAttribute::NO_PARAMETER, attributes[0].ParameterLink);
}

TEST(ShaderParameterTexCoordModifiers, AnOffsetMovesRightAfterItsScale) {
  std::vector<SShaderVertexAttribute> attributes = attributesOf({{"position", 0}, {"uv1", 2}});
  std::vector<SShaderParameterDef> defs;
  defs.emplace_back("uv1_scale", ESPT_TEXCOORD_SCALE, ESPVT_FLOAT_VECTOR_2, 1, 0);
  defs.emplace_back("tint", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1, 1);
  defs.emplace_back("uv1_offset", ESPT_TEXCOORD_OFFSET, ESPVT_FLOAT_VECTOR_2, 1, 2);
  defs.emplace_back("gain", ESPT_CONSTANT, ESPVT_FLOAT, 1, 3);
  // The scale already comes first and stays at index 0. The offset moves from index 2 to 1, tint
  // shifts from 1 to 2, and gain keeps its place. The attribute links just the scale, with the
  // offset right behind it.
  ASSERT_TRUE(bindTexCoordModifiers(defs.data(), u32(defs.size()), attributes.data(), u32(attributes.size())));
  EXPECT_EQ((std::vector<std::string>{"uv1_scale", "uv1_offset", "tint", "gain"}), namesOf(defs));
  EXPECT_EQ(0, attributes[1].ParameterLink);
}

TEST(ShaderParameterTexCoordModifiers, ScaleAndOffsetOfDifferentWidthsFail) {
  std::vector<SShaderVertexAttribute> attributes = attributesOf({{"texcoord0", 1}});
  std::vector<SShaderParameterDef> defs;
  defs.emplace_back("texcoord0_scale", ESPT_TEXCOORD_SCALE, ESPVT_FLOAT_VECTOR_2, 1, 0);
  defs.emplace_back("texcoord0_offset", ESPT_TEXCOORD_OFFSET, ESPVT_FLOAT_VECTOR_3, 1, 1);
  LogCapture log;
  // Both modifiers match "texcoord0", but one has two components and the other three. The pair is
  // refused with one error that names both parameters.
  EXPECT_FALSE(bindTexCoordModifiers(defs.data(), u32(defs.size()), attributes.data(), u32(attributes.size())));
  EXPECT_EQ(1, log.count("incoherent texcoord scale/offset value type between texcoord0_scale and texcoord0_offset",
                         ELL_ERROR));
}

TEST(ShaderParameterTexCoordModifiers, MatricesAndUnmatchedModifiers) {
  // Ids differ from list indices on purpose: "uvs" has id 2 at index 1. "uvs2" also begins with
  // "uvs", so a modifier has to match the whole name before its suffix.
  std::vector<SShaderVertexAttribute> attributes = attributesOf({{"normal", 15}, {"uvs", 2}, {"uvs2", 3}});
  std::vector<SShaderParameterDef> defs;
  defs.emplace_back("m", ESPT_TEXTURE_MATRIX, ESPVT_FLOAT_MATRIX_4, 1, 0);
  defs.emplace_back("uvs_transform", ESPT_TEXTURE_MATRIX, ESPVT_FLOAT_MATRIX_4, 1, 1);
  defs.emplace_back("foo_scale", ESPT_TEXCOORD_SCALE, ESPVT_FLOAT_VECTOR_2, 1, 2);
  // Only texture-coordinate attributes (1 to 14) take modifiers.
  defs.emplace_back("normal_scaleoffset", ESPT_TEXCOORD_SCALE_OFFSET, ESPVT_FLOAT_VECTOR_4, 1, 3);
  defs.emplace_back("uvs2_scaleoffset", ESPT_TEXCOORD_SCALE_OFFSET, ESPVT_FLOAT_VECTOR_4, 1, 4);
  defs.emplace_back("texcoord_scale", ESPT_TEXCOORD_SCALE, ESPVT_FLOAT_VECTOR_2, 1, 5);
  ASSERT_TRUE(bindTexCoordModifiers(defs.data(), u32(defs.size()), attributes.data(), u32(attributes.size())));
  // "m" has no suffix that would name an attribute, so it remains an ordinary texture matrix
  // without a sub id.
  EXPECT_EQ(ESPT_TEXTURE_MATRIX, defs[0].Type);
  EXPECT_EQ(255, defs[0].SubID);
  // SubID receives the id of the attribute, 2, while the attribute's link receives the index of
  // the parameter, 1.
  EXPECT_EQ(2, defs[1].SubID);
  EXPECT_EQ(1, attributes[1].ParameterLink);
  // No attribute is called "foo", and "normal" has id 15, just outside the range, so both
  // modifiers become constants. That is not an error: the call still returned true.
  EXPECT_EQ(ESPT_CONSTANT, defs[2].Type);
  EXPECT_EQ(ESPT_CONSTANT, defs[3].Type);
  EXPECT_EQ(SShaderVertexAttribute::NO_PARAMETER, attributes[0].ParameterLink);
  EXPECT_EQ(3, defs[4].SubID);
  EXPECT_EQ(4, attributes[2].ParameterLink);
  // The whole name is known, so an unmatched modifier keeps that type.
  EXPECT_EQ(ESPT_TEXCOORD_SCALE, defs[5].Type);
  // An empty parameter list succeeds, even though the attributes still carry links from the call
  // before.
  EXPECT_TRUE(bindTexCoordModifiers(defs.data(), 0, attributes.data(), u32(attributes.size())));
}

}  // namespace
}  // namespace orvane::video
