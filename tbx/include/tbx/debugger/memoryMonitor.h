// The debugger module "MEMORYMO": allocators that want their blocks watched
// report each allocation and release; the monitor keeps every heap's live
// blocks and per-heap statistics for a tree of tags that each thread pushes
// and pops around its work, publishes totals as performance counters, logs
// allocations as an event list on the client's request and answers its
// reports. Its own containers allocate through DebuggerAlloc only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tbx/debugger/debugger.h"
#include "tbx/debugger/debuggerAllocator.h"

namespace tbx::debugger {

template <class T>
using DebuggerVector = std::vector<T, DebuggerAllocator<T>>;
template <class K, class V>
using DebuggerMap = std::map<K, V, std::less<K>, DebuggerAllocator<std::pair<const K, V>>>;
using DebuggerString = std::basic_string<char, std::char_traits<char>, DebuggerAllocator<char>>;

struct MemoryStats {
  uint32_t count = 0;
  uint32_t size = 0;  // bytes
  uint32_t peak = 0;  // the largest size reached
};

// One record per heap, grown on demand to the heap index used.
using MemoryStatsList = DebuggerVector<MemoryStats>;

// Names are unique by text.
struct MemoryTagName {
  DebuggerString text;
  MemoryStatsList heaps;
};

struct MemoryTag {
  uint32_t id = 0;  // its index in the tag list
  uint32_t nameIndex = 0;
  // By the pushed name's pointer: the same text through two pointers makes
  // two children sharing one tag name.
  DebuggerMap<const char*, uint32_t> children;
  MemoryStatsList heaps;
};

struct MemoryBlock {
  uint32_t tagId = 0;
  uint32_t size = 0;
  const char* source = nullptr;  // kept by the caller
  uint32_t line = 0;
  uint32_t mark = 1;           // 1 while live; the leak scan counts references in it
  uint64_t time = 0;           // us since the monitor's start time
  uint32_t callStackHash = 0;  // 0 when stacks are not recorded
  // The block's id on the wire, given when it was reported: a 64-bit address
  // does not fit the wire's 32 bits.
  uint32_t handle = 0;
  uint64_t allocatedAt = 0;  // us of the process clock
};

struct MemoryHeap {
  DebuggerMap<uint64_t, MemoryBlock> blocks;  // by address
  DebuggerString name;
  uint32_t reserved = 0;  // 0 on the wire
};

// An allocation (kind 1), a release (kind 0, its time the release time) or,
// with address 0 and an empty record, a frame marker (kind 1).
struct MemoryEvent {
  bool allocation = true;
  uint64_t address = 0;
  uint32_t heap = 0;
  MemoryBlock block;
};

// What an allocator reports.
struct MemoryAllocation {
  uint64_t address = 0;
  uint32_t size = 0;
  const char* source = nullptr;
  uint32_t line = 0;
  uint32_t heap = 0;
};

// How the monitor reaches call stacks. Frames are the process's handles of
// captured return addresses; none of the three set means no stacks.
struct MemoryCallStackSource {
  // Fills up to `max` frames of the calling thread, outermost last; returns
  // the count.
  uint32_t (*capture)(uint32_t* frames, uint32_t max) = nullptr;
  // The function name of a frame; false when unknown.
  bool (*functionName)(uint32_t frame, char* name, size_t size) = nullptr;
  // Sends a recorded stack to the client under the two texts.
  void (*send)(const char* textA, const char* textB, const uint32_t* frames, uint32_t count) = nullptr;
};

class MemoryMonitor;

// The recorded call stacks of a snapshot's blocks folded into a tree of
// functions: each block's stack is walked from its outermost frame in, and
// the innermost frame's node (the stack's leaf) counts the block.
class MemoryCallTree {
 public:
  struct Node {
    uint32_t returnAddress = 0;  // the frame's handle
    uint32_t index = 0;          // its place in the node list
    uint32_t nameIndex = 0;
    int64_t parent = -1;  // -1: below the (unlisted) root
    MemoryStats stats;
    DebuggerMap<uint32_t, uint32_t> children;  // by function name (interned id) to node index
  };

