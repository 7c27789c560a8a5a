#include "orvane/collada/CTrackApplierTable.h"

#include "orvane/collada/CAnimationTarget.h"

namespace orvane::collada {

CTrackApplierTable::CTrackApplierTable(const CAnimationTarget& target) {
  const u32 count = static_cast<u32>(target.getTrackCount());
  Appliers.assign(count, nullptr);
  Enabled.assign(count, 0);
  Modes.assign(count, 0);
  Mask = new CTrackMask(count);
  DeltaMask = new CTrackMask(count);
  for (u32 t = 0; t < count; ++t) {
    Mask->clear(static_cast<s32>(t));
    DeltaMask->clear(static_cast<s32>(t));
  }
}

void CTrackApplierTable::update(s32 track) {
  const size_t t = static_cast<size_t>(track);
  if (Appliers.at(t) && Enabled.at(t))
    Mask->set(track);
  else
    Mask->clear(track);
  if (Modes.at(t) != 0 && Appliers[t] && Enabled[t])
    DeltaMask->set(track);
  else
    DeltaMask->clear(track);
}

void CTrackApplierTable::setApplier(s32 track, TrackApplier applier) {
  Appliers.at(static_cast<size_t>(track)) = applier;
  update(track);
}

void CTrackApplierTable::setEnabled(s32 track, bool enabled) {
  Enabled.at(static_cast<size_t>(track)) = enabled ? 1 : 0;
  update(track);
}

void CTrackApplierTable::setMode(s32 track, u8 mode) {
  Modes.at(static_cast<size_t>(track)) = mode;
  update(track);
}

void CTrackApplierTable::setAllAppliers(TrackApplier applier, bool enabled) {
  for (s32 t = 0; t < static_cast<s32>(Appliers.size()); ++t) {
    setApplier(t, applier);
    setEnabled(t, enabled);
  }
}

void CTrackApplierTable::setAppliersFor(const CAnimationTarget& target, const void* object, s32 kind,
                                        TrackApplier applier, bool enabled) {
  const CAnimationSet& set = *target.getAnimationSet();
  for (s32 t = 0; t < target.getTrackCount() && t < static_cast<s32>(Appliers.size()); ++t) {
    if (target.getTarget(t) != object || set.getTrackTarget(t).type != kind) continue;
    setApplier(t, applier);
    setEnabled(t, enabled);
  }
}

TrackApplier CTrackApplierTable::getApplier(s32 track) const {
  const size_t t = static_cast<size_t>(track);
  return Enabled.at(t) ? Appliers.at(t) : nullptr;
}

}  // namespace orvane::collada
