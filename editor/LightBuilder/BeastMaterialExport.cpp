// Bake materials and their textures turned into lightmapping-library
// materials and textures.
#include "LightBuilder/BeastMaterialExport.h"

#include <atomic>
#include <cstring>
#include <vector>

#include <wx/string.h>

#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/BeastException.h"
#include "LogManager/LogManager.h"
#include "Orvane/EditorFileSystem.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"

namespace {

// Engine pixel formats by their place in the engine's format table.
constexpr orvane::u32 kEngineR8G8B8 = 10;
constexpr orvane::u32 kEngineR8G8B8A8 = 15;
constexpr orvane::u32 kEngineRGB32F = 50;
constexpr orvane::u32 kEngineRGBA32F = 51;

// Pairs an engine pixel format with the library's matching one. The bytes per pixel give the
// length of a packed row, which tells whether a texture's rows carry padding.
struct SBeastUploadFormat {
  orvane::u32 engine;
  int32_t library;
  size_t bytesPerPixel;
};
// Only these formats are uploaded straight from a texture's memory. Adding a row means its texels
// must already be laid out as the library format expects, since no conversion happens on that
// path.
constexpr SBeastUploadFormat kBeastUploadFormats[] = {
    {kEngineR8G8B8, ILB_IF_RGB_BYTE, 3},
    {kEngineR8G8B8A8, ILB_IF_RGBA_BYTE, 4},
    {kEngineRGB32F, ILB_IF_RGB_FLOAT, 12},
    {kEngineRGBA32F, ILB_IF_RGBA_FLOAT, 16},
};

// Returns a pointer into the constant table, so it stays valid for the whole run. Null sends the
// caller to loading the texture's source file instead.
const SBeastUploadFormat* FindBeastUploadFormat(orvane::u32 engineFormat) {
  for (const SBeastUploadFormat& format : kBeastUploadFormats)
    if (format.engine == engineFormat) return &format;
  return nullptr;
}

// Every library material of the program gets the next number.
std::atomic<int> sBeastMaterialCounter{0};

// The editor file system's texture lookup switched to ".tga" sources for a
// scope, and back to what it was when the scope ends, whatever ends it.
class CScopedTgaTextures {
 public:
  CScopedTgaTextures() : mFiles(GetEditorFileSystem()) {
    if (mFiles == nullptr) return;
    // Read before the switch below, because afterwards the earlier setting could no longer be told
    // apart.
    mWasTga = mFiles->IsUsingTgaTextures();
    mFiles->UseTgaTextures();
  }
  ~CScopedTgaTextures() {
    // Nothing is switched back when ".tga" was already in use on entry, so nested scopes leave the
    // outer one's setting alone.
    if (mFiles != nullptr && !mWasTga) mFiles->UsePvxTextures();
  }
  // A copy would run the destructor a second time and could switch the lookup back while the
  // original scope is still open.
  CScopedTgaTextures(const CScopedTgaTextures&) = delete;
  CScopedTgaTextures& operator=(const CScopedTgaTextures&) = delete;

