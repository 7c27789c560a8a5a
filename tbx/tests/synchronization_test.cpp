// Spin locks, mutexes, conditions, sync events and the readers/writer lock:
// their contracts one by one, and each under contention.
#include "tbx/core/synchronization.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "profilerEvents.h"
#include "recordingLogOutput.h"
#include "taskTesting.h"
#include "tbx/core/readWriteMutexLock.h"
#include "tbx/core/syncEvent.h"
#include "tbx/core/thread.h"
#include "tbx/debugger/profiler.h"

namespace {

using tbx_test::Clock;
using tbx_test::MsSince;

// Runs `body` on `count` threads at once and waits for all of them.
template <typename Body>
void RunOnThreads(int count, Body body) {
  std::vector<std::thread> threads;
  // `body` is captured by reference because every thread is joined before this function returns.
  // `i` is copied, since the loop changes it while the threads run.
  for (int i = 0; i < count; ++i) threads.emplace_back([&body, i] { body(i); });
  for (std::thread& t : threads) t.join();
}

}  // namespace

// ---------------------------------------------------------------------------
// Spin locks

TEST(SpinLock, TryLockFailsWhileHeldElsewhere) {
  tbx::SpinLock lock;
  EXPECT_TRUE(lock.TryLock());
  // Starts as the opposite of what is expected, so the check below can't pass on a value the
  // thread never wrote.
  bool otherTook = true;
  // A thread of its own makes the attempt, and the join before `otherTook` is read lets it be a
  // plain bool.
  std::thread([&] { otherTook = lock.TryLock(); }).join();
  EXPECT_FALSE(otherTook);
  lock.Unlock();
  std::thread([&] { otherTook = lock.TryLock(); }).join();
  EXPECT_TRUE(otherTook);
  // The thread that took the lock ended without releasing it, so this one does: a spin lock may be
  // unlocked by a thread other than its taker.
  lock.Unlock();
}

// Writes made inside the lock are seen by the next holder: a plain counter
// raised under it by several threads at once loses no step.
TEST(SpinLock, GuardsAPlainCounterAcrossThreads) {
  tbx::SpinLock lock;
  int64_t counter = 0;
  constexpr int kThreads = 4;
  constexpr int kSteps = 100000;
  RunOnThreads(kThreads, [&](int) {
    for (int i = 0; i < kSteps; ++i) {
      lock.Lock();
      ++counter;
      lock.Unlock();
    }
  });
  EXPECT_EQ(counter, int64_t{kThreads} * kSteps);
  // The last worker's Unlock must have left the lock free; a try on a lock still marked as held
  // would fail here.
  EXPECT_TRUE(lock.TryLock());
  lock.Unlock();
}

// Two Locks by one thread need two Unlocks. The second thread blocks in Lock until then, and its
// flag shows the moment it gets in.
TEST(RecursiveSpinLock, OwnerReentersAndReleasesAfterMatchingUnlocks) {
  tbx::RecursiveSpinLock lock;
  EXPECT_TRUE(lock.Lock());
  EXPECT_TRUE(lock.Lock());  // at once, no deadlock
  std::atomic<bool> otherHolds{false};
  std::thread other([&] {
    lock.Lock();
    otherHolds = true;
    lock.Unlock();
  });
  lock.Unlock();
  // Gives the other thread time to get in wrongly. If it is slow to start, the check below still
  // passes, so the pause can hide an error but never cause a false failure.
  tbx::Sleep(20);
  EXPECT_FALSE(otherHolds.load());  // still held once
  lock.Unlock();
  other.join();
  EXPECT_TRUE(otherHolds.load());
}

// ---------------------------------------------------------------------------
// Mutexes

