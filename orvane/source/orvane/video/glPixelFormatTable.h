// How each engine pixel format is held on the current kind of context: the
// format textures of it are stored in, the format to render into instead,
// and the GL enumerants of creation, upload and render buffers.
#pragma once

#include "glExtensions.h"
#include "texturePixelFormat.h"

namespace orvane::video {

struct SGLFormatRecord {
  // EPF_UNKNOWN where no format can serve. A format is usable for textures
  // only when it is stored as itself.
  u16 StorageFormat = EPF_UNKNOWN;
  u16 RenderFormat = EPF_UNKNOWN;
  // 0 where unsupported; upload format and type are 0 for compressed formats.
  u32 InternalFormat = 0;  // unsized on OpenGL ES, sized on desktop OpenGL
  u32 SizedInternalFormat = 0;
  u32 UploadFormat = 0;
  u32 UploadType = 0;
  u32 RenderBufferFormat = 0;  // 0 when the format cannot back a render buffer
};

// Writes every row from the driver type, the GL version (major x 100 +
// minor) and the extension flags; the rows of B4G4R4A4, B8G8R8X8 and
// COMPRESSED_SRGB8_ETC are left as they were (unusable from construction).
void buildPixelFormatTable(SGLFormatRecord (&table)[EPF_UNKNOWN], u32 driverType, u32 glVersion,
                           const CGLExtensionSet& extensions);

}  // namespace orvane::video
