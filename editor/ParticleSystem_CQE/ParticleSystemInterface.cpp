// The operations shared by everything that owns a scene of engine particle
// systems.
#include "ParticleSystem_CQE/ParticleSystemInterface.h"

#include "ParticleSystem_CQE/OrphanParticleSystemsManager.h"
#include "orvane/collada/particlesystem/CParticleSystemSceneNode.h"

// Offers operations on a scene known only by the root its implementer returns. Each one collects
// the particle-system nodes anew through this method, so changes to the scene need no bookkeeping.
// A null root gives an empty list, which turns the operations into no-ops. The pointers returned
// are plain and hold only as long as the scene keeps the nodes.
std::vector<orvane::collada::ps::CParticleSystemSceneNode*> IParticleSystemInterface::ParticleSystemNodes() const {
  std::vector<orvane::collada::ps::CParticleSystemSceneNode*> nodes;
  auto* root = const_cast<orvane::scene::ISceneNode*>(GetRootNodeConst());
  if (root == nullptr) return nodes;
  std::vector<orvane::scene::ISceneNodePtr> found;
  root->collectNodesOfType(orvane::collada::ps::CParticleSystemSceneNode::kType, found);
  for (const orvane::scene::ISceneNodePtr& node : found)
    if (auto* systemNode = dynamic_cast<orvane::collada::ps::CParticleSystemSceneNode*>(node.get()))
      nodes.push_back(systemNode);
  return nodes;
}

bool IParticleSystemInterface::HasAliveParticles() const {
  for (orvane::collada::ps::CParticleSystemSceneNode* node : ParticleSystemNodes()) {
    const orvane::collada::ps::CColladaParticleSystem* system = node->getParticleSystem();
    if (system != nullptr && !system->particles.empty()) return true;
  }
  return false;
}

bool IParticleSystemInterface::HasParticleSystems() const { return !ParticleSystemNodes().empty(); }

bool IParticleSystemInterface::Prewarm() {
  // The whole time is passed in a single call per node, not in frame-sized steps.
  for (orvane::collada::ps::CParticleSystemSceneNode* node : ParticleSystemNodes()) node->onAnimate(60000.0f);
  return false;
}

bool IParticleSystemInterface::UpdateTransformations() {
  const std::vector<orvane::collada::ps::CParticleSystemSceneNode*> nodes = ParticleSystemNodes();
  if (nodes.empty()) return false;
  // Must come before the updates, so that the systems run with the current placement of their
  // nodes. The updates pass 0, so no time goes by.
  GetRootNode()->refreshAbsoluteTransformation(true, true);
  for (orvane::collada::ps::CParticleSystemSceneNode* node : nodes)
    if (orvane::collada::ps::CColladaParticleSystem* system = node->getParticleSystem()) system->update(0.0f);
  return false;
}

bool IParticleSystemInterface::RegisterOrphans() {
  for (orvane::collada::ps::CParticleSystemSceneNode* node : ParticleSystemNodes()) GetOrphanManager()->Add(node);
  return false;
}

bool IParticleSystemInterface::UnregisterOrphans() {
  // Finds only nodes still below the root, so a node has to be unregistered before it is moved out
  // of the scene.
  for (orvane::collada::ps::CParticleSystemSceneNode* node : ParticleSystemNodes()) GetOrphanManager()->Remove(node);
  return false;
}
