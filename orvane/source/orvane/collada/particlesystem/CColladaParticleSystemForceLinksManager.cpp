// The force links registry.
#include "orvane/collada/particlesystem/CColladaParticleSystemForceLinksManager.h"

#include <algorithm>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "tbx/core/assert.h"
#include "tbx/core/synchronization.h"

namespace orvane::collada::ps {

namespace {

// The registry owns none of these pointers. A node's links must be removed before the node is
// destroyed, since removeLink still calls the emitter. The added force is what attachToEmitter
// returned, kept so that removeLink can take that same one out again; it may be null.
struct SLink {
  IParticleForceNode* force;
  IParticleEmitterNode* emitter;
  IParticleForce* added;
};

struct SRegistry {
  tbx::Mutex mutex;
  std::vector<SLink> links;
};

SRegistry& registry() {
  // Built on first use, which the language makes thread-safe.
  static SRegistry instance;
  return instance;
}

// The lock order is the links mutex, then a particle system's own lock
// (taken by addForce and removeForce).
struct SHold {
  SHold() { registry().mutex.Lock(); }
  ~SHold() { registry().mutex.Unlock(); }
  SHold(const SHold&) = delete;
  SHold& operator=(const SHold&) = delete;
};

// The caller must hold the lock, and go on holding it while using the iterator. Adding or erasing
// a link can invalidate it.
std::vector<SLink>::iterator findLink(IParticleForceNode* force, IParticleEmitterNode* emitter) {
  std::vector<SLink>& links = registry().links;
  return std::find_if(links.begin(), links.end(),
                      [&](const SLink& link) { return link.force == force && link.emitter == emitter; });
}

}  // namespace

// A pair can be linked once; a second call returns false and attaches nothing. The result is true
// even when attachToEmitter returned null, as the link is recorded either way.
bool CColladaParticleSystemForceLinksManager::addLink(IParticleForceNode* force, IParticleEmitterNode* emitter) {
  SHold hold;
  TBX_ASSERT(force && emitter);
  if (!force || !emitter) return false;
  if (findLink(force, emitter) != registry().links.end()) return false;
  // Attaching under the lock keeps another thread from linking the same pair between the lookup
  // and the push_back.
  IParticleForce* added = force->attachToEmitter(emitter);
  registry().links.push_back(SLink{force, emitter, added});
  return true;
}

bool CColladaParticleSystemForceLinksManager::removeLink(IParticleForceNode* force, IParticleEmitterNode* emitter) {
  SHold hold;
  TBX_ASSERT(force && emitter);
  if (!force || !emitter) return false;
  const auto link = findLink(force, emitter);
  if (link == registry().links.end()) return false;
  // Copied out first, because the erase invalidates the iterator.
  IParticleForce* added = link->added;
  registry().links.erase(link);
  // Without a particle system or an added force there is nothing to detach, but the link is gone
  // and the result is still true.
  CColladaParticleSystem* system = emitter->getParticleSystem();
  if (system && added) system->removeForce(added);
  return true;
}

s32 CColladaParticleSystemForceLinksManager::removeForceLinks(IParticleForceNode* force) {
  SHold hold;
  TBX_ASSERT(force);
  if (!force) return 0;
  const size_t before = registry().links.size();
  // The emitters are copied to a list first, since removeLink erases from the vector that a direct
  // loop would be walking.
  std::vector<IParticleEmitterNode*> emitters;
  getLinkedEmitters(force, emitters);
  // removeLink takes the mutex that this thread already holds, so the mutex has to allow recursive
  // locking.
  for (IParticleEmitterNode* emitter : emitters) removeLink(force, emitter);
  // Counts links actually removed: 5 before and 3 after gives 2.
  return static_cast<s32>(before - registry().links.size());
}

s32 CColladaParticleSystemForceLinksManager::removeEmitterLinks(IParticleEmitterNode* emitter) {
  SHold hold;
  TBX_ASSERT(emitter);
  if (!emitter) return 0;
  const size_t before = registry().links.size();
  // A separate list for the same reason as in removeForceLinks, and the same nested locking.
  std::vector<IParticleForceNode*> forces;
  getLinkedForces(emitter, forces);
  for (IParticleForceNode* force : forces) removeLink(force, emitter);
  return static_cast<s32>(before - registry().links.size());
}

bool CColladaParticleSystemForceLinksManager::hasLink(IParticleForceNode* force, IParticleEmitterNode* emitter) {
  SHold hold;
  TBX_ASSERT(force && emitter);
  if (!force || !emitter) return false;
  return findLink(force, emitter) != registry().links.end();
}

void CColladaParticleSystemForceLinksManager::getLinkedForces(IParticleEmitterNode* emitter,
                                                              std::vector<IParticleForceNode*>& out) {
  SHold hold;
  // Cleared ahead of the null check, so a null emitter gives an empty list and not the caller's
  // old entries.
  out.clear();
  TBX_ASSERT(emitter);
  if (!emitter) return;
  for (const SLink& link : registry().links)
    if (link.emitter == emitter && link.force) out.push_back(link.force);
}

void CColladaParticleSystemForceLinksManager::getLinkedEmitters(IParticleForceNode* force,
                                                                std::vector<IParticleEmitterNode*>& out) {
  SHold hold;
  out.clear();
  // A null force matches nothing, because addLink refuses null. The list is a snapshot: once the
  // lock is released, other threads may change the links.
  for (const SLink& link : registry().links)
    if (link.force == force && link.emitter) out.push_back(link.emitter);
}

}  // namespace orvane::collada::ps
