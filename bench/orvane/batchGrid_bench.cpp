// The batch-streaming grid and index work beside plain loops, both sides in
// one run:
// - the exact fill of 1,000,000 small triangles into a 256 x 256 grid, beside
//   a bare loop entering each triangle into every cell of its bounding
//   rectangle (aim: ratio at most 3);
// - rebaseSegmentIndices from 32 to 16 bits over 10,000,000 indices in
//   10,000 segments, beside a plain loop subtracting each segment's minimum
//   into a new array and dropping the wide one, as the rebase does (aim:
//   plain / rebase at least 0.8, so ratio at most 1.25).
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/core/SRegularGrid.h"
#include "orvane/video/CNullDriver.h"
#include "sideBySide.h"

namespace {

using orvane::f32;
using orvane::s32;
using orvane::u16;
using orvane::u32;
using orvane::u64;
using orvane::u8;
namespace core = orvane::core;
namespace scene = orvane::scene;
namespace video = orvane::video;

constexpr u32 kTriangles = 1000000;
constexpr s32 kCells = 256;

// Triangles up to two cells wide anywhere in the grid, from a fixed
// sequence.
std::vector<core::vector3df> gridBenchTriangles() {
  std::vector<core::vector3df> corners;
  corners.reserve(kTriangles * 3);
  u32 seed = 12345;
  auto next = [&] {
    seed = seed * 214013u + 2531011u;
    return f32((seed >> 16) & 0x7FFF) / 32767.f;
  };
  for (u32 t = 0; t < kTriangles; ++t) {
    const f32 x = next() * 254.f, y = next() * 254.f;
    corners.emplace_back(x, y, 0.f);
    corners.emplace_back(x + next() * 2.f, y + next() * 0.5f, 0.f);
    corners.emplace_back(x + next() * 0.5f, y + next() * 2.f, 0.f);
  }
  return corners;
}

void BM_ExactFillBesideBoundingRectangles(benchmark::State& state) {
  const std::vector<core::vector3df> corners = gridBenchTriangles();
  const core::SRegularGrid grid(core::aabbox3df(0, 0, 0, kCells, kCells, 1), kCells, kCells, 1);
  std::vector<std::vector<u32>> cells = grid.makeCells();
  core::SRegularGrid::SRowSpans spans(kCells);
  orvane::bench::sideBySide(
      state, "exactFill",
      [&] {
        for (u32 t = 0; t < kTriangles; ++t) {
          core::SRegularGrid::SCellListWriter writer(cells, grid, t);
          grid.addTriangles(&corners[t * 3], 1, writer, spans);
        }
      },
      "boundingRectangles",
      [&] {
        for (u32 t = 0; t < kTriangles; ++t) {
          const core::vector3df* p = &corners[t * 3];
          const s32 x0 = s32(std::min({p[0].X, p[1].X, p[2].X})), x1 = s32(std::max({p[0].X, p[1].X, p[2].X}));
          const s32 y0 = s32(std::min({p[0].Y, p[1].Y, p[2].Y})), y1 = s32(std::max({p[0].Y, p[1].Y, p[2].Y}));
          for (s32 y = std::max(y0, 0); y <= std::min(y1, kCells - 1); ++y)
            for (s32 x = std::max(x0, 0); x <= std::min(x1, kCells - 1); ++x) cells[y * kCells + x].push_back(t);
        }
      },
      [&] {
        for (std::vector<u32>& list : cells) list.clear();
      });
}
BENCHMARK(BM_ExactFillBesideBoundingRectangles)->Iterations(5)->Unit(benchmark::kMillisecond);

constexpr u32 kSegments = 10000;
constexpr u32 kIndicesPerSegment = 1000;
constexpr u32 kVerticesPerSegment = 600;

void BM_RebaseSegmentIndicesBesidePlainLoop(benchmark::State& state) {
  // No material: the rebase does not look at it.
  boost::intrusive_ptr<video::CNullDriver> driver = new video::CNullDriver(nullptr);

  // Each segment's indices lie in its own vertices, its lowest one above its
  // first vertex.
  std::vector<u32> indices(u64(kSegments) * kIndicesPerSegment);
  u32 seed = 99;
  for (u32 s = 0; s < kSegments; ++s) {
    for (u32 i = 0; i < kIndicesPerSegment; ++i) {
      seed = seed * 214013u + 2531011u;
      indices[s * kIndicesPerSegment + i] = s * kVerticesPerSegment + 3 + (seed >> 16) % (kVerticesPerSegment - 3);
    }
  }
  video::SBufferDescription vertexDescription;
  vertexDescription.Size = kSegments * kVerticesPerSegment * 12;
  vertexDescription.ClientData = new u8[vertexDescription.Size]();
  vertexDescription.TakeOwnership = 1;
  video::IBufferPtr vertices;
  driver->createBuffer(vertices, vertexDescription);
  video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(1);
  streams->setupStreams(vertices, 1);
  streams->setVertexCount(kSegments * kVerticesPerSegment);

  scene::CBatchMesh<> mesh;
  auto rebuild = [&] {
    video::SBufferDescription description;
    description.Kind = video::EBK_INDEX_DATA;
    description.Size = u32(indices.size() * 4);
    description.ClientData = new u8[description.Size];
    std::memcpy(description.ClientData, indices.data(), description.Size);
    description.TakeOwnership = 1;
    video::IBufferPtr indexBuffer;
    driver->createBuffer(indexBuffer, description);
    std::vector<scene::SBatchDescription> descriptions(1);
    descriptions[0].MeshBuffer = new scene::CMeshBuffer(
        streams, video::CPrimitiveStream(indexBuffer, 0, u32(indices.size()), 0, streams->getVertexCount(),
                                         video::EIT_32BIT, video::EPT_TRIANGLES));
    for (u32 s = 0; s < kSegments; ++s) {
      scene::SSegmentRecord record;
      record.Id = s;
      record.Info.VertexStart = s * kVerticesPerSegment;
      record.Info.VertexCount = kVerticesPerSegment;
      record.Info.IndexStart = s * kIndicesPerSegment;
      record.Info.IndexCount = kIndicesPerSegment;
      record.Info.BoundingBox = scene::allocateSegmentBox();
      descriptions[0].Segments.push_back(record);
    }
    mesh.buildBatches(descriptions, kSegments, driver.get(), scene::SBatchBufferConfig(0, 1, false));
  };
  // The plain loop does what the rebase must: it writes a new array of the
  // narrow indices and drops the wide ones, both blocks of the heap's own
  // like the index buffer's (the wide copy is made untimed, as the mesh's
  // buffer is).
  std::unique_ptr<u32[]> plainIn;
  std::unique_ptr<u16[]> plainOut;
  auto between = [&] {
    rebuild();
    plainOut.reset();
    plainIn.reset(new u32[indices.size()]);
    std::memcpy(plainIn.get(), indices.data(), indices.size() * 4);
  };
  between();
  orvane::bench::sideBySide(
      state, "rebaseSegmentIndices", [&] { benchmark::DoNotOptimize(mesh.rebaseSegmentIndices(1)); }, "plainLoop",
      [&] {
        std::unique_ptr<u16[]> narrow(new u16[indices.size()]);
        for (u32 s = 0; s < kSegments; ++s) {
          const u32* in = &plainIn[s * kIndicesPerSegment];
          u16* out = &narrow[s * kIndicesPerSegment];
          const u32 low = *std::min_element(in, in + kIndicesPerSegment);
          for (u32 i = 0; i < kIndicesPerSegment; ++i) out[i] = static_cast<u16>(in[i] - low);
        }
        plainIn.reset();
        plainOut = std::move(narrow);
        benchmark::DoNotOptimize(plainOut.get());
      },
      between);
}
BENCHMARK(BM_RebaseSegmentIndicesBesidePlainLoop)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
