// Fires the events of an animation's event track (an SEventTrack record read
// in place) while a clip plays. The track's texts are arena offsets, read
// through the resource arena's accessor.
#pragma once

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/scene/IEventsManager.h"

namespace orvane::collada {

// The event track record: key encoding at 0 (1: 8-bit frames, 3: 16-bit
// frames, 4: 32-bit signed milliseconds; others have no usable keys), the key
// array at 8 and the per-key event lists at 16 (arrays are a count and an
// offset counted from the offset's own address); an event entry is 8 bytes,
// the first word its text.
struct SEventTrack {
  static constexpr u32 kEncoding = 0;
  static constexpr u32 kKeys = 8;
  static constexpr u32 kEventLists = 16;
  static constexpr u32 kEntrySize = 8;
  static constexpr u32 ENCODING_FRAMES_8 = 1;
  static constexpr u32 ENCODING_FRAMES_16 = 3;
  static constexpr u32 ENCODING_MILLISECONDS = 4;
};

class CEventsManager : public scene::IEventsManager {
 public:
  // The track is read in place, never copied. `keepAlive`, when given, is
  // referenced for the manager's lifetime: whoever owns the track's block
  // passes it so the block outlives every manager reading it.
  explicit CEventsManager(const u8* track, IReferenceCounted* keepAlive = nullptr);
  ~CEventsManager() override;

  void dispatchLooped(f32 from, f32 to, f32 loopStart, f32 loopEnd) override;
  void dispatch(f32 from, f32 to) override;
  s32 getEventTime(const char* name) const override;
  void reset() override { LastFiredKey = -1; }

  const u8* getTrack() const { return Track; }
  s32 getLastFiredKey() const { return LastFiredKey; }

 private:
  s32 keyCount() const;
  // The key's value as stored (a frame number or milliseconds).
  s32 keyValue(s32 index) const;
  // The key's time in milliseconds.
  f32 keyTime(s32 index) const;
  // t in the unit the keys are stored in, as the keys compare with it.
  s32 toKeyUnit(f32 t) const;
  s32 lower(f32 t) const;
  s32 upper(f32 t) const;
  void fire(s32 first, s32 last, f32 time);

  s32 LastFiredKey;
  const u8* Track;
  IReferenceCounted* KeepAlive;
};

using CEventsManagerPtr = boost::intrusive_ptr<CEventsManager>;

}  // namespace orvane::collada
