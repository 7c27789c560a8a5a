// Material renderers and materials built from the effects of a document on
// null drivers: the "NULL" and pink wireframe renderers, techniques picked
// through technique modifiers, modifier definitions, new parameters bound to
// shader symbols (shaders registered under their program keys stand in for
// compiled ones), set-params with their type checks and conversions, bad
// records, and the checks of LOD selector descriptions.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CEffectCreationContext.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/core/processBuffer.h"
#include "orvane/scene/ILodSelector.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CPlaceholderShader.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/SRenderPassDesc.h"

namespace orvane::test {
namespace {

namespace format = bdae::format;
using collada::CColladaDatabase;
using collada::CColladaFactory;

// A null driver of the OpenGL family (type bits 3-5): effects are built.
class CProgrammableNullDriver : public video::CNullDriver {
 public:
  CProgrammableNullDriver() : CNullDriver(nullptr) {}
  // 32 is bit 5 alone, which lies within the family bits 3-5. A plain CNullDriver gets the "NULL"
  // renderer instead, so the tests that need real techniques use this class.
  u32 getDriverType() const override { return 32; }
};

// Counts renderer builds (one technique map per effect and build).
class CCountingFactory : public CColladaFactory {
 public:
  // Counting happens before the call is handed on, so a map that fails to fill still counts. A
  // renderer that is shared rather than built again raises rendererRequests but not this count.
  void getTechniqueMap(CColladaDatabase& database, const u8* effect, const u8* modifiers, void* map) override {
    ++builds;
    CColladaFactory::getTechniqueMap(database, effect, modifiers, map);
  }
  collada::CMaterialRendererHandle createMaterialRenderer(CColladaDatabase& database, video::IVideoDriver* driver,
                                                          const u8* effect, const char* effectName,
                                                          const char* effectFile,
                                                          collada::CRootSceneNode* root) override {
    ++rendererRequests;
    return CColladaFactory::createMaterialRenderer(database, driver, effect, effectName, effectFile, root);
  }
  int builds = 0;
  int rendererRequests = 0;
};

// Gives the stage in the form makeProgramKey takes. Source, extra and options must match what the
// engine reads back from the document, since a difference in one of them gives another key and the
// registered shader is not found.
video::ICodeShaderManager::SCodeDescription Code(const bdae::PassStage& stage) {
  video::ICodeShaderManager::SCodeDescription code;
  code.SourceFile = stage.source;
  code.Extra = stage.extra;
  for (const auto& [name, value] : stage.options) code.Options[name] = value;
  return code;
}

// A pass over the engine's shader sources; `tag` tells passes apart.
bdae::PassDescription Pass(const std::string& tag) {
  // The tag is an option of the vertex stage only, which is enough to give two passes different
  // program keys.
  bdae::PassDescription pass;
  pass.vertex.source = "DefaultVS.glsl";
  pass.vertex.options = {{"TEXTURE0", ""}, {"TAG", tag}};
  pass.fragment.source = "DefaultFS.glsl";
  pass.fragment.options = {{"TEXTURE0", ""}, {"COLOR_FILTER", ""}};
  return pass;
}

// A technique of `passes` passes tagged name/p.
bdae::TechniqueDescription Technique(const std::string& name, int passes) {
  // Passes are numbered from 0, so Technique("t1", 2) has the tags "t1/0" and "t1/1". The
  // numbering keeps passes of one technique apart as well as passes of different techniques.
  bdae::TechniqueDescription technique{name, {}, 0};
  for (int p = 0; p < passes; ++p) technique.passes.push_back(Pass(name + "/" + std::to_string(p)));
  return technique;
}

// Holds two drivers for each test: mDriver, on which effects become real renderers, and
// mNullDriver, on which they do not. The helpers write a document with one effect, register the
// shaders its passes will ask for and build materials from it.
class ColladaEffectsTest : public ColladaTest {
 protected:
  void SetUp() override {
    ColladaTest::SetUp();
    mDriver = new CProgrammableNullDriver;
    mNullDriver = new video::CNullDriver(nullptr);
    // The casts bring the two pointer types to one, which the braced list needs for its element
    // type to be deduced.
    for (video::IVideoDriver* driver : {static_cast<video::IVideoDriver*>(mDriver.get()),
                                        static_cast<video::IVideoDriver*>(mNullDriver.get())}) {
      driver->getTextureManager()->setFileSystem(mFileSystem);
      video::test::addFallbackShader(driver);
    }
  }
  // The drivers were given the fixture's file system in SetUp, so they are let go before the base
  // class tears down.
  void TearDown() override {
    mDriver = nullptr;
    mNullDriver = nullptr;
    ColladaTest::TearDown();
  }

  // The shader every pass of the description is made of, with a colour and
  // a texture.
  void RegisterShader(const bdae::PassDescription& pass) {
    // The key covers both stages and the alpha test, so a pass must have its final sources,
    // options and alpha settings before it is registered. A pass changed afterwards no longer
    // finds this shader, which the "broken" technique below makes use of.
    video::ICodeShaderManager& shaders = *mDriver->getShaderManager();
    const std::string key = video::ICodeShaderManager::makeProgramKey(Code(pass.vertex), Code(pass.fragment),
                                                                     pass.alphaTest != 0, pass.alphaFunc);
    // Two passes with equal stages and alpha settings share one key and so one shader; the second
    // registration does nothing.
    if (shaders.findShader(key.c_str())) return;
    shaders.addShader(video::test::makeShader(
        mDriver.get(), shaders.getNextShaderId(), key.c_str(),
        // A linked program lists every uniform in the vertex stage.
        {{"WorldViewProjectionMatrix", video::ESPT_MODEL_VIEW_PROJECTION_MATRIX, video::ESPVT_FLOAT_MATRIX_4},
         {"DiffuseColor", video::ESPT_CONSTANT, video::ESPVT_FLOAT_VECTOR_4},
         {"DiffuseMap", video::ESPT_TEXTURE, video::ESPVT_SAMPLER_2D}}));
  }
  // Covers the techniques present at the time of the call. One pushed onto the effect later must
  // be registered on its own, or its passes fail to find a shader.
  void RegisterShaders(const bdae::EffectDescription& effect) {
    for (const auto& technique : effect.techniques)
      for (const auto& pass : technique.passes) RegisterShader(pass);
  }

