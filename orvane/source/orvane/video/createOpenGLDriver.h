// The factory of the OpenGL driver, for the engine device.
#pragma once

#include "orvane/video/IVideoDriver.h"

namespace orvane::video {

class IGLInfoSource;

// Starts an OpenGL driver on the context current on this thread (or on what
// info describes); null when the context cannot serve (the driver is
// released again).
IVideoDriverPtr createOpenGLDriver(IDevice* device, IGLInfoSource* info = nullptr);

}  // namespace orvane::video
