// The two grid entries of a batch-streaming package from a built batch mesh:
// "bih_struct.bin" (the grid's box, cell counts and encoded cell lists) and
// "bih_data.bin" (the segment table and one block of geometry per grid
// segment, in streaming order).
#pragma once

#include <algorithm>
#include <vector>

#include "orvane/core/SRegularGrid.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/IWriteFile.h"
#include "orvane/io/streamWriters.h"
#include "orvane/os.h"
#include "orvane/scene/CBatchMesh_impl.h"

namespace orvane::scene {

struct SSegmentGridWriter {
  SSegmentGridWriter(u32 cellsX, u32 cellsY, u32 cellsZ) : CellCount{cellsX, cellsY, cellsZ} {}

  // Writes both entries. streamingPositions receives, by segment id, the
  // streaming position of every grid segment that has dependents (0xFFFFFFFF
  // for the others); dependents[id], when given, lists the segments of the
  // finer LOD levels that stream with segment id and enter the cells under
  // its id. Answers the largest block written with its size prefix, 0 when
  // no segment takes part in the grid (nothing written, positions kept).
  // Failed is set (with a logged reason) when a file did not take its bytes,
  // a segment's data cannot be read, or the grid is too large.
  u32 write(CBatchMesh<>& mesh, io::IWriteFile* dataFile, io::IWriteFile* structFile, bool swap, bool precise,
            std::vector<u32>& streamingPositions, const std::vector<std::vector<u32>>* dependents);

  u32 CellCount[3];
  bool Failed = false;

  // A block's fields before its vertices: segment id, box, vertex and index
  // byte counts, tag, enabled byte, extra-data size (its size before them).
  static constexpr u32 BLOCK_HEADER_BYTES = 4 + 24 + 4 + 4 + 2 + 1 + 4;

