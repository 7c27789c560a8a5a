// Serving the engine's render-task queue by hand in tests, as the render
// thread's handler would.
#pragma once

#include "orvane/CTaskHandler.h"
#include "orvane/core/orvaneTypes.h"
#include "tbx/task/task.h"
#include "tbx/task/taskManager.h"

namespace orvane::test {

// Runs the render tasks queued so far on this thread; answers how many ran.
inline u32 runRenderTasks() {
  u32 ran = 0;
  while (tbx::Task* task = getRenderTaskManager().Pop()) {
    const bool managed = task->IsManaged();
    task->Execute();
    if (managed) delete task;
    ++ran;
  }
  return ran;
}

}  // namespace orvane::test
