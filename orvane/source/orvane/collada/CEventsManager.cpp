// The events manager of animation event tracks.
#include "orvane/collada/CEventsManager.h"
#include "orvane/collada/CTrackHandler.h"

#include <climits>
#include <cstring>

#include "orvane/os.h"
#include "resAccess.h"
#include "tbx/core/assert.h"

namespace orvane {

namespace scene {

IEventsManager::IEventsManager() : Callback(&IEventsManager::defaultCallback), UserData(nullptr) {}

void IEventsManager::defaultCallback(const SEvent* event, void*) {
  os::log("Warning - Event not handled : See collada::CSceneNodeAnimator::setEventsCallback", ELL_INFORMATION);
  os::log(event && event->name ? event->name : "", ELL_INFORMATION);
}

}  // namespace scene

namespace collada {

namespace {


// An array field: the count, and the first element at the offset counted from
// the offset's own address.
const u8* arrayFirst(const u8* field, u32& count) {
  count = res::read32(field);
  const s32 offset = res::readS32(field + 4);
  return field + 4 + offset;
}

}  // namespace

CEventsManager::CEventsManager(const u8* track, IReferenceCounted* keepAlive)
    : LastFiredKey(-1), Track(track), KeepAlive(keepAlive) {
  if (KeepAlive) KeepAlive->grab();
}

CEventsManager::~CEventsManager() {
  if (KeepAlive) KeepAlive->drop();
}

s32 CEventsManager::keyCount() const {
  if (!Track) return 0;
  const u32 encoding = res::read32(Track + SEventTrack::kEncoding);
  if (encoding != SEventTrack::ENCODING_FRAMES_8 && encoding != SEventTrack::ENCODING_FRAMES_16 &&
      encoding != SEventTrack::ENCODING_MILLISECONDS)
    return 0;
  return static_cast<s32>(res::read32(Track + SEventTrack::kKeys));
}

namespace {

// A track's keys with their encoding, read once for a whole search.
struct SEventsManagerKeys {
  explicit SEventsManagerKeys(const u8* track) : encoding(res::read32(track + SEventTrack::kEncoding)) {
    u32 count = 0;
    first = arrayFirst(track + SEventTrack::kKeys, count);
  }

  s32 value(s32 index) const {
    switch (encoding) {
      case SEventTrack::ENCODING_FRAMES_8:
        return first[index];
      case SEventTrack::ENCODING_FRAMES_16:
        return res::read16(first + 2 * index);
      default:
        return res::readS32(first + 4 * index);
    }
  }

