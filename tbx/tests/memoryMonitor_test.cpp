// The memory monitor: statistics of tags and tag names, the threads' root
// tags, the per-frame counters, recorded call stacks, the client's tag report
// and event list, and the bounds on the event list and the tag stacks.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "debuggerClient.h"
#include "packetBody.h"
#include "recordingLogOutput.h"
#include "platform/symbols.h"
#include "tbx/app/app.h"
#include "tbx/debug/console.h"
#include "tbx/debugger/memoryMonitor.h"
#include "tbx/debugger/profiler.h"
#include "tbx/io/perfCounters.h"

namespace memory_monitor_test {

using tbx::debugger::MemoryAllocation;
using tbx::debugger::MemoryCallStackSource;
using tbx::debugger::MemoryMonitor;
using tbx::debugger::MemoryStats;
using tbx::debugger::PacketReader;

// Tests push this one pointer and not fresh literals, because a tag's children are keyed by the
// name's address and not by its text.
const char* const kRender = "Render";

// Most tests pass made-up addresses, which serve only as keys. The leak scan reads the memory of
// the blocks, so its tests must pass addresses of real memory that is at least `size` bytes long.
MemoryAllocation Allocation(uint64_t address, uint32_t size, uint32_t heap = 0) {
  MemoryAllocation allocation;
  allocation.address = address;
  allocation.size = size;
  allocation.source = "render.cpp";
  allocation.line = 42;
  allocation.heap = heap;
  return allocation;
}

// `size` and `peak` are both in bytes: the peak is the largest size reached, not the largest
// number of blocks.
void ExpectStats(const MemoryStats& stats, uint32_t count, uint32_t size, uint32_t peak, const char* what) {
  EXPECT_EQ(stats.count, count) << what;
  EXPECT_EQ(stats.size, size) << what;
  EXPECT_EQ(stats.peak, peak) << what;
}

// Goes from the tag id to the tag and from its `nameIndex` to the name. Several tags can lead to
// the same name.
std::string NameOf(MemoryMonitor& monitor, uint32_t tagId) {
  return monitor.GetTagNames()[monitor.GetTags()[tagId].nameIndex].text.c_str();
}

// A stand-in for the process's call stacks: three frames, the outermost
// named "WorkerEntry"; sent stacks are kept.
struct FakeStacks {
  // Frames run from the innermost, 11, to the outermost, 13. No more than `max` entries are
  // written, and the return value is the number written.
  static uint32_t Capture(uint32_t* frames, uint32_t max) {
    const uint32_t mine[] = {11, 12, 13};
    const uint32_t count = std::min<uint32_t>(3, max);
    std::copy(mine, mine + count, frames);
    return count;
  }
  static bool FunctionName(uint32_t frame, char* name, size_t size) {
    // Only the outermost frame has a name. It names the root tag of a later thread, while 11 and
    // 12 appear as "<unknown>" in the call tree.
    if (frame != 13) return false;
    std::snprintf(name, size, "%s", "WorkerEntry");
    return true;
  }
  static void Send(const char* a, const char* b, const uint32_t* frames, uint32_t count) {
    // Assigning starts afresh, so only the last stack is kept, as the two strings and then the
    // frames with a comma after each: "MEMORYMO||11,12,13,".
    Sent() = std::string(a) + "|" + b + "|";
    for (uint32_t i = 0; i < count; ++i) Sent() += std::to_string(frames[i]) + ",";
  }
  static std::string& Sent() {
    static std::string sent;
    return sent;
  }
};

// The call stack source is static, shared by all monitors of the process, so it is installed for a
// scope and replaced by an empty one at the end. Tests declare the scope before the monitor, so
// the source is there when the monitor is built and outlives it. A copy would remove the source
// too early, hence no copying.
class CallStackSourceScope {
 public:
  CallStackSourceScope() {
    MemoryCallStackSource source;
    source.capture = FakeStacks::Capture;
    source.functionName = FakeStacks::FunctionName;
    source.send = FakeStacks::Send;
    MemoryMonitor::SetCallStackSource(source);
    FakeStacks::Sent().clear();
  }
  ~CallStackSourceScope() { MemoryMonitor::SetCallStackSource({}); }
  CallStackSourceScope(const CallStackSourceScope&) = delete;
  CallStackSourceScope& operator=(const CallStackSourceScope&) = delete;
};

// A monitor registered as "MEMORYMO" with a connected client.
class ConnectedMonitor {
 public:
  ConnectedMonitor() {
    mMonitor = std::make_unique<MemoryMonitor>();
    tbx::debugger::Debugger::GetInstance()->RegisterModule(mMonitor.get());
    mClient = std::make_unique<tbx_test::DebuggerClient>();
    mSockets->CompleteHandshake();
  }
  // Takes things down from the outside in: the connection is closed, then the client goes, and the
  // monitor last, so the client never outlives the module it talks to.
  ~ConnectedMonitor() {
    mSockets->Disconnect();
    mClient.reset();
    mMonitor.reset();
  }
  ConnectedMonitor(const ConnectedMonitor&) = delete;
  ConnectedMonitor& operator=(const ConnectedMonitor&) = delete;

