// The GPU analyzer's frame buffers and the resolution of a capture, over a
// driver whose render target is an image in memory and whose queries and
// buffers the test controls: read-backs into planes, touched pixels, pixel
// owners, query results with their bounded wait and the transform-feedback
// counters.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/debugger/CGPUAnalyzer.h"
#include "orvane/debugger/viewOptions.h"
#include "orvane/os.h"
#include "videoDriverTestSupport.h"

namespace gpu_analyzer_frame_buffer_test {

using namespace orvane;
using orvane::debugger::CGPUAnalyzer;
using orvane::test::AssertCapture;
using CFrameBuffer = CGPUAnalyzer::CFrameBuffer;
using CDrawCall = CGPUAnalyzer::CDrawCall;
using orvane::video::test::CLogCapture;

// A query whose result the test sets and which becomes available after a
// number of polls (never when negative).
class CScriptedQuery : public video::IQuery {
 public:
  // The poll count is fixed here: 0 makes the result available at the first poll, 2 at the third,
  // and a negative value at none.
  CScriptedQuery(u8 type, u32 result, s32 pollsUntilAvailable)
      : IQuery(type), Result(result), PollsLeft(pollsUntilAvailable) {}
  // Hands out the result whether or not it is available and counts the call, so a test can tell if
  // the analyzer fetched too early or twice.
  u32 getResult() override {
    ++Fetches;
    return Result;
  }
  // Counts down one step per refused poll and stays at zero afterwards, so a result that has
  // become available remains so.
  bool isResultAvailable() override {
    ++Polls;
    if (PollsLeft < 0) return false;
    if (PollsLeft == 0) return true;
    --PollsLeft;
    return false;
  }
  u32 Result;
  s32 PollsLeft;
  u32 Polls = 0;
  u32 Fetches = 0;
};

// A buffer that maps to bytes the test fills.
class CReadableBuffer : public video::test::CRecordingBuffer {
 public:
  using CRecordingBuffer::CRecordingBuffer;
  // Filled when the driver creates the buffer. While empty, mapping returns null, which stands for
  // a buffer that cannot be mapped.
  std::vector<u8> Bytes;

 protected:
  // Returns the start of the bytes whatever range is asked for, so the reader must limit itself to
  // what the buffer holds.
  void* mapImpl(video::E_BUFFER_ACCESS, u32, u32, u32) override { return Bytes.empty() ? nullptr : Bytes.data(); }
};

// Colour and stencil of one render target kept in memory, row 0 on top.
class CImageDriver : public video::test::CRecordingDriver {
 public:
  CImageDriver(s32 width, s32 height) : Width(width), Height(height) {
    Colour.assign(size_t(width) * size_t(height), 0);
    Stencil.assign(size_t(width) * size_t(height), 0);
  }
  // Support takes two switches, one for queries in general and one for each type. A type that is
  // not listed stays unsupported, which is how a test makes the analyzer skip a query.
  void supportQueries(std::initializer_list<u8> types) {
    setFeature(video::EVDF_HARDWARE_QUERIES, true);
    for (u8 type : types) setFeature(video::EVDF_QUERY_TYPE0 + type, true);
  }

  bool readPixels(const core::rect<s32>& area, u8 format, s32, u32, u32, void* destination) override {
    // Recorded before the size check, so Reads also holds areas that are then refused as empty.
    Reads.push_back(area);
    if (area.getWidth() <= 0 || area.getHeight() <= 0) return false;
    u8* out = static_cast<u8*>(destination);
    for (s32 y = area.UpperLeftCorner.Y; y < area.LowerRightCorner.Y; ++y)
      for (s32 x = area.UpperLeftCorner.X; x < area.LowerRightCorner.X; ++x) {
        const size_t i = size_t(y) * size_t(Width) + size_t(x);
        // Format 61 gives one stencil byte per pixel and the other formats four colour bytes. Rows
        // are packed without padding, and the area must lie within the image because nothing is
        // clipped.
        if (format == 61) {
          *out++ = Stencil[i];
        } else {
          std::memcpy(out, &Colour[i], 4);
          out += 4;
        }
      }
    return true;
  }
  // The reverse of readPixels with the same packing, so pixels read from an area can be written
  // back to it unchanged.
  bool drawPixels(const core::rect<s32>& area, u8 format, s32, u32, const void* pixels) override {
    Writes.push_back(area);
    const u8* in = static_cast<const u8*>(pixels);
    for (s32 y = area.UpperLeftCorner.Y; y < area.LowerRightCorner.Y; ++y)
      for (s32 x = area.UpperLeftCorner.X; x < area.LowerRightCorner.X; ++x) {
        const size_t i = size_t(y) * size_t(Width) + size_t(x);
        if (format == 61) {
          Stencil[i] = *in++;
        } else {
          std::memcpy(&Colour[i], in, 4);
          in += 4;
        }
      }
    return true;
  }
  bool createBuffer(video::IBufferPtr& out, const video::SBufferDescription& description) override {
    auto* buffer = new CReadableBuffer(this, description);
    // The bytes are copied here, so a test has to set FeedbackBytes before the draw call asks for
    // its buffer.
    buffer->Bytes = FeedbackBytes;
    out = buffer;
    LastBuffer = buffer;
    return true;
  }

  // The right and bottom edges are exclusive, so a rectangle of no size paints nothing. The test
  // of an untouched replay uses that.
  void fill(const core::rect<s32>& area, u32 colour) {
    for (s32 y = area.UpperLeftCorner.Y; y < area.LowerRightCorner.Y; ++y)
      for (s32 x = area.UpperLeftCorner.X; x < area.LowerRightCorner.X; ++x)
        Colour[size_t(y) * size_t(Width) + size_t(x)] = colour;
  }

  s32 Width, Height;
  std::vector<u32> Colour;
  std::vector<u8> Stencil;
  std::vector<core::rect<s32>> Reads;
  std::vector<core::rect<s32>> Writes;
  std::vector<u8> FeedbackBytes;
  CReadableBuffer* LastBuffer = nullptr;
  // Results handed to the queries created next, by query type.
  u32 Results[video::EQT_COUNT] = {};
  // Copied into each query when it is made, as Results is. Both must be set before addQuery; later
  // changes do not reach existing queries.
  s32 PollsUntilAvailable = 0;
  // In order of creation and without ownership: the pointers are good only while the analyzer's
  // draw calls hold the queries.
  std::vector<CScriptedQuery*> Queries;

