// The dynamic buffer (segments, slots, item layout) and the pool that
// batches particle systems by material: entry sizing, batch closing, drawing
// per segment, per-frame growth and shrinking, renumbering and bad input.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "atlasTestSupport.h"
#include "logCapture.h"
#include "materialRendererTestSupport.h"
#include "orvane/scene/CDynamicBufferPool.h"
#include "particleSystemTestSupport.h"
#include "videoDriverTestSupport.h"

namespace orvane::scene::test {
namespace {

using collada::ps::CParticleSystemManager;
using collada::ps::SParticle;
using collada::ps::test::CParticleSystemDriver;

// A mask has one bit per vertex attribute and is the format that decides which pool entry a system
// shares. Position takes 12 bytes and texture coordinates 8, and the colour adds 4. The expected
// capacities below are multiples of these strides, so another mask in a test changes its byte
// counts.
constexpr u32 kPosTex = (1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0);  // 20 bytes a vertex
constexpr u32 kPosTexColor = kPosTex | (1u << video::EVA_COLOR0);                      // 24
constexpr u32 kWithNormal = kPosTexColor | (1u << video::EVA_NORMAL);
// The bytes of a full segment at the 20-byte stride: 65,536 * 20. Segments are limited by vertex
// count, which keeps a vertex number within 16-bit indices, so this constant does not fit the
// 24-byte format, where a full segment is 1,572,864 bytes.
constexpr u32 kFull = CDynamicBuffer::kSegmentVertices * 20;  // 1,310,720

// Records, per draw, driver option 4 and the texture of the material's first
// texture parameter as they are while the draw runs.
class CPoolDriver : public video::test::CRecordingDriver {
 public:
  struct SSeen {
    bool batching;
    video::ITexture* texture;
  };
  std::vector<SSeen> Seen;

 protected:
  // The state is sampled before the base class runs, because the pool puts both the texture and
  // the option back after the draw and a test looking later would see the restored values.
  void drawImpl(const video::CVertexStreams* streams, const video::CPrimitiveStream& primitives, u32 instances,
                const video::CMaterialVertexAttributeMap* map) override {
    SSeen seen{getOption(video::EVDO_BATCHING), nullptr};
    // Without a current material, or with a renderer that has no texture parameter, the recorded
    // texture stays null.
    if (const video::CMaterialPtr& material = getCurrentMaterial()) {
      const u16 id = material->getMaterialRenderer()->findParameterOfType(video::ESPT_TEXTURE);
      if (id != video::CMaterialRenderer::INVALID_PARAMETER_ID) material->getParameter(id, 0, seen.texture);
    }
    Seen.push_back(seen);
    CRecordingDriver::drawImpl(streams, primitives, instances, map);
  }
};

// Each call defines a renderer of its own with a fresh shader number, so materials from two calls
// count as different to the pool. Two materials that should batch together have to be allocated
// from one renderer, as SPoolRig does. Returns null when the renderer could not be defined.
video::CMaterialPtr textureMaterial(video::IVideoDriver* driver, const char* name) {
  static u16 nextShader = 1700;
  const video::CMaterialRendererPtr renderer = video::test::defineRenderer(
      driver, name, nullptr, {{"main", 1, nextShader++}}, {{"texture0", video::ESPT_TEXTURE, video::ESPVT_SAMPLER_2D}});
  return renderer ? video::CMaterial::allocate(renderer, name) : nullptr;
}

// A billboard system on the material's driver holding `live` particles, room for
// `maximum`, batched through the pool (its entry comes with its capacity).
struct SSystem {
  // The format mask, material and maximum are set before reserveCapacity, since the entry is
  // chosen by format and sized for `maximum`, not for `live`. A test that plays the writer by hand
  // therefore passes 0 live particles and still gets storage.
  SSystem(const video::CMaterialPtr& material, u32 mask, u32 maximum, u32 live) {
    d.param<video::CMaterialPtr>(91) = material;
    d.param<s32>(3) = 0;
    d.param<u32>(96) = mask;
    d.param<u32>(14) = maximum;
    d.param<s32>(2) = 0;
    d.system->reset();
    CParticleSystemManager::getInstance().reserveCapacity(d.system, maximum);
    // The count is set first so that particles[0] to particles[live - 1] exist when the loop
    // writes through them.
    d.system->setParticleCount(live);
    for (u32 i = 0; i < live; ++i) {
      SParticle& p = *d.system->particles[i];
      p = SParticle();
      p.position.set(static_cast<f32>(i), 0, 0);
      p.size.set(1, 1, 1);
    }
  }
  // Read from the system at each call, because releasing another entry can renumber this one. A
  // number copied into a local is good only until the next release.
  s32 entry() const { return d.system->poolEntry; }
  // Destroying the driver also gives the system's pool entry back, so the lifetime of an SSystem
  // decides how long its entry has a user.
  CParticleSystemDriver d;
};

// The pool is one instance for the whole process and outlives each test. Tests compare entry
// counts with a count taken at their start, and finish the frames they register, so that nothing
// carries over into the next test.
CDynamicBufferPool& pool() { return CDynamicBufferPool::getInstance(); }

// Counts the error lines captured since the log was created or last cleared, ignoring lower
// levels.
int errorLines(const orvane::test::LogCapture& log) {
  const std::vector<orvane::test::CLogRecorder::SLine> lines = log.lines();
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const auto& line) { return line.level == ELL_ERROR; }));
}

// An entry's writer as the render data play it, without a baker: `vertices`
// and `indices` more in the current segment.
void write(s32 entry, u32 vertices, u32 indices) {
  CDynamicBuffer& buffer = *pool().getDynamicBuffer(entry);
  const video::CVertexStreamsPtr streams = buffer.currentSegmentStreams();
  const u32 used = streams->getVertexCount();
  const u32 firstIndex = buffer.currentRange().getIndexCount();
  pool().setWriteMarks(entry, used, firstIndex, false);
  streams->setVertexCount(used + vertices);
  // The range keeps its start at 0 and grows, so its index count is the running total that the
  // next writer takes as its first index.
  buffer.currentRange().setIndexRange(0, firstIndex + indices);
}

// ---------------------------------------------------------------------------
// Dynamic buffer.

