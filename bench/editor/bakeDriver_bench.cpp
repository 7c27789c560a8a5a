// The level manager's bake of a quay on the null driver with the real
// lightmapping layer: a ground of 40 x 40 units (3,200 triangles), 30
// crates and two lanterns, baked with read-back into pages of 512 texels.
//   BM_BakeDriverShare:  the editor's share of a bake (submission, read-back,
//                        assignment, light information: the bake's time less
//                        the library job's run) against the job's run, as
//                        "share" (aim <= 0.10), with the whole bake's time;
//   BM_BakeDriverMemory: the resident memory after one bake and after five,
//                        as "growth" (aim <= 0.10).
//   BM_SampleBakeShare:  the same share for the harbour sample's day level,
//                        copied to a temporary folder and loaded as the
//                        editor loads it (its models through the editor's
//                        collada factory, its bake materials linked by a null
//                        driver of the OpenGL family), baked with its shipped
//                        "BeastSettings.xml" and light builder file;
//   BM_SampleBakeMemory: the memory growth over five bakes of the sample.
// The layer works on two workers.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "Components/BaseProperty.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/BeastJob.h"
#include "LightBuilder/LightBuilder.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/CustomColladaFactory.h"
#include "Orvane/EditorFileSystem.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Solution/Solution.h"
#include "UndoRedo/UndoManager.h"
#include "bakeModel.h"
#include "benchSetUp.h"
#include "buildPaths.h"
#include "clientBufferTestSupport.h"
#include "levelViewBench.h"
#include "lightmapper/lightmapperTesting.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/engineStartCounting.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/CVertexStreams.h"

namespace {

using Clock = std::chrono::steady_clock;

// When the library job of the bake started and when the bake last printed
// (the run's progress ends with the job).
Clock::time_point gBakeBenchRunStart;
Clock::time_point gBakeBenchLastPrint;

void NoteBakeBenchRun(ILBJobHandle) { gBakeBenchRunStart = Clock::now(); }

// Swallows the run's progress, noting when it was last written.
class CBakeBenchSink : public std::streambuf {
 protected:
  int overflow(int c) override {
    gBakeBenchLastPrint = Clock::now();
    return c == EOF ? 0 : c;
  }
  std::streamsize xsputn(const char*, std::streamsize count) override {
    gBakeBenchLastPrint = Clock::now();
    return count;
  }
};

// One bake of the level with read-back, its levels of detail 0 and 1, as
// the light build window starts it; the whole time and the library job's
// run, in seconds.
void TimedBake(CLevelManager& level, const std::filesystem::path& settings, float texelPerWorldUnit,
               double& whole, double& run) {
  CBakeBenchSink sink;
  std::streambuf* former = std::cout.rdbuf(&sink);
  const Clock::time_point start = Clock::now();
  level.BakeLightmaps(settings.string(), false, false, 0, 1, texelPerWorldUnit);
  const Clock::time_point end = Clock::now();
  std::cout.rdbuf(former);
  whole = std::chrono::duration<double>(end - start).count();
  run = std::chrono::duration<double>(gBakeBenchLastPrint - gBakeBenchRunStart).count();
}

// The library job's run noted and two workers, for as long as a set-up
// that bakes lives (its last member: ended before the other members).
struct SBakeRunWatch {
  SBakeRunWatch() {
    BeastJob::setRunObserver(&NoteBakeBenchRun);
    platform::lightmapper_testing::SetWorkerCount(2);
  }
  ~SBakeRunWatch() {
    BeastJob::setRunObserver(nullptr);
    platform::lightmapper_testing::StopWorkers();
  }
  SBakeRunWatch(const SBakeRunWatch&) = delete;
  SBakeRunWatch& operator=(const SBakeRunWatch&) = delete;
};

struct SBakeBenchGeometry {
  std::vector<float> positions, normals, uvs;
  std::vector<orvane::u16> indices;
  // The quad's lightmap UVs fill the cell (column, row) of a grid of
  // columns x rows over the unit square.
  void Quad(const float (*corners)[3], const float* normal, int column = 0, int row = 0, int columns = 1,
            int rows = 1) {
    const auto first = static_cast<orvane::u16>(positions.size() / 3);
    const float cell[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int c = 0; c < 4; ++c) {
      positions.insert(positions.end(), corners[c], corners[c] + 3);
      normals.insert(normals.end(), normal, normal + 3);
      uvs.push_back((column + cell[c][0]) / columns);
      uvs.push_back((row + cell[c][1]) / rows);
    }
    for (const int i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<orvane::u16>(first + i));
  }
};

struct SBakeDriverBench : lanthorn::bench::SBenchSetUp {
  struct SEngine {
    SEngine() { orvane::startEngine(); }
    ~SEngine() { orvane::stopEngine(); }
  };

