// The GPU analyzer's own logic, without GL: counter and sub-id registries,
// capture options and flags, frame-buffer switching, draw-call records,
// the render-state stack, skip lists and the pass-key queue.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/debugger/CGPUAnalyzer.h"
#include "orvane/video/CNullDriver.h"
#include "tbx/core/hash.h"
#include "videoDriverTestSupport.h"

namespace gpu_analyzer_test {

using namespace orvane;
using orvane::debugger::CGPUAnalyzer;
using orvane::test::AssertCapture;
using orvane::video::test::CRecordingDriver;

// The sub id decides what a description can do: beginCapture reports -1 as a failed assertion and
// makes no main frame buffer, so the capture tests pass 0.
CGPUAnalyzer::SFrameDesc frameDesc(const char* name, s32 width, s32 height, s32 subId) {
  CGPUAnalyzer::SFrameDesc desc;
  desc.Name = name;
  desc.Size = core::dimension2d<s32>(width, height);
  desc.SubId = subId;
  return desc;
}

// EGAF_QUADS is left out in spite of the name, so primitive types 7 and 8 are refused under these
// flags. The tests of primitive kinds rely on that.
const u32 ALL_OPTION_FLAGS =
    debugger::EGAF_POINTS | debugger::EGAF_LINES | debugger::EGAF_TRIANGLES | debugger::EGAF_READ_FRAME_BUFFER;

// A triangle draw call over the whole of a 1024 x 768 screen.
bool beginTriangles(CGPUAnalyzer& analyzer, u32 uid = 1) {
  // The arguments run: uid, material key, transparency, viewport, primitive type, then primitive,
  // vertex and index counts. Type 6 needs EGAF_TRIANGLES, so a capture begun without that flag
  // answers false here.
  return analyzer.beginDrawCall(uid, 0, 0, core::rect<s32>(0, 0, 1024, 768), 6, 1, 3, 3);
}

// A counter's index is its place in this list, and draw calls store their values under the same
// index. Inserting a name anywhere but at the end would shift the indices after it.
TEST(GPUAnalyzerCounters, FreshAnalyzerHasTheCpuCountersInTableOrder) {
  CGPUAnalyzer analyzer(nullptr);
  const std::vector<std::string> expected = {
      "cpu_draw_rank",      "cpu_draw_uid",    "cpu_primitive_type", "cpu_primitive_count",
      "cpu_vertex_count",   "cpu_index_count", "cpu_vertex_count_per_primitive",
      "cpu_material_renderer_id", "cpu_technique_id", "cpu_pass_id", "cpu_is_transparent",
      "cpu_viewport_x",     "cpu_viewport_y",  "cpu_viewport_w",     "cpu_viewport_h"};
  EXPECT_EQ(analyzer.getCounterNames(), expected);
  // Registering a known name is a plain lookup: "cpu_draw_rank" gives 0 and "cpu_viewport_h" gives
  // 14. Were names added here, "fb_enable" below would not get 15, the first free index.
  for (s32 i = 0; i < 15; ++i) EXPECT_EQ(analyzer.registerCounter(expected[i]), i) << expected[i];
  EXPECT_EQ(analyzer.registerCounter("fb_enable"), 15);
}

TEST(GPUAnalyzerCounters, RegisteringTwiceGivesTheSameIndexAndNoNewName) {
  CGPUAnalyzer analyzer(nullptr);
  // With fifteen built-in counters the two new names take 15 and 16, so the list ends at 17 names
  // however often they are registered again.
  const s32 first = analyzer.registerCounter("gpu_sample_passed");
  const s32 second = analyzer.registerCounter("tfb_enable");
  EXPECT_EQ(analyzer.registerCounter("gpu_sample_passed"), first);
  EXPECT_EQ(analyzer.registerCounter("tfb_enable"), second);
  EXPECT_EQ(analyzer.getCounterNames().size(), 17u);
}

// A sub id belongs to a pair of category and object address. Each category counts from 0 on its
// own, which is why &b is 1 under "RT" but 0 under "RTT".
TEST(GPUAnalyzerSubIds, NumberedPerCategoryAndKeptAcrossReset) {
  CGPUAnalyzer analyzer(nullptr);
  int a = 0, b = 0;
  EXPECT_EQ(analyzer.getSubId("RT", &a), 0);
  EXPECT_EQ(analyzer.getSubId("RT", &b), 1);
  EXPECT_EQ(analyzer.getSubId("RT", &a), 0);
  EXPECT_EQ(analyzer.getSubId("RTT", &b), 0);
  analyzer.reset();
  // &b is asked for first on purpose: had the reset emptied the registry, it would now get 0
  // instead of 1.
  EXPECT_EQ(analyzer.getSubId("RT", &b), 1);
  EXPECT_EQ(analyzer.getSubId("RT", &a), 0);
  EXPECT_EQ(analyzer.getSubId("RTT", &b), 0);
}

// The value is a switch, not a bit mask: 7 sets the one flag of the named option, just as 1 does,
// and 0 sets nothing. Names are matched with their case, and an unknown or empty name leaves the
// flags alone. "add_quads" is such an unknown name, although a quads flag exists.
TEST(GPUAnalyzerOptions, ParseTable) {
  struct SCase {
    const char* Name;
    u32 Value;
    u32 Expected;
  };
  const SCase cases[] = {
      {"add_points", 1, debugger::EGAF_POINTS},
      {"add_lines", 1, debugger::EGAF_LINES},
      {"add_triangles", 7, debugger::EGAF_TRIANGLES},
      {"read_frame_buffer", 1, debugger::EGAF_READ_FRAME_BUFFER},
      {"add_triangles", 0, 0},
      {"add_quads", 1, 0},
      {"ADD_POINTS", 1, 0},
      {"", 1, 0},
  };
  for (const SCase& c : cases) {
    // Starting from zero for each case makes the result show just what this one call added.
    u32 flags = 0;
    debugger::parseGPUAnalyzerOption(flags, c.Name, c.Value);
    EXPECT_EQ(flags, c.Expected) << c.Name << " " << c.Value;
  }
  // Options add to the flags already set; an off option takes nothing away.
  u32 flags = debugger::EGAF_QUADS;
  // The quads flag was preset by hand because the parser has no option name for it. It must
  // survive these calls, and the last one, with value 0, must not take back the lines flag set by
  // the first.
  debugger::parseGPUAnalyzerOption(flags, "add_lines", 1);
  debugger::parseGPUAnalyzerOption(flags, "read_frame_buffer", 1);
  debugger::parseGPUAnalyzerOption(flags, "add_lines", 0);
  EXPECT_EQ(flags, debugger::EGAF_QUADS | debugger::EGAF_LINES | debugger::EGAF_READ_FRAME_BUFFER);
}

TEST(GPUAnalyzerQueries, QueryTypeNames) {
  const char* const* names = CGPUAnalyzer::getQueryTypeNames();
  EXPECT_STREQ(names[0], "Samples Passed");
  EXPECT_STREQ(names[2], "Any Samples Passed Conservative");
  EXPECT_STREQ(names[5], "Elapsed server time");
}

// The list of frame buffers records bindings, not targets. Here it grows to main (0), "RT" (1) and
// "RT" again (2), while the return to the main frame buffer in between adds no entry.
TEST(GPUAnalyzerCapture, TargetBoundUnboundAndBoundAgainGivesThreeFrameBuffers) {
  CRecordingDriver driver;
  CGPUAnalyzer analyzer(&driver);
  int target = 0;
  analyzer.beginCapture(frameDesc("FB", 1024, 768, 0), 2, ALL_OPTION_FLAGS);
  EXPECT_EQ(analyzer.getState(), 1u);
  ASSERT_NE(analyzer.getMainFrameBuffer(), nullptr);
  EXPECT_EQ(analyzer.getCurrentFrameBuffer(), analyzer.getMainFrameBuffer());

  // The target's address is the key, so asking again for the second binding gives the same number.
  // That shared sub id is what ties the two "RT" records together.
  const s32 subId = analyzer.getSubId("RT", &target);
  analyzer.beginFrameBuffer(frameDesc("RT", 256, 128, subId), 3);
  EXPECT_NE(analyzer.getCurrentFrameBuffer(), analyzer.getMainFrameBuffer());
  // This description, with an empty name, no size and sub id -1, switches back to the main frame
  // buffer that beginCapture made.
  analyzer.beginFrameBuffer(frameDesc("", 0, 0, -1), 2);
  EXPECT_EQ(analyzer.getCurrentFrameBuffer(), analyzer.getMainFrameBuffer());
  analyzer.beginFrameBuffer(frameDesc("RT", 256, 128, analyzer.getSubId("RT", &target)), 3);

  const auto& frameBuffers = analyzer.getFrameBuffers();
  ASSERT_EQ(frameBuffers.size(), 3u);
  EXPECT_EQ(frameBuffers[0]->getDesc().Name, "FB");
  // Two separate objects with one sub id: a maintainer who merges repeated bindings into one
  // record would break this pair of checks.
  EXPECT_NE(frameBuffers[1], frameBuffers[2]);
  EXPECT_EQ(frameBuffers[1]->getDesc().SubId, frameBuffers[2]->getDesc().SubId);
  for (s32 i = 0; i < 3; ++i) EXPECT_EQ(frameBuffers[static_cast<size_t>(i)]->getIndex(), i);
  EXPECT_EQ(frameBuffers[1]->getMode(), 3u);

  // Ending the capture moves the state from 1 to 2 and drops the main and current pointers, but
  // keeps the records so that results can be read. The state returns to 0 and the list empties on
  // reset.
  analyzer.endCapture();
  EXPECT_EQ(analyzer.getState(), 2u);
  EXPECT_EQ(analyzer.getMainFrameBuffer(), nullptr);
  EXPECT_EQ(analyzer.getCurrentFrameBuffer(), nullptr);
  EXPECT_EQ(analyzer.getFrameBuffers().size(), 3u);  // readable until reset
  analyzer.reset();
  EXPECT_EQ(analyzer.getState(), 0u);
  EXPECT_TRUE(analyzer.getFrameBuffers().empty());
}

TEST(GPUAnalyzerCapture, AnalyzerCaptureOptionIsRestored) {
  // Both starting values are needed. With false alone, an endCapture that simply switched the
  // option off would pass as well.
  for (const bool before : {false, true}) {
    CRecordingDriver driver;
    // The option has to be set before beginCapture, which turns it on whatever it was; endCapture
    // then has to bring back this earlier value.
    driver.setOption(video::EVDO_ANALYZER_CAPTURE, before);
    CGPUAnalyzer analyzer(&driver);
    analyzer.beginCapture(frameDesc("FB", 64, 32, 0), 2, ALL_OPTION_FLAGS);
    EXPECT_TRUE(driver.getOption(video::EVDO_ANALYZER_CAPTURE));
    analyzer.endCapture();
    EXPECT_EQ(driver.getOption(video::EVDO_ANALYZER_CAPTURE), before);
  }
}

// A bad sub id is reported but does not stop the capture. The state becomes 1 with no main frame
// buffer, so draw calls recorded from then on carry a null frame buffer, and code that reads
// getFrameBuffer must be ready for it.
TEST(GPUAnalyzerCapture, SubIdMinusOneIsReportedAndTheCaptureStillStarts) {
  AssertCapture asserts;
  CGPUAnalyzer analyzer(nullptr);
  analyzer.beginCapture(frameDesc("FB", 64, 32, -1), 2, ALL_OPTION_FLAGS);
  EXPECT_EQ(asserts.count("frameDesc.SubId != -1"), 1);
  EXPECT_EQ(analyzer.getState(), 1u);
  EXPECT_EQ(analyzer.getMainFrameBuffer(), nullptr);
  ASSERT_TRUE(beginTriangles(analyzer));
  EXPECT_EQ(analyzer.getCurrentDrawCall()->getFrameBuffer(), nullptr);
  analyzer.endDrawCall();
  EXPECT_EQ(analyzer.getDrawCalls().size(), 1u);
}

// Recording depends on the primitive type and the capture's flags together. Type 0 asks for
// points, 1 to 3 for lines, 4 and 6 for triangles, 7 and 8 for quads, and type 9 passes with no
// flag at all.
TEST(GPUAnalyzerDrawCalls, PrimitiveKindsNeedTheirFlag) {
  struct SCase {
    u32 Type;
    u32 Flags;
    bool Recorded;
  };
  // Some types appear twice, once with just their own flag and once with others but not theirs.
  // This shows both that the flag is enough and that no other flag stands in for it.
  const SCase cases[] = {
      {0, debugger::EGAF_POINTS, true},
      {0, ALL_OPTION_FLAGS & ~debugger::EGAF_POINTS, false},
      {2, debugger::EGAF_LINES, true},
      {2, ALL_OPTION_FLAGS & ~debugger::EGAF_LINES, false},
      {1, debugger::EGAF_LINES, true},
      {3, debugger::EGAF_LINES, true},
      {4, debugger::EGAF_TRIANGLES, true},
      {6, debugger::EGAF_LINES, false},
      {7, debugger::EGAF_QUADS, true},
      {7, ALL_OPTION_FLAGS, false},
      {8, debugger::EGAF_QUADS, true},
      {9, 0, true},
  };
  for (const SCase& c : cases) {
    CGPUAnalyzer analyzer(nullptr);
    analyzer.beginCapture(frameDesc("FB", 64, 32, 0), 2, c.Flags);
    EXPECT_EQ(analyzer.beginDrawCall(1, 0, 0, core::rect<s32>(0, 0, 64, 32), c.Type, 1, 4, 4), c.Recorded)
        << "type " << c.Type << " flags " << c.Flags;
    // A refused draw call leaves nothing open, and ending when nothing is open reports a failed
    // assertion. The same pairing holds for callers: end only what beginDrawCall accepted.
    if (c.Recorded) analyzer.endDrawCall();
    EXPECT_EQ(analyzer.getDrawCalls().size(), c.Recorded ? 1u : 0u);
  }
}

// Reading the frame buffer is an extra on top of recording and selects no primitive kind by
// itself.
TEST(GPUAnalyzerDrawCalls, ReadFrameBufferAloneRecordsNothing) {
  CGPUAnalyzer analyzer(nullptr);
  analyzer.beginCapture(frameDesc("FB", 64, 32, 0), 2, debugger::EGAF_READ_FRAME_BUFFER);
  // The loop stops at 8 because type 9 needs no flag and would be recorded even here.
  for (u32 type = 0; type <= 8; ++type)
    EXPECT_FALSE(analyzer.beginDrawCall(1, 0, 0, core::rect<s32>(0, 0, 64, 32), type, 1, 4, 4)) << type;
  EXPECT_EQ(analyzer.getCurrentDrawCall(), nullptr);
  EXPECT_TRUE(analyzer.getDrawCalls().empty());
}

// Both corners are clamped to the frame buffer, and the size is taken from the clamped corners.
// For x from 1100 to 1200 on a width of 1024 both ends become 1024, so the width is 0 while the
// height stays 100. A viewport that lies wholly outside thus ends up as an empty one on the edge,
// with no negative size.
TEST(GPUAnalyzerDrawCalls, ViewportIsClippedToTheFrameBuffer) {
  struct SCase {
    core::rect<s32> Viewport;
    s32 X, Y, W, H;
  };
  const SCase cases[] = {
      {core::rect<s32>(-10, -10, 2000, 2000), 0, 0, 1024, 768},
      {core::rect<s32>(1100, 0, 1200, 100), 1024, 0, 0, 100},
      {core::rect<s32>(10, 20, 110, 70), 10, 20, 100, 50},
      {core::rect<s32>(0, 800, 100, 900), 0, 768, 100, 0},
  };
  for (const SCase& c : cases) {
    CGPUAnalyzer analyzer(nullptr);
    analyzer.beginCapture(frameDesc("FB", 1024, 768, 0), 2, ALL_OPTION_FLAGS);
    // A draw with an empty viewport is still accepted and recorded. The assertion stops the case
    // otherwise, since the draw call used below would be null.
    ASSERT_TRUE(analyzer.beginDrawCall(1, 0, 0, c.Viewport, 6, 1, 3, 3));
    const CGPUAnalyzer::CDrawCall* drawCall = analyzer.getCurrentDrawCall();
    EXPECT_EQ(drawCall->getValue(CGPUAnalyzer::ECC_VIEWPORT_X), c.X);
    EXPECT_EQ(drawCall->getValue(CGPUAnalyzer::ECC_VIEWPORT_Y), c.Y);
    EXPECT_EQ(drawCall->getValue(CGPUAnalyzer::ECC_VIEWPORT_W), c.W);
    EXPECT_EQ(drawCall->getValue(CGPUAnalyzer::ECC_VIEWPORT_H), c.H);
    // The counters hold a size while the rectangle holds a second corner: (10, 20) to (110, 70) is
    // stored as width 100 and height 50.
    EXPECT_EQ(drawCall->getViewport(), core::rect<s32>(c.X, c.Y, c.X + c.W, c.Y + c.H));
  }
}

TEST(GPUAnalyzerDrawCalls, RecordsTheDrawAndItsMaterialKey) {
  CGPUAnalyzer analyzer(nullptr);
  analyzer.beginCapture(frameDesc("FB", 1024, 768, 0), 2, ALL_OPTION_FLAGS);
  // The key packs the renderer id from bit 0, the technique from bit 16 and the pass from bit 24,
  // here 0x02030005. The analyzer has to take it apart with the same shifts.
  const u32 key = 5u | (3u << 16) | (2u << 24);
  ASSERT_TRUE(analyzer.beginDrawCall(0xDEADBEEF, key, 1, core::rect<s32>(0, 0, 1024, 768), 4, 10, 12, 0));
  const CGPUAnalyzer::CDrawCall* drawCall = analyzer.getCurrentDrawCall();
  EXPECT_EQ(drawCall->getValue(CGPUAnalyzer::ECC_MATERIAL_RENDERER_ID), 5);
  EXPECT_EQ(drawCall->getValue(CGPUAnalyzer::ECC_TECHNIQUE_ID), 3);
  EXPECT_EQ(drawCall->getValue(CGPUAnalyzer::ECC_PASS_ID), 2);
  // Counter values are signed, so a uid with its top bit set reads back as a negative number.
  // Casting to u32 recovers the same bits, which any comparison with a uid needs.
  EXPECT_EQ(static_cast<u32>(drawCall->getValue(CGPUAnalyzer::ECC_DRAW_UID)), 0xDEADBEEFu);
  EXPECT_EQ(drawCall->getValue(CGPUAnalyzer::ECC_PRIMITIVE_TYPE), 4);
  EXPECT_EQ(drawCall->getValue(CGPUAnalyzer::ECC_PRIMITIVE_COUNT), 10);
  EXPECT_EQ(drawCall->getValue(CGPUAnalyzer::ECC_VERTEX_COUNT), 12);
  EXPECT_EQ(drawCall->getValue(CGPUAnalyzer::ECC_INDEX_COUNT), 0);
  // This value was not passed in; it follows from primitive type 4.
  EXPECT_EQ(drawCall->getValue(CGPUAnalyzer::ECC_VERTEX_COUNT_PER_PRIMITIVE), 3);
  EXPECT_EQ(drawCall->getValue(CGPUAnalyzer::ECC_IS_TRANSPARENT), 1);
  EXPECT_EQ(drawCall->getFrameBuffer(), analyzer.getMainFrameBuffer());
  EXPECT_EQ(drawCall->getValues().size(), 15u);
}

// A position stream of `stride` bytes over its own buffer.
video::CVertexStreamsPtr positionStreams(video::IVideoDriver* driver, u16 stride, u32 offset = 0) {
  // Every call makes a new buffer, so two results with equal arguments share their layout but not
  // their storage. The uid test depends on that. The 256 bytes hold the largest layout used: 6
  // vertices of 16 bytes are 96.
  video::SBufferDescription description;
  description.Size = 256;
  video::IBufferPtr buffer;
  driver->createBuffer(buffer, description);
  video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(1u << video::EVA_POSITION);
  streams->setVertexCount(6);
  video::SVertexStream stream;
  stream.Buffer = buffer;
  stream.Offset = offset;
  stream.ValueType = video::EVAVT_FLOAT;
  stream.ArraySize = 3;
  // Three floats fill 12 bytes, so a stride of 12 is tightly packed and 16 leaves a gap of 4 bytes
  // after each position.
  stream.Stride = stride;
  streams->setStream(0, stream);
  return streams;
}

TEST(GPUAnalyzerDrawUid, LayoutAndRangeCountButNotTheBuffers) {
  // computeDrawUid is static and needs no analyzer or capture; the driver is there to create the
  // vertex buffers.
  video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  const video::CPrimitiveStream first(0, 3, video::EPT_TRIANGLES);
  const u32 uid = CGPUAnalyzer::computeDrawUid(nullptr, positionStreams(driver.get(), 12), first);

  // No material: h = 0; then type 6, no index type, 1 primitive, 1
  // triangle, 3 indices, vertices [0, 3), and the stream's offset, value
  // type, component count and stride.
  u32 expected = tbx::HashCombine(0, 0);
  // Each step feeds the hash so far into the next, so the order of the values counts as much as
  // the values. Reordering or adding a value in computeDrawUid changes the uids and fails here.
  for (u32 v : {6u, u32(video::EIT_NONE), 1u, 1u, 3u, 0u, 3u, 0u, u32(video::EVAVT_FLOAT), 3u, 12u})
    expected = tbx::HashCombine(expected, v);
  EXPECT_EQ(uid, expected);

  // Other buffers (other contents) with the same layout: the same uid.
  EXPECT_EQ(CGPUAnalyzer::computeDrawUid(nullptr, positionStreams(driver.get(), 12), first), uid);
  // The vertex range, a stride or an offset changes it.
  const video::CPrimitiveStream moved(3, 6, video::EPT_TRIANGLES);
  // Each of these three calls differs from the first draw in one respect: vertices [3, 6) instead
  // of [0, 3), stride 16 instead of 12, or offset 4 instead of 0.
  EXPECT_NE(CGPUAnalyzer::computeDrawUid(nullptr, positionStreams(driver.get(), 12), moved), uid);
  EXPECT_NE(CGPUAnalyzer::computeDrawUid(nullptr, positionStreams(driver.get(), 16), first), uid);
  EXPECT_NE(CGPUAnalyzer::computeDrawUid(nullptr, positionStreams(driver.get(), 12, 4), first), uid);
  // A draw without vertex streams still gets a uid from its primitives.
  EXPECT_NE(CGPUAnalyzer::computeDrawUid(nullptr, nullptr, first), uid);
}

// The array is indexed by the primitive type. Calling init directly goes round the flag check in
// beginDrawCall, so all ten types can be looked at, including 7 to 9, which have no fixed count
// here and give 0.
TEST(GPUAnalyzerDrawCalls, VerticesPerPrimitiveByType) {
  const s32 expected[] = {1, 2, 2, 2, 3, 3, 3, 0, 0, 0};
  for (u32 type = 0; type < 10; ++type) {
    CGPUAnalyzer::CDrawCall drawCall;
    drawCall.init(1, 0, 0, 0, core::rect<s32>(0, 0, 1, 1), type, 1, 1, 1, nullptr);
    EXPECT_EQ(drawCall.getVerticesPerPrimitive(), expected[type]) << type;
  }
  // Reading a counter that has no value gives 0, hence type 0 with one vertex. Rank 0 cannot be
  // mistaken for a recorded draw, since recorded ranks start at 1, and -1 stands for a mask index
  // that was not set.
  CGPUAnalyzer::CDrawCall empty;  // no values: type 0, points
  EXPECT_EQ(empty.getVerticesPerPrimitive(), 1);
  EXPECT_EQ(empty.getRank(), 0);
  EXPECT_EQ(empty.getCoverageMaskIndex(3), -1);
}

// Freed draw calls are handed out again last in, first out: objects 1, 2, 3 come back as 3, 2, 1.
// The ranks are given afresh and do not follow the objects.
TEST(GPUAnalyzerDrawCalls, RanksRestartAfterResetAndReuseTheLastFreedObjects) {
  CGPUAnalyzer analyzer(nullptr);
  analyzer.beginCapture(frameDesc("FB", 1024, 768, 0), 2, ALL_OPTION_FLAGS);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(beginTriangles(analyzer));
    analyzer.endDrawCall();
  }
  // These are plain addresses without ownership. From the second capture on they are compared and
  // no longer read through, because the objects behind them have been given new contents.
  std::vector<CGPUAnalyzer::CDrawCall*> first;
  for (const auto& drawCall : analyzer.getDrawCalls()) first.push_back(drawCall.get());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(first[static_cast<size_t>(i)]->getRank(), i + 1);
  // The mark goes on the last object because that is the first to be reused; a leftover would then
  // show up in second[0].
  first[2]->setCoverageMaskIndex(17, 4);
  analyzer.endCapture();