struct SBufferRig {
  SBufferRig() : driver(new video::test::CRecordingDriver), buffer(driver.get()) {
    // The format is set once here, before a test calls resize, because the stride is needed to cut
    // bytes into segments. EXPECT is used since the ASSERT macros return from the function, which
    // a constructor does not allow.
    EXPECT_TRUE(buffer.setFormat(kPosTex));
  }
  u32 bytesOf(u32 segment, u32 slot) const {
    // Slots are reached through the current one; the buffer objects differ.
    return segmentBuffer(segment, slot)->getSize();
  }
  // Reads the table filled by takeSlots, not the buffer itself, so takeSlots has to run again
  // after each resize or the answer describes the earlier storage.
  video::IBuffer* segmentBuffer(u32 segment, u32 slot) const { return slots[slot][segment].get(); }
  // The stream sets' buffers of both slots, taken by switching slots.
  void takeSlots() {
    // Two resets visit both slots and end in the slot that was current at the start. resetFrame
    // also empties vertex counts and index ranges, so this has to run before a test writes
    // anything it wants to keep.
    for (u32 slot = 0; slot < 2; ++slot) {
      slots[buffer.currentSlot()].clear();
      for (u32 s = 0; s < buffer.segmentCount(); ++s)
        slots[buffer.currentSlot()].push_back(buffer.segmentStreams(s)->getPositionStream().Buffer);
      indices[buffer.currentSlot()] = buffer.currentRange().getIndexBuffer();
      buffer.resetFrame();
    }
  }
  // Declared before the buffer, which is constructed from driver.get(); members are initialised in
  // declaration order and destroyed in reverse, so the driver is there for the buffer's whole
  // life.
  video::IVideoDriverPtr driver;
  CDynamicBuffer buffer;
  std::vector<video::IBufferPtr> slots[2];
  video::IBufferPtr indices[2];
};

// 70,000 vertices are 1,400,000 bytes: one full segment of 1,310,720 and a remainder of 89,280. A
// single vertex past two full segments still costs a third segment, of just 20 bytes.
TEST(DynamicBuffer, ResizeCutsTheVertexBytesIntoFullSegmentsAndARemainder) {
  orvane::test::LogCapture log;
  SBufferRig rig;
  EXPECT_EQ(rig.buffer.stride(), 20u);
  struct SCase {
    u32 vertexBytes;
    std::vector<u32> segments;
  };
  // Grown, filled exactly, one vertex more, then back to one segment.
  const SCase cases[] = {
      {20 * 70000, {kFull, 1400000 - kFull}},
      {2 * kFull, {kFull, kFull}},
      {2 * kFull + 20, {kFull, kFull, 20}},
      {40, {40}},
  };
  // One rig runs through the cases in order, so each resize starts from the previous layout. The
  // last case has to drop two segments as well as shrink the first.
  for (const SCase& c : cases) {
    ASSERT_TRUE(rig.buffer.resize(c.vertexBytes, 3000));
    rig.takeSlots();
    ASSERT_EQ(rig.buffer.segmentCount(), c.segments.size()) << c.vertexBytes;
    for (u32 slot = 0; slot < 2; ++slot) {
      for (u32 s = 0; s < c.segments.size(); ++s) EXPECT_EQ(rig.bytesOf(s, slot), c.segments[s]) << c.vertexBytes;
      EXPECT_EQ(rig.indices[slot]->getSize(), 3000u);
    }
    // Writing one slot must leave the other slot's data alone, so the slots need separate vertex
    // and index buffers.
    EXPECT_NE(rig.segmentBuffer(0, 0), rig.segmentBuffer(0, 1));
    EXPECT_NE(rig.indices[0], rig.indices[1]);
    EXPECT_EQ(rig.buffer.currentRange().getIndexType(), video::EIT_16BIT);
    EXPECT_EQ(rig.buffer.currentRange().getIndexCount(), 0u);
    // Every buffer was bound again with 6.
    for (u32 slot = 0; slot < 2; ++slot) {
      for (const video::IBufferPtr& buffer : rig.slots[slot])
        EXPECT_EQ(static_cast<video::test::CRecordingBuffer*>(buffer.get())->LastBindValue, 6u);
      EXPECT_EQ(static_cast<video::test::CRecordingBuffer*>(rig.indices[slot].get())->LastBindValue, 6u);
    }
  }
  EXPECT_EQ(errorLines(log), 0);
}

// With 4 vertices an item, a segment holds 16,384 items. 20,000 items fill segment 0 and leave
// 3,616, which is 14,464 vertices in segment 1. `used` counts the vertices already in the segment
// where the items start, and `current` is the segment where they have to end.
TEST(DynamicBuffer, DistributeItemsFillsTheSegmentsEndingWithTheCurrentOne) {
  struct SCase {
    u32 used, items, perItem, current;
    std::vector<u32> counts;
  };
  const SCase cases[] = {
      {0, 20000, 4, 1, {65536, 14464}},
      {0, 49153, 4, 3, {65536, 65536, 65536, 4}},
      // Items that all fit stay in the segment they started in.
      {100, 10, 4, 0, {140}},
      // A segment already holding vertices takes what still fits.
      {65532, 3, 4, 1, {65536, 8}},
  };
  for (const SCase& c : cases) {
    SBufferRig rig;
    ASSERT_TRUE(rig.buffer.resize(4 * kFull, 1800));
    // The segments are advanced before distributing, because distributeItems counts back from the
    // current segment to find where the items start. For 49,153 items that is three full segments
    // plus one item, so the current segment must be 3.
    for (u32 s = 0; s < c.current; ++s) ASSERT_TRUE(rig.buffer.advanceSegment());
    ASSERT_TRUE(rig.buffer.distributeItems(c.used, c.items, c.perItem));
    for (u32 s = 0; s < c.counts.size(); ++s)
      EXPECT_EQ(rig.buffer.segmentStreams(s)->getVertexCount(), c.counts[s]) << c.items << " segment " << s;
  }
}

