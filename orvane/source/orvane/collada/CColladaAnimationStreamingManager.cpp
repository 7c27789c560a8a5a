// The animation streaming manager and its blocks: the sorted list of live
// blocks, the chains of blocks and their prepared successors, and the chunk
// cache. Every operation on the list, the links and the cache runs under the
// manager's recursive spin lock.
#include "orvane/collada/CColladaAnimationStreamingManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "orvane/collada/CColladaOnDemandReader.h"
#include "orvane/collada/CTrackHandler.h"
#include "orvane/core/profilerCategories.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"
#include "tbx/debugger/profiler.h"

namespace orvane::collada {
namespace {

std::atomic<CColladaAnimationStreamingManager*> sInstance{nullptr};

// A block record of the clip table: start time at 0, end time at 4, the
// on-demand record of its keys at 8.
constexpr u32 kBlockStart = 0;
constexpr u32 kBlockEnd = 4;
// A clip: start time at 8, end time at 12.
constexpr u32 kClipStart = 8;
constexpr u32 kClipEnd = 12;
// The document's own whole range, a clip record in the root.
constexpr u32 kWholeRange = 40;

s32 clipStart(const u8* clip) { return res::readS32(clip + kClipStart); }
s32 clipEnd(const u8* clip) { return res::readS32(clip + kClipEnd); }

const CResFile* fileOf(const CColladaDatabase& database) { return database.getResFile().get(); }

const u8* clipOrWholeRange(const CColladaDatabase& database, const u8* clip) {
  return clip ? clip : reinterpret_cast<const u8*>(database.getCollada()) + kWholeRange;
}

u32 channelCount(const CColladaDatabase& database) {
  const auto* root = reinterpret_cast<const u8*>(database.getCollada());
  return root ? database.getView().arrayOf(root + SLibraryAnimations::kChannels, SAnimationChannel::kSize).count : 0;
}

CColladaAnimationStreamingManager& manager() {
  CColladaAnimationStreamingManager* instance = sInstance.load();
  TBX_ASSERT_MSG(instance, "animation blocks need the animation streaming manager");
  return *instance;
}

// The order of the list: file, clip, then a time.
bool before(const CResFile* fileA, const u8* clipA, s32 timeA, const CResFile* fileB, const u8* clipB, s32 timeB) {
  if (fileA != fileB) return std::less<const CResFile*>()(fileA, fileB);
  if (clipA != clipB) return std::less<const u8*>()(clipA, clipB);
  return timeA < timeB;
}

}  // namespace

class CColladaAnimationStreamingManager::CLockGuard {
 public:
  explicit CLockGuard(CColladaAnimationStreamingManager& owner) : mOwner(owner) { mOwner.Lock.Lock(); }
  ~CLockGuard() { mOwner.Lock.Unlock(); }
  CLockGuard(const CLockGuard&) = delete;
  CLockGuard& operator=(const CLockGuard&) = delete;

