// The default texture policy and the memory pool it accounts textures in.
#include "orvane/video/ITexturePolicy.h"

#include <algorithm>

#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {
// A texture used within this many ticks is never evicted.
constexpr u32 kRecentTicks = 3;
// The frame of an empty slot: never taken for the least recently used while
// a listed texture is left.
constexpr u32 kEmptySlot = 0xFFFFFFFFu;

// The data size already counts the six faces of a cube texture.
u32 pooledSize(ITexture* texture) { return texture->getDataSize(); }
}  // namespace

CTextureMemoryPool::CTextureMemoryPool(u64 capacity, Callback callback, void* context)
    : mCapacity(capacity), mCallback(callback), mContext(context) {}

bool CTextureMemoryPool::add(ITexture* texture) {
  const u32 size = pooledSize(texture);
  std::lock_guard<std::mutex> lock(mLock);
  if (mIndex.count(texture) || mCapacity - mUsed < size) return false;
  mIndex.emplace(texture, static_cast<u32>(mTextures.size()));
  mTextures.push_back(texture);
  mLastUse.push_back(os::getTickCount());
  mSizes.push_back(size);
  mNotify.push_back(0);
  mUsed += size;
  return true;
}

void CTextureMemoryPool::eraseAt(u32 index) {
  mIndex.erase(mTextures[index]);
  mUsed -= mSizes[index];
  mTextures[index] = nullptr;
  mLastUse[index] = kEmptySlot;
  mSizes[index] = 0;
  mNotify[index] = 0;
}

void CTextureMemoryPool::compact() {
  // Empty slots are dropped once they outnumber the listed textures; the
  // order of the others stays.
  if (mTextures.size() < 64 || mTextures.size() - mIndex.size() <= mIndex.size()) return;
  u32 kept = 0;
  for (u32 i = 0; i < mTextures.size(); ++i) {
    if (!mTextures[i]) continue;
    mTextures[kept] = mTextures[i];
    mLastUse[kept] = mLastUse[i];
    mSizes[kept] = mSizes[i];
    mNotify[kept] = mNotify[i];
    mIndex[mTextures[kept]] = kept;
    ++kept;
  }
  mTextures.resize(kept);
  mLastUse.resize(kept);
  mSizes.resize(kept);
  mNotify.resize(kept);
}

bool CTextureMemoryPool::remove(ITexture* texture) {
  bool notify;
  {
    std::lock_guard<std::mutex> lock(mLock);
    const auto it = mIndex.find(texture);
    if (it == mIndex.end()) return false;
    notify = mNotify[it->second] != 0;
    eraseAt(it->second);
    compact();
  }
  if (notify && mCallback) mCallback(texture, false, mContext);
  return true;
}

void CTextureMemoryPool::touch(ITexture* texture) {
  std::lock_guard<std::mutex> lock(mLock);
  const auto it = mIndex.find(texture);
  if (it != mIndex.end()) mLastUse[it->second] = os::getTickCount();
}

void CTextureMemoryPool::setNotify(ITexture* texture, bool notify) {
  std::lock_guard<std::mutex> lock(mLock);
  const auto it = mIndex.find(texture);
  if (it != mIndex.end()) mNotify[it->second] = notify ? 1 : 0;
}

bool CTextureMemoryPool::makeRoom(u32 byteCount) {
  std::vector<ITexture*> evicted;
  bool ok = true;
  {
    std::lock_guard<std::mutex> lock(mLock);
    const u32 now = os::getTickCount();
    while (mCapacity - mUsed < byteCount) {
      // The first smallest frame: the least recently used, the earliest
      // added among equals.
      const auto oldest = std::min_element(mLastUse.begin(), mLastUse.end());
      const u32 index = static_cast<u32>(oldest - mLastUse.begin());
      if (oldest == mLastUse.end() || !mTextures[index] || now - *oldest < kRecentTicks) {
        ok = false;
        break;
      }
      if (mNotify[index]) evicted.push_back(mTextures[index]);
      eraseAt(index);
    }
    compact();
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