TEST(Mutex, TryLockHeldElsewhereFailsAfterAboutOneMsWithoutProfilerEvent) {
  tbx::Mutex mutex;
  tbx_test::ProfilerEventRecorder events("tbx/Synchronization/Mutex");
  // Without a marker found, the label lists might stay empty and the equal counts below would
  // prove nothing.
  ASSERT_TRUE(events.Found());
  mutex.Lock();
  // Counted after Lock, so that the failed try is the one mutex call between the two counts.
  const size_t eventsBefore = events.Labels().size();
  bool took = true;
  double waited = 0;
  std::thread([&] {
    const Clock::time_point start = Clock::now();
    took = mutex.TryLock();
    waited = MsSince(start);
  }).join();
  EXPECT_FALSE(took);
  // A little under 1 ms, to allow for timer granularity. The wide upper bound only tells a short
  // wait from one that blocks for good, even on a busy machine.
  EXPECT_GE(waited, 0.9);
  EXPECT_LT(waited, 200.0);
  EXPECT_EQ(events.Labels().size(), eventsBefore);
  mutex.Unlock();

  // A successful try and the unlock each report one event.
  EXPECT_TRUE(mutex.TryLock());
  mutex.Unlock();
  const std::vector<std::string> labels = events.Labels();
  // Must stop the test when there are fewer than two labels: `labels.size() - 2` is unsigned and
  // would wrap round to a huge index.
  ASSERT_GE(labels.size(), 2u);
  EXPECT_EQ(labels[labels.size() - 2], "[tbx] Mutex::Lock");
  EXPECT_EQ(labels.back(), "[tbx] Mutex::Unlock");
}

// The holder's own TryLock succeeds and adds a hold, so two Unlocks are due before another thread
// can get in.
TEST(RawMutex, ReentrantAndExcludesOtherThreads) {
  tbx::RawMutex mutex;
  mutex.Lock();
  EXPECT_TRUE(mutex.TryLock());
  bool otherTook = true;
  std::thread([&] { otherTook = mutex.TryLock(); }).join();
  EXPECT_FALSE(otherTook);
  mutex.Unlock();
  mutex.Unlock();
  std::thread([&] {
    otherTook = mutex.TryLock();
    // The thread that took the mutex also releases it, unlike in the spin lock test, where the
    // main thread unlocks for it.
    if (otherTook) mutex.Unlock();
  }).join();
  EXPECT_TRUE(otherTook);
}

// Every lock keeps a shared counter exact when four threads hammer it; the
// re-entrant ones are taken twice each time.
template <typename Lock>
class LockContention : public testing::Test {};
using ContendedLocks = testing::Types<tbx::SpinLock, tbx::RecursiveSpinLock, tbx::Mutex, tbx::RawMutex>;
TYPED_TEST_SUITE(LockContention, ContendedLocks);

TYPED_TEST(LockContention, KeepsCounterExact) {
  // SpinLock is the one type here that isn't re-entered: its holder would spin in the second Lock
  // forever. For it, `if constexpr` leaves the inner pair out.
  constexpr bool kReentrant = !std::is_same_v<TypeParam, tbx::SpinLock>;
  TypeParam lock;
  int counter = 0;
  RunOnThreads(4, [&](int) {
    for (int i = 0; i < 3000; ++i) {
      // The scope ends with each pass of the loop, so the lock is given up and fought over 12000
      // times, not once per thread.
      tbx::LockScope<TypeParam> outer(lock);
      if constexpr (kReentrant) lock.Lock();
      ++counter;
      if constexpr (kReentrant) lock.Unlock();
    }
  });
  EXPECT_EQ(counter, 12000);
}

// ---------------------------------------------------------------------------
// Condition

