// Connects one parametric controller instance to one scene node: the binding
// owns the instance, listens to the translation and rotation outputs that
// target its node, and hands each new value to its node transform targets,
// which compose it into a node's relative transformation.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/collada/CParametricController.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/vector3d.h"

namespace orvane::scene {
class ISceneNode;
}

namespace orvane::collada {

// Output kinds the binding listens to: translations, and two kinds of
// rotation that it treats alike.
enum E_PARAMETRIC_OUTPUT_KIND : u32 {
  EPOK_TRANSLATION = 1,
  EPOK_ROTATION = 5,
  EPOK_ORIENTATION = 9,
};

class CNodeTransformTarget : public IReferenceCounted {
 public:
  // The node is not counted; its owner keeps it alive.
  explicit CNodeTransformTarget(scene::ISceneNode* node) : Node(node) {}

  // The node's relative transformation becomes (translation by `point`) x
  // (its current relative transformation), rows by columns.
  virtual void applyTranslation(const core::vector3df& point);
  // Likewise with the rotation matrix of `rotation`.
  virtual void applyRotation(const core::quaternion& rotation);

  const core::matrix4& getTranslationMatrix() const { return Translation; }
  const core::matrix4& getRotationMatrix() const { return Rotation; }
  scene::ISceneNode* getNode() const { return Node; }

 private:
  void compose(const core::matrix4& matrix);

  core::matrix4 Translation;
  core::matrix4 Rotation;
  scene::ISceneNode* Node;
};

using CNodeTransformTargetPtr = boost::intrusive_ptr<CNodeTransformTarget>;

class CParametricControllerBinding : public IReferenceCounted {
 public:
  // The options every callback of a binding carries: four two-bit fields of 1.
  static constexpr u8 OUTPUT_OPTIONS = 0x55;

  // Makes an instance of `animator`'s controller, owns it, makes it current
  // and listens to its outputs that target `node`; with `addTarget`, `node`
  // itself follows those outputs. The node is not counted.
  CParametricControllerBinding(scene::ISceneNode* node, const CParametricControllerDescriptionPtr& animator,
                               bool addTarget);

  // A new target for `node`, after the targets already added.
  void addTarget(scene::ISceneNode* node);

  // The callbacks the controller calls with a new value and its owner, the
  // binding.
  static void onTranslationOutput(const f32* value, void* binding);
  static void onRotationOutput(const f32* value, void* binding);

  scene::ISceneNode* getNode() const { return Node; }
  u8 getOutputOptions() const { return OutputOptions; }
  const CParametricControllerPtr& getController() const { return Controller; }
  const std::vector<CNodeTransformTargetPtr>& getTargets() const { return Targets; }

 protected:
  // Takes the controller out of the shared slot when it is still current
  // there, then releases it and the targets.
  ~CParametricControllerBinding() override;

 private:
  scene::ISceneNode* Node = nullptr;
  std::vector<CNodeTransformTargetPtr> Targets;
  u8 OutputOptions = 0;
  CParametricControllerPtr Controller;
};

using CParametricControllerBindingPtr = boost::intrusive_ptr<CParametricControllerBinding>;

}  // namespace orvane::collada
