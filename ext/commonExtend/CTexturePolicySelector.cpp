// The texture-policy selector (policies from the file not read yet).
#include "commonExtend/CTexturePolicySelector.h"

#include <string>

#include "orvane/os.h"
#include "orvane/video/CTextureManager.h"

namespace comext {

CTexturePolicySelector::CTexturePolicySelector(const orvane::io::IReadFilePtr& file,
                                               orvane::video::CTextureManager* textures)
    : mPrevious(textures ? textures->getPolicySelector() : nullptr) {
  const std::string name = file ? file->getFileName() : "(no file)";
  orvane::os::log(("CTexturePolicySelector: texture policies of \"" + name +
                   "\" cannot be read by this build; the default policy stays.")
                      .c_str(),
                  orvane::ELL_ERROR);
}

orvane::video::ITexturePolicyPtr CTexturePolicySelector::getPolicy(orvane::video::ITexture* texture) {
  return mPrevious ? mPrevious->getPolicy(texture) : nullptr;
}

}  // namespace comext
