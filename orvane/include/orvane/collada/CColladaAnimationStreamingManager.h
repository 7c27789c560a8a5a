// Animation streaming: documents exported with streamed animations keep their
// keys in one dynamic chunk per block of the timeline. The manager hands out
// shared blocks that hold those chunks while animations play inside them,
// prepares the block that follows a block in use, and can keep recently used
// chunks in a cache up to a byte limit.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "orvane/IReferenceCounted.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/SCollada.h"
#include "tbx/core/synchronization.h"

namespace orvane::collada {

class CColladaAnimationStreamingManager;

// What an animator asks for: the block of `database`'s document that covers
// `time` (milliseconds) of `clip`, a record with its start time (s32) at 8
// and its end time at 12; a null clip is the document's whole range.
struct SAnimationBlockKey {
  const CColladaDatabase* database = nullptr;
  const u8* clip = nullptr;
  s32 time = 0;
};

// A time range of a streamed document with its keys loaded. The manager's
// list holds one reference; every user another.
class CAnimationBlock {
 public:
  // Looks up the record covering `time`, loads its chunk and registers the
  // block with the manager.
  CAnimationBlock(const CColladaDatabase& database, const u8* clip, s32 time);
  CAnimationBlock(const CAnimationBlock&) = delete;
  CAnimationBlock& operator=(const CAnimationBlock&) = delete;

  // A user more; the first user prepares the following block.
  void grab();
  // A user less; a block nobody uses goes unless it is the prepared
  // successor of a block in use.
  void drop();
  // Builds (or finds) the block that follows this one in the clip, looping
  // to the clip's start at its end.
  void prepareNextBlock();
  // Same file and clip, and the time inside the block's range or outside
  // the clip's (such a time is served by any block).
  bool contains(const SAnimationBlockKey& key) const;
  // The block of the key reached from `start` along the links; null when
  // the walk leaves the chain.
  static CAnimationBlock* findInChain(CAnimationBlock* start, const SAnimationBlockKey& key);

  s32 getReferenceCount() const { return ReferenceCount.load(); }
  s32 getStart() const;
  s32 getEnd() const;
  const u8* getClip() const { return Clip; }
  const CColladaDatabase& getDatabase() const { return Database; }
  // The block's key data (its chunk, beginning with the key data table);
  // empty when the chunk did not load or failed its check.
  res::span getData() const;
  CAnimationBlock* getNext() const { return Next; }
  CAnimationBlock* getPrevious() const { return Previous; }
  // The on-demand record of the block's keys.
  u8* getRecord() const { return Data.record(); }

 private:
  friend class CColladaAnimationStreamingManager;
  ~CAnimationBlock() = default;
  // Unregisters, unlinks (destroying a successor nobody uses) and frees.
  void destroy();
  // Whether every animated channel finds its keys in the chunk.
  bool checkData() const;

  std::atomic<s32> ReferenceCount{0};
  CColladaDatabase Database;  // keeps the file loaded while the block lives
  const u8* Clip;
  const u8* Record = nullptr;
  res::onDemandPointer<SAnimationData> Data;
  bool Valid = false;
  CAnimationBlock* Next = nullptr;
  CAnimationBlock* Previous = nullptr;
};

// What an animator keeps per animation it plays: one user of one block.
struct SAnimationBlockHolder {
  CAnimationBlock* block = nullptr;
};

class CColladaAnimationStreamingManager : public IReferenceCounted {
 public:
  // The instance, null before the engine device made it.
  static CColladaAnimationStreamingManager* getInst();

  // Publishes the instance; the destructor clears it.
  CColladaAnimationStreamingManager();
  ~CColladaAnimationStreamingManager() override;

  // The block covering the key (no reference added for the caller); null
  // when the document has no animation channels.
  CAnimationBlock* getBlock(const SAnimationBlockKey& key);
  // Makes the holder hold the block that covers the key; a holder already
  // holding it, or a time outside the clip, keeps its block.
  void updateHolder(const SAnimationBlockKey& key, SAnimationBlockHolder& holder);
  // Lets the holder's block go.
  void releaseHolder(SAnimationBlockHolder& holder);

  void registerBlock(CAnimationBlock* block);
  void unregisterBlock(CAnimationBlock* block);
  void cacheChunk(CAnimationBlock* block);
  void evict();
  // Drops every cached chunk of the file.
  void removeFileData(const std::string& fileName);

  // Bytes of chunks the cache may keep unheld; 0 or less caches nothing.
  // The engine leaves it at 0.
  void setMaxCacheSize(s32 bytes);
  s32 getMaxCacheSize() const { return MaxCacheSize; }
  s32 getMemoryUsage() const { return MemoryUsage; }
  u32 getCachedChunkCount();
  u32 getBlockCount();

 private:
  friend class CAnimationBlock;
  struct SCacheEntry {
    s32 size;
    res::onDemandPointer<SAnimationData> chunk;
    std::string fileName;
  };
  class CLockGuard;

  std::vector<CAnimationBlock*> Blocks;  // by (file, clip, record start)
  std::vector<SCacheEntry> Cache;        // oldest first
  s32 MaxCacheSize = 0;
  s32 MemoryUsage = 0;
  tbx::RecursiveSpinLock Lock;
};

}  // namespace orvane::collada