// The first slot is filled like a real frame: 65,536 vertices with 98,304 indices, then 20
// vertices with 30 more, giving 98,333 or so as the end of a running index count. The stream sets
// are held by pointer so they can be checked after the switch.
TEST(DynamicBuffer, ResetFrameEmptiesTheSlotThatWasCurrentAndSwitchesToTheOther) {
  SBufferRig rig;
  ASSERT_TRUE(rig.buffer.resize(2 * kFull, 1800));
  const video::CVertexStreamsPtr first[2] = {rig.buffer.segmentStreams(0), rig.buffer.segmentStreams(1)};
  first[0]->setVertexCount(65536);
  first[1]->setVertexCount(20);
  rig.buffer.setSegmentLastIndex(0, 98303);
  ASSERT_TRUE(rig.buffer.advanceSegment());
  rig.buffer.currentRange().setIndexRange(0, 98333);
  rig.buffer.resetFrame();
  // Switching the slot also returns to segment 0, and the counts are cleared in the slot being
  // left, so it is already empty when it comes round again.
  EXPECT_EQ(rig.buffer.currentSlot(), 1u);
  EXPECT_EQ(rig.buffer.currentSegment(), 0u);
  EXPECT_EQ(first[0]->getVertexCount(), 0u);
  EXPECT_EQ(first[1]->getVertexCount(), 0u);

  // The other slot: its own stream sets and index buffer, written apart.
  const video::CVertexStreamsPtr second = rig.buffer.segmentStreams(0);
  EXPECT_NE(second, first[0]);
  second->setVertexCount(30);
  rig.buffer.setSegmentLastIndex(0, 44);
  rig.buffer.currentRange().setIndexRange(0, 45);
  EXPECT_EQ(first[0]->getVertexCount(), 0u);
  rig.buffer.resetFrame();
  // Back in the first slot, whose marks were reset with it.
  EXPECT_EQ(rig.buffer.currentSlot(), 0u);
  // -1 means that no last index is recorded. A mark left from an earlier frame would cut a later
  // batch at the wrong index.
  EXPECT_EQ(rig.buffer.segmentLastIndex(0), -1);
  EXPECT_EQ(rig.buffer.currentRange().getIndexCount(), 0u);
  EXPECT_EQ(second->getVertexCount(), 0u);
}

// Vertices are numbered through all segments, so a lookup subtracts the counts of the segments
// before: 131,171 - 2 * 65,536 gives vertex 99 of segment 2. Index ranges come from the last-index
// marks, each segment starting one past the mark of the segment before it.
TEST(DynamicBuffer, VerticesAndIndexRangesAreFoundAcrossSegments) {
  orvane::test::LogCapture log;
  SBufferRig rig;
  ASSERT_TRUE(rig.buffer.resize(3 * kFull, 1800));
  const u32 counts[] = {65536, 65536, 100};
  const s32 lastIndices[] = {98303, 196607, -1};
  for (u32 s = 0; s < 3; ++s) {
    rig.buffer.segmentStreams(s)->setVertexCount(counts[s]);
    rig.buffer.setSegmentLastIndex(s, lastIndices[s]);
  }
  EXPECT_EQ(rig.buffer.totalVertexCount(), 131172u);
  struct SVertex {
    u32 vertex, segment, local;
  };
  for (const SVertex& v : {SVertex{0, 0, 0}, SVertex{65535, 0, 65535}, SVertex{65536, 1, 0},
                           SVertex{131071, 1, 65535}, SVertex{131171, 2, 99}}) {
    // A value that no case expects, so a lookup that leaves its output unwritten is noticed.
    u32 local = 12345;
    EXPECT_EQ(rig.buffer.locateVertex(v.vertex, local), v.segment) << v.vertex;
    EXPECT_EQ(local, v.local) << v.vertex;
  }
  struct SRange {
    u32 segment;
    s32 start, end;
  };
  // -1 marks an open side. Segment 0 has no earlier mark to start from, and segment 2 has no last
  // index set, so a caller has to take those ends from the batch itself.
  for (const SRange& r : {SRange{0, -1, 98303}, SRange{1, 98304, 196607}, SRange{2, 196608, -1}}) {
    s32 start = 0, end = 0;
    ASSERT_TRUE(rig.buffer.segmentIndexRange(r.segment, start, end));
    EXPECT_EQ(start, r.start) << r.segment;
    EXPECT_EQ(end, r.end) << r.segment;
  }
  EXPECT_EQ(errorLines(log), 0);
  u32 local = 0;
  // 131,172 is the total count and so one past the last vertex, as segment 3 is one past the last
  // segment. Each refusal logs one line, which makes the two counted below.
  EXPECT_EQ(rig.buffer.locateVertex(131172, local), CDynamicBuffer::kNoSegment);
  s32 start = 0, end = 0;
  EXPECT_FALSE(rig.buffer.segmentIndexRange(3, start, end));
  EXPECT_EQ(errorLines(log), 2);
}

TEST(DynamicBuffer, CountsThatCannotComeFromABakeAreRefusedWithAnErrorLine) {
  orvane::test::LogCapture log;
  SBufferRig rig;
  ASSERT_TRUE(rig.buffer.resize(2 * kFull, 1800));
  // These 8 vertices are the witness that a refused call wrote nothing: a distributeItems that
  // failed halfway would have changed the count.
  rig.buffer.segmentStreams(0)->setVertexCount(8);
  struct SCase {
    const char* name;
    bool (*run)(CDynamicBuffer&);
  };
  // The limits are exact: an item of 65,537 vertices cannot fit in an empty segment, and 65,537
  // used vertices exceed a full one. 20,000 items need two segments, so with segment 0 current
  // they would have to start before it. The format cannot be replaced once set, as the storage is
  // cut by its stride.
  const SCase cases[] = {
      {"no vertex bytes", [](CDynamicBuffer& b) { return b.resize(0, 1800); }},
      {"no index bytes", [](CDynamicBuffer& b) { return b.resize(20, 0); }},
      {"items of no vertices", [](CDynamicBuffer& b) { return b.distributeItems(0, 10, 0); }},
      {"items past a segment", [](CDynamicBuffer& b) { return b.distributeItems(0, 1, 65537); }},
      {"more used vertices than a segment holds", [](CDynamicBuffer& b) { return b.distributeItems(65537, 1, 4); }},
      {"items needing segments before the first", [](CDynamicBuffer& b) { return b.distributeItems(0, 20000, 4); }},
      {"a segment past the last", [](CDynamicBuffer& b) { return b.setSegmentLastIndex(2, 5); }},
      {"a second format", [](CDynamicBuffer& b) { return b.setFormat(kPosTexColor); }},
  };
  for (const SCase& c : cases) {
    // Cleared for each case, so the count of 1 belongs to this call alone.
    log.clear();
    EXPECT_FALSE(c.run(rig.buffer)) << c.name;
    EXPECT_EQ(errorLines(log), 1)
        << c.name;
    EXPECT_EQ(rig.buffer.segmentCount(), 2u) << c.name;
    EXPECT_EQ(rig.buffer.segmentStreams(0)->getVertexCount(), 8u) << c.name;
    EXPECT_EQ(rig.buffer.stride(), 20u) << c.name;
  }
  // With two segments the first advance succeeds and the second is refused, leaving the current
  // segment at 1. A writer has to check the result before it goes on writing.
  ASSERT_TRUE(rig.buffer.advanceSegment());
  EXPECT_FALSE(rig.buffer.advanceSegment());
  EXPECT_EQ(rig.buffer.currentSegment(), 1u);
}

