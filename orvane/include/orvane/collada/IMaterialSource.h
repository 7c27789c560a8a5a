// What supplies a particle system's drawing material, and with it the
// vertex attributes the system bakes.
#pragma once

#include "orvane/IReferenceCounted.h"
#include "orvane/video/CMaterial.h"

namespace orvane::collada {

class IMaterialSource : public IReferenceCounted {
 public:
  // The drawing material, or null.
  virtual video::CMaterialPtr getMaterial() const = 0;
};

using IMaterialSourcePtr = boost::intrusive_ptr<IMaterialSource>;

// The vertex attributes (one bit per attribute) that the shaders of the
// passes of the material's first technique read; 0 for a material without
// renderer or shaders.
u32 getMaterialVertexAttributes(const video::CMaterial& material);

}  // namespace orvane::collada
