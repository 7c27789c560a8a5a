// SyncEvent over two platform events.
#include "tbx/core/syncEvent.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/threads.h"
#include "tbx/core/alloc.h"
#include "tbx/core/assert.h"

namespace tbx {
namespace {

platform::threads::Event* NewEvent(bool manualReset) {
  void* memory = Alloc(sizeof(platform::threads::Event));
  if (!memory) {
    // An event that cannot be made would leave its waiter asleep for good.
    std::fprintf(stderr, "[tbx] out of memory for a sync event\n");
    std::abort();
  }
  return new (memory) platform::threads::Event(manualReset);
}

void DeleteEvent(platform::threads::Event* event) {
  if (!event) return;
  event->~Event();
  Free(event);
}

}  // namespace

SyncEvent::SyncEvent() = default;

SyncEvent::SyncEvent(InitNow) { Init(); }

SyncEvent::~SyncEvent() {
  if (!m_Initialized) return;
  DeleteEvent(mSingle);
  DeleteEvent(mWakeAll);
}

void SyncEvent::Init() {
  TBX_ASSERT(m_Initialized == false);
  if (m_Initialized) return;
  mSingle = NewEvent(false);
  mWakeAll = NewEvent(true);
  m_Initialized = true;
}

void SyncEvent::Signal() {
  TBX_ASSERT(m_Initialized);
  if (m_Initialized) mSingle->Set();
}

void SyncEvent::SignalAll() {
  TBX_ASSERT(m_Initialized);
  if (m_Initialized) mWakeAll->Set();
}

void SyncEvent::ResetAll() {
  TBX_ASSERT(m_Initialized);
  if (m_Initialized) mWakeAll->Reset();
}

bool SyncEvent::Wait(uint32_t timeoutMs) {
  TBX_ASSERT(m_Initialized);
  if (!m_Initialized) return false;
  platform::threads::Event* events[] = {mSingle, mWakeAll};
  return platform::threads::Event::WaitAny(events, 2,
                                           timeoutMs == 0 ? platform::threads::kInfinite : timeoutMs) == 0;
}

}  // namespace tbx
