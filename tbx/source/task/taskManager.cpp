// The task manager's queue (sixteen ticket-locked slots), waking workers, and
// the waiter a worker spins and sleeps on.
#include "tbx/task/taskManager.h"

#include <algorithm>
#include <new>

#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/core/time.h"
#include "tbx/mem/ephemeralAlloc.h"

namespace tbx {
namespace {

// Tickets wrap around; taken as unsigned they keep walking the slots in turn.
int SlotIndex(int32_t ticket, int count) { return static_cast<int>(static_cast<uint32_t>(ticket) % count); }

}  // namespace

// ---------------------------------------------------------------------------
// ConcurrentQueue

void ConcurrentQueue::TicketLock::Lock() {
  const int32_t myTicket = mNextTicket.Increment() - 1;
  while (mNowServing.Load() != myTicket) Sleep(0);
}

ConcurrentQueue::Slot::Slot() {
  void* memory = EphemeralAlloc(sizeof(Node));
  mHead = memory ? new (memory) Node() : nullptr;
  mTail = mHead;
}

ConcurrentQueue::Slot::~Slot() {
  for (Node* node = mHead; node;) {
    Node* next = node->mNext.load();
    node->~Node();
    EphemeralFree(node);
    node = next;
  }
}

void ConcurrentQueue::Slot::Push(Task* value) {
  mPushLock.Lock();
  void* memory = EphemeralAlloc(sizeof(Node));
  Node* node = new (memory) Node();
  node->mValue = value;
  // The store publishes the node's value to the consumer that reads the link.
  mTail->mNext.store(node);
  mTail = node;
  mCount.Increment();
  mPushLock.Unlock();
}

bool ConcurrentQueue::Slot::TryPop(Task*& value) {
  mPopLock.Lock();
  Node* head = mHead;
  Node* next = head->mNext.load();
  if (!next) {
    mPopLock.Unlock();
    return false;
  }
  value = next->mValue;
  mHead = next;
  mCount.Decrement();
  mPopLock.Unlock();
  head->~Node();
  EphemeralFree(head);
  return true;
}

ConcurrentQueue::ConcurrentQueue() : mSlots(new Slot[kSlotCount]), mSlotCount(kSlotCount) {}

ConcurrentQueue::~ConcurrentQueue() { delete[] mSlots; }

void ConcurrentQueue::Push(Task* value) {
  mSlots[SlotIndex(mPushTicket.Increment() - 1, mSlotCount)].Push(value);
  mSize.Increment();
}

bool ConcurrentQueue::TryPop(Task*& value) {
  int32_t size = mSize.Load();
  for (;;) {
    if (size <= 0) return false;
    const int32_t seen = mSize.CompareExchange(size - 1, size);
    if (seen == size) break;
    size = seen;
  }
  // The element reserved above may still be on its way into this slot (a
  // producer with an earlier ticket can be finishing); it arrives shortly.
  Slot& slot = mSlots[SlotIndex(mPopTicket.Increment() - 1, mSlotCount)];
  for (int passes = 0; !slot.TryPop(value); ++passes)
    if (passes > 64) Sleep(0);
  return true;
}

int ConcurrentQueue::SlotSize(int slot) const {
  return slot >= 0 && slot < mSlotCount ? mSlots[slot].mCount.Load() : 0;
}

// ---------------------------------------------------------------------------
// TaskManager

TaskManager::TaskManager() = default;

TaskManager::~TaskManager() { TBX_ASSERT(m_ConcurrentTasksQueue.Size() == 0); }

void TaskManager::Push(Task* task, bool wake) {
  m_ConcurrentTasksQueue.Push(task);
  if (wake) WakeOne();
}

Task* TaskManager::Pop() {
  if (mStopped) return nullptr;
  Task* task = nullptr;
  return m_ConcurrentTasksQueue.TryPop(task) ? task : nullptr;
}

void TaskManager::WakeOne() {
  LockScope<SpinLock> lock(mWaiterLock);
  for (TaskWaiter* waiter : mWaiters)
    if (waiter->Wake()) return;
}

void TaskManager::WakeAll() {
  LockScope<SpinLock> lock(mWaiterLock);
  for (TaskWaiter* waiter : mWaiters) waiter->Wake();
}

void TaskManager::AddWaiter(TaskWaiter* waiter) {
  LockScope<SpinLock> lock(mWaiterLock);
  mWaiters.push_back(waiter);
}

void TaskManager::RemoveWaiter(TaskWaiter* waiter) {
  LockScope<SpinLock> lock(mWaiterLock);
  mWaiters.erase(std::remove(mWaiters.begin(), mWaiters.end(), waiter), mWaiters.end());
}

// ---------------------------------------------------------------------------
// TaskWaiter

TaskWaiter::TaskWaiter(uint64_t spinWindowUs) : mCondition(mMutex), mSpinWindow(spinWindowUs) {
  if (mSpinWindow != 0) mLastActive = GetMicroseconds();
}

TaskWaiter::~TaskWaiter() = default;

bool TaskWaiter::AnyManagerHasWork() const {
  for (const TaskManager* manager : mManagers)
    if (manager->HasWork()) return true;
  return false;
}

void TaskWaiter::Wait() {
  if (!mEnabled.load()) return;

  // A short poll first: bursts of tasks cost no sleep and wake-up each.
  uint64_t now = 0;
  do {
    if (AnyManagerHasWork()) return;
    if (mSpinWindow == 0) break;
    now = GetMicroseconds();
  } while (now < mLastActive + mSpinWindow);

  for (TaskManager* manager : mManagers) manager->mAwakeWorkers.Decrement();
  {
    LockScope<Mutex> lock(mMutex);
    if (mEnabled.load()) {
      mWaiting = true;
      // A push made after the poll above saw this waiter awake and woke
      // nobody. Its size count is visible by now (it is raised before the
      // pusher takes this mutex), so looking once more with the flag up
      // leaves no window in which a task could sit queued while we sleep.
      if (AnyManagerHasWork()) mWaiting = false;
      while (mWaiting) mCondition.Wait();
    }
  }
  if (mSpinWindow != 0) mLastActive = GetMicroseconds();
  for (TaskManager* manager : mManagers) manager->mAwakeWorkers.Increment();
}

bool TaskWaiter::Wake() {
  LockScope<Mutex> lock(mMutex);
  if (!mWaiting) return false;
  mWaiting = false;
  mCondition.Signal();
  return true;
}

void TaskWaiter::Stop() {
  // Cleared before the mutex is taken: a worker about to sleep looks at the
  // flag under the mutex and stays awake.
  mEnabled.store(false);
  Wake();
}

bool TaskWaiter::IsWaiting() {
  LockScope<Mutex> lock(mMutex);
  return mWaiting;
}

void TaskWaiter::AddManager(TaskManager* manager) {
  mManagers.push_back(manager);
  manager->mAwakeWorkers.Increment();
}

void TaskWaiter::RemoveManager(TaskManager* manager) {
  auto found = std::find(mManagers.begin(), mManagers.end(), manager);
  if (found == mManagers.end()) return;
  mManagers.erase(found);
  manager->mAwakeWorkers.Decrement();
}

}  // namespace tbx
