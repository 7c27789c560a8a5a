// Primitive streams: the range checks a draw runs against its vertex and
// index buffers, with their reports, and the triangle lists made from strips,
// fans, lists and quads.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "videoDriverTestSupport.h"

namespace orvane::video::test {
namespace {

using orvane::test::AssertCapture;

// The mask checks test one bit per attribute, so attribute n becomes 1u << n. The number must stay
// below 32, because a shift by the full width of the type is undefined.
constexpr u32 bit(u32 attribute) { return 1u << attribute; }

// Each test gets its own driver and its own assert capture. A check answers twice: through its
// return value and through a report that the capture collects. The capture lives as long as the
// test, so a count covers all the calls made before it, and each test therefore searches for a
// text that only the call in question produces.
class PrimitiveStreamCheck : public ::testing::Test {
 protected:
  // A set of a position stream of `vertices` elements of three floats, 12
  // bytes apart, and, when instanceElements is not 0, a per-instance stream
  // (attribute "custom") of that many elements with the divisor.
  CVertexStreamsPtr makeStreams(u32 vertices, u32 instanceElements = 0, u8 divisor = 0) {
    // The position stream is number 0 and the custom stream number 1, and the setStream calls
    // below rely on that order. Without instance elements, stream 1 gets no buffer.
    CVertexStreamsPtr streams = CVertexStreams::createFromMask(bit(EVA_POSITION) | bit(EVA_CUSTOM));
    // No contents are passed, only a size: the range checks compare positions with the buffer's
    // size and need no vertex values.
    streams->setStream(0, SVertexStream{makeDataBuffer(driver.get(), EBK_VERTEX_DATA, nullptr, vertices * 12), 0,
                                        EVAVT_FLOAT, 3, 0, 12, 0});
    if (instanceElements)
      streams->setStream(1, SVertexStream{makeDataBuffer(driver.get(), EBK_VERTEX_DATA, nullptr, instanceElements * 4),
                                          0, EVAVT_FLOAT, 1, 0, 4, divisor});
    return streams;
  }
  template <class T>
  IBufferPtr makeIndices(const std::vector<T>& indices) {
    // The byte size follows from T, so T has to match the index type that the test gives the
    // primitive stream.
    return makeDataBuffer(driver.get(), EBK_INDEX_DATA, indices.data(), u32(indices.size() * sizeof(T)));
  }

