// The engine's texture object, as far as attributes name and hold textures:
// its own reference count, its name and the texture manager's id.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <boost/intrusive_ptr.hpp>

namespace orvane::video {

// Reference counted on its own, not through orvane::IReferenceCounted; the
// count starts at 0 and the creator's intrusive pointer makes it 1.
class ITexture {
 public:
  // Id of a texture that no texture manager has registered.
  static constexpr uint16_t INVALID_ID = 0xFFFF;

  explicit ITexture(std::string name) : mName(std::move(name)) {}
  ITexture(const ITexture&) = delete;
  ITexture& operator=(const ITexture&) = delete;

  const std::string& getName() const { return mName; }
  uint16_t getID() const { return mID; }
  // Written by the texture manager when it registers the texture.
  void setID(uint16_t id) { mID = id; }

  int32_t getReferenceCount() const { return mReferenceCounter.load(std::memory_order_relaxed); }

 protected:
  virtual ~ITexture() = default;

 private:
  friend void intrusive_ptr_add_ref(const ITexture* texture);
  friend void intrusive_ptr_release(const ITexture* texture);

  mutable std::atomic<int32_t> mReferenceCounter{0};
  std::string mName;
  uint16_t mID = INVALID_ID;
};

using ITexturePtr = boost::intrusive_ptr<ITexture>;

inline void intrusive_ptr_add_ref(const ITexture* texture) {
  texture->mReferenceCounter.fetch_add(1, std::memory_order_relaxed);
}

inline void intrusive_ptr_release(const ITexture* texture) {
  if (texture->mReferenceCounter.fetch_sub(1, std::memory_order_acq_rel) == 1) delete texture;
}

}  // namespace orvane::video