  void Build(MemoryMonitor& monitor, const DebuggerVector<MemoryHeap>& heaps);
  void Write(PacketWriter& packet) const;

  const DebuggerVector<Node>& GetNodes() const { return mNodes; }
  const DebuggerVector<DebuggerString>& GetNames() const { return mNames; }
  const DebuggerMap<uint32_t, uint32_t>& GetLeaves() const { return mLeaves; }

 private:
  DebuggerVector<Node> mNodes;
  DebuggerMap<uint32_t, uint32_t> mRootChildren;
  DebuggerVector<DebuggerString> mNames;
  DebuggerMap<uint32_t, uint32_t> mNameIndexes;  // interned id to name index
  DebuggerMap<uint32_t, uint32_t> mLeaves;       // call-stack hash to node index
};

// A conservative mark scan of the "SYSTEM" heap from the program's static
// data: 8-byte words that hold the address of a block, or of a word within
// its first 64 bytes, reference it; blocks reached are scanned in turn. The
// unreached blocks are the leaks, kept as copies in a state of its own.
class MemoryLeakDetector {
 public:
  static constexpr uint32_t kMarkedBytes = 64;

  explicit MemoryLeakDetector(MemoryMonitor& monitor);
  // The range scanned first; by default the program's writable static data
  // (its loaded writable segments).
  void SetStaticRange(uintptr_t begin, uintptr_t end);
  void Scan();

  const DebuggerVector<MemoryHeap>& GetHeaps() const { return mHeaps; }
  const DebuggerVector<MemoryTagName>& GetTagNames() const { return mTagNames; }
  const DebuggerVector<MemoryTag>& GetTags() const { return mTags; }
  // The ranges scanned first, in address order.
  const DebuggerVector<std::pair<uintptr_t, uintptr_t>>& GetStaticRanges() const { return mStatic; }

 private:
  // The blocks a scan looks for, in address order, as parallel arrays: the
  // searched addresses lie together, and marks are counted beside them and
  // written back to the records at the end.
  struct Targets {
    DebuggerVector<uint64_t> addresses;
    DebuggerVector<uint32_t> sizes;
    DebuggerVector<uint32_t> marks;
    DebuggerVector<MemoryBlock*> blocks;
    void WriteBack() const;
  };

  void CopyTags();
  void Prepare();
  static void MakeTargets(DebuggerMap<uint64_t, MemoryBlock>& blocks, Targets& targets);
  // Marks what the words of the range reference, and what those blocks
  // reference in turn, through a work list: chains of any length take no
  // stack.
  void ScanRange(Targets& targets, uintptr_t first, uintptr_t last);

  MemoryMonitor& mMonitor;
  DebuggerVector<MemoryHeap> mHeaps;
  DebuggerVector<MemoryTagName> mTagNames;
  DebuggerVector<MemoryTag> mTags;
  DebuggerVector<std::pair<uintptr_t, uintptr_t>> mStatic;
  bool mStaticSet = false;
};

class MemoryMonitor : public Module {
 public:
  // Requests from the client.
  static constexpr uint32_t kRequestTagReport = 0;
  static constexpr uint32_t kRequestSnapshot = 1;
  static constexpr uint32_t kRequestHeapCheck = 2;
  static constexpr uint32_t kRequestStartEvents = 3;
  static constexpr uint32_t kRequestStopEvents = 4;
  static constexpr uint32_t kRequestCallStack = 5;
  // Packets to the client.
  static constexpr uint32_t kPacketTagReport = 6;
  static constexpr uint32_t kPacketSnapshot = 7;
  static constexpr uint32_t kPacketEvents = 8;

  static constexpr uint32_t kCallStackDepth = 256;
  static constexpr uint32_t kRootCallStackDepth = 32;
  // Events kept between the client's start and stop; later ones are dropped
  // (with one log line) until the list is sent.
  static constexpr size_t kDefaultEventLimit = 1000000;

  // The one monitor, in DebuggerAlloc memory; never null.
  static MemoryMonitor* GetInstance();
  static void SetCallStackSource(const MemoryCallStackSource& source);

