// What attributes ask of the texture manager: the file a registered texture
// came from, and a texture by path and name (loaded when not yet known).
#pragma once

#include <cstdint>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {

class ITextureLookup : public virtual IReferenceCounted {
 public:
  // A copy of the source path stored for a registered id (the entry may
  // change on another thread once the lookup is done); empty when it has none.
  virtual std::string getTextureFileName(uint16_t id) const = 0;
  // The texture registered under the name (the path when the name is null or
  // empty), loaded from the path on a miss; empty when it cannot be had.
  virtual ITexturePtr getTexture(const char* path, const char* name) = 0;
};

using ITextureLookupPtr = boost::intrusive_ptr<ITextureLookup>;

// Texture reference strings, "path;name": the text before the first ';' is
// the file, the rest the name the texture is cached under; a text without
// ';' is both. Null without textures or for an empty text.
ITexturePtr getTextureFromReference(const char* text, ITextureLookup* textures);
// The stored path of the texture's id ("<null>" when it has none), ';' and
// the texture's name; empty without a texture or textures.
void formatTextureReference(std::string& out, const ITexture* texture, const ITextureLookup* textures);

}  // namespace orvane::video
