// The slots that give each terrain tile six consecutive vertices in the
// terrain scene node's buffers (first vertex = slot index x 6). Slots are
// handed out and taken back in constant time, first in first out; only
// construction and Resize allocate.
//
// The free slots wait in a ring of slot pointers, a power of two long and
// at least as long as the pool: a handed-out slot is in the ring nowhere,
// its holder is the only record of it, so the ring never overflows. Acquire
// takes from the ring's head and Release puts back at its tail; head and
// tail only count up, and the ring is empty when they are equal. Each
// slot's own flag tells a free slot from a held one when a slot is given
// back twice.
#pragma once

#include <vector>

#include "orvane/core/orvaneTypes.h"

struct STerrainTileSlot {
  explicit STerrainTileSlot(orvane::u32 slotIndex) : index(slotIndex) {}
  orvane::u32 index;  // position in the pool, fixed at creation
  bool free = true;   // waiting in the pool's ring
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
    if (m_Head == m_Tail) return false;
    STerrainTileSlot* slot = m_Ring[m_Head & m_RingMask];
    ++m_Head;
    slot->free = false;
    holder = slot;
    return true;
  }
  // Returns the holder's slot behind the free ones and nulls the holder,
  // which must hold a slot that is not free already (a programming error
  // stops the program otherwise).
  void Release(STerrainTileSlot*& holder) {
    if (holder == nullptr) Misuse("Release of a holder without a slot");
    if (holder->free) Misuse("Release of a slot that is already free");
    m_Ring[m_Tail & m_RingMask] = holder;
    ++m_Tail;
    holder->free = true;
    holder = nullptr;
  }
  // `count` slots afterwards, every one free in index order, whatever was
  // handed out before: holders must forget their slots.
  void Resize(orvane::u32 count);
  orvane::u32 GetCapacity() const { return static_cast<orvane::u32>(m_Slots.size()); }

 private:
  // Prints what went wrong and stops the program.
  [[noreturn]] static void Misuse(const char* what);

  std::vector<STerrainTileSlot> m_Slots;
  // The free slots from m_Head up to m_Tail, each taken modulo the ring's
  // length (m_RingMask + 1); the counters wrap together.
  std::vector<STerrainTileSlot*> m_Ring;
  orvane::u32 m_RingMask = 0;
  orvane::u32 m_Head = 0;
  orvane::u32 m_Tail = 0;
};