  MemoryMonitor& Monitor() { return *mMonitor; }
  // Keeps only the answers of "MEMORYMO", since other modules may send on the same connection. An
  // empty result means that the monitor did not answer.
  std::vector<tbx_test::Frame> Request(uint32_t type, const std::vector<uint8_t>& body = {}) {
    std::vector<tbx_test::Frame> frames;
    for (tbx_test::Frame& frame : tbx_test::Exchange(*mClient, {tbx_test::MakeFrame("MEMORYMO", type, body)}))
      if (frame.module == "MEMORYMO") frames.push_back(frame);
    return frames;
  }

 private:
  tbx_test::DebuggerSockets mSockets;
  std::unique_ptr<MemoryMonitor> mMonitor;
  std::unique_ptr<tbx_test::DebuggerClient> mClient;
};

// Passes itself as the template argument so that U32, Str and the others return this class, and
// Stats can stand anywhere in a chain of calls.
class Body : public tbx_test::PacketBody<Body> {
 public:
  Body& Stats(uint32_t count, uint32_t size, uint32_t peak) { return U32(count).U32(size).U32(peak); }
};

TEST(MemoryMonitor, AnAllocationCountsInItsTagAndNameAndItsReleaseKeepsThePeak) {
  MemoryMonitor monitor;
  monitor.PushTag(kRender);
  const uint32_t tag = monitor.GetTagStack().back();
  ASSERT_EQ(NameOf(monitor, tag), "Render");
  const uint32_t name = monitor.GetTags()[tag].nameIndex;
  monitor.OnAlloc(Allocation(0x1000, 64));
  // Dropped because the address is still live in heap 0: the size stays 64 and does not become 999
  // or 1063. The report for heap 7 is dropped too, as that heap was never registered.
  monitor.OnAlloc(Allocation(0x1000, 999));  // a live block reported again
  monitor.OnAlloc(Allocation(0x2000, 64, 7));  // no such heap
  ExpectStats(monitor.GetTags()[tag].heaps[0], 1, 64, 64, "tag");
  ExpectStats(monitor.GetTagNames()[name].heaps[0], 1, 64, 64, "name");
  const tbx::debugger::MemoryBlock& block = monitor.GetHeaps()[0].blocks.at(0x1000);
  EXPECT_EQ(block.tagId, tag);
  EXPECT_EQ(block.size, 64u);
  EXPECT_STREQ(block.source, "render.cpp");
  EXPECT_EQ(block.line, 42u);
  // A new block starts with mark 1, before any leak scan has counted its references.
  EXPECT_EQ(block.mark, 1u);
  EXPECT_EQ(block.callStackHash, 0u);
  EXPECT_EQ(monitor.HeapTotal(0), 64u);

  monitor.OnFree(0x3000, 0);  // not live
  // A release must match both address and heap. Address 0x1000 is live in heap 0 only, so naming
  // heap 1 changes nothing.
  monitor.OnFree(0x1000, 1);  // another heap
  ExpectStats(monitor.GetTags()[tag].heaps[0], 1, 64, 64, "tag after foreign releases");
  monitor.OnFree(0x1000, 0);
  // Count and size go back to 0 while the peak stays at 64.
  ExpectStats(monitor.GetTags()[tag].heaps[0], 0, 0, 64, "tag after release");
  ExpectStats(monitor.GetTagNames()[name].heaps[0], 0, 0, 64, "name after release");
  EXPECT_TRUE(monitor.GetHeaps()[0].blocks.empty());
  EXPECT_EQ(monitor.HeapTotal(0), 0u);
}

TEST(MemoryMonitor, TwoThreadsPushingOneNamePointerGetTwoTagsSharingTheName) {
  MemoryMonitor monitor;
  monitor.PushTag(kRender);
  const uint32_t mine = monitor.GetTagStack().back();
  const uint32_t myRoot = monitor.GetTagStack().front();
  uint32_t theirs = 0;
  uint32_t theirRoot = 0;
  // GetTagStack gives the calling thread's own stack, so the ids have to be read inside the
  // thread. They are used only after the join.
  std::thread other([&] {
    monitor.PushTag(kRender);
    theirs = monitor.GetTagStack().back();
    theirRoot = monitor.GetTagStack().front();
  });
  other.join();
  EXPECT_NE(mine, theirs);
  EXPECT_NE(myRoot, theirRoot);
  EXPECT_EQ(monitor.GetTags()[mine].nameIndex, monitor.GetTags()[theirs].nameIndex);
  // Each root has its own child under the same key: the pointer is shared, but the tags belong to
  // different threads.
  EXPECT_EQ(monitor.GetTags()[myRoot].children.at(kRender), mine);
  EXPECT_EQ(monitor.GetTags()[theirRoot].children.at(kRender), theirs);
  // The same text through another pointer is another child of the same name.
  const std::string copy = kRender;
  monitor.PushTag(copy.c_str());
  // A new pointer makes a new tag, here below the still open "Render" tag. Names are matched by
  // their text, so the tag still shares the one name entry.
  const uint32_t third = monitor.GetTagStack().back();
  EXPECT_NE(third, mine);
  EXPECT_EQ(monitor.GetTags()[third].nameIndex, monitor.GetTags()[mine].nameIndex);
  size_t renderNames = 0;
  for (const auto& name : monitor.GetTagNames()) renderNames += name.text == "Render" ? 1 : 0;
  EXPECT_EQ(renderNames, 1u);
}

TEST(MemoryMonitor, RootTagsAreDefaultForTheFirstThreadAndTheEntryFunctionForLaterOnes) {
  CallStackSourceScope stacks;
  MemoryMonitor monitor;
  EXPECT_EQ(NameOf(monitor, monitor.GetTagStack().front()), "<default>");
  std::string later;
  // The later thread gets its root tag when it first asks for its stack. The fake source names the
  // outermost frame "WorkerEntry", and the monitor puts that in angle brackets.
  std::thread other([&] { later = NameOf(monitor, monitor.GetTagStack().front()); });
  other.join();
  EXPECT_EQ(later, "<WorkerEntry>");
}

TEST(MemoryMonitor, PoppingARootTagIsIgnored) {
  MemoryMonitor monitor;
  const uint32_t root = monitor.GetTagStack().front();
  monitor.PushTag(kRender);
  // One push and three pops: the first pop removes "Render", the other two meet the root and leave
  // it in place.
  monitor.PopTag();
  monitor.PopTag();
  monitor.PopTag();
  ASSERT_EQ(monitor.GetTagStack().size(), 1u);
  EXPECT_EQ(monitor.GetTagStack().front(), root);
  // Allocations need a tag to count in. This one lands in the root, so the stack is still usable
  // after the surplus pops.
  monitor.OnAlloc(Allocation(0x10, 8));
  ExpectStats(monitor.GetTags()[root].heaps[0], 1, 8, 8, "root");
}

int32_t Counter(const char* name) {
  // No expected counter is negative, so a failed lookup also fails the caller's comparison instead
  // of passing as some earlier value.
  int32_t value = -1;
  EXPECT_TRUE(tbx::GetPerfCounters()->GetLatest(name, value)) << name;
  return value;
}

TEST(MemoryMonitor, UpdatePublishesTheFrameCountersAndEachHeapsTotal) {
  MemoryMonitor monitor;
  const uint32_t textures = monitor.RegisterHeap("Textures");
  ASSERT_EQ(textures, 1u);
  monitor.OnAlloc(Allocation(0x100, 100));
  monitor.OnAlloc(Allocation(0x200, 50));
  // Address 0x100 is live in both heaps at once; these are two separate blocks. The release below
  // names heap 0 and leaves the one in "Textures".
  monitor.OnAlloc(Allocation(0x100, 30, textures));
  monitor.OnFree(0x100, 0);
  monitor.Update();
  struct Expected {
    const char* name;
    int32_t value;
  };
  // The frame made 3 allocations of 100 + 50 + 30 = 180 bytes and one release of 100, so the net
  // is 2 blocks and 80 bytes. By heap, 50 bytes remain in SYSTEM and 30 in Textures.
  const Expected first[] = {{"AllocCount.SAlloc", 3}, {"AllocCount.Dealloc", 1}, {"AllocCount.Net", 2},
                            {"AllocSize.SAlloc", 180}, {"AllocSize.Dealloc", 100}, {"AllocSize.Net", 80},
                            {"Alloc.SYSTEM", 50},      {"Alloc.Textures", 30}};
  for (const Expected& e : first) EXPECT_EQ(Counter(e.name), e.value) << e.name;
  monitor.Update();  // a frame without reports
  // The frame counters start again from 0 after each Update, while the heap totals describe what
  // is still live and stay.
  const Expected second[] = {{"AllocCount.SAlloc", 0}, {"AllocCount.Dealloc", 0}, {"AllocCount.Net", 0},
                             {"AllocSize.SAlloc", 0},  {"AllocSize.Dealloc", 0},  {"AllocSize.Net", 0},
                             {"Alloc.SYSTEM", 50},     {"Alloc.Textures", 30}};
  for (const Expected& e : second) EXPECT_EQ(Counter(e.name), e.value) << e.name;
}

TEST(MemoryMonitor, TheEnvironmentSwitchRecordsCallStacks) {
  CallStackSourceScope stacks;
  struct Case {
    const char* value;  // null: unset
    bool records;
  };
  // Only the exact text "true" turns recording on; other spellings, "1" and an unset variable
  // leave it off.
  const Case cases[] = {{"true", true}, {"TRUE", false}, {"1", false}, {nullptr, false}};
  const char* saved = std::getenv("RECORD_MEMORY_CALLSTACK");
  // Copied at once, because setenv may invalidate the pointer getenv returned. After the loop
  // `saved` is used only to tell whether the variable was set.
  const std::string savedValue = saved ? saved : "";
  for (const Case& c : cases) {
    if (c.value)
      setenv("RECORD_MEMORY_CALLSTACK", c.value, 1);
    else
      unsetenv("RECORD_MEMORY_CALLSTACK");
    // Built anew for each case and only after the variable is set, since the switch already holds
    // when the constructor returns.
    MemoryMonitor monitor;
    EXPECT_EQ(monitor.IsRecordingCallStacks(), c.records) << (c.value ? c.value : "unset");
    monitor.OnAlloc(Allocation(0x40, 16));
    // The block keeps only a hash; FindCallStack leads from it to the frames. A hash of 0 means
    // that no stack was recorded.
    const uint32_t hash = monitor.GetHeaps()[0].blocks.at(0x40).callStackHash;
    if (c.records) {
      ASSERT_NE(hash, 0u);
      const auto* frames = monitor.FindCallStack(hash);
      ASSERT_NE(frames, nullptr);
      EXPECT_EQ(std::vector<uint32_t>(frames->begin(), frames->end()), (std::vector<uint32_t>{11, 12, 13}));
      // The client's request 5 sends it through the COMMON module.
      PacketReader request(&hash, 4);
      monitor.OnPacket(MemoryMonitor::kRequestCallStack, request);
      EXPECT_EQ(FakeStacks::Sent(), "MEMORYMO||11,12,13,");
    } else {
      EXPECT_EQ(hash, 0u);
    }
  }
  if (saved)
    setenv("RECORD_MEMORY_CALLSTACK", savedValue.c_str(), 1);
  else
    unsetenv("RECORD_MEMORY_CALLSTACK");
}

TEST(MemoryMonitor, StoppingEventsAfterOneFrameSendsTheTagReportAndOneFrameMarker) {
  ConnectedMonitor connected;
  EXPECT_TRUE(connected.Request(MemoryMonitor::kRequestStartEvents).empty());
  EXPECT_TRUE(connected.Monitor().IsRecordingEvents());
  // Ends one frame while events are being recorded, which adds one marker to the event list.
  connected.Monitor().Update();
  // Stopping sends two packets, first the tag report and then the events, so that the client has
  // the tags before the events that refer to them.
  const std::vector<tbx_test::Frame> frames = connected.Request(MemoryMonitor::kRequestStopEvents);
  EXPECT_FALSE(connected.Monitor().IsRecordingEvents());
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].type, MemoryMonitor::kPacketTagReport);
  // One heap with no names and no tags: nothing has been pushed or allocated yet, so not even a
  // root tag exists.
  EXPECT_EQ(frames[0].body, Body().U32(1).Str("SYSTEM").U32(0).U32(0).U32(0).Bytes());
  EXPECT_EQ(frames[1].type, MemoryMonitor::kPacketEvents);
  const Body marker = Body().U32(1).Bool(true).U32(0).U32(0).U32(0).U32(0).Str("").U32(0).U64(0).U32(0);
  EXPECT_EQ(frames[1].body, marker.Bytes());
  // Sending the events empties the list.
  EXPECT_TRUE(connected.Monitor().GetEvents().empty());
}

