// The animator that carries a parametric controller: each frame it hands its
// current parameter to the controller, which sets the synchronized
// blender's clips and weights, and then lets the blender blend into its
// target. Instances made from it (CParametricController) then hear of the
// outputs whose values changed.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/collada/CColladaParametricController.h"
#include "orvane/collada/CParametricController.h"
#include "orvane/collada/CSceneNodeAnimatorSynchronizedBlender.h"
#include "orvane/core/vector3d.h"

namespace orvane::collada {

class CParametricControllerBlender : public IReferenceCounted {
 public:
  // A null controller or blender blends nothing (error line when animated).
  CParametricControllerBlender(const CColladaParametricControllerPtr& controller,
                               const CSceneNodeAnimatorSynchronizedBlenderPtr& blender,
                               const CParametricControllerDescriptionPtr& description);
  ~CParametricControllerBlender() override;
  CParametricControllerBlender(const CParametricControllerBlender&) = delete;
  CParametricControllerBlender& operator=(const CParametricControllerBlender&) = delete;

  void setParameter(const core::vector3df& parameter) { Parameter = parameter; }
  const core::vector3df& getParameter() const { return Parameter; }
  // The parameter the weights of the last frame represent.
  const core::vector3df& getRepresentedParameter() const { return Represented; }

  // One frame of `delta`: the controller applies the parameter to the
  // blender (when it finds no clip the blender keeps its clips and weights),
  // the blender blends into the target, then every instance evaluates its
  // outputs. False when the controller found no clip.
  bool animate(f32 delta, const CAnimationTargetPtr& target);

  const CColladaParametricControllerPtr& getController() const { return Controller; }
  const CSceneNodeAnimatorSynchronizedBlenderPtr& getBlender() const { return Blender; }
  const CParametricControllerDescriptionPtr& getDescription() const { return Description; }

 private:
  friend class CParametricController;
  // Instances register themselves while they live (not counted: each holds
  // this animator).
  void addInstance(CParametricController* instance) { Instances.push_back(instance); }
  void removeInstance(CParametricController* instance);

  CColladaParametricControllerPtr Controller;
  CSceneNodeAnimatorSynchronizedBlenderPtr Blender;
  CParametricControllerDescriptionPtr Description;
  core::vector3df Parameter;
  core::vector3df Represented;
  std::vector<CParametricController*> Instances;
};

using CParametricControllerBlenderPtr = boost::intrusive_ptr<CParametricControllerBlender>;

}  // namespace orvane::collada