  // One effect "effect" with materials over it.
  std::string Document(const std::string& name, const bdae::EffectDescription& effect,
                       const std::vector<std::vector<bdae::SetParam>>& materials = {{}}) {
    // Each inner vector holds the set-params of one material, and the materials are named
    // "material-0", "material-1" and so on. The default {{}} is one material without set-params,
    // not an empty list. The result is the path that Write returns, ready for a CColladaDatabase.
    bdae::DocumentWriter doc;
    bdae::Effect(doc, doc.library(format::kRootEffects, 1, format::kEffectSize), "effect", effect);
    const bdae::Place first =
        doc.library(format::kRootMaterials, static_cast<u32>(materials.size()), format::kMaterialSize);
    // Material records lie side by side in the library, so record m starts m x kMaterialSize bytes
    // after the first.
    for (u32 m = 0; m < materials.size(); ++m)
      bdae::Material(doc, first.at(m * format::kMaterialSize), "material-" + std::to_string(m), 0, materials[m], 255,
                     "", "#effect");
    return Write(name, doc.finish());
  }

  collada::CMaterialHandle Build(CColladaDatabase& database, s32 material = 0,
                                 video::IVideoDriver* driver = nullptr) {
    // Without a driver argument the material is built on mDriver, so a test that wants the "NULL"
    // renderer has to pass mNullDriver itself.
    return database.constructMaterial(driver ? driver : mDriver.get(), database.getMaterial(material), nullptr);
  }

