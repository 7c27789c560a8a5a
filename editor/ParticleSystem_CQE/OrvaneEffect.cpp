// Effects of engine particle systems, loaded from binary COLLADA archives.
#include "ParticleSystem_CQE/OrvaneEffect.h"

#include "LogManager/LogManager.h"
#include "Memory/Memory.h"
#include "ParticleSystem_CQE/OrphanParticleSystemsManager.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSceneNodeAnimatorBase.h"
#include "orvane/collada/particlesystem/CParticleSystemSceneNode.h"

namespace {

// Load flags of the archive and of its scene.
constexpr orvane::u32 kEffectLoadFlags = 64;

}  // namespace

// Loads an archive's scene once and drives all its particle systems as one effect. Create is the
// only way in: it lets LoadScene fill m_root and takes a null root as failure, so an effect it
// returns has a scene. The remaining methods act on that root or on the particle-system nodes
// collected below it at each call. Orphan registration goes through the program's shared list.
COrvaneEffect* COrvaneEffect::Create(const char* fileName, orvane::video::IVideoDriver* driver,
                                     orvane::collada::CColladaFactory* factory) {
  COrvaneEffect* effect = EDITOR_NEW COrvaneEffect();
  if (effect == nullptr) return nullptr;
  effect->LoadScene(fileName, driver, factory);
  if (effect->m_root) return effect;
  delete effect;
  EditorLogError(wxString::Format("Error loading file: %s", wxString::FromUTF8(fileName != nullptr ? fileName : "")));
  return nullptr;
}

void COrvaneEffect::LoadScene(const char* fileName, orvane::video::IVideoDriver* driver,
                              orvane::collada::CColladaFactory* factory) {
  orvane::collada::CResFileManager* files = orvane::collada::CResFileManager::getInst();
  // Each early return leaves m_root null, which is how Create learns of the failure.
  if (files == nullptr || fileName == nullptr || factory == nullptr) return;
  const orvane::collada::CResFilePtr file = files->load(fileName, kEffectLoadFlags);
  if (!file) return;
  orvane::collada::CColladaDatabase database(file, factory);
  // The database is local and ends with this method; m_root is the reference that keeps the
  // constructed scene.
  m_root = database.constructScene(driver, kEffectLoadFlags);
}

// Unregistering has to happen in this destructor: the virtual root and orphan-list getters still
// resolve to this class here, while in the base destructor they would be pure virtual and m_root
// would be gone.
COrvaneEffect::~COrvaneEffect() {
  // The orphan list keeps plain pointers: they go before the nodes can.
  if (m_root) UnregisterOrphans();
}

void COrvaneEffect::SetVisible(bool visible) {
  (void)visible;
  if (m_root) m_root->setVisible(true);
}

bool COrvaneEffect::IsVisible() const { return m_root && m_root->isTrulyVisible(); }

void COrvaneEffect::Restart(bool clearParticles) {
  (void)clearParticles;
  for (orvane::collada::ps::CParticleSystemSceneNode* node : ParticleSystemNodes()) {
    if (orvane::collada::ps::CColladaParticleSystem* system = node->getParticleSystem()) system->reset();
    for (const orvane::scene::ISceneNodeAnimatorPtr& animator : node->getAnimators()) {
      const auto* timed = dynamic_cast<const orvane::collada::CSceneNodeAnimatorBase*>(animator.get());
      // Animators of another class, or without a timeline controller, are left as they are.
      if (timed != nullptr && timed->getTimelineController()) timed->getTimelineController()->setTime(0.0f);
    }
  }
}

// m_root holds its own reference throughout, so the scene outlives leaving its parent and can be
// hung under another node later.
void COrvaneEffect::SetParent(const orvane::scene::ISceneNodePtr& parent) {
  if (!m_root) return;
  if (parent)
    parent->addChild(m_root.get());
  else
    m_root->remove();
}

void COrvaneEffect::SetEmitting(bool emitting) {
  (void)emitting;
  for (orvane::collada::ps::CParticleSystemSceneNode* node : ParticleSystemNodes())
    if (orvane::collada::ps::CColladaParticleSystem* system = node->getParticleSystem()) system->active = 1;
}

COrphanParticleSystemsManager* COrvaneEffect::GetOrphanManager() { return &g_OrphanParticleSystems; }
