// The owner of every particle system: the systems' list (active ones at the
// front), the pool of particle records, the budget of reserved particles
// and the time override that replaces every system's frame time.
#pragma once

#include <atomic>
#include <cstring>
#include <list>
#include <memory>
#include <vector>

#include "orvane/collada/particlesystem/SParticle.h"
#include "tbx/core/synchronization.h"

namespace orvane::collada::ps {

class CColladaParticleSystem;
class CParticleSystemManager;

namespace particle_record_detail {

// A thread's free records for one manager, chained through their own first
// bytes: taken and given back by its thread alone, without a lock. An empty
// cache takes kBatch records from the pool under its lock; one holding
// twice that gives half back. The count is written by its thread only and
// read by `getAllocatedCount`, which subtracts what the caches hold. Plain
// data, so that a record taken or given back reaches it without a guard or
// a call; a registration of the manager's gives its records back when the
// thread ends.
struct SCache {
  static constexpr u32 kBatch = 32;

  std::atomic<CParticleSystemManager*> owner{nullptr};
  SParticle* head = nullptr;
  std::atomic<u32> count{0};
};
// The engine is linked into programs, not loaded later, so the thread's
// slot is reached without a lookup call.
extern constinit thread_local SCache tCache __attribute__((tls_model("initial-exec")));

inline SParticle* nextFree(const SParticle* record) {
  SParticle* next;
  std::memcpy(&next, record, sizeof(next));
  return next;
}
inline void chainFree(SParticle* record, SParticle* next) {
  std::memcpy(static_cast<void*>(record), &next, sizeof(next));
}

// A record handed out gets the initial values, word by word, except in the
// words that its birth always writes (age and lifetime, spin rate and angle,
// base angle and spin speed, random speed, camera distance: words 25, 26,
// 33, 34, 38, 39, 43 and 47), which keep what the record held. Words 0 to 24
// are one constant image, the rest runs of zeros.
inline void initialiseRecord(SParticle* record) {
  constexpr u32 kOne = 0x3F800000u;  // 1.0f
  static constexpr u32 kHead[25] = {0, 0, 0, 0, 0, 0, 0, 0, 0,  kOne, 0xFFFFFFFFu /* opaque white */, kOne, 0,
                                    0, 0, kOne, 0, 0, 0, kOne, kOne, 0, 0, 0, 0};
  auto* to = reinterpret_cast<u8*>(record);
  std::memcpy(to, kHead, sizeof kHead);
  std::memset(to + 4 * 27, 0, 4 * 6);
  std::memset(to + 4 * 35, 0, 4 * 3);
  std::memset(to + 4 * 40, 0, 4 * 3);
  std::memset(to + 4 * 44, 0, 4 * 3);
}

}  // namespace particle_record_detail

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
  SParticle* allocateParticle() {
    particle_record_detail::SCache& own = particle_record_detail::tCache;
    SParticle* particle = own.head;
    if (own.owner.load(std::memory_order_relaxed) != this || !particle) [[unlikely]]
      return allocateParticleSlowly();
    own.head = particle_record_detail::nextFree(particle);
    own.count.store(own.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    particle_record_detail::initialiseRecord(particle);
    return particle;
  }
  void freeParticle(SParticle* particle) {
    particle_record_detail::SCache& own = particle_record_detail::tCache;
    const u32 count = own.count.load(std::memory_order_relaxed) + 1;
    if (own.owner.load(std::memory_order_relaxed) != this || !particle ||
        count >= 2 * particle_record_detail::SCache::kBatch) [[unlikely]] {
      freeParticleSlowly(particle);
      return;
    }
    particle_record_detail::chainFree(particle, own.head);
    own.head = particle;
    own.count.store(count, std::memory_order_relaxed);
  }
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
  friend struct SCacheRegistration;

  void growPool();
  // The calling thread's cache, null when it serves another manager.
  particle_record_detail::SCache* ownCache();
  void refill(particle_record_detail::SCache& cache);
  // Gives the cache's records back to the shared pool but `keep`.
  void spill(particle_record_detail::SCache& cache, u32 keep);
  // The cache is another manager's, empty or (freeing) full.
  SParticle* allocateParticleSlowly();
  void freeParticleSlowly(SParticle* particle);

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
  std::vector<particle_record_detail::SCache*> mCaches;

  std::atomic<f32> mTimeOverride{0.0f};
};

}  // namespace orvane::collada::ps