 private:
  CEditorFileSystem* mFiles;
  bool mWasTga = false;
};

// The file the texture was loaded from, as the texture or its manager
// records it; the texture's name for a texture without a recorded file.
// The name alone is often no file: textures are named without their folder
// and extension.
std::string TextureFileOf(orvane::video::IVideoDriver* driver, const orvane::video::ITexturePtr& texture) {
  if (!texture->getSourcePath().empty()) return texture->getSourcePath();
  orvane::video::CTextureManager* textures = driver != nullptr ? driver->getTextureManager() : nullptr;
  // The manager's entry under this id must be this very texture. Otherwise the recorded file name
  // would belong to another texture.
  if (textures != nullptr && texture->getID() != orvane::video::ITexture::INVALID_ID &&
      textures->getTexture(texture->getID()) == texture) {
    const std::string path = textures->getTextureFileName(texture->getID());
    if (!path.empty()) return path;
  }
  return texture->getName();
}

// The texture's file with everything from the first ".pvx" on replaced.
std::string TgaSourceOf(const std::string& name) {
  // A name such as "wall.pvx" becomes "wall.tga"; one without ".pvx" is returned unchanged.
  const size_t pvx = name.find(".pvx");
  return pvx == std::string::npos ? name : name.substr(0, pvx) + ".tga";
}

// Fills one channel from either a flat colour or a texture, then applies the scale on its own.
// ABSENT for the colour-only id goes straight to the texture branch, and ABSENT for the scale id
// leaves the library's scale untouched. The wrapper's libraryMaterial must already be set.
void SetBeastChannel(const SBeastClassicMaterialWrapper& wrapper, orvane::video::IVideoDriver* driver,
                     ILBManagerHandle manager, int32_t channel, orvane::u16 colourOnlyId, orvane::u16 samplerId,
                     orvane::u16 colourId, orvane::u16 scaleId) {
  using W = SBeastClassicMaterialWrapper;
  if (colourOnlyId != W::ABSENT && wrapper.getBool(colourOnlyId)) {
    const orvane::video::SColorf colour = wrapper.getColor(colourId);
    const ILBLinearRGBA value{colour.r, colour.g, colour.b, colour.a};
    // The colour wins over a texture: with the colour-only flag on, the sampler is not even looked
    // at.
    bex::ThrowOnError(ILBSetMaterialColor(wrapper.libraryMaterial, channel, &value));
  } else if (ILBTextureHandle texture = wrapper.getBeastTexture(driver, manager, samplerId)) {
    bex::ThrowOnError(ILBSetMaterialTexture(wrapper.libraryMaterial, channel, texture));
    // A UV layer matters only to a texture, so it is looked up here by channel; a channel without
    // an entry keeps the library's default layer.
    const auto layer = wrapper.channelUVLayers.find(channel);
    if (layer != wrapper.channelUVLayers.end())
      bex::ThrowOnError(ILBSetChannelUVLayer(wrapper.libraryMaterial, channel, ToBeastString(layer->second).c_str()));
  }
  if (scaleId != W::ABSENT)
    bex::ThrowOnError(ILBSetMaterialScale(wrapper.libraryMaterial, channel, wrapper.getFloat(scaleId)));
}

// Runs the library's begin, add pixels, end sequence, which must stay in this order. Pixels must
// be packed without row padding and match the given format.
ILBTextureHandle UploadBeastTexture(ILBManagerHandle manager, const std::u16string& name, orvane::u32 width,
                                    orvane::u32 height, int32_t format, const unsigned char* pixels) {
  ILBTextureHandle handle = nullptr;
  bex::ThrowOnError(ILBBeginTexture(manager, name.c_str(), static_cast<int32_t>(width),
                                    static_cast<int32_t>(height), format, &handle));
  // The count is in pixels, not bytes: a 64 x 32 texture passes 2048 whatever its format.
  bex::ThrowOnError(ILBAddPixelDataLDR(handle, pixels, static_cast<int32_t>(width * height)));
  bex::ThrowOnError(ILBEndTexture(handle));
  return handle;
}

}  // namespace

// Handles both widths of wchar_t. Where it has 16 bits, the units are UTF-16 already and are
// copied one by one; where it has 32, code points from 0x10000 up are split into a surrogate pair.
std::u16string ToBeastString(const std::wstring& wide) {
  std::u16string text;
  text.reserve(wide.size());
  for (const wchar_t unit : wide) {
    const char32_t point = static_cast<char32_t>(unit);
    if (point < 0x10000) {
      text += static_cast<char16_t>(point);
    } else {
      // For 0x1F600 the offset is 0xF600: its upper bits, 0x3D, give 0xD83D and its lower ten,
      // 0x200, give 0xDE00.
      text += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    }
  }
  return text;
}

