// The list of particle-system nodes kept apart from their effects.
#include "ParticleSystem_CQE/OrphanParticleSystemsManager.h"

#include <algorithm>

#include "LogManager/LogManager.h"
#include "orvane/collada/particlesystem/CParticleSystemSceneNode.h"

// Keeps one program-wide, duplicate-free list of particle-system nodes, which effects fill and
// empty through their register and unregister operations.
COrphanParticleSystemsManager g_OrphanParticleSystems;

namespace {

// Null and nodes of another type both come back as null, so callers need a single test.
orvane::collada::ps::CParticleSystemSceneNode* ParticleSystemNode(orvane::scene::ISceneNode* node) {
  if (node == nullptr || node->getType() != orvane::collada::ps::CParticleSystemSceneNode::kType) return nullptr;
  return dynamic_cast<orvane::collada::ps::CParticleSystemSceneNode*>(node);
}

}  // namespace

void COrphanParticleSystemsManager::Add(orvane::scene::ISceneNode* node) {
  orvane::collada::ps::CParticleSystemSceneNode* systemNode = ParticleSystemNode(node);
  if (systemNode == nullptr) return;
  const orvane::collada::ps::CColladaParticleSystem* system = systemNode->getParticleSystem();
  // Judged only at this moment: a listed node stays listed after its last particle dies.
  if (system == nullptr || system->particles.empty()) return;
  if (std::find(m_nodes.begin(), m_nodes.end(), node) != m_nodes.end()) {
    EditorLogWarning(wxString::Format("Orphan particle systems: \"%s\" is listed already",
                                      wxString::FromUTF8(systemNode->getName())));
    return;
  }
  m_nodes.push_back(node);
}

// Asks for no live particles, so a node that has run empty can still be taken out. The node's type
// is read, so it must still exist.
void COrphanParticleSystemsManager::Remove(orvane::scene::ISceneNode* node) {
  if (ParticleSystemNode(node) == nullptr) return;
  const auto found = std::find(m_nodes.begin(), m_nodes.end(), node);
  if (found != m_nodes.end()) m_nodes.erase(found);
}