 protected:
  bool createQueryImpl(video::IQueryPtr& out, u8 type) override {
    auto* query = new CScriptedQuery(type, Results[type], PollsUntilAvailable);
    Queries.push_back(query);
    out = query;
    return true;
  }
};

CGPUAnalyzer::SFrameDesc screen(s32 width, s32 height) {
  CGPUAnalyzer::SFrameDesc desc;
  desc.Name = "FB";
  desc.Size = core::dimension2d<s32>(width, height);
  desc.SubId = 0;
  return desc;
}

// Both flags are needed for a pixel mode. Without the second one the analyzer falls back to
// queries, whatever mode the capture asked for.
const u32 COLOUR_CAPTURE = debugger::EGAF_TRIANGLES | debugger::EGAF_READ_FRAME_BUFFER;
const u32 WHITE = 0xFFFFFFFF;
const u32 CLEAR_MARK_VALUE = 0xCDCDCDCD;

// A triangle draw call over a viewport; opaque unless said otherwise.
CDrawCall* beginDraw(CGPUAnalyzer& analyzer, const core::rect<s32>& viewport, u8 transparent = 0,
                     u32 primitiveCount = 1) {
  // A triangle has three vertices, so both last arguments are 3 for the default single primitive.
  // A refused draw call gives null to the caller.
  if (!analyzer.beginDrawCall(1, 0, transparent, viewport, 6, primitiveCount, 3 * primitiveCount,
                              3 * primitiveCount))
    return nullptr;
  return analyzer.getCurrentDrawCall();
}

s32 valueOf(CGPUAnalyzer& analyzer, const CDrawCall& drawCall, const char* counter) {
  // Relies on a known name giving back its existing index, so counters can be read by name without
  // keeping their indices.
  return drawCall.getValue(analyzer.registerCounter(counter));
}

// The colour replay as the driver's pass hook makes it: the draw call's
// replay paints `area` of a white-cleared target, which is then measured
// as `counter`.
void measureColourReplay(CImageDriver& driver, CGPUAnalyzer& analyzer, CDrawCall* drawCall,
                         const core::rect<s32>& area, const char* counter) {
  CFrameBuffer* fb = drawCall->getFrameBuffer();
  fb->clearTouchedMask();
  // The whole viewport gets the reference colour first. A pixel counts as touched when it differs
  // from that colour, so the paint on the next line must not be white.
  driver.fill(drawCall->getViewport(), WHITE);
  driver.fill(area, 0xFF0000FF);
  // The order is fixed: the read fills plane 1, computeTouched compares that plane with white, and
  // the counter is then taken from the touched pixels.
  fb->readPixels(CFrameBuffer::EFBT_COLOUR, 1, drawCall);
  fb->computeTouched(1, &WHITE, drawCall);
  const char* const names[] = {counter};
  analyzer.addFrameBufferCounters(names, 1, drawCall);
}

// A whole draw call as the colour pass measures its passed samples and
// makes it the owner of what it painted.
CDrawCall* drawPainting(CImageDriver& driver, CGPUAnalyzer& analyzer, const core::rect<s32>& viewport,
                        const core::rect<s32>& painted, u8 transparent = 0) {
  CDrawCall* drawCall = beginDraw(analyzer, viewport, transparent);
  measureColourReplay(driver, analyzer, drawCall, painted, "fb_sample_passed");
  // Ownership uses the touched pixels just measured and must be marked before the draw call ends.
  // The pointer is still used for its values after the capture has ended.
  drawCall->getFrameBuffer()->markOwner(1, drawCall);
  analyzer.endDrawCall();
  return drawCall;
}

// Each pixel holds its own index, so a swapped row or a shifted column would show in the byte
// comparison. A viewport of the full size needs one read and no copying into place.
TEST(GPUAnalyzerFrameBuffer, FullViewportReadsStraightIntoThePlane) {
  CImageDriver driver(800, 600);
  for (size_t i = 0; i < driver.Colour.size(); ++i) driver.Colour[i] = u32(i);
  CGPUAnalyzer analyzer(&driver);
  analyzer.beginCapture(screen(800, 600), 2, COLOUR_CAPTURE);
  CDrawCall* drawCall = beginDraw(analyzer, core::rect<s32>(0, 0, 800, 600));
  ASSERT_NE(drawCall, nullptr);
  CFrameBuffer* fb = drawCall->getFrameBuffer();
  fb->readPixels(CFrameBuffer::EFBT_COLOUR, 1, drawCall);
  ASSERT_EQ(driver.Reads.size(), 1u);
  EXPECT_EQ(driver.Reads[0], core::rect<s32>(0, 0, 800, 600));
  const CFrameBuffer::SPlane& plane = fb->getPlane(1);
  EXPECT_EQ(plane.PixelFormat, 15u);
  EXPECT_EQ(plane.BytesPerPixel, 4u);
  ASSERT_EQ(plane.Pixels.size(), 800u * 600u * 4u);
  EXPECT_EQ(std::memcmp(plane.Pixels.data(), driver.Colour.data(), plane.Pixels.size()), 0);
}

TEST(GPUAnalyzerFrameBuffer, ViewportReadLandsAtItsPlaceInThePlane) {
  CImageDriver driver(800, 600);
  // The top bit makes each source pixel non-zero, so a zero in the plane can only mean that
  // nothing was written there.
  for (size_t i = 0; i < driver.Colour.size(); ++i) driver.Colour[i] = u32(i) | 0x80000000u;
  CGPUAnalyzer analyzer(&driver);
  analyzer.beginCapture(screen(800, 600), 2, COLOUR_CAPTURE);
  CDrawCall* drawCall = beginDraw(analyzer, core::rect<s32>(100, 50, 300, 150));
  CFrameBuffer* fb = drawCall->getFrameBuffer();
  fb->readPixels(CFrameBuffer::EFBT_COLOUR, 1, drawCall);
  ASSERT_EQ(driver.Reads.size(), 1u);
  EXPECT_EQ(driver.Reads[0].getWidth(), 200);
  EXPECT_EQ(driver.Reads[0].getHeight(), 100);
  const CFrameBuffer::SPlane& plane = fb->getPlane(1);
  ASSERT_EQ(plane.Pixels.size(), 800u * 600u * 4u);
  u32 first = 0, beforeFirst = 1, last = 0;
  // Pixel (100, 50) is number 50 * 800 + 100 = 40100, at byte 160400. The plane has the row length
  // of the whole frame buffer, not the 200 pixels of the viewport.
  std::memcpy(&first, plane.Pixels.data() + (50 * 800 + 100) * 4, 4);
  std::memcpy(&beforeFirst, plane.Pixels.data() + (50 * 800 + 99) * 4, 4);
  std::memcpy(&last, plane.Pixels.data() + (149 * 800 + 299) * 4, 4);
  EXPECT_EQ(first, (50u * 800u + 100u) | 0x80000000u);
  EXPECT_EQ(beforeFirst, 0u) << "outside the viewport the plane stays zero";
  EXPECT_EQ(last, (149u * 800u + 299u) | 0x80000000u);
}

TEST(GPUAnalyzerFrameBuffer, BadTypeIsReportedAndLeavesThePlane) {
  AssertCapture asserts;
  CImageDriver driver(64, 32);
  CGPUAnalyzer analyzer(&driver);
  analyzer.beginCapture(screen(64, 32), 2, COLOUR_CAPTURE);
  CFrameBuffer* fb = analyzer.getCurrentFrameBuffer();
  // Type 2 is neither colour nor stencil. The call has to stop before it touches the plane or asks
  // the driver, so format and pixel size keep their initial values.
  fb->readPixels(2, 1, nullptr);
  EXPECT_EQ(asserts.count("Bad frame buffer type"), 1);
  EXPECT_TRUE(fb->getPlane(1).Pixels.empty());
  EXPECT_EQ(fb->getPlane(1).PixelFormat, 62u);
  EXPECT_EQ(fb->getPlane(1).BytesPerPixel, 0u);
  EXPECT_TRUE(driver.Reads.empty());
  // The type is valid this time but the plane index 4 is not, which raises a different assertion.
  fb->readPixels(CFrameBuffer::EFBT_COLOUR, 4, nullptr);
  EXPECT_EQ(asserts.count("Invalid frame buffer"), 1);
}

TEST(GPUAnalyzerFrameBuffer, ReplayThatTouchesNothingCountsZeroWithAnEmptyMask) {
  CImageDriver driver(64, 32);
  CGPUAnalyzer analyzer(&driver);
  analyzer.beginCapture(screen(64, 32), 2, COLOUR_CAPTURE);
  CDrawCall* drawCall = beginDraw(analyzer, core::rect<s32>(0, 0, 64, 32));
  measureColourReplay(driver, analyzer, drawCall, core::rect<s32>(0, 0, 0, 0), "fb_sample_generated");
  EXPECT_TRUE(drawCall->getFrameBuffer()->getTouchedMask().empty());
  EXPECT_EQ(valueOf(analyzer, *drawCall, "fb_sample_generated"), 0);
  const s32 mask = drawCall->getCoverageMaskIndex(analyzer.registerCounter("fb_sample_generated"));
  // A count of zero still records a mask. The index tells a stage that was measured and found
  // empty from one that was not measured.
  ASSERT_GE(mask, 0);
  EXPECT_EQ(analyzer.getCoverageMasks()[size_t(mask)]->getPixelCount(), 0);
}

TEST(GPUAnalyzerFrameBuffer, TouchedRectangleAndMask) {
  CImageDriver driver(64, 32);
  CGPUAnalyzer analyzer(&driver);
  analyzer.beginCapture(screen(64, 32), 2, COLOUR_CAPTURE);
  CDrawCall* drawCall = beginDraw(analyzer, core::rect<s32>(0, 0, 64, 32));
  driver.fill(core::rect<s32>(0, 0, 64, 32), WHITE);
  driver.fill(core::rect<s32>(10, 20, 11, 21), 0xFF00FF00);
  driver.fill(core::rect<s32>(12, 25, 13, 26), 0xFF00FF00);
  CFrameBuffer* fb = drawCall->getFrameBuffer();
  fb->readPixels(CFrameBuffer::EFBT_COLOUR, 1, drawCall);
  fb->computeTouched(1, &WHITE, drawCall);
  // The rectangle holds first and last touched pixel, both included: x 10 to 12 and y 20 to 25, so
  // 3 by 6 pixels.
  const s32* rect = fb->getTouchedRect();
  EXPECT_EQ(rect[0], 10);
  EXPECT_EQ(rect[1], 20);
  EXPECT_EQ(rect[2], 12);
  EXPECT_EQ(rect[3], 25);
  // The touched mask covers just that rectangle, row by row. The second pixel lies at column 2 of
  // row 5, so its entry is 5 * 3 + 2 = 17.
  std::vector<u8> expected(3 * 6, 0);
  expected[0] = 1;
  expected[5 * 3 + 2] = 1;
  EXPECT_EQ(fb->getTouchedMask(), expected);

  const char* const names[] = {"fb_sample_passed"};
  analyzer.addFrameBufferCounters(names, 1, drawCall);
  EXPECT_EQ(valueOf(analyzer, *drawCall, "fb_sample_passed"), 2);
  const auto& mask = analyzer.getCoverageMasks().back();
  EXPECT_EQ(mask->getOrigin(), core::position2d<s32>(10, 20)) << "moved into frame-buffer pixels";
  EXPECT_EQ(mask->getSize(), core::dimension2d<s32>(3, 6));
}

TEST(GPUAnalyzerFrameBuffer, StencilStagesAreBitsOfOneReadBack) {
  CImageDriver driver(16, 8);
  CGPUAnalyzer analyzer(&driver);
  analyzer.beginCapture(screen(16, 8), 3, COLOUR_CAPTURE);
  CDrawCall* drawCall = beginDraw(analyzer, core::rect<s32>(0, 0, 16, 8));
  // Pixel (2, 1) passed every stage; (5, 3) was generated and processed but
  // its shader discarded it.
  driver.Stencil[1 * 16 + 2] = 7;
  driver.Stencil[3 * 16 + 5] = 3;
  CFrameBuffer* fb = drawCall->getFrameBuffer();
  EXPECT_EQ(fb->getMode(), 3u);
  fb->clearTouchedMask();
  fb->readPixels(CFrameBuffer::EFBT_STENCIL, 1, drawCall);
  EXPECT_EQ(fb->getPlane(1).BytesPerPixel, 1u);
  // The typed null selects the overload for stencil bytes. There is no reference colour to compare
  // with, as a set bit already marks a touched pixel.
  fb->computeTouched(1, static_cast<const u8*>(nullptr), drawCall);
  // One read-back serves all three counters. Both pixels carry bits 1 and 2 and one of them
  // carries bit 4, which gives 2, 2 and 1.
  const char* const names[] = {"fb_sample_generated", "fb_sample_processed", "fb_sample_passed"};
  analyzer.addFrameBufferCounters(names, 3, drawCall);
  EXPECT_EQ(valueOf(analyzer, *drawCall, "fb_sample_generated"), 2);
  EXPECT_EQ(valueOf(analyzer, *drawCall, "fb_sample_processed"), 2);
  EXPECT_EQ(valueOf(analyzer, *drawCall, "fb_sample_passed"), 1);
}

TEST(GPUAnalyzerFrameBuffer, WriteBackPutsTheSavedViewportBack) {
  CImageDriver driver(32, 16);
  driver.fill(core::rect<s32>(0, 0, 32, 16), 0xFF112233);
  CGPUAnalyzer analyzer(&driver);
  analyzer.beginCapture(screen(32, 16), 2, COLOUR_CAPTURE);
  CDrawCall* drawCall = beginDraw(analyzer, core::rect<s32>(4, 2, 12, 10));
  CFrameBuffer* fb = drawCall->getFrameBuffer();
  // Plane 2 keeps the contents, separate from plane 1 where the replays are measured. The read
  // must come before anything overwrites the target.
  fb->readPixels(CFrameBuffer::EFBT_COLOUR, 2, drawCall);
  driver.fill(core::rect<s32>(0, 0, 32, 16), WHITE);
  fb->writeBack(2, drawCall);
  ASSERT_EQ(driver.Writes.size(), 1u);
  EXPECT_EQ(driver.Writes[0], core::rect<s32>(4, 2, 12, 10));
  EXPECT_EQ(driver.Colour[2 * 32 + 4], 0xFF112233u);
  // Pixel (11, 9) is the last one inside the viewport, whose right and bottom edges 12 and 10 are
  // exclusive.
  EXPECT_EQ(driver.Colour[9 * 32 + 11], 0xFF112233u);
  EXPECT_EQ(driver.Colour[0], WHITE) << "outside the viewport nothing is written";
}

TEST(GPUAnalyzerFrameBuffer, OwnershipOfTheFinalPixels) {
  CImageDriver driver(40, 20);
  CGPUAnalyzer analyzer(&driver);
  analyzer.beginCapture(screen(40, 20), 2, COLOUR_CAPTURE);
  const core::rect<s32> full(0, 0, 40, 20);

  // 1: opaque, the whole frame; 2: transparent over the left half;
  // 3: opaque over the right half.
  CDrawCall* first = drawPainting(driver, analyzer, full, full);
  CDrawCall* transparent = drawPainting(driver, analyzer, full, core::rect<s32>(0, 0, 20, 20), 1);
  CDrawCall* last = drawPainting(driver, analyzer, full, core::rect<s32>(20, 0, 40, 20));

  // The filled counters are made here, because only the end of the capture shows which draw call
  // was the last to own a pixel.
  analyzer.endCapture();
  // The first draw covered 800 pixels and lost the right half to the third. The transparent draw
  // took none from it, so 400 remain.
  EXPECT_EQ(valueOf(analyzer, *first, "fb_sample_filled"), 20 * 20);
  EXPECT_EQ(valueOf(analyzer, *transparent, "fb_sample_filled"), 20 * 20) << "its fb_sample_passed";
  const s32 passed = analyzer.registerCounter("fb_sample_passed");
  const s32 filled = analyzer.registerCounter("fb_sample_filled");
  // A transparent draw owns no pixels; its filled counter takes over the passed one, and both
  // share one mask instead of a copy.
  EXPECT_EQ(transparent->getCoverageMaskIndex(filled), transparent->getCoverageMaskIndex(passed));
  EXPECT_EQ(valueOf(analyzer, *last, "fb_sample_filled"), 20 * 20);
  const auto& lastMask = analyzer.getCoverageMasks()[size_t(last->getCoverageMaskIndex(filled))];
  EXPECT_EQ(lastMask->getOrigin(), core::position2d<s32>(20, 0));
}

TEST(GPUAnalyzerFrameBuffer, OpaqueFullFrameDrawOwnsEveryPixel) {
  CImageDriver driver(40, 20);
  CGPUAnalyzer analyzer(&driver);
  analyzer.beginCapture(screen(40, 20), 2, COLOUR_CAPTURE);
  const core::rect<s32> full(0, 0, 40, 20);
  CDrawCall* drawCall = drawPainting(driver, analyzer, full, full);
  analyzer.endCapture();
  // A mask that covers the whole frame is reported as -1, not as 800, so readers of the counter
  // must treat -1 as full.
  EXPECT_EQ(valueOf(analyzer, *drawCall, "fb_sample_filled"), -1);
}

TEST(GPUAnalyzerFrameBuffer, QueriesOnlyModeOwnsNothing) {
  CImageDriver driver(40, 20);
  CGPUAnalyzer analyzer(&driver);
  // Without "read_frame_buffer" every frame buffer is analysed by queries.
  analyzer.beginCapture(screen(40, 20), 2, debugger::EGAF_TRIANGLES);
  CDrawCall* drawCall = beginDraw(analyzer, core::rect<s32>(0, 0, 40, 20));
  // Mode 2 was asked for, but without the read flag the frame buffer gets mode 1. No pixels are
  // read, so nobody can be an owner.
  EXPECT_EQ(drawCall->getFrameBuffer()->getMode(), 1u);
  analyzer.endDrawCall();
  analyzer.endCapture();
  EXPECT_EQ(valueOf(analyzer, *drawCall, "fb_sample_filled"), 0);
  const s32 mask = drawCall->getCoverageMaskIndex(analyzer.registerCounter("fb_sample_filled"));
  // The filled counter gets its empty mask in this mode too, so readers do not need a special case
  // for it.
  ASSERT_GE(mask, 0);
  EXPECT_EQ(analyzer.getCoverageMasks()[size_t(mask)]->getPixelCount(), 0);
}

TEST(GPUAnalyzerFrameBuffer, EndCaptureKeepsTheScreensFinalImage) {
  CImageDriver driver(8, 4);
  driver.fill(core::rect<s32>(0, 0, 8, 4), 0xFF445566);
  CGPUAnalyzer analyzer(&driver);
  analyzer.beginCapture(screen(8, 4), 2, COLOUR_CAPTURE);
  analyzer.endCapture();
  // The current pointers are cleared at the end of the capture, but the frame buffer stays in the
  // list with its final picture in plane 0.
  EXPECT_EQ(analyzer.getMainFrameBuffer(), nullptr);
  EXPECT_EQ(analyzer.getCurrentFrameBuffer(), nullptr);
  ASSERT_EQ(analyzer.getFrameBuffers().size(), 1u);
  const CFrameBuffer::SPlane& image = analyzer.getFrameBuffers()[0]->getPlane(0);
  ASSERT_EQ(image.Pixels.size(), 8u * 4u * 4u);
  u32 pixel = 0;
  // The last pixel, (7, 3), lies at byte 4 * 31 = 124, which shows that the read reached the end
  // of the picture.
  std::memcpy(&pixel, image.Pixels.data() + 4 * (3 * 8 + 7), 4);
  EXPECT_EQ(pixel, 0xFF445566u);
}

TEST(GPUAnalyzerFrameBuffer, TargetsBeyondSixteenBitSidesAreAnalysedByQueriesOnly) {
  CImageDriver driver(8, 4);
  CGPUAnalyzer analyzer(&driver);
  analyzer.beginCapture(screen(8, 4), 2, COLOUR_CAPTURE);
  // 70000 does not fit in 16 bits. The requested mode 2 is replaced by mode 1, and a direct read
  // must then leave the plane unallocated.
  CGPUAnalyzer::SFrameDesc huge = screen(70000, 4);
  huge.Name = "RT";
  analyzer.beginFrameBuffer(huge, 2);
  CFrameBuffer* fb = analyzer.getCurrentFrameBuffer();
  EXPECT_EQ(fb->getMode(), 1u);
  fb->readPixels(CFrameBuffer::EFBT_COLOUR, 0, nullptr);
  EXPECT_TRUE(fb->getPlane(0).Pixels.empty()) << "no plane of that size is allocated";
}

// ---- queries ----

TEST(GPUAnalyzerQueries, OnlySupportedTypesGetResults) {
  CImageDriver driver(8, 4);
  // Samples passed, emitted vertex and primitives written; no elapsed time.
  driver.supportQueries({video::EQT_SAMPLES_PASSED, video::EQT_EMITTED_VERTEX, video::EQT_PRIMITIVES_WRITTEN});
  driver.Results[video::EQT_SAMPLES_PASSED] = 120;
  driver.Results[video::EQT_EMITTED_VERTEX] = 2;
  driver.Results[video::EQT_PRIMITIVES_WRITTEN] = 2;
  // A value that must not turn up: the type is unsupported, so its query is never added and the
  // counter below reads 0.
  driver.Results[video::EQT_ELAPSED_SERVER_TIME] = 999;
  CGPUAnalyzer analyzer(&driver);
  analyzer.beginCapture(screen(8, 4), 2, debugger::EGAF_TRIANGLES);
  CDrawCall* drawCall = beginDraw(analyzer, core::rect<s32>(0, 0, 8, 4));
  drawCall->addQuery(analyzer.registerCounter("gpu_sample_passed"), video::EQT_SAMPLES_PASSED);
  drawCall->addQuery(analyzer.registerCounter("gpu_primitive_generated"), video::EQT_EMITTED_VERTEX);
  drawCall->addQuery(analyzer.registerCounter("gpu_primitive_written"), video::EQT_PRIMITIVES_WRITTEN);
  drawCall->addQuery(analyzer.registerCounter("gpu_time_elapsed"), video::EQT_ELAPSED_SERVER_TIME);
  // Four queries were asked for and three are waiting; the unsupported one was dropped when it was
  // added.
  EXPECT_EQ(drawCall->getPendingQueryCount(), 3u);
  // The begin and end calls stand around the draw. After the end no query is pending in the draw
  // call, though its result may still be on the way.
  drawCall->beginQueries();
  for (CScriptedQuery* query : driver.Queries) EXPECT_EQ(query->getState(), video::IQuery::EQS_PENDING);
  drawCall->endQueries();
  EXPECT_EQ(drawCall->getPendingQueryCount(), 0u);
  analyzer.endDrawCall();
  analyzer.endCapture();
  EXPECT_EQ(valueOf(analyzer, *drawCall, "gpu_sample_passed"), 120);
  EXPECT_EQ(valueOf(analyzer, *drawCall, "gpu_primitive_generated"), 2);
  EXPECT_EQ(valueOf(analyzer, *drawCall, "gpu_primitive_written"), 2);
  EXPECT_EQ(valueOf(analyzer, *drawCall, "gpu_time_elapsed"), 0);
}

TEST(GPUAnalyzerQueries, ResolvingTwiceAsksTheDriverOnce) {
  CImageDriver driver(8, 4);
  driver.supportQueries({video::EQT_SAMPLES_PASSED});
  driver.Results[video::EQT_SAMPLES_PASSED] = 17;
  // Two refused polls and one accepted make three. The second resolve must use the kept value, so
  // polls and fetches do not rise.
  driver.PollsUntilAvailable = 2;
  CGPUAnalyzer analyzer(&driver);
  analyzer.beginCapture(screen(8, 4), 2, debugger::EGAF_TRIANGLES);
  CDrawCall* drawCall = beginDraw(analyzer, core::rect<s32>(0, 0, 8, 4));
  drawCall->addQuery(analyzer.registerCounter("gpu_sample_passed"), video::EQT_SAMPLES_PASSED);
  drawCall->beginQueries();
  drawCall->endQueries();
  analyzer.endDrawCall();
  drawCall->resolve();
  drawCall->resolve();
  ASSERT_EQ(driver.Queries.size(), 1u);
  EXPECT_EQ(driver.Queries[0]->Fetches, 1u);
  EXPECT_EQ(driver.Queries[0]->Polls, 3u) << "asked until available, then never again";
  EXPECT_EQ(driver.Queries[0]->getState(), video::IQuery::EQS_CACHED);
  EXPECT_EQ(valueOf(analyzer, *drawCall, "gpu_sample_passed"), 17);
}

TEST(GPUAnalyzerQueries, ResultThatNeverComesIsZeroAfterTheWaitLimit) {
  CLogCapture log;
  CImageDriver driver(8, 4);
  driver.supportQueries({video::EQT_SAMPLES_PASSED});
  driver.Results[video::EQT_SAMPLES_PASSED] = 17;
  driver.PollsUntilAvailable = -1;
  CGPUAnalyzer analyzer(&driver);
  EXPECT_EQ(analyzer.getQueryWaitLimit(), 2000u);
  // Lowered from 2000 ms so that the test does not wait long for a query that never finishes.
  analyzer.setQueryWaitLimit(30);
  analyzer.beginCapture(screen(8, 4), 2, debugger::EGAF_TRIANGLES);
  CDrawCall* drawCall = beginDraw(analyzer, core::rect<s32>(0, 0, 8, 4));
  drawCall->addQuery(analyzer.registerCounter("gpu_sample_passed"), video::EQT_SAMPLES_PASSED);
  drawCall->beginQueries();
  drawCall->endQueries();
  analyzer.endDrawCall();
  const u64 start = os::getRealTime();
  analyzer.endCapture();
  // Only the lower bound is checked, since a busy machine may take longer. It shows that the
  // analyzer really waited before it gave up.
  EXPECT_GE(os::getRealTime() - start, 30u);
  EXPECT_EQ(valueOf(analyzer, *drawCall, "gpu_sample_passed"), 0);
  // The result of a query that did not finish is not fetched at all; the counter becomes 0 instead
  // of the 17 the query would return.
  EXPECT_EQ(driver.Queries[0]->Fetches, 0u);
  EXPECT_EQ(log.countContaining("no result of the \"Samples Passed\" query of draw call 1 after 30 ms", ELL_WARNING), 1);
}

TEST(GPUAnalyzerQueries, QueryNeverBegunGivesZeroAndAWarning) {
  CLogCapture log;
  CImageDriver driver(8, 4);
  driver.supportQueries({video::EQT_SAMPLES_PASSED});
  driver.Results[video::EQT_SAMPLES_PASSED] = 17;
  CGPUAnalyzer analyzer(&driver);
  analyzer.beginCapture(screen(8, 4), 2, debugger::EGAF_TRIANGLES);
  CDrawCall* drawCall = beginDraw(analyzer, core::rect<s32>(0, 0, 8, 4));
  drawCall->addQuery(analyzer.registerCounter("gpu_sample_passed"), video::EQT_SAMPLES_PASSED);
  // Ended without beginQueries. Such a query could never finish, so it is resolved to 0 without a
  // single poll and does not use up the wait limit.
  drawCall->endQueries();
  analyzer.endDrawCall();
  analyzer.endCapture();
  EXPECT_EQ(valueOf(analyzer, *drawCall, "gpu_sample_passed"), 0);
  EXPECT_EQ(driver.Queries[0]->Polls, 0u);
  EXPECT_EQ(log.count("quering result of query object before first use", ELL_WARNING), 1);
}

// ---- transform feedback ----

struct SVertex {
  // Four floats make 16 bytes without padding, so an array of vertices can be copied as raw bytes
  // into the feedback buffer.
  f32 X, Y, Z, W;
};

std::vector<u8> bytesOf(const std::vector<SVertex>& vertices) {
  std::vector<u8> bytes(vertices.size() * sizeof(SVertex));
  std::memcpy(bytes.data(), vertices.data(), bytes.size());
  return bytes;
}

// A capture of one triangle draw of `primitives` triangles whose feedback
// buffer holds `vertices` and whose "gpu_primitive_written" is `written`.
struct SFeedbackCapture {
  // The driver is declared before the analyzer that points to it, so it is built first and
  // destroyed last.
  CImageDriver Driver{8, 4};
  CGPUAnalyzer Analyzer{&Driver};
  CDrawCall* DrawCall = nullptr;
  SFeedbackCapture(const std::vector<SVertex>& vertices, u32 primitives, s32 written) {
    // Must come first, because the buffer copies these bytes when it is created further down.
    Driver.FeedbackBytes = bytesOf(vertices);
    Analyzer.beginCapture(screen(8, 4), 2, debugger::EGAF_TRIANGLES);
    DrawCall = beginDraw(Analyzer, core::rect<s32>(0, 0, 8, 4), 0, primitives);
    // The first request creates the buffer. A draw call that is never asked for one gets no vertex
    // counters.
    const video::IBufferPtr& buffer = DrawCall->getTransformFeedbackBuffer();
    EXPECT_NE(buffer, nullptr);
    // The driver binds it to capture the draw's vertices.
    if (buffer) buffer->bind();
    // Set by hand because this driver supports no queries. The end of the capture multiplies the
    // count by three for the written vertices.
    DrawCall->setValue(Analyzer.registerCounter("gpu_primitive_written"), written);
    Analyzer.endDrawCall();
    Analyzer.endCapture();
  }
  s32 value(const char* counter) { return valueOf(Analyzer, *DrawCall, counter); }
};

TEST(GPUAnalyzerTransformFeedback, WrittenAndUnclippedVertices) {
  const SVertex in{0.5f, 0.5f, 0.5f, 1}, out{2, 0, 0, 1};
  // The first triangle has one vertex inside, so all three of its vertices count as unclipped. The
  // second has none inside and adds nothing: 3 of 6.
  SFeedbackCapture capture({in, out, out, out, out, out}, 2, 2);
  EXPECT_EQ(capture.DrawCall->peekTransformFeedbackBuffer()->getSize(), 2u * 3u * 16u);
  EXPECT_EQ(capture.value("tfb_enable"), 1);
  EXPECT_EQ(capture.value("tfb_vertex_written"), 6);
  EXPECT_EQ(capture.value("tfb_vertex_unclipped"), 3);
}

TEST(GPUAnalyzerTransformFeedback, OnlyUpperBoundsAgainstTheAbsoluteW) {
  struct SCase {
    SVertex Vertex;
    s32 Unclipped;
  };
  const SCase cases[] = {
      {{-5, -5, -5, 1}, 3},     // only the upper bounds are tested
      {{0.5f, 0, 0, -1}, 3},    // w compared by its absolute value
      {{1, 1, 1, 1}, 3},        // on the bound
      {{0, 0, 1.5f, 1}, 0},     // z beyond
      {{0, 1.01f, 0, -1}, 0},   // y beyond |w|
  };
  for (const SCase& c : cases) {
    // Outside by its x, as 2 exceeds 1. With two such vertices the result depends on the tested
    // one alone, and is 3 or 0 for the whole triangle.
    const SVertex out{2, 0, 0, 1};
    SFeedbackCapture capture({c.Vertex, out, out}, 1, 1);
    EXPECT_EQ(capture.value("tfb_vertex_unclipped"), c.Unclipped)
        << c.Vertex.X << ", " << c.Vertex.Y << ", " << c.Vertex.Z << ", " << c.Vertex.W;
  }
}

TEST(GPUAnalyzerTransformFeedback, GpuCountBeyondTheBufferReadsOnlyWhatItHolds) {
  const SVertex in{0, 0, 0, 1};
  // Sized for one triangle; the GPU's count says 1000.
  SFeedbackCapture capture({in, in, in}, 1, 1000);
  // The written counter follows the GPU's count, 1000 * 3, while the test of the vertices stops at
  // the three the buffer holds.
  EXPECT_EQ(capture.value("tfb_vertex_written"), 3000);
  EXPECT_EQ(capture.value("tfb_vertex_unclipped"), 3);
}

// The driver lets go of its objects before it goes: the draw calls, the
// recorded and the recycled ones, keep their results but no query or
// buffer, and the feedback object is forgotten.
TEST(GPUAnalyzerTransformFeedback, ReleasingTheDriverObjectsKeepsTheResults) {
  CImageDriver driver(8, 4);
  driver.supportQueries({video::EQT_PRIMITIVES_WRITTEN});
  driver.Results[video::EQT_PRIMITIVES_WRITTEN] = 1;
  CGPUAnalyzer analyzer(&driver);
  const s32 written = analyzer.registerCounter("gpu_primitive_written");
  // Gives a draw call both kinds of driver object, a query and a feedback buffer. The returned
  // buffer is not kept here, as the draw call holds it.
  const auto drawWithFeedback = [&] {
    CDrawCall* drawCall = beginDraw(analyzer, core::rect<s32>(0, 0, 8, 4));
    drawCall->addQuery(written, video::EQT_PRIMITIVES_WRITTEN);
    drawCall->beginQueries();
    drawCall->getTransformFeedbackBuffer();
    drawCall->endQueries();
    analyzer.endDrawCall();
    return drawCall;
  };
  analyzer.beginCapture(screen(8, 4), 2, debugger::EGAF_TRIANGLES);
  CDrawCall* first = drawWithFeedback();
  CDrawCall* second = drawWithFeedback();
  analyzer.endCapture();
  // The next capture takes the second object back; the first stays recycled.
  analyzer.beginCapture(screen(8, 4), 2, debugger::EGAF_TRIANGLES);
  // The object recycled last is handed out first. That leaves one draw call in the new capture and
  // one in the recycled store, so the release is tried on both.
  EXPECT_EQ(drawWithFeedback(), second);
  analyzer.endCapture();
  analyzer.setTransformFeedbackObject(7);
  // Makes sure there is something to release; otherwise the null checks after the release would
  // prove nothing.
  for (CDrawCall* drawCall : {first, second}) {
    ASSERT_NE(drawCall->getQuery(written), nullptr);
    ASSERT_NE(drawCall->peekTransformFeedbackBuffer(), nullptr);
  }

  analyzer.releaseDriverObjects();
  for (CDrawCall* drawCall : {first, second}) {
    EXPECT_EQ(drawCall->getQuery(written), nullptr);
    EXPECT_EQ(drawCall->peekTransformFeedbackBuffer(), nullptr);
  }
  // The value was copied out of the query when the capture ended, so it does not need the query
  // any more.
  EXPECT_EQ(second->getValue(written), 1) << "the results stay";
  EXPECT_EQ(analyzer.getTransformFeedbackObject(), 0u);
}

TEST(GPUAnalyzerTransformFeedback, WithoutABufferOnlyTheSwitchIsSet) {
  CImageDriver driver(8, 4);
  CGPUAnalyzer analyzer(&driver);
  analyzer.beginCapture(screen(8, 4), 2, debugger::EGAF_TRIANGLES);
  CDrawCall* drawCall = beginDraw(analyzer, core::rect<s32>(0, 0, 8, 4));
  analyzer.endDrawCall();
  analyzer.endCapture();
  const s32 enable = analyzer.registerCounter("tfb_enable");
  EXPECT_EQ(drawCall->getValue(enable), 0);
  // A stored zero and a missing value could read alike, so the number of values shows which it is:
  // tfb_enable has a slot, tfb_vertex_written lies past the end.
  EXPECT_GT(drawCall->getValues().size(), size_t(enable)) << "tfb_enable has a value";
  const s32 written = analyzer.registerCounter("tfb_vertex_written");
  EXPECT_LE(drawCall->getValues().size(), size_t(written)) << "tfb_vertex_written has none";
}

}  // namespace gpu_analyzer_frame_buffer_test

