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
  if (count < m_Slots.size()) {
    m_Slots.erase(m_Slots.begin() + count, m_Slots.end());
  } else {
    m_Slots.reserve(count);
    for (auto i = static_cast<orvane::u32>(m_Slots.size()); i < count; ++i) m_Slots.emplace_back(i);
  }
  m_Ring.resize(count);
  for (orvane::u32 i = 0; i < count; ++i) {
    m_Slots[i].free = true;
    m_Ring[i] = &m_Slots[i];
  }
  m_RingSize = count;
  m_Head = 0;
  m_FreeCount = count;
}
