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
  // byte counts, tag, enabled byte, extra-data size.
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

  std::vector<u32> table(size_t(segmentCount) * 3, 0);
  // The block area, room made at once for what the records say they hold.
  u64 expected = 0;
  for (const core::SGridRecord& record : records)
    expected += 4 + BLOCK_HEADER_BYTES + u64(u32(record.VertexBytes)) + u64(u32(record.IndexBytes));
  const io::CMemoryWriteFilePtr area(
      new io::CMemoryWriteFile(static_cast<size_t>(std::min<u64>(expected, io::CMemoryWriteFile::MAX_SIZE))));
  const io::IWriteFilePtr areaFile(area);
  u32 largest = 0;
  u32 nextPosition = 0;
  const u32 tableEnd = 4 + 12 * segmentCount;
  const video::CPrimitiveStream target(nullptr, 0, 0, 0, 0, video::EIT_16BIT, video::EPT_TRIANGLES);
  for (const core::SGridRecord& record : records) {
    const auto* segment = static_cast<const SBatchMeshSegmentInternal*>(mesh.getSegment(record.SegmentId));
    if (dependents && record.SegmentId < dependents->size() && !(*dependents)[record.SegmentId].empty())
      streamingPositions[record.SegmentId] = nextPosition++;
    // Each block goes straight into the area after its size, which is
    // written once the block is complete.
    const u64 sizeAt = area->getPosition();
    const u32 placeholder = 0;
    put(areaFile.get(), &placeholder, 1, 4, false);
    put(areaFile.get(), &record.SegmentId, 1, 4, swap);
    putBox(areaFile.get(), record.Box, swap);
    put(areaFile.get(), &record.VertexBytes, 1, 4, swap);
    put(areaFile.get(), &record.IndexBytes, 1, 4, swap);
    const u16 tag = segment->getTag();
    put(areaFile.get(), &tag, 1, 2, swap);
    const u8 enabled = static_cast<u8>(segment->getFlags() & ESF_ENABLED);
    put(areaFile.get(), &enabled, 1, 1, false);
    const u32 extra = 0;
    put(areaFile.get(), &extra, 1, 4, swap);
    const auto& batch = mesh.getBatch(record.BatchIndex);
    const u8 flags = swap ? u8(io::ESWF_SWAP) : u8(0);
    if (segment->getVertexCount() > 0 &&
        io::writeVertexStreams(batch.MeshBuffer->getVertexStreams(), areaFile, flags, segment->getVertexStart(),
                               segment->getVertexEnd()) == io::STREAM_WRITE_FAILED)
      Failed = true;
    if (segment->getIndexCount() > 0 &&
        io::writePrimitiveStream(batch.MeshBuffer->getPrimitiveStream(), target, areaFile, flags,
                                 segment->getIndexStart(), segment->getIndexEnd()) == io::STREAM_WRITE_FAILED)
      Failed = true;
    if (Failed) {
      os::logf(ELL_ERROR, "Batch streaming: the geometry of segment %u could not be written", record.SegmentId);
      return 0;
    }
    const u64 blockEnd = area->getPosition();
    const u32 size = static_cast<u32>(blockEnd - sizeAt);
    table[size_t(record.SegmentId) * 3] = tableEnd + static_cast<u32>(sizeAt);
    table[size_t(record.SegmentId) * 3 + 1] = size;
    table[size_t(record.SegmentId) * 3 + 2] = record.BatchIndex;
    // Relative seeks: a block is small, the area may pass 2 GiB.
    if (size > 0x7FFFFFFFu || !area->seek(-static_cast<s32>(size), true) || !put(areaFile.get(), &size, 1, 4, swap) ||
        !area->seek(static_cast<s32>(size - 4), true) || area->getPosition() != blockEnd) {
      Failed = true;
      os::logf(ELL_ERROR, "Batch streaming: the block of segment %u could not be written", record.SegmentId);
      return 0;
    }
    largest = std::max(largest, size);
  }

  // "bih_data.bin": the count, the table, then the blocks.
  put(dataFile, &segmentCount, 1, 4, swap);
  if (!table.empty()) put(dataFile, table.data(), u32(table.size()), 4, swap);
  if (area->getSize() > 0) put(dataFile, area->getData(), u32(area->getSize()), 1, false);
  if (Failed) {
    os::logf(ELL_ERROR, "Batch streaming: the segment entry could not be written");
    return 0;
  }
  return largest;
}

}  // namespace orvane::scene
