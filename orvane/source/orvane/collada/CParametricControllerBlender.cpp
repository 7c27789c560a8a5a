// The parametric controller's animator: the controller's weights applied to
// its synchronized blender every frame, then the instances' outputs.
#include "orvane/collada/CParametricControllerBlender.h"

#include <algorithm>

#include "orvane/os.h"

namespace orvane::collada {

CParametricControllerBlender::CParametricControllerBlender(
    const CColladaParametricControllerPtr& controller,
    const CSceneNodeAnimatorSynchronizedBlenderPtr& blender,
    const CParametricControllerDescriptionPtr& description)
    : Controller(controller),
      Blender(blender),
      Description(description ? description : new CParametricControllerDescription) {}

CParametricControllerBlender::~CParametricControllerBlender() = default;

void CParametricControllerBlender::removeInstance(CParametricController* instance) {
  Instances.erase(std::remove(Instances.begin(), Instances.end(), instance), Instances.end());
}

bool CParametricControllerBlender::animate(f32 delta, const CAnimationTargetPtr& target) {
  if (!Controller || !Blender) {
    os::logf(ELL_ERROR, "parametric controller blender: no %s, nothing blended",
             Controller ? "blender" : "controller");
    return false;
  }
  const bool applied = Controller->apply(*Blender, Parameter, &Represented);
  if (target) Blender->applyAnimationValues(delta, target);
  // A callback may end an instance: walk a copy, skipping those gone.
  const std::vector<CParametricController*> instances = Instances;
  for (CParametricController* instance : instances)
    if (std::find(Instances.begin(), Instances.end(), instance) != Instances.end()) instance->evaluate();
  return applied;
}

}  // namespace orvane::collada
