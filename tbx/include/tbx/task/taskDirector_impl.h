// The task director: the worker threads that serve one task manager. Each
// worker pops and runs tasks, and sleeps on its own waiter while there are none.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "tbx/core/assert.h"
#include "tbx/core/synchronization.h"
#include "tbx/core/thread.h"
#include "tbx/task/taskManager.h"

namespace tbx {

class TaskWaiter;

struct TaskWorkerParams {
  uint32_t stackSize = 65536;
  uint32_t affinityMask = 0xFFFFFFFF;
  // The worker borrows one of the application's extra rendering contexts.
  bool context = true;
};

class TaskWorker : public Thread {
 public:
  TaskWorker(TaskManager& manager, const TaskWorkerParams& params);
  // Stops the worker and waits for its thread.
  ~TaskWorker() override;

  // Marks the worker running and starts its thread.
  bool Start(int priority);
  // Clears the running flag and wakes the worker if it sleeps. It still runs
  // every task it can pop, then leaves.
  void Stop();
  bool IsRunning() const { return mRunning.load(); }
  const TaskWorkerParams& GetParams() const { return mParams; }

  void Run() override;

 private:
  TaskManager& mManager;
  TaskWorkerParams mParams;
  std::atomic<bool> mRunning{false};
  // Guards mWaiter, which lives on the worker's stack while Run lasts, so
  // that Stop never reaches a waiter that is being destroyed.
  SpinLock mWaiterLock;
  TaskWaiter* mWaiter = nullptr;
};

namespace task_detail {

// Brings `workers` to `n` entries: creates and starts the missing ones, or
// stops, joins and deletes the surplus.
template <typename WorkerT>
void SetWorkerCount(std::vector<WorkerT*>& workers, TaskManager& manager, int n,
                    const TaskWorkerParams& params, int priority) {
  TBX_ASSERT(n > 0);
  if (n <= 0) return;
  while (static_cast<int>(workers.size()) < n) {
    auto* worker = new WorkerT(manager, params);
    // Before Start there is no thread to act on, so the mask has no effect
    // on this platform; the call is kept where the worker is configured.
    worker->SetAffinityMask(params.affinityMask);
    worker->Start(priority);
    workers.push_back(worker);
  }
  if (static_cast<int>(workers.size()) > n) {
    // Every surplus worker is asked first, so that they leave together.
    for (size_t i = n; i < workers.size(); ++i) workers[i]->Stop();
    for (size_t i = n; i < workers.size(); ++i) delete workers[i];
    workers.resize(n);
  }
}

}  // namespace task_detail

// The workers of one task manager. Destroying the director stops and joins
// every worker.
template <typename WorkerT = TaskWorker>
class TaskDirector {
 public:
  explicit TaskDirector(TaskManager& manager) : mManager(manager) {}
  ~TaskDirector() {
    for (WorkerT* worker : mWorkers) worker->Stop();
    for (WorkerT* worker : mWorkers) delete worker;
  }
  TaskDirector(const TaskDirector&) = delete;
  TaskDirector& operator=(const TaskDirector&) = delete;

  void SetWorkerCount(int n, const TaskWorkerParams& params, int priority) {
    task_detail::SetWorkerCount(mWorkers, mManager, n, params, priority);
  }
  int GetWorkerCount() const { return static_cast<int>(mWorkers.size()); }
  WorkerT* GetWorker(int index) const { return mWorkers[index]; }
  TaskManager& GetManager() const { return mManager; }

 private:
  TaskManager& mManager;
  std::vector<WorkerT*> mWorkers;
};

}  // namespace tbx
