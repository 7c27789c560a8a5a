// A particle's life: its start, its type switch and its update step.
#include "ParticlesSystem/Particle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>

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

SParticleStepSources SParticleStepSources::Of(IEmitterView* emitter) {
  SParticleStepSources sources;
  if (!emitter) return sources;
  sources.node = emitter->getEmitterNode();
  sources.colors = emitter->getColorAnimation();
  sources.sizes = emitter->getSizeAnimation();
  sources.directions = emitter->getDirectionAnimation();
  if (sources.colors) {
    sources.sizesShareSegments = sources.sizes && sources.sizes->hasKeyTimesOf(*sources.colors);
    sources.directionsShareSegments = sources.directions && sources.directions->hasKeyTimesOf(*sources.colors);
  } else if (sources.sizes) {
    sources.directionsShareSegments = sources.directions && sources.directions->hasKeyTimesOf(*sources.sizes);
  }
  sources.influences = emitter->getCSInfluences();
  if (sources.influences && !sources.influences->positionWeightVaries()) {
    sources.influences->evaluate(0.0f, &sources.fixedLocalWeight, nullptr, nullptr);
    sources.hasFixedLocalWeight = true;
    sources.influences = nullptr;
  }
  const std::vector<IForceFieldPtr>& fields = emitter->getForceFields();
  sources.fields = fields.data();
  sources.fieldCount = fields.size();
  for (size_t f = 0; f < std::min(fields.size(), kKnownFieldKinds); ++f) {
    const IForceField& field = *fields[f];
    if (typeid(field) == typeid(CFFGravity)) sources.fieldKinds[f] = EFF_GRAVITY;
    if (typeid(field) == typeid(CFFSpin)) sources.fieldKinds[f] = EFF_SPIN;
  }
  // Without a parent the motion is not stretched.
  if (sources.node && sources.node->getParent()) sources.stretch = sources.node->getParent()->getScale();
  sources.bounds = emitter;
  return sources;
}

void SParticle::update(float dt) { update(dt, SParticleStepSources::Of(emitter)); }

void SParticle::update(float dt, const SParticleStepSources& sources) {
  age += dt;
  if (age < 0.0f) {
    alive = false;
    return;
  }
  const float t = age / lifeTime;
  lastPosition = position;
  // The segment of the colour track, or without one of the size track, for
  // the tracks that share its key times.
  int32_t leadSegment = -1;
  if (const CPSAnim_Color* colors = sources.colors) {
    const orvane::video::SColorf start(static_cast<float>(startColor.getRed()), static_cast<float>(startColor.getGreen()),
                                       static_cast<float>(startColor.getBlue()), static_cast<float>(startColor.getAlpha()));
    orvane::video::SColorf result;
    leadSegment = colors->segmentAt(t);
    colors->evaluateInSegment(leadSegment, t, result, start);
    color = orvane::video::SColor(ColorChannelByte(result.a), ColorChannelByte(result.r), ColorChannelByte(result.g),
                                  ColorChannelByte(result.b));
  }
  if (const CPSAnim_Size* sizes = sources.sizes) {
    orvane::core::vector2df size;
    const int32_t segment = sources.sizesShareSegments ? leadSegment : sizes->segmentAt(t);
    if (!sources.colors) leadSegment = segment;
    sizes->evaluateInSegment(segment, t, size, orvane::core::vector2df(startWidth, startHeight));
    width = size.X;
    height = size.Y;
  }
  if (const CPSAnim_Dir* directions = sources.directions) {
    const int32_t segment = sources.directionsShareSegments ? leadSegment : directions->segmentAt(t);
    directions->evaluateInSegment(segment, t, velocity, startVelocity);
  }
  if (const CPSAnim_CSInfluences* influences = sources.influences) {
    influences->evaluate(t, &localWeight, nullptr, nullptr);
  } else if (sources.hasFixedLocalWeight) {
    localWeight = sources.fixedLocalWeight;
  }
  for (size_t f = 0; f < sources.fieldCount; ++f) {
    IForceField& field = *sources.fields[f];
    const uint8_t kind = f < SParticleStepSources::kKnownFieldKinds ? sources.fieldKinds[f] : 0;
    if (kind == EFF_GRAVITY) {
      static_cast<CFFGravity&>(field).CFFGravity::apply(dt, t, *this);
    } else if (kind == EFF_SPIN) {
      static_cast<CFFSpin&>(field).CFFSpin::apply(dt, t, *this);
    } else {
      field.apply(dt, t, *this);
    }
  }
  if (lifeTime < age) {
    alive = false;
  } else {
    position += velocity * dt * 1000.0f * sources.stretch;
    if (sources.bounds) sources.bounds->addToBoundingBox(position);
  }
  if (type == EPT_MESH && meshNode) meshNode->setPosition(position);
}

}  // namespace cindel
