// The arena of resource images: one reserved range of at most 2 GiB from which
// every relocated image and dynamic chunk takes its block, so that a pointer
// field of an image can hold a 32-bit offset into it and any two addresses in
// it are a signed 32-bit distance apart. Offset 0 is never handed out: a field
// holding 0 means "none".
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace res {

class arena {
 public:
  // The process's arena, reserved on first use (2 GiB, or less when the
  // process cannot have that much address space).
  static arena& instance();

  // Reserves `capacity` bytes (rounded up to whole pages, at most 2 GiB).
  explicit arena(size_t capacity);
  ~arena();
  arena(const arena&) = delete;
  arena& operator=(const arena&) = delete;

  // A block of at least `size` bytes at a 16-byte boundary, its pages usable;
  // null when the arena has no free range that large.
  uint8_t* allocate(size_t size);
  // Gives back the block that holds `address` (any address inside it).
  // Addresses outside every block are ignored.
  void release(const void* address);

  // The accessor every reader of a relocated field goes through: the address
  // of an arena offset, null for 0. The offset is not checked; readers check
  // the address against the image or chunk they expect it in.
  uint8_t* address(uint32_t offset) const {
    return offset ? reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(mBase) + offset) : nullptr;
  }
  // The offset of an address inside the arena (0 for null).
  uint32_t offsetOf(const void* address) const {
    return address ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(mBase))
                   : 0;
  }
  bool contains(const void* address, size_t size) const;
  // The blocks handed out and not given back, each as its first byte and the
  // byte past the size asked for: committed bytes that a loaded image or
  // chunk holds, where a reader that knows no document may look.
  std::vector<std::pair<const uint8_t*, const uint8_t*>> blocksInUse() const;

  size_t capacity() const { return mCapacity; }
  // Bytes in blocks handed out and not given back.
  size_t used() const;
  // The largest block allocate could hand out now.
  size_t largestFree() const;
  // Bytes of committed pages not given back to the system: those of the
  // blocks in use and at most 64 MiB of free ones.
  size_t held() const;

 private:
  bool commitPages(size_t first, size_t end);
  void releaseLocked(uint32_t offset);
  // Gives back up to `count` held pages of [begin, end), highest first.
  void discardPages(size_t begin, size_t end, size_t count);

  uint8_t* mBase = nullptr;
  size_t mCapacity = 0;
  size_t mPageSize = 4096;
  mutable std::mutex mMutex;
  std::map<uint32_t, uint32_t> mFree;       // offset -> size, never two adjacent
  std::multimap<uint32_t, uint32_t> mBySize;  // size -> offset of the same free ranges
  std::map<uint32_t, uint32_t> mBlocks;     // offset -> size of the blocks handed out
  std::map<uint32_t, uint32_t> mAsked;      // offset -> size asked for, of the same blocks
  std::vector<uint64_t> mCommitted;         // one bit per page
  std::vector<uint64_t> mDiscarded;         // one bit per page given back since its last use
  size_t mHeldPages = 0;                    // committed and not given back
  size_t mPageEnd = 0;                      // past the highest page ever committed
  size_t mUsed = 0;
};

}  // namespace res
