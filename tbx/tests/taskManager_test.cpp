// The task queue, the manager's waking of waiters, the waiters' spin and
// sleep, and the director's worker: running, sleeping, waking, stopping.
#include "tbx/task/taskManager.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "recordingLogOutput.h"
#include "taskTesting.h"
#include "tbx/task/task.h"
#include "tbx/task/taskDirector_impl.h"
#include "testSupport.h"

namespace {

using tbx::Task;
using tbx_test::Clock;
using tbx_test::MsSince;
using tbx_test::PushTask;

template <typename Predicate>
bool Eventually(Predicate done) {
  const Clock::time_point start = Clock::now();
  const double limitMs = std::chrono::duration<double, std::milli>(lanthorn::test::kGenerousWait).count();
  // The predicate is asked before the clock, so a condition that already holds succeeds whatever
  // the limit.
  while (!done()) {
    if (MsSince(start) > limitMs) return false;
    std::this_thread::yield();
  }
  return true;
}

// Stand-ins for task pointers where the queue never looks behind them.
Task* Fake(int i) { return reinterpret_cast<Task*>(static_cast<uintptr_t>(i + 1) * 16); }
// The inverse of Fake: Fake(3) is address 64, and 64 / 16 - 1 gives 3 again. The + 1 in Fake keeps
// element 0 from being a null pointer, which Pop returns for an empty queue. A null here gives -1,
// which matches no element.
int FromFake(Task* task) { return static_cast<int>(reinterpret_cast<uintptr_t>(task) / 16) - 1; }

// A director with one worker, as the engine makes it.
struct DirectedManager {
  explicit DirectedManager(tbx::TaskWorkerParams params = {}) { director.SetWorkerCount(1, params, 0); }
  // Declared before the director, which refers to it. Members are destroyed in reverse order, so
  // the director joins its worker while the manager still exists.
  tbx::TaskManager manager;
  tbx::TaskDirector<> director{manager};
};

}  // namespace

// ---------------------------------------------------------------------------
// Queue and manager

TEST(TaskManager, PushWithoutWaitersOnlyQueuesTheTask) {
  tbx::TaskManager manager;
  Task* task = new Task([] {}, false);
  // A wake-up is asked for, but with no waiter registered there is nobody to wake: the task must
  // simply stay in the queue.
  manager.Push(task, true);
  EXPECT_EQ(manager.Size(), 1);
  EXPECT_TRUE(manager.HasWork());
  EXPECT_EQ(manager.Pop(), task);
  EXPECT_EQ(manager.Pop(), nullptr);
  EXPECT_FALSE(manager.HasWork());
  // Popping a task doesn't run it; that is left to whoever popped it. The task isn't managed, so
  // the test deletes it.
  EXPECT_FALSE(task->IsDone());
  delete task;
}

TEST(TaskManager, TasksPushedByOneThreadArePoppedInPushOrder) {
  tbx::TaskManager manager;
  for (int i = 0; i < 100; ++i) manager.Push(Fake(i), false);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(FromFake(manager.Pop()), i);
  EXPECT_EQ(manager.Pop(), nullptr);
}

TEST(ConcurrentQueue, SixteenPushesAndPopsVisitEverySlotOnce) {
  tbx::ConcurrentQueue queue;
  for (int i = 0; i < 16; ++i) queue.Push(Fake(i));
  // The pushes go round the slots rather than filling one, so after 16 of them each slot holds a
  // single element.
  for (int slot = 0; slot < tbx::ConcurrentQueue::kSlotCount; ++slot) EXPECT_EQ(queue.SlotSize(slot), 1);
  for (int i = 0; i < 16; ++i) {
    Task* value = nullptr;
    ASSERT_TRUE(queue.TryPop(value));
    EXPECT_EQ(FromFake(value), i);
    // Pops go round in the same order as the pushes: pop 0 empties slot 0, pop 1 empties slot 1,
    // and so on. This is what keeps one thread's tasks in order.
    EXPECT_EQ(queue.SlotSize(i), 0);
  }
  Task* value = nullptr;
  EXPECT_FALSE(queue.TryPop(value));
}

