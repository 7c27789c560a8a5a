// The default shaders' LIGHTMAP option on a real context (Mesa's software
// renderer), through the game's "lightmap.bdae" shader file: a quad whose
// second UV set, placed by LightmapScaleOffset, samples a lightmap with a
// dark and a bright texel, drawn under the editor's display switches
// "EDITOR_UseLightmap", "EDITOR_ShowLightmapOnly" and
// "EDITOR_LightMapIntensity".
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bdaeWriter.h"
#include "buildPaths.h"
#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "lightmapShaders.h"
#include "logCapture.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "platform/gl.h"
#include "video/CGLSLShaderManager.h"
#include "video/builtinShaderVariants.h"

namespace orvane::video::test::lightmapOption {
namespace {

namespace bdae = lanthorn::test::bdae;
using orvane::test::LogCapture;

// The diffuse texture: one colour.
constexpr std::array<int, 3> kDiffuseTexel = {255, 128, 64};
// The lightmap page, 4 x 2 grey texels by column; the material's region of
// it is the right half, dark on the left and bright on the right. The left
// half is a third grey, so a region ignored reads wrong.
constexpr std::array<int, 4> kLightmapColumns = {160, 160, 64, 255};
constexpr int kDarkTexel = 64;
constexpr int kBrightTexel = 255;

// An uncompressed 32-bit TGA, bottom row first, of grey or coloured texels.
std::string LightmapTestTga(int width, int height, const std::vector<std::array<int, 3>>& columns) {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(width);
  bytes[14] = static_cast<char>(height);
  bytes[16] = 32;
  bytes[17] = 8;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::array<int, 3>& texel = columns[static_cast<size_t>(x) % columns.size()];
      bytes += static_cast<char>(texel[2]);
      bytes += static_cast<char>(texel[1]);
      bytes += static_cast<char>(texel[0]);
      bytes += static_cast<char>(255);
    }
  return bytes;
}

struct SLightmapSwitchCase {
  const char* what;
  s32 useLightmap;
  s32 showLightmapOnly;
  f32 intensity;
};

// The colour expected for a diffuse channel over a lightmap texel.
int ExpectedLightmapChannel(const SLightmapSwitchCase& c, int diffuse, int lightmapTexel) {
  const double light = lightmapTexel / 255.0 * c.intensity;
  double value = diffuse / 255.0;
  if (c.showLightmapOnly != 0)
    value = light;
  else if (c.useLightmap != 0)
    value *= light;
  return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

TEST(LightmapOptionGui, LightmapDarkensTheQuadAsTheDisplaySwitchesSay) {
  const SLightmapSwitchCase cases[] = {
      {"display off: the diffuse texture alone", 0, 0, 1.0f},
      {"lightmap multiplied in", 1, 0, 1.0f},
      {"lightmap multiplied in at half intensity", 1, 0, 0.5f},
      {"lightmap alone", 0, 1, 1.0f},
      {"lightmap alone, display on, at double intensity", 1, 1, 2.0f},
  };
  runOnGLWindow([&](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld&) {
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    // The editor's display switches, registered as the editor does.
    CGlobalMaterialParameterManager* globals = driver.getGlobalMaterialParameterManager();
    ASSERT_NE(globals, nullptr);
    const u16 use = globals->addParameter("EDITOR_UseLightmap", 0, ESPVT_INT, 1, 255).Id;
    const u16 only = globals->addParameter("EDITOR_ShowLightmapOnly", 0, ESPVT_INT, 1, 255).Id;
    const u16 intensity = globals->addParameter("EDITOR_LightMapIntensity", 0, ESPVT_FLOAT, 1, 255).Id;
    ASSERT_NE(use, CGlobalMaterialParameterManager::INVALID_ID);
    ASSERT_NE(only, CGlobalMaterialParameterManager::INVALID_ID);
    ASSERT_NE(intensity, CGlobalMaterialParameterManager::INVALID_ID);

    std::string shaderFile;
    for (const bdae::LightmapShaderFile& file : bdae::LightmapShaderFiles())
      if (file.name == "lightmap.bdae") shaderFile = file.bytes;
    ASSERT_FALSE(shaderFile.empty());
    ASSERT_TRUE(bdae::WriteFile("lightmap.bdae", shaderFile));
    ASSERT_TRUE(bdae::WriteFile("diffuse.tga", LightmapTestTga(2, 2, {kDiffuseTexel})));
    std::vector<std::array<int, 3>> page;
    for (int grey : kLightmapColumns) page.push_back({grey, grey, grey});
    ASSERT_TRUE(bdae::WriteFile("page.tga", LightmapTestTga(4, 2, page)));

    const std::string path = (std::filesystem::current_path() / "lightmap.bdae").string();
    collada::CColladaDatabase database(path.c_str());
    const collada::CMaterialHandle material = database.constructMaterial(&driver, database.getMaterial(0), nullptr);
    ASSERT_TRUE(material);
    for (const auto& line : log.lines()) EXPECT_NE(ELL_ERROR, line.level) << line.text;
    CTextureManager* textures = driver.getTextureManager();
    const ITexturePtr diffuse = textures->getTexture("diffuse.tga", "diffuse");
    const ITexturePtr lightmap = textures->getTexture("page.tga", "page");
    ASSERT_TRUE(diffuse);
    ASSERT_TRUE(lightmap);
    ASSERT_TRUE(material->setParameter(material->getParameterID("DiffuseMapSampler"), 0, diffuse));
    ASSERT_TRUE(material->setParameter(material->getParameterID("LightMapSampler"), 0, lightmap));
    ASSERT_TRUE(material->setParameter(material->getParameterID("LightmapScaleOffset"), 0,
                                       core::vector4df(0.5f, 1.0f, 0.5f, 0.0f)));

    // The quad's first UV set spans the diffuse texture, its second one the
    // material's lightmap region.
    const std::vector<f32> positions = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 0.5f, 0};
    const std::vector<f32> coords = {0, 0, 1, 0, 0, 1, 1, 1};
    CVertexStreamsPtr quad = CVertexStreams::createFromTexCoordCount(2, 0);
    quad->setVertexCount(4);
    quad->setStream(0, describeStream(makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, positions), EVAVT_FLOAT, 3,
                                      12));
    quad->setStream(quad->getStreamIndex(EVA_TEXCOORD0),
                    describeStream(makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, coords), EVAVT_FLOAT, 2, 8));
    quad->setStream(quad->getStreamIndex(static_cast<E_VERTEX_ATTRIBUTE>(EVA_TEXCOORD0 + 1)),
                    describeStream(makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, coords), EVAVT_FLOAT, 2, 8));

