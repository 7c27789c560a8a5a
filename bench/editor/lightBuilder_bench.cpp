// The light builder's registry at level scale.
// - ApplyLightmaps over 2,000 bake objects of 4 bake materials each with a
//   loaded registry, beside the same walk that only collects each object's
//   mesh nodes and reads every material's user data. Aim: at most 2x the walk.
//   Applied again onto the same lightmaps, and onto materials cleared first.
// - LoadLightInfo of a light-info file of 10,000 materials (100 objects of 10
//   meshes of 10 materials), beside the engine's XML reader alone over the
//   same file (the wide reader the light builder reads it with). Aim: at
//   most 1.5x the reader.
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/LightBuilder.h"
#include "Orvane/EditorFileSystem.h"
#include "levelViewBench.h"
#include "orvane/io/IXMLReader.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/CTextureManager.h"

namespace {

// Each object carries kBuffers materials, so one pass covers 2,000 * 4 = 8,000 of them, the figure
// the three level benchmarks report as "materials".
constexpr int kBakeObjects = 2000;
constexpr int kBuffers = 4;

// Gives each mesh of the level the same fixed name, so the objects differ in identity but not in
// mesh name.
class CBenchNamedMesh : public orvane::scene::CSimpleMesh {
 public:
  const char* getName() const override { return "hull"; }
};

// The level that the three lightmap benchmarks share as their starting state. One renderer and
// four lightmap textures serve all 2,000 objects, while each object has its own mesh and its own
// four materials, so a pass touches 8,000 separate user data blocks.
struct SBakedLevel : SLevelViewBench {
  SBakedLevel() : SLevelViewBench(nullptr, kBakeObjects + 10) {
    std::vector<orvane::video::test::SParameterSpec> parameters;
    // Of the wrapper's names only the lightmap sampler and its scale and offset become renderer
    // parameters; the other names are passed over.
    for (const char* name : SBeastClassicMaterialWrapper::kNames) {
      const std::string text = name;
      if (text == "LightMapSampler")
        parameters.push_back({name, orvane::video::ESPT_TEXTURE, orvane::video::ESPVT_SAMPLER_2D, 1});
      else if (text == "LightmapScaleOffset")
        parameters.push_back({name, orvane::video::ESPT_CONSTANT, orvane::video::ESPVT_FLOAT_VECTOR_4, 1});
    }
    renderer = orvane::video::test::defineRenderer(driver.get(), kBeastClassicRenderer, nullptr,
                                                   {{"Lightmapped", 1, 700}}, parameters);
    // One texture per buffer index, named g0000_lm to g0003_lm. Buffer b of each object uses
    // lightmaps[b], so 2,000 materials share each texture.
    for (int i = 0; i < kBuffers; ++i)
      lightmaps.push_back(driver->getTextureManager()->addTexture(4, 4, ("g000" + std::to_string(i) + "_lm").c_str(),
                                                                  13, true));
    tmpl = new CGameObjectTemplate("Building", "BEAST_OBJECT");
    objects.AddTemplate(tmpl);
    lights = std::make_unique<CLightBuilder>();
    for (int o = 0; o < kBakeObjects; ++o) {
      CLevelObject* object = level.CreateObject(root, tmpl);
      boost::intrusive_ptr<CBenchNamedMesh> mesh(new CBenchNamedMesh());
      for (int b = 0; b < kBuffers; ++b) {
        const orvane::video::CMaterialPtr material =
            orvane::video::CMaterial::allocate(renderer, ("mb_" + std::to_string(b)).c_str());
        auto* data = new vrel::SMaterialUserData(material);
        material->setUserData(data);
        // The lightmap is in place before the object is recorded, so BM_ApplyLightmaps meets
        // materials that already hold their textures from its first iteration on.
        data->SetLightmap(lightmaps[static_cast<size_t>(b)], orvane::core::vector4df(1, 1, 0, 0));
        mesh->addMeshBuffer(new orvane::scene::CMeshBuffer(), material, nullptr);
      }
      object->SetSceneNode(new orvane::scene::CMeshSceneNode(mesh));
      // Recorded last, once the node, its mesh and the four lit materials are attached, so the
      // registry entry is made from a complete object.
      lights->RecordBakedObject(object, 0, 0);
    }
  }
  // The level goes first and the builder next. The renderer and texture references are members, so
  // they drop after this body but before the inherited driver is destroyed.
  ~SBakedLevel() {
    level.ClearLevel();
    lights.reset();
  }