namespace gpu_analyzer_frame_buffer_test {

// ---- the replays of a draw call ----

// The driver's side of the replays, recorded, with a stand-in for the GPU:
// a replay with shader variant 4 and no depth test covers Generated, with
// the depth test Processed, with the real shaders Passed; the real draw
// paints Passed.
class CRecordingReplay : public CGPUAnalyzer::IReplayDriver {
 public:
  CRecordingReplay(CImageDriver& driver, CGPUAnalyzer& analyzer) : Driver(driver), Analyzer(analyzer) {}

  // Records the call and changes the driver's real state: blending and depth writes off, and the
  // stencil test on when a value is given. It puts nothing back, so the analyzer has to save and
  // restore the state around it.
  void setReplayState(u8 stencilValue) override {
    Calls.push_back("state " + std::to_string(stencilValue));
    video::SRenderState& state = Driver.getRenderStateForChange();
    state.BlendEnable = 0;
    state.DepthMask = 0;
    if (stencilValue != 0) {
      state.StencilTestEnable = 1;
      state.StencilFuncRef = stencilValue;
    }
    Driver.markRenderStateChanged();
  }
  void clearViewport(u32 mask, u32 colour, const core::rect<s32>& viewport) override {
    // Mask 1 clears the colour to the given value. Another mask clears the stencil to 0 and leaves
    // the colour alone.
    Calls.push_back(mask == 1 ? "clear colour " + std::to_string(colour) : "clear stencil");
    for (s32 y = viewport.UpperLeftCorner.Y; y < viewport.LowerRightCorner.Y; ++y)
      for (s32 x = viewport.UpperLeftCorner.X; x < viewport.LowerRightCorner.X; ++x) {
        const size_t i = size_t(y) * size_t(Driver.Width) + size_t(x);
        if (mask == 1)
          Driver.Colour[i] = colour;
        else
          Driver.Stencil[i] = 0;
      }
  }
  void beginTransformFeedback(CDrawCall&) override { Calls.push_back("feedback begin"); }
  void endTransformFeedback(CDrawCall&) override { Calls.push_back("feedback end"); }