TEST(ConcurrentQueue, ConcurrentProducersAndConsumersHandOutEveryElementOnce) {
  constexpr int kProducers = 4;
  constexpr int kConsumers = 4;
  constexpr int kPerProducer = 5000;
  constexpr int kTotal = kProducers * kPerProducer;
  tbx::ConcurrentQueue queue;
  // One counter for each element, with the size fixed at construction, because atomics can't be
  // copied or moved by a growing vector.
  std::vector<std::atomic<int>> seen(kTotal);
  std::atomic<int> popped{0};
  std::vector<std::thread> threads;
  for (int p = 0; p < kProducers; ++p)
    threads.emplace_back([&, p] {
      // Each producer has a range of its own: number 2 pushes 10000 to 14999. Every element is
      // therefore pushed once.
      for (int i = 0; i < kPerProducer; ++i) queue.Push(Fake(p * kPerProducer + i));
    });
  for (int c = 0; c < kConsumers; ++c)
    threads.emplace_back([&] {
      // The consumers share `popped` and leave when it reaches 20000. A failed TryPop alone is no
      // reason to stop, as producers may still be pushing.
      while (popped.load() < kTotal) {
        Task* value = nullptr;
        if (queue.TryPop(value)) {
          seen[FromFake(value)].fetch_add(1);
          popped.fetch_add(1);
        } else {
          std::this_thread::yield();
        }
      }
    });
  for (std::thread& thread : threads) thread.join();
  int wrong = 0;
  // Adds 1 for every element not seen exactly once, so lost and doubled ones both count.
  for (std::atomic<int>& count : seen) wrong += count.load() != 1;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(queue.Size(), 0);
}

TEST(TaskManager, DestroyingAManagerWithQueuedTasksIsReported) {
  tbx_test::LogCapture log;
  auto manager = std::make_unique<tbx::TaskManager>();
  manager->Push(Fake(1), false);
  // Destroys the manager here, with a task still queued and the log still capturing.
  manager.reset();
  EXPECT_TRUE(log.AssertLogged("m_ConcurrentTasksQueue.Size() == 0"));
}

// ---------------------------------------------------------------------------
// Waiters

TEST(TaskWaiter, WorkArrivingDuringTheSpinEndsTheWaitWithoutSleeping) {
  tbx::TaskManager manager;
  // A spin window no loaded machine outlasts: a push after the window would
  // find the worker asleep with nobody to wake it, and the test would hang.
  tbx::TaskWaiter waiter(std::chrono::microseconds(lanthorn::test::kGenerousWait).count());
  // Registered before the worker thread starts, so the awake count is already 1 when the watcher
  // begins to look.
  waiter.AddManager(&manager);
  EXPECT_EQ(manager.GetAwakeCount(), 1);
  // Keeps the lowest awake count the watcher sees. A drop to 0, however short, would mean the
  // worker had counted itself asleep.
  std::atomic<int> lowestAwake{1};
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    waiter.Wait();
    returned = true;
  });
  std::thread watcher([&] {
    while (!returned.load()) lowestAwake = std::min(lowestAwake.load(), manager.GetAwakeCount());
  });
  // Lets the worker get into its spin, so that the push arrives during the wait rather than before
  // it.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(returned.load());
  manager.Push(Fake(0), false);  // no wake-up asked for
  worker.join();
  watcher.join();
  // The worker never counted itself asleep: the spin saw the task. (How soon
  // is the machine's business: under a sanitizer and a full load it varies.)
  EXPECT_EQ(lowestAwake.load(), 1);
  EXPECT_FALSE(waiter.IsWaiting());
  // Wait only notices that there is work; it doesn't take the task, which is still there to be
  // popped.
  EXPECT_EQ(manager.Pop(), Fake(0));
  waiter.RemoveManager(&manager);
  EXPECT_EQ(manager.GetAwakeCount(), 0);
}

TEST(TaskWaiter, WakeOnAnAwakeWorkerFailsAndWakeOneTriesTheNextWaiter) {
  tbx::TaskManager manager;
  // A spin time of 0 sends a waiter to sleep without a spin window.
  tbx::TaskWaiter awake(0);
  tbx::TaskWaiter sleeper(0);
  // The order matters: `awake` comes first in the manager, so WakeOne has to get past a waiter
  // that can't be woken to reach `sleeper`.
  manager.AddWaiter(&awake);
  manager.AddWaiter(&sleeper);
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    sleeper.AddManager(&manager);
    sleeper.Wait();
    returned = true;
    sleeper.RemoveManager(&manager);
  });
  // WakeOne must not come before the sleep, as a wake on a waiter that isn't waiting has no
  // effect.
  ASSERT_TRUE(Eventually([&] { return sleeper.IsWaiting(); }));
  // `awake` was never given the manager through AddManager, so it isn't part of this count;
  // `sleeper` counted itself out when it went to sleep.
  EXPECT_EQ(manager.GetAwakeCount(), 0);
  EXPECT_FALSE(awake.Wake());
  EXPECT_FALSE(returned.load());
  manager.WakeOne();
  worker.join();
  EXPECT_TRUE(returned.load());
  EXPECT_FALSE(sleeper.Wake());
  manager.RemoveWaiter(&awake);
  manager.RemoveWaiter(&sleeper);
}

