// Entry points to the calling thread's process-buffer scratch memory:
// short-lived blocks, released on the thread that took them.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::core {

// A scratch block of at least size bytes; null when it cannot be had and the
// thread's fallback flag is off.
void* allocProcessBuffer(u32 size);
// Gives a block of allocProcessBuffer back (null is ignored).
void releaseProcessBuffer(void* block);
// Whether a request the thread's heap cannot hold goes to the general
// allocator; true until changed. Callers set it around large requests and
// restore the previous value.
bool getProcessBufferFallback();
void setProcessBufferFallback(bool fallback);

}  // namespace orvane::core