// ---------------------------------------------------------------------------
// Pool.

struct SPoolRig {
  // `a` and `sameAsA` are two objects with equal hashes, while `b` comes from a renderer of its
  // own. Together they tell batching by hash from batching by pointer.
  SPoolRig() : driver(new CPoolDriver), a(textureMaterial(driver.get(), "pool a")) {
    // Same renderer and values: the same hash.
    sameAsA = video::CMaterial::allocate(a->getMaterialRenderer(), "pool a again");
    b = textureMaterial(driver.get(), "pool b");
  }
  CPoolDriver& recorder() { return *driver; }
  // Declared first so that it is destroyed after the materials. Tests create their systems after
  // the rig for the same reason: the systems go first and give their entries back while the driver
  // still exists.
  boost::intrusive_ptr<CPoolDriver> driver;
  video::CMaterialPtr a, sameAsA, b;
};

// Storage starts at 14,400 vertex bytes and 1,800 index bytes, room for 150 billboards, and grows
// by half with the fraction dropped. 300 billboards need 28,800 bytes: 14,400, 21,600, 32,400. For
// 1,000 the index bytes go 1,800, 2,700, 4,050, 6,075, 9,112, 13,668 to pass 12,000.
TEST(DynamicBufferPool, TheFirstSystemOfAFormatMakesAnEntryGrownByHalvesUntilItsParticlesFit) {
  struct SCase {
    u32 particles, vertexBytes, indexBytes;
  };
  // Billboards of 4 vertices (24 bytes each) and 6 indices a particle.
  const SCase cases[] = {{1, 14400, 1800}, {300, 32400, 4050}, {1000, 109350, 13668}};
  for (const SCase& c : cases) {
    SPoolRig rig;
    const u32 before = pool().getEntryCount();
    SSystem system(rig.a, kPosTexColor, c.particles, 0);
    ASSERT_GE(system.entry(), 0);
    EXPECT_EQ(pool().getEntryCount(), before + 1);
    const SDynamicBufferEntry& entry = *pool().getEntry(system.entry());
    EXPECT_EQ(entry.vertexCapacity, c.vertexBytes) << c.particles;
    EXPECT_EQ(entry.indexCapacity, c.indexBytes) << c.particles;
    EXPECT_EQ(entry.userCount, 1u);
    const CDynamicBuffer& buffer = *pool().getDynamicBuffer(system.entry());
    EXPECT_EQ(buffer.segmentStreams(0)->getPositionStream().Buffer->getSize(), c.vertexBytes);
    EXPECT_EQ(buffer.currentRange().getIndexBuffer()->getSize(), c.indexBytes);
    // A second system of the format shares the entry.
    SSystem second(rig.b, kPosTexColor, 5000, 0);
    EXPECT_EQ(second.entry(), system.entry());
    EXPECT_EQ(pool().getEntry(system.entry())->vertexCapacity, c.vertexBytes);
    EXPECT_EQ(pool().getEntryUsers(system.entry()), 2u);
  }
}

// The systems write 12 and 8 vertices with 18 and 12 indices into one buffer. With equal hashes
// this is a single draw of 30 indices; otherwise the second draw starts at index 18 and vertex 12,
// where the first ended.
TEST(DynamicBufferPool, SystemsOfOneFormatDrawAsOneBatchPerRunOfEqualMaterials) {
  struct SCase {
    const char* name;
    bool sameHash;
    size_t draws;
  };
  for (const SCase& c : {SCase{"equal hashes", true, 1}, SCase{"different materials", false, 2}}) {
    SPoolRig rig;
    SSystem first(rig.a, kPosTexColor, 3, 3);
    SSystem second(c.sameHash ? rig.sameAsA : rig.b, kPosTexColor, 2, 2);
    ASSERT_EQ(first.entry(), second.entry());
    ASSERT_TRUE(collada::ps::test::drawParticleFrame({first.d.system, second.d.system}));
    ASSERT_EQ(rig.recorder().Draws.size(), c.draws) << c.name;
    if (c.draws == 1) {
      EXPECT_EQ(rig.recorder().Draws[0].Primitives.getFirstIndex(), 0u);
      EXPECT_EQ(rig.recorder().Draws[0].Primitives.getIndexCount(), 30u);
      EXPECT_EQ(rig.recorder().Draws[0].Primitives.getVertexEnd(), 20u);
    } else {
      // The first batch ends where the second system's vertices begin.
      EXPECT_EQ(rig.recorder().Draws[0].Material, rig.a);
      EXPECT_EQ(rig.recorder().Draws[0].Primitives.getIndexCount(), 18u);
      EXPECT_EQ(rig.recorder().Draws[0].Primitives.getVertexEnd(), 12u);
      EXPECT_EQ(rig.recorder().Draws[1].Material, rig.b);
      EXPECT_EQ(rig.recorder().Draws[1].Primitives.getFirstIndex(), 18u);
      EXPECT_EQ(rig.recorder().Draws[1].Primitives.getIndexCount(), 12u);
      EXPECT_EQ(rig.recorder().Draws[1].Primitives.getFirstVertex(), 12u);
    }
    // A completed frame leaves no open batch and no registrations, which the next frame's count of
    // submits depends on.
    EXPECT_EQ(pool().getPendingEntry(), -1);
    EXPECT_EQ(pool().getEntry(first.entry())->registeredCount, 0u);
  }
}

