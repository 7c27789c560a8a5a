// The one window the OpenGL benchmarks share, made on first use (needs an X
// display); left to the end of the process, since tearing the application
// down ends the process's threads.
#pragma once

#include <cstdlib>

#include "glWindowSupport.h"

namespace orvane::video::test {

inline CGLWindowWorld* benchWindow() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !display[0]) return nullptr;
  static CGLWindowWorld* world = new CGLWindowWorld();
  return world->driver() ? world : nullptr;
}

}  // namespace orvane::video::test
