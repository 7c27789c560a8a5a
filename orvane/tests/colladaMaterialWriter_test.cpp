// The COLLADA FX material writer: the document of one material with a
// sampler and a colour on a GL ES 2 driver, the edge cases of effects,
// materials, images and numbers, and the render states of passes.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "assertCapture.h"
#include "logCapture.h"
#include "materialRendererTestSupport.h"
#include "tableRendererSupport.h"
#include "orvane/io/colladaMaterialWriter.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CNullTexture.h"
#include "testSupport.h"
#include "typedNullDriver.h"

namespace {

using namespace orvane;
using namespace orvane::video;
using orvane::video::test::CTypedNullDriver;
using orvane::video::test::defineRenderer;
using orvane::video::test::SParameterSpec;

// The null driver reporting the OpenGL driver's type, which selects "profile_GLES2".
class CGLES2Driver : public CNullDriver {
 public:
  CGLES2Driver() : CNullDriver(nullptr) {}
  // 32 is 0x20, the bit that the profile table test at the end of this document expects to give
  // "profile_GLES2". Every path through "profile_GLES2" in the fixture tests depends on it.
  u32 getDriverType() const override { return 32; }
};

// Binary mode keeps line endings as they are on disk, so the golden text is compared byte for
// byte. A file that cannot be opened gives an empty string, and the caller's comparison then fails
// instead of the helper.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Shared state of the writer tests: one driver, one output path and one parsed document per test.
// A test builds renderers on a driver, allocates materials from them and calls write() for the raw
// text or parse() for the element tree. Each call overwrites the same file, so readFile(mPath)
// after parse() gives the text of the tree just parsed.
class ColladaMaterialWriter : public ::testing::Test {
 protected:
  // A renderer of one technique "T" of one pass whose vertex and fragment
  // programs come from the given sources.
  CMaterialRendererPtr renderer(IVideoDriver* on, const char* name, const std::vector<SParameterSpec>& parameters,
                                const char* vertex = "shaders/lit.vsh", const char* fragment = "shaders/lit.fsh") {
    CMaterialRendererPtr made = defineRenderer(on, name, nullptr, {{"T", 1, mNextShaderId}}, parameters);
    // Each renderer of a test gets its own shader id, 100, then 101 and so on. The cast is needed
    // because u16 plus int is computed as int.
    mNextShaderId = static_cast<u16>(mNextShaderId + 1);
    // An ASSERT macro cannot be used in a function that returns a value, so the failure is
    // recorded here and the null return keeps the lines below from dereferencing an empty pointer.
    EXPECT_TRUE(made);
    if (!made) return nullptr;
    IShader* shader = made->getPass(0, 0).Shader.get();
    // The three strings are the source file, the entry point and the compiler options. The file
    // ends up in an include element, the entry point in the shader's name element.
    shader->setProgramSource(ESS_VERTEX, {vertex, "main_vs", ""});
    shader->setProgramSource(ESS_FRAGMENT, {fragment, "main_fs", ""});
    return made;
  }
  // Gives a texture whose sampler settings differ from each other wherever they could be confused:
  // wrap 0 is clamp and wrap 1 is repeat, so swapping wrap_s and wrap_t in the writer would show
  // in the golden document.
  ITexturePtr texture(const char* name, const char* source) {
    STextureDesc desc;
    desc.HasMipmaps = 1;
    ITexturePtr made = new CNullTexture(name, nullptr, desc);
    made->setSource(source, 0, -1);
    made->setWrap(0, ETC_CLAMP_TO_EDGE);
    made->setWrap(1, ETC_REPEAT);
    made->setMinFilter(ETFT_LINEAR_MIPMAP_NEAREST);
    made->setMagFilter(ETFT_LINEAR);
    // The maximum LOD is written as mipmap_maxlevel and the bias as mipmap_bias, so 8.0 and 0.5
    // come out as "8" and "0.5".
    made->setMaxLOD(8.0f);
    made->setLODBias(0.5f);
    return made;
  }
  // Writes the materials; the document's text.
  std::string write(const std::vector<CMaterialPtr>& materials, std::vector<u16>* indices = nullptr) {
    // The writer takes the index list by reference, so a caller that does not want it still needs
    // a real vector to be filled. This one is dropped on return.
    std::vector<u16> local;
    // A failed write is recorded but does not stop the helper, which still reads whatever is at
    // the path. The failure case has a test of its own that calls the writer directly.
    EXPECT_TRUE(io::writeColladaMaterials(materials, mPath, indices ? *indices : local, false));
    return readFile(mPath);
  }
  // The document parsed back.
  TiXmlElement* parse(const std::vector<CMaterialPtr>& materials, std::vector<u16>* indices = nullptr) {
    // The returned text is ignored, since the tree is loaded from the file itself. This also
    // checks that what reached the disk is well-formed XML.
    write(materials, indices);
    EXPECT_TRUE(mDocument.LoadFile(mPath.c_str()));
    // The element belongs to mDocument and is null when loading failed, which is why callers
    // assert on it first. A second parse() in the same test reloads the document and invalidates
    // pointers from the first.
    return mDocument.RootElement();
  }
  // The first pass of the first effect's GL ES 2 profile.
  static const TiXmlElement* firstPass(const TiXmlElement* root) {
    // The chain has no null checks, so it may be used only when a GL ES 2 driver wrote the
    // document and the effect has at least one technique with a pass.
    return root->FirstChildElement("library_effects")
        ->FirstChildElement("effect")
        ->FirstChildElement("profile_GLES2")
        ->FirstChildElement("technique")
        ->FirstChildElement("pass");
  }
  // Counts direct children only, not deeper descendants. A null parent counts as zero, so a
  // missing library makes the expectation fail instead of crashing the test.
  static int countChildren(const TiXmlElement* parent, const char* name) {
    int n = 0;
    for (const TiXmlElement* e = parent ? parent->FirstChildElement(name) : nullptr; e;
         e = e->NextSiblingElement(name))
      ++n;
    return n;
  }

