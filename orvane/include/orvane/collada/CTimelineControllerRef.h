// References to a timeline controller: small objects, usually local to one
// operation, that keep a controller alive and offer its whole interface by
// forwarding every call to it. Subclasses add operations of their own on top
// of the forwarded ones: CTimelineDurationRef gives a timeline a new
// duration while keeping its phase.
//
// A null reference answers every operation with a neutral value (false, 0,
// the empty text) and an error line; nothing is forwarded.
#pragma once

#include "orvane/collada/ITimelineController.h"

namespace orvane::collada {

class CTimelineControllerRefBase {
 public:
  // Adds one reference to a non-null controller.
  explicit CTimelineControllerRefBase(ITimelineController* controller) : Controller(controller) {}
  virtual ~CTimelineControllerRefBase() = default;
  CTimelineControllerRefBase(const CTimelineControllerRefBase&) = delete;
  CTimelineControllerRefBase& operator=(const CTimelineControllerRefBase&) = delete;

  virtual void update(f32 delta);
  virtual bool wouldLeaveRange(f32 delta) const;

  // The controller's current time, read directly.
  f32 getCurrentTime() const;
  // Writes the controller's current time directly: unlike setTime, nobody
  // is told.
  void setCurrentTime(f32 time);
  // The controller's end.
  f32 getEnd() const;
  ITimelineController* get() const { return Controller.get(); }

 protected:
  // True with a controller; otherwise logs that `operation` has none.
  bool check(const char* operation) const;

  ITimelineControllerPtr Controller;
};

class CTimelineControllerRef : public CTimelineControllerRefBase {
 public:
  explicit CTimelineControllerRef(ITimelineController* controller) : CTimelineControllerRefBase(controller) {}

  // The controller's operations after update and wouldLeaveRange, in its
  // order, each answering what the controller answers.
  virtual f32 getTime() const;
  virtual void setTime(f32 time);
  virtual s32 setClipByName(const char* name);
  virtual s32 setClip(s32 index);
  virtual s32 getClipIndex(const char* name) const;
  virtual s32 getClipCount() const;
  virtual f32 getClipStart(s32 index) const;
  virtual f32 getClipEnd(s32 index) const;
  virtual f32 getClipDuration(s32 index) const;
  virtual f32 getStart() const;
  virtual f32 getEndTime() const;
  virtual f32 getDuration() const;
  virtual s32 getClip() const;
  virtual f32 getClipValue() const;
  // Never null.
  virtual const char* getClipName(s32 index) const;
  virtual void setLooping(bool looping);
  virtual bool isLooping() const;
  virtual void setSpeed(f32 speed);
  virtual f32 getSpeed() const;
  virtual void setRange(f32 start, f32 end, bool restart);
  virtual void setListener(const ITimelineListenerPtr& listener);
  virtual void setUserValue(u64 value);
};

class CTimelineDurationRef : public CTimelineControllerRef {
 public:
  explicit CTimelineDurationRef(ITimelineController* controller) : CTimelineControllerRef(controller) {}

  // The range becomes [0, duration] (the time is not reset) and the time
  // keeps its phase: t * duration / the old end, 0 when the old end was 0.
  void setDuration(f32 duration);
};

}  // namespace orvane::collada
