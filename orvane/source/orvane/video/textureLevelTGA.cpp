// One texture level as a top-down 32-bit TGA file (type 2, 8 alpha bits).
#include "textureLevelTGA.h"

#include <algorithm>
#include <vector>

#include "texturePixelConversion.h"

namespace orvane::video {

bool writeTextureLevelTGA(io::IWriteFile* file, ITexture* texture, u32 level) {
  if (!file || !texture) return false;
  const void* texels = texture->getClientData(level);
  if (!texels) return false;
  const u32 width = std::max<u32>(1, u32(texture->getWidth()) >> level);
  const u32 height = std::max<u32>(1, u32(texture->getHeight()) >> level);
  if (width > 0xFFFF || height > 0xFFFF) return false;
  std::vector<u8> bytes(18 + size_t(width) * height * 4);
  bytes[2] = 2;
  bytes[12] = u8(width);
  bytes[13] = u8(width >> 8);
  bytes[14] = u8(height);
  bytes[15] = u8(height >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;  // first row at the top, 8 alpha bits
  // B8G8R8A8 keeps blue, green, red and alpha in that byte order, as TGA does.
  if (!pixel_format::convert(texture->getClientPixelFormat(), texels, s32(texture->getPitch(level)),
                             pixel_format::EPF_B8G8R8A8, bytes.data() + 18, s32(width * 4), width, height))
    return false;
  return file->write(bytes.data(), u32(bytes.size())) == s32(bytes.size());
}

}  // namespace orvane::video
