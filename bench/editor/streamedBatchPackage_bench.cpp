// The batch-streaming package of 200,000 triangles in 5,000 segments and 200
// LOD groups: the streamed batch-mesh compiler's whole pass and package,
// against the zip writer alone putting the same entry bytes into an archive
// the same way. The compiler's run includes the converter (the stand-in): it
// is timed in the same loop on its own and taken off the ratio. The exact
// grid fill is timed apart. Everything goes to a fresh temporary folder,
// removed at exit; the converter's registry value lives in a configuration
// folder made there.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../orvane/sideBySide.h"
#include "batchMeshTestSupport.h"
#include "buildPaths.h"
#include "orvane/core/SRegularGrid.h"
#include "orvane/engineStartCounting.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/io/IOUtils.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/SSegmentGridWriter.h"
#include "orvane/scene/SStreamedBatchMeshWithLodCompiler.h"
#include "orvane/scene/SStreamedBatchPackage.h"
#include "orvane/video/CMaterial.h"
#include "platform/registry.h"
#include "tableRendererSupport.h"
#include "tbx/core/thread.h"
#include "videoDriverTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace orvane;

// At 40 triangles a segment this gives the 200,000 triangles of the package. The fans are built
// with that count in mind, so a change here or to kFanVertices changes the total.
constexpr u32 kSegments = 5000;
// A group takes two segments, one a level, so 400 of the 5,000 belong to LOD nodes. Twice this
// number must not exceed kSegments: the count of plain segments is an unsigned subtraction and
// would wrap.
constexpr u32 kLodGroups = 200;
// A fan of 42 vertices: 40 triangles a segment.
constexpr u32 kFanVertices = 42;

// A node that registers one draw a mesh buffer, the level in the argument's
// top byte, and draws it through the scene manager's current driver.
template <class TBase>
class CPackageBenchNode : public TBase {
 public:
  using TBase::TBase;
  // Both registration entry points lead to the same code, as both render entry points do, so the
  // node registers the same draws whichever one the scene manager calls.
  bool onRegisterSceneNode(void* context) override { return onRegisterThroughDelegate(context); }
  bool onRegisterThroughDelegate(void* context) override {
    for (u32 i = 0; i < Buffers.size(); ++i) {
      video::CMaterialPtr none;
      // The low 24 bits carry the buffer's index plus one. Buffer 1 at level 1 becomes 0x01000002,
      // from which render takes 2 and then index 1. No material goes along here; render sets it on
      // the driver itself.
      this->getSceneManager()->registerNode(this, context, none, (Levels[i] << 24) | (i + 1), scene::ESNRP_SOLID,
                                            nullptr, scene::NO_LAYER_OVERRIDE);
    }
    return true;
  }
  void render(void*) override {
    u32 argument = 0;
    this->getSceneManager()->getCurrentRenderedNode(&argument);
    // The mask removes the level before the one is taken off. An argument of 0 wraps to
    // 0xFFFFFFFF, which the bounds check below turns into a draw of nothing.
    const u32 index = (argument & 0xFFFFFF) - 1;
    if (index >= Buffers.size()) return;
    video::IVideoDriver* driver = this->getSceneManager()->getCurrentDriver();
    // The fans are built in level coordinates, so the world transform is the identity and the
    // node's own position plays no part in the draw.
    driver->setTransform(video::ETS_WORLD, core::matrix4());
    driver->setMaterial(Material);
    driver->drawMeshBuffer(Buffers[index].get());
  }
  void renderThroughDelegate(void* context) override { render(context); }
  video::CMaterialPtr Material;
  std::vector<scene::CMeshBufferPtr> Buffers;
  // Runs parallel to Buffers: registration reads Levels[i] for each buffer without a check, so
  // both must be filled to the same length.
  std::vector<u32> Levels;
};