  SBakeDriverBench() {
    log.EnableConsole(false);
    settings.GetConfiguredIdMin() = 1000;
    settings.GetConfiguredIdMax() = 1999;
    // The ids restart in the range set above.
    level.ClearLevel();
    device.SetVideoDriver(driver);
    GetEditorFileSystem()->grab();
    driver->getTextureManager()->setFileSystem(GetEditorFileSystem());
    using namespace orvane::video;
    renderer = test::defineRenderer(driver.get(), kBeastClassicRenderer, nullptr, {{"Lightmapped", 1, 700}},
                                    {{"DoNotReceiveShadow", ESPT_CONSTANT, ESPVT_INT, 1},
                                     {"LightmapResolutionScale", ESPT_CONSTANT, ESPVT_FLOAT, 1},
                                     {"LightmapScaleOffset", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 1},
                                     {"LightMapSampler", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1}});
    lights = std::make_unique<CLightBuilder>();
    InitLightmapDisplayParameters(driver.get());
    lights->SetUseSky(true);
    lights->SetUseAmbient(false);
    lights->SetLightmapDimension(512);
    lights->SetLightmapDownscale(1.0f);
    folder = std::filesystem::temp_directory_path() / ("lanthorn-bake-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    level.CreateRoot();
    level.SetLevelPath(wxString::FromUTF8((folder / "quay.lv").string()));

    CGameObjectTemplate* groundTemplate = BakeTemplate("BenchGround", "2");
    CGameObjectTemplate* crateTemplate = BakeTemplate("BenchCrate", "8");
    // The ground: 40 x 40 cells of one unit.
    SBakeBenchGeometry ground;
    const float up[3] = {0, 0, 1};
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const float x0 = x - 20.0f, y0 = y - 20.0f;
        const float corners[4][3] = {{x0, y0, 0}, {x0 + 1, y0, 0}, {x0 + 1, y0 + 1, 0}, {x0, y0 + 1, 0}};
        ground.Quad(corners, up);
      }
    // The lightmap UVs of the cells tile the unit square.
    for (size_t v = 0; v < ground.positions.size() / 3; ++v) {
      ground.uvs[v * 2] = (ground.positions[v * 3] + 20.0f) / 40.0f;
      ground.uvs[v * 2 + 1] = (ground.positions[v * 3 + 1] + 20.0f) / 40.0f;
    }
    BakeObject(groundTemplate, "Ground", ground);
    for (int i = 0; i < 30; ++i) {
      const float cx = -15.0f + 5.0f * (i % 6), cy = -10.0f + 5.0f * (i / 6);
      BakeObject(crateTemplate, "Crate", Box(cx - 0.5f, cy - 0.5f, cx + 0.5f, cy + 0.5f, 1.0f));
    }
    CGameObjectTemplate* lantern = new CGameObjectTemplate("BenchLantern", "BEAST_LIGHT");
    const struct {
      const char *component, *name, *type, *value, *flags;
    } properties[] = {
        {"", "Id", "int", "0", "SYNC_ID"},
        {"", "Position", "vector3d", "0, 0, 0", "SYNC_POSITION"},
        {"", "Rotation", "vector3d", "0, 0, 0", "SYNC_ROTATION"},
        {"", "Scale", "vector3d", "1, 1, 1", "SYNC_SCALE"},
        {"Light", "LightType", "enum", "Point", "ENUM(Point;Spot;Directional;Area;Volume;Sky)"},
        {"Beast_BaseLight", "Color", "color", "255, 230, 180, 255", ""},
        {"Beast_BaseLight", "Intensity", "float", "20", ""},
        {"Beast_BaseLight", "CastShadows", "bool", "true", ""},
        {"Beast_BaseLight", "FalloffType", "enum", "EXPONENT", "ENUM(NONE;EXPONENT;MAX_RANGE;POLYNOMIAL)"},
        {"Beast_BaseLight", "Falloff_EXP_Exponent", "float", "2", ""},
    };
    for (const auto& p : properties) {
      CBaseProperty* property = CreateProperty(p.name, p.type, p.value, p.flags, "", "", "");
      if (property == nullptr) continue;
      property->SetComponentName(p.component);
      lantern->AddProperty(property);
    }
    objects.AddTemplate(lantern);
    for (const float x : {-8.0f, 8.0f})
      level.CreateObject(level.GetRoot(), lantern)->SetPosition({x, 0.0f, 4.0f}, false, false);
  }
  ~SBakeDriverBench() {
    level.ClearLevel();
    level.ClearLevelPath();
    lights.reset();
    device.SetVideoDriver(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  CGameObjectTemplate* BakeTemplate(const char* name, const char* texelResolution) {
    auto* tmpl = new CGameObjectTemplate(name, "BEAST_OBJECT,ALLOW_CHILDREN");
    tmpl->AddProperty(CreateProperty("Id", "int", "0", "SYNC_ID", "", "", ""));
    CBaseProperty* resolution =
        CreateProperty("TexelResolution", "string", texelResolution, "SYNC_BEAST_LIGHTMAP", "", "", "");
    resolution->SetComponentName("Beast_Material");
    tmpl->AddProperty(resolution);
    objects.AddTemplate(tmpl);
    return tmpl;
  }
  static SBakeBenchGeometry Box(float x0, float y0, float x1, float y1, float z1) {
    SBakeBenchGeometry g;
    const float faces[5][4][3] = {
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},
        {{x1, y0, 0}, {x1, y1, 0}, {x1, y1, z1}, {x1, y0, z1}},
        {{x0, y1, 0}, {x0, y0, 0}, {x0, y0, z1}, {x0, y1, z1}},
        {{x1, y1, 0}, {x0, y1, 0}, {x0, y1, z1}, {x1, y1, z1}},
        {{x0, y0, 0}, {x1, y0, 0}, {x1, y0, z1}, {x0, y0, z1}},
    };
    const float normals[5][3] = {{0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int f = 0; f < 5; ++f) g.Quad(faces[f], normals[f], f % 3, f / 3, 3, 2);
    return g;
  }
  orvane::video::IBufferPtr Stream(orvane::u16 kind, const void* bytes, size_t size) {
    return lanthorn::test::MakeClientBuffer(driver.get(), kind, bytes, size);
  }
  void BakeObject(CGameObjectTemplate* tmpl, const char* name, const SBakeBenchGeometry& g) {
    using namespace orvane::video;
    CVertexStreamsPtr streams = CVertexStreams::createFromTexCoordCount(2, 1u << EVA_NORMAL);
    const auto set = [&](orvane::u32 attribute, const std::vector<float>& values, orvane::u8 components) {
      streams->setStreamAt(streams->find(attribute),
                           SVertexStream{Stream(EBK_VERTEX_DATA, values.data(), values.size() * 4), 0, EVAVT_FLOAT,
                                         components, 0, static_cast<orvane::u16>(components * 4)});
    };
    set(EVA_POSITION, g.positions, 3);
    set(EVA_NORMAL, g.normals, 3);
    set(EVA_TEXCOORD0, g.uvs, 2);
    set(EVA_TEXCOORD0 + 1, g.uvs, 2);
    const auto vertices = static_cast<orvane::u32>(g.positions.size() / 3);
    streams->setVertexCount(vertices);
    const IBufferPtr indices = Stream(EBK_INDEX_DATA, g.indices.data(), g.indices.size() * 2);
    boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh(0));
    const CMaterialPtr material = CMaterial::allocate(renderer, "mb_0");
    material->setUserData(new vrel::SMaterialUserData(material));
    mesh->addMeshBuffer(new orvane::scene::CMeshBuffer(
                            streams, CPrimitiveStream(indices, 0, static_cast<orvane::u32>(g.indices.size()), 0,
                                                      vertices, EIT_16BIT, EPT_TRIANGLES)),
                        material, nullptr);
    CLevelObject* object = level.CreateObject(level.GetRoot(), tmpl);
    object->SetObjectName(name, false, false);
    orvane::scene::ISceneNodePtr root(new orvane::scene::CEmptySceneNode());
    new orvane::scene::CMeshSceneNode(mesh, root.get());
    object->SetSceneNode(root.get());
    root->refreshAbsoluteTransformation(true, true);
    lights->RegisterObject(object);
  }

  // One bake; the whole time and the library job's run, in seconds.
  void Bake(double& whole, double& run) {
    TimedBake(level, folder / "BeastSettings.xml", lights->GetTexelPerWorldUnit(), whole, run);
  }

  SEngine engine;
  CLogManager log;
  CEditorProperties settings;
  CGameObjectsManager objects;
  CUndoManager undo{1u << 16};
  CSelectionManager selection;
  CCollisionManager collisions;
  CLevelManager level;
  char arg0[9] = "lanthorn";
  char* argv[2] = {arg0, nullptr};
  CMainOrvaneDevice device{1, argv};
  orvane::video::CNullDriverPtr driver{new orvane::video::CNullDriver(nullptr)};
  orvane::video::CMaterialRendererPtr renderer;
  std::unique_ptr<CLightBuilder> lights;
  std::filesystem::path folder;
  SBakeRunWatch watch;
};

// The harbour sample in a folder of its own, its day level loaded.
struct SSampleBakeBench : SLevelViewBench {
  // The working folder under the temporary one, removed when the process
  // ends (a kept set-up is never ended).
  static const char* Folder() {
    struct SRemoveAtExit {
      std::string name = "lanthorn-sample-bake-bench-" + std::to_string(getpid());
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

  SSampleBakeBench()
      : SLevelViewBench(Folder(), 1000, {}), folder(std::filesystem::temp_directory_path() / Folder()) {
    linkingDriver = new lanthorn::test::CLinkingDriver();
    orvane::video::test::addFallbackShader(linkingDriver.get());
    device.SetVideoDriver(linkingDriver);
    scene = new CCustomSceneManager(linkingDriver, nullptr, new CEditorCuller());
    device.SetSceneManager(scene);
    GetEditorFileSystem()->grab();
    linkingDriver->getTextureManager()->setFileSystem(GetEditorFileSystem());
    lights = std::make_unique<CLightBuilder>();
    InitLightmapDisplayParameters(linkingDriver.get());
    std::filesystem::copy(LANTHORN_SAMPLES_DIR, folder / "harbour", std::filesystem::copy_options::recursive);
    SLibraryFiles files;
    files.builtinFolder = wxString::FromUTF8((folder / "harbour").string());
    objects.SetLibraryFiles(files);
    const std::filesystem::path levelFile = folder / "harbour" / "levels" / "harbour_day.lv";
    level.ClearLevel();
    level.SetLevelPath(wxString::FromUTF8(levelFile.string()));
    settings.SetWorkingDirectory(level.GetLevelPath());
    loaded = level.Load(false);
    for (const SLogEntry* entry : log.GetEntries())
      if (entry->m_kind == SLogEntry::KIND_ERROR && problem.empty()) problem = entry->m_text.utf8_string();
    log.Clear();
  }
  ~SSampleBakeBench() {
    selection.ClearSelection();
    level.ClearLevel();
    device.SetSceneManager(nullptr);
    scene = nullptr;
    resources->unloadAll();
    lights.reset();
    device.SetVideoDriver(nullptr);
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(folder, ignored);
  }

  // One bake with the sample's settings; the whole time and the library
  // job's run, in seconds.
  void Bake(double& whole, double& run) {
    TimedBake(level, folder / "harbour" / "levels" / "BeastSettings.xml", lights->GetTexelPerWorldUnit(),
              whole, run);
  }

  std::filesystem::path folder;
  orvane::video::CNullDriverPtr linkingDriver;
  // The models load through the editor's file system, which knows the
  // solution's content folders.
  orvane::io::IFileSystemPtr fileSystem{GetEditorFileSystem()};
  boost::intrusive_ptr<orvane::collada::CResFileManager> resources{
      new orvane::collada::CResFileManager(fileSystem)};
  CCustomColladaFactory factory{fileSystem.get()};
  // The level finds its templates through the solution it belongs to.
  CSolution solution;
  std::unique_ptr<CLightBuilder> lights;
  bool loaded = false;
  std::string problem;
  SBakeRunWatch watch;
};

// Resident memory in bytes.
double BakeBenchResident() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

template <class Bench>
void BakeShareOf(benchmark::State& state, Bench& bench) {
  double whole = 0, run = 0, wholeSum = 0, runSum = 0;
  bench.log.Clear();
  bench.Bake(whole, run);  // warm-up: the textures are loaded once
  for (auto _ : state) {
    bench.Bake(whole, run);
    state.SetIterationTime(whole);
    wholeSum += whole;
    runSum += run;
  }
  state.counters["bake_ms"] = wholeSum * 1000 / state.iterations();
  state.counters["job_ms"] = runSum * 1000 / state.iterations();
  state.counters["editor_ms"] = (wholeSum - runSum) * 1000 / state.iterations();
  state.counters["share"] = runSum > 0 ? (wholeSum - runSum) / runSum : 0.0;
  for (const SLogEntry* entry : bench.log.GetEntries())
    if (entry->m_kind == SLogEntry::KIND_ERROR) {
      state.SkipWithError(entry->m_text.utf8_string().c_str());
      break;
    }
}

void BM_BakeDriverShare(benchmark::State& state) {
  BakeShareOf(state, lanthorn::bench::KeptSetUp<SBakeDriverBench>());
}
BENCHMARK(BM_BakeDriverShare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

template <class Bench>
void BakeMemoryOf(benchmark::State& state, Bench& bench) {
  double whole = 0, run = 0;
  for (auto _ : state) {
    bench.Bake(whole, run);
    const double afterOne = BakeBenchResident();
    for (int i = 0; i < 4; ++i) bench.Bake(whole, run);
    const double afterFive = BakeBenchResident();
    state.counters["rss_after_1_mb"] = afterOne / 1048576.0;
    state.counters["rss_after_5_mb"] = afterFive / 1048576.0;
    state.counters["growth"] = (afterFive - afterOne) / afterOne;
  }
}

void BM_BakeDriverMemory(benchmark::State& state) {
  BakeMemoryOf(state, lanthorn::bench::KeptSetUp<SBakeDriverBench>());
}
BENCHMARK(BM_BakeDriverMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The sample's set-up, or null (the benchmark stopped with why) when the
// level did not load.
SSampleBakeBench* LoadedSample(benchmark::State& state) {
  SSampleBakeBench& bench = lanthorn::bench::KeptSetUp<SSampleBakeBench>();
  if (bench.loaded && bench.problem.empty()) return &bench;
  state.SkipWithError(("the sample did not load: " + bench.problem).c_str());
  return nullptr;
}

// Whether the bake sent the sample's meshes with their textures and wrote
// its first page.
bool SampleBaked(benchmark::State& state, const SSampleBakeBench& bench) {
  for (const SLogEntry* entry : bench.log.GetEntries()) {
    const std::string text = entry->m_text.utf8_string();
    if (text.find("Do not send mesh data") != std::string::npos ||
        text.find("not given to the bake") != std::string::npos) {
      state.SkipWithError(text.c_str());
      return false;
    }
  }
  if (!std::filesystem::exists(bench.folder / "harbour" / "levels" / "textures" / "g0000_lm.tga")) {
    state.SkipWithError("the bake wrote no lightmap page");
    return false;
  }
  return true;
}

void BM_SampleBakeShare(benchmark::State& state) {
  SSampleBakeBench* bench = LoadedSample(state);
  if (bench == nullptr) return;
  BakeShareOf(state, *bench);
  SampleBaked(state, *bench);
}
BENCHMARK(BM_SampleBakeShare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_SampleBakeMemory(benchmark::State& state) {
  SSampleBakeBench* bench = LoadedSample(state);
  if (bench == nullptr) return;
  BakeMemoryOf(state, *bench);
  SampleBaked(state, *bench);
}
BENCHMARK(BM_SampleBakeMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
