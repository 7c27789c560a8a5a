// Writing one level of a texture's client data as an uncompressed 32-bit TGA
// file: what the texture compression hands the outside converter. The image
// writers will take this over.
#pragma once

#include "orvane/io/IWriteFile.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {

// False when the level has no client data, its format cannot be converted to
// 8-bit BGRA, or the file did not take every byte.
bool writeTextureLevelTGA(io::IWriteFile* file, ITexture* texture, u32 level);

}  // namespace orvane::video
