// The texture-policy selector the render device installs in the texture
// manager from "TexturePolicy.xml": one policy, read from the file, for
// every texture.
#pragma once

#include "commonExtend/CTexturePolicy.h"
#include "orvane/io/IReadFile.h"
#include "orvane/video/ITexturePolicy.h"

namespace orvane::video {
class CTextureManager;
}

namespace comext {

class CTexturePolicySelector : public orvane::video::ITexturePolicySelector {
 public:
  CTexturePolicySelector(const orvane::io::IReadFilePtr& file, orvane::video::CTextureManager* textures);

  // The same policy for every texture, null included.
  orvane::video::ITexturePolicyPtr getPolicy(orvane::video::ITexture* texture) override;

 private:
  boost::intrusive_ptr<CTexturePolicy> mPolicy;
};

}  // namespace comext
