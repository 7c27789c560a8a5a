// The particle system manager: list, pool, budget and time override.
#include "orvane/collada/particlesystem/CParticleSystemManager.h"

#include <algorithm>
#include <mutex>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"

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

CParticleSystemManager::CParticleSystemManager() = default;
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
  mSystems.erase(system->listPosition);
  system->listed = false;
}

void CParticleSystemManager::growPool() {
  const u32 count = mNextBlockSize;
  mBlocks.push_back(std::make_unique<SParticle[]>(count));
  SParticle* block = mBlocks.back().get();
  mFree.reserve(mFree.size() + count);
  for (u32 i = count; i-- > 0;) mFree.push_back(block + i);
}

SParticle* CParticleSystemManager::allocateParticle() {
  SParticle* particle;
  {
    SGuard<tbx::SpinLock> guard(mPoolLock);
    if (mFree.empty()) growPool();
    particle = mFree.back();
    mFree.pop_back();
    ++mAllocated;
  }
  *particle = SParticle();
  return particle;
}

void CParticleSystemManager::freeParticle(SParticle* particle) {
  if (!particle) return;
  SGuard<tbx::SpinLock> guard(mPoolLock);
  mFree.push_back(particle);
  --mAllocated;
}

void CParticleSystemManager::allocateParticles(SParticle** out, u32 count) {
  {
    SGuard<tbx::SpinLock> guard(mPoolLock);
    for (u32 i = 0; i < count; ++i) {
      if (mFree.empty()) growPool();
      out[i] = mFree.back();
      mFree.pop_back();
    }
    mAllocated += count;
  }
  for (u32 i = 0; i < count; ++i) *out[i] = SParticle();
}

void CParticleSystemManager::freeParticles(SParticle* const* particles, u32 count) {
  if (count == 0) return;
  SGuard<tbx::SpinLock> guard(mPoolLock);
  mFree.insert(mFree.end(), particles, particles + count);
  mAllocated -= count;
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

void CParticleSystemManager::reserveCapacity(CColladaParticleSystem* system, u32 count) {
  {
    SGuard<tbx::Mutex> guard(mListMutex);
    mReserved += count;
    SGuard<tbx::SpinLock> pool(mPoolLock);
    mNextBlockSize = std::max<u32>(mNextBlockSize, mReserved);
  }
  system->particles.reserve(count);
  system->reservedCapacity = count;
}

void CParticleSystemManager::releaseCapacity(CColladaParticleSystem* system) {
  if (system->particles.capacity() > 0) {
    SGuard<tbx::Mutex> guard(mListMutex);
    mReserved -= std::min(mReserved, system->reservedCapacity);
  }
  freeParticles(system->particles.data(), static_cast<u32>(system->particles.size()));
  std::vector<SParticle*>().swap(system->particles);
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
