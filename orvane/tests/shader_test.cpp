// Shader programs: flags from construction and from the tables, parameter
// look-ups, the description written as attributes and read back into a shader
// of the same program, and debugger substitutes with their parameter maps and
// rewritten binding lists.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "orvane/io/CAttributes.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/ICodeShaderManager.h"
#include "orvane/video/IShader.h"
#include "orvane/video/ITexture.h"
#include "quietAsserts.h"

namespace orvane::video {
namespace {

using orvane::test::LogCapture;

// The description of one program: two attributes, four vertex-stage
// parameters (one supplied by the driver) and one extra one.
IShaderPtr makeProgram(const char* name, bool alphaTest, IVideoDriver* driver = nullptr) {
  IShaderPtr shader = new IShader(5, name, driver, alphaTest, ECF_GREATER);
  std::vector<SShaderVertexAttribute> attributes;
  attributes.emplace_back("aPosition", EVA_POSITION, EVCT_FLOAT, 3, 0);
  attributes.emplace_back("aTexCoord", EVA_TEXCOORD0, EVCT_FLOAT, 2, 1, 3);
  shader->setVertexAttributes(std::move(attributes));
  std::vector<SShaderParameterDef> normal;
  normal.emplace_back("worldViewProjection", ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT_MATRIX_4, 1, 0);
  normal.emplace_back("lightPos", ESPT_LIGHT_POSITION, ESPVT_FLOAT_VECTOR_3, 1, 3, 2);
  normal.emplace_back("diffuse", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 4, 1, EVA_TEXCOORD0);
  normal.emplace_back("aTexCoord_scale", ESPT_TEXCOORD_SCALE, ESPVT_FLOAT_VECTOR_2, 1, 5, EVA_TEXCOORD0);
  shader->setParameters(ESS_VERTEX, ESPS_MAIN, std::move(normal), 1);
  std::vector<SShaderParameterDef> extra;
  extra.emplace_back("tint", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1, 6, 255, 0xFFFF, ESPF_INSTANCIABLE);
  shader->setParameters(ESS_VERTEX, ESPS_EXTRA, std::move(extra), 0);
  return shader;
}

// The same program as a fresh shader whose descriptive fields are unset.
IShaderPtr makeBlankProgram(const char* name) {
  IShaderPtr blank = new IShader(5, name, nullptr);
  IShaderPtr full = makeProgram(name, false);
  std::vector<SShaderVertexAttribute> attributes;
  for (u8 i = 0; i < full->getVertexAttributeCount(); ++i) {
    SShaderVertexAttribute attribute = full->getVertexAttribute(i);
    attribute.ParameterLink = SShaderVertexAttribute::NO_PARAMETER;
    attributes.push_back(attribute);
  }
  blank->setVertexAttributes(std::move(attributes));
  for (u8 set = 0; set < ESPS_COUNT; ++set) {
    std::vector<SShaderParameterDef> parameters;
    for (u16 i = 0; i < full->getParameterCount(ESS_VERTEX, set); ++i) {
      const SShaderParameterDef& def = *full->getParameter(i, ESS_VERTEX, set);
      parameters.emplace_back(def, ESPT_UNKNOWN, def.ValueType, def.ArraySize, def.Index);
    }
    blank->setParameters(ESS_VERTEX, set, std::move(parameters), full->getAutomaticParameterCount(ESS_VERTEX, set));
  }
  return blank;
}

struct SShaderKey {
  const char* name;
  io::E_ATTRIBUTE_TYPE kind;
  bool flag;
};

void expectKeys(const io::CAttributes& attributes, const std::vector<SShaderKey>& keys) {
  ASSERT_EQ(keys.size(), attributes.getAttributeCount()) << attributes.getGroupName();
  for (s32 i = 0; i < s32(keys.size()); ++i) {
    EXPECT_STREQ(keys[size_t(i)].name, attributes.getAttributeName(i));
    EXPECT_EQ(keys[size_t(i)].kind, attributes.getAttributeType(i)) << keys[size_t(i)].name;
    EXPECT_EQ(keys[size_t(i)].flag, attributes.getAttributeCreationFlag(i)) << keys[size_t(i)].name;
  }
}

TEST(Shader, ConstructionSetsTheAlphaFlags) {
  const IShaderPtr tested = new IShader(3, "tested", nullptr, true, ECF_GREATER);
  EXPECT_EQ(ECF_GREATER | IShader::FLAG_HAS_DISCARD | IShader::FLAG_HAS_ALPHA_TEST, tested->getFlags());
  const IShaderPtr plain = new IShader(4, "plain", nullptr, false, ECF_GREATER);
  EXPECT_EQ(ECF_ALWAYS, plain->getFlags());
  EXPECT_EQ(255, plain->getLowestLightIndex());
  EXPECT_FALSE(plain->isLinked());
  EXPECT_STREQ("plain", plain->getName());
  EXPECT_EQ(4, plain->getID());
}

TEST(Shader, DerivedFlagsFollowSkinningAndIrradiance) {
  struct SCase {
    const char* label;
    u32 attribute;
    u8 parameterType;
    bool skinned;
    bool unlitStatic;
  };
  const SCase cases[] = {
      {"weights and bones", EVA_SKIN_WEIGHTS, ESPT_BONE_MATRICES, true, false},
      {"indices and bones", EVA_SKIN_INDICES, ESPT_BONE_MATRICES, true, false},
      {"bones without skin attributes", EVA_NORMAL, ESPT_BONE_MATRICES, false, true},
      {"skin attributes without bones", EVA_SKIN_WEIGHTS, ESPT_CONSTANT, false, true},
      {"irradiance", EVA_NORMAL, ESPT_IRRADIANCE_CAR, false, false},
      {"hotspot colour", EVA_NORMAL, ESPT_GI_HOTSPOT_COLOR, false, false},
  };
  for (const SCase& c : cases) {
    const IShaderPtr shader = new IShader(1, c.label, nullptr);
    std::vector<SShaderVertexAttribute> attributes;
    attributes.emplace_back("position", EVA_POSITION, EVCT_FLOAT, 3, 0);
    attributes.emplace_back("other", u8(c.attribute), EVCT_FLOAT, 4, 1);
    shader->setVertexAttributes(std::move(attributes));
    std::vector<SShaderParameterDef> parameters;
    parameters.emplace_back("p", c.parameterType, ESPVT_FLOAT_VECTOR_4, 1, 0);
    shader->setParameters(ESS_VERTEX, ESPS_MAIN, std::move(parameters), 0);
    shader->updateDerivedFlags();
    EXPECT_EQ(c.skinned, shader->isSkinned()) << c.label;
    EXPECT_EQ(c.unlitStatic, (shader->getFlags() & IShader::FLAG_UNLIT_STATIC) != 0) << c.label;
    EXPECT_EQ(ECF_ALWAYS, shader->getAlphaFunc()) << c.label;
  }
}

TEST(Shader, ParameterLookUpsAndCounts) {
  const IShaderPtr shader = makeProgram("lit", false);
  EXPECT_EQ(4, shader->getParameterCount(ESS_VERTEX, ESPS_MAIN));
  EXPECT_EQ(1, shader->getParameterCount(ESS_VERTEX, ESPS_EXTRA));
  EXPECT_EQ(0, shader->getParameterCount(ESS_FRAGMENT, ESPS_MAIN));
  EXPECT_EQ(1, shader->getAutomaticParameterCount(ESS_VERTEX, ESPS_MAIN));
  EXPECT_EQ(3, shader->getMaterialParameterCount());
  EXPECT_EQ(2, shader->getLowestLightIndex());
  EXPECT_EQ(0x3u, shader->getVertexAttributeMask());

  EXPECT_EQ(2, shader->findParameterOfType(ESPT_TEXTURE, ESS_VERTEX));
  EXPECT_EQ(IShader::NOT_FOUND, shader->findParameterOfType(ESPT_TEXTURE, ESS_VERTEX, 3));
  EXPECT_EQ(IShader::NOT_FOUND, shader->findParameterOfType(ESPT_CONSTANT, ESS_VERTEX));  // extra set
  EXPECT_EQ(1, shader->findParameter(core::SSharedString("lightPos"), ESS_VERTEX));
  EXPECT_EQ(IShader::NOT_FOUND, shader->findParameter(core::SSharedString("lightPos"), ESS_VERTEX, 2));
  EXPECT_EQ(IShader::NOT_FOUND, shader->findParameter(core::SSharedString("lightPos"), ESS_FRAGMENT));

  lanthorn::test::QuietAsserts quiet;
  EXPECT_EQ(nullptr, shader->getParameter(4, ESS_VERTEX, ESPS_MAIN));
  EXPECT_EQ(nullptr, shader->getParameter(0, ESS_COUNT, ESPS_MAIN));
  EXPECT_EQ(0, shader->getParameterCount(ESS_VERTEX, ESPS_COUNT));
}

TEST(ShaderDescription, IsWrittenWithTheKeysKindsAndFlags) {
  io::CAttributes attributes;
  makeProgram("lit", true)->serializeAttributes(&attributes);
  expectKeys(attributes, {{"Name", io::EAT_STRING, true},
                          {"ShaderId", io::EAT_INT, false},
                          {"VertexAttributeMask", io::EAT_INT, true},
                          {"HasDiscard", io::EAT_BOOL, true},
                          {"HasAlphaTest", io::EAT_BOOL, true},
                          {"AlphaFunc", io::EAT_ENUM, true}});
  EXPECT_STREQ("greater", attributes.getAttributeAsEnumeration("AlphaFunc"));
  ASSERT_EQ(3u, attributes.getGroupCount());

  attributes.beginGroup("Vertex Attributes");
  ASSERT_EQ(2u, attributes.getGroupCount());
  attributes.beginGroup("aTexCoord");
  expectKeys(attributes, {{"Type", io::EAT_ENUM, false},
                          {"ValueType", io::EAT_ENUM, false},
                          {"ArraySize", io::EAT_INT, false},
                          {"Index", io::EAT_INT, false},
                          {"ParameterLink", io::EAT_INT, false}});
  EXPECT_STREQ("texcoord0", attributes.getAttributeAsEnumeration("Type"));
  EXPECT_STREQ("Float", attributes.getAttributeAsEnumeration("ValueType"));
  attributes.endGroup();
  attributes.endGroup();

  attributes.beginGroup("Stage 0");
  expectKeys(attributes, {{"ParameterCount", io::EAT_INT, true}, {"ExtraParameterCount", io::EAT_INT, true}});
  attributes.beginGroup("Parameters");
  EXPECT_EQ(4u, attributes.getGroupCount());
  attributes.endGroup();
  attributes.beginGroup("Extra Parameters");
  EXPECT_EQ(1u, attributes.getGroupCount());
  attributes.endGroup();
  attributes.endGroup();

  attributes.beginGroup("Stage 1");
  expectKeys(attributes, {{"ParameterCount", io::EAT_INT, true}});
  attributes.endGroup();
}

TEST(ShaderDescription, ReadsBackIntoAShaderOfTheSameProgram) {
  const IShaderPtr written = makeProgram("lit", true);
  io::CAttributes attributes;
  written->serializeAttributes(&attributes);

  const IShaderPtr read = makeBlankProgram("renamed");
  read->deserializeAttributes(&attributes);
  EXPECT_STREQ("lit", read->getName());
  EXPECT_EQ(written->getVertexAttributeMask(), read->getVertexAttributeMask());
  EXPECT_TRUE(read->hasAlphaTest());
  EXPECT_TRUE(read->hasDiscard());
  EXPECT_EQ(ECF_GREATER, read->getAlphaFunc());
  for (u8 i = 0; i < written->getVertexAttributeCount(); ++i) {
    EXPECT_EQ(written->getVertexAttribute(i).Type, read->getVertexAttribute(i).Type);
    EXPECT_EQ(written->getVertexAttribute(i).ParameterLink, read->getVertexAttribute(i).ParameterLink);
  }
  for (u8 set = 0; set < ESPS_COUNT; ++set)
    for (u16 i = 0; i < written->getParameterCount(ESS_VERTEX, set); ++i) {
      const SShaderParameterDef& expected = *written->getParameter(i, ESS_VERTEX, set);
      const SShaderParameterDef& actual = *read->getParameter(i, ESS_VERTEX, set);
      EXPECT_EQ(expected.Type, actual.Type) << expected.Name.text();
      EXPECT_EQ(expected.SubID, actual.SubID) << expected.Name.text();
      EXPECT_EQ(expected.Extra, actual.Extra) << expected.Name.text();
    }
}

TEST(ShaderDescription, ADescriptionOfAnotherProgramChangesNothing) {
  io::CAttributes attributes;
  makeProgram("lit", true)->serializeAttributes(&attributes);

  // One vertex-stage parameter fewer than the description holds.
  const IShaderPtr shorter = new IShader(5, "shorter", nullptr);
  std::vector<SShaderParameterDef> parameters;
  for (const char* name : {"worldViewProjection", "lightPos", "diffuse"})
    parameters.emplace_back(name, ESPT_CONSTANT, ESPVT_FLOAT, 1, 0);
  shorter->setParameters(ESS_VERTEX, ESPS_MAIN, std::move(parameters), 0);
  LogCapture log;
  shorter->deserializeAttributes(&attributes);
  EXPECT_EQ(1, log.count("reading shader \"shorter\": Vertex stage has 3 parameters, the description 4; nothing was read",
                         ELL_ERROR));
  EXPECT_STREQ("shorter", shorter->getName());
  EXPECT_EQ(ESPT_CONSTANT, shorter->getParameter(2, ESS_VERTEX, ESPS_MAIN)->Type);
  EXPECT_EQ(ECF_ALWAYS, shorter->getAlphaFunc());

  // An attribute group with fewer than four entries.
  attributes.beginGroup("Vertex Attributes");
  attributes.beginGroup("aTexCoord");
  attributes.setAttribute("Index", static_cast<const char*>(nullptr));
  attributes.setAttribute("ParameterLink", static_cast<const char*>(nullptr));
  attributes.endGroup();
  attributes.endGroup();
  const IShaderPtr blank = makeBlankProgram("blank");
  log.clear();
  blank->deserializeAttributes(&attributes);
  EXPECT_EQ(1, log.count("reading shader \"blank\": vertex attribute \"aTexCoord\" is not described; nothing was read",
                         ELL_ERROR));
  EXPECT_STREQ("blank", blank->getName());
  EXPECT_EQ(255, blank->getParameter(1, ESS_VERTEX, ESPS_MAIN)->Type);
}

// A shader manager that records the substitutes shaders ask it for.
class CRecordingShaderManager : public ICodeShaderManager {
 public:
  CRecordingShaderManager() : ICodeShaderManager(nullptr) {}
  void createDebuggerSubstitute(IShader*, u8 slot) override { Requests.push_back(slot); }
  std::vector<int> Requests;
};

TEST(ShaderSubstitutes, DebugViewModesSelectSlots) {
  auto* manager = new CRecordingShaderManager();
  const boost::intrusive_ptr<CNullDriver> driver = new CNullDriver(nullptr, true, manager);
  const IShaderPtr shader = new IShader(1, "lit", driver.get());
  std::vector<int> slots;
  for (u8 mode = 0; mode < 24; ++mode) slots.push_back(shader->getDebuggerSubstituteSlot(mode));
  const std::vector<int> expected = {0, 1, 2, 0, 1, 1, 2, 0, 2, 1, 2, 0, 0, 0, 0, 0, 1, 1, 1, 0, 2, 2, 2, 0};
  EXPECT_EQ(expected, slots);
  // Every selection of an empty slot asked the manager for its substitute.
  EXPECT_EQ(14u, manager->Requests.size());

  manager->Requests.clear();
  shader->setDebuggerSubstitute(1, new IShader(2, "flat", driver.get()));
  EXPECT_EQ(1, shader->getDebuggerSubstituteSlot(4));
  EXPECT_EQ(2, shader->getDebuggerSubstituteSlot(6));
  EXPECT_EQ((std::vector<int>{2}), manager->Requests);
}

IShaderPtr shaderWith(const char* name, std::initializer_list<const char*> vertex,
                      std::initializer_list<const char*> fragment) {
  IShaderPtr shader = new IShader(1, name, nullptr);
  for (u8 stage = 0; stage < ESS_COUNT; ++stage) {
    std::vector<SShaderParameterDef> parameters;
    for (const char* parameter : stage == ESS_VERTEX ? vertex : fragment)
      parameters.emplace_back(parameter, ESPT_CONSTANT, ESPVT_FLOAT, 1, s32(parameters.size()));
    shader->setParameters(stage, ESPS_MAIN, std::move(parameters), 0);
  }
  return shader;
}

constexpr u16 V = 0 << SShaderBindingLists::STAGE_SHIFT;
constexpr u16 F = 1 << SShaderBindingLists::STAGE_SHIFT;

TEST(ShaderSubstitutes, MapsParametersByNameAndRewritesTheBindingLists) {
  const IShaderPtr shader = shaderWith("lit", {"a", "b", "d"}, {"c"});
  const IShaderPtr substitute = shaderWith("flat", {"b", "a", "x"}, {"c"});
  LogCapture log;
  shader->setDebuggerSubstitute(2, substitute);
  ASSERT_EQ(1u, log.lines().size());
  EXPECT_EQ("setting up debugger substitute shader for \"lit\": unmatched parameter: \"x\" (Vertex)",
            log.lines()[0].text);
  EXPECT_EQ(ELL_ERROR, log.lines()[0].level);
  EXPECT_EQ(1, shader->getSubstituteParameter(2, ESS_VERTEX, 0));
  EXPECT_EQ(0, shader->getSubstituteParameter(2, ESS_VERTEX, 1));
  EXPECT_EQ(IShader::NOT_FOUND, shader->getSubstituteParameter(2, ESS_VERTEX, 2));
  EXPECT_EQ(0, shader->getSubstituteParameter(2, ESS_FRAGMENT, 0));

  const u16 pairs[] = {V | 0, 100, V | 2, 102, V | 1, 101};
  const u16 fragmentPairs[] = {F | 0, 200};
  const u16 singles[] = {V | 2, F | 0, V | 0, F | 7};
  SShaderBindingLists lists;
  lists.Begin[0] = pairs;
  lists.End[0] = pairs + std::size(pairs);
  lists.Begin[1] = fragmentPairs;
  lists.End[1] = fragmentPairs + std::size(fragmentPairs);
  lists.Begin[2] = singles;
  lists.End[2] = singles + std::size(singles);
  EXPECT_EQ(substitute, shader->getDebuggerSubstitute(2, lists));
  auto listOf = [&lists](int k) { return std::vector<u16>(lists.Begin[k], lists.End[k]); };
  EXPECT_EQ((std::vector<u16>{V | 1, 100, V | 0, 101}), listOf(0));
  EXPECT_EQ((std::vector<u16>{F | 0, 200}), listOf(1));
  EXPECT_EQ((std::vector<u16>{F | 0, V | 1}), listOf(2));
  EXPECT_EQ(lists.Buffer.get(), lists.Begin[0]);

  // Rewriting again reads the previous buffer and replaces it.
  EXPECT_EQ(substitute, shader->getDebuggerSubstitute(2, lists));
  EXPECT_EQ((std::vector<u16>{V | 0, 100, V | 1, 101}), listOf(0));
}

TEST(ShaderSubstitutes, AnEmptySlotLeavesTheListsAlone) {
  const IShaderPtr shader = shaderWith("lit", {"a"}, {});
  const u16 singles[] = {V | 0};
  SShaderBindingLists lists;
  lists.Begin[2] = singles;
  lists.End[2] = singles + 1;
  EXPECT_EQ(nullptr, shader->getDebuggerSubstitute(1, lists));
  EXPECT_EQ(singles, lists.Begin[2]);
  EXPECT_EQ(nullptr, lists.Buffer);

  lanthorn::test::QuietAsserts quiet;
  shader->setDebuggerSubstitute(0, shaderWith("flat", {"a"}, {}));
  EXPECT_EQ(nullptr, shader->getDebuggerSubstitute(0, lists));
}

}  // namespace
}  // namespace orvane::video