  // There is no explicit reset here: beginning a capture discards the records of the one before,
  // otherwise the list would hold seven draw calls.
  analyzer.beginCapture(frameDesc("FB", 1024, 768, 0), 2, ALL_OPTION_FLAGS);
  // One draw more than before uses up the three freed objects and forces a new one for the fourth.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(beginTriangles(analyzer));
    analyzer.endDrawCall();
  }
  const auto& second = analyzer.getDrawCalls();
  ASSERT_EQ(second.size(), 4u);
  EXPECT_EQ(second[0].get(), first[2]);
  EXPECT_EQ(second[1].get(), first[1]);
  EXPECT_EQ(second[2].get(), first[0]);
  for (const CGPUAnalyzer::CDrawCall* drawCall : first) EXPECT_NE(second[3].get(), drawCall);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(second[static_cast<size_t>(i)]->getRank(), i + 1);
  // A reused object starts clean.
  EXPECT_EQ(second[0]->getCoverageMaskIndex(17), -1);
  EXPECT_EQ(second[0]->getValues().size(), 15u);
}

TEST(GPUAnalyzerDrawCalls, SetValueGrowsWithZeros) {
  CGPUAnalyzer analyzer(nullptr);
  analyzer.beginCapture(frameDesc("FB", 64, 32, 0), 2, ALL_OPTION_FLAGS);
  ASSERT_TRUE(beginTriangles(analyzer));
  CGPUAnalyzer::CDrawCall* drawCall = analyzer.getCurrentDrawCall();
  // The first free counter has index 15, just past the built-in values, so storing it makes the
  // list one longer, 16.
  drawCall->setValue(analyzer.registerCounter("fb_enable"), 1);
  ASSERT_EQ(drawCall->getValues().size(), 16u);
  // Writing at 20 stretches the list to 21 entries and fills 16 to 19 with zeros. Reading past the
  // end, as at 21 below, gives 0 and does not stretch it.
  drawCall->setValue(20, 7);
  ASSERT_EQ(drawCall->getValues().size(), 21u);
  for (s32 i = 16; i < 20; ++i) EXPECT_EQ(drawCall->getValue(i), 0) << i;
  EXPECT_EQ(drawCall->getValue(20), 7);
  EXPECT_EQ(drawCall->getValue(15), 1);
  EXPECT_EQ(drawCall->getValue(21), 0);
  drawCall->setValue(3, 9);  // no growth below the end
  EXPECT_EQ(drawCall->getValues().size(), 21u);
}

