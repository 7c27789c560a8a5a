// Told of the textures the collada factory extension creates; may supply a
// texture before the texture manager is asked. The base does nothing.
#pragma once

#include "cpputils/CParamMap.h"
#include "orvane/video/ITexture.h"

namespace comext {

class ITextureListener {
 public:
  virtual ~ITextureListener() = default;
  // A texture for the lower-cased path and name, or null to let the texture
  // manager load it.
  virtual orvane::video::ITexturePtr findTexture(const char* path, const char* name,
                                                 const cpputils::CParamMap& context) {
    (void)path;
    (void)name;
    (void)context;
    return nullptr;
  }
  // What the texture manager answered, null included.
  virtual void onTextureLoaded(const char* path, const char* name, const cpputils::CParamMap& context,
                               const orvane::video::ITexturePtr& texture) {
    (void)path;
    (void)name;
    (void)context;
    (void)texture;
  }
  // Neither the listener nor the manager had it; the image's file name as the
  // document writes it.
  virtual void onTextureMissing(const char* fileName, const char* name) {
    (void)fileName;
    (void)name;
  }
};

}  // namespace comext
