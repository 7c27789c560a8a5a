// The parametric controller instance: its outputs' callbacks and the shared
// current-instance slot.
#include "orvane/collada/CParametricController.h"

namespace orvane::collada {

CParametricController::CParametricController(const CParametricControllerDescriptionPtr& description)
    : Description(description) {
  for (const CParametricControllerDescription::SOutput& output : Description->getOutputs())
    Outputs.push_back({output.Target, output.Kind});
}

void CParametricController::resetOutputCallbacks(ParametricOutputCallback callback, u8 options) {
  for (SOutput& output : Outputs) {
    output.Callback = callback;
    output.Options = options;
  }
}

void CParametricController::setOutputCallback(const scene::ISceneNode* node, u32 kind, ParametricOutputCallback callback,
                                              u8 options) {
  for (SOutput& output : Outputs) {
    if (output.Target != node || output.Kind != kind) continue;
    output.Callback = callback;
    output.Options = options;
  }
}

void CParametricController::makeCurrent() {
  SCurrentParametricController& slot = getCurrentSlot();
  slot.Current = this;
  slot.Changed = true;
}

void CParametricController::setOutputValue(u32 index, const f32* value) const {
  if (index >= Outputs.size()) return;
  const SOutput& output = Outputs[index];
  if (output.Callback && output.Options != 0) output.Callback(value, Owner);
}

}  // namespace orvane::collada
