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

CParticleSystemManager::CParticleSystemManager() : mListMutex(scene::CDynamicBufferPool::getInstance().getLock()) {
  buildSphereDirectionTable();
}
CParticleSystemManager::~CParticleSystemManager() = default;

CColladaParticleSystem* CParticleSystemManager::createParticleSystem() {
  SGuard<tbx::Mutex> guard(mListMutex);
  auto* system = new CColladaParticleSystem();
  mSystems.push_front(system);
  system->listPosition = mSystems.begin();
  system->listed = true;
  fillParameterTable(*system);
  return system;
}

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

void CParticleSystemManager::setSystemsFlag(bool batching) {
  SGuard<tbx::Mutex> guard(mListMutex);
  for (CColladaParticleSystem* system : mSystems) {
    if (system->renderKind == 2) continue;
    system->batching = batching ? 1 : 0;
    system->reset();
  }
}

namespace {

SParticle* nextFree(const SParticle* record) {
  SParticle* next;
  std::memcpy(&next, record, sizeof(next));
  return next;
}

void chainFree(SParticle* record, SParticle* next) { std::memcpy(static_cast<void*>(record), &next, sizeof(next)); }

const SParticle kInitialParticle{};
static_assert(sizeof(SParticle) == 48 * 4, "a particle record is 48 words");
static_assert(offsetof(SParticle, age) == 25 * 4 && offsetof(SParticle, spinRate) == 33 * 4 &&
                  offsetof(SParticle, baseAngle) == 38 * 4 && offsetof(SParticle, motionRandomSpeed) == 43 * 4 &&
                  offsetof(SParticle, cameraDistanceSq) == 47 * 4,
              "the words a birth writes");

// A record handed out gets the initial values, word by word, except in the
// words that its birth always writes (age and lifetime, spin rate and angle,
// base angle and spin speed, random speed, camera distance: words 25, 26, 33,
// 34, 38, 39, 43 and 47), which keep what the record held.
void initialiseRecord(SParticle* record) {
  constexpr struct {
    u32 first, end;
  } kSetWords[] = {{0, 25}, {27, 33}, {35, 38}, {40, 43}, {44, 47}};
  auto* to = reinterpret_cast<u8*>(record);
  const auto* from = reinterpret_cast<const u8*>(&kInitialParticle);
  for (const auto& run : kSetWords) std::memcpy(to + 4 * run.first, from + 4 * run.first, 4 * (run.end - run.first));
}

}  // namespace

void CParticleSystemManager::growPool() {
  const u32 count = mNextBlockSize;
  mBlocks.push_back(std::make_unique<SParticle[]>(count));
  SParticle* block = mBlocks.back().get();
  for (u32 i = count; i-- > 0;) {
    chainFree(block + i, mFree);
    mFree = block + i;
  }
}

SParticle* CParticleSystemManager::allocateParticle() {
  mPoolLock.Lock();
  if (!mFree) growPool();
  SParticle* particle = mFree;
  mFree = nextFree(particle);
  ++mAllocated;
  mPoolLock.Unlock();
  initialiseRecord(particle);
  return particle;
}

void CParticleSystemManager::freeParticle(SParticle* particle) {
  if (!particle) return;
  mPoolLock.Lock();
  chainFree(particle, mFree);
  mFree = particle;
  --mAllocated;
  mPoolLock.Unlock();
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
  freeParticles(system->particles.data(), static_cast<u32>(system->particles.size()));
  std::vector<SParticle*>().swap(system->particles);
  system->releaseResources();
}

bool CParticleSystemManager::reclaimCapacity(s64 count) {
  SGuard<tbx::Mutex> guard(mListMutex);
  for (auto it = mSystems.rbegin(); it != mSystems.rend() && count >= 1; ++it) {
    CColladaParticleSystem* system = *it;
    if (system->active) break;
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

u32 CParticleSystemManager::getAllocatedCount() const {
  SGuard<tbx::SpinLock> guard(mPoolLock);
  return mAllocated;
}

}  // namespace orvane::collada::ps
