// The registry of links between force scene nodes and particle emitter
// scene nodes: linking makes the force node add a force to the emitter's
// particle system, unlinking removes that force again.
#pragma once

#include <vector>

#include "orvane/core/orvaneTypes.h"

namespace orvane::collada::ps {

class CColladaParticleSystem;
class IParticleForce;
class IParticleEmitterNode;

// What the registry needs of a force scene node.
class IParticleForceNode {
 public:
  // Makes a force from the node's settings and adds it to the emitter's
  // particle system; answers that force (null when none was added).
  virtual IParticleForce* attachToEmitter(IParticleEmitterNode* emitter) = 0;

 protected:
  ~IParticleForceNode() = default;
};

// What the registry needs of a particle emitter scene node.
class IParticleEmitterNode {
 public:
  virtual CColladaParticleSystem* getParticleSystem() = 0;

 protected:
  ~IParticleEmitterNode() = default;
};

// One list for the whole process, guarded by one re-entrant mutex. A link
// keeps the force it added, so removing the link removes exactly that force
// whatever order the forces were sorted into.
class CColladaParticleSystemForceLinksManager {
 public:
  static bool addLink(IParticleForceNode* force, IParticleEmitterNode* emitter);
  static bool removeLink(IParticleForceNode* force, IParticleEmitterNode* emitter);
  static s32 removeForceLinks(IParticleForceNode* force);
  static s32 removeEmitterLinks(IParticleEmitterNode* emitter);
  static bool hasLink(IParticleForceNode* force, IParticleEmitterNode* emitter);
  static void getLinkedForces(IParticleEmitterNode* emitter, std::vector<IParticleForceNode*>& out);
  static void getLinkedEmitters(IParticleForceNode* force, std::vector<IParticleEmitterNode*>& out);
};

}  // namespace orvane::collada::ps