TEST(TaskWaiter, StopWakesASleepingWorkerAndEveryLaterWaitReturnsAtOnce) {
  tbx::TaskManager manager;
  tbx::TaskWaiter waiter(0);
  std::thread worker([&] {
    waiter.AddManager(&manager);
    waiter.Wait();
    // Nobody wakes the worker again, so these waits can end only because the waiter is stopped. If
    // one of them slept, the join below would hang.
    for (int i = 0; i < 3; ++i) waiter.Wait();
    waiter.RemoveManager(&manager);
  });
  // Makes sure that Stop meets a sleeping worker, not one still on its way into the first Wait.
  ASSERT_TRUE(Eventually([&] { return waiter.IsWaiting(); }));
  waiter.Stop();
  worker.join();
  EXPECT_FALSE(waiter.IsEnabled());
  EXPECT_FALSE(waiter.IsWaiting());
}

// ---------------------------------------------------------------------------
// Director

TEST(TaskDirector, OneWorkerRunsPushedTasksOnItsOwnThread) {
  DirectedManager directed;
  ASSERT_EQ(directed.director.GetWorkerCount(), 1);
  EXPECT_EQ(directed.director.GetWorker(0)->GetParams().stackSize, 65536u);
  // Can be a plain variable: the worker writes it before the task is done, and this thread reads
  // it only after Wait has returned.
  std::thread::id ranOn;
  Task* task = PushTask(
      directed.manager, [&] { ranOn = std::this_thread::get_id(); }, false);
  EXPECT_TRUE(task->Wait(1000));
  // A default id belongs to no thread, so this check shows that the task ran at all.
  EXPECT_NE(ranOn, std::thread::id());
  EXPECT_NE(ranOn, std::this_thread::get_id());
  delete task;
}

// 64 KiB is asked for; the thread still gets the 1 MiB a Windows thread has
// reserved behind its committed stack. (Twice the request is used, not more:
// under ThreadSanitizer its thread state takes some 800 KiB of every stack.)
TEST(TaskDirector, WorkerStackHasRoomBeyondTheRequested64KiB) {
  DirectedManager directed;
  std::atomic<int> sum{0};
  Task* task = PushTask(
      directed.manager,
      [&] {
        // 128 KiB is twice the requested stack. `volatile` keeps the compiler from dropping the
        // writes that touch it.
        volatile unsigned char big[128 * 1024];
        // One write every 4096 bytes reaches all 32 steps of the array. The value is the step
        // number, so i = 8192 stores 2, and the sum of 0 to 31 is 496.
        for (size_t i = 0; i < sizeof(big); i += 4096) big[i] = static_cast<unsigned char>(i >> 12);
        int total = 0;
        for (size_t i = 0; i < sizeof(big); i += 4096) total += big[i];
        sum = total;
      },
      false);
  EXPECT_TRUE(task->Wait(1000));
  EXPECT_EQ(sum.load(), 31 * 32 / 2);
  delete task;
}

TEST(TaskDirector, IdleWorkerSleepsOnItsWaiterAndWakesOnPush) {
  DirectedManager directed;
  // With a single worker, an awake count of 0 means that it sleeps on its waiter, so the push
  // below has to wake it.
  ASSERT_TRUE(Eventually([&] { return directed.manager.GetAwakeCount() == 0; }));
  Task* task = PushTask(
      directed.manager, [] {}, false);
  EXPECT_TRUE(task->Wait(1000));
  delete task;
  // Awake again after the wake-up, asleep again once idle.
  ASSERT_TRUE(Eventually([&] { return directed.manager.GetAwakeCount() == 0; }));
}

// Each push lands at a different moment of the worker's way to sleep (busy,
// spinning, setting its waiting flag, asleep); a lost wake-up would leave the
// task queued and the Wait would time out.
TEST(TaskDirector, NoWakeUpIsLostWhilePushesMeetTheWorkerFallingAsleep) {
  DirectedManager directed;
  for (int round = 0; round < 300; ++round) {
    // The pause runs through 0 to 399 microseconds without repeating in 300 rounds: round 7 waits
    // 371, round 8 waits 424 % 400 = 24.
    std::this_thread::sleep_for(std::chrono::microseconds((round * 53) % 400));
    Task* task = PushTask(
        directed.manager, [] {}, false);
    ASSERT_TRUE(task->Wait(1000)) << "round " << round;
    delete task;
  }
}

