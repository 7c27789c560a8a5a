// The animation tracks of a particle system: a bound channel of the
// emitter's animation with its key data, the key times the steps read, and
// the evaluation of a track at a time in milliseconds.
#pragma once

#include "orvane/collada/CTrackHandler.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::collada::ps {

// A track parameter: unbound while `channel` is null.
struct SParticleTrack {
  const u8* channel = nullptr;
  const u8* keySources = nullptr;
  const CTrackHandler* handler = nullptr;

  bool isBound() const { return channel != nullptr; }
  // Binds a channel with its key data table. A channel whose key times use
  // an unknown code, that has no key or no handler stays unbound, with one
  // error line naming `name`; answers whether it was bound.
  bool bind(const u8* channelRecord, const u8* keyData, const char* name);
  void unbind() { *this = SParticleTrack(); }
  STrack track(STrackSampleCache* cache) const {
    STrack t;
    t.channel = channel;
    t.keySources = keySources;
    t.cache = cache;
    return t;
  }
};

// Key time of a key of a channel's sampler, in milliseconds: frame numbers
// (codes 1 and 3) times the frame length, truncated; milliseconds (code 4)
// as stored.
s32 getKeyTime(const SParticleTrack& track, u32 sampler, s32 key);
s32 getKeyCount(const SParticleTrack& track, u32 sampler);
s32 getLastKeyTime(const SParticleTrack& track, u32 sampler);
// Last key time of sampler 0 minus the time of its key 0.
f32 getTrackDuration(const SParticleTrack& track);
// The key whose segment holds the time (the first key before the first).
s32 findTrackKey(const SParticleTrack& track, f32 timeMs);

// Writes up to `size` bytes of the track's value at the time (one float,
// three floats, a colour, as the track holds); false when the track is
// unbound. Non-finite times read the nearest end.
bool evaluateTrack(const SParticleTrack& track, f32 timeMs, void* out, u32 size, STrackSampleCache* cache);
// The stored value of one key, as evaluateTrack writes it.
bool getTrackKeyValue(const SParticleTrack& track, s32 key, void* out, u32 size);

// What a resident animation block answers of the keys of a track.
class IAnimationBlock {
 public:
  // Whether the block holds the key values that the key data table names.
  virtual bool holdsKeys(const u8* keySources) const = 0;

 protected:
  ~IAnimationBlock() = default;
};

// Called before binding a track: reports streamed animation data, which the
// particle systems cannot follow; the system goes on with what it has.
void checkAnimationNotStreamed(const SParticleTrack& track, const IAnimationBlock* block);

}  // namespace orvane::collada::ps