TEST(MemoryMonitor, TheTagReportListsEachHeapsNamesAndTagTree) {
  ConnectedMonitor connected;
  MemoryMonitor& monitor = connected.Monitor();
  monitor.RegisterHeap("Textures");
  monitor.PushTag(kRender);
  monitor.OnAlloc(Allocation(0x100, 64));
  // Heap 1 is "Textures". The address may repeat because each heap keeps its own blocks.
  monitor.OnAlloc(Allocation(0x100, 8, 1));
  monitor.PopTag();
  const std::vector<tbx_test::Frame> frames = connected.Request(MemoryMonitor::kRequestTagReport);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, MemoryMonitor::kPacketTagReport);
  Body expected;
  expected.U32(2);
  expected.Str("SYSTEM").U32(0);
  expected.U32(2).Str("<default>").Stats(0, 0, 0).Str("Render").Stats(1, 64, 64);
  // Two tags, each given as name index, statistics, child count and child ids. Tag 0 has name 0,
  // no bytes of its own and one child, tag 1. Tag 1 has name 1, one block of 64 bytes and no
  // children. A parent's numbers do not include its children's.
  expected.U32(2).U32(0).Stats(0, 0, 0).U32(1).U32(1).U32(1).Stats(1, 64, 64).U32(0);
  expected.Str("Textures").U32(0);
  // Names and tags are the same for each heap, but the statistics are the heap's own: 8 bytes here
  // against 64 in SYSTEM.
  expected.U32(2).Str("<default>").Stats(0, 0, 0).Str("Render").Stats(1, 8, 8);
  expected.U32(2).U32(0).Stats(0, 0, 0).U32(1).U32(1).U32(1).Stats(1, 8, 8).U32(0);
  EXPECT_EQ(frames[0].body, expected.Bytes());
}

