// The scene manager's picker: screen rays, node and triangle picking. So far
// it makes screen rays; it offers no picking yet.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/line3d.h"
#include "orvane/core/position2d.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::scene {

class CSceneManager;
class ICameraSceneNode;

class CScenePicker : public IReferenceCounted {
 public:
  // Neither is referenced: the scene manager owns the picker and holds the
  // driver.
  CScenePicker(CSceneManager* sceneManager, video::IVideoDriver* driver)
      : mSceneManager(sceneManager), mDriver(driver) {}

  CSceneManager* getSceneManager() const { return mSceneManager; }
  video::IVideoDriver* getVideoDriver() const { return mDriver; }

  // The ray through a pixel of the driver's viewport, from the camera (the
  // active one when null) to the far plane, out of the camera's last
  // view-projection: from its position for a perspective camera, from the
  // near plane for an orthographic one. A zero ray (start and end at the
  // origin) without camera, driver, viewport or an invertible projection.
  core::line3df getRayFromScreenCoordinates(const core::position2di& position,
                                            const ICameraSceneNode* camera = nullptr) const;

 private:
  CSceneManager* mSceneManager;
  video::IVideoDriver* mDriver;
};

using CScenePickerPtr = boost::intrusive_ptr<CScenePicker>;

}  // namespace orvane::scene
