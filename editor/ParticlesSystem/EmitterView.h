// What a particle, its force fields and its pool read of the emitter that
// owns them: its scene node, tracks, force fields, shape and settings.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/vector3d.h"
#include "orvane/scene/ISceneNode.h"

namespace cindel {

class CPSAnim_Color;
class CPSAnim_Size;
class CPSAnim_Dir;
class CPSAnim_CSInfluences;
class IForceField;
class IEmitterShape;

class IEmitterView {
 public:
  virtual ~IEmitterView() = default;

  // The emitter's scene node: its absolute transformation places the
  // particles, its parent's scale stretches their motion, mesh particles
  // hang from it. Null leaves every transformation the identity.
  virtual orvane::scene::ISceneNode* getEmitterNode() = 0;
  // Null when the emitter has no such track.
  virtual CPSAnim_Color* getColorAnimation() = 0;
  virtual CPSAnim_Size* getSizeAnimation() = 0;
  virtual CPSAnim_Dir* getDirectionAnimation() = 0;
  virtual CPSAnim_CSInfluences* getCSInfluences() = 0;
  virtual const std::vector<boost::intrusive_ptr<IForceField>>& getForceFields() = 0;
  virtual IEmitterShape* getShape() = 0;
  // "GlobalParticles": positions are in world space.
  virtual bool isGlobalParticles() = 0;
  // "MeshFile": the mesh of mesh particles; empty for none.
  virtual std::string getMeshFile() = 0;
  // Grows the emitter's bounding box to contain the point.
  virtual void addToBoundingBox(const orvane::core::vector3df& point) = 0;
};

}  // namespace cindel
