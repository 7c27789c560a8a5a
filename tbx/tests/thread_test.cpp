// Framework threads and the thread manager: numbers and names, mirror records
// for foreign threads, start/exit handlers, restart, the main thread and the
// manager's rebuild after destruction.
#include "tbx/core/thread.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "recordingLogOutput.h"

namespace {

// A framework thread that notes what it sees about itself while it runs.
class RecordingThread : public tbx::Thread {
 public:
  RecordingThread() : Thread(65536) {}

  // Makes Run wait, after taking its number, until `count` threads sharing
  // `arrived` have taken theirs, so that none gives its number back early.
  void HoldUntil(std::atomic<int>* arrived, int count) {
    // Set before Start, because Run reads both fields without a lock.
    mArrived = arrived;
    mCount = count;
  }

  // Writes its findings to plain fields, so a test must Join the thread before reading them. Only
  // the run count is atomic.
  void Run() override {
    index = tbx::GetThreadIndex();
    name = GetName();
    foundItself = tbx::GetCurrentThread() == this;
    isCurrent = IsCurrent();
    statusInRun = GetStatus();
    isMainThread = tbx::IsMainThread();
    osId = tbx::GetCurrentThreadIdentifier();
    int all = -1;
    tbx::GetThreadCounts(all, registered);
    runs.fetch_add(1);
    // Threads that were never given a counter skip the wait and end at once.
    if (mArrived) {
      mArrived->fetch_add(1);
      while (mArrived->load() < mCount) tbx::Sleep(1);
    }
  }

  // The starting values are ones the checks reject, such as number 0 or isMainThread true, so a
  // thread whose Run never ran can't pass by accident.
  int index = 0;
  std::string name;
  bool foundItself = false;
  bool isCurrent = false;
  int statusInRun = -1;
  bool isMainThread = true;
  uint64_t osId = 0;
  int registered = 0;
  std::atomic<int> runs{0};

 private:
  std::atomic<int>* mArrived = nullptr;
  int mCount = 0;
};

class ThreadTest : public testing::Test {
 protected:
  // Names the thread that runs the tests as main before each one, whatever an earlier test did
  // with the manager or the main thread.
  void SetUp() override { tbx::ThreadMgr::Get()->SetMainThread(); }
};

// What handlers saw: (slot, thread id) pairs in call order.
struct HandlerLog {
  std::mutex mutex;
  std::vector<std::pair<int, uint64_t>> calls;
  void Add(int slot) {
    std::lock_guard<std::mutex> lock(mutex);
    // The id is taken inside the call, so it names the thread the handler ran on, not the one that
    // registered it.
    calls.emplace_back(slot, tbx::GetCurrentThreadIdentifier());
  }
  // Picks out one thread's calls and keeps their order, so that entries from other threads don't
  // disturb a check.
  std::vector<int> SlotsOn(uint64_t thread) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<int> slots;
    for (const auto& call : calls)
      if (call.second == thread) slots.push_back(call.first);
    return slots;
  }
};

// The user pointer given at registration. Through it one handler function can serve several slots
// and still log which one was called.
struct HandlerValue {
  HandlerLog* log;
  int slot;
};

void LogHandler(void* value) {
  auto* v = static_cast<HandlerValue*>(value);
  v->log->Add(v->slot);
}

// Fills a handler position where the test cares about the slot and not about the call.
void DoNothing(void*) {}

}  // namespace

