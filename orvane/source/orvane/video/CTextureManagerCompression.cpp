// Texture compression: the texture's file (or its texels written to a
// temporary TGA file) goes through the outside texture converter into the
// local conversion cache, and the compressed entry is loaded as a new texture.
// Converter output lands under a temporary name and becomes the entry only
// once the converter succeeded and a loader reads its header.
#include <memory>
#include <new>

#include "orvane/io/CConversionCache.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/textureConverter.h"
#include "platform/files.h"
#include "textureLevelTGA.h"
#include "texturePixelFormat.h"

namespace orvane::video {
namespace {

// Removes the file when the scope ends (the temporary TGA, converter output
// that did not become an entry).
class CScopedRemoval {
 public:
  CScopedRemoval() = default;
  explicit CScopedRemoval(std::string path) : mPath(std::move(path)) {}
  ~CScopedRemoval() {
    if (!mPath.empty()) platform::files::RemoveFile(mPath);
  }
  CScopedRemoval(const CScopedRemoval&) = delete;
  CScopedRemoval& operator=(const CScopedRemoval&) = delete;
  void reset(std::string path) { mPath = std::move(path); }
  void release() { mPath.clear(); }

 private:
  std::string mPath;
};

ITexturePtr refuse(std::string& error, const char* reason) {
  error = reason;
  return nullptr;
}

}  // namespace

ITexturePtr CTextureManager::compressTexture(std::string& error, const ITexturePtr& source, u32 targetFormat) {
  if (!source) return refuse(error, "Texture is empty");
  const u32 sourceFormat = source->getPixelFormat();
  if (pixel_format::isCompressed(sourceFormat)) return refuse(error, "Texture is already in compressed format");
  if (!source->getClientData()) return refuse(error, "Texture is empty");
  if (source->getType() != ETT_2D) return refuse(error, "Texture is not 2D");
  if (source->getFlags() & ETF_RENDER_TARGET) return refuse(error, "Texture is a render target");
  if (source->isDebug()) return refuse(error, "Texture is for debug");
  if (source->getAlphaTexture()) return refuse(error, "Texture has alpha texture linked");

  const SPixelFormatDesc& from = pixel_format::getDesc(sourceFormat);
  if (targetFormat == pixel_format::EPF_UNKNOWN)
    targetFormat = (from.flags & EPFF_ALPHA) ? pixel_format::EPF_COMPRESSED_RGBA_S3TC_DXT5
                                             : pixel_format::EPF_COMPRESSED_RGB_S3TC_DXT1;
  const SPixelFormatDesc& to = pixel_format::getDesc(targetFormat);
  if (!pixel_format::isCompressed(targetFormat)) return refuse(error, "Unvalid pixel compression format");
  if (to.componentCount != from.componentCount) return refuse(error, "Uncompatible component count");
  constexpr u32 kIgnoredFlags = EPFF_COMPRESSED | EPFF_PACKED;
  if ((to.flags & ~kIgnoredFlags) != (from.flags & ~kIgnoredFlags)) return refuse(error, "Uncompatible flags");
  const char* formatName = targetFormat == pixel_format::EPF_COMPRESSED_RGB_S3TC_DXT1    ? "DXT1"
                           : targetFormat == pixel_format::EPF_COMPRESSED_RGBA_S3TC_DXT5 ? "DXT5"
                                                                                          : nullptr;
  if (!formatName) return refuse(error, "Not supported pixel compression format");

  // The input: the texture's own file when the file system finds it on disk
  // (the converter cannot read inside archives), else its texels.
  std::string input;
  CScopedRemoval rawFile;
  const std::string& sourcePath = source->getSourcePath();
  if (!sourcePath.empty() && mFileSystem) {
    const std::string absolute = mFileSystem->getAbsolutePath(sourcePath.c_str());
    if (platform::files::Exists(absolute) && !platform::files::IsDirectory(absolute)) input = absolute;
  }
  const bool temporaryInput = input.empty();
  if (temporaryInput) {
    io::IWriteFilePtr raw = mFileSystem ? mFileSystem->createTemporaryWriteFile(".tga") : nullptr;
    if (!raw) return refuse(error, "Unable to create raw file");
    input = raw->getFullPath();
    rawFile.reset(input);
    if (!writeTextureLevelTGA(raw.get(), source.get(), 0)) return refuse(error, "Unable to create raw file");
  }

  const bool mipmaps = mDriver && mDriver->queryFeature(ETDFB_MIPMAP_GENERATION);
  io::CConversionCache cache;
  cache.addOption("dds").addOption(formatName).addOption(mipmaps ? "-m" : "").addInputFile(input);
  if (temporaryInput) cache.setHashByContents(true).setNameFromInput(false);
  if (!cache.isLocalCacheEnabled()) return nullptr;
  const std::string entry = cache.getLocalEntryPath();

  if (!cache.isCached()) {
    // The entry name needs a readable input.
    if ((temporaryInput ? cache.getContentDigest() : cache.getTimeDigest()).empty())
      return refuse(error, "Compression failed");
    std::string partial;
    const platform::files::FileHandle handle =
        platform::files::CreateTempFile(io::getLocalCachePath(), "converting.", partial);
    if (handle == platform::files::kInvalidFile) return refuse(error, "Compression failed");
    platform::files::CloseFile(handle);
    CScopedRemoval partialFile(partial);
    if (!runTextureConverter(getTextureConverterScriptPath(), partial, "dds", formatName, input, mipmaps))
      return refuse(error, "Compression failed");
    {
      io::IReadFilePtr produced = mFileSystem->createAndOpenFile(partial.c_str());
      IImageLoaderPtr loader = produced ? findLoader(produced.get()) : nullptr;
      STextureDesc header;
      if (!loader || !loader->loadTextureHeader(produced.get(), header)) return refuse(error, "Compression failed");
    }
    // Another process may have made the same entry meanwhile: it is as good.
    if (platform::files::RenameNoReplace(partial, entry)) partialFile.release();
    if (!platform::files::Exists(entry)) return refuse(error, "Compression failed");
    cache.publish();
  }

  io::IReadFilePtr file = mFileSystem ? mFileSystem->createAndOpenFile(entry.c_str()) : nullptr;
  if (!file) return refuse(error, "Unable to read compressed texture file");
  IImageLoaderPtr loader = findLoader(file.get());
  if (!loader || !loader->supportsTextureLoading()) return refuse(error, "No available loader");
  STextureDesc desc;
  if (!loader->loadTextureHeader(file.get(), desc)) return refuse(error, "Corrupt header");

  desc.HasMipmaps = source->getMipmapCount() > 1 && getOption(ETMO_FILE_MIPMAPS);
  ITexturePtr texture = mDriver ? mDriver->createTexture("", desc) : nullptr;
  if (!texture) return refuse(error, "Failed to load data");
  texture->setClientData(nullptr, true, !desc.HasMipmaps);
  // Room for the loader, so that locking does not ask the manager to load.
  u8* data = new (std::nothrow) u8[texture->getDataSize()]();
  if (!data) return refuse(error, "Failed to load data");
  texture->setClientData(data, true, !desc.HasMipmaps);
  if (!loader->loadTextureData(file.get(), desc, texture.get())) return refuse(error, "Failed to load data");
  return texture;
}

}  // namespace orvane::video
