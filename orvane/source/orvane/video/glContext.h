// What the OpenGL driver asks of a context (strings, limits, entry points and
// pending errors), behind one interface so that start-up decisions can be made
// against a scripted context too, and the check that a context is current.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

class IGLInfoSource {
 public:
  virtual ~IGLInfoSource() = default;
  // glGetString: null when the context has no such string.
  virtual const char* getString(u32 name) = 0;
  // glGetIntegerv and glGetFloatv of one value.
  virtual s32 getInteger(u32 name) = 0;
  virtual f32 getFloat(u32 name) = 0;
  // The address GLX hands out for a name; not proof that the context has it.
  virtual void* getProcAddress(const char* name) = 0;
  // glGetError: the next pending error, 0 when none is.
  virtual u32 getError() = 0;
};

// The context current on the calling thread.
IGLInfoSource& getCurrentContextInfo();

// True when the framework reports a GL context current on this thread.
bool hasCurrentGLContext();
// Every GL call of the driver is followed by this check: a call without a
// context is a programming error (reported, never fatal).
void assertGLContext();

}  // namespace orvane::video
