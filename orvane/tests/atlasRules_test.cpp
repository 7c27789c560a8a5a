// The default atlas rules: texture slots per pass with their scale and
// offset parameters, the verdict from material parameters or from the mesh's
// texture coordinates, and the callback's veto.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "atlasTestSupport.h"
#include "logCapture.h"
#include "orvane/scene/CDefaultAtlasRules.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/IBuffer.h"

namespace orvane::scene {
namespace {

using video::CMaterialPtr;
using video::ITexturePtr;
using U = atlas_test::SAtlasUniform;

constexpr u16 TC0 = video::EVA_TEXCOORD0;
// The fourth field is the group, here 0 as in DIFFUSE_SCALE_OFFSET; sharing it is what pairs the
// texture with its scale and offset.
const U DIFFUSE{"DiffuseMap", video::ESPT_TEXTURE, video::ESPVT_SAMPLER_2D, 0, TC0};
const U DIFFUSE_SCALE_OFFSET{"DiffuseScaleOffset", video::ESPT_TEXCOORD_SCALE_OFFSET, video::ESPVT_FLOAT_VECTOR_4, 0};

class CVeto : public ITextureAtlasCallback {
 public:
  // Logs the flag before deciding, so vetoed textures are recorded too. A null texture is refused
  // as well.
  bool isAtlassable(const ITexturePtr& texture, bool useMeshTexCoords) override {
    Asked.push_back(useMeshTexCoords);
    return texture && texture->getName() != "vetoed";
  }
  std::vector<bool> Asked;
};

// `asserts` is declared before `driver`, so assertions raised while the driver is created are
// captured too. TearDown then fails any test that left a report, quoting the first one.
class AtlasRules : public ::testing::Test {
 protected:
  AtlasRules() : driver(new video::CNullDriver(nullptr)) {}
  void TearDown() override { EXPECT_TRUE(asserts.empty()) << (asserts.empty() ? "" : asserts.reports()[0]); }

  // Each inner vector describes one pass. `next` gives every renderer its own name and number (r0
  // with 900, r1 with 910), so one test can build several materials on the same driver. A null
  // `textureName` leaves DiffuseMap unset.
  CMaterialPtr material(const std::vector<std::vector<U>>& passes, const char* textureName = "stone") {
    const std::string name = "r" + std::to_string(next);
    const video::CMaterialRendererPtr renderer =
        atlas_test::defineAtlasRenderer(driver.get(), name.c_str(), passes, u16(900 + 10 * next));
    ++next;
    EXPECT_NE(nullptr, renderer);
    if (!renderer) return nullptr;
    const CMaterialPtr m = video::CMaterial::allocate(renderer, "m");
    if (textureName)
      m->setParameter(renderer->getParameterID("DiffuseMap"), 0,
                      atlas_test::makeTexture(driver.get(), textureName, 64, 64));
    return m;
  }
  // Streams of positions and one set of two-float coordinates, from a
  // buffer of `bufferFloats` floats.
  video::CVertexStreamsPtr streams(const std::vector<f32>& uv, u32 bufferFloats = 0) {
    // The description holds a raw pointer into this member, so the floats stay in place after the
    // function returns; the next call to streams() overwrites them.
    data = uv;
    // Pads with zeros when `bufferFloats` is larger and never cuts coordinates off.
    data.resize(std::max<size_t>(bufferFloats, uv.size()));
    video::SBufferDescription description;
    description.Size = static_cast<u32>(data.size() * sizeof(f32));
    description.ClientData = data.data();
    video::IBufferPtr buffer;
    driver->createBuffer(buffer, description);
    const video::CVertexStreamsPtr s = video::CVertexStreams::createFromMask((1u << video::EVA_POSITION) | (1u << TC0));
    s->setStream(s->getStreamIndex(TC0), video::SVertexStream{buffer, 0, video::EVAVT_FLOAT, 2, 0, 8});
    // Counted from `uv`, not from the padded buffer: {0, 0, 2, 2} gives 2 vertices of 8 bytes
    // each.
    s->setVertexCount(static_cast<u32>(uv.size() / 2));
    return s;
  }
  std::vector<SAtlasInfo> collect(CDefaultAtlasRules& rules, const CMaterialPtr& m, const video::CVertexStreamsPtr& s) {
    std::vector<SAtlasInfo> out;
    rules.collectAtlasInfos(m, nullptr, s, out);
    return out;
  }

