// Tasks: running once on a worker, and the hand-shake through the state word
// with the one thread that may wait for it.
#include "tbx/task/task.h"

#include <cstdlib>

#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/debugger/profiler.h"

namespace tbx {
namespace {

using debugger::ThreadCategory;

// The two windows the state word leaves open (a waiter setting up its event,
// a worker finishing) last a few instructions: spin, then yield.
template <typename Predicate>
void SpinUntil(Predicate done) {
  for (int passes = 0; !done(); ++passes)
    if (passes > 64) Sleep(0);
}

}  // namespace

Task::Task(bool managed) : mState(TASK_PENDING), mManaged(managed) {}

Task::~Task() {
  if (m_Runnable) {
    m_Runnable->~Runnable();
    EphemeralFree(m_Runnable);
  }
}

void* Task::operator new(size_t size) noexcept { return EphemeralAlloc(size); }

void Task::operator delete(void* p) { EphemeralFree(p); }

void Task::Run() {
  TBX_ASSERT(m_Runnable);
  if (m_Runnable) m_Runnable->Run();
}

bool Task::IsDone() const {
  TBX_ASSERT(!IsManaged());
  return mState.Load() == TASK_DONE;
}

bool Task::Wait(uint32_t timeoutMs) {
  TBX_ASSERT(!IsManaged());
  for (;;) {
    switch (mState.CompareExchange(TASK_WAIT_SETUP, TASK_PENDING)) {
      case TASK_PENDING:
        mEvent.Init();
        // The state's stores are atomic exchanges and its loads atomic loads:
        // this store releases the event's set-up to the worker's acquiring
        // load, with no separate fence (which ThreadSanitizer cannot follow).
        mState = TASK_WAITED;
        return WaitForEvent(timeoutMs);
      case TASK_WAITED:
        return WaitForEvent(timeoutMs);
      case TASK_WAIT_SETUP:
        // Another waiter is making the event: wait on it once it exists.
        SpinUntil([this] { return mState.Load() != TASK_WAIT_SETUP; });
        continue;
      case TASK_COMPLETING:
        SpinUntil([this] { return mState.Load() == TASK_DONE; });
        return true;
      default:
        return true;
    }
  }
}

bool Task::WaitForEvent(uint32_t timeoutMs) {
  if (!mEvent.Wait(timeoutMs)) return false;
  // The worker signals just before its last store to the task; the task may
  // be deleted only once that store is made.
  SpinUntil([this] { return mState.Load() == TASK_DONE; });
  // Passes the wake-up on, so that a second waiter is not left asleep.
  mEvent.Signal();
  return true;
}

void Task::Execute() {
  debugger::ProfilerScope scope("[tbx] Task", nullptr, ThreadCategory());
  TaskGroup* const group = mGroup;
  TaskGroup* const previous = task_detail::SetGroup(group);
  Run();
  task_detail::SetGroup(previous);
  mGroup = nullptr;
  task_detail::ReleaseGroup(group);

  // Storing TASK_DONE is the last thing the worker does to the task: from
  // then on its owner may delete it.
  switch (mState.CompareExchange(TASK_COMPLETING, TASK_PENDING)) {
    case TASK_WAIT_SETUP:
      SpinUntil([this] { return mState.Load() == TASK_WAITED; });
      [[fallthrough]];
    case TASK_WAITED:
      mEvent.Signal();
      mState = TASK_DONE;  // releases every earlier access to the task
      break;
    case TASK_PENDING:
      mState = TASK_DONE;
      break;
    default:
      break;
  }
}

namespace task_detail {

void CheckTaskSize(size_t size) {
  if (size != sizeof(Task)) std::abort();
}

}  // namespace task_detail

}  // namespace tbx