  // The two captures are declared before the driver, so they exist before it is created and are
  // destroyed after it.
  orvane::test::LogCapture mLog;
  orvane::test::AssertCapture mAsserts;
  lanthorn::test::ScopedTempDir mDir{"lanthorn-collada-fx"};
  // Built from mDir, so it must stay declared after it: members are initialised in declaration
  // order.
  std::string mPath = mDir.path().string() + "/materials.dae";
  CNullDriverPtr mDriver = new CGLES2Driver();
  TiXmlDocument mDocument;
  // Counts up from 100. Tests that pick shader ids by hand use 300 and 400 to 403, well away from
  // this range.
  u16 mNextShaderId = 100;
};

// Pins the whole document, so any change to element order, indentation or number format shows up
// here. The narrower tests below look only at the parts they are about.
TEST_F(ColladaMaterialWriter, OneMaterialWithASamplerAndAColourGivesTheGoldenDocument) {
  CMaterialRendererPtr r = renderer(mDriver.get(), "R",
                                    {{"S", ESPT_TEXTURE, ESPVT_SAMPLER_2D}, {"C", ESPT_DIFFUSE_COLOR, ESPVT_FLOAT_VECTOR_4}});
  // The renderer's value and the material's value differ on purpose: 0.25 must appear in the
  // effect's newparam, and 1, 0.5, 0 in the material's setparam. Equal values would hide a mix-up
  // of the two.
  const core::vector4df defaultColour(0.25f, 0.25f, 0.25f, 1.0f);
  ASSERT_TRUE(r->setParameter(r->getParameterID("C"), &defaultColour, 0, 1));
  CMaterialPtr m = CMaterial::allocate(r, "M");
  // The texture's name becomes the image id and the text of the surface's init_from, while the
  // image's own init_from keeps only the file name: "textures/stone.png" is written as
  // "stone.png".
  ASSERT_TRUE(m->setParameter(m->getParameterID("S"), 0, texture("stone", "textures/stone.png")));
  ASSERT_TRUE(m->setParameter(m->getParameterID("C"), 0, core::vector4df(1.0f, 0.5f, 0.0f, 1.0f)));
  // The group is written in the material's own extra, outside instance_effect, because it belongs
  // to the material and not to an effect parameter.
  m->setGroup(3);

  std::vector<u16> indices;
  const std::string text = write({m}, &indices);
  EXPECT_EQ(indices, std::vector<u16>{0});
  // Some rules to read from the text: a sampler refers to its surface by the generated name
  // "texture0". An include id is the path with its dot turned into an underscore plus technique
  // and pass, so "shaders/lit.vsh" in technique 0, pass 0 gives "shaders/lit_vshT0P0". The
  // bindings list C before S although the parameters were declared the other way round, and
  // stencil_test_enable is written twice in a pass.
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
            "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
            "    <asset>\n"
            "        <contributor>\n"
            "            <author>Orvane</author>\n"
            "        </contributor>\n"
            "    </asset>\n"
            "    <library_images>\n"
            "        <image id=\"stone\" name=\"stone\">\n"
            "            <init_from>stone.png</init_from>\n"
            "        </image>\n"
            "    </library_images>\n"
            "    <library_materials>\n"
            "        <material id=\"M\" name=\"M\">\n"
            "            <instance_effect url=\"#R\">\n"
            "                <setparam ref=\"texture0\">\n"
            "                    <surface>\n"
            "                        <init_from>stone</init_from>\n"
            "                    </surface>\n"
            "                </setparam>\n"
            "                <setparam ref=\"S\">\n"
            "                    <sampler2D>\n"
            "                        <source>texture0</source>\n"
            "                        <wrap_s>CLAMP_TO_EDGE</wrap_s>\n"
            "                        <wrap_t>REPEAT</wrap_t>\n"
            "                        <minfilter>LINEAR_MIPMAP_NEAREST</minfilter>\n"
            "                        <magfilter>LINEAR</magfilter>\n"
            "                        <mipmap_maxlevel>8</mipmap_maxlevel>\n"
            "                        <mipmap_bias>0.5</mipmap_bias>\n"
            "                    </sampler2D>\n"
            "                </setparam>\n"
            "                <setparam ref=\"C\">\n"
            "                    <float4>1.00000 0.500000 0.00000 1.00000 </float4>\n"
            "                </setparam>\n"
            "                <extra>\n"
            "                    <technique profile=\"Orvane\">\n"
            "                        <setparam ref=\"R-profile_GLES2/CurrentTechnique\">\n"
            "                            <string>T</string>\n"
            "                        </setparam>\n"
            "                    </technique>\n"
            "                </extra>\n"
            "            </instance_effect>\n"
            "            <extra>\n"
            "                <technique profile=\"Orvane\">\n"
            "                    <group>3</group>\n"
            "                </technique>\n"
            "            </extra>\n"
            "        </material>\n"
            "    </library_materials>\n"
            "    <library_effects>\n"
            "        <effect id=\"R\" name=\"R\">\n"
            "            <profile_GLES2>\n"
            "                <newparam sid=\"S\">\n"
            "                    <semantic>texture</semantic>\n"
            "                    <sampler2D>\n"
            "                        <source>texture0</source>\n"
            "                    </sampler2D>\n"
            "                </newparam>\n"
            "                <newparam sid=\"texture0\">\n"
            "                    <surface type=\"2D\" />\n"
            "                </newparam>\n"
            "                <newparam sid=\"C\">\n"
            "                    <semantic>diffusecolor</semantic>\n"
            "                    <float4>0.250000 0.250000 0.250000 1.00000 </float4>\n"
            "                </newparam>\n"
            "                <include sid=\"shaders/lit_vshT0P0\" url=\"shaders/lit.vsh\" />\n"
            "                <include sid=\"shaders/lit_fshT0P0\" url=\"shaders/lit.fsh\" />\n"
            "                <technique sid=\"T\">\n"
            "                    <pass sid=\"p0\">\n"
            "                        <shader stage=\"VERTEXPROGRAM\">\n"
            "                            <name source=\"shaders/lit_vshT0P0\">main_vs</name>\n"
            "                            <bind symbol=\"C\">\n"
            "                                <param ref=\"C\" />\n"
            "                            </bind>\n"
            "                            <bind symbol=\"S\">\n"
            "                                <param ref=\"S\" />\n"
            "                            </bind>\n"
            "                        </shader>\n"
            "                        <shader stage=\"FRAGMENTPROGRAM\">\n"
            "                            <name source=\"shaders/lit_fshT0P0\">main_fs</name>\n"
            "                        </shader>\n"
            "                        <blend_enable value=\"false\" />\n"
            "                        <blend_func_separate>\n"
            "                            <src_rgb value=\"ONE\" />\n"
            "                            <dest_rgb value=\"ZERO\" />\n"
            "                            <src_alpha value=\"ONE\" />\n"
            "                            <dest_alpha value=\"ZERO\" />\n"
            "                        </blend_func_separate>\n"
            "                        <blend_equation_separate>\n"
            "                            <rgb value=\"FUNC_ADD\" />\n"
            "                            <alpha value=\"FUNC_ADD\" />\n"
            "                        </blend_equation_separate>\n"
            "                        <cull_face_enable value=\"false\" />\n"
            "                        <depth_test_enable value=\"true\" />\n"
            "                        <depth_func value=\"LEQUAL\" />\n"
            "                        <stencil_test_enable value=\"false\" />\n"
            "                        <color_mask value=\"1 1 1 1\" />\n"
            "                        <polygon_offset_fill_enable value=\"false\" />\n"
            "                        <polygon_offset_line_enable value=\"false\" />\n"
            "                        <polygon_offset_point_enable value=\"false\" />\n"
            "                        <alpha_test_enable value=\"false\" />\n"
            "                        <depth_mask value=\"true\" />\n"
            "                        <dither_enable value=\"true\" />\n"
            "                        <sample_alpha_to_coverage_enable value=\"false\" />\n"
            "                        <sample_coverage_enable value=\"false\" />\n"
            "                        <stencil_test_enable value=\"false\" />\n"
            "                    </pass>\n"
            "                </technique>\n"
            "            </profile_GLES2>\n"
            "        </effect>\n"
            "    </library_effects>\n"
            "</COLLADA>\n");
  // A supported driver and known parameter types must get through the writer without raising an
  // assertion.
  EXPECT_TRUE(mAsserts.empty());
}

