// The export texture atlas: the texture test of the atlas rules, the
// same-file test the atlas pass matches materials with, and the sink that
// writes each finished atlas into the level's "textures" folder.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "LevelManager/ExportAtlas.h"
#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "Orvane/EditorFileSystem.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CTextureAtlasCompilePass.h"
#include "orvane/scene/SDrawCompiler.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IBuffer.h"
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

namespace {

// A set of addresses in one flat table (open addressing, linear probing):
// the remap step adds an address for every mesh and mesh buffer, and a node
// allocated for each would leave the allocator thousands of small blocks to
// gather before the next large copy.
class CAddressSet {
 public:
  // True when the address was not in the set yet.
  bool insert(const void* address) {
    if (2 * (m_count + 1) > m_slots.size()) Grow();
    size_t at = Slot(address);
    while (m_slots[at] != nullptr) {
      if (m_slots[at] == address) return false;
      at = (at + 1) & (m_slots.size() - 1);
    }
    m_slots[at] = address;
    ++m_count;
    return true;
  }

 private:
  size_t Slot(const void* address) const {
    const uint64_t hash = uint64_t(reinterpret_cast<uintptr_t>(address)) * 0x9E3779B97F4A7C15ull;
    return size_t(hash >> 32) & (m_slots.size() - 1);
  }
  void Grow() {
    std::vector<const void*> old(std::max<size_t>(64, m_slots.size() * 2), nullptr);
    old.swap(m_slots);
    for (const void* address : old) {
      if (address == nullptr) continue;
      size_t at = Slot(address);
      while (m_slots[at] != nullptr) at = (at + 1) & (m_slots.size() - 1);
      m_slots[at] = address;
    }
  }

