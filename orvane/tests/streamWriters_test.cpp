// The binary vertex and index writers: interleaved layout and padding, ranges,
// headers alone, big-endian output, index narrowing and rebasing, and the
// failures that must leave the file alone or be reported.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "logCapture.h"
#include "orvane/io/streamWriters.h"
#include "videoDriverTestSupport.h"

namespace orvane::io {
namespace {

using namespace video;
using orvane::test::AssertCapture;
using orvane::test::LogCapture;

// Keeps what is written; takes at most `capacity` bytes, then refuses.
class CByteFile : public IWriteFile {
 public:
  // The default is the largest size_t, in effect no limit.
  explicit CByteFile(size_t capacity = size_t(-1)) : mCapacity(capacity) {}
  s32 write(const void* buffer, u32 size) override {
    // Counts calls, including refused ones, so tests can tell one large write from many small
    // ones.
    ++Writes;
    // The min keeps the unsigned subtraction from wrapping below zero. With a capacity of 10 and 4
    // bytes held, room is 6, so a write of 12 takes 6 and returns 6, a short write the caller has
    // to notice.
    const size_t room = mCapacity - std::min(mCapacity, Bytes.size());
    const size_t taken = std::min<size_t>(room, size);
    Bytes.insert(Bytes.end(), static_cast<const u8*>(buffer), static_cast<const u8*>(buffer) + taken);
    return s32(taken);
  }
  // Seeking fails, so a writer has to produce its output strictly in order and cannot come back to
  // fill in a count.
  bool seek(s32, bool) override { return false; }
  s32 getPos() const override { return s32(Bytes.size()); }
  const char* getFileName() const override { return "stream.bin"; }

  std::vector<u8> Bytes;
  u32 Writes = 0;