// A second begin without an end is reported, and the open draw call is thrown away. Only uid 2
// reaches the list, so a caller who forgets endDrawCall loses the earlier draw.
TEST(GPUAnalyzerDrawCalls, UnendedDrawCallIsReportedAndReplaced) {
  AssertCapture asserts;
  CGPUAnalyzer analyzer(nullptr);
  analyzer.beginCapture(frameDesc("FB", 64, 32, 0), 2, ALL_OPTION_FLAGS);
  ASSERT_TRUE(beginTriangles(analyzer, 1));
  ASSERT_TRUE(beginTriangles(analyzer, 2));
  EXPECT_EQ(asserts.count("CurrentDrawCall == 0"), 1);
  analyzer.endDrawCall();
  ASSERT_EQ(analyzer.getDrawCalls().size(), 1u);
  EXPECT_EQ(analyzer.getDrawCalls()[0]->getValue(CGPUAnalyzer::ECC_DRAW_UID), 2);
  analyzer.endDrawCall();  // nothing to end
  // The count is two because the text of the earlier report, "CurrentDrawCall == 0", contains this
  // one; the call just made adds the second.
  EXPECT_EQ(asserts.count("CurrentDrawCall"), 2);
  EXPECT_EQ(analyzer.getDrawCalls().size(), 1u);
}

