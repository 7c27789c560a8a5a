// The scene manager's picker: screen rays, node and triangle picking. Only
// its construction exists in this engine so far; it offers no picking yet.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::scene {

class CSceneManager;

class CScenePicker : public IReferenceCounted {
 public:
  // Neither is referenced: the scene manager owns the picker and holds the
  // driver.
  CScenePicker(CSceneManager* sceneManager, video::IVideoDriver* driver)
      : mSceneManager(sceneManager), mDriver(driver) {}

  CSceneManager* getSceneManager() const { return mSceneManager; }
  video::IVideoDriver* getVideoDriver() const { return mDriver; }

 private:
  CSceneManager* mSceneManager;
  video::IVideoDriver* mDriver;
};

using CScenePickerPtr = boost::intrusive_ptr<CScenePicker>;

}  // namespace orvane::scene