// The scene that both benchmarks compile. The constructor does all the building, so compile can
// run again and again over the same nodes with nothing but the archive name changing.
struct SPackageBench {
  SPackageBench() {
    startEngine();
    tbx::ThreadMgr::Get()->SetMainThread();
    const std::string config = (folder / "config").string();
    const std::string temp = (folder / "temp").string();
    fs::create_directories(config);
    fs::create_directories(temp);
    // The environment is redirected before the registry value is written, so that the value lands
    // under the bench's folder. The folder path itself came from its member initialiser, which ran
    // before this body, so the new TMPDIR does not move it.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("TMPDIR", temp.c_str(), 1);
    platform::registry::SetString("Software\\Hollenby\\Lanthorn\\ColladaConverter", "Path",
                                  LANTHORN_CONVERTER_STAND_IN);
    driver = new video::test::CRecordingDriver(true);
    scene = new scene::CSceneManager(nullptr, driver.get());
    const video::SShaderVertexAttribute position("position", video::EVA_POSITION, video::EVCT_FLOAT, 3, 0);
    video::IShaderPtr shader = video::test::makeTableShader(7, "batched", {}, {position});
    shader->setFlags(shader->getFlags() | video::IShader::FLAG_UNLIT_STATIC);
    renderer = video::test::makeTableRenderer(driver.get(), "stone renderer", {{"t", {{shader}}}});
    material = video::CMaterial::allocate(renderer, "stone");

    // 4,600 plain segments and 200 LOD nodes of two levels, spread over a
    // square of 50,000 units: a grid of 10 x 10 cells of 5,000.
    const u32 plain = kSegments - 2 * kLodGroups;
    for (u32 s = 0; s < plain; ++s) {
      auto* node = new CPackageBenchNode<scene::CEmptySceneNode>(-1, scene->getRootSceneNode());
      node->Material = material;
      // Seventy fans a row, 700 units apart: segment 4,599 is in column 49 of row 65, at (34300,
      // 45500). A radius of 300 leaves 100 units between neighbours, so plain segments do not
      // overlap one another.
      node->Buffers.push_back(fan(f32(s % 70) * 700.f, f32(s / 70) * 700.f, 300.f));
      node->Levels.push_back(0);
      nodes.emplace_back(node);
      // The node is stored in the list first and dropped after, so that a reference is held when
      // the creating one is given up.
      node->drop();
    }
    // One threshold parts two levels, which matches the two buffers each LOD node gets below.
    std::vector<f32> thresholds = {1000.f}, margins = {50.f};
    const scene::ILodSelectorPtr selector = new scene::CRangeLodSelector(thresholds, margins);
    for (u32 g = 0; g < kLodGroups; ++g) {
      auto* node = new CPackageBenchNode<scene::CLodMeshSceneNode>(selector, nullptr, -1, core::vector3df(),
                                                                   core::quaternion(), core::vector3df(1));
      scene->getRootSceneNode()->addChild(node);
      node->Material = material;
      // Fifteen groups a row, 3,300 units apart: group 199 is in column 4 of row 13, centred on
      // (13300, 43000).
      const f32 x = f32(g % 15) * 3300.f + 100.f, y = f32(g / 15) * 3300.f + 100.f;
      // Both levels share a centre and have 40 triangles each; the second differs by its smaller
      // radius. Their arguments at registration are 0x00000001 and 0x01000002.
      node->Buffers = {fan(x, y, 400.f), fan(x, y, 380.f)};
      node->Levels = {0, 1};
      nodes.emplace_back(node);
      node->drop();
    }
  }
  ~SPackageBench() {
    nodes.clear();
    scene = nullptr;
    fs::remove_all(folder);
  }

  // Builds one segment as a mesh buffer: a centre vertex, a rim around it, and 16-bit triangle
  // indices, with three floats a vertex and no other attribute.
  scene::CMeshBufferPtr fan(f32 x, f32 y, f32 radius) {
    std::vector<f32> positions = {x, y, 0};
    for (u32 i = 1; i < kFanVertices; ++i) {
      const f32 angle = f32(i) * 6.2831853f / f32(kFanVertices - 1);
      // The height rises by one unit a rim vertex, from 1 to 41 over a centre at 0, so the fan is
      // not flat and its box has a depth.
      positions.insert(positions.end(), {x + radius * std::cos(angle), y + radius * std::sin(angle), f32(i)});
    }
    std::vector<u16> indices;
    // Runs from 1 to 40, giving 40 triangles and 120 indices. The 41 rim vertices go right round,
    // and the wedge between vertex 41 and vertex 1 is left open.
    for (u32 i = 1; i + 1 < kFanVertices; ++i) indices.insert(indices.end(), {0, u16(i), u16(i + 1)});
    video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(1);
    streams->setupStreams(video::test::makeBatchTestBuffer(driver.get(), video::EBK_VERTEX_DATA, positions.data(),
                                                           u32(positions.size() * 4)),
                          1);
    streams->setVertexCount(kFanVertices);
    return new scene::CMeshBuffer(
        streams,
        video::CPrimitiveStream(video::test::makeBatchTestBuffer(driver.get(), video::EBK_INDEX_DATA, indices.data(),
                                                                 u32(indices.size() * 2)),
                                0, u32(indices.size()), 0, kFanVertices, video::EIT_16BIT, video::EPT_TRIANGLES));
  }

