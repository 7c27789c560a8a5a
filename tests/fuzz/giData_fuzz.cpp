// libFuzzer target for the global-illumination data: the bytes are a
// lightmap chunk and a database chunk (the first two bytes give the
// lightmap chunk's length), set up by a baker on a null driver of the OpenGL
// family with the baker's effects and every global parameter it binds, then
// 100 lighting queries over boxes around the first probes. Nothing may read
// outside the chunks, crash or divide by zero; a refused data set gives zero
// lighting.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bdaeWriter.h"
#include "builtinProgramSupport.h"
#include "giBakerEffects.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/engineStartCounting.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CGIBaker.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/SShaderParameterDef.h"
#include "tbx/core/assert.h"
#include "typedNullDriver.h"
#include "video/builtinShaderVariants.h"

namespace {

namespace bdae = lanthorn::test::bdae;
using namespace orvane;

bdae::PassStage stage(const char* source, const char* options) {
  bdae::PassStage out;
  out.source = source;
  for (const auto& [name, value] : video::makeBuiltinDescription(source, options).Options)
    out.options.push_back({name, value});
  return out;
}

constexpr const char* kGlobals[8] = {"LightmapGITex",        "LightmapHotSpotColorTex", "LightmapStaticColors",
                                     "LightmapDynamicColors", "LightmapLightSwitchIds",  "AmbientOcclusionTex",
                                     "LightSwitchColors",     "NormalizationCubeTex"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startEngine();
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  // The baker opens "GIBaker.bdae" where it runs: a folder of its own.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "giData_fuzz";
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  bdae::PassDescription blend, direct;
  blend.vertex = stage(video::BUILTIN_VERTEX_SOURCE, "TEXTURE0");
  blend.fragment = stage(video::BUILTIN_FRAGMENT_SOURCE, "GI_BLEND");
  direct.vertex = stage(video::BUILTIN_VERTEX_SOURCE, "VERTEX_COLOR");
  direct.fragment = stage(video::BUILTIN_FRAGMENT_SOURCE, "VERTEX_COLOR");
  if (!bdae::WriteFile("GIBaker.bdae", bdae::GIBakerEffects(blend, direct))) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 65536) return 0;
  const size_t split = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
  // Copies, so that a read past either chunk is a read past its own block.
  std::vector<u8> lightmap(data + 2, data + 2 + split), database(data + 2 + split, data + size);

  static boost::intrusive_ptr<collada::CResFileManager> files(new collada::CResFileManager(new io::CTbxFileSystem()));
  boost::intrusive_ptr<video::test::CTypedNullDriver> driver(new video::test::CTypedNullDriver(32));
  video::test::addFallbackShader(driver.get());
  video::test::registerBuiltinPrograms(driver.get());
  video::test::registerGIBlendProgram(driver.get());
  for (const char* name : kGlobals)
    driver->getGlobalMaterialParameterManager()->addParameter(
        name, video::ESPT_TEXTURE,
        std::string(name) == "NormalizationCubeTex" ? video::ESPVT_SAMPLER_CUBE : video::ESPVT_SAMPLER_2D, 1);

  const scene::CGIDatabase db(scene::SGIChunkView(database.data(), database.size()), scene::EDT_DATA);
  scene::SGILightmapData lightmapData;
  lightmapData.read(scene::SGIChunkView(lightmap.data(), lightmap.size()), const_cast<scene::CGIDatabase*>(&db));
  scene::CGIBakerPtr baker(new scene::CGIBaker(driver.get(), lightmapData));
  baker->initialize();

  const scene::SGIArray<scene::SGIProbe> probes =
      lightmapData.Chunk.getArray<scene::SGIProbe>(lightmapData.Probes, std::min<u64>(u64(std::max(lightmapData.ProbeCount, 0)), 8));
  for (u32 query = 0; query < 100; ++query) {
    core::vector3df centre(f32(query % 7), f32(query % 5), f32(query % 3));
    if (probes && probes.size() != 0) {
      const scene::SGIProbe probe = probes[query % probes.size()];
      centre = core::vector3df(probe.Position[0], probe.Position[1] + f32(query % 4), probe.Position[2]);
    }
    core::vector3df coefficients[4], further[2];
    baker->getLighting(coefficients, further, core::aabbox3df(centre - core::vector3df(1.f), centre + core::vector3df(1.f)));
    if (baker->isReady()) baker->setBlend(f32(query % 5) * 0.25f);
  }
  return 0;
}
