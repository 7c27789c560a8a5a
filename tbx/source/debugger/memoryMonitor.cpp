// The memory monitor: live blocks per heap, statistics per tag and tag name,
// the per-frame counters, the event list and the client's requests.
#include "tbx/debugger/memoryMonitor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tbx/app/app.h"
#include "tbx/core/thread.h"
#include "tbx/core/time.h"
#include "tbx/debug/logger.h"
#include "tbx/debugger/profiler.h"

namespace tbx::debugger {

MemoryCallStackSource& MemoryCallStacks() {
  static MemoryCallStackSource source;
  return source;
}

namespace {

MemoryCallStackSource& sCallStacks = MemoryCallStacks();

MemoryStats& StatsFor(MemoryStatsList& heaps, uint32_t heap) {
  if (heaps.size() <= heap) heaps.resize(heap + 1);
  return heaps[heap];
}

MemoryStats StatsOf(const MemoryStatsList& heaps, uint32_t heap) {
  return heap < heaps.size() ? heaps[heap] : MemoryStats();
}

void Add(MemoryStats& stats, uint32_t size) {
  ++stats.count;
  stats.size += size;
  stats.peak = std::max(stats.peak, stats.size);
}

void Remove(MemoryStats& stats, uint32_t size) {
  --stats.count;
  stats.size -= size;
}

void WriteStats(PacketWriter& packet, const MemoryStats& stats) {
  packet.WriteUInt32(stats.count);
  packet.WriteUInt32(stats.size);
  packet.WriteUInt32(stats.peak);
}

// FNV-1a over the frames.
uint32_t HashFrames(const uint32_t* frames, uint32_t count) {
  uint32_t hash = 2166136261u;
  for (uint32_t i = 0; i < count; ++i) {
    for (int b = 0; b < 4; ++b) {
      hash ^= (frames[i] >> (8 * b)) & 0xFF;
      hash *= 16777619u;
    }
  }
  return hash;
}

}  // namespace

MemoryMonitor* MemoryMonitor::GetInstance() {
  static MemoryMonitor* sInstance = new (DebuggerAlloc(sizeof(MemoryMonitor))) MemoryMonitor();
  return sInstance;
}

void MemoryMonitor::SetCallStackSource(const MemoryCallStackSource& source) {
  ScopedLock lock;
  sCallStacks = source;
}

MemoryMonitor::MemoryMonitor() : Module("MEMORYMO", "") {
  const char* record = std::getenv("RECORD_MEMORY_CALLSTACK");
  mRecordCallStacks = record != nullptr && std::strcmp(record, "true") == 0;
  ScopedLock lock;
  mStartTime = GetMicroseconds();
  RegisterHeap("SYSTEM");
}

MemoryMonitor::~MemoryMonitor() = default;

uint64_t MemoryMonitor::Now() const { return GetMicroseconds() - mStartTime; }

void MemoryMonitor::ResetTime() {
  ScopedLock lock;
  mStartTime = GetMicroseconds();
}

uint32_t MemoryMonitor::RegisterHeap(const char* name) {
  ScopedLock lock;
  mHeaps.emplace_back();
  mHeaps.back().name = name ? name : "";
  return static_cast<uint32_t>(mHeaps.size() - 1);
}

uint32_t MemoryMonitor::CreateTag(const char* name) {
  uint32_t nameIndex = 0;
  while (nameIndex < mTagNames.size() && mTagNames[nameIndex].text != name) ++nameIndex;
  if (nameIndex == mTagNames.size()) {
    mTagNames.emplace_back();
    mTagNames.back().text = name;
  }
  MemoryTag tag;
  tag.id = static_cast<uint32_t>(mTags.size());
  tag.nameIndex = nameIndex;
  mTags.push_back(std::move(tag));
  return mTags.back().id;
}

DebuggerVector<uint32_t>& MemoryMonitor::TagStack() {
  ScopedLock lock;
  const uint64_t thread = GetCurrentThreadIdentifier();
  const auto found = mTagStacks.find(thread);
  if (found != mTagStacks.end()) return found->second;
  // The first thread's root is "<default>"; a later thread's is named after
  // its entry function, the outermost frame of its stack.
  char name[256] = "<default>";
  if (!mTagStacks.empty() && sCallStacks.capture && sCallStacks.functionName) {
    uint32_t frames[kRootCallStackDepth] = {};
    const uint32_t count = std::min(sCallStacks.capture(frames, kRootCallStackDepth), kRootCallStackDepth);
    char function[240];
    if (count > 0 && sCallStacks.functionName(frames[count - 1], function, sizeof function)) {
      function[sizeof function - 1] = '\0';
      std::snprintf(name, sizeof name, "<%s>", function);
    }
  }
  DebuggerVector<uint32_t>& stack = mTagStacks[thread];
  stack.push_back(CreateTag(name));
  return stack;
}

void MemoryMonitor::PushTag(const char* name) {
  ScopedLock lock;
  DebuggerVector<uint32_t>& stack = TagStack();
  const uint32_t top = stack.back();
  const auto found = mTags[top].children.find(name);
  uint32_t child = 0;
  if (found != mTags[top].children.end()) {
    child = found->second;
  } else {
    child = CreateTag(name ? name : "");
    mTags[top].children[name] = child;
  }
  stack.push_back(child);
}

void MemoryMonitor::PopTag() {
  ScopedLock lock;
  DebuggerVector<uint32_t>& stack = TagStack();
  if (stack.size() > 1) stack.pop_back();
}

void MemoryMonitor::AddEvent(const MemoryEvent& event) {
  if (mEvents.size() >= mEventLimit) {
    if (!mEventsDropped)
      Log("debugger", LOG_WARNING,
          "memory monitor: the event list holds %zu events; later events are dropped until it is sent\n",
          mEvents.size());
    mEventsDropped = true;
    return;
  }
  mEvents.push_back(event);
}

void MemoryMonitor::OnAlloc(const MemoryAllocation& allocation) {
  ScopedLock lock;
  if (allocation.heap >= mHeaps.size()) return;
  MemoryHeap& heap = mHeaps[allocation.heap];
  auto place = heap.blocks.lower_bound(allocation.address);
  if (place != heap.blocks.end() && place->first == allocation.address) return;
  const uint32_t tagId = TagStack().back();
  MemoryTag& tag = mTags[tagId];
  Add(StatsFor(tag.heaps, allocation.heap), allocation.size);
  Add(StatsFor(mTagNames[tag.nameIndex].heaps, allocation.heap), allocation.size);
  MemoryBlock block;
  block.tagId = tagId;
  block.size = allocation.size;
  block.source = allocation.source;
  block.line = allocation.line;
  block.mark = 1;
  block.time = Now();
  block.allocatedAt = GetMicroseconds();
  block.handle = mNextBlockHandle++;
  if (mNextBlockHandle == 0) mNextBlockHandle = 1;
  if (mRecordCallStacks && sCallStacks.capture) {
    uint32_t frames[kCallStackDepth];
    const uint32_t count = std::min(sCallStacks.capture(frames, kCallStackDepth), kCallStackDepth);
    if (count > 0) {
      block.callStackHash = HashFrames(frames, count);
      auto& stored = mCallStacks[block.callStackHash];
      if (stored.empty()) stored.assign(frames, frames + count);
    }
  }
  heap.blocks.emplace_hint(place, allocation.address, block);
  if (mRecordEvents) {
    char description[16];
    std::snprintf(description, sizeof description, "%u", static_cast<unsigned>(mEvents.size()));
    ProfilerScope scope("[tbx] Alloc", description, DefaultCategory());
    AddEvent({true, allocation.address, allocation.heap, block});
  }
  ++mAllocations;
  mAllocatedBytes += allocation.size;
}

void MemoryMonitor::OnFree(uint64_t address, uint32_t heapIndex) {
  ScopedLock lock;
  if (heapIndex >= mHeaps.size()) return;
  MemoryHeap& heap = mHeaps[heapIndex];
  const auto found = heap.blocks.find(address);
  if (found == heap.blocks.end()) return;
  const MemoryBlock& block = found->second;
  MemoryTag& tag = mTags[block.tagId];
  Remove(StatsFor(tag.heaps, heapIndex), block.size);
  Remove(StatsFor(mTagNames[tag.nameIndex].heaps, heapIndex), block.size);
  if (mRecordEvents) {
    char description[16];
    std::snprintf(description, sizeof description, "%u", static_cast<unsigned>(mEvents.size()));
    ProfilerScope scope("[tbx] Dealloc", description, DefaultCategory());
    MemoryEvent event{false, address, heapIndex, block};
    event.block.time = Now();
    AddEvent(event);
  }
  ++mReleases;
  mReleasedBytes += block.size;
  heap.blocks.erase(found);
}

uint32_t MemoryMonitor::HeapTotal(uint32_t heap) {
  ScopedLock lock;
  uint32_t total = 0;
  for (const MemoryTag& tag : mTags) total += StatsOf(tag.heaps, heap).size;
  return total;
}

void MemoryMonitor::Update() {
  ScopedLock lock;
  if (mRecordEvents) {
    MemoryEvent marker;
    marker.block.mark = 0;
    marker.block.source = "";
    AddEvent(marker);
  }
  SetPerfCounter("AllocCount.SAlloc", static_cast<int32_t>(mAllocations));
  SetPerfCounter("AllocCount.Dealloc", static_cast<int32_t>(mReleases));
  SetPerfCounter("AllocCount.Net", static_cast<int32_t>(mAllocations - mReleases));
  SetPerfCounter("AllocSize.SAlloc", static_cast<int32_t>(mAllocatedBytes));
  SetPerfCounter("AllocSize.Dealloc", static_cast<int32_t>(mReleasedBytes));
  SetPerfCounter("AllocSize.Net", static_cast<int32_t>(mAllocatedBytes - mReleasedBytes));
  for (uint32_t i = 0; i < mHeaps.size(); ++i) {
    char name[300];
    std::snprintf(name, sizeof name, "Alloc.%s", mHeaps[i].name.c_str());
    SetPerfCounter(name, static_cast<int32_t>(HeapTotal(i)));
  }
  mAllocations = mReleases = mAllocatedBytes = mReleasedBytes = 0;
}

void MemoryMonitor::OnPacket(uint32_t type, PacketReader& reader) {
  switch (type) {
    case kRequestTagReport:
      SendTagReport();
      break;
    case kRequestHeapCheck:
      if (reader.Available() >= 4) Profiler::GetInstance().SetHeapCheckMode(reader.ReadUInt32());
      break;
    case kRequestStartEvents: {
      ScopedLock lock;
      mRecordEvents = true;
      break;
    }
    case kRequestStopEvents: {
      {
        ScopedLock lock;
        mRecordEvents = false;
      }
      SendTagReport();
      SendEvents();
      break;
    }
    case kRequestCallStack:
      if (reader.Available() >= 4) SendCallStack(reader.ReadUInt32());
      break;
    case kRequestSnapshot: {
      const bool withBlocks = reader.Available() >= 4 && reader.ReadUInt32() != 0;
      if (reader.Available() >= 4) reader.ReadUInt32();  // not used
      const bool leaks = reader.Available() >= 4 && reader.ReadUInt32() != 0;
      if (leaks)
        SendLeaks();
      else
        SendSnapshot("Unnamed", withBlocks);
      break;
    }
    default:
      break;
  }
}

void MemoryMonitor::SendTagReport() {
  Debugger::GetInstance()->Send(*this, kPacketTagReport, [this](PacketWriter& packet) {
    packet.WriteUInt32(static_cast<uint32_t>(mHeaps.size()));
    for (uint32_t heap = 0; heap < mHeaps.size(); ++heap) {
      packet.WriteString(mHeaps[heap].name.c_str());
      packet.WriteUInt32(mHeaps[heap].reserved);
      packet.WriteUInt32(static_cast<uint32_t>(mTagNames.size()));
      for (const MemoryTagName& name : mTagNames) {
        packet.WriteString(name.text.c_str());
        WriteStats(packet, StatsOf(name.heaps, heap));
      }
      packet.WriteUInt32(static_cast<uint32_t>(mTags.size()));
      for (const MemoryTag& tag : mTags) {
        packet.WriteUInt32(tag.nameIndex);
        WriteStats(packet, StatsOf(tag.heaps, heap));
        packet.WriteUInt32(static_cast<uint32_t>(tag.children.size()));
        for (const auto& child : tag.children) packet.WriteUInt32(child.second);
      }
    }
  });
}

void MemoryMonitor::SendEvents() {
  ScopedLock lock;
  Debugger::GetInstance()->Send(*this, kPacketEvents, [this](PacketWriter& packet) {
    packet.WriteUInt32(static_cast<uint32_t>(mEvents.size()));
    for (const MemoryEvent& event : mEvents) {
      packet.WriteBool(event.allocation);
      // The wire keeps 32 bits: the block's handle stands for its address.
      packet.WriteUInt32(event.address ? event.block.handle : 0);
      packet.WriteUInt32(event.heap);
      packet.WriteUInt32(event.block.tagId);
      packet.WriteUInt32(event.block.size);
      packet.WriteString(event.block.source);
      packet.WriteUInt32(event.block.line);
      packet.WriteUInt64(event.block.time);
      packet.WriteUInt32(event.block.callStackHash);
    }
  });
  mEvents.clear();
  mEventsDropped = false;
}

const DebuggerVector<uint32_t>* MemoryMonitor::FindCallStack(uint32_t hash) const {
  const auto found = mCallStacks.find(hash);
  return found == mCallStacks.end() ? nullptr : &found->second;
}

void MemoryMonitor::SendCallStack(uint32_t hash) {
  ScopedLock lock;
  const DebuggerVector<uint32_t>* frames = FindCallStack(hash);
  if (frames == nullptr || sCallStacks.send == nullptr) return;
  sCallStacks.send("MEMORYMO", "", frames->data(), static_cast<uint32_t>(frames->size()));
}

}  // namespace tbx::debugger
