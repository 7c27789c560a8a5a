// Bake materials exported to the lightmapper: 500 materials sharing 100
// textures of 1024 x 1024 (R8G8B8A8, kept in memory), each material's export
// uploading its diffuse texture unless the lightmapper holds it already,
// against plain uploads of the 100 textures through the lightmapper alone.
// The aim is at most 1.2 times the plain uploads:
//   BM_BeastMaterialExport:       the 500 materials exported;
//   BM_PlainBeastTextureUploads:  the 100 textures uploaded;
//   BM_BeastExportAgainstPlain:   both, alternated, with "ratio" as a counter.
// Each pass works in a fresh lightmapper manager; the pass's manager gets a
// job, so that the next manager's creation frees it.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/BeastMaterialExport.h"
#include "beastBenchScene.h"
#include "benchSetUp.h"
#include "lightmapper/lightmapper.h"
#include "materialRendererTestSupport.h"
#include "orvane/engineStartCounting.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"

namespace {

constexpr int kBeastBenchMaterials = 500;
constexpr int kBeastBenchTextures = 100;
constexpr orvane::u32 kBeastBenchSide = 1024;
constexpr orvane::u32 kBeastBenchR8G8B8A8 = 15;

struct SBeastExportBench : lanthorn::bench::SBenchSetUp {
  struct SEngine {
    SEngine() { orvane::startEngine(); }
    ~SEngine() { orvane::stopEngine(); }
  };

  SBeastExportBench() {
    std::vector<orvane::video::test::SParameterSpec> parameters;
    for (const char* name : SBeastClassicMaterialWrapper::kNames) {
      const std::string text = name;
      if (text.find("Sampler") != std::string::npos)
        parameters.push_back({name, orvane::video::ESPT_TEXTURE, orvane::video::ESPVT_SAMPLER_2D, 1});
      else if (text.rfind("Use", 0) == 0)
        parameters.push_back({name, orvane::video::ESPT_CONSTANT, orvane::video::ESPVT_INT, 1});
      else if (text.find("Color") != std::string::npos && text.find("Water") == std::string::npos)
        parameters.push_back({name, orvane::video::ESPT_CONSTANT, orvane::video::ESPVT_COLORF, 1});
      else if (text == "DiffuseScale" || text == "Shininess" || text == "Reflection")
        parameters.push_back({name, orvane::video::ESPT_CONSTANT, orvane::video::ESPVT_FLOAT, 1});
    }
    renderer = orvane::video::test::defineRenderer(driver.get(), kBeastClassicRenderer, nullptr,
                                                   {{"Lightmapped", 1, 700}}, parameters);
    for (int t = 0; t < kBeastBenchTextures; ++t) {
      orvane::video::CImagePtr image(new orvane::video::CImage(kBeastBenchR8G8B8A8, kBeastBenchSide, kBeastBenchSide));
      textures.push_back(
          driver->getTextureManager()->addTexture(("textures/stone_" + std::to_string(t) + ".tga").c_str(), image));
    }
    for (int m = 0; m < kBeastBenchMaterials; ++m) {
      const orvane::video::CMaterialPtr material =
          orvane::video::CMaterial::allocate(renderer, ("mb_" + std::to_string(m)).c_str());
      material->setUserData(new vrel::SMaterialUserData(material));
      SBeastClassicMaterialWrapper& wrapper = *vrel::SMaterialUserData::Of(material.get())->GetWrapper();
      material->setParameter(wrapper.ids[SBeastClassicMaterialWrapper::DiffuseMapSampler], 0,
                             textures[static_cast<size_t>(m % kBeastBenchTextures)]);
      wrapper.setUVLayerName(0, L"uv0");
      materials.push_back(material);
    }
    ILBSetStringEncodingImp(ILB_SE_UTF16);
    ILBSetLogTargetImp(0, 0, nullptr);
    ILBSetLogTargetImp(1, 0, nullptr);
  }
  ~SBeastExportBench() {
    materials.clear();
    textures.clear();
  }

  SEngine engine;
  orvane::video::CNullDriverPtr driver{new orvane::video::CNullDriver(nullptr)};
  orvane::video::CMaterialRendererPtr renderer;
  std::vector<orvane::video::ITexturePtr> textures;
  std::vector<orvane::video::CMaterialPtr> materials;
  // The first passes of a process grow its heap by the lightmapper's copies
  // of the texels (400 MB a pass) and are many times slower than the next
  // ones, whichever side runs first: one pass of each is made before timing.
  bool warmedUp = false;
};

double ExportBeastMaterials(SBeastExportBench& bench) {
  lanthorn::bench::SBeastBenchScene library;
  const auto start = std::chrono::steady_clock::now();
  for (const orvane::video::CMaterialPtr& material : bench.materials)
    vrel::SMaterialUserData::Of(material.get())
        ->GetWrapper()
        ->createBeastMaterial(bench.driver.get(), library.manager, library.scene);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  library.End();
  return elapsed.count();
}

double UploadBeastTextures(SBeastExportBench& bench) {
  lanthorn::bench::SBeastBenchScene library;
  const auto start = std::chrono::steady_clock::now();
  for (const orvane::video::ITexturePtr& texture : bench.textures) {
    const std::u16string name = ToBeastString(texture->getName());
    ILBTextureHandle handle = nullptr;
    ILBBeginTexture(library.manager, name.c_str(), texture->getWidth(), texture->getHeight(), ILB_IF_RGBA_BYTE,
                    &handle);
    ILBAddPixelDataLDR(handle, static_cast<const unsigned char*>(texture->getClientData()),
                       texture->getWidth() * texture->getHeight());
    ILBEndTexture(handle);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  library.End();
  return elapsed.count();
}

SBeastExportBench& WarmBeastExportBench() {
  SBeastExportBench& bench = lanthorn::bench::KeptSetUp<SBeastExportBench>();
  if (!bench.warmedUp) {
    ExportBeastMaterials(bench);
    UploadBeastTextures(bench);
    bench.warmedUp = true;
  }
  return bench;
}

void BM_BeastMaterialExport(benchmark::State& state) {
  SBeastExportBench& bench = WarmBeastExportBench();
  for (auto _ : state) state.SetIterationTime(ExportBeastMaterials(bench));
  state.counters["materials"] = kBeastBenchMaterials;
}
BENCHMARK(BM_BeastMaterialExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_PlainBeastTextureUploads(benchmark::State& state) {
  SBeastExportBench& bench = WarmBeastExportBench();
  for (auto _ : state) state.SetIterationTime(UploadBeastTextures(bench));
  state.counters["textures"] = kBeastBenchTextures;
}
BENCHMARK(BM_PlainBeastTextureUploads)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_BeastExportAgainstPlain(benchmark::State& state) {
  SBeastExportBench& bench = WarmBeastExportBench();
  double exported = 0.0;
  double plain = 0.0;
  for (auto _ : state) {
    exported += ExportBeastMaterials(bench);
    plain += UploadBeastTextures(bench);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["export_ms"] = exported * 1000 / n;
  state.counters["plain_ms"] = plain * 1000 / n;
  state.counters["ratio"] = plain > 0.0 ? exported / plain : 0.0;
}
BENCHMARK(BM_BeastExportAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
