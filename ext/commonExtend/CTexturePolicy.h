// The texture policy read from "TexturePolicy.xml": groups pick textures by a
// name pattern ("Pat", a REGEX value, with "Enable"), "DefaultPolicy" answers
// for the rest and sizes the texture memory pool ("MemoryPoolSize", MiB).
#pragma once

#include <memory>

#include "cpputils/CParamSetFile.h"
#include "orvane/io/IReadFile.h"
#include "orvane/video/ITexturePolicy.h"

namespace orvane::video {
class CTextureManager;
}

namespace comext {

class CTexturePolicy : public orvane::video::ITexturePolicy {
 public:
  // The pool when the file names none, names an unusable size or has no
  // "DefaultPolicy".
  static constexpr orvane::u64 DEFAULT_POOL_BYTES = 256ull * 1048576ull;

  // Reads the file once. The pool's evictions go to the texture manager
  // (none when it is null). A file that cannot be read, or has no
  // "DefaultPolicy", leaves the default answers and pool, with a warning.
  CTexturePolicy(const orvane::io::IReadFilePtr& file, orvane::video::CTextureManager* textures);
  ~CTexturePolicy() override;

  orvane::u32 getMipmapCountToSkip(orvane::video::ITexture* texture) override;
  bool useOnlyOneMipmap(orvane::video::ITexture* texture) override;
  bool useOnlySmallSubstitute(orvane::video::ITexture* texture) override;
  bool addToStreamingQueueOnLoad(orvane::video::ITexture* texture) override;
  bool useTextureStreaming(orvane::video::ITexture* texture) override;
  orvane::u32 getMipmapCountForSubstitute(orvane::video::ITexture* texture) override;
  orvane::video::ITexturePtr getCustomSubstitute(orvane::video::ITexture* texture) override;
  bool addToMemoryPool(orvane::video::ITexture* texture) override;
  bool removeFromMemoryPool(orvane::video::ITexture* texture) override;
  void touchInMemoryPool(orvane::video::ITexture* texture) override;
  bool makeRoomInMemoryPool(orvane::u32 byteCount) override;

  const orvane::video::CTextureMemoryPool& getPool() const { return *mPool; }
  const cpputils::CParamSetFile& getPolicies() const { return mPolicies; }

 private:
  // The group that decides for the texture, or null when the patterned
  // look-up fails.
  const cpputils::CParamMap* findPatternedGroup(orvane::video::ITexture* texture) const;
  // The value of the key in the group that decides, else in
  // "DefaultPolicy", else the fallback.
  template <class T>
  T answer(orvane::video::ITexture* texture, const FixedString& key, const T& fallback) const;

  cpputils::CParamSetFile mPolicies;
  const cpputils::CParamMap* mDefault = nullptr;
  std::unique_ptr<orvane::video::CTextureMemoryPool> mPool;
};

}  // namespace comext
