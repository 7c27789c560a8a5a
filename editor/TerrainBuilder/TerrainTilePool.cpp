#include "TerrainBuilder/TerrainTilePool.h"

#include <cstdio>
#include <cstdlib>

// Handing a slot to a holder that has one, or taking one back from a holder
// without or twice, breaks the pool's bookkeeping: the program stops.
void CTerrainTilePool::Misuse(const char* what) {
  std::fprintf(stderr, "CTerrainTilePool: %s\n", what);
  std::abort();
}

CTerrainTilePool::CTerrainTilePool(orvane::u32 count) { Resize(count); }

CTerrainTilePool::~CTerrainTilePool() = default;

void CTerrainTilePool::Resize(orvane::u32 count) {
  // The ring's length is a power of two the counters can hold.
  if (count > 1u << 31) Misuse("Resize to more slots than the ring can hold");
  if (count < m_Slots.size()) {
    m_Slots.erase(m_Slots.begin() + count, m_Slots.end());
  } else {
    m_Slots.reserve(count);
    for (auto i = static_cast<orvane::u32>(m_Slots.size()); i < count; ++i) m_Slots.emplace_back(i);
  }
  orvane::u32 ring = 1;
  while (ring < count) ring <<= 1;
  m_Ring.assign(ring, nullptr);
  for (orvane::u32 i = 0; i < count; ++i) {
    m_Slots[i].free = true;
    m_Ring[i] = &m_Slots[i];
  }
  m_RingMask = ring - 1;
  m_Head = 0;
  m_Tail = count;
}
