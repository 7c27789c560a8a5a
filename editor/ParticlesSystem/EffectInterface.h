// A running particle effect as the level's effect parts drive it: where its
// nodes hang, whether it shows and emits, and whether it still lives.
#pragma once

#include "orvane/scene/ISceneNode.h"

class IEffectInterface {
 public:
  virtual ~IEffectInterface() = default;
  virtual void SetVisible(bool visible) = 0;
  // True while particles are alive or the effect plays.
  virtual bool IsAlive() const = 0;
  virtual void Start(bool reset) = 0;
  // The node that carries the effect's own nodes.
  virtual void SetParentNode(orvane::scene::ISceneNode* parent) = 0;
  // True once the effect has ended by itself.
  virtual bool IsFinished() const = 0;
  // False stops the emission; live particles play out.
  virtual void SetEmitting(bool emitting) = 0;
  // Particles take no scale from their parent: nothing to hand on.
  void SetScaleParticles(bool scale) { (void)scale; }
};