  // Makes a new compiler for each call and returns whether the archive was written.
  // CGridFillTimingCompiler is constructed with the same numbers, so the two must change together
  // for the fill to be that of this package.
  bool compile(const std::string& archive) {
    scene::SStreamedBatchMeshWithLodCompiler compiler(driver, scene.get(), 0xC800000u, 0x3200000u, archive, 10, 10, 1,
                                                      1, 4, 4);
    scene->compile(scene::SSceneNodeArray{nullptr}, &compiler);
    return compiler.wasWritten();
  }

  fs::path folder = fs::temp_directory_path() / ("lanthorn-package-bench-" + std::to_string(getpid()));
  boost::intrusive_ptr<video::test::CRecordingDriver> driver;
  scene::CSceneManagerPtr scene;
  video::CMaterialRendererPtr renderer;
  video::CMaterialPtr material;
  std::vector<scene::ISceneNodePtr> nodes;
};

// Built on the first call and shared by both benchmarks, so the cost of making the scene falls
// outside their timed loops.
SPackageBench& Bench() {
  static auto* bench = new SPackageBench();
  return *bench;
}

// The package's entries read back from an archive the compiler wrote.
scene::SStreamedBatchPackage readPackage(const std::string& archive, const std::string& baseName) {
  boost::intrusive_ptr<io::CTbxFileSystem> files(new io::CTbxFileSystem());
  files->addZipFileArchive(archive.c_str(), true, false);
  // Copies one entry into memory. An entry that is missing or read short comes back as an empty
  // file and not as an error, so the caller sees a smaller package.
  auto entry = [&](const std::string& name) {
    io::CMemoryWriteFilePtr out = new io::CMemoryWriteFile;
    if (io::IReadFilePtr file = files->createAndOpenFile(name.c_str())) {
      std::vector<u8> bytes(file->getSize());
      if (!bytes.empty() && file->read(bytes.data(), u32(bytes.size())) == s32(bytes.size()))
        out->write(bytes.data(), u32(bytes.size()));
    }
    return out;
  };
  scene::SStreamedBatchPackage package;
  // The materials entry is named after the archive: source.zip holds source_materials.bdae. The
  // base name passed in must therefore match the file name.
  const io::CMemoryWriteFilePtr materials = entry(baseName + "_materials.bdae");
  package.Materials.assign(materials->getData(), materials->getData() + materials->getSize());
  package.BihData = entry("bih_data.bin");
  package.BihStruct = entry("bih_struct.bin");
  package.BatchInfo = entry("batch_info.bin");
  package.StreamInfo = entry("stream_info.bin");
  package.LodTable = entry("lod_table.bin");
  package.LodData = entry("lod_data.bin");
  package.LodSelector = entry("lod_selector.bin");
  return package;
}