// Three materials on two renderers, two of the materials sharing the name "A", must give two
// material elements and two effects.
TEST_F(ColladaMaterialWriter, MaterialsOncePerNameAndEffectsOncePerRendererWithItsDefaults) {
  CMaterialRendererPtr r = renderer(mDriver.get(), "R", {{"x", ESPT_CONSTANT, ESPVT_FLOAT}});
  CMaterialRendererPtr q = renderer(mDriver.get(), "Q", {{"x", ESPT_CONSTANT, ESPVT_FLOAT}});
  const f32 defaultX = 2.0f;
  // Each renderer here has a single parameter, so its id is 0 and no lookup by name is needed.
  ASSERT_TRUE(r->setParameter(0, &defaultX, 0, 1));
  CMaterialPtr a = CMaterial::allocate(r, "A");
  a->setParameter(0, 0, 0.5f);
  // B never sets x, so it keeps its renderer's value. The last two expectations of this test rely
  // on that.
  CMaterialPtr b = CMaterial::allocate(q, "B");
  CMaterialPtr sameName = CMaterial::allocate(r, "A");
  // The value 7 must not reach the document. It differs from A's 0.5 so that the test can tell
  // which of the two materials was written.
  sameName->setParameter(0, 0, 7.0f);

  std::vector<u16> indices;
  TiXmlElement* root = parse({a, b, sameName}, &indices);
  ASSERT_TRUE(root);
  // There is one index per input material, pointing into the written list. The third input maps to
  // 0 because its name was already written as the first element.
  EXPECT_EQ(indices, (std::vector<u16>{0, 1, 0}));
  TiXmlElement* materials = root->FirstChildElement("library_materials");
  ASSERT_EQ(countChildren(materials, "material"), 2);
  // The first material of a name is the one written.
  const TiXmlElement* first = materials->FirstChildElement("material");
  EXPECT_STREQ(first->Attribute("name"), "A");
  // A single float is written without padding, "0.5", unlike the components of a float4, which
  // appear as "0.500000".
  EXPECT_STREQ(first->FirstChildElement("instance_effect")->FirstChildElement("setparam")->FirstChildElement("float")->GetText(),
               "0.5");
  // One effect per renderer, with the renderer's values.
  TiXmlElement* effects = root->FirstChildElement("library_effects");
  ASSERT_EQ(countChildren(effects, "effect"), 2);
  const TiXmlElement* newParam =
      effects->FirstChildElement("effect")->FirstChildElement("profile_GLES2")->FirstChildElement("newparam");
  // The effect holds 2, the value set on the renderer, and not the 0.5 that material A sets for
  // itself.
  EXPECT_STREQ(newParam->FirstChildElement("float")->GetText(), "2");
  // A material with only default values holds the extra alone.
  const TiXmlElement* second = first->NextSiblingElement("material")->FirstChildElement("instance_effect");
  EXPECT_EQ(second->FirstChildElement("setparam"), nullptr);
  EXPECT_NE(second->FirstChildElement("extra"), nullptr);
}