// A second writer that wrote nothing, submitted with flush set or clear.
TEST(DynamicBufferPool, AnEmptyWriterClosesTheOpenBatchWithFlushSetOrAsTheLastOfItsFormat) {
  struct SCase {
    const char* name;
    u32 registered;
    bool flush;
    size_t batches;
    bool flushOut;
  };
  const SCase cases[] = {
      {"flush set", 3, true, 1, true},
      {"flush clear, more to come", 3, false, 0, false},
      {"flush clear, the last", 2, false, 1, true},
  };
  for (const SCase& c : cases) {
    SPoolRig rig;
    SSystem system(rig.a, kPosTexColor, 10, 0);
    const s32 e = system.entry();
    for (u32 i = 0; i < c.registered; ++i) pool().countRegistration(e, 0);
    write(e, 8, 12);
    // `pending` and `flush` carry state both ways: flush goes in as a request to close and comes
    // out telling whether a batch has to be drawn now, and pending names an entry whose batch must
    // be drawn before the writer's own.
    s32 pending = -1;
    bool flush = false;
    pool().submit(e, 0, rig.a, pending, flush, true);
    EXPECT_EQ(pool().getPendingEntry(), e) << c.name;
    EXPECT_FALSE(flush) << c.name;
    flush = c.flush;
    pool().submit(e, 0, rig.a, pending, flush, false);
    const SDynamicBufferEntry& entry = *pool().getEntry(e);
    ASSERT_EQ(entry.batchVertexEnds.size(), c.batches) << c.name;
    EXPECT_EQ(flush, c.flushOut) << c.name;
    EXPECT_EQ(pending, -1) << c.name;
    if (c.batches == 1) {
      // Closed at the current ends: vertex 7, index 11, with the open material.
      EXPECT_EQ(entry.batchVertexEnds[0], 7u);
      EXPECT_EQ(entry.batchIndexEnds[0], 11u);
      EXPECT_EQ(entry.batchMaterials[0], rig.a);
      EXPECT_EQ(pool().getPendingEntry(), -1);
      EXPECT_TRUE(pool().drawPending(e, 0));
      ASSERT_EQ(rig.recorder().Draws.size(), 1u);
      EXPECT_EQ(rig.recorder().Draws[0].Primitives.getIndexCount(), 12u);
    } else {
      EXPECT_EQ(pool().getPendingEntry(), e);
    }
    // End the frame as the remaining systems would.
    while (pool().getEntry(e)->submittedCount < pool().getEntry(e)->registeredCount) {
      bool last = false;
      pool().submit(e, 0, rig.a, pending, last, false);
    }
    pool().finishSystem(e, 0);
    EXPECT_EQ(pool().getEntry(e)->registeredCount, 0u);
  }
}

// An open batch closes at the mark minus one. A mark of 0 has no vertex before it, so the first
// change of material leaves the batch open and still owned by the first material.
TEST(DynamicBufferPool, AnotherMaterialWhileTheMarkIsZeroLeavesTheOpenBatch) {
  SPoolRig rig;
  SSystem system(rig.a, kPosTexColor, 10, 0);
  const s32 e = system.entry();
  for (u32 i = 0; i < 3; ++i) pool().countRegistration(e, 0);
  write(e, 8, 12);
  s32 pending = -1;
  bool flush = false;
  pool().submit(e, 0, rig.a, pending, flush, true);
  // The next writer's mark is 0 and its material another.
  pool().setWriteMarks(e, 0, 0, false);
  pool().submit(e, 0, rig.b, pending, flush, true);
  EXPECT_EQ(pool().getPendingEntry(), e);
  EXPECT_EQ(pool().getPendingMaterial(), rig.a);
  EXPECT_EQ(pending, -1);
  EXPECT_TRUE(pool().getEntry(e)->batchVertexEnds.empty());
  // With a mark past 0 the open batch closes before the writer's data.
  write(e, 4, 6);
  // This is the third submit of three, so it closes two batches at once. The earlier one ends at
  // vertex 7 and index 11, just before the marks 8 and 12; the writer's own ends at vertex 11.
  pool().submit(e, 0, rig.b, pending, flush, true);
  EXPECT_EQ(pending, e);
  const SDynamicBufferEntry& entry = *pool().getEntry(e);
  ASSERT_EQ(entry.batchVertexEnds.size(), 2u);
  EXPECT_EQ(entry.batchVertexEnds[0], 7u);
  EXPECT_EQ(entry.batchIndexEnds[0], 11u);
  EXPECT_EQ(entry.batchMaterials[0], rig.a);
  // It was the last: its own batch closes at the total ends with its material.
  EXPECT_TRUE(flush);
  EXPECT_EQ(entry.batchVertexEnds[1], 11u);
  EXPECT_EQ(entry.batchMaterials[1], rig.b);
  // One call draws one closed batch, in the order they were closed, so two batches need two calls
  // before finishSystem ends the frame.
  EXPECT_TRUE(pool().drawPending(e, 0));
  EXPECT_TRUE(pool().drawPending(e, 0));
  pool().finishSystem(e, 0);
  ASSERT_EQ(rig.recorder().Draws.size(), 2u);
  EXPECT_EQ(rig.recorder().Draws[1].Primitives.getFirstIndex(), 12u);
  EXPECT_EQ(rig.recorder().Draws[1].Primitives.getIndexCount(), 6u);
}