    for (const SLightmapSwitchCase& c : cases) {
      SCOPED_TRACE(c.what);
      globals->setParameter(use, 0, c.useLightmap);
      globals->setParameter(only, 0, c.showLightmapOnly);
      globals->setParameter(intensity, 0, c.intensity);
      ASSERT_TRUE(driver.beginScene(0));
      driver.setClearColor(SColor(255, 0, 0, 0));
      driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
      setIdentityTransforms(driver);
      driver.setMaterial(material);
      driver.drawPrimitives(quad.get(), CPrimitiveStream(0, 4, EPT_TRIANGLE_STRIP));
      driver.flush(1);
      glFinish();
      // The quad covers x 80..240 of the 320-pixel window: a quarter and
      // three quarters across are the centres of the dark and the bright
      // lightmap texel.
      std::array<u8, 4> dark{}, bright{};
      glReadPixels(120, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, dark.data());
      glReadPixels(200, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bright.data());
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(dark[i], ExpectedLightmapChannel(c, kDiffuseTexel[i], kDarkTexel), 3) << "channel " << i;
        EXPECT_NEAR(bright[i], ExpectedLightmapChannel(c, kDiffuseTexel[i], kBrightTexel), 3) << "channel " << i;
      }
      driver.endScene();
    }
    // The pak's index carries the lightmap variant the file asks for.
    auto& manager = *static_cast<CGLSLShaderManager*>(driver.getShaderManager());
    for (const SPakShaderVariant& variant : PAK_EXTRA_SHADER_VARIANTS) {
      const auto vertex = makeBuiltinDescription(BUILTIN_VERTEX_SOURCE, variant.VertexOptions);
      const auto fragment = makeBuiltinDescription(BUILTIN_FRAGMENT_SOURCE, variant.FragmentOptions);
      EXPECT_NE(nullptr, manager.findPakEntry(BUILTIN_VERTEX_SOURCE, ESS_VERTEX, "",
                                              CGLSLShaderManager::makeOptionBlock(vertex).c_str(), false, 7));
      EXPECT_NE(nullptr, manager.findPakEntry(BUILTIN_FRAGMENT_SOURCE, ESS_FRAGMENT, "",
                                              CGLSLShaderManager::makeOptionBlock(fragment).c_str(), false, 7));
    }
    for (const auto& line : log.lines()) EXPECT_NE(ELL_ERROR, line.level) << line.text;
  });
}

}  // namespace
}  // namespace orvane::video::test::lightmapOption
