// Batch compilation: 10,000 draws of 12 to 200 vertices appended through the
// batch compiler driver, against copying the same vertex and index bytes and
// rebasing the indices in a plain loop; and a package of nine entries, 50 MiB
// in all, written through the zip writer into a memory write file, against
// zlib's crc32 and memcpy of the same bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/CZipWriter.h"
#include "orvane/scene/CBatchCompilerDriver.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CNullDriver.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::video;

constexpr u32 kCompileDraws = 10000;
// Room for 60,000 vertices of three floats. That is below 65,536, so a 16-bit index can reach
// every vertex of a full batch.
constexpr u32 kCompileBatchVertexBytes = 60000 * 12;
constexpr u32 kCompileBatchIndexBytes = 180000 * 2;

// Gives a size from 12 to 200 that depends on the draw number alone, so both sides see the same
// sequence: 12, 49, 86 and so on. 37 and 189 share no factor, so all 189 sizes occur before the
// sequence repeats.
u32 compileDrawVertices(u32 draw) { return 12 + (draw * 37) % 189; }

// Ends batches and hears of segments, keeping nothing.
class CBenchBatchCompiler : public scene::IBatchCompiler {
 public:
  void compileSegment(const scene::SSegmentCompileInfo&) override { ++Segments; }
  void onEndOfBatch(scene::SBatchBuffer& buffer, scene::SBatchContext&) override {
    // The finished vertices are marked as used, as the plain copy does with its own array.
    benchmark::DoNotOptimize(buffer.Buffer->getVertexBuffer()->getData());
    ++Batches;
  }
  void onStartOfBatch(scene::SBatchContext&) override {}
  void finalize() override {}
  IVideoDriver* getVideoDriver() override { return nullptr; }
  u32 Segments = 0;
  u32 Batches = 0;
};

// The meshes drawn: for each size from 12 to 200 vertices, float positions
// in a client buffer and a 16-bit triangle list over them.
struct SCompileMeshes {
  // Builds every size once, so that a draw only picks its mesh by vertex count. The arrays are
  // indexed by that count directly, which leaves entries 0 to 11 empty.
  explicit SCompileMeshes(IVideoDriver* driver) {
    for (u32 n = 12; n <= 200; ++n) {
      std::vector<f32>& positions = Positions[n];
      for (u32 v = 0; v < n; ++v) positions.insert(positions.end(), {f32(v), f32(v % 3), f32(v % 5)});
      std::vector<u16>& indices = Indices[n];
      // Each triangle starts one vertex after the last, so n vertices give n - 2 triangles: 30
      // indices for 12 vertices and 594 for 200.
      for (u32 i = 0; i + 2 < n; ++i) indices.insert(indices.end(), {u16(i), u16(i + 1), u16(i + 2)});
      SBufferDescription vertices;
      vertices.Size = u32(positions.size() * 4);
      // This points into the member vector, which is already full; growing it later could move the
      // floats and leave the pointer dangling.
      vertices.ClientData = positions.data();
      IBufferPtr vertexBuffer;
      driver->createBuffer(vertexBuffer, vertices);
      SBufferDescription index;
      index.Kind = EBK_INDEX_DATA;
      index.Size = u32(indices.size() * 2);
      index.ClientData = indices.data();
      IBufferPtr indexBuffer;
      driver->createBuffer(indexBuffer, index);
      Streams[n] = CVertexStreams::createFromMask(1);
      Streams[n]->setupStreams(vertexBuffer, 1);
      Streams[n]->setVertexCount(n);
      Primitives[n] = CPrimitiveStream(indexBuffer, 0, u32(indices.size()), 0, n, EIT_16BIT, EPT_TRIANGLES);
    }
  }
  // The client data is declared before the streams and primitives. Members are destroyed in
  // reverse order, so the data outlives them.
  std::vector<f32> Positions[201];
  std::vector<u16> Indices[201];
  CVertexStreamsPtr Streams[201];
  CPrimitiveStream Primitives[201];
};

