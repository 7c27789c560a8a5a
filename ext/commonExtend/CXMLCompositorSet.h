// The post-process compositor set of the extension library: compositor
// defines run by name on the video driver. This build reads no compositor
// passes yet, so it knows no define: running one is refused.
#pragma once

#include "cpputils/CSingleton.h"

namespace orvane::video {
class IVideoDriver;
}

namespace comext {

class CXMLCompositorSet : public cpputils::CSingleton<CXMLCompositorSet> {
 public:
  CXMLCompositorSet() = default;
  ~CXMLCompositorSet() = default;

  // False (logged as an error): no define of that name exists, and nothing
  // is drawn.
  bool applyDefine(const char* define, orvane::video::IVideoDriver* driver);
};

}  // namespace comext
