// A force scene node (type "daef"): attraction, wind, deflector or vortex,
// made by the collada factory from a force description of the archive. It
// draws nothing; linked with a particle-system node it adds its force to that
// node's system, which reads the node's transformation and parameters at
// every update.
#pragma once

#include <string>
#include <variant>

#include "orvane/collada/particlesystem/CColladaParticleSystemForceLinksManager.h"
#include "orvane/collada/particlesystem/particleForceFields.h"
#include "orvane/scene/ISceneNode.h"
#include "resAccess.h"

namespace orvane::collada::ps {

// A force description: the kind (0 attraction, 1 wind, 2 deflector,
// 3 vortex), the force's id, its absolute flag and a self-relative reference
// to its parameter record.
struct SForceDescription {
  static constexpr u32 kKind = 0;
  static constexpr u32 kId = 8;
  static constexpr u32 kAbsolute = 17;
  static constexpr u32 kParameters = 20;
  static constexpr u32 kSize = 24;
  // Bytes of each kind's parameter record.
  static constexpr u32 kParameterSizes[4] = {12, 24, 28, 51};
};

class CForceSceneNode : public scene::ISceneNode, public IParticleForceNode {
 public:
  static constexpr u32 kType = 0x66656164;

  // A node of the description's kind with its parameters, or null (with an
  // error line) for an unknown kind or a description or parameter record
  // outside the view.
  static boost::intrusive_ptr<CForceSceneNode> create(const res::view& view, const u8* description);

  s32 getKind() const { return static_cast<s32>(mParams.index()); }
  bool isAbsolute() const { return mIsAbsolute; }
  // Stores the flag and chooses the transformation the force reads: with a
  // parent, the parent's relative transformation when set, else its absolute
  // one; without, the node's own. The force reads a copy, taken again at
  // every animation, so a parent that goes away leaves nothing dangling.
  void setAbsolute(bool absolute);
  // The transformation the force reads.
  const f32* getForceTransform() const { return mTransform.pointer(); }
  const SWindForceParams* getWindParams() const { return std::get_if<SWindForceParams>(&mParams); }

  // Adds a force of the node's kind to the emitter's system.
  IParticleForce* attachToEmitter(IParticleEmitterNode* emitter) override;

  u32 getType() const override { return kType; }
  const char* getUID() const override { return mId.c_str(); }
  void render(void*) override {}
  void renderThroughDelegate(void*) override {}
  const core::aabbox3df& getBoundingBox() const override { return mBox; }
  // Takes the transformation again: its owner may have moved or changed.
  void onAnimate(f32 time) override;
  // A force node is not cloned: null.
  scene::ISceneNodePtr clone() override { return nullptr; }
  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

 protected:
  ~CForceSceneNode() override;

 private:
  using Params = std::variant<SAttractionForceParams, SWindForceParams, SDeflectorForceParams, SVortexForceParams>;
  CForceSceneNode(std::string id, bool absolute, const Params& params);
  void chooseTransform();

  Params mParams;
  std::string mId;
  bool mIsAbsolute;
  core::matrix4 mTransform;
  core::aabbox3df mBox;
};

}  // namespace orvane::collada::ps
