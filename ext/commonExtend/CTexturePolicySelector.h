// The texture-policy selector the render device installs in the texture
// manager from "TexturePolicy.xml". This build cannot read policy files yet:
// the selector says so once and hands out the policy the texture manager
// had before, so textures load as they would without the file.
#pragma once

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
  orvane::video::ITexturePolicySelectorPtr mPrevious;
};

}  // namespace comext
