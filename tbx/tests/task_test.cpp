// Tasks and task groups: waiting for a task in every order against its worker,
// the runnable's lifetime, and groups counting nested and spawned tasks.
#include "tbx/task/task.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "recordingLogOutput.h"
#include "taskTesting.h"
#include "tbx/task/taskDirector_impl.h"
#include "tbx/task/taskManager.h"

namespace {

using tbx::Task;
using tbx::TaskGroupScope;
using tbx_test::Clock;
using tbx_test::MsSince;
using tbx_test::PushTask;

// A manager served by one worker, as the engine sets it up.
struct Worker {
  Worker() { director.SetWorkerCount(1, tbx::TaskWorkerParams{}, 0); }
  // Comes before the director, which is built on it and must be destroyed first, joining the
  // worker while the manager is still there.
  tbx::TaskManager manager;
  tbx::TaskDirector<> director{manager};
};

template <typename Predicate>
bool EventuallyWithin(Predicate done, int ms = 2000) {
  const Clock::time_point start = Clock::now();
  while (!done()) {
    if (MsSince(start) > ms) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tasks

TEST(Task, WaitingForAFinishedTaskReturnsTrueAtOnce) {
  bool ran = false;
  Task* task = new Task([&] { ran = true; }, false);
  // Runs the task on the test's own thread; no manager or worker takes part.
  task->Execute();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(task->IsDone());
  EXPECT_EQ(task->GetState(), Task::TASK_DONE);
  // A limit of 0 means waiting without end, so this would hang if the finished state were not
  // noticed.
  EXPECT_TRUE(task->Wait(0));
  delete task;
}

TEST(Task, WaitTimesOutBeforeTheTaskRunsAndSucceedsAfterwards) {
  Task* task = new Task([] {}, false);
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(task->Wait(10));
  EXPECT_GE(MsSince(start), 9.0);
  EXPECT_FALSE(task->IsDone());

  // A wait that timed out leaves the task fit to be run and waited for again. The thread may run
  // it before or after the second Wait begins; both must succeed.
  std::thread worker([task] { task->Execute(); });
  EXPECT_TRUE(task->Wait(0));
  EXPECT_TRUE(task->IsDone());
  worker.join();
  delete task;
}

TEST(Task, WaiterBlockedOnTheEventIsReleasedWhenTheTaskRuns) {
  std::atomic<bool> ran{false};
  Task* task = new Task([&] { ran = true; }, false);
  std::atomic<bool> waitResult{false};
  std::thread waiter([&] { waitResult = task->Wait(0); });
  // The waiting thread has marked the task by now, so Execute is sure to find a waiter it must
  // release.
  ASSERT_TRUE(EventuallyWithin([&] { return task->GetState() == Task::TASK_WAITED; }));
  task->Execute();
  waiter.join();
  EXPECT_TRUE(waitResult);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(task->IsDone());
  delete task;
}

// The creator waits while the worker runs the task: over many rounds both
// orders happen (waiter first, worker first) and both narrow windows in
// between. Deleting the task right after Wait must never meet the worker.
TEST(Task, WaitAgainstTheWorkerAlwaysEndsDoneAndDeletable) {
  std::atomic<Task*> handOver{nullptr};
  std::atomic<bool> quit{false};
  std::thread worker([&] {
    while (!quit.load()) {
      // Takes the task and empties the slot in one step, so no task is run twice.
      Task* task = handOver.exchange(nullptr);
      if (task)
        task->Execute();
      else
        std::this_thread::yield();
    }
  });
  int counter = 0;
  for (int round = 0; round < 2000; ++round) {
    // The counter needs no lock: the next task is handed over only after Wait has seen the last
    // one done, so two tasks never run together.
    Task* task = new Task([&counter] { ++counter; }, false);
    // The slot is always empty here, because the previous round's Wait could return only after the
    // worker had taken its task.
    handOver.store(task);
    ASSERT_TRUE(task->Wait(0));
    ASSERT_TRUE(task->IsDone());
    delete task;
  }
  quit = true;
  worker.join();
  EXPECT_EQ(counter, 2000);
}

TEST(Task, ManagedTasksAreNotToBeWaitedFor) {
  tbx_test::LogCapture log;
  Task* task = new Task([] {}, true);
  EXPECT_TRUE(task->IsManaged());
  task->Execute();
  // The wait is reported but still returns true, as the task has already run.
  EXPECT_TRUE(task->Wait(0));
  EXPECT_TRUE(log.AssertLogged("!IsManaged()"));
  // Execute by itself doesn't delete a managed task, so without a worker the test has to.
  delete task;
}

TEST(Task, TaskWithoutRunnableReportsAndStillFinishes) {
  tbx_test::LogCapture log;
  Task* task = new Task(false);
  task->Execute();
  EXPECT_TRUE(log.AssertLogged("m_Runnable"));
  // The missing runnable must not leave the task unfinished, or a thread waiting for it without
  // limit would never return.
  EXPECT_TRUE(task->IsDone());
  delete task;
}

TEST(Task, SubclassRunsItsOwnRun) {
  struct Counting : Task {
    // No callable is handed to the base; the overridden Run takes its place, so nothing is
    // reported as missing.
    Counting() : Task(false) {}
    void Run() override { ++runs; }
    int runs = 0;
  };
  Counting* task = new Counting();
  task->Execute();
  EXPECT_EQ(task->runs, 1);
  EXPECT_TRUE(task->IsDone());
  delete task;
}

TEST(Task, DeletingTheTaskDestroysItsCopyOfTheCallable) {
  auto shared = std::make_shared<int>(7);
  Task* task = new Task([shared] { ++*shared; }, false);
  // One reference is held here and one by the copy of the lambda inside the task.
  EXPECT_EQ(shared.use_count(), 2);
  task->Execute();
  EXPECT_EQ(*shared, 8);
  delete task;
  // Back to 1, so the task's copy of the lambda was destroyed with it and gave up its reference.
  EXPECT_EQ(shared.use_count(), 1);
}

TEST(Task, TasksAndGroupsLiveInAlignedEphemeralMemory) {
  Task* task = new Task([] {}, false);
  TaskGroupScope scope;
  scope.Push();
  const auto taskAddress = reinterpret_cast<uintptr_t>(task);
  const auto groupAddress = reinterpret_cast<uintptr_t>(scope.GetGroup());
  EXPECT_EQ(taskAddress % tbx::kEphemeralAlignment, 0u);
  EXPECT_EQ(groupAddress % tbx::kEphemeralAlignment, 0u);
  // The word before each names the ephemeral block holding it.
  for (uintptr_t address : {taskAddress, groupAddress}) {
    // Steps back by the header size to read the block pointer stored there. The address must then
    // lie inside that block: above its start and below its end.
    auto* block = *reinterpret_cast<tbx::MemoryBlock**>(address - tbx::kEphemeralHeaderSize);
    const auto blockAddress = reinterpret_cast<uintptr_t>(block);
    EXPECT_GT(address, blockAddress);
    EXPECT_LT(address, blockAddress + tbx::kEphemeralBlockSize);
  }
  scope.Pop();
  task->Execute();
  delete task;
}

TEST(Task, CheckTaskSizeAcceptsOnlyTheSizeOfATask) {
  tbx::task_detail::CheckTaskSize(sizeof(Task));
  // The child process starts the test binary afresh instead of only forking, which matters once
  // other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(tbx::task_detail::CheckTaskSize(sizeof(Task) + 1), "");
}

// ---------------------------------------------------------------------------
// Groups

TEST(TaskGroupScope, WaitReturnsOnlyAfterATaskAndTheTaskItSpawnedHaveRun) {
  Worker worker;
  std::atomic<bool> outerRan{false};
  std::atomic<bool> innerRan{false};
  TaskGroupScope scope;
  scope.Push();
  PushTask(
      worker.manager,
      [&] {
        // Delays the inner push, so that the main thread is likely to be in Wait already while
        // only the outer task is counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Created on the worker while the task's group is current there.
        PushTask(
            worker.manager,
            [&] {
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
              innerRan = true;
            },
            true);
        outerRan = true;
      },
      true);
  scope.Pop();
  // The two sleeps follow one another on the single worker, so the group stays busy for at least
  // 10 ms after the push, which leaves time for this check.
  EXPECT_TRUE(scope.IsBusy());
  // The inner task is counted while the outer one is still running, so the count can't touch 0
  // between them and let Wait return early.
  scope.Wait();
  EXPECT_TRUE(outerRan);
  EXPECT_TRUE(innerRan);
  EXPECT_FALSE(scope.IsBusy());
}

TEST(TaskGroupScope, TaskUnderAnInnerScopeKeepsTheOuterScopeBusy) {
  TaskGroupScope outer;
  TaskGroupScope inner;
  outer.Push();
  // Pushed while `outer` is current, which makes its group the parent.
  inner.Push();
  EXPECT_EQ(inner.GetGroup()->GetParent(), outer.GetGroup());
  Task* task = new Task([] {}, false);
  // Counts the task in `inner`, the current group. Both scopes are then popped, yet stay busy,
  // because being busy depends on the pending task and not on being current.
  task->SetGroup(tbx::task_detail::GrabGroup());
  inner.Pop();
  outer.Pop();

  EXPECT_TRUE(inner.IsBusy());
  EXPECT_TRUE(outer.IsBusy());
  EXPECT_EQ(outer.GetGroup()->GetPending(), 1);  // the inner group, not the task
  // Finishing the task brings the inner group to 0, which in turn takes the inner group off the
  // outer one's count.
  std::thread worker([task] { task->Execute(); });
  worker.join();
  EXPECT_FALSE(inner.IsBusy());
  EXPECT_FALSE(outer.IsBusy());
  EXPECT_TRUE(task->IsDone());
  delete task;
}

TEST(TaskGroupScope, ReferencesFollowScopeCurrencyAndTasks) {
  TaskGroupScope scope;
  scope.Push();
  tbx::TaskGroup* group = scope.GetGroup();
  EXPECT_EQ(tbx::task_detail::GetGroup(), group);
  EXPECT_EQ(group->GetReferenceCount(), 2);  // the scope's, and being current
  Task* task = new Task([] {}, false);
  task->SetGroup(tbx::task_detail::GrabGroup());
  // The third reference is the task's. Pop then drops the one for being current, and Execute drops
  // the task's, which leaves only the scope's own.
  EXPECT_EQ(group->GetReferenceCount(), 3);
  scope.Pop();
  EXPECT_EQ(tbx::task_detail::GetGroup(), nullptr);
  EXPECT_EQ(group->GetReferenceCount(), 2);
  task->Execute();
  EXPECT_EQ(group->GetReferenceCount(), 1);
  // Execute also clears the task's link to the group, so a finished task doesn't keep its group
  // alive.
  EXPECT_EQ(task->GetGroup(), nullptr);
  delete task;
}

TEST(TaskGroupScope, PushedAgainInTheSameContextPassesAndElsewhereIsReported) {
  tbx_test::LogCapture log;
  const std::string rePush =
      "A task tag can be pushed more than one time as long as it's in the same context";
  TaskGroupScope outer;
  TaskGroupScope scope;
  outer.Push();
  // Both rounds push under the same parent, `outer`, so the second one counts as the same context
  // and nothing is logged.
  for (int i = 0; i < 2; ++i) {
    scope.Push();
    EXPECT_EQ(tbx::task_detail::GetGroup(), scope.GetGroup());
    scope.Pop();
    EXPECT_EQ(tbx::task_detail::GetGroup(), outer.GetGroup());
  }
  outer.Pop();
  EXPECT_FALSE(log.AssertLogged(rePush));

  TaskGroupScope other;
  other.Push();
  // Now `other` is current instead of `outer`, so the context differs. The push is reported but
  // still takes effect, and needs its Pop.
  scope.Push();
  EXPECT_TRUE(log.AssertLogged(rePush));
  // Still linked under its first parent only; popping returns to the group
  // that was current.
  EXPECT_EQ(scope.GetGroup()->GetParent(), outer.GetGroup());
  scope.Pop();
  EXPECT_EQ(tbx::task_detail::GetGroup(), other.GetGroup());
  other.Pop();
  EXPECT_EQ(tbx::task_detail::GetGroup(), nullptr);
}

TEST(TaskGroupScope, UnbalancedPushesAndPopsAreReported) {
  tbx_test::LogCapture log;
  {
    TaskGroupScope first;
    TaskGroupScope second;
    first.Push();
    second.Push();
    first.Pop();  // not the active one: reported, and the active one is popped
    EXPECT_TRUE(log.AssertLogged("TaskGroupScope::Pop can't be called if this one is not the active one"));
    EXPECT_EQ(tbx::task_detail::GetGroup(), first.GetGroup());
    // Again not the active scope: this pops `first`. After the two crossed calls each scope has
    // had one Push and one Pop, and no group is current.
    second.Pop();
    EXPECT_EQ(tbx::task_detail::GetGroup(), nullptr);
    EXPECT_FALSE(log.AssertLogged("m_PushPopCounter == 0"));

    TaskGroupScope neverPopped;
    neverPopped.Push();
    // Takes the group off the thread without going through the scope, so `neverPopped` is
    // destroyed with a push still open, which is what gets reported.
    tbx::task_detail::PopGroup();
  }
  EXPECT_TRUE(log.AssertLogged("m_PushPopCounter == 0"));
}

TEST(TaskGroupScope, ManagedTaskIsDeletedAfterItsGroupCountCameDown) {
  struct Probe : Task {
    Probe(tbx::TaskGroup* watched, std::atomic<int>* seen) : Task(true), watched(watched), seen(seen) {}
    // Runs at the moment of deletion and notes how many tasks the group still counts then. The
    // pointer stays valid because the scope holds a reference to the group.
    ~Probe() override { seen->store(watched->GetPending()); }
    void Run() override {}
    tbx::TaskGroup* watched;
    std::atomic<int>* seen;
  };
  Worker worker;
  // -1 stands for "not deleted yet", as no pending count can have that value.
  std::atomic<int> pendingAtDeletion{-1};
  TaskGroupScope scope;
  scope.Push();
  Task* task = new Probe(scope.GetGroup(), &pendingAtDeletion);
  // Done by hand as PushTask does it, since that helper can create only plain tasks.
  task->SetGroup(tbx::task_detail::GrabGroup());
  EXPECT_EQ(scope.GetGroup()->GetPending(), 1);
  worker.manager.Push(task, true);
  scope.Pop();
  ASSERT_TRUE(EventuallyWithin([&] { return pendingAtDeletion.load() != -1; }));
  // A 1 here would mean the task was deleted before its group had been counted down.
  EXPECT_EQ(pendingAtDeletion.load(), 0);
}
