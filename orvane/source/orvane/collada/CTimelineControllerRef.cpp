/*
 * Gives access to a timeline controller that may be absent. Each operation first passes through
 * one check, which logs the operation's name and lets the caller fall back to a neutral value such
 * as 0, false or an empty string. The base class calls the controller directly, while the wider
 * reference class goes through a helper that keeps the controller alive during the call. The
 * duration reference builds on both to stretch a timeline without losing its relative position.
 */
#include "orvane/collada/CTimelineControllerRef.h"

#include "orvane/os.h"

namespace orvane::collada {

// The operation name serves only the log text; callers must act on the result, since the check
// itself does not stop them.
bool CTimelineControllerRefBase::check(const char* operation) const {
  if (Controller) return true;
  os::logf(ELL_ERROR, "a timeline controller reference without controller: %s answers nothing", operation);
  return false;
}

void CTimelineControllerRefBase::update(f32 delta) {
  if (check("update")) Controller->update(delta);
}

// The && keeps the null controller from being reached, so a missing one answers false.
bool CTimelineControllerRefBase::wouldLeaveRange(f32 delta) const {
  return check("wouldLeaveRange") && Controller->wouldLeaveRange(delta);
}

f32 CTimelineControllerRefBase::getCurrentTime() const {
  return check("getCurrentTime") ? Controller->getCurrentTime() : 0.0f;
}

// Writes the field instead of calling setTime, so no listener is told and nothing else that
// setTime resets is touched. setDuration relies on this.
void CTimelineControllerRefBase::setCurrentTime(f32 time) {
  if (check("setCurrentTime")) Controller->mCurrentTime = time;
}

f32 CTimelineControllerRefBase::getEnd() const { return check("getEnd") ? Controller->getEnd() : 0.0f; }

namespace {

// Calls the operation on a counted copy of the reference, as every forwarded
// operation does: the controller outlives the call whatever it does.
template <typename R, typename F>
R forwardToTimeline(const ITimelineControllerPtr& controller, bool present, R neutral, F&& call) {
  // present carries the result of check, which has already logged a missing controller, so nothing
  // is reported here.
  if (!present) return neutral;
  // The call may drop the last other reference, even the one this object holds; the local copy
  // keeps the controller valid until the result is returned.
  const ITimelineControllerPtr held = controller;
  return call(*held);
}

}  // namespace

// The result type is deduced from neutral, so float getters must pass 0.0f: with a plain 0 a time
// of 2.5 would come back as 2.
#define LANTHORN_TIMELINE_REF_FORWARD(neutral, name, expression) \
  forwardToTimeline(Controller, check(name), neutral, [&](ITimelineController& c) { return expression; })

f32 CTimelineControllerRef::getTime() const {
  return LANTHORN_TIMELINE_REF_FORWARD(0.0f, "getTime", c.getCurrentTime());
}
void CTimelineControllerRef::setTime(f32 time) {
  // The helper has to return a value, so void operations are paired with a 0 through the comma
  // operator and the result is dropped.
  LANTHORN_TIMELINE_REF_FORWARD(0, "setTime", (c.setTime(time), 0));
}
s32 CTimelineControllerRef::setClipByName(const char* name) {
  // A missing controller answers 0 here, which cannot be told from the first clip; -1 comes only
  // from the controller itself.
  return LANTHORN_TIMELINE_REF_FORWARD(0, "setClipByName", c.setClipByName(name));
}
s32 CTimelineControllerRef::setClip(s32 index) {
  return LANTHORN_TIMELINE_REF_FORWARD(0, "setClip", c.setClip(index));
}
s32 CTimelineControllerRef::getClipIndex(const char* name) const {
  return LANTHORN_TIMELINE_REF_FORWARD(0, "getClipIndex", c.getClipIndex(name));
}
s32 CTimelineControllerRef::getClipCount() const {
  return LANTHORN_TIMELINE_REF_FORWARD(0, "getClipCount", c.getClipCount());
}
f32 CTimelineControllerRef::getClipStart(s32 index) const {
  return LANTHORN_TIMELINE_REF_FORWARD(0.0f, "getClipStart", c.getClipStart(index));
}
f32 CTimelineControllerRef::getClipEnd(s32 index) const {
  return LANTHORN_TIMELINE_REF_FORWARD(0.0f, "getClipEnd", c.getClipEnd(index));
}
f32 CTimelineControllerRef::getClipDuration(s32 index) const {
  return LANTHORN_TIMELINE_REF_FORWARD(0.0f, "getClipDuration", c.getClipDuration(index));
}
f32 CTimelineControllerRef::getStart() const {
  return LANTHORN_TIMELINE_REF_FORWARD(0.0f, "getStart", c.getStart());
}
f32 CTimelineControllerRef::getEndTime() const {
  return LANTHORN_TIMELINE_REF_FORWARD(0.0f, "getEndTime", c.getEnd());
}
f32 CTimelineControllerRef::getDuration() const {
  return LANTHORN_TIMELINE_REF_FORWARD(0.0f, "getDuration", c.getDuration());
}
s32 CTimelineControllerRef::getClip() const {
  return LANTHORN_TIMELINE_REF_FORWARD(0, "getClip", c.getClip());
}
f32 CTimelineControllerRef::getClipValue() const {
  return LANTHORN_TIMELINE_REF_FORWARD(0.0f, "getClipValue", c.getClipValue());
}
const char* CTimelineControllerRef::getClipName(s32 index) const {
  // Passing neutral by value makes the literal decay to const char*, which matches the getter's
  // type. Callers get an empty string, not null, when there is no controller.
  return LANTHORN_TIMELINE_REF_FORWARD("", "getClipName", c.getClipName(index));
}
void CTimelineControllerRef::setLooping(bool looping) {
  LANTHORN_TIMELINE_REF_FORWARD(0, "setLooping", (c.setLooping(looping), 0));
}
bool CTimelineControllerRef::isLooping() const {
  return LANTHORN_TIMELINE_REF_FORWARD(false, "isLooping", c.isLooping());
}
void CTimelineControllerRef::setSpeed(f32 speed) {
  LANTHORN_TIMELINE_REF_FORWARD(0, "setSpeed", (c.setSpeed(speed), 0));
}
f32 CTimelineControllerRef::getSpeed() const {
  return LANTHORN_TIMELINE_REF_FORWARD(0.0f, "getSpeed", c.getSpeed());
}
void CTimelineControllerRef::setRange(f32 start, f32 end, bool restart) {
  LANTHORN_TIMELINE_REF_FORWARD(0, "setRange", (c.setRange(start, end, restart), 0));
}
void CTimelineControllerRef::setListener(const ITimelineListenerPtr& listener) {
  // The listener is handed to the controller and not kept in the reference, so it applies to
  // everyone using that controller.
  LANTHORN_TIMELINE_REF_FORWARD(0, "setListener", (c.setListener(listener), 0));
}
void CTimelineControllerRef::setUserValue(u64 value) {
  LANTHORN_TIMELINE_REF_FORWARD(0, "setUserValue", (c.setUserValue(value), 0));
}

#undef LANTHORN_TIMELINE_REF_FORWARD

// Rescales the position with the length: end 4, time 1 and a new duration of 8 give time 2. The
// early check yields one log line for a missing controller instead of one for each call below.
void CTimelineDurationRef::setDuration(f32 duration) {
  if (!check("setDuration")) return;
  // The old end and time must be read before setRange, which may replace the end.
  const f32 oldEnd = getEnd();
  const f32 time = getCurrentTime();
  setRange(0.0f, duration, false);
  // An old end of zero has no ratio to keep, so the time becomes 0 instead of the result of a
  // division by zero.
  setCurrentTime(oldEnd == 0.0f ? 0.0f : time * duration / oldEnd);
}

}  // namespace orvane::collada