  // What the GPU would draw in the driver's present state.
  void draw() {
    // The areas follow from selector and depth test: variant 4 without depth gives 200 pixels,
    // with depth 100, and the real shaders 50.
    const bool replayShader = debugger::getShaderVariantSelector() == 4;
    const bool depthTest = Driver.getDepthTestEnable();
    const core::rect<s32>& area = replayShader ? (depthTest ? Processed : Generated) : Passed;
    const video::SRenderState& state = Driver.getRenderState();
    // A replay under the stencil test only adds its bit to the stencil and leaves the colours as
    // they are. Adding with OR lets the marks of earlier stages survive.
    const bool stencilReplay = state.StencilTestEnable != 0;
    Draws.push_back(std::string(replayShader ? "variant 4" : "real shaders") + (depthTest ? ", depth" : "") +
                    (stencilReplay ? ", stencil " + std::to_string(state.StencilFuncRef) : ""));
    for (s32 y = area.UpperLeftCorner.Y; y < area.LowerRightCorner.Y; ++y)
      for (s32 x = area.UpperLeftCorner.X; x < area.LowerRightCorner.X; ++x) {
        const size_t i = size_t(y) * size_t(Driver.Width) + size_t(x);
        if (stencilReplay)
          Driver.Stencil[i] |= u8(state.StencilFuncRef);
        else
          Driver.Colour[i] = PAINT;
      }
  }