std::u16string ToBeastString(std::string_view utf8) {
  return ToBeastString(wxString::FromUTF8(utf8.data(), utf8.size()).ToStdWstring());
}

// Gives the library's texture for an engine texture, uploading it at first use. It tries the
// texels in memory first, then the source file. Null means no texture, an empty one or one that
// could not be loaded, and callers treat it as no texture; library failures during the upload
// throw.
ILBTextureHandle ExportTextureToBeast(orvane::video::IVideoDriver* driver, ILBManagerHandle manager,
                                      const orvane::video::ITexturePtr& texture) {
  if (!texture) return nullptr;
  // The name is the key in the manager, so materials that share a texture share one upload.
  const std::u16string name = ToBeastString(texture->getName());
  ILBTextureHandle found = nullptr;
  // Not found is an answer, not a failure.
  if (ILBFindTexture(manager, name.c_str(), &found) == ILB_ST_SUCCESS) return found;

  const SBeastUploadFormat* format = FindBeastUploadFormat(texture->getPixelFormat());
  // Texels are asked for only in a format the table knows. A null answer is no error; it leads to
  // the source file below.
  const void* texels = format != nullptr ? texture->getClientData() : nullptr;
  if (texels != nullptr) {
    const orvane::u32 width = static_cast<orvane::u32>(texture->getWidth());
    const orvane::u32 height = static_cast<orvane::u32>(texture->getHeight());
    if (width == 0 || height == 0) {
      EditorLogWarning(wxString::FromUTF8("Texture " + texture->getName() + " is empty: not given to the bake."));
      return nullptr;
    }
    // Rows padded to a pitch are packed first: the library reads pixels
    // back to back.
    const size_t row = width * format->bytesPerPixel;
    // Three-byte pixels 5 wide make rows of 15 bytes. With a pitch of 16, row 2 is read at byte 32
    // and written at byte 30. A pitch of 0 is taken as already packed.
    const size_t pitch = texture->getPitch();
    if (pitch == row || pitch == 0)
      return UploadBeastTexture(manager, name, width, height, format->library, static_cast<const unsigned char*>(texels));
    std::vector<unsigned char> packed(row * height);
    for (orvane::u32 y = 0; y < height; ++y)
      std::memcpy(packed.data() + y * row, static_cast<const unsigned char*>(texels) + y * pitch, row);
    return UploadBeastTexture(manager, name, width, height, format->library, packed.data());
  }

  const std::string source = TgaSourceOf(TextureFileOf(driver, texture));
  orvane::video::CImagePtr image;
  {
    // Must be alive during the load below, which looks for the ".tga" name; the block ends it
    // right afterwards, also when the load throws.
    CScopedTgaTextures tga;
    if (driver != nullptr && driver->getTextureManager() != nullptr)
      image = driver->getTextureManager()->getTextureFromFile(source.c_str());
  }
  if (!image) {
    EditorLogWarning(wxString::FromUTF8("Texture " + texture->getName() + " could not be loaded from " + source +
                                        ": not given to the bake."));
    return nullptr;
  }
  // Sized from the image that was loaded, which may differ from the
  // texture's own size.
  const orvane::u32 width = image->getWidth();
  const orvane::u32 height = image->getHeight();
  if (width == 0 || height == 0) {
    EditorLogWarning(wxString::FromUTF8("Texture " + source + " is empty: not given to the bake."));
    return nullptr;
  }
  // Widened before multiplying, so the product is not computed in 32 bits where size_t is larger.
  // A 64 x 32 image needs 8192 bytes.
  std::vector<unsigned char> converted(static_cast<size_t>(width) * height * 4);
  // The target size is the image's own, so this call serves to convert the pixels to four bytes
  // each.
  image->copyToScaling(converted.data(), width, height, kEngineR8G8B8A8);
  return UploadBeastTexture(manager, name, width, height, ILB_IF_RGBA_BYTE, converted.data());
}

