// The timeline controller's stepping, clip selection and clip table binding.
#include "orvane/collada/CTimelineController.h"

#include <cmath>

#include "orvane/core/equalsIgnoringCase.h"
#include "orvane/os.h"

namespace orvane::collada {

// Inlined into update: many controllers step every frame.
[[gnu::always_inline]] inline void CTimelineController::step(f32 delta) {
  // The carry is kept in unscaled time, as step divides it by the speed when storing it, so it can
  // be added to delta before the one multiplication.
  const f32 change = static_cast<f32>((static_cast<double>(delta) + mCarry) * mSpeed);
  // Cleared before any callback runs, so that at the end it tells only whether setTime or setClip
  // was called during this step.
  mTimeSet = false;
  mCarry = 0.0f;
  if (!std::isfinite(change)) return;
  f32 newTime = mCurrentTime + change;

  const bool backward = change < 0.0f;
  const f32 bound = backward ? mStart : mEnd;
  const f32 opposite = backward ? mEnd : mStart;
  mLastStep = backward ? -change : change;
  // The comparison is strict: a step that lands exactly on the bound is no overflow, and the end
  // callback waits for a step that goes past it.
  const bool overflow = backward ? newTime < mStart : newTime > mEnd;

  if (!overflow) {
    if (mListener) mListener->onAdvance(mCurrentTime, newTime, mStart, mEnd);
  } else {
    mPassedEnd = true;
    if (mLooping) {
      const f32 length = mEnd - mStart;
      // With range 0 to 10, time 9, speed 2 and delta 1.5, newTime is 12 and rest is 2. The time
      // jumps to 0 and the carry becomes 1, which update's second step turns into time 2. Whole
      // extra laps are dropped by fmod, and a zero length is kept away from it because the result
      // would be NaN.
      const f32 rest = length == 0.0f ? 0.0f : std::fmod(newTime - bound, length);
      newTime = opposite;
      if (mSpeed != 0.0f) mCarry = rest / mSpeed;
      // Both segments name the bound actually crossed, also when playing
      // backwards: up to it, then the jump to the other end.
      if (mListener) {
        // While the listener and the end callback run, mCurrentTime still holds the time from
        // before the step, unless one of them sets it.
        mListener->onAdvance(mCurrentTime, bound, mStart, mEnd);
        mListener->onAdvance(opposite, opposite, mStart, mEnd);
      }
      if (mEndCallback) mEndCallback(this, mEndCallbackData);
    } else {
      // The overshoot is left for update's second step. If the end callback moves the end from 10
      // to 20, an overshoot of 2 goes on to 12; otherwise that step stops at the bound again and
      // clears the carry.
      if (mSpeed != 0.0f) mCarry = (change - (bound - mCurrentTime)) / mSpeed;
      newTime = bound;
      if (mListener) mListener->onAdvance(mCurrentTime, bound, mStart, mEnd);
      if (!mEndNotified) {
        // Set before the call, so that a callback which rewinds with setTime arms the notice
        // again. Until setTime or setClip does so, further steps past the end stay silent.
        mEndNotified = true;
        if (mEndCallback) mEndCallback(this, mEndCallbackData);
      } else {
        mCarry = 0.0f;
      }
    }
  }
  // A time set by the listener or the end callback wins over the step, and
  // over what the step left over for a second one.
  if (mTimeSet)
    mCarry = 0.0f;
  else
    mCurrentTime = newTime;
}

void CTimelineController::update(f32 delta) {
  // A delta that is no number would poison the time for good.
  if (!std::isfinite(delta)) return;
  // Cleared here and not in step, or the second step would wipe out an end passed in the first.
  mPassedEnd = false;
  step(delta);
  // The zero delta makes this step consume the carry alone. It runs at most once per update, and
  // whatever it leaves over is dropped.
  if (mCarry > 0.0f) step(0.0f);
  mCarry = 0.0f;
}

// Makes the same strict test as step without moving anything: standing exactly on the end with a
// delta of 0 gives false.
bool CTimelineController::wouldLeaveRange(f32 delta) const {
  const f32 change = mSpeed * delta;
  if (change < 0.0f) return mCurrentTime + change < mStart;
  return mCurrentTime + change > mEnd;
}

// The time is taken as given, without clamping to the range. mTimeSet must be raised here, or a
// step in progress would overwrite the new time.
void CTimelineController::setTime(f32 time) {
  mCurrentTime = time;
  mTimeSet = true;
  mEndNotified = false;
  if (mListener) mListener->onTimeSet();
}

// An unknown name returns -1 and leaves the current clip playing. Without a table every name
// resolves to 0, so the call restarts the current range.
s32 CTimelineController::setClipByName(const char* name) {
  const s32 index = getClipIndex(name);
  if (index >= 0) setClip(index);
  return index;
}

// Without a table any index is accepted and becomes 0. The time goes to the start of the clip
// whatever the sign of the speed.
s32 CTimelineController::setClip(s32 index) {
  if (hasClipTable() && (index < 0 || index >= getClipCount())) {
    os::logf(ELL_ERROR, "Animation clip %d out of range (%d clips)", index, getClipCount());
    return -1;
  }
  mCurrentClip = hasClipTable() ? index : 0;
  mEndNotified = false;
  mStart = getClipStart(mCurrentClip);
  mEnd = getClipEnd(mCurrentClip);
  mCurrentTime = mStart;
  mTimeSet = true;
  if (mListener) mListener->onTimeSet();
  return mCurrentClip;
}

// Case is ignored and the first match wins when names repeat. A null name is reported like an
// unknown one.
s32 CTimelineController::getClipIndex(const char* name) const {
  if (!hasClipTable()) return 0;
  if (name) {
    for (s32 i = 0; i < getClipCount(); ++i)
      if (core::equalsIgnoringCase(mClipNames[static_cast<size_t>(i)], name)) return i;
  }
  os::logf(ELL_ERROR, "Unknown animation clip: %s", name ? name : "");
  return -1;
}

s32 CTimelineController::getClipCount() const { return static_cast<s32>(mClips.count); }

// An index without a record answers with the bound of the current range, not with zero; getClipEnd
// does the same.
f32 CTimelineController::getClipStart(s32 index) const {
  const u8* record = clipRecord(index);
  return record ? clipTime(record, STimelineClip::kStart) : mStart;
}

f32 CTimelineController::getClipEnd(s32 index) const {
  const u8* record = clipRecord(index);
  return record ? clipTime(record, STimelineClip::kEnd) : mEnd;
}

f32 CTimelineController::getClipDuration(s32 index) const { return getClipEnd(index) - getClipStart(index); }

f32 CTimelineController::getClipValue() const {
  const u8* record = clipRecord(mCurrentClip);
  return record ? res::readF32(record + STimelineClip::kValue) : 0.0f;
}

const char* CTimelineController::getClipName(s32 index) const {
  return clipRecord(index) ? mClipNames[static_cast<size_t>(index)] : "";
}

void CTimelineController::setSpeed(f32 speed) {
  if (std::isfinite(speed)) mSpeed = speed;
}

// With a clip table the range belongs to the clip, so start and end are ignored, yet restart still
// rewinds.
void CTimelineController::setRange(f32 start, f32 end, bool restart) {
  if (!hasClipTable()) {
    mStart = start;
    mEnd = end;
  }
  if (restart) setTime(mStart);
}

// Everything is read into locals first, so a failure returns false with the previous table, names
// and range untouched.
bool CTimelineController::setClipTable(const u8* table, const res::view& image, bool milliseconds) {
  res::array clips;
  std::vector<const char*> names;
  if (table) {
    if (!image.holds(table, 8)) {
      os::log("Animation clip table lies outside its image", ELL_ERROR);
      return false;
    }
    clips = image.arrayOf(table + STimelineClipTable::kCount, STimelineClip::kSize);
    // An empty array for a nonzero stored count means the records were refused; a stored count of
    // zero is no error.
    if (clips.count == 0 && res::read32(table + STimelineClipTable::kCount) != 0) {
      os::logf(ELL_ERROR, "Animation clip table of %u clips does not fit its image",
               res::read32(table + STimelineClipTable::kCount));
      return false;
    }
    names.reserve(clips.count);
    for (u32 i = 0; i < clips.count; ++i) {
      const char* name = image.text(clips.at(i, STimelineClip::kSize) + STimelineClip::kName);
      if (!name) {
        os::logf(ELL_ERROR, "Animation clip %u has no readable name", i);
        return false;
      }
      // Only the pointer is kept, so the text it points to must outlive the use of this table.
      // Names stay in record order, which lets one index serve both.
      names.push_back(name);
    }
  }
  mClips = clips;
  mClipNames = std::move(names);
  mMilliseconds = milliseconds;
  if (hasClipTable()) {
    // mClips has to be stored before this call, because setClip checks its index against the new
    // count.
    setClip(0);
  } else {
    // Only the clip and the range are reset here: unlike setClip, this branch neither moves the
    // current time nor calls the listener.
    mCurrentClip = 0;
    mStart = 0.0f;
    mEnd = 1.0f;
  }
  return true;
}

}  // namespace orvane::collada