 private:
  bool put(io::IWriteFile* file, const void* data, u32 count, u32 size, bool swap) {
    const u8* bytes = static_cast<const u8*>(data);
    if (!io::writeArray(file, bytes, count, size, swap, size)) Failed = true;
    return !Failed;
  }
  bool putBox(io::IWriteFile* file, const core::aabbox3df& box, bool swap) {
    const f32 values[6] = {box.MinCorner.X, box.MinCorner.Y, box.MinCorner.Z,
                           box.MaxCorner.X, box.MaxCorner.Y, box.MaxCorner.Z};
    return put(file, values, 6, 4, swap);
  }
};

// ---- definitions ----

inline u32 SSegmentGridWriter::write(CBatchMesh<>& mesh, io::IWriteFile* dataFile, io::IWriteFile* structFile,
                                     bool swap, bool precise, std::vector<u32>& streamingPositions,
                                     const std::vector<std::vector<u32>>* dependents) {
  Failed = false;
  const u32 segmentCount = mesh.getTotalSegmentCount();
  std::vector<core::SGridRecord> records;
  core::aabbox3df gridBox;
  for (u32 id = 0; id < segmentCount; ++id) {
    const auto* segment = static_cast<const SBatchMeshSegmentInternal*>(mesh.getSegment(id));
    if (segment == nullptr || !(segment->getFlags() & ESF_GRID)) continue;
    core::SGridRecord record;
    record.SegmentId = id;
    record.BatchIndex = mesh.getSegmentBatch(id);
    const auto& batch = mesh.getBatch(record.BatchIndex);
    const u32 stride = batch.MeshBuffer && batch.MeshBuffer->getVertexStreams()->getStreamCount() > 0
                           ? batch.MeshBuffer->getVertexStreams()->getStream(0).Stride
                           : 0;
    record.VertexBytes = static_cast<s32>(segment->getVertexCount() * stride);
    record.IndexBytes = static_cast<s32>(segment->getIndexCount() * 2);
    if (segment->getBoundingBox() != nullptr) record.Box = *segment->getBoundingBox();
    // A segment without a box (no vertices) widens nothing.
    if (!record.Box.isEmpty()) gridBox.includeBox(record.Box);
    records.push_back(record);
  }
  if (records.empty()) return 0;

  const core::SRegularGrid grid(gridBox, s32(CellCount[0]), s32(CellCount[1]), s32(CellCount[2]));
  std::vector<std::vector<u32>> cells = grid.makeCells();
  if (cells.empty()) {
    Failed = true;
    return 0;
  }
  if (precise) {
    // A segment left out of the cells would never stream in.
    if (!core::fillCellsExact(mesh, records, dependents, grid, cells)) {
      Failed = true;
      return 0;
    }
  } else
    core::fillCellsByBoxes(records, grid, cells);

  // "bih_struct.bin": the box and counts as given, the list offsets, then
  // the lists.
  putBox(structFile, gridBox, swap);
  const u32 counts[3] = {u32(grid.CellCount[0]), u32(grid.CellCount[1]), u32(grid.CellCount[2])};
  put(structFile, counts, 3, 4, swap);
  std::vector<u8> lists;
  for (std::vector<u32>& cell : cells) {
    const u32 offset = static_cast<u32>(lists.size());
    put(structFile, &offset, 1, 4, swap);
    if (!cell.empty()) core::SCellListEncoder::encode(cell, false, lists);
  }
  const u32 listBytes = static_cast<u32>(lists.size());
  put(structFile, &listBytes, 1, 4, swap);
  if (!lists.empty()) put(structFile, lists.data(), listBytes, 1, false);
  if (Failed) {
    os::logf(ELL_ERROR, "Batch streaming: the grid entry could not be written");
    return 0;
  }

  // Blocks hold indices relative to their segment.
  if (!mesh.rebaseSegmentIndices(video::EIT_16BIT)) {
    os::logf(ELL_ERROR, "Batch streaming: the segments' indices could not be made relative");
    Failed = true;
    return 0;
  }
  core::sortGridRecords(records);
  streamingPositions.assign(segmentCount, 0xFFFFFFFFu);

  // Every block's size is known before it is written (the vertices in the
  // layout the stream writer gives them, 16-bit indices): the table goes out
  // first and each block straight after it, checked as it is written.
  std::vector<u32> table(size_t(segmentCount) * 3, 0);
  const u32 tableEnd = 4 + 12 * segmentCount;
  u64 areaSize = 0;
  u32 largest = 0;
  for (const core::SGridRecord& record : records) {
    const auto* segment = mesh.getSegment(record.SegmentId);
    const CMeshBuffer* buffer = mesh.getBatch(record.BatchIndex).MeshBuffer.get();
    const u32 vertexSize =
        buffer && buffer->getVertexStreams() ? io::getWrittenVertexSize(*buffer->getVertexStreams()) : 0;
    const u64 size = 4 + BLOCK_HEADER_BYTES + u64(segment->getVertexCount()) * vertexSize +
                     u64(segment->getIndexCount()) * 2;
    if (tableEnd + areaSize > 0xFFFFFFFFu || size > 0x7FFFFFFFu) {
      os::logf(ELL_ERROR, "Batch streaming: the segment entry passes 4 GiB at segment %u", record.SegmentId);
      Failed = true;
      return 0;
    }
    table[size_t(record.SegmentId) * 3] = static_cast<u32>(tableEnd + areaSize);
    table[size_t(record.SegmentId) * 3 + 1] = static_cast<u32>(size);
    table[size_t(record.SegmentId) * 3 + 2] = record.BatchIndex;
    areaSize += size;
    largest = std::max(largest, static_cast<u32>(size));
  }

  // "bih_data.bin": the count, the table, then the blocks.
  put(dataFile, &segmentCount, 1, 4, swap);
  if (!table.empty()) put(dataFile, table.data(), u32(table.size()), 4, swap);
  // The stream writers take a counted reference; the caller holds the file.
  const io::IWriteFilePtr blockFile(dataFile);
  u32 nextPosition = 0;
  const video::CPrimitiveStream target(nullptr, 0, 0, 0, 0, video::EIT_16BIT, video::EPT_TRIANGLES);
  for (const core::SGridRecord& record : records) {
    if (Failed) break;
    const auto* segment = static_cast<const SBatchMeshSegmentInternal*>(mesh.getSegment(record.SegmentId));
    if (dependents && record.SegmentId < dependents->size() && !(*dependents)[record.SegmentId].empty())
      streamingPositions[record.SegmentId] = nextPosition++;
    const u32 size = table[size_t(record.SegmentId) * 3 + 1];
    // Differences of the signed position stay right past 2 GiB.
    const u32 start = static_cast<u32>(dataFile->getPos());
    put(dataFile, &size, 1, 4, swap);
    put(dataFile, &record.SegmentId, 1, 4, swap);
    putBox(dataFile, record.Box, swap);
    put(dataFile, &record.VertexBytes, 1, 4, swap);
    put(dataFile, &record.IndexBytes, 1, 4, swap);
    const u16 tag = segment->getTag();
    put(dataFile, &tag, 1, 2, swap);
    const u8 enabled = static_cast<u8>(segment->getFlags() & ESF_ENABLED);
    put(dataFile, &enabled, 1, 1, false);
    const u32 extra = 0;
    put(dataFile, &extra, 1, 4, swap);
    const auto& batch = mesh.getBatch(record.BatchIndex);
    const u8 flags = swap ? u8(io::ESWF_SWAP) : u8(0);
    if (segment->getVertexCount() > 0 &&
        io::writeVertexStreams(batch.MeshBuffer->getVertexStreams(), blockFile, flags, segment->getVertexStart(),
                               segment->getVertexEnd()) == io::STREAM_WRITE_FAILED)
      Failed = true;
    if (segment->getIndexCount() > 0 &&
        io::writePrimitiveStream(batch.MeshBuffer->getPrimitiveStream(), target, blockFile, flags,
                                 segment->getIndexStart(), segment->getIndexEnd()) == io::STREAM_WRITE_FAILED)
      Failed = true;
    if (Failed || static_cast<u32>(dataFile->getPos()) - start != size) {
      os::logf(ELL_ERROR, "Batch streaming: the geometry of segment %u could not be written", record.SegmentId);
      Failed = true;
    }
  }
  if (Failed) {
    os::logf(ELL_ERROR, "Batch streaming: the segment entry could not be written");
    return 0;
  }
  return largest;
}

}  // namespace orvane::scene
