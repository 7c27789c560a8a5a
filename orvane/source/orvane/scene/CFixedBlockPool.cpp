// The fixed-block pool: construction, the free-block search, classes, and
// taking and giving back blocks in their class lists.
#include "orvane/scene/CFixedBlockPool.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::scene {

namespace {
// Operator new and delete must be given the same alignment, so both use this constant. addClass
// also relies on it when it looks for alignments that divide 256.
constexpr std::align_val_t kStorageAlignment{256};

// The first multiple of `alignment` at or after `address`.
std::uintptr_t alignUp(std::uintptr_t address, std::uintptr_t alignment) {
  // Dividing rather than masking lets alignments that are not powers of two work: address 10
  // aligned to 12 gives 21 / 12 * 12 = 12. The alignment must not be 0.
  return (address + alignment - 1) / alignment * alignment;
}
}  // namespace

// The memory ends in std::free, so it must come from malloc or its relatives, not from new.
void CFixedBlockPool::SFree::operator()(void* memory) const { std::free(memory); }

void CFixedBlockPool::SAlignedDelete::operator()(u8* storage) const { ::operator delete[](storage, kStorageAlignment); }

CFixedBlockPool::CFixedBlockPool(u32 blockSize, u32 blockCount) {
  TBX_ASSERT(blockCount <= MAX_BLOCKS);
  TBX_ASSERT(blockSize >= HEADER_SIZE);
  // The limits are tested again after the asserts, and a refused pool returns before any storage
  // is allocated.
  if (blockCount > MAX_BLOCKS || blockSize < HEADER_SIZE) {
    os::logf(ELL_ERROR, "Fixed-block pool: %u blocks of %u bytes cannot be made (at most %u blocks of at least %u bytes); the pool is empty.",
             blockCount, blockSize, MAX_BLOCKS, HEADER_SIZE);
    return;
  }
  mBlockSize = blockSize;
  mBlockCount = blockCount;
  // The product is taken in size_t to avoid a 32-bit overflow. At least one byte is asked for, so
  // a pool of zero blocks still has storage and passes the mBlocks tests; allocate turns it away
  // by its block count.
  const size_t bytes = std::max<size_t>(static_cast<size_t>(blockSize) * blockCount, 1);
  mBlocks.reset(static_cast<u8*>(::operator new[](bytes, kStorageAlignment)));
  std::memset(mBlocks.get(), 0, bytes);
  for (u32 i = 0; i < blockCount; ++i) setBlockHeader(i, SBlockHeader{});
  // One bit a block, rounded up to whole words: 33 blocks take 2 words, which leaves 31 bits that
  // belong to no block.
  mUsed.assign((blockCount + 31) / 32, 0u);
  mOwners.assign(blockCount, NONE);
  // For power-of-two sizes blockOf can shift instead of dividing: 64-byte blocks give a shift of
  // 6.
  if (std::has_single_bit(blockSize)) mBlockShift = static_cast<u32>(std::countr_zero(blockSize));
}

CFixedBlockPool::~CFixedBlockPool() = default;

// Searches the half-open range from `from` to `to`, a word at a time. With from 5, to 40, a full
// first word and 0x3 in the second, word 0 has nothing clear, word 1 inverted and cut to its low 8
// bits is 0xFC, and the answer is 32 + 2 = 34.
u32 CFixedBlockPool::findFirstClear(const u32* words, u32 wordCount, u32 from, u32 to) {
  to = static_cast<u32>(std::min<u64>(to, static_cast<u64>(wordCount) * 32));
  TBX_ASSERT(from < to);
  if (from >= to) return NOT_FOUND;
  const auto hit = [](u32 word, u32 clear) { return word * 32 + static_cast<u32>(std::countr_zero(clear)); };
  const u32 lastWord = (to - 1) / 32;
  u32 w = from / 32;
  // Inverted, a clear bit is a set one; bits below `from` are ignored.
  u32 clear = ~words[w] & (~0u << (from % 32));
  if (w != lastWord) {
    if (clear != 0) return hit(w, clear);
    for (++w; w < lastWord; ++w)
      if (words[w] != ~0u) return hit(w, ~words[w]);
    clear = ~words[w];
  }
  // In the last word, bits from `to` on are ignored.
  if (to % 32 != 0) clear &= ~(~0u << (to % 32));
  return clear != 0 ? hit(w, clear) : NOT_FOUND;
}