// With no profile name for the driver, the document is still written and still parses, but nothing
// that depends on a profile appears in it.
TEST_F(ColladaMaterialWriter, DriverWithoutProfileAssertsAndLeavesEffectsEmpty) {
  CNullDriverPtr plain = new CNullDriver(nullptr);
  CMaterialRendererPtr r = renderer(plain.get(), "R", {{"x", ESPT_CONSTANT, ESPVT_FLOAT}});
  CMaterialPtr m = CMaterial::allocate(r, "M");
  // Sets a value so that the material has something a setparam could carry. Its absence below then
  // comes from the missing profile and not from an untouched material.
  m->setParameter(0, 0, 3.0f);
  TiXmlElement* root = parse({m});
  ASSERT_TRUE(root);
  // At least one report is required and the exact number is left open, so the test does not depend
  // on how often the writer asks for the profile.
  EXPECT_GE(mAsserts.count("unsupported driver type: NullDriver"), 1);
  const TiXmlElement* effect = root->FirstChildElement("library_effects")->FirstChildElement("effect");
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->FirstChildElement(), nullptr);
  const TiXmlElement* instance =
      root->FirstChildElement("library_materials")->FirstChildElement("material")->FirstChildElement("instance_effect");
  // Nothing to refer to: no setparam, and the extra's technique is empty.
  EXPECT_EQ(instance->FirstChildElement("setparam"), nullptr);
  // This technique would otherwise hold the CurrentTechnique setparam, whose reference contains
  // the profile name, as in "R-profile_GLES2/CurrentTechnique". Without a profile that reference
  // cannot be formed.
  EXPECT_EQ(instance->FirstChildElement("extra")->FirstChildElement("technique")->FirstChildElement(), nullptr);
}

