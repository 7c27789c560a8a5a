// The program's one list of engine particle-system nodes kept apart from the
// effects they came from. The list holds plain pointers: a node is removed
// before it is destroyed.
#pragma once

#include <vector>

namespace orvane::scene {
class ISceneNode;
}

class COrphanParticleSystemsManager {
 public:
  COrphanParticleSystemsManager() = default;
  virtual ~COrphanParticleSystemsManager() = default;
  COrphanParticleSystemsManager(const COrphanParticleSystemsManager&) = delete;
  COrphanParticleSystemsManager& operator=(const COrphanParticleSystemsManager&) = delete;

  virtual void Clear() { m_nodes.clear(); }

  // Appends a particle-system node whose system holds a live particle; other
  // nodes are ignored, and so is a node already listed (with a log line).
  void Add(orvane::scene::ISceneNode* node);
  // Takes a listed particle-system node out; anything else is ignored.
  void Remove(orvane::scene::ISceneNode* node);

  const std::vector<orvane::scene::ISceneNode*>& GetNodes() const { return m_nodes; }

 private:
  std::vector<orvane::scene::ISceneNode*> m_nodes;
};

extern COrphanParticleSystemsManager g_OrphanParticleSystems;