// Has to be called before createBeastMaterial, which reads these names while it fills the
// channels. A second call for the same channel replaces the first name.
void SBeastClassicMaterialWrapper::setUVLayerName(int channel, const std::wstring& name) {
  channelUVLayers[channel] = name;
}

ILBTextureHandle SBeastClassicMaterialWrapper::getBeastTexture(orvane::video::IVideoDriver* driver,
                                                               ILBManagerHandle manager, orvane::u16 samplerId) const {
  const orvane::video::ITexturePtr texture = getValue<orvane::video::ITexturePtr>(samplerId);
  return texture ? ExportTextureToBeast(driver, manager, texture) : nullptr;
}

void SBeastClassicMaterialWrapper::createBeastMaterial(orvane::video::IVideoDriver* driver, ILBManagerHandle manager,
                                                       ILBSceneHandle scene) {
  // The atomic increment gives concurrent calls different numbers, which keeps material names
  // distinct; the first is "Material_0".
  libraryMaterialName = L"Material_" + std::to_wstring(sBeastMaterialCounter++);
  ILBMaterialHandle handle = nullptr;
  bex::ThrowOnError(ILBCreateMaterial(scene, ToBeastString(libraryMaterialName).c_str(), &handle));
  // Stored before any channel is set, because SetBeastChannel reads the handle from the wrapper.
  // If creation throws, the earlier value stays.
  libraryMaterial = handle;

  SetBeastChannel(*this, driver, manager, ILB_CC_DIFFUSE, ids[UseDiffuseColorOnly], ids[DiffuseMapSampler],
                  ids[DiffuseColor], ids[DiffuseScale]);
  SetBeastChannel(*this, driver, manager, ILB_CC_SPECULAR, ids[UseSpecularColorOnly], ids[SpecularMapSampler],
                  ids[SpecularColor], ids[SpecularScale]);
  SetBeastChannel(*this, driver, manager, ILB_CC_EMISSIVE, ids[UseEmissiveColorOnly], ids[EmissiveMapSampler],
                  ids[EmissiveColor], ids[EmissiveScale]);
  // The normal map has neither a flat colour nor a scale, hence the ABSENT ids.
  if (getBool(ids[UseNormalMap]))
    SetBeastChannel(*this, driver, manager, ILB_CC_NORMAL, ABSENT, ids[NormalMapSampler], ABSENT, ABSENT);

  const bool opaqueColourOnly = getBool(ids[UseOpaqueColorOnly]);
  // Tests for a texture that really reached the library, not just a filled sampler: one that fails
  // to load counts as none. SetBeastChannel's later request finds the upload by name.
  const bool opacityTexture = !opaqueColourOnly && getBeastTexture(driver, manager, ids[OpaqueMapSampler]) != nullptr;
  if (opaqueColourOnly || opacityTexture || getBool(ids[UseEnvMap])) {
    // An opacity colour, an opacity texture or an environment map each turn off alpha as
    // transparency. With the environment map alone, the opacity channel is left unset.
    bex::ThrowOnError(ILBSetAlphaAsTransparency(libraryMaterial, 0));
    if (opaqueColourOnly || opacityTexture)
      SetBeastChannel(*this, driver, manager, ILB_CC_OPACITY, ids[UseOpaqueColorOnly], ids[OpaqueMapSampler],
                      ids[OpaqueColor], ids[OpaqueScale]);
  } else {
    // With none of the three, transparency comes from alpha, and the opacity scale is not applied
    // either.
    bex::ThrowOnError(ILBSetAlphaAsTransparency(libraryMaterial, 1));
  }

  // Shininess and reflection are plain numbers, passed through the channel's scale with no colour
  // or sampler id.
  SetBeastChannel(*this, driver, manager, ILB_CC_SHININESS, ABSENT, ABSENT, ABSENT, ids[Shininess]);
  SetBeastChannel(*this, driver, manager, ILB_CC_REFLECTION, ABSENT, ABSENT, ABSENT, ids[Reflection]);
}