TEST(MemoryMonitor, RequestsAreReadOnlyFromCompleteBodies) {
  CallStackSourceScope stacks;
  ConnectedMonitor connected;
  tbx::debugger::Profiler& profiler = tbx::debugger::Profiler::GetInstance();
  // The profiler is a single shared instance, so its mode is saved here and put back at the end
  // for the tests that follow.
  const uint32_t savedMode = profiler.GetHeapCheckMode();
  struct Case {
    const char* what;
    uint32_t type;
    std::vector<uint8_t> body;
    uint32_t heapCheckMode;  // after the request
    size_t answers = 0;
  };
  // The cases build on each other: the first sets mode 2, the short body must leave it at 2, and
  // only the third sets it to 0. A snapshot is answered even from an empty body, the other
  // requests not at all.
  const Case cases[] = {
      {"heap check mode 2", MemoryMonitor::kRequestHeapCheck, Body().U32(2).Bytes(), 2},
      {"heap check without its word", MemoryMonitor::kRequestHeapCheck, {1, 0}, 2},
      {"heap check mode 0", MemoryMonitor::kRequestHeapCheck, Body().U32(0).Bytes(), 0},
      {"call stack without its hash", MemoryMonitor::kRequestCallStack, {1, 2, 3}, 0},
      {"call stack of an unknown hash", MemoryMonitor::kRequestCallStack, Body().U32(0x1234).Bytes(), 0},
      {"snapshot", MemoryMonitor::kRequestSnapshot, Body().U32(1).U32(0).U32(0).Bytes(), 0, 1},
      {"snapshot from an empty body", MemoryMonitor::kRequestSnapshot, {}, 0, 1},
      {"unknown request", 9, Body().U32(1).Bytes(), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(connected.Request(c.type, c.body).size(), c.answers) << c.what;
    EXPECT_EQ(profiler.GetHeapCheckMode(), c.heapCheckMode) << c.what;
    EXPECT_TRUE(FakeStacks::Sent().empty()) << c.what;
  }
  profiler.SetHeapCheckMode(savedMode);
}

TEST(MemoryMonitor, ReportsFromManyThreadsKeepTheStatisticsExact) {
  MemoryMonitor monitor;
  constexpr int kThreads = 4;
  constexpr uint64_t kBlocksEach = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&monitor, t] {
      monitor.PushTag(kRender);
      // Gives each thread a range of its own, from 0x100000000 for thread 0. The last block starts
      // 16 * 1999 = 31984 bytes into the range, so no address is reported twice and dropped as
      // live.
      const uint64_t first = (static_cast<uint64_t>(t) + 1) << 32;
      for (uint64_t i = 0; i < kBlocksEach; ++i) monitor.OnAlloc(Allocation(first + 16 * i, 8));
      for (uint64_t i = 0; i < kBlocksEach; i += 2) monitor.OnFree(first + 16 * i, 0);
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Each thread releases every second block and keeps 1000 of 8 bytes: 4000 blocks and 32000 bytes
  // in all.
  EXPECT_EQ(monitor.HeapTotal(0), kThreads * kBlocksEach / 2 * 8);
  EXPECT_EQ(monitor.GetHeaps()[0].blocks.size(), kThreads * kBlocksEach / 2);
  // The name's peak depends on how the threads met; count and size do not.
  for (const auto& name : monitor.GetTagNames()) {
    // The threads have separate tags but share this one name, so it holds the sum of all four.
    if (name.text != "Render") continue;
    EXPECT_EQ(name.heaps[0].count, kThreads * kBlocksEach / 2);
    EXPECT_EQ(name.heaps[0].size, kThreads * kBlocksEach / 2 * 8);
  }
}

TEST(MemoryMonitor, TheEventListStopsAtItsLimitWithOneLogLine) {
  MemoryMonitor monitor;
  monitor.SetEventLimit(3);
  PacketReader none(nullptr, 0);
  // Called directly and without a client: recording events needs no connection.
  monitor.OnPacket(MemoryMonitor::kRequestStartEvents, none);
  tbx_test::LogCapture log;
  // Blocks at 16, 32, 48, 64 and 80. The first three fill the list; the last two and the release
  // below are left out, with one log line for all three.
  for (uint64_t i = 1; i <= 5; ++i) monitor.OnAlloc(Allocation(i * 16, 16));
  monitor.OnFree(16, 0);
  ASSERT_EQ(monitor.GetEvents().size(), 3u);
  EXPECT_TRUE(monitor.GetEvents()[2].allocation);
  EXPECT_EQ(monitor.GetEvents()[2].address, 48u);
  size_t lines = 0;
  for (const auto& record : log.Output().Records()) lines += record.text.find("dropped") != std::string::npos;
  EXPECT_EQ(lines, 1u);
  // Statistics go on without the events.
  EXPECT_EQ(monitor.HeapTotal(0), 64u);
  // Empties the list even without a client, which makes room again. Recording is still on, so the
  // next release is kept.
  monitor.SendEvents();
  EXPECT_TRUE(monitor.GetEvents().empty());
  monitor.OnFree(32, 0);
  ASSERT_EQ(monitor.GetEvents().size(), 1u);
  EXPECT_FALSE(monitor.GetEvents()[0].allocation);
}

// ---------------------------------------------------------------------------
// Snapshots, the call tree and the leak scan

const char* const kSourceA = "a.cpp";
const char* const kSourceB = "b.cpp";

MemoryAllocation From(uint64_t address, uint32_t size, const char* source, uint32_t line, uint32_t heap = 0) {
  MemoryAllocation allocation = Allocation(address, size, heap);
  allocation.source = source;
  allocation.line = line;
  return allocation;
}

TEST(MemorySnapshot, HeapsTagsBlocksInAddressOrderAndAnEmptyCallStackSection) {
  ConnectedMonitor connected;
  MemoryMonitor& monitor = connected.Monitor();
  monitor.RegisterHeap("SECOND");
  // Handles count up in the order of the reports and across heaps, while the snapshot lists blocks
  // by address: 0x1000, 0x1800, 0x2000, which are handles 2, 3, 1.
  monitor.OnAlloc(From(0x2000, 32, kSourceA, 1));     // handle 1
  monitor.OnAlloc(From(0x1000, 16, kSourceB, 2));     // handle 2
  monitor.OnAlloc(From(0x1800, 8, nullptr, 3));       // handle 3
  monitor.OnAlloc(From(0x5000, 64, kSourceA, 4, 1));  // handle 4
  monitor.ResetTime();  // every block is older than the start time now
  // The first word asks for the blocks themselves; with 0 in its place, as in the second request
  // below, each heap ends in false instead of a block list.
  const auto frames = connected.Request(MemoryMonitor::kRequestSnapshot, Body().U32(1).U32(0).U32(0).Bytes());
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, MemoryMonitor::kPacketSnapshot);
  // Writes one block as the snapshot carries it. `source` is an index into the list of source
  // names that follows the heap's blocks. The 64-bit field is 0 for a block older than the start
  // time.
  auto block = [](Body& b, uint32_t handle, uint32_t size, uint32_t source, uint32_t line) {
    b.U32(handle).U32(0).U32(size).U32(source).U32(line).U32(1).U64(0).U32(0);
  };
  Body expected;
  // Three sections: the two heaps and the call stacks.
  expected.Str("Unnamed").U32(3);
  expected.Str("SYSTEM").U32(0).U32(1).Str("<default>").Stats(3, 56, 56);
  expected.U32(1).U32(0).Stats(3, 56, 56).U32(0);
  expected.Bool(true).U32(3);
  block(expected, 2, 16, 0, 2);
  block(expected, 3, 8, 1, 3);
  block(expected, 1, 32, 2, 1);
  // Sources are numbered by first use in address order: "b.cpp" is 0, the null source is 1 and
  // sent as an empty name, "a.cpp" is 2. Each heap numbers anew, so "a.cpp" is 0 in SECOND.
  expected.U32(3).Str("b.cpp").Str("").Str("a.cpp");
  expected.Str("SECOND").U32(0).U32(1).Str("<default>").Stats(1, 64, 64);
  expected.U32(1).U32(0).Stats(1, 64, 64).U32(0);
  expected.Bool(true).U32(1);
  block(expected, 4, 64, 0, 4);
  expected.U32(1).Str("a.cpp");
  expected.Str("CallStack").U32(0).U32(0).U32(0).Bool(false).U32(0);
  EXPECT_EQ(frames[0].body, expected.Bytes());

  // Without blocks: false after each heap's tags.
  const auto bare = connected.Request(MemoryMonitor::kRequestSnapshot, Body().U32(0).U32(0).U32(0).Bytes());
  ASSERT_EQ(bare.size(), 1u);
  Body without;
  without.Str("Unnamed").U32(3);
  without.Str("SYSTEM").U32(0).U32(1).Str("<default>").Stats(3, 56, 56).U32(1).U32(0).Stats(3, 56, 56).U32(0);
  without.Bool(false);
  without.Str("SECOND").U32(0).U32(1).Str("<default>").Stats(1, 64, 64).U32(1).U32(0).Stats(1, 64, 64).U32(0);
  without.Bool(false);
  without.Str("CallStack").U32(0).U32(0).U32(0).Bool(false).U32(0);
  EXPECT_EQ(bare[0].body, without.Bytes());

  // A block made after the start time carries its age.
  monitor.OnAlloc(From(0x3000, 4, kSourceA, 5));
  // Held while the monitor's heaps are read directly; the request before it has already returned.
  tbx::debugger::ScopedLock lock;
  EXPECT_GT(monitor.GetHeaps()[0].blocks.at(0x3000).allocatedAt, monitor.GetStartTime() - 1);
}