// Vertex numbers restart at 0 in each segment, while the indices of all segments lie one after
// another in a single index buffer. That is why the second draw has first vertex 0 but first index
// 98,304.
TEST(DynamicBufferPool, ABatchAcrossTwoSegmentsDrawsOncePerSegment) {
  SPoolRig rig;
  // 20,000 billboards of 4 vertices at 20 bytes: two segments.
  SSystem system(rig.a, kPosTex, 20000, 0);
  const s32 e = system.entry();
  CDynamicBuffer& buffer = *pool().getDynamicBuffer(e);
  ASSERT_EQ(buffer.segmentCount(), 2u);
  pool().countRegistration(e, 0);
  pool().setWriteMarks(e, 0, 0, false);
  // The writer's order: advance to the segment where the items end, distribute the vertices, then
  // record the last index of the segment left behind. 16,384 billboards fill segment 0, so its
  // last index is 98,303, and the remaining 21,696 of 120,000 indices belong to segment 1.
  ASSERT_TRUE(buffer.advanceSegment());
  ASSERT_TRUE(pool().distributeItems(e, 0, 20000, 4));
  buffer.setSegmentLastIndex(0, 6 * 16384 - 1);
  buffer.currentRange().setIndexRange(0, 6 * 20000);
  s32 pending = -1;
  bool flush = false;
  pool().submit(e, 0, rig.a, pending, flush, true);
  ASSERT_TRUE(flush);
  // Taken as a copy, because currentRange() gives access to the live range. A reference would be
  // compared with itself and could not show a range left changed by the per-segment draws.
  const video::CPrimitiveStream kept = buffer.currentRange();
  ASSERT_TRUE(pool().drawPending(e, 0));
  const std::vector<video::test::CRecordingDriver::SDraw>& draws = rig.recorder().Draws;
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].Streams, buffer.segmentStreams(0).get());
  EXPECT_EQ(draws[0].Primitives.getFirstVertex(), 0u);
  EXPECT_EQ(draws[0].Primitives.getVertexEnd(), 65536u);
  EXPECT_EQ(draws[0].Primitives.getFirstIndex(), 0u);
  EXPECT_EQ(draws[0].Primitives.getIndexCount(), 98304u);
  EXPECT_EQ(draws[1].Streams, buffer.segmentStreams(1).get());
  EXPECT_EQ(draws[1].Primitives.getFirstVertex(), 0u);
  EXPECT_EQ(draws[1].Primitives.getVertexEnd(), 14464u);
  EXPECT_EQ(draws[1].Primitives.getFirstIndex(), 98304u);
  EXPECT_EQ(draws[1].Primitives.getIndexCount(), 21696u);
  // The written range is put back.
  EXPECT_EQ(buffer.currentRange().getIndexCount(), kept.getIndexCount());
  EXPECT_EQ(buffer.currentRange().getFirstIndex(), kept.getFirstIndex());
  pool().finishSystem(e, 0);
}

TEST(DynamicBufferPool, ALinkedTextureAndOptionFourOffHoldOnlyDuringTheDraw) {
  // Both starting values are tried, since a pool that just switched the option on after drawing
  // would pass with true alone.
  for (const bool batchingBefore : {true, false}) {
    SPoolRig rig;
    const video::ITexturePtr own = atlas_test::makeTexture(rig.driver.get(), "pool own", 4, 4);
    const video::ITexturePtr linked = atlas_test::makeTexture(rig.driver.get(), "pool linked", 4, 4);
    own->setLinkedTexture(linked);
    const u16 parameter = rig.a->getMaterialRenderer()->findParameterOfType(video::ESPT_TEXTURE);
    ASSERT_TRUE(rig.a->setParameter(parameter, 0, own));
    rig.driver->setSupportedOptions(0xFFFFFFFFu);
    rig.driver->setOption(video::EVDO_BATCHING, batchingBefore);
    SSystem system(rig.a, kPosTexColor, 2, 2);
    ASSERT_TRUE(collada::ps::test::drawParticleFrame({system.d.system}));
    ASSERT_EQ(rig.recorder().Seen.size(), 1u);
    EXPECT_EQ(rig.recorder().Seen[0].texture, linked.get());
    EXPECT_FALSE(rig.recorder().Seen[0].batching);
    video::ITexture* after = nullptr;
    rig.a->getParameter(parameter, 0, after);
    EXPECT_EQ(after, own.get());
    EXPECT_EQ(rig.driver->getOption(video::EVDO_BATCHING), batchingBefore);
  }
}

// The demand is 405 * 2 * 24 = 19,440 of 48,600 vertex bytes and 405 * 3 * 2 = 2,430 of 6,075
// index bytes, and a shrink takes the storage to two thirds. Reaching 10,000 ms is not enough by
// itself: the shrink comes in the update after that, and sets the timer back to 0.
TEST(DynamicBufferPool, LowDemandShrinksTheStorageAfterTenSecondsAndNeverBelowTheMinimum) {
  SPoolRig rig;
  // 500 billboards: 48,000 vertex bytes grow 14,400 to 48,600; 6,000 index
  // bytes grow 1,800 to 6,075.
  SSystem system(rig.a, kPosTexColor, 500, 0);
  const s32 e = system.entry();
  const SDynamicBufferEntry& entry = *pool().getEntry(e);
  ASSERT_EQ(entry.vertexCapacity, 48600u);
  ASSERT_EQ(entry.indexCapacity, 6075u);
  // 40 %: 810 vertices (19,440 bytes) and 1,215 indices (2,430 bytes).
  pool().addDemand(e, 405, 2, 3);
  for (int frame = 0; frame < 99; ++frame) pool().update(100.0f);
  EXPECT_EQ(entry.vertexCapacity, 48600u) << "9.9 s";
  EXPECT_FLOAT_EQ(entry.shrinkTimer, 9900.0f);
  pool().update(100.0f);
  EXPECT_EQ(entry.vertexCapacity, 48600u) << "10 s reached";
  EXPECT_FLOAT_EQ(entry.shrinkTimer, 10000.0f);
  pool().update(100.0f);
  EXPECT_EQ(entry.vertexCapacity, 32400u);
  EXPECT_EQ(entry.indexCapacity, 4050u);
  EXPECT_EQ(entry.shrinkTimer, 0.0f);
  EXPECT_EQ(pool().getLastResizeKind(), 0);
  EXPECT_EQ(pool().getDynamicBuffer(e)->segmentStreams(0)->getPositionStream().Buffer->getSize(), 32400u);

  // A frame without demand changes nothing, the timer included.
  const auto endFrame = [&] {
    pool().countRegistration(e, 0);
    s32 pending = -1;
    bool flush = false;
    pool().submit(e, 0, rig.a, pending, flush, false);
    pool().finishSystem(e, 0);
  };
  endFrame();
  pool().addDemand(e, 1, 1, 1);
  pool().update(400.0f);
  endFrame();
  EXPECT_EQ(entry.vertexDemand, 0u);
  // A long pause without demand leaves the timer at the 400 ms already counted, so idle time does
  // not add up to a shrink.
  pool().update(60000.0f);
  EXPECT_FLOAT_EQ(entry.shrinkTimer, 400.0f);
  EXPECT_EQ(entry.vertexCapacity, 32400u);

  // One vertex of demand: 32,400 shrinks to 21,600, then to 14,400, and stays.
  pool().addDemand(e, 1, 1, 1);
  // Each round needs two updates: the first brings the timer to at least 10,000 ms and the second
  // shrinks. The third round finds the minimum of 14,400 and keeps it.
  for (const u32 expected : {21600u, 14400u, 14400u}) {
    pool().update(10000.0f);
    pool().update(10000.0f);
    EXPECT_EQ(entry.vertexCapacity, expected);
  }
  EXPECT_EQ(entry.indexCapacity, 1800u);
  // Demand past the storage grows it in the next update.
  pool().addDemand(e, 3000, 4, 6);
  pool().update(16.0f);
  EXPECT_EQ(entry.vertexCapacity, 369055u);
  EXPECT_EQ(pool().getLastResizeKind(), 2);
}