  orvane::test::AssertCapture asserts;
  orvane::test::LogCapture log;
  video::CNullDriverPtr driver;
  std::vector<f32> data;
  int next = 0;
};

// The rules are built with false, so coordinates have no say: those reaching 2 still pass thanks
// to the scale and offset, while the plain material fails although its coordinates stay within 0
// to 1.
TEST_F(AtlasRules, ATextureWithScaleAndOffsetOfItsGroupIsOneAtlassableSlot) {
  const CMaterialPtr m = material({{DIFFUSE, DIFFUSE_SCALE_OFFSET}});
  CDefaultAtlasRules rules(false);
  const std::vector<SAtlasInfo> slots = collect(rules, m, streams({0, 0, 2, 2}));
  ASSERT_EQ(1u, slots.size());
  const video::CMaterialRenderer& r = *m->getMaterialRenderer();
  EXPECT_EQ(r.getParameterID("DiffuseMap"), slots[0].TextureParameter);
  EXPECT_EQ(r.getParameterID("DiffuseScaleOffset"), slots[0].ScaleParameter);
  // One four-float parameter serves as both scale and offset, hence the same ID twice.
  EXPECT_EQ(r.getParameterID("DiffuseScaleOffset"), slots[0].OffsetParameter);
  EXPECT_EQ(s32(TC0), slots[0].TexCoordAttribute);
  EXPECT_EQ(m, slots[0].Material);
  EXPECT_EQ(0, slots[0].Technique);
  EXPECT_EQ(0, slots[0].Pass);
  EXPECT_TRUE(slots[0].Atlassable) << "the material moves the coordinates itself";

  const CMaterialPtr plain = material({{DIFFUSE}});
  const std::vector<SAtlasInfo> without = collect(rules, plain, streams({0, 0, 1, 1}));
  ASSERT_EQ(1u, without.size());
  EXPECT_FALSE(without[0].Atlassable) << "no scale and offset, mesh coordinates not trusted";
}

TEST_F(AtlasRules, MeshCoordinatesDecideWhenTrusted) {
  struct Case {
    const char* name;
    std::vector<f32> uv;
    bool quantized;
    bool atlassable;
  };
  // The accepted range is -0.01 to 1.01 with both ends included. It applies after quantization is
  // undone: 0.5 times scale 2 gives 1.0 and passes, 0.6 times 2 gives 1.2 and fails.
  const Case cases[] = {
      {"0 to 2: a tiled floor", {0, 0, 2, 0, 2, 2}, false, false},
      {"exactly -0.01 and 1.01", {-0.01f, 1.01f, 1.01f, -0.01f}, false, true},
      {"just past 1.01", {0, 0, 1.0101f, 0}, false, false},
      {"scale (2, 2) on coordinates up to 0.5", {0, 0, 0.5f, 0.5f}, true, true},
      {"scale (2, 2) on 0.6", {0, 0, 0.6f, 0.5f}, true, false},
  };
  // With scale and offset parameters too: the mesh still decides.
  const CMaterialPtr m = material({{DIFFUSE, DIFFUSE_SCALE_OFFSET}});
  CDefaultAtlasRules rules(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh streams for each case keep the quantization set for one from reaching the next; the
    // material and rules are reused.
    const video::CVertexStreamsPtr s = streams(c.uv);
    if (c.quantized) s->setTexCoordQuantization(0, core::vector3df(2, 2, 0), core::vector3df(0, 0, 0));
    const std::vector<SAtlasInfo> slots = collect(rules, m, s);
    ASSERT_EQ(1u, slots.size());
    EXPECT_EQ(c.atlassable, slots[0].Atlassable);
  }
}

TEST_F(AtlasRules, CoordinatesPastTheBufferAreNeverReadAndNotTrusted) {
  const CMaterialPtr m = material({{DIFFUSE}});
  CDefaultAtlasRules rules(true);
  const video::CVertexStreamsPtr s = streams({0, 0, 0.5f, 0.5f});
  // The buffer holds 2 vertices in 16 bytes, while 1000 would need 8000. The coordinates present
  // lie within 0 to 0.5, so only the shortfall can make the verdict false.
  s->setVertexCount(1000);
  const std::vector<SAtlasInfo> slots = collect(rules, m, s);
  ASSERT_EQ(1u, slots.size());
  EXPECT_FALSE(slots[0].Atlassable);
}

// Both slots carry the same texture parameter, so only Pass tells them apart. The verdict is made
// per pass: the first pass's scale and offset do not help the second.
TEST_F(AtlasRules, OneParameterBoundInTwoPassesGivesASlotPerPass) {
  const CMaterialPtr m = material({{DIFFUSE, DIFFUSE_SCALE_OFFSET}, {DIFFUSE}});
  CDefaultAtlasRules rules(false);
  const std::vector<SAtlasInfo> slots = collect(rules, m, streams({0, 0}));
  ASSERT_EQ(2u, slots.size());
  EXPECT_EQ(0, slots[0].Pass);
  EXPECT_EQ(1, slots[1].Pass);
  EXPECT_EQ(slots[0].TextureParameter, slots[1].TextureParameter);
  EXPECT_TRUE(slots[0].Atlassable);
  EXPECT_FALSE(slots[1].Atlassable) << "the second pass has no scale and offset";
}

TEST_F(AtlasRules, MissingTexturesGetTheDefaultAndGroupsWithoutATextureNoSlot) {
  const U lonely{"LonelyScaleOffset", video::ESPT_TEXCOORD_SCALE_OFFSET, video::ESPVT_FLOAT_VECTOR_4, 5};
  // The null name leaves DiffuseMap without a texture, so the one read back below was put into the
  // material by collectAtlasInfos itself.
  const CMaterialPtr m = material({{DIFFUSE, DIFFUSE_SCALE_OFFSET, lonely}}, nullptr);
  CDefaultAtlasRules rules(false);
  const std::vector<SAtlasInfo> slots = collect(rules, m, streams({0, 0}));
  ASSERT_EQ(1u, slots.size()) << "the scale and offset of group 5 have no texture";
  EXPECT_EQ(m->getMaterialRenderer()->getParameterID("DiffuseMap"), slots[0].TextureParameter);
  ITexturePtr held;
  ASSERT_TRUE(m->getParameter(slots[0].TextureParameter, 0, held));
  ASSERT_NE(nullptr, held);
  // rfind with position 0 can match only at the start, so this is a prefix test and the rest of
  // the name may vary.
  EXPECT_EQ(0u, held->getName().rfind("orvane::texture-not-found", 0)) << held->getName();
}

TEST_F(AtlasRules, TheCallbackVetoesSingleTextures) {
  // Declared before the rules, which receive its raw address, so it is destroyed after them.
  CVeto veto;
  CDefaultAtlasRules rules(false);
  rules.setCallback(&veto);
  // Both materials have scale and offset and would pass without the callback, so the texture name
  // alone makes the difference.
  const CMaterialPtr vetoed = material({{DIFFUSE, DIFFUSE_SCALE_OFFSET}}, "vetoed");
  const CMaterialPtr allowed = material({{DIFFUSE, DIFFUSE_SCALE_OFFSET}}, "allowed");
  EXPECT_FALSE(collect(rules, vetoed, streams({0, 0})).at(0).Atlassable);
  EXPECT_TRUE(collect(rules, allowed, streams({0, 0})).at(0).Atlassable);
  // Two entries mean one question per texture, the refused one included. The extra parentheses
  // keep the macro from splitting the braced list at its comma.
  EXPECT_EQ((std::vector<bool>{false, false}), veto.Asked) << "told the rules' UseMeshTexCoords";
}

}  // namespace
}  // namespace orvane::scene
