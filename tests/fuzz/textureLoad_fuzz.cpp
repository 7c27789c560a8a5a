// libFuzzer target of texture loading: the input is a texture file (from
// memory) handed to the texture manager with archives on, so split and multi
// archives, their members and the TGA loader all see it; a texture that loads
// is drawn from (its texels read whole). Nothing may crash or read outside
// the input.
#include <cstdint>
#include <cstring>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/core/assert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane;
  using namespace orvane::video;
  // Corrupt files report assertions; their reports would only slow the run.
  static const bool quiet = (tbx::SetAssertsEnabled(false), true);
  (void)quiet;
  static CNullDriverPtr driver = new CNullDriver(nullptr);
  if (size > (1u << 24)) return 0;
  CTextureManager* manager = driver->getTextureManager();
  manager->setOptions(0x42 | ETMO_ARCHIVES);

  u8* block = new u8[size + 1];
  if (size > 0) std::memcpy(block, data, size);
  io::IReadFilePtr file = io::createMemoryReadFile(block, static_cast<u32>(size), "fuzz.tga", true);
  ITexturePtr texture = manager->loadTexture(file.get(), "fuzz", nullptr, nullptr);
  if (texture) {
    volatile u8 sum = 0;
    for (const ITexture* t : {texture.get(), texture->getAlphaTexture().get()}) {
      if (!t || !t->getClientData()) continue;
      const u8* texels = static_cast<const u8*>(t->getClientData());
      for (u32 i = 0; i < t->getLevelDataSize(0); ++i) sum = static_cast<u8>(sum + texels[i]);
    }
    (void)sum;
  }
  texture = nullptr;
  manager->removeAll();
  return 0;
}