TEST_F(ColladaMaterialWriter, EdgeCasesOfSamplersImagesIncludesAndNumbers) {
  // Both stages use the same source file, and S1 never receives a texture. Ids follow the
  // declaration order here: S0 is 0, S1 is 1, v3 is 2 and v4 is 3.
  CMaterialRendererPtr r = renderer(mDriver.get(), "R",
                                    {{"S0", ESPT_TEXTURE, ESPVT_SAMPLER_2D},
                                     {"S1", ESPT_TEXTURE, ESPVT_SAMPLER_CUBE},
                                     {"v3", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_3},
                                     {"v4", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4}},
                                    "shaders/one.glsl", "shaders/one.glsl");
  ITexturePtr stone = texture("stone", "textures/stone.png");
  CMaterialPtr a = CMaterial::allocate(r, "A");
  a->setParameter(0, 0, stone);
  a->setParameter(2, 0, core::vector3df(1.0f, 0.5f, 0.0f));
  a->setParameter(3, 0, core::vector4df(1.0f, 0.5f, 0.0f, 1.0f));
  CMaterialPtr b = CMaterial::allocate(r, "B");
  // The second material uses the same texture object as the first, which is what makes the count
  // of one image below meaningful.
  b->setParameter(0, 0, stone);

  TiXmlElement* root = parse({a, b});
  ASSERT_TRUE(root);
  // One image for one texture.
  EXPECT_EQ(countChildren(root->FirstChildElement("library_images"), "image"), 1);
  const TiXmlElement* profile =
      root->FirstChildElement("library_effects")->FirstChildElement("effect")->FirstChildElement("profile_GLES2");
  std::vector<std::string> sids;
  for (const TiXmlElement* p = profile->FirstChildElement("newparam"); p; p = p->NextSiblingElement("newparam"))
    sids.push_back(p->Attribute("sid"));
  // Each sampler is followed at once by its surface, and surfaces are numbered by sampler: S0 with
  // texture0, S1 with texture1. Plain parameters add no extra entry.
  EXPECT_EQ(sids, (std::vector<std::string>{"S0", "texture0", "S1", "texture1", "v3", "v4"}));
  // Null default textures: a typed surface without init_from, a sampler with only its source.
  for (const TiXmlElement* p = profile->FirstChildElement("newparam"); p; p = p->NextSiblingElement("newparam")) {
    // Only the generated surface parameters have this child. The samplers and the vectors pass
    // through the loop unchecked.
    if (const TiXmlElement* surface = p->FirstChildElement("surface")) {
      EXPECT_EQ(surface->FirstChildElement("init_from"), nullptr);
      EXPECT_NE(surface->Attribute("type"), nullptr);
    }
  }
  // Two steps from the first newparam, past S0 and texture0, lead to S1, the cube sampler.
  const TiXmlElement* cube = profile->FirstChildElement("newparam")->NextSiblingElement("newparam")->NextSiblingElement(
      "newparam");
  ASSERT_TRUE(cube->FirstChildElement("samplerCUBE"));
  // The first child must have no sibling. Wrap modes, filters and mipmap settings are read from a
  // texture, so they are absent when there is none.
  EXPECT_EQ(cube->FirstChildElement("samplerCUBE")->FirstChildElement()->NextSiblingElement(), nullptr);
  // One source file: one include for the pass.
  EXPECT_EQ(countChildren(profile, "include"), 1);
  // Numbers, each followed by a space (the parser would drop the last one).
  const std::string text = readFile(mPath);
  // The same numbers are formatted differently by vector size: four components are padded to six
  // significant digits, three are written in their shortest form.
  EXPECT_NE(text.find("<float4>1.00000 0.500000 0.00000 1.00000 </float4>"), std::string::npos);
  EXPECT_NE(text.find("<float3>1 0.5 0 </float3>"), std::string::npos);
}

TEST_F(ColladaMaterialWriter, CompilerOptionsAreCdataAndTextureDerivedBindingsAreLeftOut) {
  CMaterialRendererPtr r = renderer(mDriver.get(), "R",
                                    {{"S", ESPT_TEXTURE, ESPVT_SAMPLER_2D}, {"size", ESPT_TEXTURE_SIZE, ESPVT_FLOAT_VECTOR_2}});
  // Replaces the vertex source that renderer() set, this time with options. The fragment program
  // keeps its default source.
  r->getPass(0, 0).Shader->setProgramSource(ESS_VERTEX, {"a.vsh", "vs", "-DFOG=1"});
  TiXmlElement* root = parse({CMaterial::allocate(r, "M")});
  ASSERT_TRUE(root);
  // The vertex program is written before the fragment program, so the first shader element is the
  // one with the options and the bindings.
  const TiXmlElement* shader = firstPass(root)->FirstChildElement("shader");
  ASSERT_TRUE(shader);
  EXPECT_STREQ(shader->FirstChildElement("compiler_options")->GetText(), "-DFOG=1");
  // The parsed text is the same for CDATA and for ordinary text, so the raw file has to be
  // searched to see which of the two was written.
  EXPECT_NE(readFile(mPath).find("<![CDATA[-DFOG=1]]>"), std::string::npos);
  std::vector<std::string> symbols;
  for (const TiXmlElement* b = shader->FirstChildElement("bind"); b; b = b->NextSiblingElement("bind"))
    symbols.push_back(b->Attribute("symbol"));
  // The parameter "size" is of a type derived from a texture, so it gets no bind element although
  // the renderer declares it.
  EXPECT_EQ(symbols, std::vector<std::string>{"S"});
}

TEST_F(ColladaMaterialWriter, FailedSaveIsReported) {
  CMaterialRendererPtr r = renderer(mDriver.get(), "R", {{"x", ESPT_CONSTANT, ESPVT_FLOAT}});
  std::vector<u16> indices;
  // The parent folders do not exist inside the temporary directory and the writer does not create
  // them, so the save must fail.
  const std::string path = mDir.path().string() + "/missing/folder/materials.dae";
  EXPECT_FALSE(io::writeColladaMaterials({CMaterial::allocate(r, "M")}, path, indices, false));
  // Exactly one error must be logged and it must carry the path, so a failed save can be traced to
  // its file.
  EXPECT_EQ(mLog.count("cannot save the COLLADA material document", path, ELL_ERROR), 1);
}