// The converter's part of the compiler's run: the batch records and the
// materials of one batch through the stand-in.
struct SConverterRun {
  explicit SConverterRun(SPackageBench& bench) : target(nullptr, 0, 0, 0, 0, video::EIT_16BIT, video::EPT_TRIANGLES) {
    video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(1);
    // Nine zero floats are 36 bytes, one triangle of three positions. The vertices serve just to
    // give the batch a vertex layout to map the material's attributes to.
    const f32 zero[9] = {};
    streams->setupStreams(video::test::makeBatchTestBuffer(bench.driver.get(), video::EBK_VERTEX_DATA, zero, 36), 1);
    streams->setVertexCount(3);
    batches = {{bench.material, video::CMaterialVertexAttributeMap::create(bench.renderer, *streams), streams}};
  }
  bool run() const {
    // The output is new on each run, so it does not grow from one iteration to the next, and it is
    // thrown away: the return value is what counts.
    io::CMemoryWriteFilePtr file = new io::CMemoryWriteFile;
    std::vector<u8> materials;
    return io::writeBatchInfoRecords(batches, target, file, materials) != 0;
  }
  std::vector<io::SBatchInfoSource> batches;
  video::CPrimitiveStream target;
};

// The wall time and this thread's processor time of one run, milliseconds.
struct STimes {
  double Wall = 0;
  double Processor = 0;
};
template <class Run>
STimes timed(Run run) {
  auto processor = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
  };
  const auto wallStart = std::chrono::steady_clock::now();
  const double processorStart = processor();
  run();
  // Braced initialisers are evaluated left to right, so the wall clock is stopped before the
  // processor clock is read again.
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count(),
          processor() - processorStart};
}

// "ratio" is (compiler - converter) / zip writer alone, each side's median
// wall time over the same iterations, the three run one after another in
// each (the aim is 3 or less); "processor_ratio" the same of this thread's
// processor time, steadier on a machine other programs load (the
// converter's own process is not in it).
void BM_StreamedBatchPackageAgainstZipWriterRatio(benchmark::State& state) {
  SPackageBench& bench = Bench();
  const std::string archive = (bench.folder / "city.zip").string();
  const std::string source = (bench.folder / "source.zip").string();
  // This untimed compile supplies the entry bytes for the zip writer's side, and shows before the
  // loop that a package can be written at all.
  if (!bench.compile(source)) {
    state.SkipWithError("the package was not written");
    return;
  }
  const scene::SStreamedBatchPackage package = readPackage(source, "source");
  const std::string zipped = (bench.folder / "zip.zip").string();
  const SConverterRun converter(bench);
  std::vector<STimes> compileTimes, zipTimes, converterTimes;
  bool done = true;
  for (auto _ : state) {
    // The call stands to the left of "&& done" on purpose: the other way round, an earlier failure
    // would skip the work and the time of an empty run would be recorded.
    compileTimes.push_back(timed([&] { done = bench.compile(archive) && done; }));
    zipTimes.push_back(timed([&] { done = scene::writeStreamedBatchPackage(zipped, package) && done; }));
    converterTimes.push_back(timed([&] { done = converter.run() && done; }));
    if (!done) {
      state.SkipWithError("a package or the materials were not written");
      return;
    }
  }
  // The first index is 0 for wall time and 1 for processor time; the second follows the order of
  // names below, which the ratios rely on: compiler, zip, converter.
  double medians[2][3];
  const char* const names[3] = {"compiler", "zip", "converter"};
  const std::vector<STimes>* sides[3] = {&compileTimes, &zipTimes, &converterTimes};
  for (u32 side = 0; side < 3; ++side) {
    std::vector<double> wall, processor;
    for (const STimes& times : *sides[side]) {
      wall.push_back(times.Wall);
      processor.push_back(times.Processor);
    }
    medians[0][side] = orvane::bench::medianOf(wall);
    medians[1][side] = orvane::bench::medianOf(processor);
    state.counters[std::string(names[side]) + "_ms"] = medians[0][side];
    state.counters[std::string(names[side]) + "_min_ms"] = *std::min_element(wall.begin(), wall.end());
    state.counters[std::string(names[side]) + "_cpu_ms"] = medians[1][side];
    state.counters[std::string(names[side]) + "_cpu_min_ms"] = *std::min_element(processor.begin(), processor.end());
  }
  // With medians of 100 ms for the compiler, 40 for the converter and 20 for the zip writer this
  // is (100 - 40) / 20 = 3. A zip median of zero gives 0 and not a division by zero.
  state.counters["ratio"] = medians[0][1] > 0 ? (medians[0][0] - medians[0][2]) / medians[0][1] : 0;
  state.counters["processor_ratio"] = medians[1][1] > 0 ? (medians[1][0] - medians[1][2]) / medians[1][1] : 0;
  state.counters["bih_data_bytes"] = package.BihData->getSize();
}
// The benchmark's own time covers all three sides of an iteration together, so the counters are
// what to read. The fixed count also ensures that the medians and minimums have values to work on.
BENCHMARK(BM_StreamedBatchPackageAgainstZipWriterRatio)->Iterations(30)->Unit(benchmark::kMillisecond);

