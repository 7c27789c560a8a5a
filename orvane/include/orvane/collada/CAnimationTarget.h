// What the tracks of an animation set animate in one scene: per track the
// object that receives its values (a scene node, a camera, a material, ...)
// with the word handed along to the track handler, the mask of the tracks in
// play, the apply table of custom appliers, and the ordered track lists the
// evaluation walks.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/collada/CAnimationSet.h"
#include "orvane/collada/CTrackHandler.h"
#include "orvane/collada/CTrackMask.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/scene/IMesh.h"
#include "orvane/scene/ISceneNodeAnimator.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/SLight.h"

namespace orvane::collada {

class CRootSceneNode;
class CTrackApplierTable;
using CTrackApplierTablePtr = boost::intrusive_ptr<CTrackApplierTable>;

// The relative-motion state of a target: the tracks whose change, not their
// value, moves the animated object.
class CAnimationMotionState : public IReferenceCounted {
 public:
  // Every component of a track moves by its change over the interval.
  static constexpr u8 kAllChanges = 0x55;

  explicit CAnimationMotionState(const CTrackMaskPtr& mask) : Mask(mask) {}
  const CTrackMaskPtr& getMask() const { return Mask; }
  // Per track, two bits a component (the first component lowest) telling
  // what a motion sample holds: 0 the value reached, 1 the change over the
  // interval, 2 or 3 nothing (the component stays as it was). Tracks past
  // the table take kAllChanges.
  void setFlags(std::vector<u8> flags) { Flags = std::move(flags); }
  u8 getFlag(s32 track) const {
    return track >= 0 && static_cast<size_t>(track) < Flags.size() ? Flags[static_cast<size_t>(track)]
                                                                   : kAllChanges;
  }

 private:
  CTrackMaskPtr Mask;
  std::vector<u8> Flags;
};

using CAnimationMotionStatePtr = boost::intrusive_ptr<CAnimationMotionState>;

class CAnimationTarget : public IReferenceCounted {
 public:
  // The list the evaluation walks: with a motion state, its tracks while
  // deltas are computed and the other tracks while a pass runs; otherwise
  // every track in play.
  enum EState : s32 { ES_IDLE = 0, ES_DELTA = 1, ES_PASS = 2 };

  // Every track without a target.
  explicit CAnimationTarget(const CAnimationSetPtr& set);
  // The tracks resolved in the root's scene: node transforms and visibility
  // by the node's name (the motion node name is the root itself), cameras
  // by name or by the id of their camera in the document, materials and
  // their parameters by id, lights by name, bind weights by the node's UID (an anchor the
  // node lacks waits with the node bindings manager).
  // Controller tracks reach the root's controller nodes: the controller's
  // own animation (kind 36) is given `animator`, parameters are written in
  // the controller's storage.
  CAnimationTarget(CRootSceneNode* root, const CAnimationSetPtr& set,
                   scene::ISceneNodeAnimator* animator = nullptr);
  ~CAnimationTarget() override;

  void setTarget(s32 track, void* target, const STrackTargetBinding& binding = {});
  void clearTarget(s32 track) { setTarget(track, nullptr); }
  void* getTarget(s32 track) const { return Targets.at(static_cast<size_t>(track)); }
  const STrackTargetBinding& getTargetParam(s32 track) const {
    return TargetParams.at(static_cast<size_t>(track));
  }
  s32 getTrackCount() const { return static_cast<s32>(Targets.size()); }
  const CAnimationSetPtr& getAnimationSet() const { return Set; }

  // A mask must count the target's tracks (reported and refused otherwise);
  // null plays every track. Both setters make the lists stale.
  bool setMask(const CTrackMaskPtr& mask);
  // The motion state's mask must count the target's tracks (reported and
  // refused otherwise); null removes the state.
  bool setMotionState(const CAnimationMotionStatePtr& state);
  const CAnimationMotionStatePtr& getMotionState() const { return MotionState; }
  const CTrackMaskPtr& getMask() const { return Mask; }
  void setApplyTable(const CTrackApplierTablePtr& table);
  const CTrackApplierTablePtr& getApplyTable() const { return ApplyTable; }
  // Every track without a mask or with a mask over no tracks.
  bool isTrackEnabled(s32 track) const { return !Mask || Mask->getTrackCount() == 0 || Mask->test(track); }

  // Rebuilds stale lists.
  void reset() { refreshTrackLists(); }
  void refreshTrackLists();
  // The list of the current state (rebuilt first when stale).
  const std::vector<u16>& getCurrentList();
  // As the last refresh left them: every track in play; of those, the
  // motion state's; and the tracks in play outside the motion state. The
  // last two keep their contents while there is no motion state.
  const std::vector<u16>& getAllTracks() const { return AllTracks->Indices; }
  const std::vector<u16>& getMotionTracks() const { return MotionTracks->Indices; }
  const std::vector<u16>& getSampledTracks() const { return SampledTracks->Indices; }
  // How many times the lists were rebuilt.
  u32 getRefreshCount() const { return RefreshCount; }

  // Incremented before every application.
  u32 AnimateCount = 0;
  s32 State = ES_IDLE;
  // Bytes of one sample of every track.
  u32 SampleSize = 0;

 private:
  void build();
  void resolve(CRootSceneNode* root, scene::ISceneNodeAnimator* animator);

  CAnimationSetPtr Set;
  std::vector<void*> Targets;
  std::vector<STrackTargetBinding> TargetParams;
  // Materials the targets point to, held while the target lives.
  std::vector<video::CMaterialPtr> HeldMaterials;
  // The morphing meshes morph-weight tracks drive.
  std::vector<scene::IMeshPtr> HeldMorphs;
  // The data of the lights light tracks drive.
  std::vector<video::SLightPtr> HeldLights;
  CTrackMaskPtr Mask;
  CTrackApplierTablePtr ApplyTable;
  CAnimationMotionStatePtr MotionState;
  CTrackIndexListPtr AllTracks;
  CTrackIndexListPtr MotionTracks;
  CTrackIndexListPtr SampledTracks;
  bool ListsDirty = true;
  u32 RefreshCount = 0;
};

using CAnimationTargetPtr = boost::intrusive_ptr<CAnimationTarget>;

}  // namespace orvane::collada