 private:
  CColladaAnimationStreamingManager& mOwner;
};

// ---------------------------------------------------------------------------
// Blocks.

CAnimationBlock::CAnimationBlock(const CColladaDatabase& database, const u8* clip, s32 time)
    : Database(database), Clip(clipOrWholeRange(database, clip)) {
  Record = Database.findAnimationClip(time);
  u8* onDemand = Record ? const_cast<u8*>(Record) + SAnimationClip::kData : nullptr;
  Data = res::onDemandPointer<SAnimationData>(onDemand);
  if (onDemand && !(res::data(onDemand) && res::mark(onDemand) != 0)) {
    const auto* root = reinterpret_cast<const u8*>(Database.getCollada());
    TBX_ASSERT_MSG((res::read32(root + SLibraryAnimations::kFlags) & SLibraryAnimations::EF_DYNAMIC) != 0, "%s\n%s",
                   "(database.getCollada().libraryAnimations.flags & SLibraryAnimations::EF_DYNAMIC) != 0",
                   "animation data on demand pointers when not exported with -stream_animations shouldhave been "
                   "already set up in post load processs");
    tbx::debugger::ProfilerScope scope("[Orvane] Read animation block", nullptr, SceneCategory());
    CColladaOnDemandReader reader(Database.getCollada());
    Data = res::onDemandPointer<SAnimationData>(onDemand, reader, 1);
  }
  Valid = checkData();
  if (onDemand && !Valid)
    os::logf(ELL_WARNING, "Animation block %d of \"%s\" is not played: its keys do not fit its channels",
             Record ? res::readS32(Record + kBlockStart) : 0, Database.getFileName() ? Database.getFileName() : "");
  manager().registerBlock(this);
  TBX_ASSERT(ReferenceCount.load() == 1);
}

s32 CAnimationBlock::getStart() const { return Record ? res::readS32(Record + kBlockStart) : 0; }
s32 CAnimationBlock::getEnd() const { return Record ? res::readS32(Record + kBlockEnd) : 0; }

res::span CAnimationBlock::getData() const {
  return Valid ? res::dataSpan(Data.record()) : res::span{};
}

bool CAnimationBlock::checkData() const {
  const u8* onDemand = Data.record();
  if (!onDemand || !res::data(onDemand)) return false;
  const res::span chunk = res::dataSpan(onDemand);
  const res::view within(&chunk, 1);
  if (!within.holds(chunk.begin, 8)) return false;
  // The chunk begins with its key data table.
  const res::array sources = within.arrayOf(chunk.begin, SKeySource::kSize);
  const res::view view = Database.getView();
  const auto* root = reinterpret_cast<const u8*>(Database.getCollada());
  const res::array channels = view.arrayOf(root + SLibraryAnimations::kChannels, SAnimationChannel::kSize);
  for (u32 i = 0; i < channels.count; ++i) {
    const u8* channel = channels.at(i, SAnimationChannel::kSize);
    if (!runtimeSlot<CTrackHandler>(channel + SAnimationChannel::kHandler)) continue;
    if (checkKeySources(within, channel, sources.first, sources.count)) return false;
  }
  return true;
}

void CAnimationBlock::grab() {
  if (ReferenceCount.fetch_add(1) + 1 == 2 && !Next) prepareNextBlock();
}

void CAnimationBlock::drop() {
  CColladaAnimationStreamingManager& owner = manager();
  CColladaAnimationStreamingManager::CLockGuard lock(owner);
  TBX_ASSERT(ReferenceCount.load() > 0);
  if (ReferenceCount.fetch_sub(1) - 1 != 1) return;
  if (Previous && Previous->getReferenceCount() != 1) {
    // The successor its predecessor prepared stays; a successor of its own
    // that nobody uses goes.
    if (Next && Next != this && Next->getReferenceCount() == 1) Next->destroy();
    return;
  }
  destroy();
}

void CAnimationBlock::destroy() {
  manager().unregisterBlock(this);
  if (Next && Next != this) {
    TBX_ASSERT(Next->Previous == this);
    CAnimationBlock* next = Next;
    next->Previous = nullptr;
    Next = nullptr;
    if (next->getReferenceCount() == 1) next->destroy();
  }
  if (Previous && Previous != this) {
    TBX_ASSERT(Previous->Next == this);
    Previous->Next = nullptr;
  }
  delete this;
}

void CAnimationBlock::prepareNextBlock() {
  TBX_ASSERT(!Next);
  const s32 start = clipStart(Clip);
  const s32 end = clipEnd(Clip);
  s32 t;
  if (getEnd() >= end) {
    t = start;
    if (getStart() <= start) {
      // The block covers the whole clip: its own successor.
      Next = this;
      return;
    }
  } else {
    t = getEnd() + 1;
  }
  tbx::debugger::ProfilerScope scope("[Orvane] CAnimationBlock::prepareNextBlock()", nullptr,
                                     tbx::debugger::DefaultCategory());
  const SAnimationBlockKey key{&Database, Clip, std::clamp(t, std::min(start, end), std::max(start, end))};
  CAnimationBlock* next = manager().getBlock(key);
  TBX_ASSERT(next && next != this);
  if (!next || next == this) return;
  // A block can be the successor of two blocks: the clip's last block loops
  // to the block covering its start, which may already follow a block played
  // before the clip's start or after its end. Links stay paired: the earlier
  // predecessor lets it go, so no block names a successor that is freed with
  // another block's chain.
  if (next->Previous && next->Previous != this) {
    TBX_ASSERT(next->Previous->Next == next);
    next->Previous->Next = nullptr;
  }
  Next = next;
  next->Previous = this;
}

bool CAnimationBlock::contains(const SAnimationBlockKey& key) const {
  if (fileOf(*key.database) != fileOf(Database) || clipOrWholeRange(*key.database, key.clip) != Clip) return false;
  if (key.time >= getStart() && key.time <= getEnd()) return true;
  return key.time < clipStart(Clip) || key.time > clipEnd(Clip);
}

CAnimationBlock* CAnimationBlock::findInChain(CAnimationBlock* start, const SAnimationBlockKey& key) {
  if (!start || fileOf(*key.database) != fileOf(start->Database) ||
      clipOrWholeRange(*key.database, key.clip) != start->Clip)
    return nullptr;
  // Records leave no gap in a well-formed table; the step bound ends a walk
  // that would swing between two blocks around a gap.
  size_t steps = manager().Blocks.size() + 1;
  CAnimationBlock* block = start;
  while (steps-- > 0) {
    if (key.time >= block->getStart() && key.time <= block->getEnd()) return block;
    block = key.time > block->getEnd() ? block->Next : block->Previous;
    if (!block || block == start) return nullptr;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Manager.

CColladaAnimationStreamingManager* CColladaAnimationStreamingManager::getInst() { return sInstance.load(); }

CColladaAnimationStreamingManager::CColladaAnimationStreamingManager() {
  CColladaAnimationStreamingManager* none = nullptr;
  const bool first = sInstance.compare_exchange_strong(none, this);
  TBX_ASSERT_MSG(first, "a second animation streaming manager");
  if (!first) sInstance.store(this);
}

CColladaAnimationStreamingManager::~CColladaAnimationStreamingManager() {
  CColladaAnimationStreamingManager* self = this;
  const bool was = sInstance.compare_exchange_strong(self, nullptr);
  TBX_ASSERT_MSG(was, "the animation streaming manager ends but is not the instance");
}

CAnimationBlock* CColladaAnimationStreamingManager::getBlock(const SAnimationBlockKey& key) {
  if (!key.database || channelCount(*key.database) == 0) return nullptr;
  CLockGuard lock(*this);
  const CResFile* file = fileOf(*key.database);
  const u8* clip = clipOrWholeRange(*key.database, key.clip);
  const auto found = std::lower_bound(Blocks.begin(), Blocks.end(), key, [&](const CAnimationBlock* block, const SAnimationBlockKey&) {
    return before(fileOf(block->Database), block->Clip, block->getEnd(), file, clip, key.time);
  });
  if (found != Blocks.end() && (*found)->contains(key)) return *found;
  return new CAnimationBlock(*key.database, clip, key.time);
}

void CColladaAnimationStreamingManager::updateHolder(const SAnimationBlockKey& key, SAnimationBlockHolder& holder) {
  // The holder's block lives while it holds it, and what contains reads of
  // it never changes.
  if (holder.block && holder.block->contains(key)) return;
  CLockGuard lock(*this);
  CAnimationBlock* block = holder.block ? CAnimationBlock::findInChain(holder.block, key) : nullptr;
  if (!block) block = getBlock(key);
  if (!block) return;
  block->grab();
  CAnimationBlock* old = holder.block;
  holder.block = block;
  if (old) old->drop();
}

void CColladaAnimationStreamingManager::releaseHolder(SAnimationBlockHolder& holder) {
  CLockGuard lock(*this);
  CAnimationBlock* old = holder.block;
  holder.block = nullptr;
  if (old) old->drop();
}

void CColladaAnimationStreamingManager::registerBlock(CAnimationBlock* block) {
  CLockGuard lock(*this);
  const CResFile* file = fileOf(block->Database);
  const auto at = std::lower_bound(Blocks.begin(), Blocks.end(), block, [](const CAnimationBlock* a, const CAnimationBlock* b) {
    return before(fileOf(a->Database), a->Clip, a->getStart(), fileOf(b->Database), b->Clip, b->getStart());
  });
  TBX_ASSERT_MSG(at == Blocks.end() || fileOf((*at)->Database) != file || (*at)->Clip != block->Clip ||
                     (*at)->getStart() != block->getStart() || (*at)->getEnd() != block->getEnd(),
                 "two animation blocks for one record");
  Blocks.insert(at, block);
  block->grab();
  if (u8* record = block->getRecord(); record && res::referenceCount(record) == 1) cacheChunk(block);
}

void CColladaAnimationStreamingManager::unregisterBlock(CAnimationBlock* block) {
  CLockGuard lock(*this);
  const auto at = std::find(Blocks.begin(), Blocks.end(), block);
  TBX_ASSERT_MSG(at != Blocks.end(), "an animation block missing from the list");
  if (at == Blocks.end()) return;
  Blocks.erase(at);
  block->ReferenceCount.fetch_sub(1);
}

void CColladaAnimationStreamingManager::cacheChunk(CAnimationBlock* block) {
  CLockGuard lock(*this);
  if (MaxCacheSize <= 0) return;
  u8* record = block->getRecord();
  evict();
  const s32 size = res::readS32(record + res::ondemand::kSize);
  MemoryUsage += size;
  evict();
  // Appended after the second eviction: a new entry is never its own victim.
  const char* name = block->getDatabase().getFileName();
  Cache.push_back(SCacheEntry{size, res::onDemandPointer<SAnimationData>(record), name ? name : ""});
}

void CColladaAnimationStreamingManager::evict() {
  CLockGuard lock(*this);
  for (auto entry = Cache.begin(); entry != Cache.end() && MemoryUsage > MaxCacheSize;) {
    if (res::referenceCount(entry->chunk.record()) == 1) {
      MemoryUsage -= entry->size;
      entry = Cache.erase(entry);
    } else {
      ++entry;
    }
  }
  if (MemoryUsage > MaxCacheSize)
    os::log("AnimationStreamingManager : Memory usage exceed maximum cache size", ELL_WARNING);
}

void CColladaAnimationStreamingManager::removeFileData(const std::string& fileName) {
  // Other threads cache and evict other files' chunks meanwhile.
  CLockGuard lock(*this);
  for (auto entry = Cache.begin(); entry != Cache.end();) {
    if (entry->fileName == fileName) {
      MemoryUsage -= entry->size;
      entry = Cache.erase(entry);
    } else {
      ++entry;
    }
  }
}

void CColladaAnimationStreamingManager::setMaxCacheSize(s32 bytes) {
  CLockGuard lock(*this);
  MaxCacheSize = bytes;
}

u32 CColladaAnimationStreamingManager::getCachedChunkCount() {
  CLockGuard lock(*this);
  return static_cast<u32>(Cache.size());
}

u32 CColladaAnimationStreamingManager::getBlockCount() {
  CLockGuard lock(*this);
  return static_cast<u32>(Blocks.size());
}

}  // namespace orvane::collada
