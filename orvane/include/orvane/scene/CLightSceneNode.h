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
  // directional lights: the point at the origin without culling.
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
  void setLight(const video::SLightPtr& light) { mLight = light; }

 private:
  void updateBox() const;

  video::SLightPtr mLight;
  // The type and radius the box was computed for; 0xFFFF before the first.
  mutable u16 mBoxType = 0xFFFF;
  mutable f32 mBoxRadius = 0.0f;
  mutable core::aabbox3df mBox;
};

}  // namespace orvane::scene