// A compiler that, once its batch mesh is built, times the exact fill of
// the grid the package gets: the grid segments, each entering the cells
// with the finer LOD levels of its group, into cells of its own.
class CGridFillTimingCompiler : public scene::SStreamedBatchMeshWithLodCompiler {
 public:
  using SStreamedBatchMeshWithLodCompiler::SStreamedBatchMeshWithLodCompiler;
  void onBatchMeshBuilt(scene::CBatchMesh<>& mesh) override {
    std::vector<core::SGridRecord> records;
    core::aabbox3df box;
    for (u32 id = 0; id < mesh.getTotalSegmentCount(); ++id) {
      const auto* segment = mesh.getSegment(id);
      if (!(segment->getFlags() & scene::ESF_GRID)) continue;
      core::SGridRecord record;
      record.SegmentId = id;
      if (segment->getBoundingBox()) record.Box = *segment->getBoundingBox();
      // An empty box must not stretch the grid's bounds, but its segment is still recorded and
      // handed to the fill.
      if (!record.Box.isEmpty()) box.includeBox(record.Box);
      records.push_back(record);
    }
    // Indexed by segment id, so it is sized for all segments of the mesh and not just for those in
    // the grid.
    std::vector<std::vector<u32>> links(mesh.getTotalSegmentCount());
    for (const SLodGroup& group : getLodGroups()) {
      const u32 levels = group.getLevelCount();
      // Links each segment of a group's last level to those of all levels before it. With segment
      // 10 at level 0 and 11 at level 1, links[11] becomes {10}. A group of one level adds
      // nothing.
      for (u32 level = 0; level + 1 < levels; ++level)
        for (const SLodReference& finer : group.Levels[level])
          for (const SLodReference& last : group.Levels[levels - 1]) links[last.SegmentId].push_back(finer.SegmentId);
    }
    const core::SRegularGrid grid(box, 10, 10, 1);
    std::vector<std::vector<u32>> cells = grid.makeCells();
    // Gathering the records, the links and the empty cells is done by now, so the fill alone is
    // timed.
    Fill = timed([&] { Readable = core::fillCellsExact(mesh, records, &links, grid, cells); });
  }
  STimes Fill;
  bool Readable = false;
};

void BM_StreamedBatchPackageExactGridFill(benchmark::State& state) {
  SPackageBench& bench = Bench();
  const std::string archive = (bench.folder / "fill.zip").string();
  std::vector<double> times, processorTimes;
  for (auto _ : state) {
    // A new compiler each time starts with Readable false, so a run in which the fill never
    // happened or failed is caught by the check below.
    CGridFillTimingCompiler compiler(bench.driver, bench.scene.get(), 0xC800000u, 0x3200000u, archive, 10, 10, 1, 1, 4,
                                     4);
    bench.scene->compile(scene::SSceneNodeArray{nullptr}, &compiler);
    if (!compiler.wasWritten() || !compiler.Readable) {
      state.SkipWithError("the package was not written");
      return;
    }
    // Manual time is given in seconds while Fill is in milliseconds: 250 ms becomes 0.25. The
    // compile around the fill is thus left out of the reported time.
    state.SetIterationTime(compiler.Fill.Wall / 1000);
    times.push_back(compiler.Fill.Wall);
    processorTimes.push_back(compiler.Fill.Processor);
  }
  state.counters["fill_ms"] = orvane::bench::medianOf(times);
  state.counters["fill_min_ms"] = *std::min_element(times.begin(), times.end());
  state.counters["fill_cpu_ms"] = orvane::bench::medianOf(processorTimes);
  state.counters["fill_cpu_min_ms"] = *std::min_element(processorTimes.begin(), processorTimes.end());
}
BENCHMARK(BM_StreamedBatchPackageExactGridFill)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