TEST_F(ThreadTest, FrameworkThreadsAreNumberedNamedAndRegistered) {
  RecordingThread threads[4];
  std::atomic<int> arrived{0};
  for (RecordingThread& t : threads) {
    // Without the hold, a thread that ended early would free its number for a later one, and the
    // set below could have fewer than four entries.
    t.HoldUntil(&arrived, 4);
    EXPECT_EQ(t.GetStatus(), tbx::Thread::STATUS_STOPPED);
    ASSERT_TRUE(t.Start(0));  // all four start together: their start pauses overlap
  }
  for (RecordingThread& t : threads) t.Join();

  std::set<int> numbers;
  for (RecordingThread& t : threads) {
    EXPECT_GE(t.index, 1);
    EXPECT_LE(t.index, 32);
    numbers.insert(t.index);
    // The name is built from the number: thread 3 is called "thread3". The next check shows that
    // the name outlasts the run.
    EXPECT_EQ(t.name, "thread" + std::to_string(t.index));
    EXPECT_EQ(t.GetName(), t.name);
    EXPECT_TRUE(t.foundItself);
    EXPECT_TRUE(t.isCurrent);
    EXPECT_EQ(t.statusInRun, tbx::Thread::STATUS_RUNNING);
    EXPECT_FALSE(t.isMainThread);
    EXPECT_NE(t.osId, tbx::GetCurrentThreadIdentifier());
    EXPECT_GE(t.registered, 2);  // the main thread and itself at least
    EXPECT_EQ(t.GetStatus(), tbx::Thread::STATUS_STOPPED);
    EXPECT_FALSE(t.IsMirror());
    EXPECT_FALSE(t.IsMain());
  }
  EXPECT_EQ(numbers.size(), 4u);
}

TEST_F(ThreadTest, EndedThreadsNumberGoesToTheNextThread) {
  RecordingThread first;
  ASSERT_TRUE(first.Start(0));
  first.Join();
  RecordingThread second;
  ASSERT_TRUE(second.Start(0));
  second.Join();
  // Holds because the first thread's number is free again by the time its Join returns, and the
  // lowest free number is handed out next.
  EXPECT_EQ(second.index, first.index);

  int foreignFirst = 0;
  int foreignSecond = 0;
  std::thread([&] { foreignFirst = tbx::GetThreadIndex(); }).join();
  std::thread([&] { foreignSecond = tbx::GetThreadIndex(); }).join();
  // 0 is what a thread gets when no number is left, so two failed requests would otherwise pass as
  // equal.
  EXPECT_NE(foreignFirst, 0);
  EXPECT_EQ(foreignSecond, foreignFirst);
}

TEST_F(ThreadTest, SimultaneousRequestsGetDistinctNumbers) {
  // Keeps the threads spinning until all eight exist, so that their requests fall as close
  // together as possible.
  std::atomic<bool> go{false};
  std::atomic<int> done{0};
  std::vector<int> numbers(8, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      // Each thread writes its own element, and the vector is read after the joins, so no lock is
      // needed.
      numbers[i] = tbx::GetThreadIndex();
      // Hold the number until every thread has one: an ended thread's
      // number is free again.
      done.fetch_add(1);
      while (done.load() < 8) std::this_thread::yield();
    });
  go = true;
  for (std::thread& t : threads) t.join();
  const std::set<int> distinct(numbers.begin(), numbers.end());
  EXPECT_EQ(distinct.size(), numbers.size());
  EXPECT_EQ(distinct.count(0), 0u);
}

TEST_F(ThreadTest, NumbersRunOutAfterThirtyTwoThreads) {
  tbx_test::LogCapture log;
  std::promise<void> release;
  // Each holder captures its own copy of the shared future, so the single set_value further down
  // wakes them all.
  std::shared_future<void> released = release.get_future().share();
  std::vector<std::thread> holders;
  std::vector<int> numbers;
  // One at a time, so each takes the lowest free number; stop at the first
  // thread left without one.
  while (holders.size() < 33 && (numbers.empty() || numbers.back() != 0)) {
    std::promise<int> number;
    std::future<int> got = number.get_future();
    holders.emplace_back([&number, released] {
      number.set_value(tbx::GetThreadIndex());
      released.wait();
    });
    // Waits for this thread's answer before the loop makes the next one. That keeps the requests
    // in order, which the sorted check relies on. With number 1 already taken, for example, the
    // holders get 2 to 32 and the next thread gets 0, ending the loop below its limit of 33.
    numbers.push_back(got.get());
  }
  ASSERT_EQ(numbers.back(), 0);
  EXPECT_TRUE(log.AssertLogged("usedId != 0xFFFFFFFF"));
  // Drops the 0 of the thread that was refused, so that the range and order checks see real
  // numbers only.
  numbers.pop_back();
  const std::set<int> distinct(numbers.begin(), numbers.end());
  EXPECT_EQ(distinct.size(), numbers.size());
  EXPECT_GE(*distinct.begin(), 1);
  EXPECT_LE(*distinct.rbegin(), 32);
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));  // lowest free first

  release.set_value();
  for (std::thread& t : holders) t.join();
  int next = 0;
  std::thread([&] { next = tbx::GetThreadIndex(); }).join();
  // With the holders gone, the lowest number they had is the lowest free one again: 2 in the
  // example of numbers 2 to 32.
  EXPECT_EQ(next, numbers.front());
}

