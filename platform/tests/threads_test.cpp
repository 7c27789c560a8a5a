// Threads, thread-local keys, locks, events, semaphores and the clock.
#include "platform/threads.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <limits.h>
#include <pthread.h>

namespace pt = platform::threads;

namespace {

// Turns the ticks since startTicks into milliseconds: at 1,000,000,000 ticks per second,
// 20,000,000 ticks give 20.0. The timing tests compare it with bounds just under the requested
// wait, such as 19 for 20.
double ElapsedMs(uint64_t startTicks) {
  return static_cast<double>(pt::GetTicks() - startTicks) * 1000.0 /
         static_cast<double>(pt::GetTickFrequency());
}

// Filled by the new thread and read by the test after JoinThread, which orders the writes before
// the reads, so plain fields are enough.
struct StackProbe {
  size_t stackSize = 0;
  pt::ThreadId id = 0;
};

void ProbeStack(void* p) {
  auto* probe = static_cast<StackProbe*>(p);
  pthread_attr_t attr;
  // Asks for the attributes of the running thread, hence the stack it really got and not the size
  // requested. The call may allocate inside attr, so attr is destroyed below.
  pthread_getattr_np(pthread_self(), &attr);
  pthread_attr_getstacksize(&attr, &probe->stackSize);
  pthread_attr_destroy(&attr);
  probe->id = pt::CurrentThreadId();
}

}  // namespace

TEST(PlatformThread, RunsFunctionAndReportsItsId) {
  StackProbe probe;
  pt::ThreadHandle* thread = pt::CreateThread(ProbeStack, &probe, 0);
  ASSERT_NE(thread, nullptr);
  const pt::ThreadId id = pt::GetThreadId(thread);
  EXPECT_TRUE(pt::JoinThread(thread));
  EXPECT_NE(id, 0u);
  EXPECT_EQ(probe.id, id);
  EXPECT_NE(id, pt::CurrentThreadId());
  EXPECT_FALSE(pt::JoinThread(thread));  // only once
  // Joining and releasing are separate steps: the handle is still used after the first join and is
  // given up here.
  pt::ReleaseThread(thread);
}

TEST(PlatformThread, StackIsNeverBelowTheSystemMinimum) {
  struct Case {
    size_t requested;
    size_t atLeast;
  };
  // PTHREAD_STACK_MIN is a call to sysconf (a long) in current C libraries.
  const auto systemMinimum = static_cast<size_t>(PTHREAD_STACK_MIN);
  // pthread_attr_setstacksize refuses sizes under PTHREAD_STACK_MIN, so the small requests check
  // that a thread still starts, with at least the minimum. 1 << 20 checks that a larger request is
  // not cut.
  const Case cases[] = {{1, systemMinimum}, {4096, systemMinimum}, {1 << 20, 1 << 20}};
  for (const auto& c : cases) {
    StackProbe probe;
    pt::ThreadHandle* thread = pt::CreateThread(ProbeStack, &probe, c.requested);
    ASSERT_NE(thread, nullptr);
    pt::JoinThread(thread);
    pt::ReleaseThread(thread);
    EXPECT_GE(probe.stackSize, c.atLeast) << "requested " << c.requested;
  }
}

TEST(PlatformThread, NameIsCutTo15Bytes) {
  // Keeps the thread alive while its name is read, because its directory under /proc/self/task
  // goes away when it ends.
  pt::Event release(true);
  pt::ThreadHandle* thread =
      pt::CreateThread([](void* e) { static_cast<pt::Event*>(e)->Wait(); }, &release, 0);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(pt::SetThreadName(thread, "a-rather-long-thread-name"));
  char name[32] = {};
  const std::string path = "/proc/self/task/" + std::to_string(pt::GetThreadId(thread)) + "/comm";
  FILE* comm = std::fopen(path.c_str(), "r");
  ASSERT_NE(comm, nullptr);
  ASSERT_NE(std::fgets(name, sizeof(name), comm), nullptr);
  std::fclose(comm);
  // Linux keeps 16 bytes for a thread name with its terminator, which leaves 15 characters;
  // reading comm adds the newline.
  EXPECT_STREQ(name, "a-rather-long-t\n");
  release.Set();
  pt::JoinThread(thread);
  pt::ReleaseThread(thread);
}

