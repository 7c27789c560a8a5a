// What fires the events of an animation while it plays: the animator tells it
// which span of time has just been played and it calls the installed callback
// once for every event placed in that span.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {

// One fired event: how long ago (milliseconds) its time passed, and its text.
struct SEvent {
  f32 delay;
  const char* name;
};

using EventCallback = void (*)(const SEvent* event, void* userData);

class IEventsManager : public IReferenceCounted {
 public:
  // Installs the default callback, which only logs the event, and no user data.
  IEventsManager();

  // An animation that may have wrapped from loopEnd back to loopStart between
  // from and to.
  virtual void dispatchLooped(f32 from, f32 to, f32 loopStart, f32 loopEnd) = 0;
  virtual void dispatch(f32 from, f32 to) = 0;
  // Milliseconds of the last key carrying an event of that name, -1 when none.
  virtual s32 getEventTime(const char* name) const = 0;
  // Forgets the last fired key.
  virtual void reset() = 0;

  void setEventsCallback(EventCallback callback, void* userData) {
    Callback = callback;
    UserData = userData;
  }
  EventCallback getEventsCallback() const { return Callback; }
  void* getEventsUserData() const { return UserData; }

  static void defaultCallback(const SEvent* event, void* userData);

 protected:
  EventCallback Callback;
  void* UserData;
};

using IEventsManagerPtr = boost::intrusive_ptr<IEventsManager>;

}  // namespace orvane::scene