// The render states of one pass with the given state, shader alpha test and
// driver colour mask: the pass element's children as "name=value" lines
// (children of compound elements indented by two spaces).
class PassRenderStates : public ColladaMaterialWriter {
 protected:
  std::vector<std::string> states(const SRenderState& state, bool alphaTest = false, u8 colorMask = 0xF) {
    // The colour mask is read from the driver and not from the pass state, so it must be set
    // before the document is written. 0xF enables all four channels and is written as "1 1 1 1",
    // and 0 gives "0 0 0 0".
    mDriver->setColorMask(colorMask);
    CMaterialRendererPtr r = renderer(mDriver.get(), "R", {});
    r->getPass(0, 0).setRenderState(state);
    if (alphaTest) {
      IShader* shader = r->getPass(0, 0).Shader.get();
      // The old comparison function is cleared before the new one is put in, since OR-ing over it
      // would mix the two codes. ECF_GREATER goes in unshifted because the function field occupies
      // the lowest bits of the flags.
      shader->setFlags(static_cast<u16>((shader->getFlags() & ~IShader::FLAG_ALPHA_FUNC_MASK) |
                                        IShader::FLAG_HAS_ALPHA_TEST | ECF_GREATER));
    }
    TiXmlElement* root = parse({CMaterial::allocate(r, "M")});
    std::vector<std::string> lines;
    const TiXmlElement* pass = firstPass(root);
    for (const TiXmlElement* e = pass->FirstChildElement(); e; e = e->NextSiblingElement()) {
      // The shader elements come from the programs, not from the render state, and would only
      // repeat what other tests check.
      if (std::string(e->Value()) == "shader") continue;
      // Compound elements such as blend_func_separate have no value attribute, so they give a bare
      // name followed by one indented line per child.
      lines.push_back(std::string(e->Value()) + (e->Attribute("value") ? std::string("=") + e->Attribute("value") : ""));
      for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        lines.push_back(std::string("  ") + c->Value() + "=" + (c->Attribute("value") ? c->Attribute("value") : ""));
    }
    return lines;
  }
};

// With a test switched off, its details are left out: no cull_face, depth_func, stencil_func,
// stencil_op, polygon_offset or alpha_func. The blend functions and equations are the exception
// and are written even while blending is disabled.
TEST_F(PassRenderStates, DisabledTestsWriteOnlyTheirSwitches) {
  SRenderState state;
  state.DepthTestEnable = 0;
  state.CullFaceEnable = 0;
  state.StencilTestEnable = 0;
  const std::vector<std::string> lines = states(state, false, 0);
  const std::vector<std::string> expected = {
      "blend_enable=false",
      "blend_func_separate", "  src_rgb=ONE", "  dest_rgb=ZERO", "  src_alpha=ONE", "  dest_alpha=ZERO",
      "blend_equation_separate", "  rgb=FUNC_ADD", "  alpha=FUNC_ADD",
      "cull_face_enable=false",
      "depth_test_enable=false",
      "stencil_test_enable=false",
      "color_mask=0 0 0 0",
      "polygon_offset_fill_enable=false", "polygon_offset_line_enable=false", "polygon_offset_point_enable=false",
      "alpha_test_enable=false",
      "depth_mask=true", "dither_enable=true", "sample_alpha_to_coverage_enable=false",
      "sample_coverage_enable=false", "stencil_test_enable=false"};
  EXPECT_EQ(lines, expected);
}

TEST_F(PassRenderStates, EnabledTestsWriteTheirFunctionsAndNames) {
  SRenderState state;
  state.BlendEnable = 1;
  // 10 and 13 are codes without a name of their own and fall back to ZERO, while 14 and 9 are
  // named SRC_ALPHA_SATURATE and ONE_MINUS_DST_ALPHA. Four different codes also show that colour
  // and alpha, source and destination, are not swapped.
  state.BlendFactorSrcRGB = 10;
  state.BlendFactorDestRGB = 13;
  state.BlendFactorSrcAlpha = 14;
  state.BlendFactorDestAlpha = 9;
  state.BlendEquationRGB = 3;
  state.BlendEquationAlpha = 4;
  state.CullFaceEnable = 1;
  state.CullFace = 3;
  state.DepthFunc = ECF_GREATER;
  state.StencilTestEnable = 1;
  state.StencilFunc = ECF_EQUAL;
  state.StencilFuncMask = 255;
  state.StencilFuncRef = 1;
  // Three different operations are used so that a swap of fail, zfail and zpass would show: 2 is
  // REPLACE, 6 is DECR_WRAP and 7 is INVERT.
  state.StencilOpFail = 2;
  state.StencilOpZFail = 6;
  state.StencilOpZPass = 7;
  // One of the three offset switches is enough for the polygon_offset element to be written. It
  // holds the factor first and then the units: "1.5 2".
  state.PolygonOffsetLineEnable = 1;
  state.PolygonOffsetFactor = 1.5f;
  state.PolygonOffsetUnits = 2.0f;
  // The reference value comes from the pass state, but the alpha test's switch and function come
  // from the shader's flags. That is why states() is called with its second argument true.
  state.AlphaRef = 0.5f;
  const std::vector<std::string> lines = states(state, true);
  const std::vector<std::string> expected = {
      "blend_enable=true",
      "blend_func_separate", "  src_rgb=ZERO", "  dest_rgb=ZERO", "  src_alpha=SRC_ALPHA_SATURATE",
      "  dest_alpha=ONE_MINUS_DST_ALPHA",
      "blend_equation_separate", "  rgb=MIN", "  alpha=MAX",
      "cull_face_enable=true", "cull_face=FRONT",
      "depth_test_enable=true", "depth_func=GREATER",
      "stencil_test_enable=true",
      "stencil_mask=255",
      "stencil_op", "  fail=REPLACE", "  zfail=DECR_WRAP", "  zpass=INVERT",
      "stencil_func", "  func=EQUAL", "  mask=255", "  ref=1",
      "color_mask=1 1 1 1",
      "polygon_offset_fill_enable=false", "polygon_offset_line_enable=true", "polygon_offset_point_enable=false",
      "polygon_offset=1.5 2",
      "alpha_test_enable=true",
      "alpha_func", "  func=GREATER", "  value=0.500000",
      "depth_mask=true", "dither_enable=true", "sample_alpha_to_coverage_enable=false",
      "sample_coverage_enable=false", "stencil_test_enable=true"};
  EXPECT_EQ(lines, expected);
}

