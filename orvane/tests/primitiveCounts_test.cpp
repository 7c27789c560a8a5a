// Primitive, index and triangle counts of the nine primitive types.
#include <string>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/primitiveCounts.h"

namespace orvane::video {
namespace {

// Each row of the table runs as its own test and checks both directions: indices to primitives and
// triangles, then primitives back to indices. Two further tests cover a type number outside the
// table and a stream that counts its own indices. The table's rows include counts too small for
// one primitive and counts with leftover indices, where the rounding shows.
struct SCountCase {
  const char* Name;
  u32 Type;
  u32 Indices;
  u32 Primitives;  // getPrimitiveCount(Type, Indices)
  u32 Triangles;   // getTriangleCount(Type, Indices)
  // Equal to Primitives in each row below, so the way back shows which indices were left over: 11
  // line indices give 5 lines, and 5 lines need only 10.
  u32 PrimitivesBack;
  u32 IndicesBack;  // getIndexCount(Type, PrimitivesBack)
};

class PrimitiveCounts : public ::testing::TestWithParam<SCountCase> {};

TEST_P(PrimitiveCounts, FollowTheTable) {
  const SCountCase& c = GetParam();
  EXPECT_EQ(c.Primitives, getPrimitiveCount(c.Type, c.Indices));
  EXPECT_EQ(c.Triangles, getTriangleCount(c.Type, c.Indices));
  EXPECT_EQ(c.IndicesBack, getIndexCount(c.Type, c.PrimitivesBack));
}

// Too few indices must give 0 and not wrap below zero, as 0 - 1 would in a u32. The way back from
// 0 primitives still gives a strip's or fan's lead-in: 1 index for a line strip, 2 for triangle
// strips, fans and quad strips. Quads count as two triangles each, so 10 indices make 2 quads and
// 4 triangles. The names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, PrimitiveCounts,
    ::testing::Values(SCountCase{"Points", EPT_POINTS, 7, 7, 0, 7, 7},
                      SCountCase{"PointsNone", EPT_POINTS, 0, 0, 0, 0, 0},
                      SCountCase{"LineStrip", EPT_LINE_STRIP, 5, 4, 0, 4, 5},
                      SCountCase{"LineStripOfOne", EPT_LINE_STRIP, 1, 0, 0, 0, 1},
                      SCountCase{"LineStripEmpty", EPT_LINE_STRIP, 0, 0, 0, 0, 1},
                      SCountCase{"LineLoop", EPT_LINE_LOOP, 5, 5, 0, 5, 5},
                      SCountCase{"Lines", EPT_LINES, 10, 5, 0, 5, 10},
                      SCountCase{"LinesOdd", EPT_LINES, 11, 5, 0, 5, 10},
                      SCountCase{"TriangleStrip", EPT_TRIANGLE_STRIP, 5, 3, 3, 3, 5},
                      SCountCase{"TriangleStripOfOne", EPT_TRIANGLE_STRIP, 1, 0, 0, 0, 2},
                      SCountCase{"TriangleFan", EPT_TRIANGLE_FAN, 6, 4, 4, 4, 6},
                      SCountCase{"TriangleFanOfTwo", EPT_TRIANGLE_FAN, 2, 0, 0, 0, 2},
                      SCountCase{"Triangles", EPT_TRIANGLES, 7, 2, 2, 2, 6},
                      SCountCase{"QuadStrip", EPT_QUAD_STRIP, 6, 2, 4, 2, 6},
                      SCountCase{"QuadStripOfThree", EPT_QUAD_STRIP, 3, 0, 0, 0, 2},
                      SCountCase{"QuadStripOfOne", EPT_QUAD_STRIP, 1, 0, 0, 0, 2},
                      SCountCase{"Quads", EPT_QUADS, 10, 2, 4, 2, 8}),
    [](const ::testing::TestParamInfo<SCountCase>& info) { return std::string(info.param.Name); });

TEST(PrimitiveCountsUnknownType, IsReportedAndCountsNothing) {
  orvane::test::AssertCapture asserts;
  EXPECT_EQ(0u, getPrimitiveCount(9, 12));
  EXPECT_EQ(0u, getIndexCount(9, 12));
  EXPECT_EQ(0u, getTriangleCount(9, 12));
  // One report for each of the three calls above, so none of them returns its 0 silently.
  EXPECT_EQ(3, asserts.count("unknown primitive type 9"));
}

TEST(PrimitiveCountsOfStream, CountTheStreamsIndices) {
  const CPrimitiveStream strip(0, 5, EPT_TRIANGLE_STRIP);
  EXPECT_EQ(3u, strip.getPrimitiveCount());
}

}  // namespace
}  // namespace orvane::video
