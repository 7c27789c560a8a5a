// The texture-policy selector: the one policy of "TexturePolicy.xml".
#include "commonExtend/CTexturePolicySelector.h"

namespace comext {

CTexturePolicySelector::CTexturePolicySelector(const orvane::io::IReadFilePtr& file,
                                               orvane::video::CTextureManager* textures)
    : mPolicy(new CTexturePolicy(file, textures)) {}

orvane::video::ITexturePolicyPtr CTexturePolicySelector::getPolicy(orvane::video::ITexture*) { return mPolicy; }

}  // namespace comext