u32 CFixedBlockPool::findFirstClear(u32 from, u32 to) const {
  return findFirstClear(mUsed.data(), static_cast<u32>(mUsed.size()), from, to);
}

// A refused class is still appended and gets an index, so later classes keep their numbers;
// allocate returns null for it.
u32 CFixedBlockPool::addClass(u32 elementSize, u32 alignment) {
  const u32 index = static_cast<u32>(mClasses.size());
  SBlockClass record;
  // Only the low byte is kept: 256 becomes 0 and is refused below, while 272 becomes 16.
  record.alignment = static_cast<u16>(alignment & 0xFF);
  // The data offset repeats with the block number every `alignment` blocks
  // at most (the storage itself is aligned to 256): the worst one decides.
  u32 worstOffset = 0;
  if (record.alignment != 0 && mBlocks)
    for (u32 d = 0; d < std::min<u32>(mBlockCount, record.alignment); ++d) {
      const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(getBlock(d));
      worstOffset = std::max(worstOffset, static_cast<u32>(alignUp(start + HEADER_SIZE, record.alignment) - start));
    }
  // The sum is made in 64 bits, so a huge element size cannot wrap round and seem to fit.
  const bool fits = mBlocks && u64(worstOffset) + elementSize <= mBlockSize;
  if (elementSize == 0 || elementSize > 0xFFFF || record.alignment == 0 || !fits) {
    os::logf(ELL_ERROR,
             "Fixed-block pool: class %u of %u-byte elements aligned to %u (kept as %u) does not fit blocks of %u "
             "bytes; nothing is allocated for it.",
             index, elementSize, alignment, record.alignment, mBlockSize);
    record.alignment = 0;
  } else {
    record.elementSize = static_cast<u16>(elementSize);
  }
  SLayout layout;
  // If the alignment divides both 256 and the block size, all blocks share one data offset, and
  // offset and capacity can be worked out once. The element size is tested first because a refused
  // class has alignment 0, which must not reach the modulo.
  if (record.elementSize != 0 && 256 % record.alignment == 0 && mBlockSize % record.alignment == 0) {
    layout.Fixed = true;
    layout.DataOffset = static_cast<u32>(alignUp(HEADER_SIZE, record.alignment));
    layout.Capacity = static_cast<u16>(std::min<u32>((mBlockSize - layout.DataOffset) / record.elementSize, NONE));
  }
  mClasses.push_back(record);
  mLayouts.push_back(layout);
  return index;
}

CFixedBlockPool::SBlockHeader CFixedBlockPool::getBlockHeader(u32 index) const {
  // Headers are copied in and out rather than accessed through a pointer, since an odd block size
  // can put them at unaligned addresses.
  SBlockHeader header;
  std::memcpy(&header, getBlock(index), sizeof header);
  return header;
}

void CFixedBlockPool::setBlockHeader(u32 index, const SBlockHeader& header) {
  std::memcpy(getBlock(index), &header, sizeof header);
}

u8* CFixedBlockPool::getBlockData(u32 index, u32 classIndex) const {
  if (classIndex < mLayouts.size() && mLayouts[classIndex].Fixed) return getBlock(index) + mLayouts[classIndex].DataOffset;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(getBlock(index));
  // An unknown or refused class is treated as alignment 1, so the data follows the header
  // directly.
  const u16 alignment = classIndex < mClasses.size() && mClasses[classIndex].alignment ? mClasses[classIndex].alignment : 1;
  return reinterpret_cast<u8*>(alignUp(start + HEADER_SIZE, alignment));
}

