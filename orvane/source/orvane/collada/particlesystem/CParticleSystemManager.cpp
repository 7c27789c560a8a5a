// The particle system manager: list, pool, budget and time override.
#include "orvane/collada/particlesystem/CParticleSystemManager.h"

#include "orvane/collada/particlesystem/emitterShapes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/scene/CDynamicBufferPool.h"

namespace orvane::collada::ps {

namespace {

// tbx locks under the standard lock guards.
template <typename Lock>
struct SGuard {
  explicit SGuard(Lock& lock) : mLock(lock) { mLock.Lock(); }
  ~SGuard() { mLock.Unlock(); }
  SGuard(const SGuard&) = delete;
  SGuard& operator=(const SGuard&) = delete;
  Lock& mLock;
};

}  // namespace

CParticleSystemManager& CParticleSystemManager::getInstance() {
  static CParticleSystemManager manager;
  return manager;
}

// The list is guarded by the lock of the dynamic buffer pool. That lock has to be recursive,
// because reclaimCapacity calls releaseCapacity while holding it. Where the pool's spin lock is
// needed too, it is taken second.
CParticleSystemManager::CParticleSystemManager() : mListMutex(scene::CDynamicBufferPool::getInstance().getLock()) {
  buildSphereDirectionTable();
}

namespace particle_record_detail {
// With constinit there is no initialisation at run time, so access to the cache needs no first-use
// check. The clean-up at thread end is left to SCacheRegistration.
constinit thread_local SCache tCache;
}  // namespace particle_record_detail

using particle_record_detail::chainFree;
using particle_record_detail::initialiseRecord;
using particle_record_detail::nextFree;
using particle_record_detail::SCache;

// Made on a thread's first use of its cache: gives the cache's records back
// when the thread ends, to a manager that still exists.
struct SCacheRegistration {
  SCacheRegistration() = default;
  SCacheRegistration(const SCacheRegistration&) = delete;
  SCacheRegistration& operator=(const SCacheRegistration&) = delete;
  ~SCacheRegistration();
};

namespace {

// Guards every manager's list of caches and each cache's owner: a thread
// that ends gives its records back to a manager that still exists, and a
// manager that goes first lets go of the caches.
std::mutex& cacheRegistryLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// Clearing the owners makes a thread that ends later return early from ~SCacheRegistration,
// instead of chaining records into blocks that are gone.
CParticleSystemManager::~CParticleSystemManager() {
  std::lock_guard<std::mutex> registry(cacheRegistryLock());
  // The records the caches hold live in this manager's blocks.
  for (SCache* cache : mCaches) cache->owner.store(nullptr, std::memory_order_relaxed);
}

CColladaParticleSystem* CParticleSystemManager::createParticleSystem() {
  SGuard<tbx::Mutex> guard(mListMutex);
  auto* system = new CColladaParticleSystem();
  mSystems.push_front(system);
  // List iterators survive splices and the removal of other elements, so activate, deactivate and
  // removeParticleSystem reach the entry without a search.
  system->listPosition = mSystems.begin();
  system->listed = true;
  fillParameterTable(*system);
  return system;
}

// Takes the system off the list without deleting it; that is left to the caller. A null system or
// a second call does nothing.
void CParticleSystemManager::removeParticleSystem(CColladaParticleSystem* system) {
  if (!system) return;
  SGuard<tbx::Mutex> guard(mListMutex);
  if (!system->listed) return;
  // Off the list, the system would miss the renumbering when an entry
  // before its own goes, and later release another system's entry.
  system->releasePoolEntry();
  mSystems.erase(system->listPosition);
  system->listed = false;
}

// Systems of render kind 2 keep their setting. The others are reset after the change, even if the
// value was the same.
void CParticleSystemManager::setSystemsFlag(bool batching) {
  SGuard<tbx::Mutex> guard(mListMutex);
  for (CColladaParticleSystem* system : mSystems) {
    if (system->renderKind == 2) continue;
    system->batching = batching ? 1 : 0;
    system->reset();
  }
}

static_assert(sizeof(SParticle) == 48 * 4, "a particle record is 48 words");
static_assert(offsetof(SParticle, age) == 25 * 4 && offsetof(SParticle, spinRate) == 33 * 4 &&
                  offsetof(SParticle, baseAngle) == 38 * 4 && offsetof(SParticle, motionRandomSpeed) == 43 * 4 &&
                  offsetof(SParticle, cameraDistanceSq) == 47 * 4,
              "the words a birth writes");

// Adds one block to the free list. The caller holds mPoolLock, and mNextBlockSize must be above 0
// because callers use mFree straight afterwards. Blocks are separate allocations, so record
// pointers stay valid when mBlocks grows.
void CParticleSystemManager::growPool() {
  const u32 count = mNextBlockSize;
  mBlocks.push_back(std::make_unique<SParticle[]>(count));
  SParticle* block = mBlocks.back().get();
  // Chaining from the back leaves the first record at the head: a block of three is linked 2, 1, 0
  // and handed out as 0, 1, 2.
  for (u32 i = count; i-- > 0;) {
    chainFree(block + i, mFree);
    mFree = block + i;
  }
}

SCacheRegistration::~SCacheRegistration() {
  // Held until the owner is cleared, so that the manager can't be destroyed between the test of
  // the owner and the spill into its pool.
  std::lock_guard<std::mutex> registry(cacheRegistryLock());
  SCache& cache = particle_record_detail::tCache;
  CParticleSystemManager* manager = cache.owner.load(std::memory_order_relaxed);
  if (!manager) return;
  manager->spill(cache, 0);
  std::erase(manager->mCaches, &cache);
  cache.owner.store(nullptr, std::memory_order_relaxed);
}

// Returns this thread's cache if it belongs to this manager, or claims it if it has no owner. If
// another manager owns it the result is null, and callers go to the shared pool, so records of two
// managers never mix in one cache.
SCache* CParticleSystemManager::ownCache() {
  SCache& cache = particle_record_detail::tCache;
  CParticleSystemManager* owner = cache.owner.load(std::memory_order_relaxed);
  if (owner == this) return &cache;
  if (owner) return nullptr;
  // The thread's registration, made here at its first use, runs at its end.
  static thread_local SCacheRegistration registration;
  // The thread owns its cache, but mCaches is also read and changed by other threads, so claiming
  // needs the lock.
  std::lock_guard<std::mutex> registry(cacheRegistryLock());
  cache.head = nullptr;
  cache.count.store(0, std::memory_order_relaxed);
  cache.owner.store(this, std::memory_order_relaxed);
  mCaches.push_back(&cache);
  return &cache;
}

// Moves a batch from the pool to the cache under a single locking. mAllocated counts records that
// have left the pool, including those waiting in caches, which getAllocatedCount takes off again.
void CParticleSystemManager::refill(SCache& cache) {
  constexpr u32 kBatch = SCache::kBatch;
  {
    SGuard<tbx::SpinLock> pool(mPoolLock);
    for (u32 i = 0; i < kBatch; ++i) {
      // Tested for every record, because the free list can run out, or a block can be smaller than
      // what is left of the batch.
      if (!mFree) growPool();
      SParticle* record = mFree;
      mFree = nextFree(record);
      chainFree(record, cache.head);
      cache.head = record;
    }
    mAllocated += kBatch;
  }
  // Counted out of the pool first, so that the records in use never seem fewer than 0.
  cache.count.store(cache.count.load(std::memory_order_relaxed) + kBatch, std::memory_order_relaxed);
}

// Cuts the front of the cache's chain off in one piece and puts it before the pool's free list.
// With 5 cached and 2 to keep, 3 move: two steps reach the third record, and the fourth becomes
// the new head. The walk is done before the spin lock is taken.
void CParticleSystemManager::spill(SCache& cache, u32 keep) {
  const u32 count = cache.count.load(std::memory_order_relaxed);
  if (count <= keep) return;
  const u32 moved = count - keep;
  SParticle* first = cache.head;
  SParticle* last = first;
  for (u32 i = 1; i < moved; ++i) last = nextFree(last);
  cache.head = nextFree(last);
  // Lowered before mAllocated is, so a count taken in between sees the moved records as in use
  // rather than subtracting them twice.
  cache.count.store(keep, std::memory_order_relaxed);
  SGuard<tbx::SpinLock> pool(mPoolLock);
  chainFree(last, mFree);
  mFree = first;
  mAllocated -= moved;
}

SParticle* CParticleSystemManager::allocateParticleSlowly() {
  SParticle* particle = nullptr;
  SCache* cache = ownCache();
  if (!cache) {
    allocateParticles(&particle, 1);
    return particle;
  }
  if (!cache->head) refill(*cache);
  particle = cache->head;
  cache->head = nextFree(particle);
  cache->count.store(cache->count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
  // The link to the next free record is read before this call, since the record may be overwritten
  // here.
  initialiseRecord(particle);
  return particle;
}

void CParticleSystemManager::freeParticleSlowly(SParticle* particle) {
  if (!particle) return;
  SCache* cache = ownCache();
  if (!cache) {
    freeParticles(&particle, 1);
    return;
  }
  chainFree(particle, cache->head);
  cache->head = particle;
  const u32 count = cache->count.load(std::memory_order_relaxed) + 1;
  cache->count.store(count, std::memory_order_relaxed);
  // Spilling at two batches down to one leaves a reserve either way: another batch must be freed
  // before the next spill, or used up before the next refill, so a thread that alternates between
  // the two rarely needs the pool lock.
  if (count >= 2 * SCache::kBatch) spill(*cache, SCache::kBatch);
}

void CParticleSystemManager::allocateParticles(SParticle** out, u32 count) {
  mPoolLock.Lock();
  for (u32 i = 0; i < count; ++i) {
    if (!mFree) growPool();
    out[i] = mFree;
    mFree = nextFree(mFree);
  }
  mAllocated += count;
  mPoolLock.Unlock();
  // The records already belong to the caller, so they are initialised outside the lock.
  for (u32 i = 0; i < count; ++i) initialiseRecord(out[i]);
}

void CParticleSystemManager::freeParticles(SParticle* const* particles, u32 count) {
  if (count == 0) return;
  mPoolLock.Lock();
  for (u32 i = 0; i < count; ++i) {
    chainFree(particles[i], mFree);
    mFree = particles[i];
  }
  mAllocated -= count;
  mPoolLock.Unlock();
}

// Active systems go to the front and deactivated ones to the back, an order reclaimCapacity relies
// on. Systems off the list are ignored, since their listPosition is no longer valid.
void CParticleSystemManager::activate(CColladaParticleSystem* system) {
  SGuard<tbx::Mutex> guard(mListMutex);
  if (system->active || !system->listed) return;
  mSystems.splice(mSystems.begin(), mSystems, system->listPosition);
  system->active = 1;
}

void CParticleSystemManager::deactivate(CColladaParticleSystem* system) {
  SGuard<tbx::Mutex> guard(mListMutex);
  if (!system->active || !system->listed) return;
  mSystems.splice(mSystems.end(), mSystems, system->listPosition);
  system->active = 0;
}

// Makes room within the budget, then reserves. With 900 reserved, 300 wanted and a budget of 1000,
// it tries to reclaim 200. The reservation follows even if less was freed, so the budget is a
// target and not a hard limit.
void CParticleSystemManager::grantStorage(CColladaParticleSystem* system, u32 capacity) {
  const u64 wanted = static_cast<u64>(getReservedCount()) + capacity;
  if (wanted > mParticleBudget) reclaimCapacity(static_cast<s64>(wanted - mParticleBudget));
  reserveCapacity(system, capacity);
}

void CParticleSystemManager::reserveCapacity(CColladaParticleSystem* system, u32 count) {
  {
    SGuard<tbx::Mutex> guard(mListMutex);
    // A second grant replaces the first in the total.
    mReserved -= std::min(mReserved, system->grantedParticles);
    mReserved += count;
    system->grantedParticles = count;
    // growPool reads mNextBlockSize under the pool lock, so it is raised under that lock as well.
    SGuard<tbx::SpinLock> pool(mPoolLock);
    mNextBlockSize = std::max<u32>(mNextBlockSize, mReserved);
  }
  system->particles.reserve(count);
  system->reservedCapacity = count;
  system->setCapacity();
}

void CParticleSystemManager::onPoolEntryRemoved(s32 erased) {
  SGuard<tbx::Mutex> guard(mListMutex);
  for (CColladaParticleSystem* system : mSystems) system->onPoolEntryRemoved(erased);
}

void CParticleSystemManager::releaseCapacity(CColladaParticleSystem* system) {
  {
    SGuard<tbx::Mutex> guard(mListMutex);
    mReserved -= std::min(mReserved, system->grantedParticles);
    system->grantedParticles = 0;
  }
  // The records go back to the pool while the vector still lists them; after the swap their
  // pointers would be lost.
  freeParticles(system->particles.data(), static_cast<u32>(system->particles.size()));
  // Swapping with an empty vector gives up the storage too, which clear would keep.
  // reclaimCapacity tests that capacity.
  std::vector<SParticle*>().swap(system->particles);
  system->releaseResources();
}

// Walks from the back of the list, starting with the system deactivated last, and stops at the
// first active one. To free 200 from systems reserving 150 and 100, count goes to 50 and then -50,
// and the result is true.
bool CParticleSystemManager::reclaimCapacity(s64 count) {
  SGuard<tbx::Mutex> guard(mListMutex);
  for (auto it = mSystems.rbegin(); it != mSystems.rend() && count >= 1; ++it) {
    CColladaParticleSystem* system = *it;
    if (system->active) break;
    // A system in use is passed over. Waiting for it with the list locked could deadlock with a
    // thread that holds the system and wants the list.
    if (!system->getLock().TryLock()) continue;
    if (system->particles.capacity() > 0) {
      count -= system->reservedCapacity;
      releaseCapacity(system);
    }
    system->getLock().Unlock();
  }
  return count < 1;
}

u32 CParticleSystemManager::getReservedCount() const {
  SGuard<tbx::Mutex> guard(mListMutex);
  return mReserved;
}

u32 CParticleSystemManager::getSystemCount() const {
  SGuard<tbx::Mutex> guard(mListMutex);
  return static_cast<u32>(mSystems.size());
}

// The registry lock comes before the pool lock, the same order as at the end of a thread. With 128
// records out of the pool and 30 of them in caches, 98 are in use. Other threads change their
// counts meanwhile, so the value is a snapshot, and the clamp keeps it from wrapping.
u32 CParticleSystemManager::getAllocatedCount() const {
  std::lock_guard<std::mutex> registry(cacheRegistryLock());
  SGuard<tbx::SpinLock> guard(mPoolLock);
  u32 cached = 0;
  for (const SCache* cache : mCaches) cached += cache->count.load(std::memory_order_relaxed);
  return mAllocated - std::min(mAllocated, cached);
}

}  // namespace orvane::collada::ps