class ConditionTest : public testing::Test {
 protected:
  // Starts `count` waiters that each count themselves in under the mutex and
  // wait once with `timeoutMs`; returns once all of them are inside Wait.
  void StartWaiters(int count, uint32_t timeoutMs) {
    for (int i = 0; i < count; ++i) {
      // The thread uses the fixture's members through `this`, so a test that starts waiters must
      // call JoinWaiters before it ends. Destroying a std::thread that is still joinable
      // terminates the program.
      mWaiters.emplace_back([this, timeoutMs] {
        tbx::LockScope<tbx::Mutex> lock(mMutex);
        ++mInside;
        // Only a wait that returns true is counted, so `mWoken` tells woken waiters from those
        // that timed out.
        if (mCondition.Wait(timeoutMs)) ++mWoken;
      });
    }
    // Seeing the count under the mutex means the last waiter has let go of
    // it, which it does only inside Wait, after counting itself in.
    for (;;) {
      tbx::LockScope<tbx::Mutex> lock(mMutex);
      // `mInside` is a running total that is never reset, so StartWaiters fits one call per test.
      // After 3 waiters, a second call for 2 would see 5 and loop forever.
      if (mInside == count) break;
      tbx::Sleep(0);
    }
  }
  void JoinWaiters() {
    for (std::thread& t : mWaiters) t.join();
    mWaiters.clear();
  }

  tbx::Mutex mMutex;
  // Declared after `mMutex`, because members are built in the order of declaration and the
  // condition is bound to that mutex.
  tbx::Condition mCondition{mMutex};
  int mInside = 0;
  // Atomic because a test may read it without the mutex while waiters are still running. `mInside`
  // is touched only under the mutex and can be a plain int.
  std::atomic<int> mWoken{0};
  std::vector<std::thread> mWaiters;
};

// The two calls differ when nobody waits: Broadcast answers 0, while Signal still answers 1. Its
// result therefore doesn't tell whether a thread was woken.
TEST_F(ConditionTest, BroadcastWithoutWaitersReturnsZeroAtOnce) {
  tbx::LockScope<tbx::Mutex> lock(mMutex);
  EXPECT_EQ(mCondition.Broadcast(), 0);
  EXPECT_EQ(mCondition.Signal(), 1);
}

TEST_F(ConditionTest, BroadcastWakesEveryWaiterAndReturnsOne) {
  // A timeout of 0 means no limit, so these waiters can leave only through a wake-up.
  StartWaiters(3, 0);
  {
    tbx::LockScope<tbx::Mutex> lock(mMutex);
    // Returns only once all three have taken their wake-up, although none
    // of them can leave Wait before this thread lets go of the mutex.
    EXPECT_EQ(mCondition.Broadcast(), 1);
    EXPECT_EQ(mCondition.Broadcast(), 0);  // nobody left waiting
  }
  JoinWaiters();
  EXPECT_EQ(mWoken.load(), 3);
}

TEST_F(ConditionTest, SignalWakesOneWaiter) {
  // The limit lets the waiter that gets no signal leave by itself; with 0 the join below would
  // hang. The signal has to arrive within these 100 ms, or both would time out.
  StartWaiters(2, 100);
  {
    tbx::LockScope<tbx::Mutex> lock(mMutex);
    mCondition.Signal();
  }
  JoinWaiters();
  EXPECT_EQ(mWoken.load(), 1);  // the other timed out
}

TEST_F(ConditionTest, WaitWithoutLimitWaitsForSignal) {
  StartWaiters(1, 0);
  // Long enough for a limit of 0 wrongly taken as "return at once" to show up as a woken or
  // finished waiter.
  tbx::Sleep(30);
  EXPECT_EQ(mWoken.load(), 0);
  {
    tbx::LockScope<tbx::Mutex> lock(mMutex);
    mCondition.Signal();
  }
  JoinWaiters();
  EXPECT_EQ(mWoken.load(), 1);
}

TEST_F(ConditionTest, TimedOutWaitReturnsFalseAndLeavesNoWaiterBehind) {
  // Wait is entered with the mutex held, and the scope still releases it at the end, so a
  // timed-out Wait must hand the mutex back to its caller.
  tbx::LockScope<tbx::Mutex> lock(mMutex);
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(mCondition.Wait(10));
  EXPECT_GE(MsSince(start), 9.0);
  EXPECT_EQ(mCondition.Broadcast(), 0);  // the waiter counted itself out
}

