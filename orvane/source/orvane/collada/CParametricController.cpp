// The parametric controller instance: its outputs' callbacks and the shared
// current-instance slot.
#include "orvane/collada/CParametricController.h"

#include <algorithm>

#include "orvane/collada/CParametricControllerBlender.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::collada {

// Watches the position or rotation of target nodes and calls a callback when one changes. Outputs
// and Reported run in parallel, index for index, and Reported holds the last value seen. It is
// seeded here from the targets' present state, so evaluate() reports only later changes.
CParametricController::CParametricController(const CParametricControllerDescriptionPtr& description)
    : Description(description) {
  for (const CParametricControllerDescription::SOutput& output : Description->getOutputs())
    Outputs.push_back({output.Target, output.Kind});
  Reported.resize(Outputs.size());
  for (size_t i = 0; i < Outputs.size(); ++i) Reported[i] = readOutput(Outputs[i]);
}

// Kind 0 gives the position padded with a zero, any other kind the rotation; a null target gives
// four zeros.
std::array<f32, 4> CParametricController::readOutput(const SOutput& output) {
  if (!output.Target) return {};
  if (output.Kind == 0) {
    const core::vector3df& p = output.Target->getPosition();
    return {p.X, p.Y, p.Z, 0.0f};
  }
  const core::quaternion& q = output.Target->getRotation();
  return {q.X, q.Y, q.Z, q.W};
}

CParametricController::CParametricController(CParametricControllerBlender* animator)
    : CParametricController(animator->getDescription()) {
  AnimatorHold = animator;
  Animator = animator;
  // Registers only after the delegated constructor has filled the outputs, so the animator
  // receives a complete instance. The animator is dereferenced and must not be null.
  Animator->addInstance(this);
}

CParametricController::~CParametricController() {
  if (Animator) Animator->removeInstance(this);
}

void CParametricController::evaluate() {
  for (size_t i = 0; i < Outputs.size(); ++i) {
    const SOutput& output = Outputs[i];
    // Skipped outputs leave Reported alone. A node moved from (0,0,0) to (1,0,0) while Options is
    // 0 is therefore reported as {1,0,0,0} by the first evaluation after it is enabled.
    if (!output.Callback || output.Options == 0 || !output.Target || output.Kind > 1) continue;
    const std::array<f32, 4> value = readOutput(output);
    // Exact comparison with no tolerance, so the smallest change counts.
    if (value == Reported[i]) continue;
    // Stored before the callback runs, so a nested evaluate() does not report the same value
    // again.
    Reported[i] = value;
    setOutputValue(static_cast<u32>(i), value.data());
  }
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
    // Keeps going after a match, since several outputs may share a node and kind.
    if (output.Target != node || output.Kind != kind) continue;
    output.Callback = callback;
    output.Options = options;
  }
}

void CParametricController::makeCurrent() {
  SCurrentParametricController& slot = getCurrentSlot();
  slot.Current = this;
  // Set even when this instance was already current.
  slot.Changed = true;
}

void CParametricController::setOutputValue(u32 index, const f32* value) const {
  if (index >= Outputs.size()) return;
  const SOutput& output = Outputs[index];
  // Delivers without consulting or updating Reported. When called from evaluate(), the pointer
  // refers to a local array, so a callback must copy what it wants to keep.
  if (output.Callback && output.Options != 0) output.Callback(value, Owner);
}

}  // namespace orvane::collada