TEST(MemorySnapshot, BlocksFromOneCallPathShareALeaf) {
  CallStackSourceScope stacks;
  ConnectedMonitor connected;
  MemoryMonitor& monitor = connected.Monitor();
  monitor.SetRecordCallStacks(true);
  monitor.OnAlloc(Allocation(0x100, 10));
  monitor.OnAlloc(Allocation(0x200, 30));
  const uint32_t hash = monitor.GetHeaps()[0].blocks.at(0x100).callStackHash;
  // Both blocks were reported with the same three frames, so they must get the same hash, which is
  // not 0.
  ASSERT_NE(hash, 0u);
  EXPECT_EQ(monitor.GetHeaps()[0].blocks.at(0x200).callStackHash, hash);
  const auto frames = connected.Request(MemoryMonitor::kRequestSnapshot, Body().U32(0).U32(0).U32(0).Bytes());
  ASSERT_EQ(frames.size(), 1u);
  Body tree;
  // Frames 11, 12, 13, the outermost (13) named "WorkerEntry", the others unknown.
  tree.Str("CallStack").U32(0);
  // Names are shared: frames 11 and 12 have none and both use the single "<unknown>" entry.
  tree.U32(2).Str("WorkerEntry").Stats(0, 0, 0).Str("<unknown>").Stats(0, 0, 0);
  tree.U32(3);
  // The tree grows from the outermost frame inwards. Node 0 is frame 13 and leads to node 1, node
  // 1 is frame 12 and leads to node 2, the leaf for frame 11. Only the leaf carries numbers: two
  // blocks, 10 + 30 = 40 bytes.
  tree.U32(0).Stats(0, 0, 0).U32(1).U32(1);
  tree.U32(1).Stats(0, 0, 0).U32(1).U32(2);
  tree.U32(1).Stats(2, 40, 40).U32(0);
  // No block list, then one pair that leads from the stack's hash to its leaf, node 2.
  tree.Bool(false).U32(1).U32(hash).U32(2);
  const std::vector<uint8_t>& body = frames[0].body;
  const std::vector<uint8_t>& tail = tree.Bytes();
  ASSERT_GE(body.size(), tail.size());
  // Only the end of the packet is compared, since the heap's section comes before the call stacks.
  // The size check above keeps the start of this range inside the body.
  EXPECT_EQ(std::vector<uint8_t>(body.end() - static_cast<std::ptrdiff_t>(tail.size()), body.end()), tail);
}

