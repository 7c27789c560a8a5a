// The editor's collada factory and the COLLADA scene and database loaders.
#include "Orvane/CustomColladaFactory.h"

#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "Orvane/MainOrvaneDevice.h"
#include "Utils/Utils.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/SCollada.h"
#include "orvane/core/orvaneString.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/os.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SRenderPassDesc.h"

namespace {

// Load flags of the resource-file manager for a scene and for a database.
constexpr orvane::u32 kSceneLoadFlags = 0x5C;
// Differs from the scene flags only in lacking the bit 0x40.
constexpr orvane::u32 kDatabaseLoadFlags = 0x1C;
// Box against the frustum's box, then against its planes.
constexpr unsigned int kFrustumCulling = 2;
// The compositor's blur, which the engine ships with its built-in effects.
constexpr const char* kBlurEffectsName = "gauss_5x5_faked.bdae";

// The file loaded with the flags, and the editor's factory; empty when the
// factory does not exist yet (logged) or the file cannot be loaded.
orvane::collada::CResFilePtr LoadFile(const char* caller, const char* path, orvane::u32 flags,
                                      orvane::collada::CColladaFactory*& factory) {
  // The factory is written before anything can fail, and a missing one also yields an empty file.
  // Callers may therefore test the file alone: when it is set, the factory is set too.
  factory = CCustomColladaFactory::getSingleton();
  if (factory == nullptr) {
    orvane::os::log((std::string(caller) + ": the editor's collada factory does not exist yet.").c_str(),
                    orvane::ELL_ERROR);
    return nullptr;
  }
  // A null path or a missing manager gives the same empty result as a failed load, without a log
  // entry here.
  orvane::collada::CResFileManager* files = orvane::collada::CResFileManager::getInst();
  return files && path ? files->load(path, flags) : nullptr;
}

}  // namespace

// The absolute path is worked out once, because opening a level later moves the working folder.
// The factory must therefore be constructed before the first such move.
CCustomColladaFactory::CCustomColladaFactory(orvane::io::IFileSystem* fileSystem)
    : comext::CColladaFactory(fileSystem),
      // Made at start-up, in the folder the editor started in.
      m_blurEffectsFile(wxFileName(wxGetCwd(), kBlurEffectsName).GetFullPath().utf8_string()) {
  disableVertexBufferBinding();
  disableIndexBufferBinding();
}

CCustomColladaFactory::~CCustomColladaFactory() = default;

// Only the exact bare name is redirected, letter case included; a name with a folder in front of
// it passes through unchanged.
std::string CCustomColladaFactory::materialFilePath(const std::string& file) const {
  return file == kBlurEffectsName ? m_blurEffectsFile : file;
}

orvane::collada::ITextureHandle CCustomColladaFactory::createImage(orvane::collada::CColladaDatabase& database,
                                                                   orvane::video::IVideoDriver* driver,
                                                                   const orvane::u8* image) {
  orvane::video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
  const char* path = image ? database.getView().text(image + orvane::collada::SImage::kFilePath) : nullptr;
  if (textures == nullptr || path == nullptr) return nullptr;
  orvane::core::stringc lower = path;
  orvane::core::makeLower(lower);
  // The folder part of the path is never used: the editor file system finds
  // textures by file name.
  orvane::io::IFileSystem* files = getFileSystem() ? getFileSystem() : textures->getFileSystem().get();
  if (files == nullptr) return nullptr;
  // "Art/Walls/Brick.TGA" is lowered to "art/walls/brick.tga", then gives the file name
  // "brick.tga" and the texture name "brick". Images in different folders that share a file name
  // therefore ask for one and the same texture.
  const std::string fileName = files->getFileBasename(lower.c_str(), true);
  const std::string name = files->getFileBasename(fileName.c_str(), false);
  return textures->getTexture(fileName.c_str(), name.c_str());
}

namespace {

// Vertex and index buffers both take their parameters from here, so a change of usage or binding
// time reaches both kinds.
orvane::collada::SBufferCreationParams StaticBuffersBoundAtFirstDraw() {
  orvane::collada::SBufferCreationParams params;
  params.Usage = orvane::video::EBU_STATIC;
  params.BindNow = false;
  return params;
}

}  // namespace

orvane::collada::SBufferCreationParams CCustomColladaFactory::getVertexBufferCreationParams(
    orvane::collada::CColladaDatabase&, const orvane::u8*) {
  return StaticBuffersBoundAtFirstDraw();
}

orvane::collada::SBufferCreationParams CCustomColladaFactory::getIndexBufferCreationParams(
    orvane::collada::CColladaDatabase&, const orvane::u8*) {
  return StaticBuffersBoundAtFirstDraw();
}

// The answer is the same for every geometry, so changing the buffers of one mesh leaves other
// meshes of that geometry alone, at the cost of more memory.
bool CCustomColladaFactory::isSharingProcessBuffer(orvane::collada::CColladaDatabase&, const orvane::u8*) {
  return false;
}

void CCustomColladaFactory::preparePass(orvane::collada::CColladaDatabase& database, const orvane::u8* effect,
                                        const orvane::u8* technique, const orvane::u8* pass,
                                        orvane::video::SRenderPassDesc* passState) {
  // The base class prepares the pass first, and the editor's definition is then added to the
  // result. The null test guards only that addition; the base class is called either way.
  comext::CColladaFactory::preparePass(database, effect, technique, pass, passState);
  if (passState) addDefinitions(*passState, "#define Shader_Editor 1");
}

boost::intrusive_ptr<orvane::collada::CRootSceneNode> LoadColladaScene(const char* path) {
  orvane::collada::CColladaFactory* factory = nullptr;
  const orvane::collada::CResFilePtr file = LoadFile("LoadColladaScene", path, kSceneLoadFlags, factory);
  if (!file) return nullptr;
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  // The database lives only for this call, while the scene root is reference counted and passes to
  // the caller.
  orvane::collada::CColladaDatabase database(file, factory);
  boost::intrusive_ptr<orvane::collada::CRootSceneNode> root =
      database.constructScene(device ? device->GetVideoDriver() : nullptr);
  // Construction can yield no root, in which case the culling mode is skipped and the empty
  // pointer is returned.
  if (root) SetColladaMeshFlags(root.get(), kFrustumCulling);
  return root;
}

// Builds no scene and needs no render device, unlike LoadColladaScene. The caller shares ownership
// of the database.
std::shared_ptr<orvane::collada::CColladaDatabase> LoadColladaDatabase(const char* path) {
  orvane::collada::CColladaFactory* factory = nullptr;
  const orvane::collada::CResFilePtr file = LoadFile("LoadColladaDatabase", path, kDatabaseLoadFlags, factory);
  if (!file) return nullptr;
  return std::make_shared<orvane::collada::CColladaDatabase>(file, factory);
}
