// The factory through which the engine device makes its file system and its
// scene manager. A host program replaces the engine's defaults by
// constructing a subclass: the last factory constructed is the one in use.
#pragma once

#include <memory>

#include <boost/intrusive_ptr.hpp>

namespace tbx {
class Fs;
}

namespace orvane {

namespace io {
class IFileSystem;
}
namespace video {
class IVideoDriver;
}
namespace scene {
class CSceneManager;
}
namespace collada {
class ITimelineController;
struct SSkinControllerData;
struct SBoneBinding;
namespace detail {
class ISkinTechnique;
}
}  // namespace collada

class CLanFactory {
 public:
  // Becomes the factory in use, replacing the previous one.
  CLanFactory();
  virtual ~CLanFactory();
  CLanFactory(const CLanFactory&) = delete;
  CLanFactory& operator=(const CLanFactory&) = delete;

  // The factory in use; the engine's own default when none was constructed.
  static CLanFactory* getInstance();

  // The engine's file system over the framework's file layer.
  virtual boost::intrusive_ptr<io::IFileSystem> createFileSystem(tbx::Fs* frameworkFileSystem);
  // A scene manager drawing with the driver, culling with the scene-graph
  // traversal culler.
  virtual boost::intrusive_ptr<scene::CSceneManager> createSceneManager(
      const boost::intrusive_ptr<video::IVideoDriver>& driver,
      const boost::intrusive_ptr<io::IFileSystem>& fileSystem);
  // A new timeline controller for an animator: time 0, range 0 to 0, speed
  // 1, not looping.
  virtual boost::intrusive_ptr<collada::ITimelineController> createTimelineController();
  // The two skin techniques a skinned mesh keeps for its skin and bone
  // binding (both outlive the technique).
  virtual std::unique_ptr<collada::detail::ISkinTechnique> createSoftwareSkinTechnique(
      const collada::SSkinControllerData& skin, collada::SBoneBinding& binding);
  virtual std::unique_ptr<collada::detail::ISkinTechnique> createHardwareMatrixSkinTechnique(
      const collada::SSkinControllerData& skin, collada::SBoneBinding& binding);
};

}  // namespace orvane
