// The grid entries of a batch-streaming package written from a batch mesh:
// "bih_struct.bin" with its box, counts, list offsets and encoded lists, and
// "bih_data.bin" with its segment table and blocks, byte for byte.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batchMeshTestSupport.h"
#include "logCapture.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/scene/SSegmentGridWriter.h"
#include "orvane/video/CMaterial.h"
#include "tableRendererSupport.h"
#include "videoDriverTestSupport.h"

namespace orvane::scene {
namespace {

using Bytes = std::vector<u8>;

// Shifts put the low byte first whatever the host's byte order: a block size of 89 becomes 59 00
// 00 00 in hex.
void putU32(Bytes& out, u32 v) {
  for (u32 i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
}
void putU16(Bytes& out, u16 v) { out.insert(out.end(), {u8(v), u8(v >> 8)}); }
// Copies the bit pattern, so boxes and positions are compared exactly, with no tolerance for
// rounding.
void putF32(Bytes& out, f32 v) {
  u32 bits;
  std::memcpy(&bits, &v, 4);
  putU32(out, bits);
}
// Six floats, 24 bytes, minimum corner first. The grid entry and the header of a block both use
// this form.
void putBox(Bytes& out, const core::aabbox3df& box) {
  for (f32 v :
       {box.MinCorner.X, box.MinCorner.Y, box.MinCorner.Z, box.MaxCorner.X, box.MaxCorner.Y, box.MaxCorner.Z})
    putF32(out, v);
}
// An empty file gives an empty vector without asking for its data pointer.
Bytes bytesOf(const io::CMemoryWriteFile& file) {
  return file.getSize() ? Bytes(file.getData(), file.getData() + file.getSize()) : Bytes();
}

// Three one-triangle segments of one batch of float positions: segment 0 in
// the cell (1, 0) of a 2 x 2 grid, segment 1 in the cell (0, 1), both in the
// grid; segment 2, in the cell (0, 0), is not.
class SegmentGridWriterTest : public testing::Test {
 protected:
  // The coordinates keep clear of the cell borders. Segments 0 and 1 together span 0.1 to 1.9 in x
  // and y, so a 2 x 2 grid splits at 1.0. Segment 0, with x from 1.1 to 1.9 and y from 0.1 to 0.9,
  // lies wholly in the cell (1, 0), so its box and its triangle select the same cell.
  static constexpr f32 TRIANGLES[3][9] = {{1.1f, 0.1f, 0, 1.9f, 0.1f, 0, 1.1f, 0.9f, 0},
                                          {0.1f, 1.1f, 0, 0.9f, 1.1f, 0, 0.1f, 1.9f, 0},
                                          {0.2f, 0.2f, 0, 0.8f, 0.2f, 0, 0.2f, 0.8f, 0}};
  // The tags differ from the segment ids, so a tag written in place of an id, or the reverse,
  // changes the expected bytes.
  static constexpr u16 TAGS[3] = {7, 9, 11};

  void SetUp() override {
    mDriver = new video::test::CRecordingDriver(true);
    // The shader reads a position and nothing else, which makes a vertex 12 bytes; block() counts
    // on that size.
    video::IShaderPtr shader = video::test::makeTableShader(
        7, "grid", {},
        {video::SShaderVertexAttribute("position", video::EVA_POSITION, video::EVCT_FLOAT, 3, 0)});
    mRenderer = video::test::makeTableRenderer(mDriver.get(), "opaque", {{"t", {{shader}}}});
  }
  void TearDown() override { mRenderer = nullptr; }

  // Serves both the records made in build() and the boxes expected in block(), so the two agree to
  // the last bit.
  static core::aabbox3df boxOf(u32 segment) {
    core::aabbox3df box;
    for (u32 v = 0; v < 3; ++v)
      box.includePoint(TRIANGLES[segment][3 * v], TRIANGLES[segment][3 * v + 1],
                       TRIANGLES[segment][3 * v + 2]);
    return box;
  }

  bool build(CBatchMesh<>& mesh, bool thirdInGrid) {
    std::vector<f32> xyz;
    for (const auto& triangle : TRIANGLES) xyz.insert(xyz.end(), std::begin(triangle), std::end(triangle));
    // The batch's indices count from 0 across the segments: 3..5 for segment 1.
    std::vector<u16> indices = {0, 1, 2, 4, 5, 3, 6, 7, 8};
    video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(1);
    streams->setupStreams(video::test::makeBatchTestBuffer(mDriver.get(), video::EBK_VERTEX_DATA, xyz.data(),
                                                           u32(xyz.size() * 4)),
                          1);
    streams->setVertexCount(9);
    std::vector<SBatchDescription> descriptions(1);
    descriptions[0].Material = video::CMaterial::allocate(mRenderer, "m");
    descriptions[0].MeshBuffer = new CMeshBuffer(
        streams,
        video::CPrimitiveStream(video::test::makeBatchTestBuffer(mDriver.get(), video::EBK_INDEX_DATA,
                                                                 indices.data(), u32(indices.size() * 2)),
                                0, 9, 0, 9, video::EIT_16BIT, video::EPT_TRIANGLES));
    // Vertex and index ranges advance together in threes: segment 1 owns vertices 3 to 5 and the
    // index entries 3 to 5, whose values are 4, 5, 3.
    for (u32 s = 0; s < 3; ++s) {
      SSegmentRecord record;
      record.Id = s;
      record.Info.VertexStart = 3 * s;
      record.Info.VertexCount = 3;
      record.Info.IndexStart = 3 * s;
      record.Info.IndexCount = 3;
      record.Info.Tag = TAGS[s];
      // The condition groups as (s < 2 || thirdInGrid), so segments 0 and 1 get the grid flag in
      // either case and segment 2 gets it on request.
      record.Info.Flags = ESF_ENABLED | (s < 2 || thirdInGrid ? ESF_GRID : 0);
      record.Info.BoundingBox = allocateSegmentBox();
      *record.Info.BoundingBox = boxOf(s);
      descriptions[0].Segments.push_back(record);
    }
    return mesh.buildBatches(descriptions, 3, mDriver.get(), SBatchBufferConfig(0, 1, false));
  }

  // The block of one segment: header, its three positions, indices 0, 1, 2
  // apart from segment 1, whose triangle starts at its second vertex.
  static Bytes block(u32 segment) {
    // b collects everything after the size field, because the size is known only once the rest has
    // been written.
    Bytes b;
    putU32(b, segment);
    putBox(b, boxOf(segment));
    // Byte counts, not element counts: 36 for three positions of 12 bytes, then 6 for three 16-bit
    // indices.
    putU32(b, 3 * 12);
    putU32(b, 3 * 2);
    putU16(b, TAGS[segment]);
    b.push_back(1);
    putU32(b, 0);
    for (f32 v : TRIANGLES[segment]) putF32(b, v);
    // Indices in a block count from the segment's first vertex: 4, 5, 3 less the start 3 gives 1,
    // 2, 0.
    const std::vector<u16> relative = segment == 1 ? std::vector<u16>{1, 2, 0} : std::vector<u16>{0, 1, 2};
    for (u16 i : relative) putU16(b, i);
    Bytes sized;
    // The size includes its own four bytes: 85 bytes in b give 89.
    putU32(sized, u32(b.size() + 4));
    sized.insert(sized.end(), b.begin(), b.end());
    return sized;
  }

  boost::intrusive_ptr<video::test::CRecordingDriver> mDriver;
  video::CMaterialRendererPtr mRenderer;
};

TEST_F(SegmentGridWriterTest, WritesTheGridAndTheBlocksOfTheGridSegments) {
  // The union of the boxes of segments 0 and 1. Segment 2 lies inside it, so linking that segment
  // does not change the box.
  const core::aabbox3df gridBox(0.1f, 0.1f, 0, 1.9f, 1.9f, 0);
  const struct {
    const char* what;
    bool precise;
    bool linked;  // segment 2 streams with segment 0
    // One offset per cell plus an end, with x running fastest: (0, 0), (1, 0), (0, 1), (1, 1). In
    // 0, 0, 1, 2, 2 the first cell is empty, the second holds byte 0 of the lists, the third byte
    // 1, and the last is empty. In the linked row segment 2 fills the cell (0, 0), but its entry
    // is the id 0.
    std::vector<u32> offsets;
    Bytes lists;
    std::vector<u32> positions;
  } rows[] = {
      {"by boxes", false, false, {0, 0, 1, 2, 2}, {0x00, 0x01}, {~0u, ~0u, ~0u}},
      {"by triangles", true, false, {0, 0, 1, 2, 2}, {0x00, 0x01}, {~0u, ~0u, ~0u}},
      {"by triangles, a finer level entering under its group's id",
       true,
       true,
       {0, 1, 2, 3, 3},
       {0x00, 0x00, 0x01},
       {0, ~0u, ~0u}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CBatchMesh<> mesh;
    ASSERT_TRUE(build(mesh, false));
    const io::CMemoryWriteFilePtr data(new io::CMemoryWriteFile());
    const io::CMemoryWriteFilePtr grid(new io::CMemoryWriteFile());
    std::vector<u32> positions;
    const std::vector<std::vector<u32>> dependents = {{2}, {}, {}};
    SSegmentGridWriter writer(2, 2, 1);
    // Keeps the writer's output out of the test log. The capture has to end within the same pass
    // of the loop, since googletest allows one stdout capture at a time.
    testing::internal::CaptureStdout();
    const u32 largest = writer.write(mesh, data.get(), grid.get(), false, row.precise, positions,
                                     row.linked ? &dependents : nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(writer.Failed);

    Bytes expectedGrid;
    putBox(expectedGrid, gridBox);
    for (u32 count : {2u, 2u, 1u}) putU32(expectedGrid, count);
    for (u32 offset : row.offsets) putU32(expectedGrid, offset);
    expectedGrid.insert(expectedGrid.end(), row.lists.begin(), row.lists.end());
    EXPECT_EQ(bytesOf(*grid), expectedGrid);
    // 40 bytes are the box (24), the three counts (12) and the first offset (4); the other four
    // offsets add 16.
    EXPECT_EQ(grid->getSize(), 40u + 4 * 4 + row.lists.size());

    // Segment 0's centre lies in the cell (1, 0), segment 1's in (0, 1):
    // segment 0 streams first. Segment 2 has an empty row.
    const Bytes first = block(0), second = block(1);
    // The 47 header bytes are size 4, id 4, box 24, two byte counts 8, tag 2, one single byte and
    // a last 4-byte field.
    ASSERT_EQ(first.size(), 47u + 36 + 6);
    Bytes expectedData;
    putU32(expectedData, 3);
    // Blocks begin after the segment count and a 12-byte row for each of the three segments, at
    // 40. Segment 1's block then starts at 40 + 89 = 129.
    const u32 start = 4 + 12 * 3;
    for (u32 v :
         {start, u32(first.size()), 0u, start + u32(first.size()), u32(second.size()), 0u, 0u, 0u, 0u})
      putU32(expectedData, v);
    expectedData.insert(expectedData.end(), first.begin(), first.end());
    expectedData.insert(expectedData.end(), second.begin(), second.end());
    EXPECT_EQ(bytesOf(*data), expectedData);
    // The return value is the size of the largest block; both blocks here have 89 bytes.
    EXPECT_EQ(largest, 89u);
    EXPECT_EQ(positions, row.positions);
  }
}

TEST_F(SegmentGridWriterTest, WithoutGridSegmentsBothEntriesStayEmpty) {
  CBatchMesh<> mesh;
  ASSERT_TRUE(build(mesh, false));
  for (u32 s = 0; s < 3; ++s) {
    auto* segment = static_cast<SBatchMeshSegmentInternal*>(mesh.getSegment(s));
    // The flag is cleared on the built mesh, so the batch itself is intact and just the grid has
    // nothing to hold. The cast is needed because ~ and & work on int.
    segment->setFlags(u16(segment->getFlags() & ~ESF_GRID));
  }
  const io::CMemoryWriteFilePtr data(new io::CMemoryWriteFile());
  const io::CMemoryWriteFilePtr grid(new io::CMemoryWriteFile());
  // Arbitrary contents that would show it if the writer cleared or resized the vector.
  std::vector<u32> positions = {5, 6};
  SSegmentGridWriter writer(2, 2, 1);
  EXPECT_EQ(writer.write(mesh, data.get(), grid.get(), false, true, positions, nullptr), 0u);
  EXPECT_FALSE(writer.Failed);
  EXPECT_EQ(data->getSize(), 0u);
  EXPECT_EQ(grid->getSize(), 0u);
  EXPECT_EQ(positions, (std::vector<u32>{5, 6})) << "the positions stay as they were given";
}

TEST_F(SegmentGridWriterTest, AGridOfTooManyCellsIsRefused) {
  CBatchMesh<> mesh;
  // With segments in the grid, the zero returned below cannot come from the case of an empty grid.
  ASSERT_TRUE(build(mesh, true));
  const io::CMemoryWriteFilePtr data(new io::CMemoryWriteFile());
  const io::CMemoryWriteFilePtr grid(new io::CMemoryWriteFile());
  std::vector<u32> positions;
  orvane::test::LogCapture log;
  // 2^14 x 2^13 is 2^27 cells, twice the limit of 2^26 = 67108864 named in the message.
  SSegmentGridWriter writer(1u << 14, 1u << 13, 1);
  EXPECT_EQ(writer.write(mesh, data.get(), grid.get(), false, false, positions, nullptr), 0u);
  // Both this case and a mesh without grid segments return 0; Failed is what tells them apart.
  EXPECT_TRUE(writer.Failed);
  EXPECT_EQ(log.count("Grid: 16384 x 8192 x 1 cells are more than 67108864", ELL_ERROR), 1);
  EXPECT_EQ(data->getSize(), 0u);
  EXPECT_EQ(grid->getSize(), 0u);
}

}  // namespace
}  // namespace orvane::scene