  std::vector<const void*> m_slots;
  size_t m_count = 0;
};

// The meshes of the plain mesh nodes and of every level of the
// level-of-detail mesh nodes at or below node, each once.
void CollectAtlasMeshes(orvane::scene::ISceneNode* node, std::vector<orvane::scene::IMesh*>& meshes,
                        CAddressSet& seen) {
  if (node == nullptr) return;
  const auto add = [&](orvane::scene::IMesh* mesh) {
    if (mesh != nullptr && seen.insert(mesh)) meshes.push_back(mesh);
  };
  if (node->getType() == orvane::scene::ESNT_MESH) {
    add(orvane::scene::getNodeMesh(node));
  } else if (node->getType() == orvane::scene::ESNT_LOD_MESH) {
    auto* lod = static_cast<orvane::scene::CLodMeshSceneNode*>(node);
    const orvane::u32 levels = lod->getSelector() != nullptr ? lod->getSelector()->getLodCount() : 0;
    for (orvane::u32 level = 0; level < levels; ++level)
      for (const orvane::scene::IMeshPtr& mesh : lod->getLodMeshes(level)) add(mesh.get());
  }
  for (orvane::scene::ISceneNode& child : node->getChildren()) CollectAtlasMeshes(&child, meshes, seen);
}

// The material's diffuse texture when it is a region of an atlas.
orvane::video::ITexturePtr AtlasRegionOf(const orvane::video::CMaterialPtr& material) {
  if (!material) return nullptr;
  const orvane::u16 id = material->getParameterID("DiffuseMapSampler");
  if (id == orvane::video::CMaterialRenderer::INVALID_PARAMETER_ID) return nullptr;
  orvane::video::ITexturePtr texture;
  if (!material->getParameter(id, 0, texture) || !texture) return nullptr;
  const orvane::video::ITexturePtr& parent = texture->getParent();
  if (!parent || parent == texture) return nullptr;
  return texture;
}

// Texture-coordinate set 0 of the bytes of the stream's buffer, as pairs of
// floats: u = u x scale + offset, v likewise.
bool RemapTexCoordBytes(orvane::u8* bytes, orvane::u32 size, const orvane::video::SVertexStream& stream,
                        orvane::u32 vertexCount, const float scale[2], const float offset[2]) {
  if (stream.ValueType != orvane::video::EVAVT_FLOAT || stream.ArraySize < 2) return false;
  if (vertexCount == 0) return true;
  const uint64_t last = stream.Offset + uint64_t(vertexCount - 1) * stream.Stride + 2 * sizeof(float);
  if (last > size) return false;
  // Held in locals: the stores into the bytes could otherwise change the
  // stream and the factors, which would then be read again for every vertex.
  const size_t stride = stream.Stride;
  const float scaleU = scale[0], scaleV = scale[1], offsetU = offset[0], offsetV = offset[1];
  orvane::u8* at = bytes + stream.Offset;
  for (orvane::u32 i = 0; i < vertexCount; ++i, at += stride) {
    float uv[2];
    std::memcpy(uv, at, sizeof(uv));
    uv[0] = uv[0] * scaleU + offsetU;
    uv[1] = uv[1] * scaleV + offsetV;
    std::memcpy(at, uv, sizeof(uv));
  }
  return true;
}

// Gives the mesh buffer vertex data of its own: every stream reads from a
// copy of the buffer it read from, so that meshes sharing those buffers keep
// their coordinates. With scale and offset, texture-coordinate set 0 is
// rewritten in the copy. False (nothing changed) when a buffer has no bytes
// to copy or the coordinates cannot be read as pairs of floats.
bool CopyAndRemapVertexData(orvane::scene::CMeshBuffer& meshBuffer, const float* scale, const float* offset,
                            wxString& reason) {
  const orvane::video::CVertexStreamsPtr& streams = meshBuffer.getVertexStreams();
  if (!streams) {
    reason = "it has no vertex streams";
    return false;
  }
  const orvane::video::SVertexStreamEntry* texCoords = streams->cfind(orvane::video::EVA_TEXCOORD0);
  if (scale != nullptr && (texCoords == streams->end() || !texCoords->Buffer)) {
    reason = "it has no texture coordinates";
    return false;
  }
  // Each distinct buffer is copied once; all copies are made before any
  // stream changes. A mesh buffer's streams read from a few buffers at most.
  std::vector<std::pair<const orvane::video::IBuffer*, orvane::video::IBufferPtr>> copies;
  const auto copyOf = [&copies](const orvane::video::IBuffer* buffer) -> orvane::video::IBufferPtr* {
    for (auto& copy : copies)
      if (copy.first == buffer) return &copy.second;
    return nullptr;
  };
  for (const orvane::video::SVertexStreamEntry& entry : *streams) {
    if (!entry.Buffer || copyOf(entry.Buffer.get()) != nullptr) continue;
    const orvane::u32 size = entry.Buffer->getSize();
    if (entry.Buffer->getData() == nullptr) {
      reason = "its vertex data has no copy in memory";
      return false;
    }
    std::unique_ptr<orvane::u8[]> bytes(new orvane::u8[size > 0 ? size : 1]);
    std::memcpy(bytes.get(), entry.Buffer->getData(), size);
    if (scale != nullptr && entry.Buffer == texCoords->Buffer &&
        !RemapTexCoordBytes(bytes.get(), size, *texCoords, streams->getVertexCount(), scale, offset)) {
      reason = "its texture coordinates are no pairs of floats inside their buffer";
      return false;
    }
    orvane::video::IBufferPtr copy = entry.Buffer->cloneOver(bytes.get(), true);
    if (!copy) {
      reason = "its vertex buffer cannot be copied";
      return false;
    }
    bytes.release();
    copies.emplace_back(entry.Buffer.get(), std::move(copy));
  }
  for (orvane::video::SVertexStreamEntry& entry : *streams)
    if (entry.Buffer) entry.Buffer = *copyOf(entry.Buffer.get());
  return true;
}

}  // namespace

