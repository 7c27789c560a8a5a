// The parametric controller as its bindings see it: a description lists the
// outputs (a target node and a kind each) and holds the slot shared by every
// instance made from it; an instance gives each output an optional callback
// with an options byte and calls it, with its owner, when the output gets a
// new value.
#pragma once

#include <array>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {
class ISceneNode;
}

namespace orvane::collada {

class CParametricController;
class CParametricControllerBlender;

// Called with the output's new value (three floats for translations, a
// quaternion X, Y, Z, W for rotations) and the instance's owner.
using ParametricOutputCallback = void (*)(const f32* value, void* owner);

// The instance made current last, and whether that changed since the slot's
// reader looked.
struct SCurrentParametricController {
  boost::intrusive_ptr<CParametricController> Current;
  bool Changed = false;
};

class CParametricControllerDescription : public IReferenceCounted {
 public:
  struct SOutput {
    scene::ISceneNode* Target;  // not counted: the scene keeps its nodes
    u32 Kind;
  };

  void addOutput(scene::ISceneNode* target, u32 kind) { Outputs.push_back({target, kind}); }
  const std::vector<SOutput>& getOutputs() const { return Outputs; }
  SCurrentParametricController& getCurrentSlot() { return CurrentSlot; }

 private:
  std::vector<SOutput> Outputs;
  SCurrentParametricController CurrentSlot;
};

using CParametricControllerDescriptionPtr = boost::intrusive_ptr<CParametricControllerDescription>;

class CParametricController : public IReferenceCounted {
 public:
  struct SOutput {
    scene::ISceneNode* Target;
    u32 Kind;
    ParametricOutputCallback Callback = nullptr;
    u8 Options = 0;
  };

  // One output for each output of the description, none with a callback.
  explicit CParametricController(const CParametricControllerDescriptionPtr& description);
  // The same over the animator's description; the instance evaluates its
  // outputs after each of the animator's frames.
  explicit CParametricController(CParametricControllerBlender* animator);
  ~CParametricController() override;
  CParametricController(const CParametricController&) = delete;
  CParametricController& operator=(const CParametricController&) = delete;

  // Gives every output this callback and these options; (null, 0) removes them.
  void resetOutputCallbacks(ParametricOutputCallback callback, u8 options);
  // Every output whose target is `node` and whose kind is `kind`.
  void setOutputCallback(const scene::ISceneNode* node, u32 kind, ParametricOutputCallback callback, u8 options);
  const std::vector<SOutput>& getOutputs() const { return Outputs; }

  void setOwner(void* owner) { Owner = owner; }
  void* getOwner() const { return Owner; }

  // This instance becomes the shared slot's current one (the previous one is
  // released) and the slot's changed flag is set.
  void makeCurrent();
  SCurrentParametricController& getCurrentSlot() const { return Description->getCurrentSlot(); }
  const CParametricControllerDescriptionPtr& getDescription() const { return Description; }

  // A new value of output `index`: its callback runs when it has one and
  // options that are not 0 (only such outputs are evaluated). An index past
  // the outputs is ignored.
  void setOutputValue(u32 index, const f32* value) const;
  // Every evaluated output (a callback and options not 0) whose target's
  // translation (kind 0) or rotation (kind 1) differs from what it last
  // reported (at first: from what it was when the instance was made) gets
  // the new value.
  void evaluate();

 private:
  CParametricControllerDescriptionPtr Description;
  // The animator, kept alive while the instance is (null for an instance
  // made from a description alone).
  boost::intrusive_ptr<IReferenceCounted> AnimatorHold;
  CParametricControllerBlender* Animator = nullptr;
  std::vector<SOutput> Outputs;
  static std::array<f32, 4> readOutput(const SOutput& output);

  // Per output, its last reported value.
  std::vector<std::array<f32, 4>> Reported;
  void* Owner = nullptr;
};

using CParametricControllerPtr = boost::intrusive_ptr<CParametricController>;

}  // namespace orvane::collada
