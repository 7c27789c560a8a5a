// A level's meshes handed to the lightmapper by the bake job: 50 bake
// buffers of 10,000 triangles (500,000 in all, 5,151 vertices each with
// positions, normals and two texture sets), exported with their materials
// and instanced, against the same arrays given to the lightmapper by a bare
// loop (vertices, two UV layers, one material and group per buffer, the
// instance). The aim is at most 1.3 times the bare loop:
//   BM_BeastJobMeshExport:         the mesh exported by the bake job;
//   BM_BareBeastMeshCalls:         the bare loop;
//   BM_BeastJobExportAgainstBare:  both, alternated, with "ratio" as a counter.
// Each pass works in a fresh lightmapper manager; the pass's manager gets a
// job, so that the next manager's creation frees it.
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/BeastJob.h"
#include "LightBuilder/BeastMaterialExport.h"
#include "LightBuilder/CustomSceneNodeUD.h"
#include "beastBenchScene.h"
#include "benchSetUp.h"
#include "clientBufferTestSupport.h"
#include "lightmapper/lightmapper.h"
#include "materialRendererTestSupport.h"
#include "orvane/engineStartCounting.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CVertexStreams.h"

namespace {

// The grid of 101 by 51 vertices has 100 by 50 cells of two triangles each, which gives the 10,000
// triangles of a buffer. Its 5,151 vertices must stay within 65,536, because the mesh buffers use
// 16-bit indices.
constexpr int kBeastJobBenchBuffers = 50;
constexpr int kBeastJobBenchColumns = 101;  // vertices along x
constexpr int kBeastJobBenchRows = 51;
constexpr int kBeastJobBenchVertices = kBeastJobBenchColumns * kBeastJobBenchRows;

// Holds the one set of arrays that both sides export: the bake job through `mesh`, the bare loop
// straight from the vectors.
struct SBeastJobBench : lanthorn::bench::SBenchSetUp {
  struct SEngine {
    SEngine() { orvane::startEngine(); }
    ~SEngine() { orvane::stopEngine(); }
  };

  orvane::video::IBufferPtr Stream(orvane::u16 kind, const void* bytes, size_t size) {
    return lanthorn::test::MakeClientBuffer(driver.get(), kind, bytes, size);
  }