TEST(GPUAnalyzerRenderStates, PopRestoresTheDriversBlocksAndMarksThemDirty) {
  CRecordingDriver driver;
  CGPUAnalyzer analyzer(&driver);
  driver.setClearColor(video::SColor(255, 1, 2, 3));
  driver.setDepthTestEnable(true);
  analyzer.pushRenderState(driver.getFramebufferState(), &driver.getRenderState());
  // These are copies, not pointers, because the setters below change the driver's live blocks.
  const video::SFramebufferState savedFramebuffer = *driver.getFramebufferState();
  const video::SRenderState savedRender = driver.getRenderState();

  driver.setClearColor(video::SColor(255, 9, 9, 9));
  driver.setDepthTestEnable(false);
  // Clearing the marks first proves that the ones checked later come from the pop and not from the
  // two setters above. Without them the driver would have no sign that its restored blocks must be
  // sent again.
  driver.clearFramebufferStateDirty();
  driver.clearRenderStateDirty();
  analyzer.popRenderState();
  EXPECT_TRUE(*driver.getFramebufferState() == savedFramebuffer);
  EXPECT_TRUE(driver.getRenderState() == savedRender);
  EXPECT_TRUE(driver.getDepthTestEnable());
  EXPECT_TRUE(driver.isFramebufferStateDirty());
  EXPECT_TRUE(driver.isRenderStateDirty());
  EXPECT_TRUE(driver.isPassStateDirty());
  EXPECT_EQ(analyzer.getRenderStateDepth(), 0u);
}