void* CFixedBlockPool::allocate(u32 classIndex) {
  if (classIndex >= mClasses.size()) {
    os::logf(ELL_ERROR, "Fixed-block pool: no class %u (%u classes); no block is taken.", classIndex,
             static_cast<u32>(mClasses.size()));
    return nullptr;
  }
  SBlockClass& blockClass = mClasses[classIndex];
  if (blockClass.elementSize == 0 || mBlockCount == 0) return nullptr;
  // The lowest free block is taken, so a released block is reused before higher free ones.
  const u32 index = findFirstClear(0, NOT_FOUND);
  // The bitmap's last word has bits past the block count: never blocks.
  if (index == NOT_FOUND || index >= mBlockCount) return nullptr;
  mUsed[index / 32] |= 1u << (index % 32);
  mOwners[index] = static_cast<u16>(classIndex);

  u8* data = getBlockData(index, classIndex);
  SBlockHeader header;
  if (mLayouts[classIndex].Fixed) {
    header.Capacity = mLayouts[classIndex].Capacity;
  } else {
    // Without a fixed layout the padding varies, so each block's capacity is measured from its own
    // data start to its end.
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(getBlock(index)) + mBlockSize;
    header.Capacity = static_cast<u16>(
        std::min<std::uintptr_t>((end - reinterpret_cast<std::uintptr_t>(data)) / blockClass.elementSize, NONE));
  }
  // The new block goes to the end of its class's list: it points back to the old tail, the old
  // tail points forward to it, and an empty list also makes it the head.
  header.Previous = blockClass.tail;
  if (blockClass.tail != NONE) {
    SBlockHeader last = getBlockHeader(blockClass.tail);
    last.Next = static_cast<u16>(index);
    setBlockHeader(blockClass.tail, last);
  }
  if (blockClass.head == NONE) blockClass.head = static_cast<u16>(index);
  blockClass.tail = static_cast<u16>(index);
  setBlockHeader(index, header);
  return data;
}

u32 CFixedBlockPool::blockOf(const void* address) const {
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(mBlocks.get());
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(address);
  // Compared as integers: the address may come from anywhere.
  if (!mBlocks || at < begin || at - begin >= static_cast<std::uintptr_t>(mBlockSize) * mBlockCount) return NOT_FOUND;
  // Any address within a block finds that block, not only its data start: with 100-byte blocks,
  // offset 250 belongs to block 2.
  return static_cast<u32>(mBlockShift ? (at - begin) >> mBlockShift : (at - begin) / mBlockSize);
}

void CFixedBlockPool::release(const void* address, u32 classIndex) {
  const u32 index = blockOf(address);
  TBX_ASSERT(index != NOT_FOUND);
  if (index == NOT_FOUND) return;
  // This also stops a block from being released twice: the first release clears its used bit and
  // owner, so the second ends here with the list untouched.
  if (classIndex >= mClasses.size() || !isBlockUsed(index) || mOwners[index] != classIndex) {
    os::logf(ELL_ERROR, "Fixed-block pool: block %u is not taken by class %u; it is not released.", index,
             classIndex);
    return;
  }
  SBlockClass& blockClass = mClasses[classIndex];
  mUsed[index / 32] &= ~(1u << (index % 32));
  mOwners[index] = NONE;

  // The links are read before the header is reset below, and each neighbour is joined to the block
  // on the other side.
  const SBlockHeader header = getBlockHeader(index);
  if (header.Previous != NONE) {
    SBlockHeader previous = getBlockHeader(header.Previous);
    previous.Next = header.Next;
    setBlockHeader(header.Previous, previous);
  }
  if (header.Next != NONE) {
    SBlockHeader next = getBlockHeader(header.Next);
    next.Previous = header.Previous;
    setBlockHeader(header.Next, next);
  }
  if (blockClass.head == index) blockClass.head = header.Next;
  // A tail's next is none, so the smaller link is its previous block.
  if (blockClass.tail == index) blockClass.tail = std::min(header.Previous, header.Next);
  setBlockHeader(index, SBlockHeader{});
}

// Only the lowest bit of the slot counts, so slot 2 replaces the object in slot 0.
void CFixedBlockPool::setReference(u32 slot, const IReferenceCountedPtr& object) { mReferences[slot & 1] = object; }

void CFixedBlockPool::setOwnedMemory(void* memory) { mOwnedMemory.reset(memory); }

}  // namespace orvane::scene