TEST(Condition, ProducersAndConsumersLoseNoWakeUp) {
  tbx::Mutex mutex;
  tbx::Condition condition(mutex);
  // The queue, `done` and the three totals are plain variables. They are touched only under
  // `mutex` while threads run, and the totals are read after the last join.
  std::deque<int> queue;
  bool done = false;
  int consumed = 0;
  long long sum = 0;
  int timeouts = 0;
  constexpr int kProducers = 2;
  constexpr int kItems = 1500;

  std::vector<std::thread> consumers;
  for (int c = 0; c < 3; ++c) {
    consumers.emplace_back([&] {
      tbx::LockScope<tbx::Mutex> lock(mutex);
      for (;;) {
        // The condition is checked again after each wake-up: a Broadcast for one item can wake all
        // three consumers, and two of them then find the queue empty.
        while (queue.empty() && !done)
          if (!condition.Wait(2000)) ++timeouts;  // a lost wake-up ends here
        // The loop above ends with an empty queue only when `done` is set. Items still queued at
        // that point are consumed first, so no consumer leaves work behind.
        if (queue.empty()) return;
        sum += queue.front();
        queue.pop_front();
        ++consumed;
      }
    });
  }
  const Clock::time_point start = Clock::now();
  RunOnThreads(kProducers, [&](int p) {
    for (int i = 1; i <= kItems; ++i) {
      tbx::LockScope<tbx::Mutex> lock(mutex);
      queue.push_back(i);
      // Half the producers wake one consumer per item, the others everyone.
      if (p % 2 == 0)
        condition.Signal();
      else
        condition.Broadcast();
    }
  });
  {
    tbx::LockScope<tbx::Mutex> lock(mutex);
    // Set under the mutex, so that no consumer can read the old value and then fall asleep after
    // the Broadcast has passed. The producers are joined by now, so no item follows.
    done = true;
    condition.Broadcast();
  }
  for (std::thread& t : consumers) t.join();
  EXPECT_EQ(timeouts, 0);
  EXPECT_EQ(consumed, kProducers * kItems);
  // Each producer pushes 1 to 1500, which adds up to 1125750; two of them make 2251500. A lost or
  // doubled item would shift this sum or the count above.
  EXPECT_EQ(sum, static_cast<long long>(kProducers) * kItems * (kItems + 1) / 2);
  // The limit equals the timeout of one Wait, so a run that got through only by a wait timing out
  // would be about to miss it.
  EXPECT_LT(MsSince(start), 2000.0);
}

// ---------------------------------------------------------------------------
// SyncEvent

TEST(SyncEvent, SignalLetsExactlyOneWaitPass) {
  tbx::SyncEvent event;
  event.Init();
  EXPECT_FALSE(event.Wait(5));
  event.Signal();
  // The signal came before the wait and is remembered. This wait uses it up, which is why the next
  // one times out.
  EXPECT_TRUE(event.Wait(5));
  EXPECT_FALSE(event.Wait(5));
}

// The event holds two separate wakes. Wait reports true for the single one and uses it up; the
// wake-all flag gives false and stays until ResetAll.
TEST(SyncEvent, WaitIsFalseWhenOnlyWakeAllIsSet) {
  tbx::SyncEvent event(tbx::SyncEvent::InitNow{});
  event.SignalAll();
  EXPECT_FALSE(event.Wait(5));
  EXPECT_FALSE(event.Wait(5));  // stays set
  event.Signal();
  EXPECT_TRUE(event.Wait(5));  // both set: the single wake counts
  event.ResetAll();
  // Neither wake is set any more, so this wait has to last its full 10 ms. The earlier false
  // results were not timed.
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(event.Wait(10));
  EXPECT_GE(MsSince(start), 9.0);
}

TEST(SyncEvent, UseBeforeInitIsReportedAndDoesNothing) {
  tbx_test::LogCapture log;
  tbx::SyncEvent event;
  event.Signal();
  EXPECT_FALSE(event.Wait(1));
  EXPECT_TRUE(log.AssertLogged("m_Initialized"));
  event.Init();
  // The first Init is the proper one; the second must be reported, and under a different condition
  // text from the uses before it.
  event.Init();
  EXPECT_TRUE(log.AssertLogged("m_Initialized == false"));
}