TEST_F(ThreadTest, ForeignThreadGetsMirrorRecordOnFirstUse) {
  HandlerLog starts;
  HandlerValue value{&starts, 0};
  const int id = tbx::AddThreadStartExitHandler(LogHandler, nullptr, &value);
  ASSERT_GE(id, 0);
  int all = 0;
  int registeredBefore = 0;
  // Threads registered before this test are in the count as well, so the later checks compare with
  // this reading and not with a fixed number.
  tbx::GetThreadCounts(all, registeredBefore);
  EXPECT_EQ(all, 0);

  tbx::Thread* first = nullptr;
  tbx::Thread* second = nullptr;
  int index = 0;
  int indexAgain = 0;
  uint64_t osId = 0;
  std::string name;
  bool isCurrent = false;
  int registeredDuring = 0;
  // Everything that needs the record is read inside the thread, because the record is given back
  // when the thread ends. Afterwards the test only compares the saved pointers.
  std::thread foreign([&] {
    osId = tbx::GetCurrentThreadIdentifier();
    index = tbx::GetThreadIndex();  // makes the mirror record first
    first = tbx::GetCurrentThread();
    second = tbx::GetCurrentThread();
    indexAgain = tbx::GetThreadIndex();
    name = first->GetName();
    isCurrent = first->IsCurrent();
    EXPECT_TRUE(first->IsMirror());
    EXPECT_FALSE(first->IsMain());
    EXPECT_EQ(first->GetStatus(), tbx::Thread::STATUS_RUNNING);
    EXPECT_NE(first->GetHandle(), nullptr);
    first->Join();  // returns at once
    int ignored = 0;
    tbx::GetThreadCounts(ignored, registeredDuring);
  });
  foreign.join();
  // Removed before the log and the value it points to go out of scope; a thread starting later
  // would otherwise call the handler with a dangling pointer.
  tbx::RemoveThreadStartExitHandler(id);

  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_GE(index, 1);
  EXPECT_EQ(indexAgain, index);
  // rfind with position 0 can only match at the start, so this tests for a prefix; the rest of the
  // name is left open.
  EXPECT_EQ(name.rfind("[tbx] mirror thread ", 0), 0u) << name;
  EXPECT_TRUE(isCurrent);
  EXPECT_EQ(starts.SlotsOn(osId).size(), 1u);  // start handlers ran on it, once
  EXPECT_EQ(registeredDuring, registeredBefore + 1);
  // The thread's end gave its record back.
  int registeredAfter = 0;
  tbx::GetThreadCounts(all, registeredAfter);
  EXPECT_EQ(registeredAfter, registeredBefore);
}

TEST_F(ThreadTest, JoinOnMainOrCallersRecordReturnsAtOnce) {
  tbx::Thread* self = tbx::GetCurrentThread();
  ASSERT_NE(self, nullptr);
  // Waiting for the calling thread's own end could never finish, so Join has to return without
  // waiting and leave the status as it was.
  self->Join();
  EXPECT_EQ(self->GetStatus(), tbx::Thread::STATUS_RUNNING);
  EXPECT_TRUE(self->IsCurrent());
  EXPECT_TRUE(self->IsMain() || self->IsMirror());
}

