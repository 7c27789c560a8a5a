// The resource arena: best-fit blocks in a reserved range, pages committed the
// first time a block needs them, their memory given back to the system (not
// their commitment) when a large free range opens up.
#include "resArena.h"

#include <algorithm>

#include "platform/files.h"

// Under AddressSanitizer the bytes of a block past its requested size and the
// blocks given back are poisoned, so that an overrun of an image or a chunk is
// reported even though the arena is not the sanitizer's heap.
#if defined(__SANITIZE_ADDRESS__)
#define RES_ARENA_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RES_ARENA_POISON 1
#endif
#endif
#ifdef RES_ARENA_POISON
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

namespace res {
namespace {

constexpr size_t kMaxCapacity = size_t{1} << 31;
// Smallest reservation worth trying when the full size is refused.
constexpr size_t kMinCapacity = size_t{64} << 20;
constexpr uint32_t kGrain = 16;
// Free memory is given back to the system only while more than this much of
// it is held: giving it back costs the next load that reuses it far more than
// the system call (measured: a 50 MiB archive loaded twice as slowly).
constexpr size_t kKeptFree = size_t{64} << 20;

}  // namespace

arena& arena::instance() {
  // Never destroyed: images may be released by objects that outlive the
  // static destructors.
  static arena* shared = new arena(kMaxCapacity);
  return *shared;
}

arena::arena(size_t capacity) {
  mPageSize = platform::files::GetPageSize();
  capacity = std::min(capacity, kMaxCapacity);
  capacity = (capacity + mPageSize - 1) / mPageSize * mPageSize;
  for (size_t size = capacity; size >= mPageSize; size /= 2) {
    mBase = static_cast<uint8_t*>(platform::files::ReserveAddressSpace(size));
    if (mBase) {
      mCapacity = size;
      break;
    }
    if (size <= kMinCapacity) break;
  }
  if (!mBase || mCapacity <= kGrain) return;
  mCommitted.assign((mCapacity / mPageSize + 63) / 64, 0);
  mDiscarded.assign(mCommitted.size(), 0);
  // Offset 0 stays unused: a relocated field of 0 means "none".
  const auto size = static_cast<uint32_t>(mCapacity - kGrain);
  mFree.emplace(kGrain, size);
  mBySize.emplace(size, kGrain);
}

arena::~arena() { platform::files::ReleaseAddressSpace(mBase, mCapacity); }

bool arena::commitPages(size_t first, size_t end) {
  const auto bit = [](size_t page) { return uint64_t{1} << (page % 64); };
  size_t page = first;
  while (page < end) {
    if (mCommitted[page / 64] & bit(page)) {
      if (mDiscarded[page / 64] & bit(page)) {
        mDiscarded[page / 64] &= ~bit(page);
        ++mHeldPages;
      }
      ++page;
      continue;
    }
    size_t runEnd = page;
    while (runEnd < end && !(mCommitted[runEnd / 64] & bit(runEnd))) ++runEnd;
    if (!platform::files::CommitAddressSpace(mBase + page * mPageSize, (runEnd - page) * mPageSize)) return false;
    mHeldPages += runEnd - page;
    mPageEnd = std::max(mPageEnd, runEnd);
    for (; page < runEnd; ++page) mCommitted[page / 64] |= bit(page);
  }
  return true;
}

void arena::discardPages(size_t begin, size_t end, size_t count) {
  const auto bit = [](size_t page) { return uint64_t{1} << (page % 64); };
  const auto held = [&](size_t page) {
    return (mCommitted[page / 64] & bit(page)) && !(mDiscarded[page / 64] & bit(page));
  };
  // From the top of the range down, in runs of pages in use before and not
  // given back since, until `count` pages are given back.
  size_t page = end;
  while (page > begin && count > 0) {
    if (!held(page - 1)) {
      --page;
      continue;
    }
    size_t runBegin = page;
    while (runBegin > begin && page - runBegin < count && held(runBegin - 1)) --runBegin;
    platform::files::DiscardPages(mBase + runBegin * mPageSize, (page - runBegin) * mPageSize);
    mHeldPages -= page - runBegin;
    count -= page - runBegin;
    for (; page > runBegin; --page) mDiscarded[(page - 1) / 64] |= bit(page - 1);
  }
}

uint8_t* arena::allocate(size_t size) {
  if (size > mCapacity) return nullptr;
  const auto rounded = static_cast<uint32_t>((std::max<size_t>(size, 1) + kGrain - 1) / kGrain * kGrain);
  std::lock_guard<std::mutex> lock(mMutex);
  auto fit = mBySize.lower_bound(rounded);
  if (fit == mBySize.end()) return nullptr;
  const uint32_t freeSize = fit->first;
  const uint32_t offset = fit->second;
  mBySize.erase(fit);
  mFree.erase(offset);
  if (freeSize > rounded) {
    mFree.emplace(offset + rounded, freeSize - rounded);
    mBySize.emplace(freeSize - rounded, offset + rounded);
  }
  mBlocks.emplace(offset, rounded);
  mAsked.emplace(offset, static_cast<uint32_t>(size));
  mUsed += rounded;
  if (!commitPages(offset / mPageSize, (static_cast<size_t>(offset) + rounded + mPageSize - 1) / mPageSize)) {
    releaseLocked(offset);  // the system has no memory for it
    return nullptr;
  }
  ASAN_POISON_MEMORY_REGION(mBase + offset, rounded);
  ASAN_UNPOISON_MEMORY_REGION(mBase + offset, size);
  return mBase + offset;
}

void arena::release(const void* address) {
  if (!address || !contains(address, 1)) return;
  std::lock_guard<std::mutex> lock(mMutex);
  releaseLocked(offsetOf(address));
}

void arena::releaseLocked(uint32_t at) {
  auto block = mBlocks.upper_bound(at);
  if (block == mBlocks.begin()) return;
  --block;
  if (at >= block->first + block->second) return;
  uint32_t begin = block->first;
  uint32_t end = block->first + block->second;
  ASAN_POISON_MEMORY_REGION(mBase + begin, block->second);
  mUsed -= block->second;
  mAsked.erase(block->first);
  mBlocks.erase(block);

  const auto forget = [this](std::map<uint32_t, uint32_t>::iterator range) {
    auto [first, last] = mBySize.equal_range(range->second);
    for (auto it = first; it != last; ++it)
      if (it->second == range->first) {
        mBySize.erase(it);
        break;
      }
    return mFree.erase(range);
  };
  auto next = mFree.lower_bound(end);
  if (next != mFree.end() && next->first == end) {
    end += next->second;
    next = forget(next);
  }
  if (next != mFree.begin()) {
    auto previous = std::prev(next);
    if (previous->first + previous->second == begin) {
      begin = previous->first;
      forget(previous);
    }
  }
  mFree.emplace(begin, end - begin);
  mBySize.emplace(end - begin, begin);
  // Pages stay committed: a later block there needs no system call, and
  // while the system has not taken a page back, not even a fault.
  // Only the pages beyond the kept amount go: the rest stay warm for the next
  // load.
  const size_t keptPages = (mUsed + kKeptFree + mPageSize - 1) / mPageSize;
  if (mHeldPages > keptPages)
    discardPages((begin + mPageSize - 1) / mPageSize, std::min(end / mPageSize, mPageEnd), mHeldPages - keptPages);
}

bool arena::contains(const void* address, size_t size) const {
  const auto at = reinterpret_cast<uintptr_t>(address);
  const auto base = reinterpret_cast<uintptr_t>(mBase);
  return mBase && at >= base && at - base <= mCapacity && size <= mCapacity - (at - base);
}

std::vector<std::pair<const uint8_t*, const uint8_t*>> arena::blocksInUse() const {
  std::lock_guard<std::mutex> lock(mMutex);
  std::vector<std::pair<const uint8_t*, const uint8_t*>> blocks;
  blocks.reserve(mAsked.size());
  for (const auto& [offset, size] : mAsked) blocks.emplace_back(mBase + offset, mBase + offset + size);
  return blocks;
}

size_t arena::used() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mUsed;
}

size_t arena::held() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mHeldPages * mPageSize;
}

size_t arena::largestFree() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mBySize.empty() ? 0 : mBySize.rbegin()->first;
}

}  // namespace res
