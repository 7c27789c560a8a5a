// The render-target manager: screen size and (not yet) configured targets.
#include "commonExtend/CRTMgr.h"

#include <string>

#include "orvane/os.h"

namespace comext {

bool CRTMgr::loadConfiguration(const orvane::io::IReadFilePtr& file) {
  const std::string name = file ? file->getFileName() : "(no file)";
  orvane::os::log(("CRTMgr: render-target configuration \"" + name +
                   "\" cannot be read by this build; no render targets are made.")
                      .c_str(),
                  orvane::ELL_ERROR);
  return false;
}

orvane::video::IRenderTargetPtr CRTMgr::getRenderTarget(const char*) const { return nullptr; }

}  // namespace comext
