// Operations over the engine particle systems of a scene: the particle-system
// nodes below a root, their life, their first steps and their registration
// with the orphan list.
#pragma once

#include <vector>

#include "orvane/scene/ISceneNode.h"

class COrphanParticleSystemsManager;
namespace orvane::collada::ps {
class CParticleSystemSceneNode;
}

class IParticleSystemInterface {
 public:
  virtual ~IParticleSystemInterface() = default;

  // True as soon as one particle system holds a live particle.
  virtual bool HasAliveParticles() const;
  virtual bool HasParticleSystems() const;
  // Animates every particle-system node once by 60 s. Always false.
  virtual bool Prewarm();
  // The root's whole subtree recomputes its transformation, then every
  // particle system runs one update. Always false.
  virtual bool UpdateTransformations();
  // Every particle-system node added to, or removed from, the orphan list.
  // Always false.
  virtual bool RegisterOrphans();
  virtual bool UnregisterOrphans();
  virtual COrphanParticleSystemsManager* GetOrphanManager() = 0;
  virtual orvane::scene::ISceneNode* GetRootNode() = 0;
  virtual const orvane::scene::ISceneNode* GetRootNodeConst() const = 0;

 protected:
  // The particle-system nodes below the root, in the scene's order.
  std::vector<orvane::collada::ps::CParticleSystemSceneNode*> ParticleSystemNodes() const;
};
