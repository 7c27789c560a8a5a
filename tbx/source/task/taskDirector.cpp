// The task director's worker: registers a waiter with its manager, runs tasks
// until it is stopped and finds nothing more to pop, then unregisters.
#include "tbx/app/app.h"
#include "tbx/task/task.h"
#include "tbx/task/taskDirector_impl.h"

namespace tbx {

TaskWorker::TaskWorker(TaskManager& manager, const TaskWorkerParams& params)
    : Thread(params.stackSize), mManager(manager), mParams(params) {}

TaskWorker::~TaskWorker() {
  Stop();
  Join();
}

bool TaskWorker::Start(int priority) {
  mRunning.store(true);
  if (Thread::Start(priority)) return true;
  mRunning.store(false);
  return false;
}

void TaskWorker::Stop() {
  LockScope<SpinLock> lock(mWaiterLock);
  mRunning.store(false);
  if (mWaiter) mWaiter->Stop();
}

void TaskWorker::Run() {
  App* app = mParams.context ? GetApp() : nullptr;
  const bool borrowedContext = app && !app->HasContext() && app->AcquireExtraContext();

  TaskWaiter waiter;
  mManager.AddWaiter(&waiter);
  waiter.AddManager(&mManager);
  bool running;
  {
    // Published under the lock Stop takes: either Stop sees the waiter and
    // stops it, or this thread sees the cleared flag.
    LockScope<SpinLock> lock(mWaiterLock);
    mWaiter = &waiter;
    running = mRunning.load();
  }

  // The running flag is looked at only before the first pop and after each
  // wait, so a stopped worker still runs every task it can pop.
  while (running) {
    while (Task* task = mManager.Pop()) {
      const bool managed = task->IsManaged();
      task->Execute();
      if (managed) delete task;
    }
    waiter.Wait();
    running = mRunning.load();
  }

  {
    LockScope<SpinLock> lock(mWaiterLock);
    mWaiter = nullptr;
  }
  mManager.RemoveWaiter(&waiter);
  waiter.RemoveManager(&mManager);
  if (borrowedContext) app->ReleaseExtraContext();
}

}  // namespace tbx
