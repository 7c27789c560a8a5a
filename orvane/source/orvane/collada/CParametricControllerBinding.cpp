// The parametric controller binding and its node transform targets.
#include "orvane/collada/CParametricControllerBinding.h"

#include "orvane/scene/ISceneNode.h"
#include "tbx/core/assert.h"

namespace orvane::collada {

// Keeps the value in its own matrix and multiplies that onto the node at once. The output adds to
// what the node holds, so the same point applied twice moves it twice.
void CNodeTransformTarget::applyTranslation(const core::vector3df& point) {
  Translation.setTranslation(point);
  compose(Translation);
}

void CNodeTransformTarget::applyRotation(const core::quaternion& rotation) {
  Rotation = rotation.getMatrix();
  compose(Rotation);
}

void CNodeTransformTarget::compose(const core::matrix4& matrix) {
  if (!Node) return;
  // Element (i, j) at 4i + j: the value's matrix on the left, so values keep
  // adding up on whatever the node holds.
  const core::matrix4& current = Node->getRelativeTransformation();
  // The product needs its own storage because every element of the node's matrix is read for
  // several sums. The loops write all 16 elements, so no initial value is needed.
  core::matrix4 composed(core::EM4CONST_NOTHING);
  for (u32 i = 0; i < 4; ++i)
    for (u32 j = 0; j < 4; ++j) {
      f32 sum = 0.0f;
      // With both matrices identity except element 12, 1 in the value and 5 in the node, i = 3 and
      // j = 0 give 1 * 1 + 1 * 5 = 6.
      for (u32 k = 0; k < 4; ++k) sum += matrix[4 * i + k] * current[4 * k + j];
      composed[4 * i + j] = sum;
    }
  Node->setRelativeTransformation(composed);
}

CParametricControllerBinding::CParametricControllerBinding(scene::ISceneNode* node,
                                                           const CParametricControllerDescriptionPtr& animator,
                                                           bool addTarget) {
  Controller = new CParametricController(animator);
  Controller->resetOutputCallbacks(nullptr, 0);
  Controller->setOwner(this);
  Controller->makeCurrent();
  Node = node;
  OutputOptions = OUTPUT_OPTIONS;
  // The callbacks cast their second argument back to this class, so it must be the binding itself.
  Controller->setOutputCallback(node, EPOK_TRANSLATION, &onTranslationOutput, OutputOptions);
  Controller->setOutputCallback(node, EPOK_ROTATION, &onRotationOutput, OutputOptions);
  // Orientation shares the rotation callback, so its value must also be four floats.
  Controller->setOutputCallback(node, EPOK_ORIENTATION, &onRotationOutput, OutputOptions);
  // The parameter hides the method of the same name, hence this->. Without a target the outputs
  // change no node until addTarget is called.
  if (addTarget) this->addTarget(node);
}

CParametricControllerBinding::~CParametricControllerBinding() {
  TBX_ASSERT(Controller);
  if (Controller) {
    SCurrentParametricController& slot = Controller->getCurrentSlot();
    // Another controller may have become current since construction; its slot must then stay as it
    // is.
    if (slot.Current == Controller) {
      slot.Current = nullptr;
      slot.Changed = true;
    }
    // The instance may outlive the binding: it must not call back into it.
    Controller->resetOutputCallbacks(nullptr, 0);
    Controller->setOwner(nullptr);
  }
  Controller = nullptr;
  Targets.clear();
}

// Duplicates are not filtered: a node added twice receives each output twice.
void CParametricControllerBinding::addTarget(scene::ISceneNode* node) { Targets.emplace_back(new CNodeTransformTarget(node)); }

void CParametricControllerBinding::onTranslationOutput(const f32* value, void* binding) {
  if (!value || !binding) return;
  const core::vector3df point(value[0], value[1], value[2]);
  for (const CNodeTransformTargetPtr& target : static_cast<CParametricControllerBinding*>(binding)->Targets)
    target->applyTranslation(point);
}

void CParametricControllerBinding::onRotationOutput(const f32* value, void* binding) {
  if (!value || !binding) return;
  const core::quaternion rotation(value[0], value[1], value[2], value[3]);
  for (const CNodeTransformTargetPtr& target : static_cast<CParametricControllerBinding*>(binding)->Targets)
    target->applyRotation(rotation);
}

}  // namespace orvane::collada