// An unbalanced pop is reported and otherwise ignored: neither the state blocks nor their dirty
// marks may change.
TEST(GPUAnalyzerRenderStates, PoppingAnEmptyStackChangesNothing) {
  AssertCapture asserts;
  CRecordingDriver driver;
  CGPUAnalyzer analyzer(&driver);
  driver.setClearColor(video::SColor(255, 4, 5, 6));
  driver.clearFramebufferStateDirty();
  driver.clearRenderStateDirty();
  const video::SFramebufferState framebuffer = *driver.getFramebufferState();
  const video::SRenderState render = driver.getRenderState();
  // The pass mark is not cleared in this test, so its value is noted beforehand and compared
  // afterwards.
  const bool passDirty = driver.isPassStateDirty();
  analyzer.popRenderState();
  EXPECT_EQ(asserts.count("Empty render states stack"), 1);
  EXPECT_TRUE(*driver.getFramebufferState() == framebuffer);
  EXPECT_TRUE(driver.getRenderState() == render);
  EXPECT_FALSE(driver.isFramebufferStateDirty());
  EXPECT_FALSE(driver.isRenderStateDirty());
  EXPECT_EQ(driver.isPassStateDirty(), passDirty);
}

TEST(GPUAnalyzerSkipLists, WorkWithoutACaptureAndClearWithAnEmptyRange) {
  CGPUAnalyzer analyzer(nullptr);
  EXPECT_FALSE(analyzer.hasSkipLists());
  const u32 uids[] = {7, 9};
  // The range is half open, from the first entry up to but not including the second pointer, and
  // each call replaces the whole list.
  analyzer.setSkippedUids(uids, uids + 2);
  EXPECT_EQ(analyzer.getState(), 0u);
  EXPECT_TRUE(analyzer.hasSkipLists());
  EXPECT_TRUE(analyzer.isUidSkipped(9));
  EXPECT_FALSE(analyzer.isUidSkipped(8));
  // Uids and material keys are kept apart: 7 is a skipped uid here but not a skipped key.
  EXPECT_FALSE(analyzer.isMaterialKeySkipped(7));
  const u32 keys[] = {0x00030005};
  analyzer.setSkippedMaterialKeys(keys, keys + 1);
  // Equal pointers make an empty range, which clears the uids. hasSkipLists stays true because the
  // key list still has an entry.
  analyzer.setSkippedUids(uids, uids);
  EXPECT_FALSE(analyzer.isUidSkipped(9));
  EXPECT_TRUE(analyzer.hasSkipLists());
  EXPECT_TRUE(analyzer.isMaterialKeySkipped(0x00030005));
  // A pair of null pointers counts as an empty range too.
  analyzer.setSkippedMaterialKeys(nullptr, nullptr);
  EXPECT_FALSE(analyzer.hasSkipLists());
  // A capture keeps them.
  analyzer.setSkippedUids(uids, uids + 1);
  analyzer.beginCapture(frameDesc("FB", 64, 32, 0), 2, ALL_OPTION_FLAGS);
  analyzer.endCapture();
  analyzer.reset();
  EXPECT_TRUE(analyzer.isUidSkipped(7));
}

