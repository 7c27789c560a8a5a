// A level load with bake objects, beside the same load without their bake
// set-up: a level of 1,000 objects of a template whose model (one mesh of 4
// buffers, each a wall of 16 x 16 quads: 512 triangles a buffer, 2,048 an
// object, positions and two UV sets) has bake materials. The bake side's
// template carries the "BEAST_OBJECT" flag, so every object gets its bake
// materials and its lightmap measurements as it loads; the plain side's
// template is the same with the flag cleared (the same file but for the
// template's name, of the same length).
//   BM_LoadBakeLevel, BM_LoadPlainLevel: each alone.
//   BM_LoadBakeAgainstPlain: both, alternated, with "ratio" as a counter.
//   Aim: a ratio of at most 1.1.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/LightBuilder.h"
#include "Orvane/CustomColladaFactory.h"
#include "bakeModel.h"
#include "bdaeWriter.h"
#include "levelViewBench.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CMeshSceneNode.h"

namespace {

constexpr int kLoadedObjects = 1000;
constexpr uint32_t kWallBuffers = 4;
constexpr uint32_t kWallCells = 16;

// The working folder of this process under the temporary one, removed when
// the process ends (a kept set-up is never ended).
const char* BakeLoadFolder() {
  struct SRemoveAtExit {
    std::string name = "lanthorn-bake-load-bench-" + std::to_string(::getpid());
    ~SRemoveAtExit() {
      // The run's own temporary folder may have gone first, with this one.
      std::error_code ignored;
      const std::filesystem::path temp = std::filesystem::temp_directory_path(ignored);
      if (!ignored) std::filesystem::remove_all(temp / name, ignored);
    }
  };
  static const SRemoveAtExit folder;
  return folder.name.c_str();
}

// The level view's managers and device (its working folder made before the
// managers, so their files go there), with the driver and scene swapped for
// a linking null driver's, on which the bake model's effect becomes a
// renderer.
struct SBakeLoadLevel : SLevelViewBench {
  SBakeLoadLevel()
      : SLevelViewBench(BakeLoadFolder(), 2 * kLoadedObjects, {}),
        folder(std::filesystem::temp_directory_path() / BakeLoadFolder()) {
    linkingDriver = new lanthorn::test::CLinkingDriver();
    orvane::video::test::addFallbackShader(linkingDriver.get());
    device.SetVideoDriver(linkingDriver);
    scene = new CCustomSceneManager(linkingDriver, nullptr, new CEditorCuller());
    device.SetSceneManager(scene);
    lights = std::make_unique<CLightBuilder>();

    const lanthorn::test::SModelGeometry walls{
        kWallBuffers, [](lanthorn::test::bdae::DocumentWriter& doc) {
          return lanthorn::test::bdae::GridWallsMeshChunk(doc, kWallBuffers, kWallCells);
        }};
    modelWritten = lanthorn::test::bdae::WriteFile(
        (folder / "house.bdae").string(), lanthorn::test::BakeModelDocument({{"walls", "walls"}}, false, walls));

    auto* world = new CGameObjectTemplate("World", "IS_ROOT");
    objects.AddTemplate(world);
    objects.SetRootTemplate(world);
    bakeLevel = Write("bake.lv", Template("HouseB", "BEAST_OBJECT"));
    plainLevel = Write("plain.lv", Template("HouseP", ""));
  }
  ~SBakeLoadLevel() {
    selection.ClearSelection();
    level.ClearLevel();
    device.SetSceneManager(nullptr);
    scene = nullptr;
    resources->unloadAll();
    lights.reset();
    device.SetVideoDriver(nullptr);
  }
  SBakeLoadLevel(const SBakeLoadLevel&) = delete;
  SBakeLoadLevel& operator=(const SBakeLoadLevel&) = delete;

  CGameObjectTemplate* Template(const char* name, const char* flags) {
    auto* tmpl = new CGameObjectTemplate(name, flags);
    tmpl->AddProperty(CreateProperty("Id", "int", "0", "SYNC_ID", "", "", ""));
    tmpl->AddProperty(CreateProperty("Mesh", "string", "house.bdae", "SYNC_MESHFILE", "", "", ""));
    // What a light-baking template carries: its objects' lightmap density.
    CBaseProperty* texels = CreateProperty("TexelResolution", "string", "1.0", "SYNC_BEAST_LIGHTMAP", "", "", "");
    texels->SetComponentName("Beast_Material");
    tmpl->AddProperty(texels);
    objects.AddTemplate(tmpl);
    return tmpl;
  }

