// A scene node that carries a light record.
#pragma once

#include "orvane/scene/ISceneNode.h"
#include "orvane/video/SLight.h"

namespace orvane::scene {

class CLightSceneNode : public ISceneNode {
 public:
  // Made a child of parent when one is given.
  explicit CLightSceneNode(const video::SLightPtr& light, ISceneNode* parent = nullptr, int id = -1)
      : ISceneNode(id), mLight(light), mBox(core::vector3df(0.0f, 0.0f, 0.0f)) {
    if (parent != nullptr) parent->addChild(this);
  }

  // A light has no extent: the point box at its origin.
  const core::aabbox3df& getBoundingBox() const override { return mBox; }
  u32 getType() const override { return ESNT_LIGHT; }
  // Lights are not copied.
  ISceneNodePtr clone() override { return nullptr; }

  const video::SLightPtr& getLight() const { return mLight; }
  void setLight(const video::SLightPtr& light) { mLight = light; }

 private:
  video::SLightPtr mLight;
  core::aabbox3df mBox;
};

}  // namespace orvane::scene
