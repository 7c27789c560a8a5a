// The shared-timeline proxy: everything but stepping goes to the host.
#include "orvane/collada/CTimelineControllerProxy.h"

namespace orvane::collada {

// The proxy holds its own counted reference, so the host lives at least as long as the proxy does.
CTimelineControllerProxy::CTimelineControllerProxy(const ITimelineControllerPtr& host) : mHost(host) {}

// An empty host is a programming error; intrusive_ptr's own assertion says so.
ITimelineController& CTimelineControllerProxy::host() const { return *mHost; }

// host() is const but returns a mutable reference, so const and non-const methods alike reach the
// same host object.
bool CTimelineControllerProxy::wouldLeaveRange(f32 delta) const { return host().wouldLeaveRange(delta); }
// No time is cached here, so proxies on one host read the same value at any moment.
f32 CTimelineControllerProxy::getCurrentTime() const { return host().getCurrentTime(); }
// Setting the time moves it for everyone who shares the host, not just for the user of this proxy.
void CTimelineControllerProxy::setTime(f32 time) { host().setTime(time); }
s32 CTimelineControllerProxy::setClipByName(const char* name) { return host().setClipByName(name); }
// The choice of clip is shared too: the returned index is the host's, and getClip on another proxy
// of that host reports the change.
s32 CTimelineControllerProxy::setClip(s32 index) { return host().setClip(index); }
s32 CTimelineControllerProxy::getClipIndex(const char* name) const { return host().getClipIndex(name); }
s32 CTimelineControllerProxy::getClipCount() const { return host().getClipCount(); }
f32 CTimelineControllerProxy::getClipStart(s32 index) const { return host().getClipStart(index); }
f32 CTimelineControllerProxy::getClipEnd(s32 index) const { return host().getClipEnd(index); }
f32 CTimelineControllerProxy::getClipDuration(s32 index) const { return host().getClipDuration(index); }
f32 CTimelineControllerProxy::getStart() const { return host().getStart(); }
f32 CTimelineControllerProxy::getEnd() const { return host().getEnd(); }
f32 CTimelineControllerProxy::getDuration() const { return host().getDuration(); }
s32 CTimelineControllerProxy::getClip() const { return host().getClip(); }
f32 CTimelineControllerProxy::getClipValue() const { return host().getClipValue(); }
const char* CTimelineControllerProxy::getClipName(s32 index) const { return host().getClipName(index); }
void CTimelineControllerProxy::setLooping(bool looping) { host().setLooping(looping); }
bool CTimelineControllerProxy::isLooping() const { return host().isLooping(); }
// Looping, speed and range are likewise the host's, so one proxy cannot play at a speed of its own
// through this call.
void CTimelineControllerProxy::setSpeed(f32 speed) { host().setSpeed(speed); }
f32 CTimelineControllerProxy::getSpeed() const { return host().getSpeed(); }
void CTimelineControllerProxy::setRange(f32 start, f32 end, bool restart) { host().setRange(start, end, restart); }

}  // namespace orvane::collada
