// Arbitrary bytes as a TrueType memory face: whatever FreeType opens is
// attached at a small and a large size, outlined, measured and drawn on the
// null driver with a fixed text. Nothing may crash, read outside the input or
// write outside what it allocated.
#include <cstdint>
#include <cstring>

#include "gui/CGUITrueTypeFont.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/os.h"
#include "orvane/video/CNullDriver.h"
#include "tbx/core/assert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane;
  static const bool quiet = (tbx::SetAssertsEnabled(false), os::setLogLevel(ELL_NONE), true);
  (void)quiet;
  static video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  if (size > (1u << 20)) return 0;
  gui::CGUITrueTypeFacePtr face(new gui::CGUITrueTypeFace());
  {
    // The face copies the bytes: the file and its block go at once.
    u8* block = new u8[size + 1];
    if (size > 0) std::memcpy(block, data, size);
    io::IReadFilePtr file = io::createMemoryReadFile(block, static_cast<u32>(size), "fuzz.ttf", true);
    if (!face->load(file.get())) return 0;
  }
  const wchar_t wide[] = L"Az 09\r\n\x00E9\x4E2D\x1F600!";
  const char utf8[] = "Az 09\r\n\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80!\xC3";
  for (const u32 size : {13u, 96u}) {
    gui::CGUITrueTypeFontPtr font(new gui::CGUITrueTypeFont(driver.get()));
    if (!font->attach(face, size)) continue;
    font->setOutline(4.0f, video::SColor(255, 0, 0, 0));
    volatile u32 sum = font->getDimension(wide).Width + font->getDimension(utf8).Width;
    sum = sum + static_cast<u32>(font->getCharacterIndexAt(wide, 20) + font->getCharacterIndexAt(utf8, 20));
    sum = sum + static_cast<u32>(font->getMaxGlyphHeight(wide));
    font->draw(wide, core::rect<s32>(0, 0, 100, 40), video::SColor(255, 0, 0, 0), true, true);
    font->draw(utf8, core::rect<s32>(0, 0, 100, 40), video::SColor(255, 0, 0, 0));
  }
  return 0;
}