TEST(TaskDirector, ThousandsOfShortTasksFromSeveralThreadsAllRun) {
  constexpr int kPushers = 4;
  constexpr int kPerPusher = 2000;
  DirectedManager directed;
  std::atomic<int> ran{0};
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> pushers;
  for (int p = 0; p < kPushers; ++p)
    pushers.emplace_back([&] {
      tbx::TaskGroupScope scope;
      // Makes this scope's group current for the pushing thread, so PushTask counts each task in
      // it and Wait below covers exactly this thread's 2000 tasks.
      scope.Push();
      for (int i = 0; i < kPerPusher; ++i) {
        // Managed tasks are not waited for or deleted by their creator, so the group is the only
        // way to learn that they have run.
        PushTask(
            directed.manager, [&ran] { ran.fetch_add(1); }, true);
        // Pauses now and then let the worker fall asleep between bursts.
        if (i % 250 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
      scope.Pop();
      scope.Wait();
    });
  for (std::thread& pusher : pushers) pusher.join();
  EXPECT_EQ(ran.load(), kPushers * kPerPusher);
  EXPECT_LT(MsSince(start), 5000.0);
  EXPECT_EQ(directed.manager.Size(), 0);
}

TEST(TaskDirector, StoppedWorkerRunsEveryTaskItCanPopBeforeLeaving) {
  auto directed = std::make_unique<DirectedManager>();
  // The first task blocks on this gate and keeps the only worker busy, so the 50 tasks pushed
  // after it stay queued until the gate opens.
  std::atomic<bool> gate{false};
  std::atomic<bool> started{false};
  std::atomic<int> ran{0};
  PushTask(
      directed->manager,
      [&] {
        started = true;
        while (!gate.load()) std::this_thread::yield();
        ran.fetch_add(1);
      },
      true);
  ASSERT_TRUE(Eventually([&] { return started.load(); }));
  for (int i = 0; i < 50; ++i)
    PushTask(
        directed->manager, [&] { ran.fetch_add(1); }, true);
  tbx::TaskWorker* worker = directed->director.GetWorker(0);
  // Stop comes before the gate opens, so the worker leaves its first task already stopped, with 50
  // tasks still in the queue.
  worker->Stop();
  // False as soon as Stop is called, although the thread is still inside its task: this isn't a
  // sign that the worker has ended.
  EXPECT_FALSE(worker->IsRunning());
  gate = true;
  directed.reset();  // joins the worker
  EXPECT_EQ(ran.load(), 51);
}

TEST(TaskDirector, DestroyingTheDirectorJoinsItsWorker) {
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  {
    DirectedManager directed;
    PushTask(
        directed.manager,
        [&] {
          started = true;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          finished = true;
        },
        true);
    // The task must already be running when the block ends, so that the destructor meets a busy
    // worker.
    ASSERT_TRUE(Eventually([&] { return started.load(); }));
  }
  // The task sleeps 20 ms before it sets the flag, so a destructor that returned without joining
  // would be caught here.
  EXPECT_TRUE(finished.load());
}

TEST(TaskDirector, WorkerCountGrowsAndShrinksAndMustStayPositive) {
  tbx_test::LogCapture log;
  tbx::TaskManager manager;
  tbx::TaskDirector<> director(manager);
  director.SetWorkerCount(3, tbx::TaskWorkerParams{}, 0);
  EXPECT_EQ(director.GetWorkerCount(), 3);
  // All three workers have to be asleep first, so that shrinking must also wake the two it removes
  // in order to end them.
  ASSERT_TRUE(Eventually([&] { return manager.GetAwakeCount() == 0; }));
  director.SetWorkerCount(1, tbx::TaskWorkerParams{}, 0);
  EXPECT_EQ(director.GetWorkerCount(), 1);
  // A count of 0 is reported and ignored, and the one worker stays.
  director.SetWorkerCount(0, tbx::TaskWorkerParams{}, 0);
  EXPECT_TRUE(log.AssertLogged("n > 0"));
  EXPECT_EQ(director.GetWorkerCount(), 1);

  // The worker left over must still be served by the manager after the growing, shrinking and
  // refused change.
  std::atomic<int> ran{0};
  std::vector<Task*> tasks;
  for (int i = 0; i < 20; ++i)
    tasks.push_back(PushTask(
        manager, [&] { ran.fetch_add(1); }, false));
  // The tasks aren't managed, so each one is waited for and then deleted here.
  for (Task* task : tasks) {
    EXPECT_TRUE(task->Wait(1000));
    delete task;
  }
  EXPECT_EQ(ran.load(), 20);
}
