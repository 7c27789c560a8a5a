// The compositor set: defines by name (none known yet).
#include "commonExtend/CXMLCompositorSet.h"

#include <string>

#include "orvane/os.h"

namespace comext {

bool CXMLCompositorSet::applyDefine(const char* define, orvane::video::IVideoDriver*) {
  orvane::os::log(("CXMLCompositorSet: compositor define \"" + std::string(define ? define : "") +
                   "\" is not available in this build; no post-process is drawn.")
                      .c_str(),
                  orvane::ELL_ERROR);
  return false;
}

}  // namespace comext