  // Looks at lines of every level and counts a line once however often the part occurs in it. It
  // suits messages whose start, such as a document path, the test does not spell out.
  int LinesContaining(const std::string& part) const {
    int n = 0;
    for (const auto& line : mLog.lines()) n += line.text.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  boost::intrusive_ptr<CProgrammableNullDriver> mDriver;
  video::CNullDriverPtr mNullDriver;
};

// A colour and a texture bound to the fragment stage's symbols, with a default colour.
bdae::EffectDescription ColouredEffect(std::vector<bdae::TechniqueDescription> techniques) {
  // The order of newParams is relied on: index 0 is the colour and index 1 the sampler, both in
  // the binds below and in tests that change newParams[0] or newParams[1]. The sampler gets no
  // default. The binds go to the techniques passed in, so one appended to the result later has
  // none.
  bdae::EffectDescription effect;
  effect.techniques = std::move(techniques);
  bdae::NewParamDescription colour;
  colour.name = "DiffuseColor";
  colour.type = bdae::kFloat4;
  colour.hasDefault = true;
  colour.defaultValue = bdae::ParamValue::FromFloats({0.25f, 0.5f, 0.75f, 1.0f}, 1);
  bdae::NewParamDescription map;
  map.name = "diffuseMap";
  map.type = bdae::kSampler2D;
  effect.newParams = {colour, map};
  for (auto& technique : effect.techniques)
    for (auto& pass : technique.passes) pass.fragment.binds = {{"DiffuseColor", 0}, {"DiffuseMap", 1}};
  return effect;
}

TEST_F(ColladaEffectsTest, NullDriverGivesTheNullRendererAndANullEffectThePinkWireframe) {
  // No shaders are registered here, as the "NULL" renderer does not look for those of the effect's
  // passes.
  const std::string path = Document("null.bdae", ColouredEffect({Technique("t", 1)}));
  CColladaDatabase database(path.c_str());
  const collada::CMaterialHandle onNull = Build(database, 0, mNullDriver.get());
  ASSERT_TRUE(onNull);
  EXPECT_STREQ(onNull->getMaterialRenderer()->getName(), "NULL");
  EXPECT_STREQ(onNull->getMaterialRenderer()->getTechniqueName(0), "NULL");
  // Its one pass draws with the shader manager's placeholder "NULL".
  const video::IShaderPtr shader = onNull->getMaterialRenderer()->getPass(0, 0).Shader;
  ASSERT_NE(shader, nullptr);
  EXPECT_STREQ(shader->getName(), "NULL");
  EXPECT_EQ(shader, mNullDriver->getShaderManager()->findShader("NULL"));
  EXPECT_NE(dynamic_cast<const video::CPlaceholderShader*>(shader.get()), nullptr);

  // The driver is the one that does build effects, so it is the null effect pointer alone that
  // leads to the pink wireframe renderer.
  const collada::CMaterialRendererHandle pink =
      CColladaFactory::getDefault()->createMaterialRenderer(database, mDriver.get(), nullptr, "x", nullptr, nullptr);
  ASSERT_TRUE(pink);
  EXPECT_STREQ(pink->getName(), "Material PinkWireFrame");
}

TEST_F(ColladaEffectsTest, MaterialsOfOneEffectShareOneBuildAndTheProcessBufferIsGivenBack) {
  bdae::EffectDescription effect = ColouredEffect({Technique("t", 1)});
  RegisterShaders(effect);
  const std::string path = Document("shared.bdae", effect, {{}, {}});
  CCountingFactory factory;
  CColladaDatabase database(path.c_str(), &factory);
  // The heap must exist before its free size is taken. The size is compared right after the first
  // build, the one that reads the effect, so scratch memory kept by that build would show as a
  // smaller value.
  core::initProcessBufferHeap(64 * 1024);
  const u32 freeSize = core::getProcessBufferFreeSize();
  const collada::CMaterialHandle first = Build(database, 0);
  EXPECT_EQ(core::getProcessBufferFreeSize(), freeSize);
  const collada::CMaterialHandle second = Build(database, 1);
  ASSERT_TRUE(first && second);
  // Both materials name "#effect", so the second must get the same renderer object, not merely an
  // equal one. The single technique map counted below confirms that the effect was not read twice.
  EXPECT_EQ(first->getMaterialRenderer(), second->getMaterialRenderer());
  EXPECT_STREQ(first->getMaterialRenderer()->getName(), "effect");
  EXPECT_EQ(factory.builds, 1);
  EXPECT_EQ(LinesContaining("failed"), 0);
}

TEST_F(ColladaEffectsTest, AMaterialRecordOutsideTheFileGivesNoMaterialAndAsksForNoRenderer) {
  const std::string path = Document("outside.bdae", ColouredEffect({Technique("t", 1)}));
  CCountingFactory factory;
  CColladaDatabase database(path.c_str(), &factory);
  // The bytes are readable memory of the test but do not lie in the document, so the refusal has
  // to come from checking the record's address. A count of 0 renderer requests shows that this
  // happens before the record is used to look for an effect.
  const std::vector<u8> outside(256, 0);
  EXPECT_FALSE(factory.createMaterial(database, mNullDriver.get(), outside.data(), nullptr));
  EXPECT_EQ(factory.rendererRequests, 0);
  // The file's own record still builds.
  EXPECT_TRUE(factory.createMaterial(database, mNullDriver.get(), database.getMaterial(0), nullptr));
  EXPECT_EQ(factory.rendererRequests, 1);
}

// Three profile techniques of 1, 2 and 3 passes: the pass count of a
// renderer technique tells which one it was built from.
TEST_F(ColladaEffectsTest, TechniqueModifierRowPicksTheTechniques) {
  // One modifier list with the techniques expected from it; names and passCounts run in parallel,
  // one entry for each renderer technique in order.
  struct Case {
    const char* label;
    std::vector<std::string> modifiers;
    bool mapped;
    std::vector<std::string> names;
    std::vector<u8> passCounts;
  };
  const Case cases[] = {
      {"second modifier LowEnd: its row", {"HighEnd", "LowEnd"}, true, {"Main", "Shadow"}, {3, 1}},
      {"no LowEnd: row 0", {"HighEnd", "Medium"}, true, {"Main", "Shadow"}, {1, 2}},
      {"mapping 0: every technique by its name", {"HighEnd", "LowEnd"}, false, {"t0", "t1", "t2"}, {1, 2, 3}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Rows are chosen by modifier and columns by mapped name. With "LowEnd" second, row 1 {2, 0}
    // makes "Main" t2 with 3 passes and "Shadow" t0 with 1. Without "LowEnd", row 0 {0, 1} gives
    // t0 and t1, so 1 and 2 passes.
    bdae::EffectDescription effect = ColouredEffect({Technique("t0", 1), Technique("t1", 2), Technique("t2", 3)});
    effect.modifiers = c.modifiers;
    effect.mappedTechniques = {"Main", "Shadow"};
    effect.rows = {{0, 1}, {2, 0}};
    // The mapped names and rows stay in the document; only the value that turns the mapping on is
    // 0. The renderer must then ignore them and list t0, t1 and t2 under their own names.
    if (!c.mapped) effect.mappingValue = 0;
    RegisterShaders(effect);
    const std::string file = "modifiers" + std::to_string(n++) + ".bdae";
    CColladaDatabase database(Document(file, effect).c_str());
    const collada::CMaterialRendererHandle renderer =
        database.constructEffectByIndex(mDriver.get(), 0, nullptr);
    ASSERT_TRUE(renderer) << c.label;
    ASSERT_EQ(renderer->getTechniqueCount(), c.names.size()) << c.label;
    for (u8 t = 0; t < c.names.size(); ++t) {
      EXPECT_STREQ(renderer->getTechniqueName(t), c.names[t].c_str()) << c.label;
      EXPECT_EQ(renderer->getPassCount(t), c.passCounts[t]) << c.label << " technique " << int(t);
    }
    // The effect has the same name, "effect", in every case, so the renderer is taken out of the
    // manager before the next case builds its own.
    mDriver->getMaterialRendererManager()->removeMaterialRenderer(renderer->getID(), true);
  }
  // Each technique's passes were registered, so a failed shader would mean that the key built from
  // the document differs from the one built from the description.
  EXPECT_EQ(LinesContaining("shader creation failed"), 0);
}

// Modifier definitions: entries "bit0" ... "bit2" per bit, combinations
// 0b110 ("combo-a") then 0b011 ("combo-b"). Every entry sets ORDER to its
// name in both stages; bit 1 clears the fragment stage first, bit 2 names
// another vertex source.
TEST_F(ColladaEffectsTest, ModifierDefinitionsTakeTheFirstFittingCombinationThenEachBit) {
  // ORDER is overwritten by each entry applied, so it ends as the name of the last one. The define
  // named after the entry itself stays, so the set of those names tells which entries were
  // applied.
  const auto entry = [](const std::string& name) {
    bdae::DefinitionEntry e;
    e.vertex.definitions = {{"ORDER", name}, {name, "1"}};
    e.fragment.definitions = {{"ORDER", name}, {name, "1"}};
    return e;
  };
  bdae::EffectDescription effect = ColouredEffect({Technique("t", 1)});
  effect.definitions.names = {"fog", "shadow", "night"};
  effect.definitions.explicitDefinitions = false;
  effect.definitions.perBit = {entry("bit0"), entry("bit1"), entry("bit2")};
  effect.definitions.perBit[1].clearFragment = true;
  effect.definitions.perBit[2].vertex.source = "Other.glsl";
  // The two combinations overlap in bit 1, so with bits 0b111 both fit at first and their order in
  // the list decides.
  effect.definitions.combinations = {{0b110, entry("combo-a")}, {0b011, entry("combo-b")}};
  CColladaDatabase database(Document("definitions.bdae", effect).c_str());
  // The context works on the modifier definitions inside the effect record, not on the record's
  // start, so it is given an address 92 + 40 = 132 bytes in. The offset follows the document
  // format and must change with it.
  const u8* definitions = database.getEffect(0) + 92 + 40;
  collada::CEffectCreationContext context(mDriver->getShaderManager(), database, database.getFactory(), definitions);
  EXPECT_EQ(context.getTechniqueModifierCount(), 3);
  EXPECT_STREQ(context.getTechniqueModifierName(2), "night");
  EXPECT_FALSE(context.isUsingExplicitDefinitions());

  // Expected result for one set of modifier bits. The names list the entries applied to a stage,
  // and an empty order means that ORDER must not be defined at all.
  struct Case {
    u8 bits;
    std::string vertexOrder, fragmentOrder;
    std::vector<std::string> vertexNames, fragmentNames;
    std::string vertexSource;
  };
  // For 0b111, "combo-a" takes bits 1 and 2 and leaves bit 0, so "combo-b" no longer fits and
  // "bit0" comes last. For 0b011, "combo-a" lacks bit 2 and "combo-b" takes both bits. For 0b101
  // no combination fits, so bits 0 and 2 apply in turn and bit 2 changes the vertex source.
  const Case cases[] = {
      {0b000, "", "", {}, {}, "DefaultVS.glsl"},
      {0b011, "combo-b", "combo-b", {"combo-b"}, {"combo-b"}, "DefaultVS.glsl"},
      {0b111, "bit0", "bit0", {"combo-a", "bit0"}, {"combo-a", "bit0"}, "DefaultVS.glsl"},
      {0b101, "bit2", "bit2", {"bit0", "bit2"}, {"bit0", "bit2"}, "Other.glsl"},
      // Bit 1 alone: its clear byte drops the fragment's base define.
      {0b010, "bit1", "bit1", {"bit1"}, {"bit1"}, "DefaultVS.glsl"},
  };
  for (const Case& c : cases) {
    // A fresh pass for each case, since the definitions are applied in place. BASE stands for an
    // option the pass brings along, and tells whether a clear byte took effect.
    video::SRenderPassDesc pass;
    pass.VertexStage.SourceFile = "DefaultVS.glsl";
    pass.VertexStage.Options = {{"BASE", ""}};
    pass.FragmentStage.Options = {{"BASE", ""}};
    context.applyModifierDefinitions(c.bits, pass);
    const auto check = [&](const video::ICodeShaderManager::SCodeDescription& code, const std::string& order,
                           const std::vector<std::string>& names, bool cleared, const char* stage) {
      const auto found = code.Options.find("ORDER");
      EXPECT_EQ(found == code.Options.end() ? "" : found->second, order) << int(c.bits) << stage;
      for (const std::string& name : names) EXPECT_EQ(code.Options.count(name), 1u) << int(c.bits) << stage << name;
      EXPECT_EQ(code.Options.count("BASE"), cleared ? 0u : 1u) << int(c.bits) << stage;
      // The total catches an option that none of the checks above names. For 0b101 the vertex
      // stage has two entry names, ORDER and BASE, so 4; for 0b010 the cleared fragment stage has
      // "bit1" and ORDER, so 2.
      EXPECT_EQ(code.Options.size(), names.size() + (order.empty() ? 0 : 1) + (cleared ? 0 : 1))
          << int(c.bits) << stage;
    };
    check(pass.VertexStage, c.vertexOrder, c.vertexNames, false, " vertex");
    // Bit 1 is also set in 0b011 and 0b111, but there a combination takes it, so its own entry
    // with the clear byte is not applied and BASE stays.
    check(pass.FragmentStage, c.fragmentOrder, c.fragmentNames, c.bits == 0b010, " fragment");
    EXPECT_EQ(pass.VertexStage.SourceFile, c.vertexSource) << int(c.bits);
  }
}

TEST_F(ColladaEffectsTest, ModifierQueryPastTheCountIsReportedAndAnswersNull) {
  bdae::EffectDescription effect = ColouredEffect({Technique("t", 1)});
  effect.definitions.names = {"fog"};
  CColladaDatabase database(Document("query.bdae", effect).c_str());
  collada::CEffectCreationContext context(mDriver->getShaderManager(), database, database.getFactory(),
                                          database.getEffect(0) + 92 + 40);
  // There is one modifier, so index 0 is the last valid one and 1 the first past the end. The
  // recorder is set up just before the query, so the assertion counted belongs to it.
  AssertRecorder asserts;
  EXPECT_EQ(context.getTechniqueModifierName(1), nullptr);
  EXPECT_EQ(asserts.count("invalid modifier query"), 1);
}

// The renderer's techniques, parameter defaults, the technique set-param
// and a pass whose shader does not exist.
TEST_F(ColladaEffectsTest, RendererFromEffectHasItsTechniquesDefaultsAndSwitchesTechnique) {
  bdae::EffectDescription effect = ColouredEffect({Technique("t0", 1), Technique("t1", 1)});
  RegisterShaders(effect);
  // A third technique whose second pass names a source no shader has.
  bdae::TechniqueDescription broken = Technique("broken", 2);
  // Only pass 0 is registered, and pass 1 gets its new source without a registration. That makes
  // exactly one shader lookup fail, which the log names "pass_1" because passes count from 0.
  RegisterShader(broken.passes[0]);
  broken.passes[1].vertex.source = "Missing.glsl";
  effect.techniques.push_back(broken);
  bdae::ParamValue t1;
  t1.count = 1;
  t1.texts = {"t1"};
  bdae::ParamValue unknown;
  unknown.count = 1;
  unknown.texts = {"no-such-technique"};
  // "material-0" asks for technique "t1" and "material-1" for a name the effect lacks. The first
  // ends at index 1 and the second stays at technique 0, still as a usable material.
  const std::string path = Document("techniques.bdae", effect,
                                    {{{"technique", bdae::kTechniqueType, t1}},
                                     {{"technique", bdae::kTechniqueType, unknown}}});
  CColladaDatabase database(path.c_str());
  const collada::CMaterialHandle switched = Build(database, 0);
  ASSERT_TRUE(switched);
  const video::CMaterialRendererPtr renderer = switched->getMaterialRenderer();
  ASSERT_EQ(renderer->getTechniqueCount(), 3);
  EXPECT_STREQ(renderer->getTechniqueName(2), "broken");
  // The pass without a shader is kept in the technique, so the count stays 2 and the failure
  // appears only as an error line.
  EXPECT_EQ(renderer->getPassCount(2), 2);
  EXPECT_EQ(mLog.count(path + "/effect/broken/pass_1: shader creation failed", ELL_ERROR), 1);
  EXPECT_EQ(switched->getTechnique(), 1);
  const collada::CMaterialHandle kept = Build(database, 1);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->getTechnique(), 0);

  // The second material sets nothing but its technique, so this colour is the default of the
  // effect's first new parameter.
  core::vector4df colour;
  ASSERT_TRUE(kept->getParameter(kept->getParameterID("DiffuseColor"), 0, colour));
  EXPECT_EQ(colour, core::vector4df(0.25f, 0.5f, 0.75f, 1.0f));
}

TEST_F(ColladaEffectsTest, APassDrawsWithTheStateOfItsPackedRecord) {
  bdae::EffectDescription effect = ColouredEffect({Technique("additive", 1), Technique("overrun", 1)});
  RegisterShaders(effect);
  // Depth test off, blending on, source and destination factors one, one:
  // switches 0 and 4, the byte pairs of bits 2 and 3; switch 1 and byte 4
  // are the pass's extras.
  effect.techniques[0].passes[0].state.record =
      bdae::PackedRenderState{0x0013, 0, 0x001C, 0x0003, {}, {video::EBF_ONE, video::EBF_ONE, video::EBF_ONE,
                                                             video::EBF_ONE, 9}};
  // Mask B promises 68 bytes of values, more than the pass's slot holds.
  effect.techniques[1].passes[0].state.record = bdae::PackedRenderState{0, 0xFFFF, 0, 0, {1, 2}};
  const std::string path = Document("packed.bdae", effect);
  CColladaDatabase database(path.c_str());
  const collada::CMaterialHandle material = Build(database);
  ASSERT_TRUE(material);
  const video::CMaterialRendererPtr renderer = material->getMaterialRenderer();
  ASSERT_EQ(renderer->getTechniqueCount(), 2);

  const video::SRenderState& additive = renderer->getPass(0, 0).RenderState;
  EXPECT_EQ(additive.DepthTestEnable, 0u);
  EXPECT_EQ(additive.BlendEnable, 1u);
  EXPECT_EQ(additive.BlendFactorSrcRGB, u32(video::EBF_ONE));
  EXPECT_EQ(additive.BlendFactorDestRGB, u32(video::EBF_ONE));
  EXPECT_EQ(additive.BlendFactorSrcAlpha, u32(video::EBF_ONE));
  EXPECT_EQ(additive.BlendFactorDestAlpha, u32(video::EBF_ONE));
  // Compared with a freshly made state rather than a literal, so the check holds whatever the
  // default is: a state the record does not select must not change.
  EXPECT_EQ(additive.DepthMask, video::SRenderState().DepthMask) << "a state the record leaves alone";

  // The record is refused as a whole, so the pass equals a default state and not one filled in
  // part. Its technique remains in the renderer, as the count of 2 above shows.
  EXPECT_EQ(renderer->getPass(1, 0).RenderState, video::SRenderState()) << "a refused record sets nothing";
  EXPECT_EQ(mLog.count("render-state record needs 76 bytes, only 40 are there", ELL_ERROR), 1);
}

TEST_F(ColladaEffectsTest, SetTechniquePastTheTechniquesIsRefusedAndKeepsTheTechnique) {
  bdae::EffectDescription effect = ColouredEffect({Technique("t0", 1), Technique("t1", 1)});
  RegisterShaders(effect);
  CColladaDatabase database(Document("refused.bdae", effect).c_str());
  const collada::CMaterialHandle material = Build(database);
  ASSERT_TRUE(material);
  // Moves away from technique 0 first, so that a refused call that keeps the current technique can
  // be told from one that falls back to the first. With two techniques, 2 is the lowest invalid
  // index.
  material->setTechnique(1);
  AssertRecorder asserts;
  material->setTechnique(2);
  EXPECT_EQ(material->getTechnique(), 1);
  EXPECT_EQ(asserts.count("setting invalid mangled technique (2) for material \"material-0\" (instance of renderer "
                          "\"effect\"), maximum technique count is 2"),
            1);
}

// Names as the messages print them.
const char* const kValueTypeNames[] = {"ubyte",    "ubyte2",    "ubyte3",    "ubyte4",      "int",
                                       "int2",     "int3",      "int4",      "float",       "float2",
                                       "float3",   "float4",    "float2x2",  "float3x3",    "float4x4",
                                       "sampler1D", "sampler2D", "sampler3D", "samplerCUBE", "samplerRECT",
                                       "color",    "colorf",    "light"};
// The position in this array is the document's type number, 0 to 28, as the position in the array
// above is the parameter's value type, 0 to 22. The test below indexes both with plain numbers, so
// inserting or moving a name shifts the types after it.
const char* const kDocumentTypeNames[] = {
    "char",      "char2",     "char3",       "char4",       "int",        "int2",     "int3",   "int4",
    "float",     "float2",    "float3",      "float4",      "float2x2",   "float3x3", "float4x4",
    "matrixTexture", "sampler1D", "sampler2D", "sampler3D", "samplerCube", "samplerRect", "color",
    "colorf",    "light",     "samplerOcl",  "image",       "surface",    "url",      "technique"};

// Every document type set on a parameter of every value type: only the
// accepted ones pass the type check.
TEST_F(ColladaEffectsTest, SetParamsFollowTheAcceptanceTable) {
  // The outer index is the parameter's value type and the numbers are document types. For example,
  // entry 14, a float4x4 parameter, takes 14 (float4x4) and 15 (matrixTexture), while entry 4, an
  // int, takes int to int4 and float. The ubyte types take none.
  const std::vector<std::vector<u32>> accepted = {
      {}, {}, {}, {},                      // ubyte types
      {4, 5, 6, 7, 8}, {5, 6, 7}, {6, 7}, {7},  // int types
      {4, 8, 9, 10, 11}, {9, 10, 11}, {10, 11}, {11, 21, 22},  // float types
      {12}, {13}, {14, 15},                // matrices
      {16}, {17}, {18}, {19}, {20},        // samplers
      {6, 7, 10, 11, 21, 22}, {6, 7, 10, 11, 21, 22},  // color, colorf
      {23, 27},                            // light
  };
  std::vector<video::test::SParameterSpec> parameters;
  std::vector<std::string> names;
  // The names are complete before the next loop takes their c_str() pointers. Growing the vector
  // in between could move the strings and leave the earlier pointers dangling.
  for (u8 v = 0; v < 23; ++v) names.push_back("v" + std::to_string(v));
  for (u8 v = 0; v < 23; ++v) {
    // The kind has to suit the value type: 15 to 19 are the samplers, 22 is the light, and the
    // rest are constants.
    const u8 type = v >= 15 && v <= 19 ? video::ESPT_TEXTURE : v == 22 ? video::ESPT_LIGHT : video::ESPT_CONSTANT;
    parameters.push_back({names[v].c_str(), type, v});
  }
  const video::CMaterialRendererPtr renderer =
      video::test::defineRenderer(mNullDriver.get(), "acceptance", nullptr, {{"T", 1, 400}}, parameters);
  ASSERT_TRUE(renderer);

  std::vector<bdae::SetParam> params;
  for (u8 v = 0; v < 23; ++v) {
    // Sets every pair once, 23 x 29 = 667 set-params in one material. Since each error line names
    // both the parameter and the document type, the pairs can be told apart afterwards.
    for (u32 d = 0; d < 29; ++d) {
      bdae::ParamValue value;
      value.count = 1;
      // Light, url and technique values are texts in the document. The other types get 64 zero
      // bytes, the size of a float4x4, so that a value too short for its type does not get in the
      // way of the type check.
      if (d == 23 || d == 27 || d == 28)
        value.texts = {"#"};
      else
        value.bytes = std::string(64, '\0');
      params.push_back({names[v], d, value});
    }
  }
  bdae::DocumentWriter doc;
  bdae::Material(doc, doc.library(format::kRootMaterials, 1, format::kMaterialSize), "m", -2, params);
  CColladaDatabase database(Write("acceptance.bdae", doc.finish()).c_str());
  // Clears what opening the database may have logged, so the counts below cover only the
  // material's creation.
  mLog.clear();
  // The renderer is passed in because the material names no effect. It was defined on the null
  // driver but with parameters of its own, so there is something to check the types against.
  const collada::CMaterialHandle material = CColladaFactory::getDefault()->createMaterial(
      database, mNullDriver.get(), renderer, database.getMaterial(0), nullptr);
  ASSERT_TRUE(material);
  for (u8 v = 0; v < 23; ++v) {
    ASSERT_NE(renderer->getParameterID(names[v].c_str()), video::CMaterialRenderer::INVALID_PARAMETER_ID) << names[v];
    for (u32 d = 0; d < 29; ++d) {
      // An accepted pair must leave no mismatch line and any other pair exactly one, so both a
      // missing and a needless refusal fail.
      const bool takes = std::find(accepted[v].begin(), accepted[v].end(), d) != accepted[v].end();
      const std::string line = "parameter type mismatch when setting \"acceptance/" + names[v] + "\": want " +
                               kValueTypeNames[v] + ", got " + kDocumentTypeNames[d];
      EXPECT_EQ(mLog.count(line, ELL_ERROR), takes ? 0 : 1) << line;
    }
  }
}

f32 At(const core::matrix4& m, u32 i) { return m[i]; }

TEST_F(ColladaEffectsTest, SetParamValuesConvertAndMatricesFollowTheirRules) {
  // "kept" has 2 elements and "four" has 4, which the array cases below depend on.
  const video::CMaterialRendererPtr renderer = video::test::defineRenderer(
      mNullDriver.get(), "values", nullptr, {{"T", 1, 500}},
      {{"i4", video::ESPT_CONSTANT, video::ESPVT_INT4},
       {"texture", video::ESPT_CONSTANT, video::ESPVT_FLOAT_MATRIX_4},
       {"kept", video::ESPT_CONSTANT, video::ESPVT_FLOAT_MATRIX_4, 2},
       {"four", video::ESPT_CONSTANT, video::ESPVT_FLOAT_VECTOR_4, 4}});
  ASSERT_TRUE(renderer);
  const std::vector<f32> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<f32> twoIdentities = identity;
  twoIdentities.insert(twoIdentities.end(), identity.begin(), identity.end());
  bdae::DocumentWriter doc;
  bdae::Material(doc, doc.library(format::kRootMaterials, 1, format::kMaterialSize), "m", -2,
                 {{"i4", bdae::kInt4, bdae::ParamValue::FromInts({1, 2, 3, 4}, 1)},
                  {"texture", bdae::kMatrixTexture, bdae::ParamValue::FromFloats({0.25f, 0.75f, 90.0f, 2.0f, 3.0f}, 1)},
                  {"kept", bdae::kFloat4x4, bdae::ParamValue::FromFloats(twoIdentities, 2)},
                  {"four", bdae::kFloat4, bdae::ParamValue::FromFloats({1, 2, 3, 4, 5, 6, 7, 8}, 2)}});
  CColladaDatabase database(Write("values.bdae", doc.finish()).c_str());
  // The material is allocated directly instead of through the factory, so that an element can be
  // marked before the document's values are applied to it.
  const video::CMaterialPtr material = video::CMaterial::allocate(renderer, "m", 0);
  ASSERT_TRUE(material);
  core::matrix4 marked;
  // A mark in element 12 makes this matrix differ from the identity that the document holds for
  // the same array element. If the identity were written over it, the 7 would become 0.
  marked[12] = 7.0f;
  ASSERT_TRUE(material->setParameter(material->getParameterID("kept"), 1, marked));
  mLog.clear();
  const res::view view = database.getView();
  // Walks the set-params as they lie in the file: the material's array descriptor is at byte 32,
  // and each 32-byte entry has its name at the start, its type at 16 and its value at 24.
  const res::array params = view.arrayOf(database.getMaterial(0) + 32, 32);
  for (u32 i = 0; i < params.count; ++i) {
    const u8* param = params.at(i, 32);
    const u16 index = renderer->getParameterID(view.text(param));
    collada::setParameterFromDocument(database, *material, index, param + 24, res::read32(param + 16), nullptr);
  }

  core::vector4di ints;
  ASSERT_TRUE(material->getParameter(material->getParameterID("i4"), 0, ints));
  EXPECT_EQ(ints, core::vector4di(1, 2, 3, 4)) << "an int4 value converts as int4";

  core::matrix4 texture;
  ASSERT_TRUE(material->getParameter(material->getParameterID("texture"), 0, texture));
  // The angle is in degrees and converted with the constant the expected values need, which is
  // slightly larger than pi.
  const f32 a = 90.0f / 180.0f * 3.1415960788726807f;
  // The five floats are two offsets, an angle and two scales, turned about the centre 0.5. At 90
  // degrees the cosine is about 0 and the sine about 1, so element 1 is about 3 and element 4
  // about -2. Element 8 is about 2 x -0.25 + 0.5 = 0 and element 9 about 3 x -0.25 + 0.5 = -0.25.
  const f32 expected[16] = {2 * std::cos(a), 3 * std::sin(a), 0, 0, -2 * std::sin(a), 3 * std::cos(a), 0, 0,
                            2 * ((0.25f - 0.5f) * std::cos(a) - (0.75f - 0.5f) * std::sin(a)) + 0.5f,
                            3 * ((0.25f - 0.5f) * std::sin(a) + (0.75f - 0.5f) * std::cos(a)) + 0.5f, 1, 0,
                            0, 0, 0, 1};
  for (u32 i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(At(texture, i), expected[i]) << i;

  core::matrix4 second;
  ASSERT_TRUE(material->getParameter(material->getParameterID("kept"), 1, second));
  EXPECT_FLOAT_EQ(second[12], 7.0f) << "identity elements are not stored";

  // The document gives 2 elements for a parameter of 4. That is reported once, yet the elements
  // that are there are still stored, so element 1 holds the second vector.
  EXPECT_EQ(mLog.count("Not enough elements in parameter array \"values/four\"", ELL_ERROR), 1);
  core::vector4df second4;
  ASSERT_TRUE(material->getParameter(material->getParameterID("four"), 1, second4));
  EXPECT_EQ(second4, core::vector4df(5, 6, 7, 8));
}

// Records that point past what they describe: each is skipped with an
// error line and nothing past the document is read.
TEST_F(ColladaEffectsTest, BadRecordsAreSkippedWithAnErrorLine) {
  {
    bdae::EffectDescription effect = ColouredEffect({Technique("t", 1)});
    // The effect has parameters 0 and 1, so index 5 names none. The bad bind is reported both as
    // an assertion and as a log line, and the material is still built without it.
    effect.techniques[0].passes[0].fragment.binds.push_back({"DiffuseMap", 5});
    RegisterShaders(effect);
    CColladaDatabase database(Document("bind.bdae", effect).c_str());
    AssertRecorder asserts;
    ASSERT_TRUE(Build(database));
    EXPECT_EQ(asserts.count("corrupt bdae bind symbol data"), 1);
    EXPECT_EQ(LinesContaining("bind symbol \"DiffuseMap\" names parameter 5, the effect has 2"), 1);
  }
  {
    bdae::EffectDescription effect = ColouredEffect({Technique("u0", 1)});
    // The renderer of the block before was made from an effect of the same name and is no longer
    // held, so it is removed before this block builds its own.
    mDriver->getMaterialRendererManager()->removeUnreferencedMaterialRenderers(true);
    effect.modifiers = {"LowEnd"};
    effect.mappedTechniques = {"Main", "Other"};
    // "Main" maps to technique 0 and "Other" to 3, while the effect has only one technique.
    // "Other" is left out, so the renderer ends with one technique instead of failing.
    effect.rows = {{0, 3}};
    RegisterShaders(effect);
    CColladaDatabase database(Document("map.bdae", effect).c_str());
    const collada::CMaterialRendererHandle renderer = database.constructEffectByIndex(mDriver.get(), 0, nullptr);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->getTechniqueCount(), 1);
    EXPECT_EQ(LinesContaining("mapped technique \"Other\" names technique 3, the effect has 1"), 1);
  }
  {
    mDriver->getMaterialRendererManager()->removeUnreferencedMaterialRenderers(true);
    bdae::EffectDescription effect = ColouredEffect({Technique("v0", 1)});
    RegisterShaders(effect);
    // The value holds four floats but claims 100000000 elements. At 16 bytes for each float4 that
    // would be 1.6 GB, so the count has to be checked against the document before an element is
    // read.
    bdae::ParamValue tooLong = bdae::ParamValue::FromFloats({1, 2, 3, 4}, 100000000);
    bdae::DocumentWriter doc;
    bdae::Effect(doc, doc.library(format::kRootEffects, 1, format::kEffectSize), "effect", effect);
    const bdae::Place images = doc.library(format::kRootImages, 1, format::kImageSize);
    doc.imageEntry(images, "image", "missing.tga");
    bdae::ParamValue notImage;
    notImage.count = 1;
    // The reference points 4 bytes into the image entry. It lies in the document, so a check of
    // the range alone would let it pass; it is refused because no image starts there.
    notImage.references = {images.at(4)};
    bdae::Material(doc, doc.library(format::kRootMaterials, 1, format::kMaterialSize), "m", 0,
                   {{"DiffuseColor", bdae::kFloat4, tooLong}, {"diffuseMap", bdae::kSampler2D, notImage}}, 255, "",
                   "#effect");
    CColladaDatabase database(Write("values-bad.bdae", doc.finish()).c_str());
    // Both values are dropped with an error line, and the material itself is still created.
    ASSERT_TRUE(Build(database));
    EXPECT_EQ(LinesContaining("effect/DiffuseColor: the value's 100000000 elements do not lie in the document"), 1);
    EXPECT_EQ(LinesContaining("effect/diffuseMap: element 0 does not reference an image of the document"), 1);
  }
}

// On the null driver a material keeps no parameters, so its texture is not
// among them; the document still gives it: the material's own sampler value
// first, else the effect's default, at the image's size.
TEST_F(ColladaEffectsTest, AMaterialsImageIsFoundOnTheNullDriverWhoseMaterialsKeepNone) {
  // An uncompressed 24-bit TGA of 8 x 4 pixels.
  std::string tga(18, '\0');
  // The header describes 8 x 4 pixels of 3 bytes, and 96 bytes of pixel data follow. The two sizes
  // differ, so swapped width and height would show in the checks below.
  tga[2] = 2;
  tga[12] = 8;
  tga[14] = 4;
  tga[16] = 24;
  tga += std::string(8 * 4 * 3, '\x40');
  Write("tile.tga", tga);
  // Says where the document holds the sampler value, from the first place looked in to the case
  // where neither place has one.
  enum class EWhere { OwnValue, EffectDefault, None };
  for (const EWhere where : {EWhere::OwnValue, EWhere::EffectDefault, EWhere::None}) {
    SCOPED_TRACE(static_cast<int>(where));
    bdae::DocumentWriter doc;
    const bdae::Place images = doc.library(format::kRootImages, 1, format::kImageSize);
    doc.imageEntry(images, "image", "tile.tga");
    bdae::ParamValue sampler;
    sampler.count = 1;
    sampler.references = {images.at(0)};
    bdae::EffectDescription effect = ColouredEffect({Technique("t", 1)});
    // newParams[1] is the sampler that ColouredEffect leaves without a default.
    if (where == EWhere::EffectDefault) {
      effect.newParams[1].hasDefault = true;
      effect.newParams[1].defaultValue = sampler;
    }
    bdae::Effect(doc, doc.library(format::kRootEffects, 1, format::kEffectSize), "effect", effect);
    // A colour comes first in every case, so the search for the image has to pass over a value
    // that is not a sampler. In the None case it is the only value and must not be taken for an
    // image.
    std::vector<bdae::SetParam> values = {
        {"DiffuseColor", bdae::kFloat4, bdae::ParamValue::FromFloats({1, 1, 1, 1}, 1)}};
    if (where == EWhere::OwnValue) values.push_back({"diffuseMap", bdae::kSampler2D, sampler});
    bdae::Material(doc, doc.library(format::kRootMaterials, 1, format::kMaterialSize), "m", 0, values, 255, "",
                   "#effect");
    CColladaDatabase database(
        Write("image-" + std::to_string(static_cast<int>(where)) + ".bdae", doc.finish()).c_str());
    const collada::CMaterialHandle material = Build(database, 0, mNullDriver.get());
    ASSERT_TRUE(material);
    // Shows that the texture found next cannot have come from the material object;
    // constructMaterialImage is given the document's record instead.
    EXPECT_EQ(material->getParameterCount(), 0) << "the null renderer keeps no parameters";
    const collada::ITextureHandle texture = database.constructMaterialImage(mNullDriver.get(), database.getMaterial(0));
    if (where == EWhere::None) {
      EXPECT_FALSE(texture);
      continue;
    }
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getWidth(), 8);
    EXPECT_EQ(texture->getHeight(), 4);
  }
  // No material, or a record outside the document, gives nothing.
  CColladaDatabase database(Document("plain.bdae", ColouredEffect({Technique("t", 1)})).c_str());
  EXPECT_FALSE(database.constructMaterialImage(mNullDriver.get(), nullptr));
  // As with createMaterial, the bytes are readable but do not belong to the document, so the
  // address check must refuse them.
  const u8 outside[64] = {};
  EXPECT_FALSE(database.constructMaterialImage(mNullDriver.get(), outside));
}

TEST_F(ColladaEffectsTest, MultidimensionalParametersAreReportedAndAFailedBuildNamesTheRenderer) {
  bdae::EffectDescription effect = ColouredEffect({Technique("t", 1)});
  // Changes the colour only. The parameter is reported as a warning, not an error, and the
  // material is still built.
  effect.newParams[0].dimensions = 2;
  RegisterShaders(effect);
  CColladaDatabase database(Document("dimensions.bdae", effect).c_str());
  ASSERT_TRUE(Build(database));
  EXPECT_EQ(mLog.count("effect/DiffuseColor: multidimensional parameters not supported yet", ELL_WARNING), 1);

  // Generated modifier techniques without any modifier: the video core
  // refuses the definition.
  bdae::EffectDescription refused = ColouredEffect({Technique("t", 1)});
  // ColouredEffect gives no modifier names, so turning explicit definitions off leaves nothing to
  // generate techniques from. No renderer results, and the error uses the name passed to the call,
  // "refused", not the document's "effect".
  refused.definitions.explicitDefinitions = false;
  CColladaDatabase other(Document("refused.bdae", refused).c_str());
  const collada::CMaterialRendererHandle none = CColladaFactory::getDefault()->createMaterialRenderer(
      other, mDriver.get(), other.getEffect(0), "refused", nullptr, nullptr);
  EXPECT_FALSE(none);
  EXPECT_EQ(mLog.count("failed to create material renderer refused", ELL_ERROR), 1);
}

// LOD selector descriptions: three thresholds and hystereses over four
// levels pass both checks; a count that disagrees is reported.
TEST_F(ColladaEffectsTest, LodSelectorDescriptionsAreChecked) {
  // report is the start of the expected assertion text, to which the loop adds the file's path. A
  // null report means that no assertion may occur.
  struct Case {
    u32 kind;
    u32 lods;
    u32 hystereses;
    const char* report;
  };
  // The thresholds are always 10, 20 and 30. Four levels need 4 - 1 = 3 of them, so declaring 3
  // levels is reported for kind 0. Two hystereses against three areas are reported for kind 1.
  // Kind 2 gives no selector and no assertion.
  const Case cases[] = {
      {0, 4, 3, nullptr},
      {1, 4, 3, nullptr},
      {0, 3, 3, "Invalid LOD selector.\nThe ranges count (3) should be equal to the lods count (3) -1.\nFile : \""},
      {1, 4, 2,
       "Invalid LOD selector.\nThe areas count (3) should be equal to the hystereses count (2).\nFile : \""},
      {2, 4, 3, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    bdae::DocumentWriter doc;
    std::vector<f32> hystereses(c.hystereses, 0.5f);
    bdae::LodSelector(doc, doc.library(format::kRootControllers, 1, format::kControllerSize), "lod", c.kind, c.lods,
                      {10, 20, 30}, hystereses);
    const std::string path = Write("lod" + std::to_string(n++) + ".bdae", doc.finish());
    CColladaDatabase database(path.c_str());
    AssertRecorder asserts;
    const collada::IReferenceCountedPtr built =
        CColladaFactory::getDefault()->createLODSelector(database, database.getController(0), nullptr);
    EXPECT_EQ(asserts.texts().size(), c.report ? 1u : 0u) << n;
    if (c.report) {
      EXPECT_EQ(asserts.count(std::string(c.report) + path + "\"."), 1) << n;
    }
    auto* selector = dynamic_cast<scene::ILodSelector*>(built.get());
    // The cast gives null here as well, so this case has to leave the loop body before the
    // assertion on the selector.
    if (c.kind > 1) {
      EXPECT_FALSE(built) << n;
      continue;
    }
    ASSERT_NE(selector, nullptr) << n;
    // Holds in the reported cases too: with 3 levels declared the selector still has 4, one more
    // than its three thresholds. A failed check is therefore reported without stopping the
    // selector from being built.
    EXPECT_EQ(selector->getLodCount(), 4u) << n;
    EXPECT_EQ(selector->getType(), c.kind == 0 ? scene::CRangeLodSelector::TYPE : scene::CProjectedAreaLodSelector::TYPE);
    EXPECT_EQ(selector->getThresholds(), (std::vector<f32>{10, 20, 30})) << n;
  }
}

}  // namespace
}  // namespace orvane::test
