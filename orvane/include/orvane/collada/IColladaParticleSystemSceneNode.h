// What scene construction hands the particle-system node of a particle-system
// instance (type "daeg") after the factory made it: the materials of the
// instance's bindings, its own texture through its parameter block, and the
// buffer parameters and sharing flag the factory answers for its emitter.
#pragma once

#include "orvane/collada/CColladaFactory.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/ITexture.h"

namespace orvane::collada {

class IColladaParticleSystemSceneNode {
 public:
  // The parameter ids of the parameter block, and the id of the system's own
  // texture among them.
  static constexpr u16 kParameterCount = 112;
  static constexpr u16 kTextureParameter = 91;

  // Material `index` of the instance's bindings, in binding order.
  virtual void setMaterial(u32 index, const video::CMaterialPtr& material) = 0;
  // The system's own texture, or null.
  virtual video::ITexturePtr getTexture() const = 0;
  // Stores a texture in the parameter block's field of that id (one
  // reference, the previous one released); false when the id names no
  // texture field of the block or lies past the last parameter.
  virtual bool setTextureParameterById(u16 id, const video::ITexturePtr& texture) = 0;
  virtual void setBufferParams(const SBufferParams& params, bool sharingProcessBuffer) = 0;

 protected:
  ~IColladaParticleSystemSceneNode() = default;
};

}  // namespace orvane::collada