// Holds the batch compiler and all it draws with. The constructor opens a scene and sets the one
// material, the destructor closes the scene, and run may be called any number of times in between.
struct SBatchCompile {
  SBatchCompile() : driver(new CNullDriver(nullptr)), meshes(driver.get()) {
    IShaderPtr shader = new IShader(1, "batched", nullptr);
    shader->setFlags(shader->getFlags() | IShader::FLAG_LINKED | IShader::FLAG_UNLIT_STATIC);
    // One position of three floats, which matches the 12-byte vertices of the meshes.
    shader->setVertexAttributes({SShaderVertexAttribute("position", EVA_POSITION, EVCT_FLOAT, 3, 0)});
    SMaterialRendererPassSource pass;
    pass.Shader = shader.get();
    SMaterialRendererTechniqueSource technique;
    // The source structures point to one another on the stack, so they all have to stay in scope
    // until allocate has returned.
    technique.Passes = &pass;
    technique.PassCount = 1;
    SMaterialRendererSource source;
    source.Driver = driver.get();
    source.Name = "r";
    source.Techniques = &technique;
    source.TechniqueCount = 1;
    CMaterialRenderer::allocate(renderer, source);
    material = CMaterial::allocate(renderer, "m");
    compiler = new scene::CBatchCompilerDriver(kCompileBatchVertexBytes, kCompileBatchIndexBytes, driver, nullptr,
                                               EIT_16BIT);
    // One object serves all three callbacks. It is declared before the compiler, so it is still
    // there when the compiler goes.
    compiler->setStartOfBatchCallback(&callbacks);
    compiler->setEndOfBatchCallback(&callbacks);
    compiler->setSegmentCompileCallback(&callbacks);
    compiler->beginScene(0);
    compiler->setMaterial(material);
  }
  // Closes the scene while everything it uses is alive, then drops the compiler, the material and
  // the renderer in turn. The meshes and the driver go last, as members.
  ~SBatchCompile() {
    compiler->endScene();
    compiler = nullptr;
    material = nullptr;
    renderer = nullptr;
  }
  void run() {
    for (u32 i = 0; i < kCompileDraws; ++i) {
      const u32 n = compileDrawVertices(i);
      compiler->drawPrimitives(meshes.Streams[n].get(), meshes.Primitives[n]);
    }
    // The last batch is only partly full, so it is flushed here; each run thus pays for all its
    // batches and leaves none to the next.
    compiler->flushBatch(true);
  }

  // The driver has to be declared before the meshes, whose constructor creates buffers with it.
  CNullDriverPtr driver;
  SCompileMeshes meshes;
  CMaterialRendererPtr renderer;
  CMaterialPtr material;
  CBenchBatchCompiler callbacks;
  scene::CBatchCompilerDriverPtr compiler;
};

// The same bytes copied, the indices rebased, a batch started anew when full.
struct SBareCompile {
  explicit SBareCompile(const SCompileMeshes& meshes) : meshes(meshes) {}
  void run() {
    u32 usedVertices = 0, usedIndices = 0;
    for (u32 i = 0; i < kCompileDraws; ++i) {
      const u32 n = compileDrawVertices(i);
      const std::vector<u16>& in = meshes.Indices[n];
      // Tested before copying, so a draw is never split between batches. A draw has fewer than
      // three indices to a vertex and there is room for exactly three, so it is the vertex limit
      // that ends a batch.
      if (usedVertices + n > vertices.size() / 3 || usedIndices + in.size() > indices.size()) {
        benchmark::DoNotOptimize(vertices.data());
        usedVertices = usedIndices = 0;
      }
      std::memcpy(&vertices[3 * usedVertices], meshes.Positions[n].data(), n * 12);
      // The indices of a draw count from 0 and are moved up by the vertices already in the batch:
      // the second draw follows 12 vertices, so 0, 1, 2 become 12, 13, 14. The highest result is
      // 59,999, which fits 16 bits.
      for (size_t k = 0; k < in.size(); ++k) indices[usedIndices + k] = u16(in[k] + usedVertices);
      usedVertices += n;
      usedIndices += u32(in.size());
    }
    benchmark::DoNotOptimize(vertices.data());
    benchmark::DoNotOptimize(indices.data());
  }
  // Only a reference, so the owner of the meshes must outlive this object.
  const SCompileMeshes& meshes;
  // Allocated and zeroed once at construction; run overwrites it from the start and never
  // allocates.
  std::vector<f32> vertices = std::vector<f32>(kCompileBatchVertexBytes / 4);
  std::vector<u16> indices = std::vector<u16>(kCompileBatchIndexBytes / 2);
};

void BM_BatchCompileDraws(benchmark::State& state) {
  SBatchCompile compile;
  for (auto _ : state) compile.run();
  state.SetItemsProcessed(state.iterations() * kCompileDraws);
}
BENCHMARK(BM_BatchCompileDraws)->Unit(benchmark::kMillisecond);