  // The driver's loop: a draw after every true step.
  void run() {
    // Each step prepares the state for one draw and returns true; false means that the work is
    // done and the state is restored. The draw call may be ended only after that.
    for (u32 step = 0; Analyzer.analysisPass(step, *this); ++step) draw();
    Analyzer.endDrawCall();
  }

  // Differs from the background and from the clear colours, so painted, cleared and untouched
  // pixels can be told apart.
  static constexpr u32 PAINT = 0xFF2040C0;
  CImageDriver& Driver;
  CGPUAnalyzer& Analyzer;
  // Each area lies inside the one before, as fewer samples survive each stage. The sizes 200, 100
  // and 50 differ, so mixed-up counters would be noticed.
  core::rect<s32> Generated{0, 0, 20, 10};
  core::rect<s32> Processed{0, 0, 10, 10};
  core::rect<s32> Passed{0, 0, 10, 5};
  std::vector<std::string> Calls;
  std::vector<std::string> Draws;
};

struct SReplayCapture {
  // Sets up the picture, the query support and the depth test before the capture starts, then runs
  // the whole sequence. The capture is left open, so a test can look at the results before
  // ownership is resolved.
  explicit SReplayCapture(u32 mode, u32 flags = COLOUR_CAPTURE) {
    Driver.fill(core::rect<s32>(0, 0, 32, 16), BACKGROUND);
    Driver.supportQueries({video::EQT_SAMPLES_PASSED});
    // Switched on so that the first replay has something to turn off and the tests can see that it
    // comes back.
    Driver.setDepthTestEnable(true);
    Analyzer.beginCapture(screen(32, 16), mode, flags);
    DrawCall = beginDraw(Analyzer, core::rect<s32>(0, 0, 32, 16));
    Replay.run();
  }
  s32 value(const char* counter) { return valueOf(Analyzer, *DrawCall, counter); }
  static constexpr u32 BACKGROUND = 0xFF101010;
  // The order of these members matters: the analyzer needs the driver and the replay refers to
  // both, so each is built after what it uses.
  CImageDriver Driver{32, 16};
  CGPUAnalyzer Analyzer{&Driver};
  CDrawCall* DrawCall = nullptr;
  CRecordingReplay Replay{Driver, Analyzer};
};

TEST(GPUAnalyzerReplays, QueriesOnlyDrawsOnceInsideTheQueries) {
  SReplayCapture capture(2, debugger::EGAF_TRIANGLES);
  EXPECT_EQ(capture.Replay.Draws, (std::vector<std::string>{"real shaders, depth"}));
  EXPECT_TRUE(capture.Replay.Calls.empty());
  EXPECT_EQ(capture.value("fb_enable"), 0);
  ASSERT_EQ(capture.Driver.Queries.size(), 1u);
  // Still pending because the capture has not ended and nobody has asked for the result yet.
  EXPECT_EQ(capture.Driver.Queries[0]->getState(), video::IQuery::EQS_PENDING) << "begun, then ended";
  EXPECT_EQ(capture.DrawCall->getPendingQueryCount(), 0u);
  EXPECT_TRUE(capture.Driver.Reads.empty());
}

TEST(GPUAnalyzerReplays, ColourModeMeasuresTheThreeStagesAndDrawsForRealOnTheSavedContents) {
  SReplayCapture capture(2);
  CRecordingReplay& replay = capture.Replay;
  // Three measured replays and then the real draw. The last two look alike here, but the third is
  // painted on the mark colour and the fourth on the restored picture.
  EXPECT_EQ(replay.Draws, (std::vector<std::string>{"variant 4", "variant 4, depth", "real shaders, depth",
                                                    "real shaders, depth"}));
  // The variant-4 replays paint opaque white: they are measured on
  // transparent black.
  EXPECT_EQ(replay.Calls, (std::vector<std::string>{"state 0", "clear colour 0", "clear colour 0",
                                                    "clear colour " + std::to_string(CLEAR_MARK_VALUE),
                                                    "feedback begin", "feedback end"}));
  EXPECT_EQ(capture.value("fb_enable"), 1);
  EXPECT_EQ(capture.value("fb_sample_generated"), 20 * 10);
  EXPECT_EQ(capture.value("fb_sample_processed"), 10 * 10);
  EXPECT_EQ(capture.value("fb_sample_passed"), 10 * 5);
  // The replays' clears were undone before the real draw: outside what it
  // painted the picture is as before.
  EXPECT_EQ(capture.Driver.Colour[0], CRecordingReplay::PAINT);
  // Pixel (15, 7) was covered by the first replay but not by the real draw, and (31, 15) was only
  // cleared. Both must show the background again.
  EXPECT_EQ(capture.Driver.Colour[7 * 32 + 15], SReplayCapture::BACKGROUND);
  EXPECT_EQ(capture.Driver.Colour[15 * 32 + 31], SReplayCapture::BACKGROUND);
  // Pushes and pops balance; the driver's state is its own again.
  EXPECT_EQ(capture.Analyzer.getRenderStateDepth(), 0u);
  EXPECT_EQ(debugger::getShaderVariantSelector(), 0u);
  EXPECT_TRUE(capture.Driver.getDepthTestEnable());
  // The replay state had turned depth writes off, so a 1 here proves that the saved state was put
  // back and not just counted.
  EXPECT_EQ(capture.Driver.getRenderState().DepthMask, 1u);
  EXPECT_EQ(capture.Driver.getFramebufferState()->ClearColor, video::SColor(0));

  capture.Analyzer.endCapture();
  // Ownership comes from the replay with the real shaders, so the draw owns the 50 pixels that
  // passed and not the 200 it generated.
  EXPECT_EQ(capture.value("fb_sample_filled"), 10 * 5);
}

TEST(GPUAnalyzerReplays, StencilModeMarksTheStagesInBitsAndPutsTheStencilBack) {
  SReplayCapture capture(3);
  CRecordingReplay& replay = capture.Replay;
  capture.Driver.Stencil.assign(capture.Driver.Stencil.size(), 0);
  EXPECT_EQ(replay.Draws, (std::vector<std::string>{"variant 4, stencil 1", "variant 4, depth, stencil 2",
                                                    "real shaders, depth, stencil 4", "real shaders, depth"}));
  // The stencil is cleared once, before the first stage, so the bits add up: pixel (0, 0) ends
  // with 1 + 2 + 4 = 7, pixel (5, 7) with 3 and pixel (15, 7) with 1.
  EXPECT_EQ(replay.Calls, (std::vector<std::string>{"state 1", "clear stencil", "state 2", "state 4",
                                                    "feedback begin", "feedback end"}));
  EXPECT_EQ(capture.value("fb_enable"), 1);
  EXPECT_EQ(capture.value("fb_sample_generated"), 20 * 10);
  EXPECT_EQ(capture.value("fb_sample_processed"), 10 * 10);
  EXPECT_EQ(capture.value("fb_sample_passed"), 10 * 5);
  EXPECT_EQ(capture.Driver.Colour[7 * 32 + 15], SReplayCapture::BACKGROUND) << "colour only from the real draw";
  EXPECT_EQ(capture.Analyzer.getRenderStateDepth(), 0u);
  // The stencil test used for the marks must be off again, or the real draw would have marked the
  // stencil instead of painting.
  EXPECT_EQ(capture.Driver.getRenderState().StencilTestEnable, 0u);
}

TEST(GPUAnalyzerReplays, WithoutADrawCallOnlyTheFirstStepDraws) {
  CImageDriver driver(8, 4);
  CGPUAnalyzer analyzer(&driver);
  CRecordingReplay replay(driver, analyzer);
  // Step 0 must answer true even when nothing is being analysed, or the driver's loop would skip
  // the draw itself. Step 1 ends the loop without touching the replay driver.
  EXPECT_TRUE(analyzer.analysisPass(0, replay));
  EXPECT_FALSE(analyzer.analysisPass(1, replay));
  EXPECT_TRUE(replay.Calls.empty());
}

}  // namespace gpu_analyzer_frame_buffer_test
