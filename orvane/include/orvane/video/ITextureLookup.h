// What attributes ask of the texture manager: the file a registered texture
// came from, and a texture by path and name (loaded when not yet known).
#pragma once

#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {

class ITextureLookup : public virtual IReferenceCounted {
 public:
  // The source path stored for a registered id; null when it has none.
  virtual const char* getTextureFileName(uint16_t id) const = 0;
  // The texture registered under the name (the path when the name is null or
  // empty), loaded from the path on a miss; empty when it cannot be had.
  virtual ITexturePtr getTexture(const char* path, const char* name) = 0;
};

using ITextureLookupPtr = boost::intrusive_ptr<ITextureLookup>;

}  // namespace orvane::video