bool CLevelManager::RemapAtlasTexCoords(const orvane::scene::SSceneNodeArray& nodes) {
  std::vector<orvane::scene::IMesh*> meshes;
  CAddressSet seenMeshes;
  for (const orvane::scene::ISceneNodePtr& node : nodes) CollectAtlasMeshes(node.get(), meshes, seenMeshes);
  // A mesh buffer two meshes share is remapped once.
  CAddressSet remapped;
  // Meshes share their materials: each material's region, its place in the
  // atlas and whether the coordinates move are looked up once (the meshes
  // keep the materials alive for the call).
  struct SMaterialRegion {
    orvane::video::ITexturePtr region;
    float scale[3] = {1, 1, 1};
    float offset[3] = {0, 0, 0};
    bool rewrite = false;
  };
  std::unordered_map<const orvane::video::CMaterial*, SMaterialRegion> regions;
  const orvane::video::CMaterial* lastMaterial = nullptr;
  const SMaterialRegion* last = nullptr;
  bool remappedAll = true;
  for (orvane::scene::IMesh* mesh : meshes) {
    for (orvane::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
      orvane::scene::CMeshBuffer* meshBuffer = mesh->getMeshBuffer(i);
      const orvane::video::CMaterialPtr material = mesh->getMaterial(i);
      if (last == nullptr || material.get() != lastMaterial) {
        auto known = regions.find(material.get());
        if (known == regions.end()) {
          SMaterialRegion found;
          found.region = AtlasRegionOf(material);
          if (found.region) {
            found.region->getScaleAndOffset(found.scale, found.offset);
            found.rewrite = material->getUserData() != nullptr;
          }
          known = regions.emplace(material.get(), std::move(found)).first;
        }
        lastMaterial = material.get();
        last = &known->second;
      }
      if (meshBuffer == nullptr || !last->region || !remapped.insert(meshBuffer)) continue;
      wxString reason;
      if (!CopyAndRemapVertexData(*meshBuffer, last->rewrite ? last->scale : nullptr,
                                  last->rewrite ? last->offset : nullptr, reason)) {
        EditorLogError(wxString::Format("Export atlas: buffer %u of a mesh drawn with \"", i) +
                       wxString::FromUTF8(last->region->getName()) +
                       "\" keeps its texture coordinates: " + reason + ".");
        remappedAll = false;
      }
    }
  }
  return remappedAll;
}

bool CLevelManager::BuildExportAtlas(orvane::scene::CSceneManager* sceneManager,
                                     const orvane::scene::SSceneNodeArray& nodes) {
  StartAtlasFiles();
  orvane::video::IVideoDriver* driver = sceneManager != nullptr ? sceneManager->getVideoDriver() : nullptr;
  orvane::video::CTextureManager* textures = driver != nullptr ? driver->getTextureManager() : nullptr;
  if (textures == nullptr) {
    EditorLogError("Export atlas: there is no video driver to build the atlases with; the export fails.");
    return false;
  }
  SExportAtlasSettings settings;
  {
    // The texture options and the file system's texture look-up are put
    // back however the build ends.
    CEditorFileSystem* files = GetEditorFileSystem();
    const bool tgaLookUp = files != nullptr && files->IsUsingTgaTextures();
    const orvane::u32 options = textures->getOptions();
    struct SRestore {
      CEditorFileSystem* files;
      bool tga;
      orvane::video::CTextureManager* textures;
      orvane::u32 options;
      ~SRestore() {
        textures->setOptions(options);
        if (files == nullptr) return;
        if (tga)
          files->UseTgaTextures();
        else
          files->UsePvxTextures();
      }
    } restore{files, tgaLookUp, textures, options};
    if (files != nullptr) files->UseTgaTextures();
    textures->setOptions(options | orvane::video::ETMO_DEFER_DATA |
                         orvane::video::ETMO_LOAD_ON_LOCK);

    const orvane::scene::SDrawCompilerPtr compiler(
        new orvane::scene::SDrawCompiler(sceneManager, orvane::video::IVideoDriverPtr(driver)));
    CAtlasTextureCallback callback(settings.maxWidth);
    CAtlasRules rules(&callback);
    orvane::scene::CTextureAtlasCompilePass pass(driver, &rules, settings.maxWidth, settings.maxHeight);
    pass.AtlasWriter = &CLevelManager::WriteAtlasTexture;
    pass.AtlasWriterUserData = &settings;
    pass.TextureMatcher = &CLevelManager::IsSameAtlasTexture;
    compiler->addPass(&pass);
    compiler->compile(nodes);
  }
  // The materials refer to their atlas regions now, written or not: their
  // coordinates follow them either way.
  const bool remapped = RemapAtlasTexCoords(nodes);
  return remapped && !settings.failed;
}
