// What the task tests share: pushing a task the way the engine does, and
// measuring how long a wait took.
#pragma once

#include <chrono>
#include <utility>

#include "tbx/task/task.h"
#include "tbx/task/taskManager.h"

namespace tbx_test {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What the engine does with a task it creates: count it in the current group,
// then hand it to the manager and wake a worker.
template <typename F>
tbx::Task* PushTask(tbx::TaskManager& manager, F&& callable, bool managed) {
  tbx::Task* task = new tbx::Task(std::forward<F>(callable), managed);
  task->SetGroup(tbx::task_detail::GrabGroup());
  manager.Push(task, true);
  return task;
}

}  // namespace tbx_test