  u32 encoding;
  const u8* first = nullptr;
};

}  // namespace

s32 CEventsManager::keyValue(s32 index) const { return SEventsManagerKeys(Track).value(index); }

f32 CEventsManager::keyTime(s32 index) const {
  const s32 value = keyValue(index);
  if (res::read32(Track + SEventTrack::kEncoding) == SEventTrack::ENCODING_MILLISECONDS)
    return static_cast<f32>(value);
  return static_cast<f32>(value) * kFrameMilliseconds;
}

namespace {

// The integer part of a key-unit time. Times past the 32-bit range lie beyond
// every key and saturate; a NaN time lies before every key, so a span that
// ends at it holds none.
s32 integerPart(f32 value) {
  if (!(value >= -2147483648.0f)) return INT32_MIN;
  if (value >= 2147483648.0f) return INT32_MAX;
  return static_cast<s32>(value);
}

}  // namespace

s32 CEventsManager::toKeyUnit(f32 t) const {
  if (res::read32(Track + SEventTrack::kEncoding) == SEventTrack::ENCODING_MILLISECONDS)
    return integerPart(t + 0.5f);
  return integerPart((t + 0.5f) / kFrameMilliseconds);
}

s32 CEventsManager::lower(f32 t) const {
  // One past the last key strictly below t.
  const s32 target = toKeyUnit(t);
  s32 low = 0, high = keyCount();
  const SEventsManagerKeys keys(Track);
  while (low < high) {
    const s32 mid = low + (high - low) / 2;
    if (keys.value(mid) < target)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

s32 CEventsManager::upper(f32 t) const {
  // The last key at or below t.
  const s32 target = toKeyUnit(t);
  s32 low = 0, high = keyCount();
  const SEventsManagerKeys keys(Track);
  while (low < high) {
    const s32 mid = low + (high - low) / 2;
    if (keys.value(mid) <= target)
      low = mid + 1;
    else
      high = mid;
  }
  return low - 1;
}

void CEventsManager::fire(s32 first, s32 last, f32 time) {
  TBX_ASSERT_MSG(Callback != nullptr, "an events callback is installed");
  if (!Callback) return;
  const s32 count = keyCount();
  if (first < 0) first = 0;
  if (last >= count) last = count - 1;
  u32 listCount = 0;
  const u8* lists = arrayFirst(Track + SEventTrack::kEventLists, listCount);
  for (s32 k = first; k <= last && k < static_cast<s32>(listCount); ++k) {
    u32 entries = 0;
    const u8* entry = arrayFirst(lists + 8 * k, entries);
    const f32 delay = time - keyTime(k);
    for (u32 e = 0; e < entries; ++e, entry += SEventTrack::kEntrySize) {
      const scene::SEvent event{delay, reinterpret_cast<const char*>(res::arena::instance().address(res::read32(entry)))};
      Callback(&event, UserData);
    }
  }
}

void CEventsManager::dispatch(f32 from, f32 to) {
  if (!Callback || keyCount() == 0) return;
  const s32 first = lower(from);
  const s32 last = upper(to);
  if (first > last) return;
  const boost::intrusive_ptr<CEventsManager> self(this);
  fire(first, last, to);
}

void CEventsManager::dispatchLooped(f32 from, f32 to, f32 loopStart, f32 loopEnd) {
  if (from == to || !Callback || keyCount() == 0) return;
  s32 first = lower(from);
  const s32 last = upper(to);
  if (first == LastFiredKey) ++first;
  // A callback may drop the last other reference to this manager: it stays
  // alive until the dispatch is done. Spans firing nothing skip the pair.
  boost::intrusive_ptr<CEventsManager> self;
  if (from > to || first <= last) self = this;
  if (from <= to) {
    fire(first, last, to);
  } else {
    fire(first, upper(loopEnd), to - loopStart + loopEnd);
    fire(lower(loopStart), last, to);
  }
  LastFiredKey = last;
}

s32 CEventsManager::getEventTime(const char* name) const {
  const s32 count = keyCount();
  if (!Track) return -1;
  const u32 encoding = res::read32(Track + SEventTrack::kEncoding);
  if (encoding != SEventTrack::ENCODING_FRAMES_8 && encoding != SEventTrack::ENCODING_FRAMES_16 &&
      encoding != SEventTrack::ENCODING_MILLISECONDS)
    return 0;
  s32 result = -1;
  u32 listCount = 0;
  const u8* lists = arrayFirst(Track + SEventTrack::kEventLists, listCount);
  for (s32 k = 0; k < count && k < static_cast<s32>(listCount); ++k) {
    u32 entries = 0;
    const u8* entry = arrayFirst(lists + 8 * k, entries);
    for (u32 e = 0; e < entries; ++e, entry += SEventTrack::kEntrySize) {
      const char* text = reinterpret_cast<const char*>(res::arena::instance().address(res::read32(entry)));
      if (name && text && std::strcmp(text, name) == 0) {
        // Truncated from the exact product: frame 3 is 99 ms, not the 100 a
        // float product rounds to.
        const s32 value = keyValue(k);
        result = encoding == SEventTrack::ENCODING_MILLISECONDS
                     ? value
                     : static_cast<s32>(static_cast<double>(value) * static_cast<double>(kFrameMilliseconds));
      }
    }
  }
  return result;
}

}  // namespace collada
}  // namespace orvane
