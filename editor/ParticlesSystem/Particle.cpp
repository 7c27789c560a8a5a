// A particle's life: its start, its type switch and its update step.
#include "ParticlesSystem/Particle.h"

#include <cmath>
#include <cstdint>

#include "ParticlesSystem/Animation/CPSAnim_CSInfluences.h"
#include "ParticlesSystem/Animation/CPSAnim_Color.h"
#include "ParticlesSystem/Animation/CPSAnim_Dir.h"
#include "ParticlesSystem/Animation/CPSAnim_Size.h"
#include "ParticlesSystem/EmitterView.h"
#include "ParticlesSystem/ForceField.h"

namespace cindel {

void SParticle::init(IEmitterView* owner) {
  emitter = owner;
  alive = true;
  age = 0.0f;
  localWeight = 0.0f;
  if (meshNode) meshNode->setVisible(false);
}

void SParticle::setType(int newType) {
  if (newType != type && type == EPT_MESH && meshNode && emitter) {
    if (orvane::scene::ISceneNode* node = emitter->getEmitterNode()) node->removeChild(meshNode.get());
  }
  type = newType;
}

void SParticle::update(float dt) {
  age += dt;
  if (age < 0.0f) {
    alive = false;
    return;
  }
  const float t = age / lifeTime;
  lastPosition = position;
  orvane::scene::ISceneNode* node = nullptr;
  if (emitter) {
    node = emitter->getEmitterNode();
    if (const CPSAnim_Color* colors = emitter->getColorAnimation()) {
      const orvane::video::SColorf start(static_cast<float>(startColor.getRed()), static_cast<float>(startColor.getGreen()),
                                         static_cast<float>(startColor.getBlue()),
                                         static_cast<float>(startColor.getAlpha()));
      orvane::video::SColorf result;
      colors->evaluate(t, result, start);
      color = orvane::video::SColor(ColorChannelByte(result.a), ColorChannelByte(result.r), ColorChannelByte(result.g),
                                    ColorChannelByte(result.b));
    }
    if (const CPSAnim_Size* sizes = emitter->getSizeAnimation()) {
      orvane::core::vector2df size;
      sizes->evaluate(t, size, orvane::core::vector2df(startWidth, startHeight));
      width = size.X;
      height = size.Y;
    }
    if (const CPSAnim_Dir* directions = emitter->getDirectionAnimation()) directions->evaluate(t, velocity, startVelocity);
    if (const CPSAnim_CSInfluences* influences = emitter->getCSInfluences()) {
      influences->evaluate(t, &localWeight, nullptr, nullptr);
    }
    for (const IForceFieldPtr& field : emitter->getForceFields()) field->apply(dt, t, *this);
  }
  if (lifeTime < age) {
    alive = false;
  } else {
    // Without a parent the motion is not stretched.
    orvane::core::vector3df stretch(1.0f, 1.0f, 1.0f);
    if (node && node->getParent()) stretch = node->getParent()->getScale();
    position += velocity * dt * 1000.0f * stretch;
    if (emitter) emitter->addToBoundingBox(position);
  }
  if (type == EPT_MESH && meshNode) meshNode->setPosition(position);
}

}  // namespace cindel
