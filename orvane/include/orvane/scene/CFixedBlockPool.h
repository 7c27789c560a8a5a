// A counted store of equally sized blocks in one allocation, numbered with
// 16 bits. Users take one block at a time for a block class (an element size
// and an alignment); the blocks of one class are chained into a list so that
// all its storage can be walked, and a bitmap marks the blocks in use. Each
// block starts with an 8-byte header (live, capacity, next, previous; 0xFFFF
// links to none) and holds its elements after it, aligned for their class.
// The particle scene nodes keep their particles here.
#pragma once

#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {

class CFixedBlockPool : public IReferenceCounted {
 public:
  using IReferenceCountedPtr = boost::intrusive_ptr<IReferenceCounted>;
  static constexpr u16 NONE = 0xFFFF;
  static constexpr u32 NOT_FOUND = 0xFFFFFFFF;
  static constexpr u32 HEADER_SIZE = 8;
  // The most blocks a pool holds: 0xFFFF is the number of no block.
  static constexpr u32 MAX_BLOCKS = 0xFFFE;

  struct SBlockHeader {
    // Free for the owner of the block; the particle node keeps its count here.
    u16 Live = 0;
    u16 Capacity = 0;
    u16 Next = NONE;
    u16 Previous = NONE;
  };

  struct SBlockClass {
    u16 elementSize = 0;
    u16 alignment = 0;
    u16 head = NONE;
    u16 tail = NONE;
  };

  // A count above MAX_BLOCKS is refused with an error line and makes an empty
  // pool. The storage is zeroed and every block starts free with the header
  // {0, 0, 0xFFFF, 0xFFFF}.
  CFixedBlockPool(u32 blockSize, u32 blockCount);

  // The lowest index i, from <= i < to, whose bit is clear, or NOT_FOUND.
  // `to` is first lowered to the bitmap's bit count (word count x 32). A
  // range that starts at or beyond its end is a programming error and finds
  // nothing.
  static u32 findFirstClear(const u32* words, u32 wordCount, u32 from, u32 to);
  u32 findFirstClear(u32 from, u32 to) const;

  // A new class owning no block; its index. The alignment keeps its low 8
  // bits. A class whose element size or alignment is 0, or whose element
  // does not fit behind the header of a block, is refused with an error line:
  // its index is still handed out, but allocating for it answers null.
  u32 addClass(u32 elementSize, u32 alignment);
  u32 getClassCount() const { return static_cast<u32>(mClasses.size()); }
  const SBlockClass& getClass(u32 index) const { return mClasses[index]; }

  // Takes the lowest free block for the class and appends it to the class's
  // list; the aligned address of its element data. Null when no block is
  // free, the class was refused, or the index names no class (the last with
  // an error line). Capacities above 0xFFFF elements are cut to 0xFFFF.
  void* allocate(u32 classIndex);

  // Gives the block holding `address` back to the pool: it leaves the class's
  // list and takes the free header; its element data is not touched. An
  // address outside the storage asserts and changes nothing; a block that is
  // not taken, or taken by another class, is refused with an error line.
  void release(const void* address, u32 classIndex);

  // What users may hang on the pool: two counted references and one block
  // of memory from malloc, let go and freed with the pool.
  void setReference(u32 slot, const IReferenceCountedPtr& object);
  const IReferenceCountedPtr& getReference(u32 slot) const { return mReferences[slot & 1]; }
  void setOwnedMemory(void* memory);
  void* getOwnedMemory() const { return mOwnedMemory.get(); }

  SBlockHeader getBlockHeader(u32 index) const;
  void setBlockHeader(u32 index, const SBlockHeader& header);
  bool isBlockUsed(u32 index) const { return (mUsed[index / 32] >> (index % 32)) & 1u; }
  u32 getBlockCount() const { return mBlockCount; }
  u32 getBlockSize() const { return mBlockSize; }
  u8* getBlock(u32 index) const { return mBlocks.get() + static_cast<size_t>(index) * mBlockSize; }
  // The block number of an address inside the storage, NOT_FOUND elsewhere.
  u32 blockOf(const void* address) const;
  // Where a block's element data begins for the class.
  u8* getBlockData(u32 index, u32 classIndex) const;
  const std::vector<u32>& getUsedBitmap() const { return mUsed; }

 protected:
  ~CFixedBlockPool() override;

 private:
  struct SFree {
    void operator()(void* memory) const;
  };
  struct SAlignedDelete {
    void operator()(u8* storage) const;
  };

  // Aligned to 256, so that where a class's data begins inside a block
  // depends only on the block's number.
  std::unique_ptr<u8[], SAlignedDelete> mBlocks;
  u32 mBlockCount = 0;
  u32 mBlockSize = 0;
  std::vector<u32> mUsed;
  std::vector<SBlockClass> mClasses;
  // Where a class's data begins in every block and how many elements fit,
  // when that is the same for all blocks (the alignment divides the block
  // size and the storage's); `Fixed` false asks for the sums each time.
  struct SLayout {
    u32 DataOffset = 0;
    u16 Capacity = 0;
    bool Fixed = false;
  };
  std::vector<SLayout> mLayouts;
  // log2 of the block size when that is a power of two, else 0.
  u32 mBlockShift = 0;
  // The class that took each block (NONE while free): a release names its
  // block's class, and a wrong one would break two lists.
  std::vector<u16> mOwners;
  IReferenceCountedPtr mReferences[2];
  std::unique_ptr<void, SFree> mOwnedMemory;
};

using CFixedBlockPoolPtr = boost::intrusive_ptr<CFixedBlockPool>;

}  // namespace orvane::scene