TEST(SyncEvent, PingPongBetweenTwoThreads) {
  tbx::SyncEvent ping(tbx::SyncEvent::InitNow{});
  tbx::SyncEvent pong(tbx::SyncEvent::InitNow{});
  constexpr int kRounds = 300;
  int returned = 0;
  std::thread partner([&] {
    for (int i = 0; i < kRounds; ++i) {
      if (!ping.Wait(2000)) return;
      pong.Signal();
      ++returned;
    }
  });
  int answered = 0;
  for (int i = 0; i < kRounds; ++i) {
    // Ping is raised again only after pong was answered or timed out. While the rounds keep in
    // step, two signals never fall together and count as one.
    ping.Signal();
    if (pong.Wait(2000)) ++answered;
  }
  partner.join();
  EXPECT_EQ(answered, kRounds);
  EXPECT_EQ(returned, kRounds);
}

// ---------------------------------------------------------------------------
// ReadWriteMutexLock

TEST(ReadWriteMutexLock, ReadersShareAndExcludeWriters) {
  tbx::ReadWriteMutexLock lock;
  EXPECT_TRUE(lock.ReadLock());
  EXPECT_TRUE(lock.TryReadLock());
  bool other = true;
  std::thread([&] { other = lock.TryWriteLock(); }).join();
  EXPECT_FALSE(other);
  std::thread([&] {
    other = lock.TryReadLock();
    if (other) lock.ReadUnlock();
  }).join();
  EXPECT_TRUE(other);
  // This thread holds two reads, one from ReadLock and one from TryReadLock. Both must go before
  // the writer below can get in.
  lock.ReadUnlock();
  lock.ReadUnlock();
  std::thread([&] {
    other = lock.TryWriteLock();
    if (other) lock.WriteUnlock();
  }).join();
  EXPECT_TRUE(other);
}

// Three write holds and two read holds are taken by the same thread. The limits of 50 ms turn a
// failed re-entry into a false result instead of a hang.
TEST(ReadWriteMutexLock, WriterReentersAndReadsWithoutWaiting) {
  tbx::ReadWriteMutexLock lock;
  ASSERT_TRUE(lock.WriteLock(50));
  EXPECT_TRUE(lock.ReadLock(50));
  EXPECT_TRUE(lock.WriteLock(50));
  EXPECT_TRUE(lock.TryWriteLock());
  EXPECT_TRUE(lock.TryReadLock());
  lock.ReadUnlock();
  lock.ReadUnlock();
  lock.WriteUnlock();
  // Three write holds less two leaves one, and that alone must still keep readers on other threads
  // out.
  lock.WriteUnlock();

  bool other = true;
  std::thread([&] { other = lock.TryReadLock(); }).join();
  EXPECT_FALSE(other);  // one write hold left
  lock.WriteUnlock();
  std::thread([&] {
    other = lock.TryReadLock();
    if (other) lock.ReadUnlock();
  }).join();
  EXPECT_TRUE(other);
}

TEST(ReadWriteMutexLock, TimedOutLocksTakeNothing) {
  tbx::ReadWriteMutexLock lock;
  ASSERT_TRUE(lock.WriteLock());
  bool read = true;
  double waited = 0;
  // The reader runs on its own thread, because the writing thread would be let in to read at once.
  std::thread([&] {
    const Clock::time_point start = Clock::now();
    read = lock.ReadLock(10);
    waited = MsSince(start);
  }).join();
  EXPECT_FALSE(read);
  EXPECT_GE(waited, 9.0);
  lock.WriteUnlock();
  // Nothing was left held: a writer gets in at once.
  bool wrote = false;
  std::thread([&] {
    wrote = lock.TryWriteLock();
    if (wrote) lock.WriteUnlock();
  }).join();
  EXPECT_TRUE(wrote);
}