// The type is a set of bits, and the lowest group that matches wins. 0x209 contains 0x200, 0x008
// and 0x001, which stand for HLSL, GLES2 and GLES, and the result is "profile_GLES". 0x100 and 0
// match no group and give null.
TEST(ColladaNameTables, ProfilesFollowTheDriverTypeBitsInOrder) {
  const struct {
    u32 type;
    const char* profile;
  } cases[] = {{0x001, "profile_GLES"}, {0x004, "profile_GLES"}, {0x008, "profile_GLES2"}, {0x020, "profile_GLES2"},
               {0x040, "profile_CG"},   {0x080, "profile_CG"},   {0x200, "profile_HLSL"},  {0x209, "profile_GLES"},
               {0x100, nullptr},        {0x000, nullptr}};
  for (const auto& c : cases) {
    CNullDriverPtr driver = new CTypedNullDriver(c.type);
    const char* profile = io::getShaderProfileName(driver.get());
    // EXPECT_STREQ accepts two null pointers as equal and treats null as different from any
    // string, so the last two cases need no branch of their own.
    EXPECT_STREQ(profile, c.profile) << c.type;
  }
}

// Unlike the GL ES 2 profile, which is a direct child of the effect, the HLSL profile must appear
// only below an extra element.
TEST_F(ColladaMaterialWriter, HlslProfileIsWrappedInAnExtra) {
  CNullDriverPtr hlsl = new CTypedNullDriver(0x200);
  CMaterialRendererPtr r = renderer(hlsl.get(), "R", {{"x", ESPT_CONSTANT, ESPVT_FLOAT}});
  TiXmlElement* root = parse({CMaterial::allocate(r, "M")});
  ASSERT_TRUE(root);
  const TiXmlElement* effect = root->FirstChildElement("library_effects")->FirstChildElement("effect");
  ASSERT_TRUE(effect->FirstChildElement("extra"));
  EXPECT_NE(effect->FirstChildElement("extra")->FirstChildElement("profile_HLSL"), nullptr);
  EXPECT_EQ(effect->FirstChildElement("profile_HLSL"), nullptr);
}

TEST_F(ColladaMaterialWriter, GlobalBindingsNameTheDriversParameter) {
  CMaterialRendererPtr r =
      defineRenderer(mDriver.get(), "G", nullptr, {{"T", 1, 300}}, {{"x", ESPT_CONSTANT, ESPVT_FLOAT}}, true);
  ASSERT_TRUE(r);
  TiXmlElement* root = parse({CMaterial::allocate(r, "M")});
  ASSERT_TRUE(root);
  const TiXmlElement* shader = firstPass(root)->FirstChildElement("shader");
  std::vector<std::string> binds;
  for (const TiXmlElement* b = shader->FirstChildElement("bind"); b; b = b->NextSiblingElement("bind")) {
    const TiXmlElement* param = b->FirstChildElement("param");
    // A binding reads as "symbol->parameter", with ":type" added only when the param element has
    // that attribute. A global is therefore told from the renderer's own parameter by its
    // ":Global" ending.
    binds.push_back(std::string(b->Attribute("symbol")) + "->" + param->Attribute("ref") +
                    (param->Attribute("type") ? std::string(":") + param->Attribute("type") : ""));
  }
  EXPECT_EQ(binds, (std::vector<std::string>{"x->x", "sunDirection->sun:Global"}));
}

