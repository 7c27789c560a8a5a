// The bitmap font's XML loader over a memory file: whatever loads is measured
// and drawn. Nothing may crash, read outside the input or write outside what
// it allocated.
#include <cstdint>
#include <cstring>

#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUIFont.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/os.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CNullTexture.h"
#include "tbx/core/assert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane;
  static const bool quiet = (tbx::SetAssertsEnabled(false), os::setLogLevel(ELL_NONE), true);
  (void)quiet;
  static video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  if (size > (1u << 16)) return 0;
  gui::IGUIEnvironmentPtr environment = gui::createGUIEnvironment(driver.get());
  boost::intrusive_ptr<gui::CGUIFont> font = new gui::CGUIFont(environment.get(), "fuzz.xml");
  u8* block = new u8[size + 1];
  if (size > 0) std::memcpy(block, data, size);
  io::IReadFilePtr file = io::createMemoryReadFile(block, static_cast<u32>(size), "fuzz.xml", true);
  font->load(io::createWideXMLReader(file).get());
  font->getSpriteBank()->setTexture(0, new video::CNullTexture("glyphs"));
  const wchar_t text[] = L"Az 09\r\n\x00E9!";
  volatile u32 sum = font->getDimension(text).Width;
  sum = sum + static_cast<u32>(font->getCharacterIndexAt(text, 20));
  font->draw(text, core::rect<s32>(0, 0, 100, 40), video::SColor(255, 0, 0, 0), true, true);
  return 0;
}
