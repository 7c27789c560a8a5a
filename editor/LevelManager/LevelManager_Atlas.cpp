// The export texture atlas: the texture test of the atlas rules, the
// same-file test the atlas pass matches materials with, and the sink that
// writes each finished atlas into the level's "textures" folder.
#include <algorithm>
#include <cstring>
#include <string>

#include "LevelManager/ExportAtlas.h"
#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "Orvane/EditorFileSystem.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IImageLoader.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/textureAtlas.h"
#include "platform/files.h"

namespace {

// Numbers the atlas files of one build.
int sAtlasFileCounter = 0;

constexpr const char* kMissingTextureName = "orvane::texture-not-found";

// The name without folder and extension, lower-cased (ASCII only).
std::string AtlasBaseName(const std::string& name) {
  std::string base = name;
  const size_t separator = base.find_last_of("/\\");
  if (separator != std::string::npos) base.erase(0, separator + 1);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  for (char& c : base)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return base;
}

void AtlasFailure(SExportAtlasSettings* settings, const std::string& name, const wxString& reason) {
  EditorLogError("Export atlas: the atlas \"" + wxString::FromUTF8(name) + "\" is not written: " + reason +
                 "; the export fails.");
  if (settings != nullptr) settings->failed = true;
}

}  // namespace

bool CAtlasTextureCallback::isAtlassable(const orvane::video::ITexturePtr& texture, bool) {
  if (!texture || texture->getType() != orvane::video::ETT_2D) return false;
  const std::string& name = texture->getName();
  if (name.find(kMissingTextureName) != std::string::npos) return false;
  const CEditorFileSystem* files = GetEditorFileSystem();
  if (files == nullptr || !files->existFile(files->getFileBasename(name.c_str(), false) + ".tga")) return false;
  return texture->getWidth() < m_maxWidth;
}

bool CLevelManager::IsSameAtlasTexture(orvane::video::ITexturePtr first, orvane::video::ITexturePtr second) {
  if (!first || !second) return false;
  return AtlasBaseName(first->getName()) == AtlasBaseName(second->getName());
}

void CLevelManager::StartAtlasFiles() { sAtlasFileCounter = 0; }

std::string CLevelManager::MakeAtlasFileName(const std::string& folder, const orvane::video::ITexturePtr& texture) {
  return folder + "\\" + (texture ? texture->getName() : std::string()) + std::to_string(sAtlasFileCounter++) + ".tga";
}

orvane::video::ITexturePtr CLevelManager::WriteAtlasTexture(orvane::video::IVideoDriver* driver,
                                                            const std::vector<orvane::video::SAtlasBlit>&,
                                                            orvane::video::ITexturePtr texture, void* userData) {
  auto* settings = static_cast<SExportAtlasSettings*>(userData);
  orvane::video::CTextureManager* textures = driver != nullptr ? driver->getTextureManager() : nullptr;
  if (!texture) return texture;
  const std::string& name = texture->getName();
  if (settings == nullptr || textures == nullptr) {
    AtlasFailure(settings, name, "there is no texture manager to write it with");
    return texture;
  }
  // The name becomes part of a file name in the folder: it must stay there.
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) {
    AtlasFailure(settings, name, "its name is no plain file name");
    return texture;
  }
  const int width = texture->getWidth();
  const int height = texture->getHeight();
  if (width <= 0 || height <= 0) {
    AtlasFailure(settings, name, wxString::Format("it is %d x %d texels", width, height));
    return texture;
  }

  const std::string fileName = MakeAtlasFileName(settings->folder, texture);
  const orvane::video::CImagePtr image(new orvane::video::CImage(texture->getPixelFormat(), static_cast<unsigned>(width),
                                                                 static_cast<unsigned>(height)));
  const void* texels = texture->lock(1, 0, 0);
  if (image->getData() == nullptr || texels == nullptr) {
    if (texels != nullptr) texture->unlock();
    AtlasFailure(settings, name, "its texels cannot be read");
    return texture;
  }
  std::memcpy(image->getData(), texels, std::min(texture->getLevelDataSize(0), image->getDataSize()));
  texture->unlock();

  // Written in memory first, then in place of the file, as every export file.
  orvane::io::CMemoryWriteFile bytes;
  bool encoded = false;
  for (const orvane::video::IImageWriterPtr& writer : textures->getWriters()) {
    if (!writer->canWriteFileExtension(fileName.c_str())) continue;
    encoded = writer->writeImage(&bytes, image, 0);
    break;
  }
  if (!encoded) {
    AtlasFailure(settings, name, "no image writer takes its format into \"" + wxString::FromUTF8(fileName) + "\"");
    return texture;
  }
  std::string path = fileName;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (!platform::files::IsDirectory(settings->folder) && !platform::files::MakeDirectories(settings->folder)) {
    AtlasFailure(settings, name, "the folder \"" + wxString::FromUTF8(settings->folder) + "\" cannot be made");
    return texture;
  }
  if (!platform::files::ReplaceFile(path, bytes.getData(), bytes.getSize())) {
    AtlasFailure(settings, name, "the file \"" + wxString::FromUTF8(path) + "\" cannot be written");
    return texture;
  }
  orvane::video::ITexturePtr written = textures->getTexture(fileName.c_str(), nullptr);
  if (!written) {
    AtlasFailure(settings, name, "the written file \"" + wxString::FromUTF8(path) + "\" does not load");
    return texture;
  }
  return written;
}
