// The scene manager's picker: screen rays and screen positions through a
// camera, node picking by bounding box, triangle picking and the sliding
// ellipsoid collision.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/dimension2d.h"
#include "orvane/core/line3d.h"
#include "orvane/core/plane3d.h"
#include "orvane/core/position2d.h"
#include "orvane/core/triangle3d.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::scene {

class CSceneManager;
class ICameraSceneNode;
class ISceneNode;
class ITriangleProvider;

class CScenePicker : public IReferenceCounted {
 public:
  // The scene manager owns the picker and is not referenced; the driver is.
  CScenePicker(CSceneManager* sceneManager, video::IVideoDriver* driver);
  ~CScenePicker() override;

  CSceneManager* getSceneManager() const { return mSceneManager; }
  video::IVideoDriver* getVideoDriver() const { return mDriver.get(); }

  // The nearest triangle of the provider that the segment meets.
  virtual bool pickTriangle(const core::line3df& ray, const ITriangleProvider* provider, core::vector3df& outPoint,
                            core::triangle3df& outTriangle);

  // Moves an ellipsoid of the given radii from position along velocity and
  // then along gravity, sliding over the provider's triangles; answers the
  // new position. outTriangle is the last triangle hit by the last pass,
  // outFalling whether the gravity pass hit nothing.
  virtual core::vector3df collideEllipsoid(const ITriangleProvider* provider, const core::vector3df& position,
                                           const core::vector3df& radius, const core::vector3df& velocity,
                                           core::triangle3df& outTriangle, bool& outFalling, f32 closeDistance,
                                           const core::vector3df& gravity);

  // The ray through a screen position of the driver's viewport, from the
  // camera (the active one when null) to its far plane. A zero ray (start
  // and end at the origin) without camera or with an empty screen.
  virtual core::line3df getRayFromScreen(const core::position2di& position,
                                         const ICameraSceneNode* camera = nullptr);
  virtual core::line3df getRayFromScreenSized(const core::position2di& position, const core::dimension2di& size,
                                              const ICameraSceneNode* camera = nullptr);

  // Where a world point shows on the viewport: (-10000, -10000) behind the
  // camera, (-1000, -1000) without camera or driver.
  virtual core::position2di getScreenPosition(const core::vector3df& position,
                                              const ICameraSceneNode* camera = nullptr);

  // The node whose bounding box the ray meets with the nearest far corner;
  // mask 0 takes every identifier.
  virtual ISceneNode* pickNodeFromScreen(const core::position2di& position, s32 idMask = 0,
                                         bool skipDebugObjects = false);
  virtual ISceneNode* pickNodeFromRay(const core::line3df& ray, s32 idMask = 0, bool skipDebugObjects = false,
                                      ISceneNode* root = nullptr);
  virtual ISceneNode* pickNodeFromCamera(const ICameraSceneNode* camera, s32 idMask = 0,
                                         bool skipDebugObjects = false);

  // Frees the scratch triangles kept between calls.
  virtual void releaseTriangleBuffer();

  // The scratch triangles' capacity (how much a call reuses).
  size_t getTriangleBufferCapacity() const { return mTriangleBuffer.capacity(); }

 private:
  const ICameraSceneNode* cameraOr(const ICameraSceneNode* camera) const;

  // The far plane's corners where it meets the top and left, top and right,
  // and bottom and left planes, kept with the planes they were found from:
  // a ray per mouse move usually comes through an unchanged frustum.
  struct SFarCorners {
    core::plane3df planes[6];
    core::vector3df leftUp;
    core::vector3df rightUp;
    core::vector3df leftDown;
    bool known = false;
  };
  const SFarCorners& farCornersOf(const core::plane3df (&planes)[6]);

  CSceneManager* mSceneManager;
  boost::intrusive_ptr<video::IVideoDriver> mDriver;
  std::vector<core::triangle3df> mTriangleBuffer;
  SFarCorners mFarCorners;
};

using CScenePickerPtr = boost::intrusive_ptr<CScenePicker>;

}  // namespace orvane::scene