  orvane::video::CMaterialRendererPtr renderer;
  std::vector<orvane::video::ITexturePtr> lightmaps;
  CGameObjectTemplate* tmpl = nullptr;
  std::unique_ptr<CLightBuilder> lights;
};

void BM_ApplyLightmaps(benchmark::State& state) {
  // Built outside the timed loop. The library may call this function several times while it
  // settles on an iteration count, and each call builds a new level.
  SBakedLevel level;
  for (auto _ : state) {
    bool applied = false;
    level.lights->ApplyLightmaps(level.root, &applied);
    benchmark::DoNotOptimize(applied);
  }
  state.counters["materials"] = kBakeObjects * kBuffers;
}
BENCHMARK(BM_ApplyLightmaps)->Unit(benchmark::kMillisecond);

// The same onto materials that hold no lightmap yet (as at a level's first
// load): every texture is written.
void BM_ApplyLightmapsToClearedMaterials(benchmark::State& state) {
  SBakedLevel level;
  for (auto _ : state) {
    // Clearing has to be repeated in each iteration because ApplyLightmaps fills the materials
    // again. The clock stops meanwhile, or the 8,000 clearing calls would count towards the
    // result.
    state.PauseTiming();
    for (CLevelObject* object : level.root->GetChildren()) {
      // The cast is unchecked. It holds because SBakedLevel gives each object it creates a
      // CMeshSceneNode.
      const orvane::scene::IMesh* mesh = static_cast<orvane::scene::CMeshSceneNode*>(object->GetSceneNode())->getMesh();
      for (orvane::u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
        vrel::SMaterialUserData::Of(mesh->getMaterial(b).get())->SetLightmap(nullptr, orvane::core::vector4df());
    }
    state.ResumeTiming();
    bool applied = false;
    level.lights->ApplyLightmaps(level.root, &applied);
    benchmark::DoNotOptimize(applied);
  }
  state.counters["materials"] = kBakeObjects * kBuffers;
}
BENCHMARK(BM_ApplyLightmapsToClearedMaterials)->Unit(benchmark::kMillisecond);

// The walk alone: each object's mesh and LOD nodes collected, every
// material's user data read.
void BM_CollectNodesAndReadUserData(benchmark::State& state) {
  SBakedLevel level;
  for (auto _ : state) {
    size_t found = 0;
    for (CLevelObject* object : level.root->GetChildren()) {
      // A new vector for each object, so its allocation is part of the walk's cost.
      std::vector<orvane::scene::ISceneNodePtr> nodes;
      object->GetSceneNode()->collectNodesOfType(orvane::scene::ESNT_MESH, nodes);
      object->GetSceneNode()->collectNodesOfType(orvane::scene::ESNT_LOD_MESH, nodes);
      for (const orvane::scene::ISceneNodePtr& node : nodes) {
        const orvane::scene::IMesh* mesh = static_cast<orvane::scene::CMeshSceneNode*>(node.get())->getMesh();
        for (orvane::u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
          found += mesh->getMaterial(b)->getUserData() != nullptr ? 1 : 0;
      }
    }
    // Keeps the count observable, so the compiler can't drop the reads that produce it.
    benchmark::DoNotOptimize(found);
  }
  state.counters["materials"] = kBakeObjects * kBuffers;
}
BENCHMARK(BM_CollectNodesAndReadUserData)->Unit(benchmark::kMillisecond);

// Prepares the light-info file for both file benchmarks and holds the engine running for as long
// as they use it.
struct SLightInfoFile : lanthorn::bench::SBenchSetUp {
  SLightInfoFile() {
    orvane::startEngine();
    log.EnableConsole(false);
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "lanthorn-light-info-bench";
    std::filesystem::create_directories(work / "textures");
    std::filesystem::current_path(work);
    std::string text = "<?xml version=\"1.0\"?>\n<lightinfo>\n";
    // 100 objects of 10 meshes of 10 materials give 10,000 material elements. The texture name
    // follows the object alone: all 100 materials of object_7 name g7_lm.
    for (int o = 0; o < 100; ++o) {
      text += "\t<object name=\"object_" + std::to_string(o) + "\">\n";
      for (int m = 0; m < 10; ++m) {
        text += "\t\t<mesh name=\"mesh_" + std::to_string(m) + "\">\n";
        for (int t = 0; t < 10; ++t)
          text += "\t\t\t<material name=\"mb_" + std::to_string(t) + "\" fname=\"g" + std::to_string(o) +
                  "_lm\" scale_offset=\"(0.500000, 0.250000, 0.125000, 0.062500)\" />\n";
        text += "\t\t</mesh>\n";
      }
      text += "\t</object>\n";
    }
    text += "</lightinfo>\n";
    lights = std::make_unique<CLightBuilder>();
    // Written as the editor writes it: UTF-16 through the builder itself.
    std::filesystem::path source = work / "textures" / "source.xml";
    FILE* file = std::fopen(source.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    // Closed before loading, since buffered text might not have reached the disk yet.
    std::fclose(file);
    lights->LoadLightInfo("source.xml");
    lights->SaveLightInfo("bench_LightInfo.xml");
  }
  ~SLightInfoFile() {
    // The builder is released by hand because members are destroyed only after this body, when the
    // engine would already have stopped.
    lights.reset();
    orvane::stopEngine();
  }
  CLogManager log;
  std::unique_ptr<CLightBuilder> lights;
};

void BM_LoadLightInfo(benchmark::State& state) {
  SLightInfoFile file;
  for (auto _ : state) file.lights->LoadLightInfo("bench_LightInfo.xml");
  // The registry is counted by object, so 100 is expected here and not 10,000. The check stands
  // after the loop and costs no measured time.
  if (file.lights->GetRegistry().size() != 100) state.SkipWithError("the file did not load");
  state.counters["materials"] = 10000;
}
BENCHMARK(BM_LoadLightInfo)->Unit(benchmark::kMillisecond);

void BM_XmlReaderOverLightInfo(benchmark::State& state) {
  SLightInfoFile file;
  for (auto _ : state) {
    // Opening the file and creating the reader stay inside the timed loop, because LoadLightInfo
    // is also given just a name and has to open the file on each call.
    const orvane::io::IReadFilePtr read = GetEditorFileSystem()->createAndOpenFile("textures/bench_LightInfo.xml");
    const boost::intrusive_ptr<orvane::io::IXMLReader> reader = GetEditorFileSystem()->createXMLReader(read);
    size_t nodes = 0;
    while (reader->read()) nodes += reader->getNodeName() != nullptr ? 1 : 0;
    benchmark::DoNotOptimize(nodes);
  }
  state.counters["materials"] = 10000;
}
BENCHMARK(BM_XmlReaderOverLightInfo)->Unit(benchmark::kMillisecond);

}  // namespace
