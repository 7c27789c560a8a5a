// A running particle effect as the rest of the editor handles it: shown,
// paused, restarted and moved as one, whatever it is made of.
#pragma once

#include <cstdint>

#include "orvane/scene/ISceneNode.h"

class IEffectInterface {
 public:
  virtual ~IEffectInterface() = default;
  // Recomputes the world transformations of the effect's nodes; the
  // argument is not read.
  virtual void UpdateTransformation(uint32_t unused) { (void)unused; }
  virtual void SetVisible(bool visible) = 0;
  // True while at least one of its nodes is truly visible.
  virtual bool IsVisible() const = 0;
  // True while at least one particle lives.
  virtual bool HasParticles() const = 0;
  virtual void SetPaused(bool paused) = 0;
  // Starts the effect's cycle over, emptying it of particles when asked.
  virtual void Restart(bool clearParticles) = 0;
  // The node the effect's nodes hang under; an empty pointer detaches them.
  virtual void SetParent(const orvane::scene::ISceneNodePtr& parent) = 0;
  // True once the effect has ended by itself.
  virtual bool IsFinished() const = 0;
  // True when the effect ends by itself.
  virtual bool IsFinite() const = 0;
  // False stops the emission; live particles play out.
  virtual void SetEmitting(bool emitting) = 0;
};
