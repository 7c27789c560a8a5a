// The interface of the engine's timeline controllers: a time inside a range
// that steps, loops or stops at the range ends, named clips that give the
// range, and the listener told of every interval of time that passed.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/collada/ITimelineBase.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::collada {

// Told by a timeline controller of what its steps did.
class ITimelineListener : public virtual IReferenceCounted {
 public:
  // The time went from `from` to `to` inside the range [start, end].
  virtual void onAdvance(f32 from, f32 to, f32 start, f32 end) = 0;
  // The time was set explicitly (by a clip, a range or setTime).
  virtual void onTimeSet() = 0;

 protected:
  ~ITimelineListener() override = default;
};

using ITimelineListenerPtr = boost::intrusive_ptr<ITimelineListener>;

class ITimelineController : public ITimelineBase {
 public:
  // Called when a stopping timeline reaches its end, and at every wrap of a
  // looping one.
  using EndCallback = void (*)(ITimelineController* controller, u32 data);

  virtual void setTime(f32 time) { mCurrentTime = time; }
  // The index of the clip of that name, or -1 (nothing changes then).
  virtual s32 setClipByName(const char* name) = 0;
  // Selects a clip: its range becomes the timeline's and the time its start.
  virtual s32 setClip(s32 index) = 0;
  virtual s32 getClipIndex(const char* name) const = 0;
  virtual s32 getClipCount() const = 0;
  virtual f32 getClipStart(s32 index) const = 0;
  virtual f32 getClipEnd(s32 index) const = 0;
  virtual f32 getClipDuration(s32 index) const = 0;
  virtual f32 getStart() const = 0;
  virtual f32 getEnd() const = 0;
  virtual f32 getDuration() const = 0;
  virtual s32 getClip() const = 0;
  virtual f32 getClipValue() const = 0;
  // Never null: the empty text when there is no such clip.
  virtual const char* getClipName(s32 index) const = 0;
  virtual void setLooping(bool looping) = 0;
  virtual bool isLooping() const { return false; }
  virtual void setSpeed(f32 speed) { (void)speed; }
  virtual f32 getSpeed() const { return 1.0f; }
  // Sets the range of a timeline without clips; with `restart` the time
  // goes to the range start.
  virtual void setRange(f32 start, f32 end, bool restart) = 0;
  virtual void setListener(const ITimelineListenerPtr& listener) { (void)listener; }
  virtual void setUserValue(u64 value) { (void)value; }

  void setEndCallback(EndCallback callback, u32 data) {
    mEndCallback = callback;
    mEndCallbackData = data;
  }

 protected:
  ~ITimelineController() override = default;

  EndCallback mEndCallback = nullptr;
  u32 mEndCallbackData = 0;
  f32 mStart = 0.0f;
  f32 mEnd = 0.0f;
};

using ITimelineControllerPtr = boost::intrusive_ptr<ITimelineController>;

}  // namespace orvane::collada