TEST(PlatformThread, AttachedHandleNamesCallerAndCannotBeJoined) {
  pt::ThreadHandle* self = pt::AttachCurrentThread();
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(pt::GetThreadId(self), pt::CurrentThreadId());
  // The handle stands for the calling thread, and a join would have it wait for its own end.
  EXPECT_FALSE(pt::JoinThread(self));
  const uint64_t mask = pt::GetProcessAffinityMask();
  EXPECT_NE(mask, 0u);
  // Uses the mask the process already has, so the setting stays within the permitted processors. A
  // mask of 0 names no processor and is refused.
  EXPECT_TRUE(pt::SetThreadAffinity(self, mask));
  EXPECT_FALSE(pt::SetThreadAffinity(self, 0));
  pt::ReleaseThread(self);
}

TEST(PlatformThread, UnjoinedThreadIsDetachedOnRelease) {
  std::atomic<bool> ran{false};
  pt::ThreadHandle* thread =
      pt::CreateThread([](void* p) { static_cast<std::atomic<bool>*>(p)->store(true); }, &ran, 0);
  ASSERT_NE(thread, nullptr);
  // Released without a join, the thread must still run. The loop below waits for its store, which
  // also keeps ran in scope while the thread needs it.
  pt::ReleaseThread(thread);
  while (!ran.load()) pt::Yield();
}

TEST(PlatformTls, EachThreadSeesItsOwnValue) {
  pt::TlsKey key;
  ASSERT_TRUE(pt::CreateTlsKey(&key));
  EXPECT_EQ(pt::GetTlsValue(key), nullptr);
  int mine = 1;
  ASSERT_TRUE(pt::SetTlsValue(key, &mine));
  // Starts non-null, so the null expected later can only come from the read in the other thread.
  void* seenByOther = &mine;
  std::thread other([&] {
    seenByOther = pt::GetTlsValue(key);
    int theirs = 2;
    pt::SetTlsValue(key, &theirs);
  });
  other.join();
  EXPECT_EQ(seenByOther, nullptr);
  EXPECT_EQ(pt::GetTlsValue(key), &mine);
  pt::DeleteTlsKey(key);
}

TEST(PlatformEvent, AutoResetReleasesExactlyOneWaiter) {
  pt::Event event(false);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i)
    waiters.emplace_back([&] {
      // The waiter that is not released runs into its 150 ms limit, so both joins return.
      if (event.Wait(150)) released.fetch_add(1);
    });
  // Gives both threads time to be inside Wait before the single Set. A late waiter would not
  // change the count, because the event stays set until one wait takes it.
  pt::Sleep(20);
  event.Set();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released.load(), 1);
  EXPECT_FALSE(event.Wait(0));  // consumed
}

TEST(PlatformEvent, AutoResetStaysSetUntilOneWaiterComes) {
  pt::Event event(false);
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0));
}

TEST(PlatformEvent, ManualResetStaysSetUntilReset) {
  pt::Event event(true);
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(10));
  event.Reset();
  EXPECT_FALSE(event.Wait(0));
}

TEST(PlatformEvent, ManualResetReleasesEveryWaiterEvenWhenResetAtOnce) {
  pt::Event event(true);
  std::atomic<int> released{0};
  std::atomic<int> waiting{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      // Counted just before Wait, so a count of 3 does not yet mean that all three are blocked;
      // the sleep after the loop covers that gap.
      waiting.fetch_add(1);
      if (event.Wait(1000)) released.fetch_add(1);
    });
  while (waiting.load() < 3) pt::Yield();
  pt::Sleep(20);
  event.Set();
  // A waiter that woke and looked only at the flag would find it clear again and wait on until its
  // time ran out. The release must therefore count for each thread that was waiting at the Set.
  event.Reset();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released.load(), 3);
}

TEST(PlatformEvent, WaitTimesOut) {
  pt::Event event(false);
  const uint64_t start = pt::GetTicks();
  EXPECT_FALSE(event.Wait(20));
  EXPECT_GE(ElapsedMs(start), 19.0);
}

