// The light scene node: its registration, its hand-over to the driver, its
// box from the light's type and radius, and its attributes.
#include "orvane/scene/CLightSceneNode.h"

#include <cfloat>

#include "orvane/io/CAttributes.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/INodeRegisterer.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::scene {

// A null light is replaced by a new one, so the node starts with a light. setLight can still store
// null later, which is why the other methods test mLight.
CLightSceneNode::CLightSceneNode(const video::SLightPtr& light, ISceneNode* parent, int id)
    : ISceneNode(id), mLight(light ? light : video::SLightPtr(new video::SLight())) {
  if (parent != nullptr) parent->addChild(this);
  // A new node keeps the base node's culling until its light is set.
  updateBox(false);
}

// With a null light updateBox returns early, so the box and the culling mode of the previous light
// stay.
void CLightSceneNode::setLight(const video::SLightPtr& light) {
  mLight = light;
  updateBox();
}

void CLightSceneNode::setLightType(u16 type) {
  if (!mLight) return;
  mLight->Type = type;
  updateBox();
}

void CLightSceneNode::setLightRadius(f32 radius) {
  if (!mLight) return;
  mLight->Radius = radius;
  updateBox();
}

// Queues the node itself in the light pass, with no material and id 0, since render ignores its
// argument. The light reaches the driver only when that entry is rendered.
bool CLightSceneNode::onRegisterSceneNode(void* context) {
  if (m_sceneManager != nullptr) {
    video::CMaterialPtr none;
    m_sceneManager->drawNodeBuffer(this, context, none, 0, ESNRP_LIGHT, nullptr, NO_LAYER_OVERRIDE);
  }
  return true;
}

void CLightSceneNode::render(void*) {
  video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  if (driver != nullptr && mLight) driver->addDynamicLight(mLight);
}

// Directional lights and lights with a radius of exactly FLT_MAX get mode 0, the others mode 1.
// The box is written in each case; the mode is applied only when culling is true.
void CLightSceneNode::updateBox(bool culling) {
  if (!mLight) return;
  u32 mode = 0;
  if (mLight->Type == video::ELT_DIRECTIONAL) {
    mBox = core::aabbox3df(core::vector3df(0.0f, 0.0f, 0.0f));
  } else if (mLight->Radius == FLT_MAX) {
    mBox.reset();
  } else {
    const f32 half = mLight->Radius * mLight->Radius / 2.0f;
    mBox = core::aabbox3df(-half, -half, -half, half, half, half);
    mode = 1;
  }
  if (culling) setAutomaticCulling(mode);
}

const core::aabbox3df& CLightSceneNode::getBoundingBox() const { return mBox; }

// The light is cloned too, so the copy gets its own light object. If this node has none, the
// constructor gives the copy a new one. The copy is made without a parent.
ISceneNodePtr CLightSceneNode::clone() {
  boost::intrusive_ptr<CLightSceneNode> copy(new CLightSceneNode(mLight ? mLight->clone() : nullptr, nullptr, getID()));
  copy->cloneMembers(*this);
  return copy;
}

void CLightSceneNode::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  ISceneNode::serializeAttributes(out, options);
  if (out == nullptr || !mLight) return;
  out->beginGroup("Light");
  mLight->serializeAttributes(out);
  out->endGroup();
}

// The group name must match the one serializeAttributes writes. The box and culling mode are
// derived from the light, so they are worked out again once its attributes have been read.
void CLightSceneNode::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  ISceneNode::deserializeAttributes(in, options);
  if (in == nullptr || !mLight) return;
  in->beginGroup("Light");
  mLight->deserializeAttributes(in);
  in->endGroup();
  updateBox();
}

}  // namespace orvane::scene