TEST_F(ThreadTest, FinishedThreadCanBeStartedAgainWithoutJoin) {
  RecordingThread thread;
  ASSERT_TRUE(thread.Start(0));
  // Polls instead of joining, as the test needs a thread that has ended but still has its handle.
  // The limit of 1000 rounds turns a thread that never stops into a failed check instead of a
  // hang.
  for (int i = 0; i < 1000 && thread.GetStatus() != tbx::Thread::STATUS_STOPPED; ++i) tbx::Sleep(1);
  ASSERT_EQ(thread.GetStatus(), tbx::Thread::STATUS_STOPPED);
  EXPECT_NE(thread.GetHandle(), nullptr);  // never joined
  // Start has to cope with the handle left from the first run. The Join after it clears the
  // handle, and the run count of 2 shows that both runs took place.
  ASSERT_TRUE(thread.Start(0));
  thread.Join();
  EXPECT_EQ(thread.runs.load(), 2);
  EXPECT_EQ(thread.GetHandle(), nullptr);
  EXPECT_EQ(thread.GetStatus(), tbx::Thread::STATUS_STOPPED);
}

TEST_F(ThreadTest, HandlerSlotsAreTakenLowestFirstAndRunOut) {
  std::vector<int> ids;
  // Registers until the table refuses with -1. Slots already in use by others make the list
  // shorter than 32, so its length is only bounded.
  for (int id; (id = tbx::AddThreadStartExitHandler(DoNothing, nullptr, nullptr)) >= 0;) ids.push_back(id);
  ASSERT_GE(ids.size(), 3u);
  EXPECT_LE(ids.size(), 32u);
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_EQ(tbx::AddThreadStartExitHandler(DoNothing, nullptr, nullptr), -1);  // all 32 live

  int marker = 0;
  tbx::RemoveThreadStartExitHandler(ids[1]);
  // Every other slot is taken, so the new handler can only land in the one just freed. Its user
  // pointer differs from the null used before, and Remove hands back that pointer, which proves
  // which registration was there.
  EXPECT_EQ(tbx::AddThreadStartExitHandler(DoNothing, nullptr, &marker), ids[1]);
  EXPECT_EQ(tbx::RemoveThreadStartExitHandler(ids[1]), &marker);
  // Slot ids[1] was already emptied above. The rest must go too, or later tests would find no free
  // slot.
  for (size_t i = 0; i < ids.size(); ++i)
    if (i != 1) tbx::RemoveThreadStartExitHandler(ids[i]);

  tbx_test::LogCapture log;
  // Valid ids run from 0 to 31, so 32 is the first one past the end: it gives null and a logged
  // report.
  EXPECT_EQ(tbx::RemoveThreadStartExitHandler(32), nullptr);
  EXPECT_TRUE(log.AssertLogged("id >= 0 && id < "));  // the log shows the size expanded
}

TEST_F(ThreadTest, HandlersRunOnTheThreadStartingAndEndingInSlotOrder) {
  HandlerLog calls;
  HandlerValue values[3] = {{&calls, 0}, {&calls, 0}, {&calls, 0}};
  int ids[3];
  for (int i = 0; i < 3; ++i) {
    ids[i] = tbx::AddThreadStartExitHandler(DoNothing, LogHandler, &values[i]);
    ASSERT_GE(ids[i], 0);
    // The slot is known only once the handler is registered. Filling it in afterwards works
    // because the handler was given the element's address and the thread starts later.
    values[i].slot = ids[i];
  }
  RecordingThread thread;
  ASSERT_TRUE(thread.Start(0));
  thread.Join();
  for (int id : ids) tbx::RemoveThreadStartExitHandler(id);

  // Exit handlers run from the highest slot down: with ids 0, 1 and 2 the thread's log reads 2, 1,
  // 0. They are finished before Join returns.
  EXPECT_EQ(calls.SlotsOn(thread.osId), (std::vector<int>{ids[2], ids[1], ids[0]}));
}