  boost::intrusive_ptr<CRecordingDriver> driver = new CRecordingDriver();
  AssertCapture asserts;
};

TEST_F(PrimitiveStreamCheck, VerticesWithoutIndicesAreCheckedAtBothEndsOfTheRange) {
  // The end of the range is exclusive. Vertices 0 to 9 are drawn, and vertex 9 occupies bytes 108
  // to 119, exactly the end of a buffer of 10 elements.
  CPrimitiveStream primitives(0, 10, EPT_TRIANGLE_STRIP);
  EXPECT_TRUE(primitives.checkVertexStreams(*makeStreams(10), bit(EVA_POSITION), 1));
  EXPECT_TRUE(asserts.empty());

  // Nine elements are 108 bytes, so vertex 0 still fits and only vertex 9 fails, which gives
  // exactly one report. The set is kept in a variable because the expected text needs its buffer's
  // address.
  const CVertexStreamsPtr short_ = makeStreams(9);
  EXPECT_FALSE(primitives.checkVertexStreams(*short_, bit(EVA_POSITION), 1));
  ASSERT_EQ(asserts.reports().size(), 1u);
  char expected[160];
  // The report prints the address with eight hex digits, so the pointer is cut to 32 bits here in
  // the same way; on a 64-bit platform the upper half is dropped.
  std::snprintf(expected, sizeof(expected), "(position, 0x%08x + 0, Float x 3, 12, 0) at 9 spans out of buffer's range",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(short_->getStream(0).Buffer.get())));
  EXPECT_EQ(asserts.count(std::string("indexing vertex stream ") + expected), 1) << asserts.reports()[0];
}

TEST_F(PrimitiveStreamCheck, PerInstanceStreamsAreCheckedAtTheFirstAndLastInstance) {
  // Divisor 2 and 5 instances: elements 0 and (5 - 1) / 2 = 2.
  CPrimitiveStream primitives(0, 3, EPT_TRIANGLES);
  const u32 mask = bit(EVA_POSITION) | bit(EVA_CUSTOM);
  EXPECT_TRUE(primitives.checkVertexStreams(*makeStreams(3, 3, 2), mask, 5));
  EXPECT_TRUE(asserts.empty());
  // Two elements are 8 bytes, while element 2 needs bytes 8 to 11. The three vertices are still
  // there, so only the per-instance stream can fail.
  EXPECT_FALSE(primitives.checkVertexStreams(*makeStreams(3, 2, 2), mask, 5));
  EXPECT_EQ(asserts.count("Float x 1, 4, 2) at 2 spans out of buffer's range"), 1);
  // The per-instance stream is not tested at the vertex range: 3 vertices
  // of a one-element instance stream pass with one instance.
  EXPECT_TRUE(primitives.checkVertexStreams(*makeStreams(3, 1, 1), mask, 1));
}

TEST_F(PrimitiveStreamCheck, EachIndexMustLieInTheVertexSpanAndTheStreams) {
  const CVertexStreamsPtr streams = makeStreams(300);
  // The arguments run first index, index count, first vertex, vertex end. The streams hold 300
  // vertices, so index 200 is refused by the span of 0 to 100 alone.
  CPrimitiveStream outOfSpan(makeIndices<u8>({0, 1, 200}), 0, 3, 0, 100, EIT_8BIT, EPT_TRIANGLES);
  EXPECT_FALSE(outOfSpan.checkVertexStreams(*streams, bit(EVA_POSITION), 1));
  EXPECT_EQ(asserts.count("index 200 is out of specified vertex start (0)/end (100) span"), 1);

  // Reading starts at index 1, so 299, 5 and 7 are checked. 299 is the highest value that both the
  // exclusive end of 300 and the 300 stored elements allow.
  CPrimitiveStream inside(makeIndices<u16>({0, 299, 5, 7}), 1, 3, 0, 300, EIT_16BIT, EPT_TRIANGLES);
  EXPECT_TRUE(inside.checkVertexStreams(*streams, bit(EVA_POSITION), 1));
  // Inside the span but past the stream's buffer.
  CPrimitiveStream pastStream(makeIndices<u32>({0, 1, 2, 299}), 0, 4, 0, 400, EIT_32BIT, EPT_TRIANGLES);
  // With 299 elements the last one is number 298. Index 299 passes the span test, whose end is
  // 400, and must be caught by the test against the stream.
  EXPECT_FALSE(pastStream.checkVertexStreams(*makeStreams(299), bit(EVA_POSITION), 1));
  EXPECT_EQ(asserts.count("at 299 spans out of buffer's range"), 1);
}

TEST_F(PrimitiveStreamCheck, BadStreamsAreRefusedWithoutReadingPastABuffer) {
  struct Case {
    const char* name;
    CPrimitiveStream primitives;
    const char* report;
  };
  // Six 16-bit indices take 12 bytes, so starting at 4 and reading 3 would need a seventh.
  const IBufferPtr six = makeIndices<u16>({0, 1, 2, 3, 4, 5});
  // In the second case, 0xFFFFFFFF + 0x80000001 is 0x180000000 indices. Cut to 32 bits that is
  // 0x80000000, and times 4 bytes it becomes 0, which would look like a range that fits. The sum
  // and the product therefore have to be formed in a wider type.
  const Case cases[] = {
      {"index range past the index buffer", CPrimitiveStream(six, 4, 3, 0, 10, EIT_16BIT, EPT_TRIANGLES),
       "index range (4 + 3 x 2 bytes) spans out of index buffer's range (12 bytes)"},
      {"index range whose byte count overflows 32 bits",
       CPrimitiveStream(six, 0xFFFFFFFFu, 0x80000001u, 0, 10, EIT_32BIT, EPT_TRIANGLES), "spans out of index buffer"},
      {"index type 3", CPrimitiveStream(six, 0, 3, 0, 10, static_cast<E_INDEX_TYPE>(3), EPT_TRIANGLES),
       "corrupt CPrimitiveStream index type"},
      {"index buffer without contents",
       CPrimitiveStream(makeDataBuffer(driver.get(), EBK_INDEX_DATA, nullptr, 0), 0, 3, 0, 10, EIT_16BIT,
                        EPT_TRIANGLES),
       "empty index data"},
  };
  // Ten vertices cover the span of 0 to 10 in each case, so a refusal can only come from the index
  // side.
  const CVertexStreamsPtr streams = makeStreams(10);
  for (const Case& c : cases) {
    // A capture for each case keeps the counts apart, so exactly one matching report is expected
    // every time.
    AssertCapture local;
    EXPECT_FALSE(c.primitives.checkVertexStreams(*streams, bit(EVA_POSITION), 1)) << c.name;
    EXPECT_EQ(local.count(c.report), 1) << c.name;
  }
}

TEST_F(PrimitiveStreamCheck, StreamPositionsAreComputedWithoutWrapping) {
  // Offset near 4 GiB and a large stride: the element's bytes lie far past a
  // small buffer, however 32-bit arithmetic would wrap.
  SVertexStreamEntry far;
  // The cast assigns only the base part of the entry. The attribute is a field of the derived type
  // and has to be set separately.
  static_cast<SVertexStream&>(far) =
      SVertexStream{makeDataBuffer(driver.get(), EBK_VERTEX_DATA, nullptr, 64), 0xFFFFFFF0u, EVAVT_FLOAT, 4, 0,
                    0xFFFF, 0};
  far.AttributeId = EVA_POSITION;
  // The element starts at 0xFFFFFFF0 + 0x10000 x 0xFFFF = 0x1FFFEFFF0, just under 8 GiB, against a
  // buffer of 64 bytes.
  EXPECT_FALSE(checkVertexStreamRange(0x10000, far));
  // A stride of 0 packs the elements: element 5 of 16 bytes needs 96 bytes.
  SVertexStreamEntry packed = far;
  packed.Offset = 0;
  packed.Stride = 0;
  // Element 3 takes bytes 48 to 63, the last 16 bytes of the buffer, so this is the highest
  // element that passes.
  EXPECT_TRUE(checkVertexStreamRange(3, packed));
  EXPECT_FALSE(checkVertexStreamRange(5, packed));
  // The report shows the stride as stored, 0, and not the 16 bytes used to find the element.
  EXPECT_EQ(asserts.count("Float x 4, 0, 0) at 5 spans out of buffer's range"), 1);
  // A stream without a buffer has nothing to test.
  SVertexStreamEntry empty;
  empty.AttributeId = EVA_NORMAL;
  EXPECT_TRUE(checkVertexStreamRange(1000, empty));
}

TEST_F(PrimitiveStreamCheck, AMaskedAttributeWithoutAStreamIsReported) {
  // The set has position and custom streams only. Vertex 0 of the position is in range, so the
  // missing normal stream is what makes the call fail.
  EXPECT_FALSE(checkVertexStreamsAt(0, *makeStreams(4), bit(EVA_POSITION) | bit(EVA_NORMAL)));
  EXPECT_EQ(asserts.count("review code logic, something is corrupt"), 1);
}

// ---- triangulation ----

struct STriangulationCase {
  // It becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  u16 type;
  // These count primitives, not vertices, and the end is exclusive: a list from 1 to 3 gives
  // triangles 1 and 2, made of vertices 3 to 8.
  u32 first, end;
  std::vector<u32> indices;  // empty: vertex numbers
  std::vector<u32> expected;
};

std::string triangulationCaseName(const ::testing::TestParamInfo<STriangulationCase>& info) {
  return info.param.name;
}

class Triangulation : public ::testing::TestWithParam<STriangulationCase> {};

// Each index equals its position, so the expected lists of the cases that use it can be read as
// positions in the index list.
const std::vector<u32> kCounting = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Odd strip triangles are turned to keep the winding, in two ways: triangle 1 is 1, 3, 2 without
// indices and 2, 1, 3 with them, the same cycle from another start. The turn depends on the
// primitive's own number, so a strip from 1 begins with the turned triangle. A fan keeps position
// 0 as its hub even when it starts later: from 1, the indices 9, 8, 7, 6, 5 give 9, 7, 6. A quad
// gives two triangles, and lines give none.
INSTANTIATE_TEST_SUITE_P(
    Tables, Triangulation,
    ::testing::Values(
        STriangulationCase{
            "IndexedStrip", EPT_TRIANGLE_STRIP, 0, 4, kCounting, {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}},
        STriangulationCase{"Strip", EPT_TRIANGLE_STRIP, 0, 4, {}, {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4}},
        STriangulationCase{"StripFromOddPrimitive", EPT_TRIANGLE_STRIP, 1, 3, {}, {1, 3, 2, 2, 3, 4}},
        STriangulationCase{"Fan", EPT_TRIANGLE_FAN, 0, 3, {}, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        STriangulationCase{"IndexedFan", EPT_TRIANGLE_FAN, 1, 3, {9, 8, 7, 6, 5}, {9, 7, 6, 9, 6, 5}},
        STriangulationCase{"List", EPT_TRIANGLES, 1, 3, {}, {3, 4, 5, 6, 7, 8}},
        STriangulationCase{"IndexedQuads", EPT_QUADS, 0, 2, kCounting, {1, 0, 2, 2, 0, 3, 5, 4, 6, 6, 4, 7}},
        STriangulationCase{
            "IndexedQuadStrip", EPT_QUAD_STRIP, 0, 2, kCounting, {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}},
        STriangulationCase{"QuadStrip", EPT_QUAD_STRIP, 0, 2, {}, {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4}},
        STriangulationCase{"Lines", EPT_LINES, 0, 3, {}, {}}),
    triangulationCaseName);

// Written 4 indices apart (a stride of 8 or 16 bytes) with vertex offset
// 100; the fourth slot of each triangle stays untouched.
template <class T>
std::vector<u32> run(const STriangulationCase& c, u16 indexType) {
  // The longest case writes four triangles of four slots each, so 64 slots leave room. The fill
  // value shows up any write into the padding.
  std::vector<T> out(64, T(0xEEEE));
  T* end;
  std::vector<u8> bytes;
  // Each index is stored low byte first, cut to the width of the index type, which is how a
  // little-endian machine reads it back.
  for (u32 index : c.indices)
    for (u32 b = 0; b < (indexType == EIT_8BIT ? 1u : indexType == EIT_16BIT ? 2u : 4u); ++b)
      bytes.push_back(u8(index >> (8 * b)));
  const u32 stride = 4 * sizeof(T);
  // The output pointer is a T*, so the call for the other width would not compile. In a template,
  // if constexpr discards that branch.
  if constexpr (sizeof(T) == 2)
    end = c.indices.empty() ? appendTriangles16(c.type, c.first, c.end, out.data(), stride, 100)
                            : appendIndexedTriangles16(c.type, c.first, c.end, indexType, bytes.data(), out.data(),
                                                       stride, 100);
  else
    end = c.indices.empty() ? appendTriangles32(c.type, c.first, c.end, out.data(), stride, 100)
                            : appendIndexedTriangles32(c.type, c.first, c.end, indexType, bytes.data(), out.data(),
                                                       stride, 100);
  std::vector<u32> written;
  // The functions return the position after the last triangle. When nothing was written this
  // equals the start, so the loop does not run and the result is empty, as the lines case expects.
  for (T* t = out.data(); t < end; t += 4) {
    for (u32 j = 0; j < 3; ++j) written.push_back(u32(t[j]) - 100);
    EXPECT_EQ(t[3], T(0xEEEE)) << "the stride's padding is not written";
  }
  return written;
}

TEST_P(Triangulation, GivesTheTableTrianglesIn16And32Bits) {
  const STriangulationCase& c = GetParam();
  EXPECT_EQ(run<u16>(c, EIT_16BIT), c.expected);
  EXPECT_EQ(run<u32>(c, EIT_32BIT), c.expected);
  // Without indices the index type is not used, so a run with 8-bit indices would only repeat the
  // first one.
  if (!c.indices.empty()) {
    EXPECT_EQ(run<u16>(c, EIT_8BIT), c.expected);
  }
}

TEST(TriangulationTypes, AnUnknownPrimitiveOrIndexTypeWritesNothing) {
  AssertCapture asserts;
  u16 out[6] = {};
  // Getting the start pointer back means that no triangle was written, so a caller that goes on
  // from the returned position overwrites nothing and leaves no gap.
  EXPECT_EQ(appendTriangles16(9, 0, 2, out, 6, 0), out);
  EXPECT_EQ(asserts.count("invalid primitive type 9"), 1);
  const u16 indices[3] = {0, 1, 2};
  EXPECT_EQ(appendIndexedTriangles16(EPT_TRIANGLES, 0, 1, 3, indices, out, 6, 0), out);
  EXPECT_EQ(asserts.count("corrupt CPrimitiveStream index type"), 1);
}

TEST_F(PrimitiveStreamCheck, AnIndexedStreamNeedsABufferOfIndexData) {
  // This capture hides the fixture's member of the same name. It must exist before the streams are
  // made, because the constructor itself raises the report.
  AssertCapture asserts;
  const CPrimitiveStream indexed(makeIndices<u16>({0, 1, 2}), 0, 3, 0, 3, EIT_16BIT, EPT_TRIANGLES);
  EXPECT_EQ(asserts.count("primitive stream over a buffer of vertex data"), 0);
  // Six bytes are enough for three 16-bit indices, so only the kind of the buffer is wrong.
  const CPrimitiveStream wrong(makeDataBuffer(driver.get(), EBK_VERTEX_DATA, nullptr, 6), 0, 3, 0, 3, EIT_16BIT,
                               EPT_TRIANGLES);
  EXPECT_EQ(asserts.count("primitive stream over a buffer of vertex data"), 1);
}

TEST(PrimitiveStreamRanges, FormsWithoutIndicesCountTheVerticesDrawn) {
  struct Case {
    u32 first, last;
    u32 count;
  };
  // The count is last minus first, but 0 when last lies below first. For 9 and 3 a plain unsigned
  // subtraction would give 0xFFFFFFFA. The two ends are still returned as they were given.
  const Case cases[] = {{4, 10, 6}, {0, 36, 36}, {7, 7, 0}, {9, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first " << c.first << " last " << c.last);
    const CPrimitiveStream stream(c.first, c.last, EPT_LINES);
    EXPECT_EQ(stream.getIndexBuffer(), nullptr);
    EXPECT_EQ(stream.getFirstIndex(), 0u);
    EXPECT_EQ(stream.getCount(), c.count);
    EXPECT_EQ(stream.getFirstVertex(), c.first);
    EXPECT_EQ(stream.getVertexEnd(), c.last);
    EXPECT_EQ(stream.getIndexType(), EIT_NONE);
    EXPECT_EQ(stream.getPrimitiveType(), EPT_LINES);
  }
}

}  // namespace
}  // namespace orvane::video::test
