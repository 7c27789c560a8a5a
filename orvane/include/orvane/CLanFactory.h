// The factory through which the engine device makes its file system and its
// scene manager. A host program replaces the engine's defaults by
// constructing a subclass: the last factory constructed is the one in use.
#pragma once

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
  // A scene manager drawing with the driver; the default has no culler.
  virtual boost::intrusive_ptr<scene::CSceneManager> createSceneManager(
      const boost::intrusive_ptr<video::IVideoDriver>& driver,
      const boost::intrusive_ptr<io::IFileSystem>& fileSystem);
};

}  // namespace orvane
