// The scene node of one particle system (type "daeg"): made by the collada
// factory from an emitter description, it owns the system, copies the
// description into the system's parameters, advances the system once a frame,
// registers it for drawing, draws it through the system's render data and
// answers the system's bounding box as its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/IColladaParticleSystemSceneNode.h"
#include "orvane/collada/IMaterialSource.h"
#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/collada/particlesystem/CColladaParticleSystemForceLinksManager.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/SVertexStream.h"
#include "resAccess.h"

namespace orvane::collada::ps {

// The force links of a particle-system instance: an array of 16-byte
// entries, each holding at 8 the URL ("#" and a node's UID) of the node whose
// force children act on the system.
struct SForceLink {
  static constexpr u32 kUrl = 8;
  static constexpr u32 kSize = 16;
};
// The URLs of the array at `field`; a link without a readable text is kept
// empty, so it links nothing but keeps its slot.
std::vector<std::string> readForceLinks(const res::view& view, const u8* field);

// The animation of the emitters of a document: its channels, looked up by
// id, with their keys from the block of the document's range that the
// animation streaming manager holds for it.
class CParticleAnimation : public IReferenceCounted {
 public:
  // Null without a streaming manager, for a document without channels or
  // when its block of keys does not load.
  static boost::intrusive_ptr<CParticleAnimation> create(const CColladaDatabase& database);
  // Binds the channel whose id is `name` with the block's keys; false when
  // there is no such channel or it cannot be bound.
  bool findTrack(const char* name, SParticleTrack& track) const;

 protected:
  ~CParticleAnimation() override;

 private:
  explicit CParticleAnimation(const CColladaDatabase& database) : mDatabase(database) {}