// "ratio" is the driver's time over the plain copy's (the aim is 4 or less).
void BM_BatchCompileAgainstCopyRatio(benchmark::State& state) {
  SBatchCompile compile;
  SBareCompile bare(compile.meshes);
  orvane::bench::sideBySide(state, "compile", [&] { compile.run(); }, "copy", [&] { bare.run(); });
  state.SetItemsProcessed(state.iterations() * kCompileDraws);
}
BENCHMARK(BM_BatchCompileAgainstCopyRatio)->Iterations(30)->Unit(benchmark::kMillisecond);

constexpr u32 kPackageEntries = 9;
constexpr u32 kPackageBytes = 50u << 20;

// Nine package files of unequal sizes, 50 MiB in all.
std::vector<std::vector<u8>> packageFiles() {
  std::vector<std::vector<u8>> files;
  u32 left = kPackageBytes;
  for (u32 i = 0; i < kPackageEntries; ++i) {
    // The first eight sizes grow from 3,276,800 bytes in steps of 819,200 and add up to
    // 49,152,000. The last file takes what is left, 3,276,800 again, so the total is exact.
    const u32 size = i + 1 == kPackageEntries ? left : kPackageBytes / 16 + i * (kPackageBytes / 64);
    std::vector<u8> bytes(size);
    // The product wraps at 32 bits and its top byte is kept, which gives 0, 158, 60 and so on.
    // Every file begins with this same sequence.
    for (u32 b = 0; b < size; ++b) bytes[b] = u8(b * 2654435761u >> 24);
    files.push_back(std::move(bytes));
    left -= size;
  }
  return files;
}

// Paired with the files by index, so both must have kPackageEntries entries.
const char* const kPackageNames[kPackageEntries] = {"_materials.bdae", "bih_data.bin",  "bih_struct.bin",
                                                    "batch_info.bin",  "stream_info.bin", "lod_table.bin",
                                                    "lod_data.bin",    "lod_selector.bin", "version.txt"};

// Writes the whole package into a new memory file on each call, so the growth of that file is
// timed too. The inner scope drops the writer before the data is read, which puts any work it does
// on release inside the timing.
void writePackage(const std::vector<std::vector<u8>>& files) {
  const io::CMemoryWriteFilePtr out = new io::CMemoryWriteFile();
  {
    const io::CZipWriterPtr writer = new io::CZipWriter(out);
    for (u32 i = 0; i < kPackageEntries; ++i) writer->addFile(kPackageNames[i], files[i].data(), u32(files[i].size()));
  }
  benchmark::DoNotOptimize(out->getData());
}

void crcAndCopy(const std::vector<std::vector<u8>>& files) {
  // new leaves these bytes uninitialised, so no time goes into clearing them.
  const std::unique_ptr<u8[]> copy(new u8[kPackageBytes]);
  u8* at = copy.get();
  for (const std::vector<u8>& file : files) {
    // The inner call with Z_NULL returns the starting value for a checksum, so each file gets one
    // of its own.
    benchmark::DoNotOptimize(crc32(crc32(0L, Z_NULL, 0), file.data(), uInt(file.size())));
    std::memcpy(at, file.data(), file.size());
    // The file sizes add up to kPackageBytes, so the last copy ends exactly at the end of the
    // buffer.
    at += file.size();
  }
  benchmark::DoNotOptimize(copy.get());
}

void BM_ZipPackageIntoMemory(benchmark::State& state) {
  const std::vector<std::vector<u8>> files = packageFiles();
  for (auto _ : state) writePackage(files);
  state.SetBytesProcessed(state.iterations() * s64(kPackageBytes));
}
BENCHMARK(BM_ZipPackageIntoMemory)->Unit(benchmark::kMillisecond);

// "ratio" is crc32 and memcpy's time over the zip writer's (the aim is 0.7
// or more).
void BM_ZipPackageAgainstCrcAndCopyRatio(benchmark::State& state) {
  const std::vector<std::vector<u8>> files = packageFiles();
  // The plain work comes first here, unlike in the batch comparison, so a higher ratio means a
  // faster zip writer.
  orvane::bench::sideBySide(state, "crc_copy", [&] { crcAndCopy(files); }, "zip", [&] { writePackage(files); });
  state.SetBytesProcessed(state.iterations() * s64(kPackageBytes));
}
BENCHMARK(BM_ZipPackageAgainstCrcAndCopyRatio)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