 private:
  size_t mCapacity;
};

using video::test::makeDataBuffer;

// Little-endian bytes of a value.
template <class T>
std::vector<u8> le(T value) {
  // Copies the value's bytes as they lie in memory, so the result is little-endian just on a
  // little-endian host. be reverses the same bytes and depends on it too.
  std::vector<u8> out(sizeof(T));
  std::memcpy(out.data(), &value, sizeof(T));
  return out;
}
template <class T>
std::vector<u8> be(T value) {
  std::vector<u8> out = le(value);
  std::reverse(out.begin(), out.end());
  return out;
}
// Takes byte vectors, so literal bytes such as {3, 0} can stand between the le and be values in an
// expected file.
std::vector<u8> cat(std::initializer_list<std::vector<u8>> parts) {
  std::vector<u8> out;
  for (const std::vector<u8>& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

class StreamWriters : public ::testing::Test {
 protected:
  // Position (float x 3) and colour0 (unsigned byte x colourComponents), two
  // vertices, each stream in a buffer of its own.
  CVertexStreamsPtr positionAndColour(u8 colourComponents) {
    // Just the colour is asked for, yet the set also has a position, as stream 0. The colour is
    // therefore stream 1.
    CVertexStreamsPtr set = CVertexStreams::createFromMask(1u << EVA_COLOR0);
    set->setVertexCount(2);
    const f32 points[] = {1, 2, 3, 4, 5, 6};
    // Four bytes per vertex are stored whatever colourComponents says. With three, 13 and 23 lie
    // between the vertices and must not reach the output.
    const u8 colours[] = {10, 11, 12, 13, 20, 21, 22, 23};
    set->setStream(0, {makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, points, sizeof(points)), 0, EVAVT_FLOAT, 3, 0, 12});
    set->setStream(1, {makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, colours, sizeof(colours)), 0, EVAVT_UBYTE,
                       colourComponents, 0, 4});
    return set;
  }

  boost::intrusive_ptr<video::test::CRecordingDriver> mDriver = new video::test::CRecordingDriver();
};

TEST_F(StreamWriters, FloatPositionAndByteColourInterleaveAtZeroAndTwelveWithStrideSixteen) {
  CVertexStreamsPtr set = positionAndColour(4);
  set->setPositionQuantization(core::vector3df(0.5f, 1, 2), core::vector3df(-1, 0, 1));
  boost::intrusive_ptr<CByteFile> file = new CByteFile();
  // The result is the header's size without the vertex data: 4 for the stream count, 12 for each
  // of two streams, 24 for the position's quantization, nothing for texture coordinates and 4 for
  // the vertex count, 56 in all.
  EXPECT_EQ(writeVertexStreams(set, file, ESWF_HEADER), 4u + 12 * 2 + 24 + 0 + 4);
  // A stream's entry holds its offset, attribute, type, component count with a zero byte after it,
  // and stride. The quantization follows the entries, and the vertex count comes right before the
  // data.
  const std::vector<u8> expected = cat({
      le<u32>(2),
      le<u32>(0), le<u16>(EVA_POSITION), le<u16>(EVAVT_FLOAT), {3, 0}, le<u16>(16),
      le<u32>(12), le<u16>(EVA_COLOR0), le<u16>(EVAVT_UBYTE), {4, 0}, le<u16>(16),
      le(0.5f), le(1.f), le(2.f), le(-1.f), le(0.f), le(1.f),
      le<u32>(2),
      le(1.f), le(2.f), le(3.f), {10, 11, 12, 13},
      le(4.f), le(5.f), le(6.f), {20, 21, 22, 23},
  });
  EXPECT_EQ(file->Bytes, expected);
}

TEST_F(StreamWriters, ThreeByteColourPadsEveryVertexToSixteenTheLastToo) {
  boost::intrusive_ptr<CByteFile> file = new CByteFile();
  // Without the header flag the result is 0 although data was written, so 0 does not mean failure.
  // A vertex takes 12 + 3 = 15 bytes and is padded to 16.
  EXPECT_EQ(writeVertexStreams(positionAndColour(3), file, 0), 0u);
  const std::vector<u8> expected = cat({
      le(1.f), le(2.f), le(3.f), {10, 11, 12, 0},
      le(4.f), le(5.f), le(6.f), {20, 21, 22, 0},
  });
  EXPECT_EQ(file->Bytes, expected);
}

TEST_F(StreamWriters, InterleavedStreamsOfOneBufferGoOutPackedWithZeroPadding) {
  struct Case {
    const char* name;
    u32 sourceStride;
    u32 normalOffset;
    u32 expectedWrites;
  };
  // Position and normal floats of three vertices in one buffer, every other
  // byte past them 0xEE.
  const Case cases[] = {
      {"held as written", 24, 12, 1},
      {"a gap between the streams", 28, 16, 0},
      {"a tail past the last stream", 28, 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fill value makes source padding visible: a gap or tail copied by mistake would show up
    // as 0xEE in the output.
    std::vector<u8> bytes(3 * c.sourceStride, 0xEE);
    for (u32 v = 0; v < 3; ++v) {
      const f32 position[3] = {f32(v), f32(v) + 0.5f, -f32(v)};
      const f32 normal[3] = {0, 0, f32(v + 1)};
      std::memcpy(&bytes[v * c.sourceStride], position, 12);
      std::memcpy(&bytes[v * c.sourceStride + c.normalOffset], normal, 12);
    }
    IBufferPtr buffer = makeDataBuffer(mDriver.get(), EBK_VERTEX_DATA, bytes.data(), u32(bytes.size()));
    CVertexStreamsPtr set = CVertexStreams::createFromMask(1u << EVA_NORMAL);
    set->setVertexCount(3);
    // Both streams point into the same buffer and differ in offset alone, which lets the first
    // case go out without being repacked.
    set->setStream(0, {buffer, 0, EVAVT_FLOAT, 3, 0, u16(c.sourceStride)});
    set->setStream(1, {buffer, c.normalOffset, EVAVT_FLOAT, 3, 0, u16(c.sourceStride)});
    boost::intrusive_ptr<CByteFile> file = new CByteFile();
    // The end of the range is exclusive, so 1 to 3 writes vertices 1 and 2. Vertex 1 has position
    // (1, 1.5, -1) and normal (0, 0, 2).
    EXPECT_EQ(writeVertexStreams(set, file, 0, 1, 3), 0u);
    // Normals at 12 with stride 24 whatever the source's layout.
    const std::vector<u8> expected = cat({le(1.f), le(1.5f), le(-1.f), le(0.f), le(0.f), le(2.f),
                                          le(2.f), le(2.5f), le(-2.f), le(0.f), le(0.f), le(3.f)});
    EXPECT_EQ(file->Bytes, expected);
    // The number of writes is checked just for the case whose source layout equals the output. A 0
    // in the table means the count is left open.
    if (c.expectedWrites) EXPECT_EQ(file->Writes, c.expectedWrites) << "straight from the buffer";
  }
}

TEST_F(StreamWriters, RangesAreResolvedClampedAndNeverReversed) {
  struct Case {
    const char* name;
    u32 first, last;
    u32 vertexCount;    // in the header
    size_t dataBytes;
  };
  // An unset first counts from vertex 0 and an unset last runs to the vertex count of 2. A last of
  // 99 is cut to 2, so 1 to 99 leaves one vertex of 16 bytes. A first beyond the last yields a
  // valid header with a count of 0, not an error.
  const Case cases[] = {
      {"all", STREAM_RANGE_ALL, STREAM_RANGE_ALL, 2, 32},
      {"last past the count is clamped", 1, 99, 1, 16},
      {"first past last is empty", 2, 1, 0, 0},
      {"first all from 0 to 1", STREAM_RANGE_ALL, 1, 1, 16},
  };
  // The stream count, two entries of 12 bytes, the position's quantization and the vertex count:
  // 56 bytes.
  constexpr size_t kHeader = 4 + 24 + 24 + 4;
  for (const Case& c : cases) {
    boost::intrusive_ptr<CByteFile> file = new CByteFile();
    EXPECT_EQ(writeVertexStreams(positionAndColour(4), file, ESWF_HEADER, c.first, c.last), kHeader) << c.name;
    ASSERT_EQ(file->Bytes.size(), kHeader + c.dataBytes) << c.name;
    u32 count;
    // The vertex count is the last field of the header, so it lies 4 bytes before the data.
    std::memcpy(&count, &file->Bytes[kHeader - 4], 4);
    EXPECT_EQ(count, c.vertexCount) << c.name;
    // A range starting at vertex 1 has to begin with that vertex's x, which is 4, and not with
    // vertex 0.
    if (c.first == 1 && c.dataBytes) {
      EXPECT_EQ(std::vector<u8>(file->Bytes.begin() + kHeader, file->Bytes.begin() + kHeader + 4), le(4.f))
          << c.name;
    }
  }
}

TEST_F(StreamWriters, LayoutOnlyWritesTheHeaderAloneAndCountsIt) {
  CVertexStreamsPtr set = CVertexStreams::createFromMask((1u << EVA_TEXCOORD0) | (1u << (EVA_TEXCOORD0 + 1)) | (1u << EVA_NORMAL));
  set->setVertexCount(5);  // no buffers: nothing is read
  for (u32 i = 0; i < set->getStreamCount(); ++i) {
    // With no buffer to describe, the formats are set on the streams directly. The layout needs
    // them even though no data is read.
    set->getStream(i).ValueType = EVAVT_FLOAT;
    set->getStream(i).ArraySize = 2;
  }
  set->setTexCoordQuantization(1, core::vector3df(7, 8, 9), core::vector3df(1, 2, 3));
  boost::intrusive_ptr<CByteFile> file = new CByteFile();
  // Position joins the three attributes asked for, making four streams, two of them texture
  // coordinates. The header is then 4 + 48 + 24 + 48 + 4 = 128 bytes.
  const u32 n = 4, t = 2;
  EXPECT_EQ(writeVertexStreams(set, file, ESWF_HEADER | ESWF_LAYOUT_ONLY), 4 + 12 * n + 24 + 24 * t + 4);
  ASSERT_EQ(file->Bytes.size(), 4 + 12 * n + 24 + 24 * t + 4);
  // Skips the stream count, the four entries, the position's quantization and that of the first
  // texture coordinate: 4 + 48 + 24 + 24 = 100.
  const size_t second = 4 + 12 * n + 24 + 24;
  EXPECT_EQ(std::vector<u8>(file->Bytes.begin() + second, file->Bytes.begin() + second + 24),
            cat({le(7.f), le(8.f), le(9.f), le(1.f), le(2.f), le(3.f)}));
  // The count of 5 is still recorded, although no vertex follows it.
  EXPECT_EQ(std::vector<u8>(file->Bytes.end() - 4, file->Bytes.end()), le<u32>(5));
}

TEST_F(StreamWriters, SwappedOutputIsBigEndianWithTheComponentCountAsAShort) {
  boost::intrusive_ptr<CByteFile> file = new CByteFile();
  writeVertexStreams(positionAndColour(4), file, ESWF_HEADER | ESWF_SWAP, 0, 1);
  // Swapping goes by element size. The component count becomes a two-byte 0, 3 instead of 3, 0,
  // while the colour's single bytes keep their order. The six zeros are the quantization, which
  // this set was never given.
  const std::vector<u8> expected = cat({
      be<u32>(2),
      be<u32>(0), be<u16>(EVA_POSITION), be<u16>(EVAVT_FLOAT), be<u16>(3), be<u16>(16),
      be<u32>(12), be<u16>(EVA_COLOR0), be<u16>(EVAVT_UBYTE), be<u16>(4), be<u16>(16),
      be(0.f), be(0.f), be(0.f), be(0.f), be(0.f), be(0.f),
      be<u32>(1),
      be(1.f), be(2.f), be(3.f), {10, 11, 12, 13},
  });
  EXPECT_EQ(file->Bytes, expected);
}

TEST_F(StreamWriters, AStreamShorterThanTheRangeWritesNothing) {
  CVertexStreamsPtr set = positionAndColour(4);
  // The count is raised after the buffers are filled, so the range 0 to 3 asks for a third vertex
  // that neither buffer has. The check must come before the header, or the file would not stay
  // empty.
  set->setVertexCount(3);  // the buffers hold two vertices
  boost::intrusive_ptr<CByteFile> file = new CByteFile();
  LogCapture log;
  EXPECT_EQ(writeVertexStreams(set, file, ESWF_HEADER), STREAM_WRITE_FAILED);
  EXPECT_TRUE(file->Bytes.empty());
  EXPECT_EQ(log.count("Vertex stream 0 (position) does not hold vertices 0 to 3: nothing written.", ELL_ERROR), 1);
}

TEST_F(StreamWriters, AFileThatStopsTakingBytesIsReported) {
  // The limits stop the writer at different points: 0 at once, 10 inside the header, and 70 past
  // the 56-byte header, 14 bytes into the data. Each failure is to be logged once, not again for
  // later writes.
  for (size_t capacity : {size_t(0), size_t(10), size_t(70)}) {
    boost::intrusive_ptr<CByteFile> file = new CByteFile(capacity);
    LogCapture log;
    EXPECT_EQ(writeVertexStreams(positionAndColour(4), file, ESWF_HEADER), STREAM_WRITE_FAILED) << capacity;
    EXPECT_EQ(log.count("Could not write to \"stream.bin\".", ELL_ERROR), 1) << capacity;
  }
}

// ---- indices ----

class IndexWriters : public StreamWriters {
 protected:
  // Stores each index low byte first in the width of the given type, so 0x00012345 as 32 bits
  // becomes 45 23 01 00. The 3 and 9 are the vertex range, which the header test finds again in
  // the file.
  CPrimitiveStream indexStream(E_INDEX_TYPE type, const std::vector<u32>& indices) {
    std::vector<u8> bytes;
    for (u32 index : indices)
      for (u32 b = 0; b < getIndexTypeSize(type); ++b) bytes.push_back(u8(index >> (8 * b)));
    return CPrimitiveStream(makeDataBuffer(mDriver.get(), EBK_INDEX_DATA, bytes.data(), u32(bytes.size())), 0,
                            u32(indices.size()), 3, 9, type, EPT_TRIANGLES);
  }
  // The target has no buffer and no indices. It tells the writer which index width to produce.
  static CPrimitiveStream targetOf(E_INDEX_TYPE type) { return CPrimitiveStream(nullptr, 0, 0, 0, 0, type, EPT_TRIANGLES); }
};

TEST_F(IndexWriters, WidthsRebasingAndByteOrder) {
  struct Case {
    const char* name;
    E_INDEX_TYPE source;
    std::vector<u32> indices;
    E_INDEX_TYPE target;
    u8 flags;
    std::vector<u8> expected;
  };
  // Rebasing subtracts a base found in the indices: 100, 101, 102 become 0, 1, 2 although the
  // stream's vertex range starts at 3. Narrowing keeps the low bytes without an error, so
  // 0x00012345 turns into 0x2345, written as 45 23. Swapping applies to the target's width, so a
  // widened 7 ends in its last byte and single bytes stay as they are.
  const Case cases[] = {
      {"16 to 8 rebased", EIT_16BIT, {100, 101, 102}, EIT_8BIT, ESWF_REBASE, {0, 1, 2}},
      {"16 to 8 as they are", EIT_16BIT, {100, 101, 102}, EIT_8BIT, 0, {100, 101, 102}},
      {"32 narrowed to 16", EIT_32BIT, {0x00012345}, EIT_16BIT, 0, {0x45, 0x23}},
      {"16 swapped", EIT_16BIT, {1}, EIT_16BIT, ESWF_SWAP, {0x00, 0x01}},
      {"8 widened to 32 swapped", EIT_8BIT, {7}, EIT_32BIT, ESWF_SWAP, {0, 0, 0, 7}},
      {"8 to 8 swapped stays", EIT_8BIT, {1, 2}, EIT_8BIT, ESWF_SWAP, {1, 2}},
      {"32 rebased to 32", EIT_32BIT, {70000, 70002}, EIT_32BIT, ESWF_REBASE, {0, 0, 0, 0, 2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    boost::intrusive_ptr<CByteFile> file = new CByteFile();
    EXPECT_EQ(writePrimitiveStream(indexStream(c.source, c.indices), targetOf(c.target), file, c.flags), 0u)
        << c.name;
    EXPECT_EQ(file->Bytes, c.expected) << c.name;
  }
}

TEST_F(IndexWriters, EqualWidthsGoOutInOneWrite) {
  std::vector<u32> indices(1000);
  for (u32 i = 0; i < indices.size(); ++i) indices[i] = i * 7;
  boost::intrusive_ptr<CByteFile> file = new CByteFile();
  // Indices 10 to 19 in 32 bits make 40 bytes, and the first is 10 * 7 = 70. With nothing to
  // convert, they have to go out in a single write.
  writePrimitiveStream(indexStream(EIT_32BIT, indices), targetOf(EIT_32BIT), file, 0, 10, 20);
  EXPECT_EQ(file->Writes, 1u);
  ASSERT_EQ(file->Bytes.size(), 40u);
  EXPECT_EQ(std::vector<u8>(file->Bytes.begin(), file->Bytes.begin() + 4), le<u32>(70));
}

TEST_F(IndexWriters, HeaderCarriesTypesCountsAndVertexRangeOrZerosForLayoutOnly) {
  const CPrimitiveStream stream = indexStream(EIT_16BIT, {0, 1, 2, 2, 1, 3});
  boost::intrusive_ptr<CByteFile> full = new CByteFile();
  // The header is six 32-bit values, 24 bytes. It gives the target's index type but the counts of
  // the whole stream, 6 indices and 2 triangles, even though just the first three indices follow.
  EXPECT_EQ(writePrimitiveStream(stream, targetOf(EIT_8BIT), full, ESWF_HEADER, 0, 3), 24u);
  EXPECT_EQ(full->Bytes, cat({le<u32>(EPT_TRIANGLES), le<u32>(EIT_8BIT), le<u32>(6), le<u32>(2), le<u32>(3),
                              le<u32>(9), {0, 1, 2}}));

  boost::intrusive_ptr<CByteFile> layout = new CByteFile();
  // Layout only keeps the two types and writes zeros for the counts and the vertex range, unlike
  // the vertex writer, which keeps its count.
  EXPECT_EQ(writePrimitiveStream(stream, targetOf(EIT_32BIT), layout, ESWF_HEADER | ESWF_LAYOUT_ONLY), 24u);
  EXPECT_EQ(layout->Bytes, cat({le<u32>(EPT_TRIANGLES), le<u32>(EIT_32BIT), le<u32>(0), le<u32>(0), le<u32>(0),
                                le<u32>(0)}));

  boost::intrusive_ptr<CByteFile> swapped = new CByteFile();
  writePrimitiveStream(stream, targetOf(EIT_16BIT), swapped, ESWF_HEADER | ESWF_LAYOUT_ONLY | ESWF_SWAP);
  // Just the two types are compared, as the remaining fields are zero and look the same in either
  // byte order.
  EXPECT_EQ(std::vector<u8>(swapped->Bytes.begin(), swapped->Bytes.begin() + 8),
            cat({be<u32>(EPT_TRIANGLES), be<u32>(EIT_16BIT)}));
}

TEST_F(IndexWriters, RangesClampAndAReversedRangeIsEmpty) {
  const CPrimitiveStream stream = indexStream(EIT_16BIT, {5, 6, 7});
  boost::intrusive_ptr<CByteFile> clamped = new CByteFile();
  // The end of 50 is cut to the three indices present, leaving 6 and 7.
  writePrimitiveStream(stream, targetOf(EIT_8BIT), clamped, 0, 1, 50);
  EXPECT_EQ(clamped->Bytes, (std::vector<u8>{6, 7}));
  boost::intrusive_ptr<CByteFile> reversed = new CByteFile();
  // Rebasing is requested on purpose: an empty range has no index to take a base from, and still
  // has to end in 0 with nothing written.
  EXPECT_EQ(writePrimitiveStream(stream, targetOf(EIT_8BIT), reversed, ESWF_REBASE, 2, 1), 0u);
  EXPECT_TRUE(reversed->Bytes.empty());
}

TEST_F(IndexWriters, AnIndexBufferThatCannotBeReadWritesNothingNotEvenTheHeader) {
  // The stream claims more indices than its buffer holds.
  CPrimitiveStream stream = indexStream(EIT_16BIT, {1, 2, 3});
  // Six 16-bit indices need 12 bytes and the buffer holds 6. The range is checked before the
  // header goes out, so the file stays empty.
  stream.setIndexRange(0, 6);
  boost::intrusive_ptr<CByteFile> file = new CByteFile();
  LogCapture log;
  EXPECT_EQ(writePrimitiveStream(stream, targetOf(EIT_16BIT), file, ESWF_HEADER), STREAM_WRITE_FAILED);
  EXPECT_TRUE(file->Bytes.empty());
  EXPECT_EQ(log.count("The index buffer does not hold indices 0 to 6: nothing written.", ELL_ERROR), 1);

  // A buffer with neither a host copy nor a driver copy gives no mapping.
  SBufferDescription description;
  description.Kind = EBK_INDEX_DATA;
  description.Size = 6;
  description.Usage = EBU_STATIC;
  IBufferPtr empty;
  mDriver->createBuffer(empty, description);
  // Runs just when the driver left the new buffer without host memory, as otherwise the indices
  // could be read. The file from above is still empty and serves again.
  if (empty->getData() == nullptr) {
    // Its reports are not counted. What matters is the failed result and the untouched file.
    AssertCapture asserts;
    const CPrimitiveStream unreadable(empty, 0, 3, 0, 3, EIT_16BIT, EPT_TRIANGLES);
    EXPECT_EQ(writePrimitiveStream(unreadable, targetOf(EIT_16BIT), file, ESWF_HEADER), STREAM_WRITE_FAILED);
    EXPECT_TRUE(file->Bytes.empty());
  }
}

TEST_F(IndexWriters, AFailedIndexWriteIsReported) {
  // 24 bytes hold exactly the header, so the failure falls on the index data.
  boost::intrusive_ptr<CByteFile> file = new CByteFile(24);
  LogCapture log;
  EXPECT_EQ(writePrimitiveStream(indexStream(EIT_16BIT, {1, 2, 3}), targetOf(EIT_16BIT), file, ESWF_HEADER),
            STREAM_WRITE_FAILED);
  EXPECT_EQ(log.count("Could not write to \"stream.bin\".", ELL_ERROR), 1);
}

TEST(WriteArray, SwapsEachElementAndAdvancesByTheStride) {
  boost::intrusive_ptr<CByteFile> file = new CByteFile();
  const u8 data[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const u8* source = data;
  // Two elements of two bytes are written, each reversed. The source pointer is passed by
  // reference and moves by the stride of 6, not by the 4 bytes read, so it ends up at the value 7
  // and skips 5 and 6.
  EXPECT_TRUE(writeArray(file.get(), source, 2, 2, true, 6));
  EXPECT_EQ(file->Bytes, (std::vector<u8>{2, 1, 4, 3}));
  EXPECT_EQ(source, data + 6);
}

}  // namespace
}  // namespace orvane::io