  // The level file `name` of the objects of `tmpl` under the root.
  wxString Write(const char* name, CGameObjectTemplate* tmpl) {
    const wxString path = wxString::FromUTF8((folder / name).string());
    level.ClearLevel();
    level.SetLevelPath(path);
    CLevelObject* root = level.CreateRoot();
    for (int i = 0; i < kLoadedObjects; ++i)
      level.CreateObject(root, tmpl)->SetObjectName("house_" + std::to_string(i), false, false);
    saved = saved && level.Save(false);
    level.ClearLevel();
    return path;
  }

  // Seconds to load the level file at `path`.
  double Load(const wxString& path) {
    level.SetLevelPath(path);
    const auto start = std::chrono::steady_clock::now();
    loaded = level.Load(false) && loaded;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // Whether every loaded object's walls have bake materials (`bake`) or
  // none has, and the load logged no error.
  bool LoadedAsExpected(bool bake) const {
    if (!loaded || level.GetRoot() == nullptr || level.GetRoot()->GetChildren().size() != kLoadedObjects) return false;
    for (const SLogEntry* entry : log.GetEntries())
      if (entry->m_kind == SLogEntry::KIND_ERROR) return false;
    for (CLevelObject* object : level.GetRoot()->GetChildren()) {
      if (object->GetSceneNode() == nullptr) return false;
      std::vector<orvane::scene::ISceneNodePtr> nodes;
      object->GetSceneNode()->collectNodesOfType(orvane::scene::ESNT_MESH, nodes);
      if (nodes.empty()) return false;
      for (const orvane::scene::ISceneNodePtr& node : nodes) {
        orvane::scene::IMesh* mesh = static_cast<orvane::scene::CMeshSceneNode*>(node.get())->getMesh();
        if (mesh == nullptr || mesh->getMeshBufferCount() != kWallBuffers) return false;
        for (orvane::u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
          if ((vrel::SMaterialUserData::Of(mesh->getMaterial(b).get()) != nullptr) != bake) return false;
      }
    }
    return true;
  }

  std::filesystem::path folder;
  orvane::video::CNullDriverPtr linkingDriver;
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> fileSystem{new orvane::io::CTbxFileSystem()};
  boost::intrusive_ptr<orvane::collada::CResFileManager> resources{
      new orvane::collada::CResFileManager(fileSystem)};
  // As the engine device makes one: a model file's last database ends its
  // streamed animation data through it.
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> streaming{
      new orvane::collada::CColladaAnimationStreamingManager};
  // The level's models load through the editor's collada factory.
  CCustomColladaFactory factory{fileSystem.get()};
  std::unique_ptr<CLightBuilder> lights;
  bool modelWritten = false;
  bool saved = true;
  bool loaded = true;
  wxString bakeLevel;
  wxString plainLevel;
};

SBakeLoadLevel& BakeLoadLevel() { return lanthorn::bench::KeptSetUp<SBakeLoadLevel>(); }

// Stops the benchmark with a message when the set-up or a load went wrong.
bool Usable(benchmark::State& state, const SBakeLoadLevel& level) {
  if (!level.modelWritten) state.SkipWithError("the model file could not be written");
  else if (!level.saved) state.SkipWithError("the level files could not be saved");
  else return true;
  return false;
}

void LoadOne(benchmark::State& state, bool bake) {
  SBakeLoadLevel& level = BakeLoadLevel();
  if (!Usable(state, level)) return;
  const wxString& path = bake ? level.bakeLevel : level.plainLevel;
  for (auto _ : state) benchmark::DoNotOptimize(level.Load(path));
  if (!level.LoadedAsExpected(bake)) state.SkipWithError("the level did not load as expected");
  state.counters["objects"] = kLoadedObjects;
}

void BM_LoadBakeLevel(benchmark::State& state) { LoadOne(state, true); }
BENCHMARK(BM_LoadBakeLevel)->Unit(benchmark::kMillisecond);

void BM_LoadPlainLevel(benchmark::State& state) { LoadOne(state, false); }
BENCHMARK(BM_LoadPlainLevel)->Unit(benchmark::kMillisecond);

void BM_LoadBakeAgainstPlain(benchmark::State& state) {
  SBakeLoadLevel& level = BakeLoadLevel();
  if (!Usable(state, level)) return;
  double bake = 0.0;
  double plain = 0.0;
  bool expected = true;
  for (auto _ : state) {
    bake += level.Load(level.bakeLevel);
    expected = expected && level.LoadedAsExpected(true);
    plain += level.Load(level.plainLevel);
    expected = expected && level.LoadedAsExpected(false);
  }
  if (!expected) state.SkipWithError("a level did not load as expected");
  const double n = static_cast<double>(state.iterations());
  state.counters["bake_ms"] = bake * 1000 / n;
  state.counters["plain_ms"] = plain * 1000 / n;
  state.counters["ratio"] = plain > 0.0 ? bake / plain : 0.0;
}
BENCHMARK(BM_LoadBakeAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

}  // namespace
