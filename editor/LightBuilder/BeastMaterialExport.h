// Bake materials as lightmapping-library materials: the texture upload
// shared by the materials and the sky light, and the library's wide names.
// The wrapper's own operations (createBeastMaterial, getBeastTexture,
// setUVLayerName) are declared with it in LightBuilder/BakeMaterialData.h.
#pragma once

#include <string>
#include <string_view>

#include "lightmapper/lightmapper.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {
class IVideoDriver;
}

// The library texture of an engine texture, named after the texture's file
// path. A texture the library already holds under that name is returned as
// it is. The texels come from memory when the texture keeps them in one of
// the formats R8G8B8, R8G8B8A8, RGB32F or RGBA32F; otherwise from the ".tga"
// file of the texture's name (from the first ".pvx" on replaced), loaded with
// the editor's file system switched to ".tga" sources and converted to
// R8G8B8A8. Null, with a warning, when there are no texels to upload (no
// file image, an empty texture or image). Library failures throw
// bex::Exception.
ILBTextureHandle ExportTextureToBeast(orvane::video::IVideoDriver* driver, ILBManagerHandle manager,
                                      const orvane::video::ITexturePtr& texture);

// UTF-16 text for the library from UTF-8 or from a wide string.
std::u16string ToBeastString(std::string_view utf8);
std::u16string ToBeastString(const std::wstring& wide);
