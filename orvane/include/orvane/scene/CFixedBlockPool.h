// A store of equally sized blocks in one allocation. Blocks are chained into
// block lists, one per element class (an element size and an alignment); a
// bitmap marks the blocks in use. Each block starts with an 8-byte header
// (live, capacity, next, previous; 0xFFFF links to none) and holds its
// elements after it, aligned for their class.
#pragma once

#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {

class CFixedBlockPool : public IReferenceCounted {
 public:
  static constexpr u16 NONE = 0xFFFF;
  static constexpr u32 NOT_FOUND = 0xFFFFFFFF;
  static constexpr u32 HEADER_SIZE = 8;

  struct SBlockHeader {
    u16 Live = 0;
    u16 Capacity = 0;
    u16 Next = NONE;
    u16 Previous = NONE;
  };

  struct SBlockList {
    u16 ElementSize = 0;
    u16 Alignment = 0;
    u16 First = NONE;
    u16 Last = NONE;
  };

  // `blockCount` must be below 65535, so 0xFFFF is left for none; a larger
  // count is a programming error and makes an empty pool. Every block starts
  // free with the header {0, 0, 0xFFFF, 0xFFFF}.
  CFixedBlockPool(u32 blockSize, u32 blockCount);

  // The lowest index i, from <= i < to, whose bit is clear, or NOT_FOUND.
  // `to` is first lowered to the bitmap's bit count (word count x 32). A
  // range that starts at or beyond its end is a programming error and finds
  // nothing.
  static u32 findFirstClear(const u32* words, u32 wordCount, u32 from, u32 to);
  u32 findFirstClear(u32 from, u32 to) const;

  // A new list head with no blocks; its index.
  u32 addBlockList();
  u32 getBlockListCount() const { return static_cast<u32>(Lists.size()); }
  SBlockList& getBlockList(u32 index) { return Lists[index]; }

  // Takes the first free block for `list`, stores the class in the list's
  // head and appends the block to the list; the aligned address of its
  // element data, or null when no block is free.
  void* allocateBlock(u16 elementSize, u16 alignment, SBlockList& list);
  // The same for a list by index, with the class its head holds.
  void* allocateBlock(u32 listIndex);

  // Takes the block holding `address` out of `list` and frees it; its element
  // data is not touched. An address outside the pool's storage is a
  // programming error and changes nothing.
  void releaseBlock(const void* address, SBlockList& list);
  // The same for a list by index; an index past the lists is a programming
  // error and changes nothing.
  void releaseBlock(const void* address, u32 listIndex);

  SBlockHeader getBlockHeader(u32 index) const;
  bool isBlockUsed(u32 index) const { return (Used[index / 32] >> (index % 32)) & 1u; }
  u32 getBlockCount() const { return BlockCount; }
  u32 getBlockSize() const { return BlockSize; }
  u8* getBlock(u32 index) const { return Blocks.get() + static_cast<size_t>(index) * BlockSize; }
  const std::vector<u32>& getUsedBitmap() const { return Used; }

 private:
  void setBlockHeader(u32 index, const SBlockHeader& header);

  std::unique_ptr<u8[]> Blocks;
  u32 BlockCount = 0;
  u32 BlockSize = 0;
  std::vector<u32> Used;
  std::vector<SBlockList> Lists;
};

using CFixedBlockPoolPtr = boost::intrusive_ptr<CFixedBlockPool>;

}  // namespace orvane::scene