  // Records stacks when the environment's "RECORD_MEMORY_CALLSTACK" is
  // "true"; the heap "SYSTEM" is index 0.
  MemoryMonitor();
  ~MemoryMonitor() override;

  uint32_t RegisterHeap(const char* name);
  // The name's pointer identifies the child tag; the caller keeps the text.
  void PushTag(const char* name);
  // A thread's root tag is never popped.
  void PopTag();
  // A repeated report of a live block is ignored.
  void OnAlloc(const MemoryAllocation& allocation);
  // An address that is no live block of the heap is ignored.
  void OnFree(uint64_t address, uint32_t heap);
  uint32_t HeapTotal(uint32_t heap);
  void ResetTime();

  void Update() override;
  void OnPacket(uint32_t type, PacketReader& reader) override;
  void SendTagReport();
  // Sends the event list and empties it.
  void SendEvents();
  void SendCallStack(uint32_t hash);
  // Packet 7: every heap with its tags and, when asked, its blocks, then the
  // call tree of the blocks' recorded stacks.
  void SendSnapshot(const char* name, bool withBlocks = true);
  void SendState(const DebuggerVector<MemoryHeap>& heaps, const DebuggerVector<MemoryTagName>& names,
                 const DebuggerVector<MemoryTag>& tags, const char* name, bool withBlocks);
  // Scans for leaks and sends them as the snapshot "Leaks".
  void SendLeaks();
  // The interned function name of a frame, resolved once per frame.
  uint32_t InternFunction(uint32_t frame);
  const DebuggerString& GetInternedName(uint32_t id) const { return mInterned[id]; }
  uint64_t GetStartTime() const { return mStartTime; }
  void SetRecordCallStacks(bool record) { mRecordCallStacks = record; }

  void SetEventLimit(size_t limit) { mEventLimit = limit; }
  bool IsRecordingCallStacks() const { return mRecordCallStacks; }
  bool IsRecordingEvents() const { return mRecordEvents; }

  // The state, for the client's reports and for tests; read under ScopedLock.
  const DebuggerVector<MemoryHeap>& GetHeaps() const { return mHeaps; }
  const DebuggerVector<MemoryTagName>& GetTagNames() const { return mTagNames; }
  const DebuggerVector<MemoryTag>& GetTags() const { return mTags; }
  const DebuggerVector<MemoryEvent>& GetEvents() const { return mEvents; }
  // The calling thread's tags, its root first.
  const DebuggerVector<uint32_t>& GetTagStack() { return TagStack(); }
  // The stored frames under a hash; null when none.
  const DebuggerVector<uint32_t>* FindCallStack(uint32_t hash) const;

 private:
  // The calling thread's stack, made with its root tag on first use.
  DebuggerVector<uint32_t>& TagStack();
  uint32_t CreateTag(const char* name);
  uint64_t Now() const;
  void AddEvent(const MemoryEvent& event);

  DebuggerVector<MemoryHeap> mHeaps;
  DebuggerVector<MemoryTagName> mTagNames;
  DebuggerVector<MemoryTag> mTags;
  DebuggerMap<uint64_t, DebuggerVector<uint32_t>> mTagStacks;  // by system thread id
  DebuggerMap<uint32_t, DebuggerVector<uint32_t>> mCallStacks;  // by hash
  DebuggerVector<MemoryEvent> mEvents;
  uint32_t mNextBlockHandle = 1;
  // Function names, one copy a text, and each frame's name once resolved.
  DebuggerVector<DebuggerString> mInterned;
  DebuggerMap<DebuggerString, uint32_t> mInternedIds;
  DebuggerMap<uint32_t, uint32_t> mFrameNames;
  size_t mEventLimit = kDefaultEventLimit;
  bool mEventsDropped = false;
  bool mRecordCallStacks = false;
  bool mRecordEvents = false;
  uint64_t mStartTime = 0;
  // This frame's counters.
  uint32_t mAllocations = 0;
  uint32_t mReleases = 0;
  uint32_t mAllocatedBytes = 0;
  uint32_t mReleasedBytes = 0;
};

}  // namespace tbx::debugger