TEST_F(ThreadTest, ExitProcessingAsksTheApplicationHook) {
  // Static, so that the hook can use it without capturing. It is set to zero on each run, since a
  // static keeps its count if the test is repeated in one process.
  static std::atomic<int> hookCalls{0};
  hookCalls = 0;
  tbx::SetThreadExitAppHook([] { hookCalls.fetch_add(1); });
  RecordingThread thread;
  ASSERT_TRUE(thread.Start(0));
  thread.Join();
  tbx::SetThreadExitAppHook(nullptr);
  EXPECT_EQ(hookCalls.load(), 1);
}

TEST_F(ThreadTest, MainThreadFollowsSetAndClear) {
  EXPECT_TRUE(tbx::IsMainThread());
  // Starts as true, so the check fails unless the other thread really stored false.
  bool otherIsMain = true;
  std::thread([&] { otherIsMain = tbx::IsMainThread(); }).join();
  EXPECT_FALSE(otherIsMain);

  // After this no thread counts as main, not even the caller, until SetMainThread names one again.
  tbx::ThreadMgr::Get()->ClearMainThread();
  EXPECT_FALSE(tbx::IsMainThread());
  std::thread([&] { otherIsMain = tbx::IsMainThread(); }).join();
  EXPECT_FALSE(otherIsMain);
  tbx::ThreadMgr::Get()->SetMainThread();
  EXPECT_TRUE(tbx::IsMainThread());
  EXPECT_FALSE(tbx::IsWindowThread());  // nothing records a window thread
}

TEST(Thread, SchedulingPolicyNames) {
  const struct {
    int mode;
    const char* name;
  } cases[] = {{0, "fifo"}, {1, "roundrobin"}, {2, "batch"}, {3, "idle"}, {4, "other"}, {5, "unknown"}};
  for (const auto& c : cases) EXPECT_STREQ(tbx::GetSchedulingPolicyName(c.mode), c.name);
  tbx_test::LogCapture log;
  // Mode 6 gives the same text as mode 5, but it is out of range and so is also reported in the
  // log.
  EXPECT_STREQ(tbx::GetSchedulingPolicyName(6), "unknown");
  EXPECT_TRUE(log.AssertLogged("mode >= 0 && mode < "));
}

TEST(Thread, SuspendAndResumeAreNotSupported) {
  // The base class itself, never started: it has the plain name "thread" without a number, and its
  // status is stopped.
  tbx::Thread thread;
  testing::internal::CaptureStdout();
  EXPECT_EQ(thread.Suspend(), -1);
  EXPECT_EQ(thread.Resume(), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[tbx] Thread::Suspend not supported\n[tbx] Thread::Resume not supported\n");
  EXPECT_EQ(thread.GetName(), "thread");
  EXPECT_EQ(thread.GetStatus(), tbx::Thread::STATUS_STOPPED);
}

TEST_F(ThreadTest, AskingAfterDestroyIsReportedAndBuildsANewManager) {
  tbx::ThreadMgr::Destroy();
  // Begins after Destroy, so the report it finds belongs to the Get call that follows.
  tbx_test::LogCapture log;
  tbx::ThreadMgr* rebuilt = tbx::ThreadMgr::Get();
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_TRUE(log.AssertLogged("s_threadMgr != ThreadMgrDestroyedPtr"));
  EXPECT_TRUE(tbx::IsMainThread());  // the asking thread is the new main thread
  // The calling thread gets a record from the new manager, this time as its main thread, under the
  // name "main".
  tbx::Thread* self = tbx::GetCurrentThread();
  ASSERT_NE(self, nullptr);
  EXPECT_TRUE(self->IsMain());
  EXPECT_EQ(self->GetName(), "main");

  RecordingThread thread;
  ASSERT_TRUE(thread.Start(0));
  thread.Join();
  // Shows that the rebuilt manager can start a thread and find its record from inside it.
  EXPECT_TRUE(thread.foundItself);
}