TEST(PlatformEvent, WaitAnyReturnsTheIndexThatReleasedIt) {
  // Only index 2 is manual-reset, so its set state survives a successful WaitAny, while a success
  // on 0 or 1 uses the event up.
  pt::Event a(false), b(false), c(true);
  pt::Event* events[] = {&a, &b, &c};
  c.Set();
  EXPECT_EQ(pt::Event::WaitAny(events, 3, 0), 2);
  b.Set();
  EXPECT_EQ(pt::Event::WaitAny(events, 3, 0), 1);  // lowest set index
  EXPECT_EQ(pt::Event::WaitAny(events, 3, 0), 2);  // b consumed, c manual
  c.Reset();
  const uint64_t start = pt::GetTicks();
  EXPECT_EQ(pt::Event::WaitAny(events, 3, 15), -1);
  EXPECT_GE(ElapsedMs(start), 14.0);

  std::thread setter([&] {
    pt::Sleep(10);
    b.Set();
  });
  EXPECT_EQ(pt::Event::WaitAny(events, 3, 1000), 1);
  setter.join();
  EXPECT_FALSE(b.Wait(0));  // the wait consumed it
}

TEST(PlatformSemaphore, CountsBetweenZeroAndMaximum) {
  // Starts at 2 of at most 3. Two waits bring it to 0 and Release(3) to 3; one more would make 4
  // and is refused, so exactly three waits succeed afterwards.
  pt::Semaphore semaphore(2, 3);
  EXPECT_TRUE(semaphore.TryWait());
  EXPECT_TRUE(semaphore.TryWait());
  EXPECT_FALSE(semaphore.TryWait());
  EXPECT_TRUE(semaphore.Release(3));
  EXPECT_FALSE(semaphore.Release(1));  // past the maximum: nothing added
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(semaphore.TryWait());
  EXPECT_FALSE(semaphore.TryWait());
  EXPECT_FALSE(semaphore.Release(0));
}

TEST(PlatformSemaphore, TimedWaitAndCrossThreadRelease) {
  pt::Semaphore semaphore(0, 10);
  const uint64_t start = pt::GetTicks();
  EXPECT_FALSE(semaphore.Wait(15));
  EXPECT_GE(ElapsedMs(start), 14.0);
  std::thread releaser([&] {
    pt::Sleep(5);
    // One release of 2 serves both waits below and leaves 0 for the last TryWait.
    semaphore.Release(2);
  });
  EXPECT_TRUE(semaphore.Wait(1000));
  EXPECT_TRUE(semaphore.Wait(1000));
  releaser.join();
  EXPECT_FALSE(semaphore.TryWait());
}

TEST(PlatformMutex, RecursiveMutexTimedTryLockFromAnotherThreadFails) {
  pt::RecursiveMutex mutex;
  mutex.Lock();
  // The mutex is now held twice, hence the two Unlock calls before the last thread can take it.
  EXPECT_TRUE(mutex.TryLock(1));  // its holder re-enters
  bool otherTook = true;
  double waitedMs = 0;
  std::thread other([&] {
    const uint64_t start = pt::GetTicks();
    otherTook = mutex.TryLock(1);
    waitedMs = ElapsedMs(start);
    if (otherTook) mutex.Unlock();
  });
  other.join();
  EXPECT_FALSE(otherTook);
  // The failed try must really have waited about its 1 ms; the wide upper bound leaves room for a
  // busy machine.
  EXPECT_GE(waitedMs, 0.9);
  EXPECT_LT(waitedMs, 200.0);
  mutex.Unlock();
  mutex.Unlock();
  std::thread after([&] {
    otherTook = mutex.TryLock(1);
    if (otherTook) mutex.Unlock();
  });
  after.join();
  EXPECT_TRUE(otherTook);
}

TEST(PlatformMutex, PlainMutexExcludesOtherThreads) {
  pt::Mutex mutex;
  // A plain int, so the mutex alone keeps increments from being lost: 4 threads times 2000 make
  // 8000.
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        mutex.Lock();
        ++counter;
        mutex.Unlock();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 8000);
  EXPECT_TRUE(mutex.TryLock());
  bool otherTook = true;
  std::thread other([&] { otherTook = mutex.TryLock(); });
  other.join();
  EXPECT_FALSE(otherTook);
  mutex.Unlock();
}

TEST(PlatformClock, MonotonicTicksAdvanceWithSleep) {
  EXPECT_EQ(pt::GetTickFrequency(), 1000000000u);
  const uint64_t start = pt::GetTicks();
  pt::Sleep(20);
  const uint64_t end = pt::GetTicks();
  EXPECT_GE(ElapsedMs(start), 19.0);
  EXPECT_GE(end, start);
  pt::Sleep(0);  // yields
  pt::Yield();
}
