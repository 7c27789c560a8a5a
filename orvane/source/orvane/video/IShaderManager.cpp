// The shader manager base: the registry of shader programs and their
// companions, the search directories, and the driver's clean-up steps.
#include "orvane/video/IShaderManager.h"

#include "orvane/IDevice.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::video {

// Registers shader programs by name and id, and makes a companion for a program when one is first
// asked for. The id a program was made with has to equal the one the collection gives it, because
// IShader looks up its companion by its own id. Substitutes and debug compilation are left empty
// here.
CShaderCompanion::CShaderCompanion(IShader* shader) : mShader(shader), mInstanciable(false) {
  // A null shader ends the loop at once and leaves the companion not instanciable. One
  // instanciable parameter in either stage's main set is enough.
  for (u8 stage = 0; shader && stage < ESS_COUNT; ++stage)
    for (u16 i = 0; i < shader->getParameterCount(stage, ESPS_MAIN); ++i)
      if (shader->getParameter(i, stage, ESPS_MAIN)->isInstanciable()) mInstanciable = true;
}

IShaderManager::IShaderManager(IVideoDriver* driver) : mShaders(INITIAL_BUCKET_COUNT), mDriver(driver) {}

IShaderManager::~IShaderManager() = default;

// Without a driver, device or file system the previous working directory is kept.
void IShaderManager::setDriver(IVideoDriver* driver, bool addWorkingDirectory) {
  mDriver = driver;
  const IDevice* device = driver ? driver->getDevice() : nullptr;
  if (const io::IFileSystem* fileSystem = device ? device->getFileSystem() : nullptr)
    if (const char* directory = fileSystem->getWorkingDirectory()) mWorkingDirectory = directory;
  if (addWorkingDirectory) addSearchDirectory(mWorkingDirectory.c_str(), false);
}

u16 IShaderManager::removeUnusedShaders() { return mShaders.removeAll(false); }

void IShaderManager::releaseAllDeviceObjects() {
  for (const IShaderPtr& shader : mShaders.getValues()) shader->releaseDeviceObjects();
}

CShaderCompanionPtr IShaderManager::createShaderCompanion(IShader* shader) { return new CShaderCompanion(shader); }

// Does nothing, so with this base alone the substitute slots of a shader stay empty.
void IShaderManager::createDebuggerSubstitute(IShader*, u8) {}

bool IShaderManager::compileDebugShader(u8, const char*, std::string&) { return false; }

// Listed directories are compared as exact text. One already in the list keeps its place, even
// when atFront is set.
void IShaderManager::addSearchDirectory(const char* directory, bool atFront) {
  if (!directory) return;
  for (const std::string& listed : mSearchDirectories)
    if (listed == directory) return;
  if (atFront)
    mSearchDirectories.insert(mSearchDirectories.begin(), directory);
  else
    mSearchDirectories.emplace_back(directory);
}

u16 IShaderManager::addShader(const IShaderPtr& shader) {
  if (!shader) return CShaderCollection::INVALID_ID;
  // An invalid id means the collection did not take the shader; the assertion lets that pass and
  // the caller has to check it.
  const u16 id = mShaders.insert(shader->getName(), shader);
  TBX_ASSERT_MSG(id == CShaderCollection::INVALID_ID || id == shader->getID(),
                 "shader \"%s\" registered with id %u, made with id %u", shader->getName(), id, shader->getID());
  return id;
}

IShaderPtr IShaderManager::findShader(const char* name) const {
  const u16 id = mShaders.find(name);
  return id != CShaderCollection::INVALID_ID ? mShaders.get(id) : nullptr;
}

CShaderCompanionPtr IShaderManager::getShaderCompanion(u16 id) {
  if (CShaderCompanionPtr companion = mShaders.getCompanion(id)) return companion;
  // This reference keeps the shader alive while its companion is being made.
  const IShaderPtr shader = mShaders.get(id);
  if (!shader) return nullptr;
  // Made outside the lock; when another thread was quicker, its companion is
  // the one kept.
  return mShaders.setCompanionIfEmpty(id, createShaderCompanion(shader.get()));
}

u16 IShaderManager::releaseUnusedShaderCompanions() { return mShaders.releaseUnusedCompanions(); }

}  // namespace orvane::video
