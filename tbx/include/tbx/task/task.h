// Tasks: one unit of asynchronous work that a worker runs once and its creator
// may wait for; and task groups, through which a thread waits for every task
// it caused, including the tasks those tasks spawned.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "tbx/core/atomic.h"
#include "tbx/core/syncEvent.h"
#include "tbx/mem/ephemeralAlloc.h"

namespace tbx {

class TaskGroup;
class TaskGroupScope;

namespace task_detail {

TaskGroup* PushGroup(TaskGroup* group);
void PopGroup();

class Runnable {
 public:
  virtual ~Runnable() = default;
  virtual void Run() = 0;
};

template <typename F>
class TRunnable final : public Runnable {
 public:
  template <typename G>
  explicit TRunnable(G&& callable) : mCallable(std::forward<G>(callable)) {}
  void Run() override { mCallable(); }

 private:
  F mCallable;
};

}  // namespace task_detail

// Created with new on the creating thread; tasks, their runnables and their
// groups live in ephemeral memory and may be freed on any thread.
//
// A managed task is deleted by the worker that ran it and nobody waits for it.
// An unmanaged one belongs to its creator, who deletes it only after Wait
// answered true or IsDone did (a group's Wait alone is not enough: the group
// lets go of the task just before the task's own completion is published).
class Task {
 public:
  enum State {
    TASK_PENDING = 0,     // created, not run yet, nobody waits
    TASK_WAIT_SETUP = 1,  // a waiter is creating the task's event
    TASK_WAITED = 2,      // a waiter is blocked on the task's event
    TASK_COMPLETING = 3,  // the worker has finished Run and found nobody waiting
    TASK_DONE = 4,
  };

  explicit Task(bool managed = false);
  // The task runs a copy of `callable`.
  template <typename F>
  requires std::invocable < std::decay_t<F>
  & > Task(F&& callable, bool managed) : Task(managed) {
    using RunnableT = task_detail::TRunnable<std::decay_t<F>>;
    static_assert(alignof(RunnableT) <= kEphemeralAlignment);
    if (void* memory = EphemeralAlloc(sizeof(RunnableT)))
      m_Runnable = new (memory) RunnableT(std::forward<F>(callable));
  }
  virtual ~Task();
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  virtual void Run();

  // Until the task has run; false when `timeoutMs` (0: no limit) passed first.
  bool Wait(uint32_t timeoutMs = 0);
  bool IsDone() const;
  bool IsManaged() const { return mManaged; }
  // Runs the task with its group current, lets go of the group and marks the
  // task done. Called once, by a worker or inline.
  void Execute();

  TaskGroup* GetGroup() const { return mGroup; }
  // Set by the creator before the task is pushed, normally to
  // task_detail::GrabGroup().
  void SetGroup(TaskGroup* group) { mGroup = group; }
  int32_t GetState() const { return mState.Load(); }

  // Null (and no task) when memory is exhausted.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p);

 private:
  bool WaitForEvent(uint32_t timeoutMs);

  SyncEvent mEvent;  // initialised only when somebody waits
  AtomicInt mState;
  bool mManaged;
  task_detail::Runnable* m_Runnable = nullptr;
  TaskGroup* mGroup = nullptr;
};

// A group counts the unfinished tasks created while it was current, and the
// child groups that still have some.
class TaskGroup {
 public:
  explicit TaskGroup(TaskGroupScope* scope);
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  TaskGroupScope* GetScope() const { return mScope; }
  TaskGroup* GetParent() const { return mParent; }
  int32_t GetPending() const { return mPending.Load(); }
  int32_t GetReferenceCount() const { return m_ReferenceCounter.Load(); }

  void AddReference() { m_ReferenceCounter.Increment(); }
  // Destroys the group when the last reference goes.
  void Release();
  // A task now counts in the group (and, through it, in its ancestors).
  void AddTask();
  void TaskDone();

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p);

 private:
  friend TaskGroup* task_detail::PushGroup(TaskGroup* group);
  friend void task_detail::PopGroup();
  ~TaskGroup();

  TaskGroupScope* mScope;
  AtomicInt m_ReferenceCounter;
  AtomicInt mPending;
  TaskGroup* mParent = nullptr;  // not counted as a reference
  TaskGroup* mFirstChild = nullptr;
  TaskGroup* mNextSibling = nullptr;
  // The group that was current when this one was last pushed; popping makes
  // it current again (in correct use it is the parent).
  TaskGroup* mPrevious = nullptr;
  bool mLinked = false;  // the group has been pushed once
};

namespace task_detail {

// The calling thread's current group, or null.
TaskGroup* GetGroup();
// Replaces the current group without touching reference counts; returns the
// previous one.
TaskGroup* SetGroup(TaskGroup* group);
// The current group after counting a new task in it; null when none.
TaskGroup* GrabGroup();
// Counts a task of `group` (may be null) as done.
void ReleaseGroup(TaskGroup* group);
// Makes `group` current and returns the previous current group.
TaskGroup* PushGroup(TaskGroup* group);
// Makes current again the group that was current when the current one was
// pushed (its parent, when pushes and pops are balanced).
void PopGroup();
// Stops the program unless `size` is the size of a Task.
void CheckTaskSize(size_t size);

}  // namespace task_detail

// Pushes a group as the thread's current group; every task created while it
// is current counts in it until it has run.
class TaskGroupScope {
 public:
  TaskGroupScope() = default;
  ~TaskGroupScope();
  TaskGroupScope(const TaskGroupScope&) = delete;
  TaskGroupScope& operator=(const TaskGroupScope&) = delete;

  void Push();
  void Pop();
  // Returns once nothing of the group is pending.
  void Wait();
  bool IsBusy() const;
  TaskGroup* GetGroup() const { return m_Group; }

 private:
  TaskGroup* m_Group = nullptr;
  int32_t m_PushPopCounter = 0;
};

}  // namespace tbx
