// The per-thread process-buffer heap. A block is a header word, the payload
// and a trailer word; both words hold the block's length in words, negated
// once the block is released, so either neighbour of a block can be tested in
// constant time. A zero word before the region stands for "in use" below the
// first block.
#include "orvane/core/processBuffer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::core {
namespace {

// The owner, whose destructor runs when the thread ends, is touched only when
// the heap is made; the hot path reads the plain pointer.
struct SHeapOwner {
  CProcessBufferHeap* heap = nullptr;
  ~SHeapOwner() {
    process_buffer_detail::tHeap = nullptr;
    delete heap;
  }
};
thread_local SHeapOwner tOwner;

bool inside(const void* p, const s32* begin, const s32* end) {
  const auto address = reinterpret_cast<uintptr_t>(p);
  return address >= reinterpret_cast<uintptr_t>(begin) && address < reinterpret_cast<uintptr_t>(end);
}

}  // namespace

namespace process_buffer_detail {

constinit thread_local CProcessBufferHeap* tHeap __attribute__((tls_model("initial-exec"))) = nullptr;

CProcessBufferHeap& makeHeap() {
  tOwner.heap = new CProcessBufferHeap;
  tHeap = tOwner.heap;
  return *tHeap;
}

}  // namespace process_buffer_detail

CProcessBufferHeap::~CProcessBufferHeap() {
  if (reset(0, false) == EPRR_IN_USE) {
    os::log("Destroying process buffer heap with allocated blocks:", ELL_ERROR);
    dump(os::getLogger(), ELL_ERROR);
    reset(0, true);
  }
}

s32 CProcessBufferHeap::reset(u32 size, bool force) {
  const u64 words = (static_cast<u64>(size) + 3) / 4;
  if (mBegin) {
    if (static_cast<u64>(mEnd - mBegin) == words) return EPRR_DONE;
    if (mTop > mBegin && !force) return EPRR_IN_USE;
    std::free(mBegin - 1);
    mBegin = mEnd = mTop = nullptr;
  }
  if (words > 0) {
    // At most 2^30 + 1 words: the byte count cannot wrap in 64 bits.
    auto* region = static_cast<s32*>(std::malloc(static_cast<size_t>(words + 1) * sizeof(s32)));
    if (!region) return EPRR_NO_MEMORY;
    region[0] = 0;
    mBegin = region + 1;
    mTop = mBegin;
    mEnd = mBegin + words;
  }
  return EPRR_DONE;
}

void* CProcessBufferHeap::allocateElsewhere(u32 size) {
  if (!mBegin && mDefaultSize) {
    reset(mDefaultSize, false);
    if (mBegin) return allocate(size);
  }
  return mFallback ? std::malloc(size ? size : 1) : nullptr;
}

void CProcessBufferHeap::releaseElsewhere(void* block) {
  if (!block) return;
  if (!inside(block, mBegin, mEnd)) {
    std::free(block);
    return;
  }
  s32* header = static_cast<s32*>(block) - 1;
  const s32 n = *header;
  // A block that is not one of ours in use (released twice, or a pointer into
  // the middle of a block) would corrupt the heap: refuse it.
  const bool valid = header >= mBegin && n > 0 && n <= mTop - header && header[n - 1] == n;
  TBX_ASSERT_MSG(valid, "releaseProcessBuffer: %p is not a block in use of this thread's heap", block);
  if (!valid) return;
  header[0] = -n;
  header[n - 1] = -n;

  if (mTop[-1] < 0) {
    // Free blocks at the top are popped; free neighbours are always merged,
    // so at most two free blocks can lie there.
    mTop += mTop[-1];
    if (mTop[-1] < 0) mTop += mTop[-1];
    return;
  }
  s32 length = n;
  const s32 below = header[-1];  // the sentinel (0) keeps the first block from merging below
  if (below < 0) {
    header += below;
    length -= below;
  }
  s32* above = header + length;
  if (above < mTop && above[0] < 0) length -= above[0];
  header[0] = -length;
  header[length - 1] = -length;
}

s32 CProcessBufferHeap::dump(ILogger* logger, ELOG_LEVEL level) const {
  s32 count = 0;
  for (const s32* block = mBegin; block && block < mTop;) {
    const s32 length = block[0] < 0 ? -block[0] : block[0];
    if (length <= 0) break;  // never written by this heap: stop rather than loop
    if (block[0] > 0) {
      ++count;
      if (logger) {
        char line[64];
        std::snprintf(line, sizeof(line), "0x%08lx: %8d",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block + 1)), length * 4 - 8);
        logger->log(line, level);
      }
    }
    block += length;
  }
  return count;
}

u32 CProcessBufferHeap::getFreeSize() const {
  const u64 bytes = mBegin ? static_cast<u64>(mEnd - mTop) * sizeof(s32) : 0;
  return bytes > 8 ? static_cast<u32>(bytes - 8) : 0;
}

s32 initProcessBufferHeap(u32 size) { return getProcessBufferHeap().reset(size, false); }

u32 getProcessBufferFreeSize() { return getProcessBufferHeap().getFreeSize(); }

bool getProcessBufferFallback() { return getProcessBufferHeap().getFallback(); }

void setProcessBufferFallback(bool fallback) { getProcessBufferHeap().setFallback(fallback); }

s32 dumpProcessBuffers(ILogger* logger, ELOG_LEVEL level) { return getProcessBufferHeap().dump(logger, level); }

void initDefaultProcessBufferHeap() {
  const s32 result = getProcessBufferHeap().reset(0x10000, false);
  TBX_ASSERT(result == CProcessBufferHeap::EPRR_DONE);
}

void freeProcessBufferHeapAtExit() {
  CProcessBufferHeap& heap = getProcessBufferHeap();
  if (heap.reset(0, false) == CProcessBufferHeap::EPRR_IN_USE) {
    os::log("Freeing process buffer heap would fail due to the following allocated blocks:", ELL_ERROR);
    heap.dump(os::getLogger(), ELL_ERROR);
    os::log("Freeing anyways (at Orvane exit)", ELL_ERROR);
    heap.reset(0, true);
  }
}

}  // namespace orvane::core
