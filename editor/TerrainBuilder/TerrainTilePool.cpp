#include "TerrainBuilder/TerrainTilePool.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Handing a slot to a holder that has one, or taking one back from a holder
// without, breaks the pool's bookkeeping: the program stops.
[[noreturn]] void TilePoolMisuse(const char* what) {
  std::fprintf(stderr, "CTerrainTilePool: %s\n", what);
  std::abort();
}

}  // namespace

CTerrainTilePool::CTerrainTilePool(orvane::u32 count) { Resize(count); }

CTerrainTilePool::~CTerrainTilePool() {
  m_Used.clear();
  m_Free.clear();
  m_Slots.clear();
}

bool CTerrainTilePool::Acquire(STerrainTileSlot*& holder) {
  if (holder != nullptr) TilePoolMisuse("Acquire into a holder that already has a slot");
  if (m_Free.empty()) return false;
  STerrainTileSlot& slot = m_Free.front();
  m_Free.pop_front();
  m_Used.push_back(slot);
  holder = &slot;
  return true;
}

void CTerrainTilePool::Release(STerrainTileSlot*& holder) {
  if (holder == nullptr) TilePoolMisuse("Release of a holder without a slot");
  m_Used.erase(m_Used.iterator_to(*holder));
  m_Free.push_back(*holder);
  holder = nullptr;
}

void CTerrainTilePool::FreeAllSlots() {
  m_Used.clear();
  m_Free.clear();
}

void CTerrainTilePool::Resize(orvane::u32 count) {
  FreeAllSlots();
  if (count < m_Slots.size()) {
    m_Slots.erase(m_Slots.begin() + count, m_Slots.end());
  } else {
    m_Slots.reserve(count);
    for (auto i = static_cast<orvane::u32>(m_Slots.size()); i < count; ++i) m_Slots.emplace_back(i);
  }
  for (STerrainTileSlot& slot : m_Slots) m_Free.push_back(slot);
}
