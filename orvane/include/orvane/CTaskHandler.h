// The engine's task kinds and the handler that serves one kind on one thread:
// render tasks run where the rendering context is current, background tasks
// on the engine's worker, extension tasks on the device's thread.
#pragma once

#include <cstdint>

#include "orvane/core/orvaneTypes.h"

namespace tbx {
class Task;
class TaskManager;
}  // namespace tbx

namespace orvane {

// Each manager is created on first use and lives as long as the process.
tbx::TaskManager& getRenderTaskManager();
tbx::TaskManager& getBackgroundTaskManager();
tbx::TaskManager& getExtensionTaskManager();

// Queues a task of a manager: run at once on the calling thread (and deleted
// when managed) if the manager runs tasks immediately, otherwise pushed and a
// sleeping worker woken. The task joins the calling thread's task group.
void pushTask(tbx::TaskManager& manager, tbx::Task* task);

// Runs the tasks of one manager on the thread it is bound to.
class CTaskHandler {
 public:
  using ManagerGetter = tbx::TaskManager& (*)();

  CTaskHandler(ManagerGetter getter, u32 budgetMicroseconds);

  // Binds the handler to the calling thread.
  void bindToCurrentThread();
  void unbind() { mThreadId = 0; }
  uint64_t getThreadId() const { return mThreadId; }
  u32 getBudget() const { return mBudgetMicroseconds; }

  // Runs waiting tasks until none is left or the budget has passed; at least
  // one waiting task runs. Answers how many ran. Running it on another thread
  // than the bound one is reported and runs nothing.
  u32 run();

 private:
  ManagerGetter mGetter;
  u32 mBudgetMicroseconds;
  uint64_t mThreadId = 0;
};

}  // namespace orvane
