// A scene node that carries one engine light and hands it to the video
// driver as a dynamic light of the frame while it is registered.
#pragma once

#include "orvane/scene/ISceneNode.h"
#include "orvane/video/SLight.h"

namespace orvane::scene {

class CLightSceneNode : public ISceneNode {
 public:
  // A child of parent when one is given. Without a light record the node
  // makes a new one.
  explicit CLightSceneNode(const video::SLightPtr& light = nullptr, ISceneNode* parent = nullptr, int id = -1);

  void render(void* context) override;
  bool onRegisterSceneNode(void* context) override;
  // Point and spot lights: the cube of half extent radius² / 2 (culling
  // "box"), or an empty box without culling for an unbounded radius;
  // directional lights: the point at the origin without culling. Computed
  // when the light, its type or its radius is set through the node, and
  // when attributes are read.
  const core::aabbox3df& getBoundingBox() const override;
  u32 getType() const override { return ESNT_LIGHT; }
  // A node with a copy of the light record, the cached box and the base
  // node's members.
  ISceneNodePtr clone() override;
  // The node's attributes, then a group "Light" with the light record's.
  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

  const video::SLightPtr& getLight() const { return mLight; }
  void setLight(const video::SLightPtr& light);
  // Write the light record's type or radius and recompute the box and the
  // culling from it. A record changed directly keeps the node's old box.
  void setLightType(u16 type);
  void setLightRadius(f32 radius);

 private:
  // The box from the light record, and the culling with it when asked.
  void updateBox(bool culling = true);

  video::SLightPtr mLight;
  core::aabbox3df mBox;
};

}  // namespace orvane::scene
