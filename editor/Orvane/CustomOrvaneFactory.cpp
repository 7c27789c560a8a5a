// The editor's engine factories.
#include "Orvane/CustomOrvaneFactory.h"

#include "Orvane/CustomSceneManager.h"
#include "Orvane/EditorFileSystem.h"
#include "Orvane/MainOrvaneDevice.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"

namespace {
// Registered during static initialisation, before any engine code runs.
CCustomOrvaneFactory sOrvaneFactory;
}  // namespace

CCustomOrvaneFactory::~CCustomOrvaneFactory() = default;

CCustomOrvaneFactory& GetCustomOrvaneFactory() { return sOrvaneFactory; }

// The returned smart pointer takes the first reference to the new object, so no caller has to
// delete it.
boost::intrusive_ptr<orvane::io::IFileSystem> CCustomOrvaneFactory::createFileSystem(tbx::Fs* frameworkFileSystem) {
  return new CEditorFileSystem(frameworkFileSystem);
}

boost::intrusive_ptr<orvane::scene::CSceneManager> CCustomOrvaneFactory::createSceneManager(
    const boost::intrusive_ptr<orvane::video::IVideoDriver>& driver,
    const boost::intrusive_ptr<orvane::io::IFileSystem>& fileSystem) {
  // The culler is put into a smart pointer before the scene manager is made, so it has an owner
  // from the start.
  const orvane::scene::ICullerPtr culler(new CEditorCuller);
  return new CCustomSceneManager(driver, fileSystem, culler);
}

orvane::video::ITexturePtr CCustomResFactory::GetTexture(const char* name) const {
  // The switch is tested before the device is looked up, so a disabled factory never reaches the
  // texture manager.
  if (m_texturesDisabled || name == nullptr) return nullptr;
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::video::IVideoDriver* driver = device ? device->GetVideoDriver() : nullptr;
  orvane::video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
  // No separate texture name is passed here, whereas the collada factory's createImage supplies
  // one.
  return textures ? textures->getTexture(name, nullptr) : nullptr;
}

// Made at the first call and kept until the program ends. All callers share it, so disabling
// textures in one place disables them for everyone who fetches through it.
CCustomResFactory& GetCustomResFactory() {
  static CCustomResFactory factory;
  return factory;
}