TEST(ReadWriteMutexLock, WriteUnlockByAnotherThreadIsReportedAndStillCounts) {
  tbx_test::LogCapture log;
  tbx::ReadWriteMutexLock lock;
  ASSERT_TRUE(lock.WriteLock());
  // Two holds, so that the unlock by the other thread leaves one: it is reported, yet takes the
  // count from 2 to 1.
  ASSERT_TRUE(lock.WriteLock());
  std::thread([&] { lock.WriteUnlock(); }).join();
  EXPECT_TRUE(log.AssertLogged("WriteAccessOwner == GetCurrentThreadId()"));
  lock.WriteUnlock();  // the last hold: free for others now
  bool other = false;
  std::thread([&] {
    other = lock.TryWriteLock();
    if (other) lock.WriteUnlock();
  }).join();
  EXPECT_TRUE(other);
}

TEST(ReadWriteMutexLock, UnmatchedUnlocksAreReportedAndLeaveLockUsable) {
  tbx_test::LogCapture log;
  tbx::ReadWriteMutexLock lock;
  // The result is true even though nothing was held, so a stray unlock shows only in the log.
  EXPECT_TRUE(lock.ReadUnlock());
  EXPECT_TRUE(log.AssertLogged("Readers > 0"));
  EXPECT_TRUE(lock.WriteUnlock());
  EXPECT_TRUE(log.AssertLogged("Writers > 0"));
  bool other = false;
  // A writer and then a reader get in, so the stray unlocks did not leave either count wrong.
  std::thread([&] {
    other = lock.TryWriteLock();
    if (other) lock.WriteUnlock();
  }).join();
  EXPECT_TRUE(other);
  EXPECT_TRUE(lock.TryReadLock());
  lock.ReadUnlock();
}

TEST(ReadWriteMutexLock, DestroyingWhileReadHeldIsReported) {
  tbx_test::LogCapture log;
  {
    // The inner block destroys the lock, still held for reading, while the log is being captured.
    tbx::ReadWriteMutexLock lock;
    ASSERT_TRUE(lock.ReadLock());
  }
  EXPECT_TRUE(log.AssertLogged("Readers == 0"));
}

TEST(ReadWriteMutexLock, ReadersAndWritersKeepInvariantUnderContention) {
  tbx::ReadWriteMutexLock lock;
  int first = 0;
  int second = 0;  // writers keep second == 2 * first
  std::atomic<int> activeReaders{0};
  std::atomic<int> activeWriters{0};
  std::atomic<int> violations{0};
  std::atomic<int> failures{0};
  RunOnThreads(6, [&](int t) {
    // Threads 0 and 1 write, threads 2 to 5 read.
    const bool writer = t < 2;
    for (int i = 0; i < 400; ++i) {
      if (writer) {
        if (!lock.WriteLock(2000)) {
          // A timeout is counted and the pass skipped, as the lock isn't held then. `first` would
          // also fall short of 2 * 400 = 800.
          ++failures;
          continue;
        }
        // fetch_add returns the count before this writer, so anything but 0 means a second writer
        // is inside.
        if (activeWriters.fetch_add(1) != 0 || activeReaders.load() != 0) ++violations;
        ++first;
        second += 2;
        // Counted out before the unlock; otherwise the next holder could see this writer still
        // listed and report a false violation.
        activeWriters.fetch_sub(1);
        lock.WriteUnlock();
      } else {
        if (!lock.ReadLock(2000)) {
          ++failures;
          continue;
        }
        // Readers and writers both count themselves in before looking at the other side, so if the
        // two ever overlap, at least one of them notices.
        activeReaders.fetch_add(1);
        // Also catches a writer caught halfway: with `first` raised to 5 and `second` still at 8,
        // the pair doesn't match.
        if (activeWriters.load() != 0 || second != 2 * first) ++violations;
        activeReaders.fetch_sub(1);
        lock.ReadUnlock();
      }
    }
  });
  EXPECT_EQ(violations.load(), 0);
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(first, 800);
  EXPECT_EQ(second, 1600);
}
