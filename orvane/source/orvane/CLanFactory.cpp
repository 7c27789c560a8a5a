// The engine's factory registry and its defaults.
#include "orvane/CLanFactory.h"

#include "collada/detail/CColladaHardwareMatrixSkinTechnique.h"
#include "collada/detail/CColladaSoftwareSkinTechnique.h"
#include "orvane/collada/CTimelineController.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane {

namespace {
// The factory in use, or null until one is constructed or the default is first needed. It is a
// plain pointer that owns nothing and has no lock.
CLanFactory* sInstance = nullptr;
}

// The latest factory constructed takes over from the one before. The displaced factory is not put
// back when its successor goes.
CLanFactory::CLanFactory() { sInstance = this; }

// A factory that goes while registered leaves the engine's default in use,
// never a dangling registration.
CLanFactory::~CLanFactory() {
  // The test lets a displaced factory be destroyed without unregistering the newer one.
  if (sInstance == this) sInstance = nullptr;
}

CLanFactory* CLanFactory::getInstance() {
  if (sInstance) return sInstance;
  static CLanFactory defaultFactory;
  // The static's constructor registers it on first use only. If another factory has since been
  // registered and destroyed, the default already exists, so this assignment is what puts it back.
  sInstance = &defaultFactory;
  return sInstance;
}

boost::intrusive_ptr<io::IFileSystem> CLanFactory::createFileSystem(tbx::Fs* frameworkFileSystem) {
  return new io::CTbxFileSystem(frameworkFileSystem);
}

boost::intrusive_ptr<scene::CSceneManager> CLanFactory::createSceneManager(
    const boost::intrusive_ptr<video::IVideoDriver>& driver,
    const boost::intrusive_ptr<io::IFileSystem>& fileSystem) {
  return new scene::CSceneManager(
      new scene::CSceneGraphTraversalBasedCuller<scene::SSceneGraphCullingTraversalTraits>(), driver.get(),
      fileSystem.get());
}

boost::intrusive_ptr<collada::ITimelineController> CLanFactory::createTimelineController() {
  // Kept as the concrete type while it is set up, then returned through the interface with its
  // reference held by the intrusive pointer.
  boost::intrusive_ptr<collada::CTimelineController> controller = new collada::CTimelineController;
  controller->setLooping(false);
  controller->setRange(0.0f, 0.0f, true);
  return controller;
}

std::unique_ptr<collada::detail::ISkinTechnique> CLanFactory::createSoftwareSkinTechnique(
    const collada::SSkinControllerData& skin, collada::SBoneBinding& binding) {
  return std::make_unique<collada::detail::CColladaSoftwareSkinTechnique>(skin, binding);
}

std::unique_ptr<collada::detail::ISkinTechnique> CLanFactory::createHardwareMatrixSkinTechnique(
    const collada::SSkinControllerData& skin, collada::SBoneBinding& binding) {
  return std::make_unique<collada::detail::CColladaHardwareMatrixSkinTechnique>(skin, binding);
}

}  // namespace orvane
