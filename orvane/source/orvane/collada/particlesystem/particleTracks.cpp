// Key times and evaluation of the particle systems' animation tracks.
#include "orvane/collada/particlesystem/particleTracks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "orvane/collada/SCollada.h"
#include "orvane/os.h"
#include "resAccess.h"
#include "tbx/core/assert.h"

namespace orvane::collada::ps {

namespace {

u32 timeCode(const SParticleTrack& track, u32 sampler) {
  const CChannelKeyReader reader{track.channel, track.keySources};
  return res::read32(reader.accessor(sampler) + SChannelAccessor::kTimeType);
}

// Zero stands for an unknown encoding: bind refuses such a track, and getKeyCount and getKeyTime
// test for it before dividing by the width.
u32 keyTimeBytes(u32 code) {
  switch (code) {
    case 1:
      return 1;
    case 3:
      return 2;
    case 4:
      return 4;
    default:
      return 0;
  }
}

const u8* keyTimes(const SParticleTrack& track, u32 sampler, u32* byteSize) {
  const CChannelKeyReader reader{track.channel, track.keySources};
  const u32 source = res::read32(reader.accessor(sampler) + SChannelAccessor::kTimeSource);
  *byteSize = reader.sourceSize(source);
  return reader.sourceData(source);
}

f32 finiteTime(f32 timeMs) {
  // NaN has to be caught first, because std::clamp compares with it, finds nothing true and hands
  // it back. Infinities end up at plus or minus FLT_MAX.
  if (std::isnan(timeMs)) return 0.0f;
  return std::clamp(timeMs, -FLT_MAX, FLT_MAX);
}

// Track values are small (a colour, at most five floats); the handler
// writes its whole value here and the caller takes what it asked for.
constexpr u32 kValueBytes = 64;

// Every key time has its value record inside the value source.
bool valuesCoverKeys(const SParticleTrack& track) {
  const CChannelKeyReader reader{track.channel, track.keySources};
  const u8* accessor = reader.accessor(0);
  const u64 stride = res::read16(accessor + SChannelAccessor::kStride);
  const u64 offset = res::read16(accessor + SChannelAccessor::kByteOffset);
  const u64 size = reader.sourceSize(res::read32(accessor + SChannelAccessor::kValueSource));
  // The count must be at least 1 here, or count - 1 would wrap around in 64 bits; bind makes sure
  // of that by testing getKeyCount first.
  const u64 count = static_cast<u64>(getKeyCount(track, 0));
  // The last record must fit with its full stride: 5 keys with stride 12 and offset 4 need 4 * 12
  // + 4 + 12 = 64 bytes.
  return stride > 0 && (count - 1) * stride + offset + stride <= size;
}

}  // namespace

// The old binding is dropped before anything is checked, so a failed bind leaves the track
// unbound. The checks run on a candidate that is assigned only once all have passed.
bool SParticleTrack::bind(const u8* channelRecord, const u8* keyData, const char* name) {
  unbind();
  if (!channelRecord || !keyData) return false;
  SParticleTrack candidate;
  candidate.channel = channelRecord;
  candidate.keySources = keyData;
  const CTrackHandler* found = getTrackHandler(channelRecord);
  const char* fault = nullptr;
  // The order of these tests matters: sampler 0 must exist before its encoding is read, and the
  // encoding and key count must be good before valuesCoverKeys relies on them.
  if (res::read32(channelRecord + SAnimationChannel::kSamplers) == 0)
    fault = "it has no sampler";
  else if (keyTimeBytes(timeCode(candidate, 0)) == 0)
    fault = "its key times use an unknown encoding";
  else if (getKeyCount(candidate, 0) <= 0)
    fault = "it has no keys";
  else if (!found || found->getValueSize() > static_cast<int>(kValueBytes))
    fault = "its values cannot be read";
  else if (!valuesCoverKeys(candidate))
    fault = "it has fewer values than key times";
  if (fault) {
    os::logf(ELL_ERROR, "particle track [%s] left unbound: %s", name ? name : "", fault);
    return false;
  }
  candidate.handler = found;
  *this = candidate;
  return true;
}

s32 getKeyCount(const SParticleTrack& track, u32 sampler) {
  if (!track.channel) return 0;
  const u32 bytes = keyTimeBytes(timeCode(track, sampler));
  if (bytes == 0) return 0;
  u32 byteSize = 0;
  keyTimes(track, sampler, &byteSize);
  // Bytes that do not fill a whole key are ignored: 7 bytes of two-byte times make 3 keys.
  return static_cast<s32>(byteSize / bytes);
}

// Codes 1 and 3 store frame numbers, which are scaled to milliseconds with the fraction cut off;
// four-byte times are milliseconds already. Keys out of range get the nearest end's time.
s32 getKeyTime(const SParticleTrack& track, u32 sampler, s32 key) {
  const u32 code = timeCode(track, sampler);
  u32 byteSize = 0;
  const u8* times = keyTimes(track, sampler, &byteSize);
  const u32 bytes = keyTimeBytes(code);
  TBX_ASSERT_MSG(bytes != 0, "unknown key time encoding %u", code);
  // At least one whole key must be present, or the upper bound of the clamp below would be -1.
  if (bytes == 0 || byteSize < bytes) return 0;
  key = std::clamp<s32>(key, 0, static_cast<s32>(byteSize / bytes) - 1);
  const u8* at = times + static_cast<size_t>(key) * bytes;
  switch (code) {
    case 1:
      return static_cast<s32>(static_cast<f32>(*at) * kFrameMilliseconds);
    case 3: {
      u16 frame;
      // Copied bytewise, since the key data need not be aligned for the type.
      std::memcpy(&frame, at, 2);
      return static_cast<s32>(static_cast<f32>(frame) * kFrameMilliseconds);
    }
    default: {
      s32 ms;
      std::memcpy(&ms, at, 4);
      return ms;
    }
  }
}

s32 getLastKeyTime(const SParticleTrack& track, u32 sampler) {
  // With no keys this asks for key -1, and getKeyTime answers 0.
  return getKeyTime(track, sampler, getKeyCount(track, sampler) - 1);
}

f32 getTrackDuration(const SParticleTrack& track) {
  if (!track.isBound()) return 0.0f;
  // Measured from the first key, not from zero: keys at 200 and 1200 ms last 1000 ms, and a single
  // key lasts 0.
  return static_cast<f32>(getLastKeyTime(track, 0) - getKeyTime(track, 0, 0));
}

s32 findTrackKey(const SParticleTrack& track, f32 timeMs) {
  if (!track.isBound()) return 0;
  u32 byteSize = 0;
  const u8* times = keyTimes(track, 0, &byteSize);
  const s32 count = getKeyCount(track, 0);
  const f32 time = finiteTime(timeMs);
  s32 key = 0;
  // The element type given to findKey must match the width getKeyCount divided by; for a bound
  // track the default case is code 4 alone.
  switch (timeCode(track, 0)) {
    case 1:
      findKey<u8>(times, count, time, &key, 0);
      break;
    case 3:
      findKey<u16>(times, count, time, &key, 0);
      break;
    default:
      findKey<s32>(times, count, time, &key, 0);
      break;
  }
  return std::clamp<s32>(key, 0, count - 1);
}

bool evaluateTrack(const SParticleTrack& track, f32 timeMs, void* out, u32 size, STrackSampleCache* cache) {
  if (!track.isBound()) return false;
  alignas(16) u8 value[kValueBytes] = {};
  track.handler->sample(track.track(cache), finiteTime(timeMs), value, true);
  // Copies the smaller of the two sizes: a caller asking 8 bytes of a 12-byte value gets the first
  // 8, and one asking 16 keeps its last 4 bytes unchanged.
  std::memcpy(out, value, std::min<u32>(size, static_cast<u32>(track.handler->getValueSize())));
  return true;
}

bool getTrackKeyValue(const SParticleTrack& track, s32 key, void* out, u32 size) {
  if (!track.isBound()) return false;
  alignas(16) u8 value[kValueBytes] = {};
  // A bound track has at least one key, so the range is never empty.
  key = std::clamp<s32>(key, 0, getKeyCount(track, 0) - 1);
  track.handler->getKeyValue(track.track(nullptr), key, value);
  std::memcpy(out, value, std::min<u32>(size, static_cast<u32>(track.handler->getValueSize())));
  return true;
}

void checkAnimationNotStreamed(const SParticleTrack& track, const IAnimationBlock* block) {
  if (!block) return;
  // A track without key data counts as not resident, so it fails the assertion too.
  const bool resident = track.keySources && block->holdsKeys(track.keySources);
  TBX_ASSERT_MSG(resident, "false: %s",
                 "It seems that animation data is streamed but this feature is not supported by particle system :(");
}

}  // namespace orvane::collada::ps