  SBeastJobBench() {
    using namespace orvane::video;
    renderer = test::defineRenderer(driver.get(), kBeastClassicRenderer, nullptr, {{"Lightmapped", 1, 700}},
                                    {{"DoNotReceiveShadow", ESPT_CONSTANT, ESPVT_INT, 1}});
    // The vectors are filled completely before any stream takes their data(), so no later growth
    // can move the memory behind it.
    for (int y = 0; y < kBeastJobBenchRows; ++y)
      for (int x = 0; x < kBeastJobBenchColumns; ++x) {
        positions.push_back({float(x), float(y), 0.0f});
        normals.push_back({0.0f, 0.0f, 1.0f});
        // Dividing by the count less one makes the coordinates reach both 0 and 1: x = 50 gives
        // 0.5 and x = 100 gives 1.
        uvs.push_back({float(x) / (kBeastJobBenchColumns - 1), float(y) / (kBeastJobBenchRows - 1)});
      }
    for (int y = 0; y + 1 < kBeastJobBenchRows; ++y)
      for (int x = 0; x + 1 < kBeastJobBenchColumns; ++x) {
        // Gives the index of a corner of the cell at (x, y), as vertices are stored row by row.
        // For the first cell the loop below yields 0, 101, 102 and 0, 102, 1, two triangles
        // sharing the diagonal.
        const auto v = [&](int dx, int dy) { return (y + dy) * kBeastJobBenchColumns + x + dx; };
        for (const int index : {v(0, 0), v(0, 1), v(1, 1), v(0, 0), v(1, 1), v(1, 0)}) {
          // The same indices are kept in two widths: 16 bits for the mesh buffers and 32 bits for
          // the bare loop, whose offsets outgrow 16 bits.
          indices16.push_back(static_cast<orvane::u16>(index));
          indices32.push_back(index);
        }
      }
    mesh = new orvane::scene::CSimpleMesh(0);
    for (int b = 0; b < kBeastJobBenchBuffers; ++b) {
      CVertexStreamsPtr streams = CVertexStreams::createFromTexCoordCount(2, 1u << EVA_NORMAL);
      // Gives one attribute its own tightly packed buffer with offset 0. The stride is the
      // component count times the four bytes of a float: 12 for positions and normals, 8 for
      // texture coordinates.
      const auto set = [&](orvane::u32 attribute, const void* values, size_t bytes, orvane::u8 components) {
        streams->setStreamAt(streams->find(attribute),
                             SVertexStream{Stream(EBK_VERTEX_DATA, values, bytes), 0, EVAVT_FLOAT, components,
                                           0, static_cast<orvane::u16>(components * 4)});
      };
      set(EVA_POSITION, positions.data(), positions.size() * sizeof(ILBVec3), 3);
      set(EVA_NORMAL, normals.data(), normals.size() * sizeof(ILBVec3), 3);
      set(EVA_TEXCOORD0, uvs.data(), uvs.size() * sizeof(ILBVec2), 2);
      set(EVA_TEXCOORD0 + 1, uvs.data(), uvs.size() * sizeof(ILBVec2), 2);
      streams->setVertexCount(kBeastJobBenchVertices);
      const IBufferPtr indexBuffer = Stream(EBK_INDEX_DATA, indices16.data(), indices16.size() * 2);
      orvane::scene::CMeshBufferPtr buffer = new orvane::scene::CMeshBuffer(
          streams, CPrimitiveStream(indexBuffer, 0, static_cast<orvane::u32>(indices16.size()), 0,
                                    kBeastJobBenchVertices, EIT_16BIT, EPT_TRIANGLES));
      // Each buffer gets a material of its own, mb_0 to mb_49, so the job meets as many materials
      // as the bare loop creates.
      const CMaterialPtr material = CMaterial::allocate(renderer, ("mb_" + std::to_string(b)).c_str());
      material->setUserData(new vrel::SMaterialUserData(material));
      mesh->addMeshBuffer(buffer, material, nullptr);
    }
    data = new SCustomSceneNodeUD();
    // Paired with the drop in the destructor; `data` is a raw pointer, so nothing else in this
    // struct releases it.
    data->grab();
    // The names handed over later are char16_t strings, so the encoding is set before the first
    // manager is made.
    ILBSetStringEncodingImp(ILB_SE_UTF16);
    ILBSetLogTargetImp(0, 0, nullptr);
    ILBSetLogTargetImp(1, 0, nullptr);
  }
  // The mesh is released here, before any member is destroyed, so its buffers and materials go
  // while driver and engine are still there.
  ~SBeastJobBench() {
    data->drop();
    mesh = nullptr;
  }

