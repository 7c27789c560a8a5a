// The concrete OpenGL driver: its colour-buffer format and its factory.
#include "COpenGLDriver.h"

namespace orvane::video {

bool COpenGLDriver::initContext(void*) {
  IGLInfoSource& info = getInfo();
  const s32 red = info.getInteger(GL_RED_BITS);
  const s32 green = info.getInteger(GL_GREEN_BITS);
  const s32 blue = info.getInteger(GL_BLUE_BITS);
  const s32 alpha = info.getInteger(GL_ALPHA_BITS);
  struct SLayout {
    s32 red, green, blue, alpha;
    u32 format;
  };
  // All four channel sizes must match exactly, alpha included: 8, 8, 8, 0 selects EPF_R8G8B8, not
  // EPF_R8G8B8A8.
  static constexpr SLayout LAYOUTS[] = {{8, 8, 8, 8, EPF_R8G8B8A8},
                                        {8, 8, 8, 0, EPF_R8G8B8},
                                        {4, 4, 4, 4, EPF_R4G4B4A4},
                                        {5, 6, 5, 0, EPF_R5G6B5},
                                        {5, 5, 5, 1, EPF_R5G5B5A1}};
  // Sizes that match no row leave the format unknown, and start-up still goes on.
  u32 format = EPF_UNKNOWN;
  for (const SLayout& layout : LAYOUTS)
    if (layout.red == red && layout.green == green && layout.blue == blue && layout.alpha == alpha)
      format = layout.format;
  setBackBufferFormat(format);
  return true;
}

IVideoDriverPtr createOpenGLDriver(IDevice* device, IGLInfoSource* info) {
  // The intrusive pointer owns the driver before init runs, so when init fails, the early return
  // drops that reference and no manual delete is needed.
  boost::intrusive_ptr<COpenGLDriver> driver(new COpenGLDriver(device, info));
  if (!driver->init()) return nullptr;
  return driver;
}

}  // namespace orvane::video
