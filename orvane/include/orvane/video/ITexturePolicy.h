// How textures are loaded and kept: dropped levels, streaming and proxies, and
// the texture memory accounting; with the policy the texture manager uses when
// no other is set and the selector that hands it out.
#pragma once

#include <mutex>
#include <unordered_map>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {

class ITexturePolicy : public IReferenceCounted {
 public:
  virtual u32 getMipmapCountToSkip(ITexture* texture) = 0;
  virtual bool useOnlyOneMipmap(ITexture* texture) = 0;
  virtual bool useOnlySmallSubstitute(ITexture* texture) = 0;
  virtual bool addToStreamingQueueOnLoad(ITexture* texture) = 0;
  virtual bool useTextureStreaming(ITexture* texture) = 0;
  virtual u32 getMipmapCountForSubstitute(ITexture* texture) = 0;
  virtual u32 getValue(ITexture* texture) {
    (void)texture;
    return 0;
  }
  virtual ITexturePtr getCustomSubstitute(ITexture* texture) = 0;
  virtual bool addToMemoryPool(ITexture* texture) = 0;
  virtual bool removeFromMemoryPool(ITexture* texture) = 0;
  virtual void touchInMemoryPool(ITexture* texture) = 0;
  virtual bool makeRoomInMemoryPool(u32 byteCount) = 0;
};

// Accounts the client memory of textures against a capacity, evicting the
// least recently used when room is asked for. Textures are only identified by
// address; the pool holds no reference.
class CTextureMemoryPool {
 public:
  // Hears of a texture marked for notification that left the pool, after the
  // pool's lock is released: evicted (background work allowed) or removed
  // (background false: the data must go before the caller goes on).
  using Callback = void (*)(ITexture* texture, bool background, void* context);

  CTextureMemoryPool(u64 capacity, Callback callback, void* context);
  CTextureMemoryPool(const CTextureMemoryPool&) = delete;
  CTextureMemoryPool& operator=(const CTextureMemoryPool&) = delete;

  bool add(ITexture* texture);
  bool remove(ITexture* texture);
  void touch(ITexture* texture);
  bool makeRoom(u32 byteCount);
  // Whether the callback hears of the texture when it is evicted or removed.
  void setNotify(ITexture* texture, bool notify);

  u64 getUsed() const;
  u64 getCapacity() const { return mCapacity; }

 private:
  // Takes the entry at the index out of the lists (its slot stays, empty,
  // until the lists are compacted). Under the lock.
  void eraseAt(u32 index);
  void compact();

  const u64 mCapacity;
  Callback mCallback;
  void* mContext;
  // The loading tasks of the worker and the render thread both account here.
  mutable std::mutex mLock;
  // The listed textures in the order they were added, one slot each in the
  // parallel lists; a slot of a texture that left holds null and the
  // largest frame, so that the search for the least recently used one (the
  // first smallest frame: the earliest added on a tie) is one pass over the
  // frames alone.
  std::unordered_map<ITexture*, u32> mIndex;
  std::vector<ITexture*> mTextures;
  std::vector<u32> mLastUse;
  std::vector<u32> mSizes;
  std::vector<u8> mNotify;
  u64 mUsed = 0;
};

class CDefaultTexturePolicy : public ITexturePolicy {
 public:
  // Takes the pool, which must not be null.
  explicit CDefaultTexturePolicy(CTextureMemoryPool* pool);
  ~CDefaultTexturePolicy() override;

  u32 getMipmapCountToSkip(ITexture*) override { return 0; }
  bool useOnlyOneMipmap(ITexture*) override { return false; }
  bool useOnlySmallSubstitute(ITexture*) override { return false; }
  bool addToStreamingQueueOnLoad(ITexture*) override { return false; }
  bool useTextureStreaming(ITexture*) override { return true; }
  u32 getMipmapCountForSubstitute(ITexture*) override { return 2; }
  ITexturePtr getCustomSubstitute(ITexture*) override { return nullptr; }
  bool addToMemoryPool(ITexture* texture) override;
  bool removeFromMemoryPool(ITexture* texture) override;
  void touchInMemoryPool(ITexture* texture) override;
  bool makeRoomInMemoryPool(u32 byteCount) override;

  CTextureMemoryPool* getPool() const { return mPool; }

 private:
  CTextureMemoryPool* mPool;
};

class ITexturePolicySelector : public IReferenceCounted {
 public:
  virtual ITexturePolicyPtr getPolicy(ITexture* texture) = 0;
};

using ITexturePolicySelectorPtr = boost::intrusive_ptr<ITexturePolicySelector>;

// Hands out its one policy for every texture.
class CDefaultTexturePolicySelector : public ITexturePolicySelector {
 public:
  explicit CDefaultTexturePolicySelector(ITexturePolicyPtr policy) : mPolicy(std::move(policy)) {}
  ITexturePolicyPtr getPolicy(ITexture*) override { return mPolicy; }

 private:
  ITexturePolicyPtr mPolicy;
};

}  // namespace orvane::video