TEST(GPUAnalyzerPassQueue, KeysPassAscendingOnceEach) {
  CGPUAnalyzer analyzer(nullptr);
  // The queue behaves like a sorted set: 5, 3, 5, 1 come out as 1, 3, 5. Taking the keys also
  // empties it, so a second take finds nothing.
  for (u32 key : {5u, 3u, 5u, 1u}) analyzer.queuePassDescription(key);
  EXPECT_EQ(analyzer.takePassDescriptionKeys(), (std::vector<u32>{1, 3, 5}));
  EXPECT_TRUE(analyzer.takePassDescriptionKeys().empty());

  analyzer.queuePassDescription(4);
  analyzer.clearPassDescriptionQueue();
  EXPECT_TRUE(analyzer.takePassDescriptionKeys().empty());

  // A reset between frames leaves the queue alone; a flush empties it.
  analyzer.queuePassDescription(2);
  // The queue does not belong to the capture, so the key must still be there after the reset,
  // unlike the draw calls and frame buffers.
  analyzer.reset();
  EXPECT_EQ(analyzer.takePassDescriptionKeys(), (std::vector<u32>{2}));
  analyzer.queuePassDescription(2);
  analyzer.flushPassDescriptionQueue();
  EXPECT_TRUE(analyzer.takePassDescriptionKeys().empty());
}

}  // namespace gpu_analyzer_test
