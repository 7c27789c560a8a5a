// The bitmap font's corner-marker detection over arbitrary pixels: the first
// byte picks the pixel format, the next two the width, the rest are pixels.
// Nothing may crash, read outside the image or write outside what it
// allocated.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUIFont.h"
#include "orvane/os.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CNullTexture.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/core/assert.h"
#include "video/texturePixelFormat.h"

// Turns the input into an image, gives it to a new font as its glyph texture, then measures and
// draws a short text with whatever glyphs were found. The driver is static and serves every run,
// while the image, environment and font are made anew each time. The texture manager belongs to
// that driver, so it is emptied before returning.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane;
  static const bool quiet = (tbx::SetAssertsEnabled(false), os::setLogLevel(ELL_NONE), true);
  (void)quiet;
  static video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  // The three header bytes are read without further checks, so shorter inputs must stop here.
  if (size < 3 || size > (1u << 16)) return 0;
  static const u32 formats[] = {video::EPF_R5G6B5,   video::EPF_A1R5G5B5, video::EPF_R5G5B5A1,
                                video::EPF_R8G8B8,   video::EPF_A8R8G8B8, video::EPF_B8G8R8A8,
                                video::EPF_R8G8B8A8, video::EPF_L8};
  const u32 format = formats[data[0] % 8];
  // The last test relies on the order of the enum: L8 and R8G8B8 are already handled, and of the
  // rest only the 16-bit formats may lie at or below EPF_R5G5B5A1.
  const u32 bytesPerPixel = format == video::EPF_L8         ? 1
                            : format == video::EPF_R8G8B8   ? 3
                            : format <= video::EPF_R5G5B5A1 ? 2
                                                            : 4;
  const u32 width = std::max<u32>(1, (data[1] | (data[2] << 8)) % 256);
  const size_t pixels = (size - 3) / bytesPerPixel;
  // Whole rows only: 103 bytes of A8R8G8B8 at width 10 give 25 pixels and height 2, and the last 5
  // pixels are ignored.
  const u32 height = static_cast<u32>(pixels / width);
  if (height == 0) return 0;
  video::CImagePtr image = new video::CImage(format, width, height);
  // Input rows are packed but image rows are getPitch() bytes apart, so each row is copied on its
  // own.
  for (u32 y = 0; y < height; ++y)
    std::memcpy(image->getData() + static_cast<size_t>(y) * image->getPitch(),
                data + 3 + static_cast<size_t>(y) * width * bytesPerPixel,
                static_cast<size_t>(width) * bytesPerPixel);
  gui::IGUIEnvironmentPtr environment = gui::createGUIEnvironment(driver.get());
  boost::intrusive_ptr<gui::CGUIFont> font = new gui::CGUIFont(environment.get(), "fuzz.png");
  font->loadTexture(image, "fuzz.png");
  volatile u32 sum = font->getDimension(L" !\"#$").Width;
  (void)sum;
  font->draw(L" !\"#$", core::rect<s32>(0, 0, 100, 40), video::SColor(255, 0, 0, 0));
  driver->getTextureManager()->removeAll();
  return 0;
}
