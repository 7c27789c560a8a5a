/*
 * Keeps, for each track of an animation target, an applier function, an enabled flag, a mode and a
 * word, in arrays indexed by track. Two bit masks are derived from the first three, and each
 * setter that changes one of those recomputes the track's bits at once. Accessors for a single
 * track check the index first and refuse a bad one with a log line. The track count is fixed at
 * construction.
 */
#include "orvane/collada/CTrackApplierTable.h"

#include "orvane/collada/CAnimationTarget.h"
#include "orvane/os.h"

namespace orvane::collada {

// Tracks start without an applier and disabled, so both masks start with their bits clear to agree
// with the arrays.
CTrackApplierTable::CTrackApplierTable(const CAnimationTarget& target) {
  const u32 count = static_cast<u32>(target.getTrackCount());
  Appliers.assign(count, nullptr);
  Enabled.assign(count, 0);
  Modes.assign(count, 0);
  Words.assign(count, 0);
  Mask = new CTrackMask(count);
  DeltaMask = new CTrackMask(count);
  for (u32 t = 0; t < count; ++t) {
    Mask->clear(static_cast<s32>(t));
    DeltaMask->clear(static_cast<s32>(t));
  }
}

bool CTrackApplierTable::has(s32 track, const char* operation) const {
  if (track >= 0 && track < getTrackCount()) return true;
  os::logf(ELL_ERROR, "CTrackApplierTable::%s: track %d outside the %d tracks, refused", operation, track,
           getTrackCount());
  return false;
}

// The caller must have checked the index. A track with an applier but not enabled has both bits
// clear; enabling it sets Mask, and DeltaMask too if its mode is nonzero. DeltaMask is therefore
// always a subset of Mask, and the order of the setters does not matter.
void CTrackApplierTable::update(s32 track) {
  const size_t t = static_cast<size_t>(track);
  if (Appliers[t] && Enabled[t])
    Mask->set(track);
  else
    Mask->clear(track);
  if (Modes[t] != 0 && Appliers[t] && Enabled[t])
    DeltaMask->set(track);
  else
    DeltaMask->clear(track);
}

void CTrackApplierTable::setApplier(s32 track, TrackApplier applier) {
  if (!has(track, "setApplier")) return;
  Appliers[static_cast<size_t>(track)] = applier;
  update(track);
}

void CTrackApplierTable::setEnabled(s32 track, bool enabled) {
  if (!has(track, "setEnabled")) return;
  Enabled[static_cast<size_t>(track)] = enabled ? 1 : 0;
  update(track);
}

void CTrackApplierTable::setMode(s32 track, u8 mode) {
  if (!has(track, "setMode")) return;
  Modes[static_cast<size_t>(track)] = mode;
  update(track);
}

void CTrackApplierTable::setAllAppliers(TrackApplier applier, bool enabled) {
  for (s32 t = 0; t < static_cast<s32>(Appliers.size()); ++t) {
    setApplier(t, applier);
    setEnabled(t, enabled);
  }
}

// Both the target object and the kind must match, and other tracks keep their settings. The target
// must have an animation set, as it is dereferenced unchecked.
void CTrackApplierTable::setAppliersFor(const CAnimationTarget& target, const void* object, s32 kind,
                                        TrackApplier applier, bool enabled) {
  const CAnimationSet& set = *target.getAnimationSet();
  // Bounded by both counts, since the target passed here may have more tracks than the one the
  // table was built from.
  for (s32 t = 0; t < target.getTrackCount() && t < static_cast<s32>(Appliers.size()); ++t) {
    if (target.getTarget(t) != object || set.getTrackTarget(t).type != kind) continue;
    setApplier(t, applier);
    setEnabled(t, enabled);
  }
}

// A null result can mean a bad index, no applier or a disabled track; the stored applier survives
// disabling and returns on enabling.
TrackApplier CTrackApplierTable::getApplier(s32 track) const {
  if (!has(track, "getApplier")) return nullptr;
  const size_t t = static_cast<size_t>(track);
  return Enabled[t] ? Appliers[t] : nullptr;
}

u8 CTrackApplierTable::getMode(s32 track) const {
  return has(track, "getMode") ? Modes[static_cast<size_t>(track)] : u8{0};
}

u32 CTrackApplierTable::getWord(s32 track) const {
  return has(track, "getWord") ? Words[static_cast<size_t>(track)] : 0u;
}

// Words play no part in the masks, so no update call is needed.
void CTrackApplierTable::setWord(s32 track, u32 word) {
  if (has(track, "setWord")) Words[static_cast<size_t>(track)] = word;
}

}  // namespace orvane::collada