// Three different masks give three neighbouring entries. Erasing the middle one slides the last
// from base + 2 to base + 1, so each place that holds the number has to follow: the system's
// entry, its pending entry and the pool's open batch.
TEST(DynamicBufferPool, ReleasingTheMiddleOfThreeEntriesMovesTheLastDownInTheRenderDataToo) {
  SPoolRig rig;
  SSystem first(rig.a, kPosTex, 2, 0);
  SSystem middle(rig.a, kPosTexColor, 2, 0);
  SSystem last(rig.a, kWithNormal, 2, 0);
  const s32 base = first.entry();
  ASSERT_EQ(middle.entry(), base + 1);
  ASSERT_EQ(last.entry(), base + 2);
  // The last entry's batch is open when the middle one goes.
  for (int i = 0; i < 2; ++i) pool().countRegistration(last.entry(), 0);
  write(last.entry(), 5, 6);
  s32 pending = -1;
  bool flush = false;
  pool().submit(last.entry(), 0, rig.a, pending, flush, true);
  ASSERT_EQ(pool().getPendingEntry(), base + 2);
  // Set by hand because no render step has run here to fill it in, so that its renumbering can be
  // checked too.
  last.d.system->pendingEntry = base + 2;

  CParticleSystemManager::getInstance().releaseCapacity(middle.d.system);
  EXPECT_EQ(middle.entry(), -1);
  EXPECT_EQ(first.entry(), base);
  EXPECT_EQ(last.entry(), base + 1);
  EXPECT_EQ(last.d.system->pendingEntry, base + 1);
  EXPECT_EQ(pool().getPendingEntry(), base + 1);
  // The format and the submit count show that the entry itself moved with its contents, not just
  // its number.
  EXPECT_TRUE(pool().isEntryCompatible(kWithNormal, last.entry()));
  EXPECT_EQ(pool().getEntry(last.entry())->submittedCount, 1u);
  // Releasing the open batch's entry closes the batch with it.
  CParticleSystemManager::getInstance().releaseCapacity(last.d.system);
  EXPECT_EQ(pool().getPendingEntry(), -1);
  EXPECT_EQ(pool().getPendingMaterial(), nullptr);
}

// A system taken off the manager's list (as its owner does before deleting
// it) while an entry before its own goes still gives back its own entry.
TEST(DynamicBufferPool, ASystemTakenOffTheListGivesItsEntryBackBeforeOthersAreRenumbered) {
  SPoolRig rig;
  const u32 before = pool().getEntryCount();
  auto first = std::make_unique<SSystem>(rig.a, kPosTex, 2, 0);
  SSystem kept(rig.a, kPosTexColor, 2, 0);
  auto leaving = std::make_unique<SSystem>(rig.a, kWithNormal, 2, 0);
  ASSERT_EQ(pool().getEntryCount(), before + 3);
  // The entry is given back at removal, not at deletion. A system off the list is not reached by
  // renumbering, so a number it kept would be stale once `first` goes and the later entries move
  // down.
  CParticleSystemManager::getInstance().removeParticleSystem(leaving->d.system);
  EXPECT_EQ(leaving->entry(), -1);
  EXPECT_EQ(pool().getEntryCount(), before + 2);
  first.reset();
  // Deleting the removed system must not release a second time: its entry is already -1, and the
  // count falls only by the entry of `first`.
  leaving.reset();
  EXPECT_EQ(pool().getEntryCount(), before + 1);
  EXPECT_TRUE(pool().isEntryCompatible(kPosTexColor, kept.entry()));
  EXPECT_EQ(pool().getEntryUsers(kept.entry()), 1u);
}

