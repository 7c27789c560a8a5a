// Memory snapshots (packet 7) with the call tree of the blocks' recorded
// stacks, and the leak scan that sends the unreached blocks as "Leaks".
#include <algorithm>
#include <cstring>

#include "platform/symbols.h"
#include "tbx/core/assert.h"
#include "tbx/core/time.h"
#include "tbx/debug/console.h"
#include "tbx/debugger/memoryMonitor.h"

namespace tbx::debugger {

// Turns the monitor's heaps, tags and blocks into snapshot packets, and finds leaks by searching
// memory for words that point at blocks. Both paths end in SendState: SendSnapshot passes the
// monitor's own data, SendLeaks passes the copies that a MemoryLeakDetector filled with unreached
// blocks. When stacks are recorded, SendState first builds a MemoryCallTree, with names from
// InternFunction, and writes it as one more heap. A scan copies the tags, settles the static
// ranges, builds sorted targets, follows pointers and writes the marks back. Nested calls take
// ScopedLock again, so the holding thread must be able to re-enter it.
MemoryCallStackSource& MemoryCallStacks();

namespace {

void WriteSnapshotStats(PacketWriter& packet, const MemoryStats& stats) {
  packet.WriteUInt32(stats.count);
  packet.WriteUInt32(stats.size);
  packet.WriteUInt32(stats.peak);
}

// A stats list may be shorter than the list of heaps, because AddToStats grows it on demand. A
// heap past its end reads as default stats.
MemoryStats SnapshotStatsOf(const MemoryStatsList& heaps, uint32_t heap) {
  return heap < heaps.size() ? heaps[heap] : MemoryStats();
}

void AddToStats(MemoryStatsList& heaps, uint32_t heap, uint32_t size) {
  // Counting heap 2 in an empty list grows it to three entries, with heaps 0 and 1 left at their
  // defaults.
  if (heaps.size() <= heap) heaps.resize(heap + 1);
  MemoryStats& stats = heaps[heap];
  ++stats.count;
  stats.size += size;
  // Sizes are only added here, so the peak follows the total: blocks of 16 and 48 bytes give count
  // 2, size 64 and peak 64.
  stats.peak = std::max(stats.peak, stats.size);
}

}  // namespace

// ---------------------------------------------------------------------------
// Function names and the call tree

uint32_t MemoryMonitor::InternFunction(uint32_t frame) {
  // Two lookups lead to an id: from frame address to id, then from name text to id. Two addresses
  // inside one function resolve to the same text and so share an id, which is the text's position
  // in mInterned.
  const auto cached = mFrameNames.find(frame);
  if (cached != mFrameNames.end()) return cached->second;
  char name[512] = "";
  const MemoryCallStackSource& source = MemoryCallStacks();
  // A failed lookup is cached like a good one, so the frame is not asked for again. All unresolved
  // frames share the id of this text.
  if (!source.functionName || !source.functionName(frame, name, sizeof name)) std::strcpy(name, "<unknown>");
  name[sizeof name - 1] = '\0';
  const DebuggerString text(name);
  auto found = mInternedIds.find(text);
  if (found == mInternedIds.end()) {
    // The id is the size before the push, so the map entry and the push_back must stay together.
    found = mInternedIds.emplace(text, static_cast<uint32_t>(mInterned.size())).first;
    mInterned.push_back(text);
  }
  mFrameNames[frame] = found->second;
  return found->second;
}

// Merges the recorded stacks into one tree and adds each block to the node where its stack ends.
// Parents do not include their children's sizes, so a subtree's total has to be summed by the
// reader.
void MemoryCallTree::Build(MemoryMonitor& monitor, const DebuggerVector<MemoryHeap>& heaps) {
  for (const MemoryHeap& heap : heaps) {
    for (const auto& entry : heap.blocks) {
      const MemoryBlock& block = entry.second;
      // Blocks with the same stack hash share a leaf, so a stack is walked once, for its first
      // block.
      auto leaf = mLeaves.find(block.callStackHash);
      if (leaf == mLeaves.end()) {
        const DebuggerVector<uint32_t>* frames = monitor.FindCallStack(block.callStackHash);
        // Blocks without a known stack stay out of the tree. The check for an empty stack also
        // guarantees that current is a real node after the walk.
        if (block.callStackHash == 0 || frames == nullptr || frames->empty()) continue;
        int64_t current = -1;
        // The walk goes from the last frame to the first: frames {c, b, a} become a below the
        // root, b below a, and c as the leaf.
        for (size_t i = frames->size(); i-- > 0;) {
          const uint32_t frame = (*frames)[i];
          const uint32_t interned = monitor.InternFunction(frame);
          // Children are keyed by function name id and not by address. Two call sites in one
          // function therefore merge into one node, which keeps the return address seen first.
          auto& children = current < 0 ? mRootChildren : mNodes[static_cast<size_t>(current)].children;
          const auto child = children.find(interned);
          if (child != children.end()) {
            current = child->second;
            continue;
          }
          // The tree numbers its names itself, in order of first use, so the packet carries just
          // the names that its nodes need.
          auto named = mNameIndexes.find(interned);
          if (named == mNameIndexes.end()) {
            named = mNameIndexes.emplace(interned, static_cast<uint32_t>(mNames.size())).first;
            mNames.push_back(monitor.GetInternedName(interned));
          }
          Node node;
          node.returnAddress = frame;
          node.index = static_cast<uint32_t>(mNodes.size());
          node.nameIndex = named->second;
          node.parent = current;
          // The children reference may point into mNodes, and push_back can move that storage. The
          // link must be stored before the node is added.
          children[interned] = node.index;
          mNodes.push_back(std::move(node));
          current = mNodes.back().index;
        }
        leaf = mLeaves.emplace(block.callStackHash, static_cast<uint32_t>(current)).first;
      }
      MemoryStats& stats = mNodes[leaf->second].stats;
      ++stats.count;
      stats.size += block.size;
      stats.peak = std::max(stats.peak, stats.size);
    }
  }
}

// Follows the layout that SendState uses for a heap after its name and reserved size: functions
// take the place of tag names and nodes the place of tags. A table from stack hash to leaf node
// ends it.
void MemoryCallTree::Write(PacketWriter& packet) const {
  packet.WriteUInt32(static_cast<uint32_t>(mNames.size()));
  for (const DebuggerString& name : mNames) {
    packet.WriteString(name.c_str());
    WriteSnapshotStats(packet, MemoryStats());
  }
  packet.WriteUInt32(static_cast<uint32_t>(mNodes.size()));
  for (const Node& node : mNodes) {
    packet.WriteUInt32(node.nameIndex);
    WriteSnapshotStats(packet, node.stats);
    packet.WriteUInt32(static_cast<uint32_t>(node.children.size()));
    for (const auto& child : node.children) packet.WriteUInt32(child.second);
  }
  // Stands where a heap says whether its blocks follow; the call tree has none.
  packet.WriteBool(false);
  packet.WriteUInt32(static_cast<uint32_t>(mLeaves.size()));
  for (const auto& leaf : mLeaves) {
    packet.WriteUInt32(leaf.first);
    packet.WriteUInt32(leaf.second);
  }
}

// ---------------------------------------------------------------------------
// Snapshots

void MemoryMonitor::SendSnapshot(const char* name, bool withBlocks) {
  ScopedLock lock;
  SendState(mHeaps, mTagNames, mTags, name, withBlocks);
}

void MemoryMonitor::SendState(const DebuggerVector<MemoryHeap>& heaps, const DebuggerVector<MemoryTagName>& names,
                              const DebuggerVector<MemoryTag>& tags, const char* name, bool withBlocks) {
  ScopedLock lock;
  MemoryCallTree tree;
  // With recording off the tree stays empty, but the CallStack heap is still written, with zero
  // counts.
  if (mRecordCallStacks) tree.Build(*this, heaps);
  Debugger::GetInstance()->Send(*this, kPacketSnapshot, [&](PacketWriter& packet) {
    packet.WriteString(name ? name : "");
    // The extra one is the CallStack heap written after the loop: two heaps are announced as
    // three.
    packet.WriteUInt32(static_cast<uint32_t>(heaps.size() + 1));
    for (uint32_t heap = 0; heap < heaps.size(); ++heap) {
      packet.WriteString(heaps[heap].name.c_str());
      packet.WriteUInt32(heaps[heap].reserved);
      packet.WriteUInt32(static_cast<uint32_t>(names.size()));
      for (const MemoryTagName& tagName : names) {
        packet.WriteString(tagName.text.c_str());
        WriteSnapshotStats(packet, SnapshotStatsOf(tagName.heaps, heap));
      }
      packet.WriteUInt32(static_cast<uint32_t>(tags.size()));
      for (const MemoryTag& tag : tags) {
        packet.WriteUInt32(tag.nameIndex);
        WriteSnapshotStats(packet, SnapshotStatsOf(tag.heaps, heap));
        packet.WriteUInt32(static_cast<uint32_t>(tag.children.size()));
        for (const auto& child : tag.children) packet.WriteUInt32(child.second);
      }
      packet.WriteBool(withBlocks);
      // Without blocks neither the block count nor the source table is written. The flag before
      // this line is what tells the reader.
      if (!withBlocks) continue;
      // Source texts are told apart by pointer and numbered per heap.
      DebuggerMap<const char*, uint32_t> sourceIndexes;
      DebuggerVector<const char*> sources;
      packet.WriteUInt32(static_cast<uint32_t>(heaps[heap].blocks.size()));
      for (const auto& entry : heaps[heap].blocks) {
        const MemoryBlock& block = entry.second;
        // A null source gets a number like any other pointer and goes out as an empty text.
        auto source = sourceIndexes.find(block.source);
        if (source == sourceIndexes.end()) {
          source = sourceIndexes.emplace(block.source, static_cast<uint32_t>(sources.size())).first;
          sources.push_back(block.source);
        }
        packet.WriteUInt32(block.handle);
        packet.WriteUInt32(block.tagId);
        packet.WriteUInt32(block.size);
        packet.WriteUInt32(source->second);
        packet.WriteUInt32(block.line);
        packet.WriteUInt32(block.mark);
        // Times are sent relative to mStartTime. With a start of 1000, a block from 1250 gives
        // 250, and one from 990 gives 0 instead of wrapping around.
        packet.WriteUInt64(block.allocatedAt < mStartTime ? 0 : block.allocatedAt - mStartTime);
        packet.WriteUInt32(block.callStackHash);
      }
      // The table follows the blocks because its size is known only after all of them have been
      // numbered.
      packet.WriteUInt32(static_cast<uint32_t>(sources.size()));
      for (const char* source : sources) packet.WriteString(source ? source : "");
    }
    packet.WriteString("CallStack");
    packet.WriteUInt32(heaps.empty() ? 0 : heaps[0].reserved);
    tree.Write(packet);
  });
}

void MemoryMonitor::SendLeaks() {
  // Held from the scan to the end of sending, so the monitor's blocks cannot change between the
  // two under this lock.
  ScopedLock lock;
  MemoryLeakDetector detector(*this);
  detector.Scan();
  SendState(detector.GetHeaps(), detector.GetTagNames(), detector.GetTags(), "Leaks", true);
}

// ---------------------------------------------------------------------------
// The leak scan

MemoryLeakDetector::MemoryLeakDetector(MemoryMonitor& monitor) : mMonitor(monitor) {}

void MemoryLeakDetector::SetStaticRange(uintptr_t begin, uintptr_t end) {
  mStatic.clear();
  // An empty or reversed range leaves mStatic empty. It still counts as set, so Prepare does not
  // ask the platform, and the scan then has nowhere to start.
  if (end > begin) mStatic.emplace_back(begin, end);
  mStaticSet = true;
}

// Copies names, ids and links of the tags without their stats, so that Scan can count the leaks
// alone. The result has a single heap.
void MemoryLeakDetector::CopyTags() {
  mHeaps.clear();
  mHeaps.emplace_back();
  mHeaps.back().name = "SYSTEM";
  mTagNames.clear();
  for (const MemoryTagName& name : mMonitor.GetTagNames()) {
    mTagNames.emplace_back();
    mTagNames.back().text = name.text;
  }
  mTags.clear();
  for (const MemoryTag& tag : mMonitor.GetTags()) {
    mTags.emplace_back();
    mTags.back().id = tag.id;
    mTags.back().nameIndex = tag.nameIndex;
    mTags.back().children = tag.children;
  }
}

// Splits the blocks into parallel arrays, where index i means the same block in each. ScanRange
// searches the addresses by halving, so the map has to yield its keys in ascending order.
void MemoryLeakDetector::MakeTargets(DebuggerMap<uint64_t, MemoryBlock>& blocks, Targets& targets) {
  targets = Targets();
  targets.addresses.reserve(blocks.size());
  targets.sizes.reserve(blocks.size());
  targets.blocks.reserve(blocks.size());
  for (auto& entry : blocks)
    if (entry.first == 0) {
      // A block with key 0 is no target, since as an address it would match zero words in the
      // scanned memory. It is never listed as a leak either.
      entry.second.mark = 0;
    } else {
      targets.addresses.push_back(entry.first);
      targets.sizes.push_back(entry.second.size);
      targets.blocks.push_back(&entry.second);
    }
  targets.marks.assign(targets.addresses.size(), 0);
}

void MemoryLeakDetector::Targets::WriteBack() const {
  // The pointers lead into the map given to MakeTargets, whose entries must stay in place until
  // this has run.
  for (size_t i = 0; i < blocks.size(); ++i) blocks[i]->mark = marks[i];
}

// Every block's mark starts at 0: the targets count from 0 and write all
// marks back after the scan.
void MemoryLeakDetector::Prepare() {
  if (!mStaticSet) {
    // Without the image's description the range stays empty: every block
    // is then a leak.
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
    mStatic.clear();
    if (platform::symbols::GetProgramStaticData(ranges)) mStatic.assign(ranges.begin(), ranges.end());
  }
  if (!mStatic.empty()) {
    uintptr_t bytes = 0;
    for (const auto& range : mStatic) bytes += range.second - range.first;
    Console::PrintLine("   Static Data: %d bytes", static_cast<int>(bytes));
  }
}

// Reads the program's memory word by word, redzones of the address sanitizer
// included: those reads are the scan's purpose.
__attribute__((no_sanitize("address"))) void MemoryLeakDetector::ScanRange(Targets& targets, uintptr_t first,
                                                                           uintptr_t last) {
  // The lines below read the first and last address, so there must be at least one target.
  if (targets.addresses.empty()) return;
  const uint64_t* const addresses = targets.addresses.data();
  const size_t count = targets.addresses.size();
  // Example: blocks at 0x1000, 0x1040 and 0x5000, the last 0x40 bytes long, give a span of 0x4040
  // and three wanted buckets. The shift becomes 13, and the four buckets hold 0, 2, 2 and 3. The
  // word 0x1048 falls in bucket 0, the search ends at index 1, and its offset is 8.
  const uint64_t lowest = addresses[0];
  const uint64_t highest = addresses[count - 1] + targets.sizes[count - 1];
  // Buckets of the address span, each holding the first block at or past
  // its start, narrow every search to the blocks of one bucket; at most
  // about one bucket for every block, and never more than 4 Mi of them.
  const uint64_t span = highest - lowest;
  const uint64_t wanted = std::min<uint64_t>(std::max<uint64_t>(count, 1), uint64_t{1} << 22);
  unsigned shift = 0;
  while ((span >> shift) >= wanted) ++shift;
  // One entry more than the highest bucket a word can fall in, because the search also reads
  // bucket + 1.
  const size_t bucketCount = static_cast<size_t>((span >> shift) + 2);
  DebuggerVector<uint32_t> buckets(bucketCount);
  for (size_t b = 0, i = 0; b < bucketCount; ++b) {
    const uint64_t start = lowest + (static_cast<uint64_t>(b) << shift);
    while (i < count && addresses[i] < start) ++i;
    buckets[b] = static_cast<uint32_t>(i);
  }
  // A list of pending ranges replaces recursion, so a long chain of blocks does not use up the
  // thread's stack.
  DebuggerVector<std::pair<uintptr_t, uintptr_t>> work;
  work.emplace_back(first, last);
  while (!work.empty()) {
    const auto [begin, end] = work.back();
    work.pop_back();
    // The start is rounded up to a multiple of 8, and a tail shorter than 8 bytes is not read.
    // Pointers stored at other alignments are not found.
    for (uintptr_t at = (begin + 7) & ~static_cast<uintptr_t>(7); at + 8 <= end; at += 8) {
      uint64_t value;
      std::memcpy(&value, reinterpret_cast<const void*>(at), 8);
      if (value < lowest || value >= highest) continue;
      const size_t bucket = static_cast<size_t>((value - lowest) >> shift);
      // Starts one block early, because the word may lie in a block that begins before its bucket
      // does.
      const uint64_t* from = addresses + (buckets[bucket] ? buckets[bucket] - 1 : 0);
      const uint64_t* to = addresses + std::min<size_t>(count, buckets[bucket + 1] + 1);
      const size_t after = static_cast<size_t>(std::upper_bound(from, to, value) - addresses);
      if (after == 0) continue;
      const size_t index = after - 1;
      const uint64_t offset = value - addresses[index];
      const uint32_t size = targets.sizes[index];
      // Only words within a block's first 64 bytes stand for the block.
      if (offset >= kMarkedBytes || offset >= std::max<uint32_t>(size, 1) || offset % 8 != 0) continue;
      // The mark counts the words that hit the block. Just the first hit queues its contents, so
      // blocks that point at each other cannot keep the loop running.
      const uint32_t mark = ++targets.marks[index];
      if (size > 3 && mark < 2)
        work.emplace_back(static_cast<uintptr_t>(addresses[index]), static_cast<uintptr_t>(addresses[index] + size));
    }
  }
}

void MemoryLeakDetector::Scan() {
  ScopedLock lock;
  Console::PrintLine("MemoryLeakDetector::Scan");
  CopyTags();
  Prepare();
  // The scan covers heap 0 alone, which must exist. The cast is needed because the marks are
  // written into the monitor's own blocks, where a later snapshot sends them.
  MemoryHeap& system = const_cast<MemoryHeap&>(mMonitor.GetHeaps()[0]);
  Targets targets;
  MakeTargets(system.blocks, targets);
  const uint64_t start = GetMilliseconds();
  for (const auto& range : mStatic) ScanRange(targets, range.first, range.second);
  // Must come before the leaks are copied, so that the copies start with the mark 0.
  targets.WriteBack();
  Console::PrintLine("Time=%d ms", static_cast<int>(GetMilliseconds() - start));
  for (size_t i = 0; i < targets.addresses.size(); ++i) {
    if (targets.marks[i] != 0) continue;
    const MemoryBlock& block = *targets.blocks[i];
    if (block.tagId < mTags.size()) {
      AddToStats(mTags[block.tagId].heaps, 0, block.size);
      const uint32_t nameIndex = mTags[block.tagId].nameIndex;
      if (nameIndex < mTagNames.size()) AddToStats(mTagNames[nameIndex].heaps, 0, block.size);
    }
    // Targets are in ascending order, so the end is the right hint for each insertion.
    mHeaps[0].blocks.emplace_hint(mHeaps[0].blocks.end(), targets.addresses[i], block);
  }
  // Leaks reached only from other leaks get marks of their own.
  Targets leaked;
  MakeTargets(mHeaps[0].blocks, leaked);
  // If leak A points to leak B, A keeps mark 0 and B gets a higher one, so a zero shows where a
  // leaked structure begins. Leaks that point at each other in a ring all end with marks above 0.
  for (size_t i = 0; i < leaked.addresses.size(); ++i)
    if (leaked.marks[i] == 0)
      ScanRange(leaked, static_cast<uintptr_t>(leaked.addresses[i]),
                static_cast<uintptr_t>(leaked.addresses[i] + leaked.sizes[i]));
  leaked.WriteBack();
  Console::PrintLine("Done.");
}

}  // namespace tbx::debugger