  CColladaDatabase mDatabase;
  SAnimationBlockHolder mHolder;
  const u8* mKeys = nullptr;
};

class CParticleSystemSceneNode : public scene::ISceneNode,
                                 public IColladaParticleSystemSceneNode,
                                 public IParticleEmitterNode {
 public:
  // The node's type: "daeg" in memory order.
  static constexpr u32 kType = 0x67656164;
  // Bit of the creation flags set when the description asks for batching;
  // the other bits are the vertex attributes the system bakes.
  static constexpr u32 kBatchingFlag = 0x10000000;
  // The attributes of a node made without a material source: position,
  // first texture coordinates and first colour.
  static constexpr u32 kDefaultFlags =
      (1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_COLOR0);

  // The description's emitter and node names are copied; an unreadable
  // description leaves both empty.
  CParticleSystemSceneNode(const res::view& view, const u8* description);

  // Creates the system, copies the description into it (references read
  // through the view) and seeds it. The creation flags are the vertex
  // attributes of the material source's material, or `flags` when there is
  // no source or it names no attribute, with the batching bit taken from the
  // description. False, with no system, when the description lies outside
  // the view.
  bool setup(const res::view& view, const u8* description, u32 userValue, u32 flags,
             const IMaterialSourcePtr& materialSource = nullptr);
  const IMaterialSourcePtr& getMaterialSource() const { return mMaterialSource; }

  // Writes parameter `index` (0 to 111) of the system. False, changing
  // nothing, for an index outside that range, a parameter the system lacks
  // or a node without a system.
  bool setParameterString(s32 index, const char* value);
  template <class T>
  bool setParameterReference(s32 index, const boost::intrusive_ptr<T>& value) {
    auto* to = static_cast<boost::intrusive_ptr<T>*>(parameter(index));
    if (!to) return false;
    *to = value;
    return true;
  }
  bool setParameterBinding(s32 index, const SParticleTrack& track);

  // Looks a track up by name in the node's animation; false when it has
  // none of that name.
  using TrackFinder = std::function<bool(const char* name, SParticleTrack& track)>;
  // The node's animation: its data, which the system holds while it reads
  // tracks, and the look-up of its tracks. Bound at the next binding.
  void setAnimation(const boost::intrusive_ptr<IReferenceCounted>& data, TrackFinder findTrack);
  // Binds the tracks named after the emitter ("<emitter>_rate_value" and
  // the others) that the animation has, stores the material, the sharing
  // flag and the buffer parameters and restarts the system. Sharing the
  // process buffer is refused, with a warning, when the system has an
  // update-rate track.
  void bindAnimatedParameters(bool shareProcessBuffer, const SBufferParams& params);

  // Force objects are scene nodes of this type ("daef" in memory order).
  static constexpr u32 kForceType = 0x66656164;
  // The force links of the emitter: each a "#" and the UID of the node whose
  // force children act on this system.
  void setForceLinks(std::vector<std::string> urls);
  // Fills one slot per link: every force child of the node that the link
  // names (UIDs compared ignoring case) is linked with this node, and the
  // last stays in the slot. A link whose node is missing leaves its slot
  // empty.
  void linkForces(scene::ISceneNode& root);
  u32 getForceCount() const { return static_cast<u32>(mForces.size()); }
  scene::ISceneNode* getForce(u32 slot) const { return slot < mForces.size() ? mForces[slot].get() : nullptr; }

  CColladaParticleSystem* getParticleSystem() override { return mSystem; }
  const std::string& getEmitterName() const { return mEmitterName; }
  u32 getUserValue() const { return mUserValue; }
  u32 getCreationFlags() const { return mFlags; }

  // ---- scene node ----
  void render(void* context) override;
  void renderThroughDelegate(void* context) override { render(context); }
  bool onRegisterSceneNode(void* context) override;
  bool onRegisterThroughDelegate(void* context) override;
  // Animators, the absolute transformation, the camera the system sees and
  // one step of `time` milliseconds.
  void onAnimate(f32 time) override;
  // The transformed box less the node's absolute translation.
  const core::aabbox3df& getBoundingBox() const override;
  // With the fixed box in use, the fixed box moved by the node's absolute
  // translation; else the box of the live particles, in world space. Each
  // node keeps its own.
  const core::aabbox3df& getTransformedBoundingBox() override;
  void getTransformedBoundingBox(void* context, core::aabbox3df& out) override;
  // The node is its own one part.
  void sendCullingData(scene::ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  // The emitter's name.
  const char* getName() const override { return mEmitterName.c_str(); }
  boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) override;
  u32 getMaterialCount() const override { return 1; }
  u32 getType() const override { return kType; }
  // A particle system node is not cloned: null.
  scene::ISceneNodePtr clone() override { return nullptr; }

  // ---- construction ----
  // The node has one material: binding 0 becomes its material, the system's
  // and the node's material source, whose vertex attributes the system then
  // bakes; later bindings are not used.
  void setMaterial(u32 index, const video::CMaterialPtr& material) override;
  video::ITexturePtr getTexture() const override { return mTexture; }
  // Only the system's texture field (91) holds a texture.
  bool setTextureParameterById(u16 id, const video::ITexturePtr& texture) override;
  void setBufferParams(const SBufferParams& params, bool sharingProcessBuffer) override;

 protected:
  ~CParticleSystemSceneNode() override;

 private:
  void* parameter(s32 index);
  void updateOwnBoxes() const;

  // The creation flags for the material source, or `defaults`, with the
  // batching bit kept.
  u32 creationFlags(u32 defaults) const;

  // Whether the next item the scene manager draws is a particle system
  // batching through the pool, so that this one's batch may stay open.
  bool nextDrawsThroughThePool() const;

  CColladaParticleSystem* mSystem = nullptr;
  IMaterialSourcePtr mMaterialSource;
  std::string mEmitterName;
  video::CMaterialPtr mMaterial;
  boost::intrusive_ptr<IReferenceCounted> mAnimation;
  TrackFinder mFindTrack;
  std::vector<std::string> mForceLinks;
  std::vector<scene::ISceneNodePtr> mForces;
  video::ITexturePtr mTexture;
  u32 mUserValue = 0;
  u32 mFlags = 0;
  u32 mDefaultFlags = kDefaultFlags;
  mutable core::aabbox3df mBox;
  mutable core::aabbox3df mTransformedBox;
};

}  // namespace orvane::collada::ps