TEST(MemorySnapshot, BlocksSharingTheirLowAddressWordStayTwoBlocks) {
  ConnectedMonitor connected;
  MemoryMonitor& monitor = connected.Monitor();
  connected.Request(MemoryMonitor::kRequestStartEvents);
  // Both addresses have the low 32 bits 0x00001000. An id made from that word would give the two
  // blocks one identity, so they are told apart by the handles 1 and 2.
  monitor.OnAlloc(Allocation(0x100001000ull, 8));
  monitor.OnAlloc(Allocation(0x200001000ull, 8));
  monitor.OnFree(0x100001000ull, 0);
  const uint32_t first = 1, second = 2;
  EXPECT_EQ(monitor.GetHeaps()[0].blocks.at(0x200001000ull).handle, second);
  const auto events = connected.Request(MemoryMonitor::kRequestStopEvents);
  // The first answer to a stop is the tag report, the second the events.
  ASSERT_EQ(events.size(), 2u);
  tbx::debugger::PacketReader reader(events[1].body.data(), static_cast<uint32_t>(events[1].body.size()));
  ASSERT_EQ(reader.ReadUInt32(), 3u);
  std::vector<uint32_t> ids;
  for (int i = 0; i < 3; ++i) {
    // Only the id is of interest, but each event has to be read to its end, or the next one would
    // start at the wrong byte.
    reader.ReadUInt8();
    ids.push_back(reader.ReadUInt32());
    for (int k = 0; k < 3; ++k) reader.ReadUInt32();
    reader.ReadString();
    reader.ReadUInt32();
    uint8_t time[8];
    reader.Read(time, 8);
    reader.ReadUInt32();
  }
  // The release names the block its allocation named.
  EXPECT_EQ(ids, (std::vector<uint32_t>{first, second, first}));
}

