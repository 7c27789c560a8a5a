// The slots that give each terrain tile six consecutive vertices in the
// terrain scene node's buffers (first vertex = slot index x 6). Slots are
// handed out and taken back in constant time, first in first out; only
// construction and Resize allocate.
//
// A free slot is linked in the free list, a handed-out one is linked nowhere:
// its holder is the only record of it. So Acquire and Release are one list
// operation each, and the hook's own link state tells a free slot from a held
// one when a slot is given back twice.
#pragma once

#include <vector>

#include <boost/intrusive/list.hpp>

#include "orvane/core/orvaneTypes.h"

struct STerrainTileSlot
    : public boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::safe_link>> {
  explicit STerrainTileSlot(orvane::u32 slotIndex) : index(slotIndex) {}
  orvane::u32 index;  // position in the pool, fixed at creation
};

class CTerrainTilePool {
 public:
  explicit CTerrainTilePool(orvane::u32 count);
  ~CTerrainTilePool();
  CTerrainTilePool(const CTerrainTilePool&) = delete;
  CTerrainTilePool& operator=(const CTerrainTilePool&) = delete;

  // Hands the first free slot to `holder`, which must be null (a programming
  // error stops the program otherwise); false, holder left null, when no
  // slot is free.
  bool Acquire(STerrainTileSlot*& holder) {
    if (holder != nullptr) Misuse("Acquire into a holder that already has a slot");
    if (m_Free.empty()) return false;
    STerrainTileSlot& slot = m_Free.front();
    m_Free.pop_front();
    holder = &slot;
    return true;
  }
  // Returns the holder's slot to the end of the free list and nulls the
  // holder, which must hold a slot that is not free already (a programming
  // error stops the program otherwise).
  void Release(STerrainTileSlot*& holder) {
    if (holder == nullptr) Misuse("Release of a holder without a slot");
    if (holder->is_linked()) Misuse("Release of a slot that is already free");
    m_Free.push_back(*holder);
    holder = nullptr;
  }
  // `count` slots afterwards, every one free in index order, whatever was
  // handed out before: holders must forget their slots.
  void Resize(orvane::u32 count);
  orvane::u32 GetCapacity() const { return static_cast<orvane::u32>(m_Slots.size()); }

 private:
  // No element count: nothing asks for one, and keeping it costs every link.
  using SlotList = boost::intrusive::list<STerrainTileSlot, boost::intrusive::constant_time_size<false>>;
  // Prints what went wrong and stops the program.
  [[noreturn]] static void Misuse(const char* what);

  std::vector<STerrainTileSlot> m_Slots;
  SlotList m_Free;
};
