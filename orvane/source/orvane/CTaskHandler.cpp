// The engine's task managers and the handler that drains one of them on its
// own thread within a time budget.
#include "orvane/CTaskHandler.h"

#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/core/time.h"
#include "tbx/task/task.h"
#include "tbx/task/taskManager.h"

namespace orvane {

// Each manager is created on first use and never destroyed: workers and
// handlers may still reach it while the program ends.
tbx::TaskManager& getRenderTaskManager() {
  static tbx::TaskManager* manager = new tbx::TaskManager;
  return *manager;
}

tbx::TaskManager& getBackgroundTaskManager() {
  static tbx::TaskManager* manager = new tbx::TaskManager;
  return *manager;
}

tbx::TaskManager& getExtensionTaskManager() {
  static tbx::TaskManager* manager = new tbx::TaskManager;
  return *manager;
}

void pushTask(tbx::TaskManager& manager, tbx::Task* task) {
  if (!task) return;
  task->SetGroup(tbx::task_detail::GrabGroup());
  if (manager.IsImmediate()) {
    const bool managed = task->IsManaged();
    task->Execute();
    if (managed) delete task;
    return;
  }
  manager.Push(task, true);
}

CTaskHandler::CTaskHandler(ManagerGetter getter, u32 budgetMicroseconds)
    : mGetter(getter), mBudgetMicroseconds(budgetMicroseconds) {}

void CTaskHandler::bindToCurrentThread() { mThreadId = tbx::GetCurrentThreadIdentifier(); }

u32 CTaskHandler::run() {
  const bool onOwnThread = mThreadId != 0 && mThreadId == tbx::GetCurrentThreadIdentifier();
  TBX_ASSERT(onOwnThread);
  if (!onOwnThread) return 0;
  tbx::TaskManager& manager = mGetter();
  const uint64_t start = tbx::GetMicroseconds();
  u32 ran = 0;
  while (tbx::Task* task = manager.Pop()) {
    const bool managed = task->IsManaged();
    task->Execute();
    if (managed) delete task;
    ++ran;
    if (tbx::GetMicroseconds() - start >= mBudgetMicroseconds) break;
  }
  return ran;
}

}  // namespace orvane
