// A target that the scene manager renders the shadow-receiver list into, once
// per pass, through the target's own camera.
#pragma once

#include "orvane/core/SColor.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/scene/CCameraSceneNode.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::scene {

class IShadowReceiverTarget {
 public:
  // Kinds 0 and 1 render through the camera with a mirrored projection, one
  // clear per pass; 2 renders every pass into the driver's current render
  // target after one clear; 3 is 2 with a single pass; 255 skips the target.
  static constexpr u8 SKIP = 255;

  virtual ~IShadowReceiverTarget() = default;
  virtual u8 getKind() const = 0;
  virtual s32 getPassCount() const = 0;
  virtual void beginPass(s32 pass) = 0;
  virtual void begin(video::IVideoDriver* driver) = 0;
  virtual void setup(video::IVideoDriver* driver) = 0;
  virtual void end(video::IVideoDriver* driver) = 0;

  CCameraSceneNodePtr Camera;
  video::SColor ClearColor{0};
};

}  // namespace orvane::scene