  // Declared first so that the engine starts before the driver is made and, as members are
  // destroyed in reverse order, stops after all the others are gone.
  SEngine engine;
  orvane::video::CNullDriverPtr driver{new orvane::video::CNullDriver(nullptr)};
  orvane::video::CMaterialRendererPtr renderer;
  std::vector<ILBVec3> positions, normals;
  std::vector<ILBVec2> uvs;
  std::vector<orvane::u16> indices16;
  std::vector<int32_t> indices32;
  boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh;
  SCustomSceneNodeUD* data = nullptr;
  bool warmedUp = false;
};

// Returns the seconds for making the job and exporting the mesh. Creating the manager and scene
// lies before the clock starts, and End comes after it stops. The job itself is destroyed on
// return, outside the measured time.
double ExportBeastJobMesh(SBeastJobBench& bench) {
  lanthorn::bench::SBeastBenchScene library;
  const auto start = std::chrono::steady_clock::now();
  BeastJob job(library.manager, library.scene);
  job.addMeshInstance(bench.driver.get(), "Level", bench.data, *bench.mesh, orvane::core::matrix4(), 1.0f);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  library.End();
  return elapsed.count();
}

// Makes the same mesh by direct calls, with the same span timed as in ExportBeastJobMesh.
double BareBeastMeshCalls(SBeastJobBench& bench) {
  lanthorn::bench::SBeastBenchScene library;
  const auto start = std::chrono::steady_clock::now();
  ILBMeshHandle mesh = nullptr;
  ILBBeginMesh(library.manager, u"Bare", &mesh);
  // The blocks are added one after another to a single mesh, so the vertices of buffer b start at
  // b * 5151. The texture coordinates and indices below rely on this order.
  for (int b = 0; b < kBeastJobBenchBuffers; ++b)
    ILBAddVertexData(mesh, bench.positions.data(), bench.normals.data(), kBeastJobBenchVertices);
  // Reused for both layers: clear keeps the capacity, so only the first layer pays for growth.
  std::vector<ILBVec2> layer;
  for (const char16_t* name : {u"uv0", u"uv1"}) {
    layer.clear();
    // A layer covers the whole mesh, hence 50 * 5,151 = 257,550 coordinates in the order of the
    // vertices.
    for (int b = 0; b < kBeastJobBenchBuffers; ++b)
      layer.insert(layer.end(), bench.uvs.begin(), bench.uvs.end());
    ILBBeginUVLayer(mesh, name);
    ILBAddUVData(mesh, layer.data(), static_cast<int32_t>(layer.size()));
    ILBEndUVLayer(mesh);
  }
  std::vector<int32_t> indices(bench.indices32.size());
  for (int b = 0; b < kBeastJobBenchBuffers; ++b) {
    const std::u16string name = u"Bare_" + ToBeastString(std::to_string(b));
    ILBMaterialHandle material = nullptr;
    ILBCreateMaterial(library.scene, name.c_str(), &material);
    // Moves the indices from the buffer's own count to the mesh's: index 102 of buffer 2 becomes
    // 102 + 10,302 = 10,404.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = bench.indices32[i] + b * kBeastJobBenchVertices;
    // The group carries the name of the material created just above, which is what links the two.
    ILBBeginMaterialGroup(mesh, name.c_str());
    ILBAddTriangleData(mesh, indices.data(), static_cast<int32_t>(indices.size()));
    ILBEndMaterialGroup(mesh);
  }
  ILBEndMesh(mesh);
  const ILBMatrix4x4 identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  ILBInstanceHandle instance = nullptr;
  ILBCreateInstance(library.scene, mesh, u"Bare", &identity, &instance);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  library.End();
  return elapsed.count();
}

// Runs each side once unmeasured, so that first-use costs fall on neither. The flag lives in the
// set-up, so a newly made one is warmed again.
SBeastJobBench& WarmBeastJobBench() {
  SBeastJobBench& bench = lanthorn::bench::KeptSetUp<SBeastJobBench>();
  if (!bench.warmedUp) {
    ExportBeastJobMesh(bench);
    BareBeastMeshCalls(bench);
    bench.warmedUp = true;
  }
  return bench;
}

void BM_BeastJobMeshExport(benchmark::State& state) {
  SBeastJobBench& bench = WarmBeastJobBench();
  // Manual timing counts only the seconds returned, leaving out the making and ending of the
  // scene.
  for (auto _ : state) state.SetIterationTime(ExportBeastJobMesh(bench));
  state.counters["triangles"] =
      kBeastJobBenchBuffers * (kBeastJobBenchColumns - 1) * (kBeastJobBenchRows - 1) * 2;
}
BENCHMARK(BM_BeastJobMeshExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_BareBeastMeshCalls(benchmark::State& state) {
  SBeastJobBench& bench = WarmBeastJobBench();
  for (auto _ : state) state.SetIterationTime(BareBeastMeshCalls(bench));
}
BENCHMARK(BM_BareBeastMeshCalls)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The iteration time reported here also includes both scenes' set-up, as it is not manual; the
// counters use only the returned seconds.
void BM_BeastJobExportAgainstBare(benchmark::State& state) {
  SBeastJobBench& bench = WarmBeastJobBench();
  double exported = 0.0;
  double bare = 0.0;
  for (auto _ : state) {
    exported += ExportBeastJobMesh(bench);
    bare += BareBeastMeshCalls(bench);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["export_ms"] = exported * 1000 / n;
  state.counters["bare_ms"] = bare * 1000 / n;
  // For example, 0.6 s against 0.5 s over the ten passes gives 1.2, inside the aim. A zero bare
  // time reports 0 instead of dividing.
  state.counters["ratio"] = bare > 0.0 ? exported / bare : 0.0;
}
BENCHMARK(BM_BeastJobExportAgainstBare)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
