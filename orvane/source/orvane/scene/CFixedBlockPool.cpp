// The fixed-block pool: construction, the free-block search, allocation and
// release of blocks in their lists.
#include "orvane/scene/CFixedBlockPool.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "tbx/core/assert.h"

namespace orvane::scene {

CFixedBlockPool::CFixedBlockPool(u32 blockSize, u32 blockCount) {
  TBX_ASSERT(blockCount < NONE);
  TBX_ASSERT(blockSize >= HEADER_SIZE);
  if (blockCount >= NONE || blockSize < HEADER_SIZE) return;
  BlockSize = blockSize;
  BlockCount = blockCount;
  Blocks = std::make_unique<u8[]>(static_cast<size_t>(blockSize) * blockCount);  // zeroed
  for (u32 i = 0; i < blockCount; ++i) setBlockHeader(i, SBlockHeader{});
  Used.assign((blockCount + 31) / 32, 0u);
}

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
  return findFirstClear(Used.data(), static_cast<u32>(Used.size()), from, to);
}

u32 CFixedBlockPool::addBlockList() {
  Lists.emplace_back();
  return static_cast<u32>(Lists.size() - 1);
}

CFixedBlockPool::SBlockHeader CFixedBlockPool::getBlockHeader(u32 index) const {
  SBlockHeader header;
  std::memcpy(&header, getBlock(index), sizeof header);
  return header;
}

void CFixedBlockPool::setBlockHeader(u32 index, const SBlockHeader& header) {
  std::memcpy(getBlock(index), &header, sizeof header);
}

void* CFixedBlockPool::allocateBlock(u16 elementSize, u16 alignment, SBlockList& list) {
  if (BlockCount == 0) return nullptr;
  const u32 index = findFirstClear(0, NOT_FOUND);
  // The bitmap's last word has bits past the block count: never blocks.
  if (index == NOT_FOUND || index >= BlockCount) return nullptr;
  Used[index / 32] |= 1u << (index % 32);
  list.ElementSize = elementSize;
  list.Alignment = alignment;

  u8* block = getBlock(index);
  const std::uintptr_t align = alignment ? alignment : 1;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block) + HEADER_SIZE;
  const std::uintptr_t aligned = (start + align - 1) / align * align;
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(block) + BlockSize;
  SBlockHeader header;
  header.Capacity = elementSize && aligned < end ? static_cast<u16>(std::min<std::uintptr_t>((end - aligned) / elementSize, NONE)) : 0;
  header.Previous = list.Last;
  if (list.Last != NONE) {
    SBlockHeader last = getBlockHeader(list.Last);
    last.Next = static_cast<u16>(index);
    setBlockHeader(list.Last, last);
  }
  if (list.First == NONE) list.First = static_cast<u16>(index);
  list.Last = static_cast<u16>(index);
  setBlockHeader(index, header);
  return reinterpret_cast<void*>(aligned);
}

void* CFixedBlockPool::allocateBlock(u32 listIndex) {
  TBX_ASSERT(listIndex < Lists.size());
  if (listIndex >= Lists.size()) return nullptr;
  SBlockList& list = Lists[listIndex];
  return allocateBlock(list.ElementSize, list.Alignment, list);
}

void CFixedBlockPool::releaseBlock(const void* address, SBlockList& list) {
  const u8* byte = static_cast<const u8*>(address);
  const u8* begin = Blocks.get();
  // Compared as integers: the address may come from anywhere.
  const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(byte) - reinterpret_cast<std::uintptr_t>(begin);
  const bool inside = begin && reinterpret_cast<std::uintptr_t>(byte) >= reinterpret_cast<std::uintptr_t>(begin) &&
                      offset < static_cast<std::uintptr_t>(BlockSize) * BlockCount;
  TBX_ASSERT(inside);
  if (!inside) return;
  const u32 index = static_cast<u32>(offset / BlockSize);
  Used[index / 32] &= ~(1u << (index % 32));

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
  if (list.First == index) {
    TBX_ASSERT(header.Previous == NONE);
    list.First = header.Next;
  }
  // A last block's next is none, so the smaller link is its previous block.
  if (list.Last == index) list.Last = std::min(header.Previous, header.Next);
  setBlockHeader(index, SBlockHeader{});
}

void CFixedBlockPool::releaseBlock(const void* address, u32 listIndex) {
  TBX_ASSERT(listIndex < Lists.size());
  if (listIndex >= Lists.size()) return;
  releaseBlock(address, Lists[listIndex]);
}

}  // namespace orvane::scene
