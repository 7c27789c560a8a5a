// Custom appliers of animation tracks: per track an optional function the
// animated object supplies, whether the track is applied, and the mode byte
// telling whether the function takes absolute values (0) or the change since
// the last evaluation; one extra argument for every function and the mask of
// the tracks that receive changes.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/collada/CTrackHandler.h"
#include "orvane/collada/CTrackMask.h"

namespace orvane::collada {

class CAnimationTarget;

// (handler, target, the target's word, the track's mode byte, value, extra).
using TrackApplier = int (*)(const CTrackHandler* handler, void* target, const STrackTargetBinding* binding,
                             u8 mode, const void* value, void* extra);

class CTrackApplierTable : public IReferenceCounted {
 public:
  // For the target's tracks; no track has an applier or is enabled. The
  // table does not hold the target, which holds the table while it uses it.
  explicit CTrackApplierTable(const CAnimationTarget& target);

  // Every operation given a track outside [0, track count) refuses it with
  // an error line and changes nothing (a getter answers null or 0).
  void setApplier(s32 track, TrackApplier applier);
  void setEnabled(s32 track, bool enabled);
  void setAllAppliers(TrackApplier applier, bool enabled);
  // The tracks of `target` whose object is `object` and whose kind (of the
  // target's animation set) is `kind`.
  void setAppliersFor(const CAnimationTarget& target, const void* object, s32 kind, TrackApplier applier,
                      bool enabled);
  // Mode 0: absolute values; any other: the change, with the mode handed to
  // the handler's delta. A track with another mode joins the delta mask.
  void setMode(s32 track, u8 mode);

  s32 getTrackCount() const { return static_cast<s32>(Appliers.size()); }
  // Null for a track without an applier or not enabled.
  TrackApplier getApplier(s32 track) const;
  u8 getMode(s32 track) const;
  // A word per track kept for the owner, 0 after construction.
  u32 getWord(s32 track) const;
  void setWord(s32 track, u32 word);
  // Tracks with an applier that are enabled.
  const CTrackMaskPtr& getMask() const { return Mask; }
  // Tracks applied with their change (mode not 0).
  const CTrackMaskPtr& getDeltaMask() const { return DeltaMask; }

  void* Extra = nullptr;

 private:
  void update(s32 track);
  // False, with an error line naming the operation, outside the tracks.
  bool has(s32 track, const char* operation) const;

  std::vector<TrackApplier> Appliers;
  std::vector<u8> Enabled;
  std::vector<u8> Modes;
  std::vector<u32> Words;
  CTrackMaskPtr Mask;
  CTrackMaskPtr DeltaMask;
};

using CTrackApplierTablePtr = boost::intrusive_ptr<CTrackApplierTable>;

}  // namespace orvane::collada