// Static data the leak scan starts from.
void* volatile gLeakRoots[3] = {};

// Real, zeroed memory in which the leak tests lay out their blocks, so the only addresses a scan
// finds there are those a test wrote. The constructor adds 1024 words: 512 in front of the first
// block and 512 behind the range asked for. At(4096) is word 512 + 512 = 1024.
struct LeakArena {
  explicit LeakArena(size_t bytes) : words(bytes / 8 + 1024, 0) {}
  // Block n lies 4 KiB past the arena's start, so nothing that names the
  // arena itself names a block.
  uint64_t* At(size_t byteOffset) { return words.data() + 512 + byteOffset / 8; }
  std::vector<uint64_t> words;
};

uint64_t AddressOf(const void* p) { return reinterpret_cast<uint64_t>(p); }

TEST(MemoryLeakScan, MarksCountReferencesFromStaticDataAndBlocks) {
  MemoryMonitor monitor;
  LeakArena arena(64 * 1024);
  uint64_t* a = arena.At(0);
  uint64_t* b = arena.At(4096);
  uint64_t* c = arena.At(8192);
  uint64_t* d = arena.At(12288);
  uint64_t* e = arena.At(16384);
  uint64_t* f = arena.At(20480);
  // The blocks are 4096 bytes apart and 256 long, so a pointer into one cannot count for its
  // neighbour.
  for (uint64_t* block : {a, b, c, d, e, f}) monitor.OnAlloc(Allocation(AddressOf(block), 256));
  a[0] = AddressOf(b);       // b: reached only through a
  a[3] = AddressOf(c);       // c: from a and from static data
  e[1] = AddressOf(f) + 8;   // f: from a leak, one word in
  // The roots are volatile, so these stores really reach static memory before the scan reads it.
  // The local pointers `a` to `f` do not count as references.
  gLeakRoots[0] = a;
  gLeakRoots[1] = c;
  gLeakRoots[2] = reinterpret_cast<char*>(d) + 80;  // past the first 64 bytes: no reference
  testing::internal::CaptureStdout();
  const bool consoleWas = tbx::Console::SetEnabled(true);
  const bool noTimestamp = tbx::Console::GetNoTimestamp();
  // The printed text is compared below, so the console must be on and print no time stamps. Both
  // settings are put back right after the scan.
  tbx::Console::SetNoTimestamp(true);
  tbx::debugger::MemoryLeakDetector detector(monitor);
  detector.Scan();
  tbx::Console::SetNoTimestamp(noTimestamp);
  tbx::Console::SetEnabled(consoleWas);
  const std::string printed = testing::internal::GetCapturedStdout();
  // Cleared so that a later scan in this process does not start from addresses of an arena that is
  // gone.
  for (void* volatile& root : gLeakRoots) root = nullptr;

  const auto& blocks = monitor.GetHeaps()[0].blocks;
  EXPECT_EQ(blocks.at(AddressOf(a)).mark, 1u);
  EXPECT_EQ(blocks.at(AddressOf(b)).mark, 1u);
  // One mark for each reference: static data and `a` both name `c`. The marks of new blocks, 1,
  // are not carried over, since `d` ends at 0.
  EXPECT_EQ(blocks.at(AddressOf(c)).mark, 2u);
  EXPECT_EQ(blocks.at(AddressOf(d)).mark, 0u);
  EXPECT_EQ(blocks.at(AddressOf(e)).mark, 0u);
  // The reference from `e` does not count here, because the scan never reaches `e`.
  EXPECT_EQ(blocks.at(AddressOf(f)).mark, 0u);
  // The leaks: d, e and f, the last reached from the leak e.
  const auto& leaks = detector.GetHeaps()[0].blocks;
  ASSERT_EQ(leaks.size(), 3u);
  EXPECT_EQ(leaks.at(AddressOf(d)).mark, 0u);
  EXPECT_EQ(leaks.at(AddressOf(e)).mark, 0u);
  // Among the leaks references are counted again, so `f` has the mark it gets from `e`. A leak
  // with mark 0 is where a leaked chain begins.
  EXPECT_EQ(leaks.at(AddressOf(f)).mark, 1u);
  // Three leaked blocks of 256 bytes make 768. The detector keeps statistics of its own for the
  // leaks alone.
  ExpectStats(detector.GetTags()[0].heaps.at(0), 3, 768, 768, "leaked tag");
  ExpectStats(detector.GetTagNames()[0].heaps.at(0), 3, 768, 768, "leaked tag name");
  EXPECT_EQ(detector.GetHeaps()[0].name, "SYSTEM");

  std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
  ASSERT_TRUE(platform::symbols::GetProgramStaticData(ranges));
  uintptr_t bytes = 0;
  bool holdsRoots = false;
  for (const auto& [begin, end] : ranges) {
    bytes += end - begin;
    // The ranges are half-open, so their sizes add up to exactly the byte count the scan printed.
    holdsRoots |= begin <= reinterpret_cast<uintptr_t>(&gLeakRoots) && reinterpret_cast<uintptr_t>(&gLeakRoots) < end;
  }
  EXPECT_TRUE(holdsRoots);
  // rfind with position 0 matches only at the very start, so this is a prefix test. The time after
  // "Time=" varies, so only the text before it and the ending are compared.
  EXPECT_EQ(printed.rfind("MemoryLeakDetector::Scan\n   Static Data: " + std::to_string(bytes) + " bytes\nTime=", 0), 0u)
      << printed;
  // "Done.\n" has 6 characters; the size is checked first because the subtraction would wrap on a
  // shorter text.
  EXPECT_TRUE(printed.size() >= 6 && printed.substr(printed.size() - 6) == "Done.\n") << printed;
}

