// The owner of every particle system: the systems' list (active ones at the
// front), the pool of particle records, the budget of reserved particles
// and the time override that replaces every system's frame time.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <vector>

#include "orvane/collada/particlesystem/SParticle.h"
#include "tbx/core/synchronization.h"

namespace orvane::collada::ps {

class CColladaParticleSystem;
struct SParticleRecordCache;

class CParticleSystemManager {
 public:
  // Reserved particles over all systems, above which idle systems give
  // their storage back.
  static constexpr u32 kBudget = 1500;

  static CParticleSystemManager& getInstance();

  CParticleSystemManager();
  ~CParticleSystemManager();
  CParticleSystemManager(const CParticleSystemManager&) = delete;
  CParticleSystemManager& operator=(const CParticleSystemManager&) = delete;

  // A new system at the front of the list; the first fills the parameter
  // offset table.
  CColladaParticleSystem* createParticleSystem();
  // Takes the system out of the list; the caller then destroys it.
  void removeParticleSystem(CColladaParticleSystem* system);

  // Batching on or off for every listed system that does not draw strips
  // (strips never batch); each one switched is reset.
  void setSystemsFlag(bool batching);

  f32 getTimeOverride() const { return mTimeOverride.load(std::memory_order_relaxed); }
  void setTimeOverride(f32 seconds) { mTimeOverride.store(seconds, std::memory_order_relaxed); }

  // A record with the initial values of a particle. Single records come from
  // a small cache of the calling thread, refilled from and returned to the
  // shared pool in batches under its lock, so that a record taken and given
  // back takes no lock in the steady state.
  SParticle* allocateParticle();
  void freeParticle(SParticle* particle);
  // The same for many records under one taking of the pool lock.
  void allocateParticles(SParticle** out, u32 count);
  void freeParticles(SParticle* const* particles, u32 count);

  void activate(CColladaParticleSystem* system);
  void deactivate(CColladaParticleSystem* system);

  // Storage for a system that has none: past the budget, idle systems'
  // storage is reclaimed first; the grant goes ahead whatever that freed.
  void grantStorage(CColladaParticleSystem* system, u32 capacity);
  u32 getParticleBudget() const { return mParticleBudget; }
  void setParticleBudget(u32 budget) { mParticleBudget = budget; }

  void reserveCapacity(CColladaParticleSystem* system, u32 count);
  // A system's dynamic buffer pool entry was erased: every listed system
  // holding a later entry moves it down by one.
  void onPoolEntryRemoved(s32 erased);
  void releaseCapacity(CColladaParticleSystem* system);
  // Releases the storage of idle systems from the back of the list until
  // `count` particles were given back; true when they were. The walk stops
  // at the first active system and skips one whose lock is held.
  bool reclaimCapacity(s64 count);

  u32 getReservedCount() const;
  u32 getSystemCount() const;
  // Records handed out and not yet given back.
  u32 getAllocatedCount() const;

 private:
  friend struct SParticleRecordCache;

  void growPool();
  // The calling thread's cache, null when it serves another manager.
  SParticleRecordCache* ownCache();
  void refill(SParticleRecordCache& cache);
  // Gives the cache's records back to the shared pool but `keep`.
  void spill(SParticleRecordCache& cache, u32 keep);

  // The dynamic buffer pool's lock: the pool's entries and the entry
  // indices the systems hold change together under it.
  tbx::Mutex& mListMutex;
  std::list<CColladaParticleSystem*> mSystems;
  u32 mReserved = 0;
  u32 mParticleBudget = kBudget;

  mutable tbx::SpinLock mPoolLock;
  std::vector<std::unique_ptr<SParticle[]>> mBlocks;
  // Free records are chained through their own first bytes.
  SParticle* mFree = nullptr;
  u32 mNextBlockSize = 32;
  // Records out of the shared pool, those in threads' caches included.
  u32 mAllocated = 0;
  // The threads' caches serving this manager (guarded by the caches'
  // registry lock, which is taken before `mPoolLock`).
  std::vector<SParticleRecordCache*> mCaches;

  std::atomic<f32> mTimeOverride{0.0f};
};

}  // namespace orvane::collada::ps
