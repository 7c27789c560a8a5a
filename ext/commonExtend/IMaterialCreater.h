// The material factory that MTL values call: a material from an asset
// descriptor ("file.bdae", optionally "#material", optionally a technique).
#pragma once

#include "orvane/video/CMaterial.h"

namespace orvane::video {
class IVideoDriver;
}

namespace comext {

class IMaterialCreater {
 public:
  virtual ~IMaterialCreater() = default;
  virtual orvane::video::CMaterialPtr createMaterial(orvane::video::IVideoDriver* driver, const char* descriptor,
                                                     const char* name) = 0;
};

}  // namespace comext