TEST(MemoryLeakScan, LongChainIsScannedWithoutDeepRecursion) {
  MemoryMonitor monitor;
  const size_t count = 100000;
  LeakArena arena(count * 16);
  for (size_t i = 0; i < count; ++i) {
    uint64_t* block = arena.At(i * 16);
    // Each block names the next and the last holds 0. Static data names only the first, so the
    // scan must walk all 100000 links; one nested call per block could exhaust the stack.
    block[0] = i + 1 < count ? AddressOf(arena.At((i + 1) * 16)) : 0;
    monitor.OnAlloc(Allocation(AddressOf(block), 16));
  }
  gLeakRoots[0] = arena.At(0);
  tbx::debugger::MemoryLeakDetector detector(monitor);
  detector.Scan();
  gLeakRoots[0] = nullptr;
  EXPECT_TRUE(detector.GetHeaps()[0].blocks.empty());
  size_t marked = 0;
  for (const auto& entry : monitor.GetHeaps()[0].blocks) marked += entry.second.mark == 1;
  EXPECT_EQ(marked, count);
}

TEST(MemoryLeakScan, WithoutStaticDataEveryBlockIsALeakAndTheLeaksTravelAsASnapshot) {
  ConnectedMonitor connected;
  MemoryMonitor& monitor = connected.Monitor();
  LeakArena arena(4096);
  monitor.OnAlloc(Allocation(AddressOf(arena.At(0)), 64));
  monitor.OnAlloc(Allocation(AddressOf(arena.At(1024)), 64));
  tbx::debugger::MemoryLeakDetector detector(monitor);
  // An empty range in place of the program's static data: the scan has nothing to start from and
  // reaches no block.
  detector.SetStaticRange(0, 0);
  detector.Scan();
  EXPECT_EQ(detector.GetHeaps()[0].blocks.size(), 2u);

  gLeakRoots[0] = arena.At(0);
  // The third word asks for the leaks. This request scans with the program's real static data and
  // not with the range set on `detector`, so the root set above saves the first block.
  const auto frames = connected.Request(MemoryMonitor::kRequestSnapshot, Body().U32(0).U32(0).U32(1).Bytes());
  gLeakRoots[0] = nullptr;
  ASSERT_EQ(frames.size(), 1u);
  tbx::debugger::PacketReader reader(frames[0].body.data(), static_cast<uint32_t>(frames[0].body.size()));
  EXPECT_EQ(reader.ReadString(), "Leaks");
  EXPECT_EQ(reader.ReadUInt32(), 2u);  // "SYSTEM" and the call stacks
  EXPECT_EQ(reader.ReadString(), "SYSTEM");
  reader.ReadUInt32();
  const uint32_t names = reader.ReadUInt32();
  for (uint32_t i = 0; i < names; ++i) {
    reader.ReadString();
    for (int k = 0; k < 3; ++k) reader.ReadUInt32();
  }
  const uint32_t tags = reader.ReadUInt32();
  for (uint32_t i = 0; i < tags; ++i) {
    // Skips the name index and the three statistics of a tag; the child list behind them has its
    // own count.
    for (int k = 0; k < 4; ++k) reader.ReadUInt32();
    const uint32_t children = reader.ReadUInt32();
    for (uint32_t k = 0; k < children; ++k) reader.ReadUInt32();
  }
  // The leaks come with their blocks although the request's first word is 0.
  EXPECT_EQ(reader.ReadUInt8(), 1u);
  EXPECT_EQ(reader.ReadUInt32(), 1u);  // the block static data names is no leak
  // A leaked block keeps the handle it has in the monitor, so it can be matched with the events
  // and with other snapshots.
  EXPECT_EQ(reader.ReadUInt32(), monitor.GetHeaps()[0].blocks.at(AddressOf(arena.At(1024))).handle);
}

}  // namespace memory_monitor_test
