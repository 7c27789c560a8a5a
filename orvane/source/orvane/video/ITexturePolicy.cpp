// The default texture policy and the memory pool it accounts textures in.
#include "orvane/video/ITexturePolicy.h"

#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {
// A texture used within this many ticks is never evicted.
constexpr u32 kRecentTicks = 3;

// The data size already counts the six faces of a cube texture.
u32 pooledSize(ITexture* texture) { return texture->getDataSize(); }
}  // namespace

CTextureMemoryPool::CTextureMemoryPool(u64 capacity, Callback callback, void* context)
    : mCapacity(capacity), mCallback(callback), mContext(context) {}

bool CTextureMemoryPool::add(ITexture* texture) {
  const u32 size = pooledSize(texture);
  std::lock_guard<std::mutex> lock(mLock);
  if (mEntries.count(texture) || mCapacity - mUsed < size) return false;
  mEntries[texture] = SEntry{size, os::getTickCount(), mNextOrder++, false};
  mUsed += size;
  return true;
}

bool CTextureMemoryPool::remove(ITexture* texture) {
  bool notify;
  {
    std::lock_guard<std::mutex> lock(mLock);
    const auto it = mEntries.find(texture);
    if (it == mEntries.end()) return false;
    notify = it->second.Notify;
    mUsed -= it->second.Size;
    mEntries.erase(it);
  }
  if (notify && mCallback) mCallback(texture, false, mContext);
  return true;
}

void CTextureMemoryPool::touch(ITexture* texture) {
  std::lock_guard<std::mutex> lock(mLock);
  const auto it = mEntries.find(texture);
  if (it != mEntries.end()) it->second.LastUse = os::getTickCount();
}

void CTextureMemoryPool::setNotify(ITexture* texture, bool notify) {
  std::lock_guard<std::mutex> lock(mLock);
  const auto it = mEntries.find(texture);
  if (it != mEntries.end()) it->second.Notify = notify;
}

bool CTextureMemoryPool::makeRoom(u32 byteCount) {
  std::vector<ITexture*> evicted;
  bool ok = true;
  {
    std::lock_guard<std::mutex> lock(mLock);
    const u32 now = os::getTickCount();
    while (mCapacity - mUsed < byteCount) {
      auto oldest = mEntries.end();
      for (auto it = mEntries.begin(); it != mEntries.end(); ++it)
        if (oldest == mEntries.end() || it->second.LastUse < oldest->second.LastUse ||
            (it->second.LastUse == oldest->second.LastUse && it->second.Order < oldest->second.Order))
          oldest = it;
      if (oldest == mEntries.end() || now - oldest->second.LastUse < kRecentTicks) {
        ok = false;
        break;
      }
      mUsed -= oldest->second.Size;
      if (oldest->second.Notify) evicted.push_back(oldest->first);
      mEntries.erase(oldest);
    }
  }
  // The callback runs outside the pool's lock: it may well ask the pool again.
  if (mCallback)
    for (ITexture* texture : evicted) mCallback(texture, true, mContext);
  return ok;
}

u64 CTextureMemoryPool::getUsed() const {
  std::lock_guard<std::mutex> lock(mLock);
  return mUsed;
}

CDefaultTexturePolicy::CDefaultTexturePolicy(CTextureMemoryPool* pool) : mPool(pool) {
  TBX_ASSERT_MSG(pool, "default texture policy without a memory pool");
}

CDefaultTexturePolicy::~CDefaultTexturePolicy() { delete mPool; }

bool CDefaultTexturePolicy::addToMemoryPool(ITexture* texture) { return mPool && mPool->add(texture); }
bool CDefaultTexturePolicy::removeFromMemoryPool(ITexture* texture) {
  return mPool && mPool->remove(texture);
}
void CDefaultTexturePolicy::touchInMemoryPool(ITexture* texture) {
  if (mPool) mPool->touch(texture);
}
bool CDefaultTexturePolicy::makeRoomInMemoryPool(u32 byteCount) {
  return mPool && mPool->makeRoom(byteCount);
}

}  // namespace orvane::video
