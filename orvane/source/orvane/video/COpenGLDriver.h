// The OpenGL driver the engine device creates: the programmable driver on
// the window's context, of driver type 32.
#pragma once

#include "CProgrammableGLDriver.h"
#include "createOpenGLDriver.h"

namespace orvane::video {

class COpenGLDriver : public CProgrammableGLDriver {
 public:
  // info: where start-up reads the context; null for the current context.
  explicit COpenGLDriver(IDevice* device, IGLInfoSource* info = nullptr) : CProgrammableGLDriver(device, info) {}

  u32 getDriverType() const override { return 32; }
  // The back-buffer format from the colour buffer's channel sizes; always true.
  bool initContext(void* window) override;
};

}  // namespace orvane::video
