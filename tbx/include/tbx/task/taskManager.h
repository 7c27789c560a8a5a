// The hand-over point between threads that create tasks and the workers that
// run them: a multi-producer, multi-consumer queue of tasks with no lock on
// its common path, and the waiters on which idle workers sleep until a push
// wakes them.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "tbx/core/atomic.h"
#include "tbx/core/synchronization.h"

namespace tbx {

class Task;
class TaskWaiter;

// Sixteen slots, each a linked queue serialised by two ticket locks (one for
// producers, one for consumers); pushes and pops are spread over the slots by
// ticket. Order is first-in first-out per slot.
class ConcurrentQueue {
 public:
  static constexpr int kSlotCount = 16;

  ConcurrentQueue();
  // Frees the nodes still queued; the tasks they point to are not touched.
  ~ConcurrentQueue();
  ConcurrentQueue(const ConcurrentQueue&) = delete;
  ConcurrentQueue& operator=(const ConcurrentQueue&) = delete;

  void Push(Task* value);
  // False when nothing is queued.
  bool TryPop(Task*& value);
  // Elements pushed and not yet reserved by a pop.
  int Size() const { return mSize.Load(); }
  // Elements held by one slot.
  int SlotSize(int slot) const;

 private:
  struct Node {
    std::atomic<Node*> mNext{nullptr};  // producer and consumer meet here
    Task* mValue = nullptr;
  };

  struct TicketLock {
    AtomicInt mNextTicket;
    AtomicInt mNowServing;
    void Lock();
    void Unlock() { mNowServing.Increment(); }
  };

  // Consumers, producers and the list sit 64 bytes apart so that they do not
  // share cache lines.
  struct Slot {
    Slot();
    ~Slot();
    void Push(Task* value);
    bool TryPop(Task*& value);

    alignas(64) TicketLock mPopLock;
    alignas(64) TicketLock mPushLock;
    alignas(64) Node* mHead;  // a dummy node; consumers only
    Node* mTail;              // producers only
    AtomicInt mCount;
  };

  Slot* mSlots;
  int mSlotCount;
  alignas(64) AtomicInt mPushTicket;
  alignas(64) AtomicInt mPopTicket;
  alignas(64) AtomicInt mSize;
};

// One kind of task's queue, and the waiters of the workers that serve it.
class TaskManager {
 public:
  TaskManager();
  // Reports a queue that still holds tasks.
  ~TaskManager();
  TaskManager(const TaskManager&) = delete;
  TaskManager& operator=(const TaskManager&) = delete;

  // Queues the task; with `wake`, wakes one sleeping worker.
  void Push(Task* task, bool wake);
  // Null when stopped or empty.
  Task* Pop();
  void WakeOne();
  void WakeAll();
  void AddWaiter(TaskWaiter* waiter);
  void RemoveWaiter(TaskWaiter* waiter);
  bool HasWork() const { return m_ConcurrentTasksQueue.Size() != 0 && !mStopped; }

  // Pushers run tasks on their own thread instead of pushing them.
  bool IsImmediate() const { return mImmediate; }
  // Set while no other thread pushes to the manager.
  void SetImmediate(bool on) { mImmediate = on; }
  bool IsStopped() const { return mStopped; }
  // Workers serving this manager that are not asleep.
  int32_t GetAwakeCount() const { return mAwakeWorkers.Load(); }
  int Size() const { return m_ConcurrentTasksQueue.Size(); }

 private:
  friend class TaskWaiter;

  ConcurrentQueue m_ConcurrentTasksQueue;
  std::vector<TaskWaiter*> mWaiters;
  SpinLock mWaiterLock;  // taken before any waiter's mutex
  AtomicInt mAwakeWorkers;
  bool mImmediate = false;
  bool mStopped = false;
};

// What a worker sleeps on. After a wake-up it keeps polling its managers for
// a short spin window before it sleeps again.
class TaskWaiter {
 public:
  static constexpr uint64_t kDefaultSpinWindowUs = 250;

  explicit TaskWaiter(uint64_t spinWindowUs = kDefaultSpinWindowUs);
  virtual ~TaskWaiter();
  TaskWaiter(const TaskWaiter&) = delete;
  TaskWaiter& operator=(const TaskWaiter&) = delete;

  // Called by the owning worker: returns when a served manager has work,
  // after a wake-up, or at once once stopped.
  void Wait();
  // True when the worker was asleep and has been signalled.
  bool Wake();
  // Makes every Wait, current and future, return at once.
  void Stop();
  bool IsEnabled() const { return mEnabled.load(); }
  bool IsWaiting();

  // Called by the owning worker only.
  void AddManager(TaskManager* manager);
  void RemoveManager(TaskManager* manager);

 private:
  bool AnyManagerHasWork() const;

  std::atomic<bool> mEnabled{true};
  bool mWaiting = false;  // guarded by mMutex
  Mutex mMutex;
  Condition mCondition;
  uint64_t mLastActive = 0;
  uint64_t mSpinWindow;
  std::vector<TaskManager*> mManagers;
};

}  // namespace tbx
