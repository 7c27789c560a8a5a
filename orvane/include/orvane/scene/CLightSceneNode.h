// A scene node that carries a light record.
#pragma once

#include "orvane/scene/ISceneNode.h"
#include "orvane/video/SLight.h"

namespace orvane::scene {

class CLightSceneNode : public ISceneNode {
 public:
  explicit CLightSceneNode(const video::SLightPtr& light, ISceneNode* parent = nullptr, int id = -1)
      : ISceneNode(parent, id, ESNT_LIGHT), mLight(light) {}

  const video::SLightPtr& getLight() const { return mLight; }
  void setLight(const video::SLightPtr& light) { mLight = light; }

 private:
  video::SLightPtr mLight;
};

}  // namespace orvane::scene