TEST(DynamicBufferPool, ContractViolationsAreRefusedWithAnErrorLineAndChangeNothing) {
  orvane::test::LogCapture log;
  SPoolRig rig;
  SSystem system(rig.a, kPosTexColor, 10, 0);
  const s32 e = system.entry();
  const u32 entries = pool().getEntryCount();
  struct SCase {
    const char* name;
    void (*run)(s32 e, const video::CMaterialPtr& m);
  };
  // The lambdas capture nothing so that they convert to plain function pointers; entry and
  // material come in as arguments. In the last case 0x7FFFFFFF * 4 vertices already exceed 32 bits
  // before the stride is applied, and a wrapped product would look like a small demand.
  const SCase cases[] = {
      {"a submit without registration",
       [](s32 e, const video::CMaterialPtr& m) {
         s32 pending = -1;
         bool flush = false;
         pool().submit(e, 0, m, pending, flush, true);
       }},
      {"a batch that does not exist", [](s32 e, const video::CMaterialPtr&) { pool().drawPending(e, 0); }},
      {"finishing without registration", [](s32 e, const video::CMaterialPtr&) { pool().finishSystem(e, 0); }},
      {"sub index 1", [](s32 e, const video::CMaterialPtr&) { pool().countRegistration(e, 1); }},
      {"an entry out of range", [](s32, const video::CMaterialPtr&) { pool().release(99); }},
      {"a negative entry", [](s32, const video::CMaterialPtr&) { pool().countRegistration(-1, 0); }},
      {"particles of no vertices", [](s32 e, const video::CMaterialPtr&) { pool().addDemand(e, 10, 0, 6); }},
      {"particles past a segment", [](s32 e, const video::CMaterialPtr&) { pool().addDemand(e, 1, 65537, 6); }},
      {"a demand past 32 bits of bytes",
       [](s32 e, const video::CMaterialPtr&) { pool().addDemand(e, 0x7FFFFFFFu, 4, 6); }},
  };
  for (const SCase& c : cases) {
    log.clear();
    c.run(e, rig.a);
    EXPECT_EQ(errorLines(log), 1)
        << c.name;
    // The counters are read after each call because a half-applied refusal would upset later
    // frames: a stray registration, for instance, would make the entry wait for a submit that does
    // not come.
    const SDynamicBufferEntry& entry = *pool().getEntry(e);
    EXPECT_EQ(entry.registeredCount, 0u) << c.name;
    EXPECT_EQ(entry.submittedCount, 0u) << c.name;
    EXPECT_EQ(entry.vertexDemand, 0u) << c.name;
    EXPECT_EQ(entry.drawnBatchCount, 0u) << c.name;
    EXPECT_EQ(pool().getEntryCount(), entries) << c.name;
  }
  // More submits than registrations: the second is refused.
  pool().countRegistration(e, 0);
  s32 pending = -1;
  bool flush = false;
  pool().submit(e, 0, rig.a, pending, flush, false);
  log.clear();
  pool().submit(e, 0, rig.a, pending, flush, false);
  EXPECT_EQ(pool().getEntry(e)->submittedCount, 1u);
  EXPECT_EQ(errorLines(log), 1);
  pool().finishSystem(e, 0);
  EXPECT_TRUE(rig.recorder().Draws.empty());
}

// 16,000,000 * 4 * 24 is 1,536,000,000 bytes, which still fits in 32 bits, so the demand is
// accepted and it is update() that limits the storage.
TEST(DynamicBufferPool, StorageIsCappedWhereAFormatsDemandPassesItAndThatIsSaidOnce) {
  orvane::test::LogCapture log;
  SPoolRig rig;
  SSystem system(rig.a, kPosTexColor, 10, 0);
  const s32 e = system.entry();
  // 16,000,000 particles of 4 vertices: 1.5 GB of vertices, more than fits.
  pool().addDemand(e, 16000000, 4, 6);
  pool().update(16.0f);
  // The demand stands until the frame is finished, so the second update meets the same shortage
  // and must stay silent about it.
  pool().update(16.0f);
  const SDynamicBufferEntry& entry = *pool().getEntry(e);
  EXPECT_EQ(entry.vertexCapacity, CDynamicBufferPool::kMaximumVertexBytes);
  EXPECT_EQ(entry.indexCapacity, CDynamicBufferPool::kMaximumIndexBytes);
  // A full segment at this stride is 1,572,864 bytes, so the vertex cap lies above 42 full
  // segments and the 43rd takes what is left.
  EXPECT_EQ(pool().getDynamicBuffer(e)->segmentCount(), 43u);
  EXPECT_EQ(log->countContaining("the rest are not drawn", ELL_ERROR), 1);
}

// Systems made, updated and released on a worker and on the main thread
// while the main thread draws batched systems: the worker's formats make and
// erase entries, which renumbers the entries the main thread's systems hold.
// Meant to be run under ThreadSanitizer too.
TEST(DynamicBufferPoolThreads, SystemsComeAndGoOnAWorkerWhileTheMainThreadDraws) {
  SPoolRig rig;
  const u32 entriesBefore = pool().getEntryCount();
  std::vector<std::unique_ptr<SSystem>> drawn;
  // All four systems share a format and so one entry, and their materials alternate b, a, b, a. No
  // two neighbours can be joined, which makes four batches a frame.
  for (u32 i = 0; i < 4; ++i) drawn.push_back(std::make_unique<SSystem>(i % 2 ? rig.a : rig.b, kPosTexColor, 8, 8));
  std::vector<collada::ps::CRenderDataStep*> steps;
  for (const auto& system : drawn) steps.push_back(system->d.system);
  // A system of its own format that emits and lives a while, then goes.
  const auto cycle = [&](u32 mask, int frames) {
    CParticleSystemDriver d;
    d.param<video::CMaterialPtr>(91) = rig.a;
    d.param<s32>(3) = 0;
    d.param<u32>(96) = mask;
    d.param<f32>(8) = 200.0f;
    d.param<u32>(14) = 16;
    d.param<f32>(76) = 1.0f;
    d.system->reset();
    for (int f = 0; f < frames; ++f) d.system->update(0.016f);
    return d.system->particles.size();
  };
  std::atomic<bool> done{false};
  std::atomic<size_t> workerParticles{0};
  std::thread worker([&] {
    for (int i = 0; i < 40; ++i) workerParticles += cycle(i % 2 ? kPosTex : kWithNormal, 3);
    // Set after the last cycle, so the main thread keeps drawing for as long as entries are still
    // being made and erased on the worker.
    done = true;
  });
  u32 frames = 0;
  bool allBaked = true;
  // At least 10 frames are drawn even if the worker finishes first.
  while (!done || frames < 10) {
    // The draw stands on the left of && so that it still runs after a failed frame; the other way
    // round, later frames would be skipped and the draw count below would not match.
    allBaked = collada::ps::test::drawParticleFrame(steps) && allBaked;
    // A format the worker does not use, so the main thread makes and erases entries of its own
    // between draws.
    if (frames % 4 == 0) cycle(kWithNormal | (1u << video::EVA_CUSTOM), 2);
    ++frames;
  }
  worker.join();
  EXPECT_TRUE(allBaked);
  EXPECT_GT(workerParticles.load(), 0u);
  // Two materials in alternating systems: four draws a frame.
  EXPECT_EQ(rig.recorder().Draws.size(), 4u * frames);
  // The one entry left over is the one the drawn systems share; those made by the cycles on both
  // threads are gone. Its format is checked as well, since a missed renumbering could leave the
  // systems pointing at another entry.
  EXPECT_EQ(pool().getEntryCount(), entriesBefore + 1);
  EXPECT_TRUE(pool().isEntryCompatible(kPosTexColor, drawn[0]->entry()));
}

}  // namespace
}  // namespace orvane::scene::test