// Effects are matched by name, so the first renderer met decides what effect "R" declares. A
// setparam for the second renderer's material is written only if that effect has a parameter of
// the same name.
TEST_F(ColladaMaterialWriter, RenderersSharingANameWriteOneEffectAndSkipWhatItLacks) {
  // Two drivers, each with a renderer "R": the second has parameters the
  // first's effect does not declare.
  CNullDriverPtr other = new CGLES2Driver();
  CMaterialRendererPtr small = renderer(mDriver.get(), "R", {{"x", ESPT_CONSTANT, ESPVT_FLOAT}});
  CMaterialRendererPtr large = renderer(other.get(), "R",
                                        {{"x", ESPT_CONSTANT, ESPVT_FLOAT},
                                         {"y", ESPT_CONSTANT, ESPVT_FLOAT},
                                         {"S", ESPT_TEXTURE, ESPVT_SAMPLER_2D}});
  CMaterialPtr a = CMaterial::allocate(small, "A");
  CMaterialPtr b = CMaterial::allocate(large, "B");
  // All three parameters are set, so the missing references below can only come from the effect
  // not declaring them.
  b->setParameter(0, 0, 1.0f);
  b->setParameter(1, 0, 2.0f);
  b->setParameter(2, 0, texture("stone", "stone.png"));
  std::vector<u16> indices;
  // The order matters: material A comes first, so the effect is written from the small renderer,
  // which has x alone.
  TiXmlElement* root = parse({a, b}, &indices);
  ASSERT_TRUE(root);
  EXPECT_EQ(indices, (std::vector<u16>{0, 1}));
  EXPECT_EQ(countChildren(root->FirstChildElement("library_effects"), "effect"), 1);
  const TiXmlElement* instance = root->FirstChildElement("library_materials")
                                     ->FirstChildElement("material")
                                     ->NextSiblingElement("material")
                                     ->FirstChildElement("instance_effect");
  std::vector<std::string> refs;
  for (const TiXmlElement* s = instance->FirstChildElement("setparam"); s; s = s->NextSiblingElement("setparam"))
    refs.push_back(s->Attribute("ref"));
  // y and S are skipped, and so is the "texture0" surface that would go with S. The material
  // itself is still written, with the one value that the effect can take.
  EXPECT_EQ(refs, std::vector<std::string>{"x"});
}

TEST_F(ColladaMaterialWriter, TechniqueModifiersAreNamedInAnExtraAfterTheIncludes) {
  orvane::video::test::CExplicitFactory factory({"shadow", "fog"});
  // Four techniques go with the two modifiers, 2 x 2. The count of modifiers is asserted below
  // before the document is examined.
  std::vector<orvane::video::test::STableTechnique> techniques(4);
  for (u32 t = 0; t < 4; ++t)
    techniques[t] = {"t" + std::to_string(t), {{orvane::video::test::makeTableShader(static_cast<u16>(400 + t), "s")}}};
  CMaterialRendererPtr r = orvane::video::test::makeTableRenderer(mDriver.get(), "M", techniques, {}, &factory);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->getTechniqueModifierCount(), 2);
  TiXmlElement* root = parse({CMaterial::allocate(r, "M")});
  ASSERT_TRUE(root);
  const TiXmlElement* profile =
      root->FirstChildElement("library_effects")->FirstChildElement("effect")->FirstChildElement("profile_GLES2");
  std::vector<std::string> children;
  // Neighbouring elements of the same name are collapsed into one entry, so the result shows the
  // order of the groups and not the number of includes or techniques.
  for (const TiXmlElement* e = profile->FirstChildElement(); e; e = e->NextSiblingElement())
    if (children.empty() || children.back() != e->Value()) children.push_back(e->Value());
  EXPECT_EQ(children, (std::vector<std::string>{"include", "extra", "technique"}));
  // Each name is preceded by a space, which leaves one at the start of the list. The raw text is
  // searched because the parser may trim that space.
  EXPECT_NE(readFile(mPath).find("<Name_array count=\"2\"> shadow fog</Name_array>"), std::string::npos) << readFile(mPath);
}

// The name functions return a usable name for an unknown code and never null in these cases. Codes
// that have a name of their own, such as 8 for "specularcolor" and 21 for "float4", are checked
// beside the fallbacks.
TEST(ColladaNameTables, CodesOutsideTheTablesTakeTheDefaults) {
  EXPECT_STREQ(io::getColladaSemanticName(11), "constant");
  EXPECT_STREQ(io::getColladaSemanticName(8), "specularcolor");
  EXPECT_STREQ(io::getColladaParameterTypeName(99), "int");
  EXPECT_STREQ(io::getColladaParameterTypeName(21), "float4");
  EXPECT_STREQ(io::getColladaFilterName(6), "NEAREST");
  EXPECT_STREQ(io::getColladaWrapName(5), "REPEAT");
  EXPECT_STREQ(io::getColladaCompareFuncName(8), "ALWAYS");
  // 14 is left out of the list because it has a name of its own, SRC_ALPHA_SATURATE, as the render
  // state test above shows.
  for (u32 factor : {10u, 11u, 12u, 13u, 15u}) EXPECT_STREQ(io::getColladaBlendFactorName(factor), "ZERO");
  // 8 is one past INVERT, which has code 7 in the render state test, and falls back to KEEP.
  EXPECT_STREQ(io::getColladaStencilOpName(8), "KEEP");
}

}  // namespace
