// Per-thread values: made on first use, one per thread, freed by the thread's
// exit processing or by the object's destruction.
#include "tbx/core/threadLocal.h"

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tbx/core/synchronization.h"
#include "tbx/core/thread.h"

namespace {

// Counts what the create and destroy functions saw; one per test.
struct Lifecycle {
  // Held while either callback touches the counts, since they can run on different threads. The
  // tests read the counts without it, after joining the threads they started.
  std::mutex mutex;
  int created = 0;
  std::vector<int> destroyed;  // the serials of destroyed values, in order
};

// The callbacks receive nothing but the value's address, so they reach the running test's counts
// through this pointer. It is set only between SetUp and TearDown; a callback outside that span
// would dereference null.
Lifecycle* sLifecycle = nullptr;

struct Value {
  int serial;
  int payload;
};

void CreateValue(void* p) {
  std::lock_guard<std::mutex> lock(sLifecycle->mutex);
  // Counts up before storing, so serials start at 1 and match the order of creation. The destroyed
  // list can then tell which value went when.
  static_cast<Value*>(p)->serial = ++sLifecycle->created;
  static_cast<Value*>(p)->payload = 0;
}

void DestroyValue(void* p) {
  std::lock_guard<std::mutex> lock(sLifecycle->mutex);
  sLifecycle->destroyed.push_back(static_cast<Value*>(p)->serial);
}

class ThreadLocalTest : public testing::Test {
 protected:
  void SetUp() override {
    // Asks for the manager first, so that one exists before a test makes values or starts threads.
    tbx::ThreadMgr::Get();
    sLifecycle = &mLifecycle;
  }
  // Runs after the test body has returned, so objects local to the body are already destroyed and
  // their DestroyValue calls still found the counts.
  void TearDown() override { sLifecycle = nullptr; }

  Lifecycle mLifecycle;
};

// A framework thread running one function.
class FunctionThread : public tbx::Thread {
 public:
  template <typename F>
  explicit FunctionThread(F f) : Thread(65536), mFunction(f) {}
  void Run() override { mFunction(); }

 private:
  std::function<void()> mFunction;
};

}  // namespace

TEST_F(ThreadLocalTest, MadeOnFirstUseOnly) {
  tbx::ThreadLocal local(CreateValue, DestroyValue, sizeof(Value));
  EXPECT_EQ(local.Get(false), nullptr);  // asking without create makes nothing
  EXPECT_EQ(mLifecycle.created, 0);
  void* first = local.Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(local.Get(), first);
  EXPECT_EQ(local.Get(false), first);
  EXPECT_EQ(mLifecycle.created, 1);
}

TEST_F(ThreadLocalTest, TypedValueStartsAsCopyOfInitialOnEveryThread) {
  tbx::ThreadLocalValue<int> local(42);
  *local.get() = 7;
  // The caller's value is 7 by now. Seeing 42 shows that a new thread starts from the initial
  // value, not from another thread's current one.
  int seen = 0;
  std::thread([&] {
    seen = *local.get();
    *local.get() = 9;
  }).join();
  EXPECT_EQ(seen, 42);
  EXPECT_EQ(*local.get(), 7);
}

TEST_F(ThreadLocalTest, FreedValueIsMadeAfreshOnNextUse) {
  tbx::ThreadLocal local(CreateValue, DestroyValue, sizeof(Value));
  static_cast<Value*>(local.Get())->payload = 5;
  local.FreeThreadValue();
  EXPECT_EQ(mLifecycle.destroyed, std::vector<int>{1});
  EXPECT_EQ(local.Get(false), nullptr);
  auto* fresh = static_cast<Value*>(local.Get());
  // Serial 2, and a payload of 0 instead of the 5 written before, show that CreateValue ran again
  // for the new value.
  EXPECT_EQ(fresh->serial, 2);
  EXPECT_EQ(fresh->payload, 0);
  local.FreeThreadValue();
  local.FreeThreadValue();  // nothing left: no second destroy
  EXPECT_EQ(mLifecycle.destroyed, (std::vector<int>{1, 2}));
}

TEST_F(ThreadLocalTest, DestructionFreesValuesLeftByThreadsNewestFirst) {
  {
    tbx::ThreadLocal local(CreateValue, DestroyValue, sizeof(Value));
    // Plain threads with no framework record run no exit processing, so
    // their values stay until the object goes.
    for (int i = 0; i < 3; ++i) std::thread([&] { local.Get(); }).join();
    EXPECT_TRUE(mLifecycle.destroyed.empty());
  }
  // Each thread was joined before the next began, so the serials follow the loop: 1, 2, 3. The
  // inner block's end destroyed the object, which freed them in reverse.
  EXPECT_EQ(mLifecycle.destroyed, (std::vector<int>{3, 2, 1}));
}

TEST_F(ThreadLocalTest, FrameworkThreadFreesItsValuesWhenItEnds) {
  tbx::ThreadLocal local(CreateValue, DestroyValue, sizeof(Value));
  int serial = 0;
  FunctionThread thread([&] { serial = static_cast<Value*>(local.Get())->serial; });
  ASSERT_TRUE(thread.Start(0));
  thread.Join();
  EXPECT_EQ(serial, 1);
  // The object is still alive here, so this destroy came from the thread's exit and not from the
  // destructor.
  EXPECT_EQ(mLifecycle.destroyed, std::vector<int>{1});
}

TEST_F(ThreadLocalTest, ForeignThreadWithRecordFreesItsValuesWhenItEnds) {
  tbx::ThreadLocal local(CreateValue, DestroyValue, sizeof(Value));
  std::thread([&] {
    // Without this call the thread would count as a plain one, and its value would stay until the
    // object's destruction.
    tbx::GetThreadIndex();  // gives the thread a framework record
    local.Get();
  }).join();
  EXPECT_EQ(mLifecycle.destroyed, std::vector<int>{1});
}

TEST_F(ThreadLocalTest, CreateAndDestroyMayUseOtherThreadLocals) {
  // Static, so that the two lambdas can name it without capturing; that keeps them convertible to
  // plain function pointers.
  static tbx::ThreadLocalValue<int>* inner = nullptr;
  tbx::ThreadLocalValue<int> innerValue(3);
  inner = &innerValue;
  tbx::ThreadLocal outer([](void* p) { *static_cast<int*>(p) = *inner->get() + 1; },
                         [](void*) { *inner->get() = 0; }, sizeof(int));
  // The create function runs inside outer.Get() and itself calls Get on the inner object: 3 + 1 =
  // 4.
  EXPECT_EQ(*static_cast<int*>(outer.Get()), 4);
  outer.FreeThreadValue();
  EXPECT_EQ(*inner->get(), 0);
  // Nothing of outer's is left on this thread after FreeThreadValue, so its destructor has no
  // value whose destroy function would follow this null pointer.
  inner = nullptr;
}

TEST_F(ThreadLocalTest, RegistryListsLiveObjects) {
  auto contains = [](tbx::ThreadLocal* wanted) {
    tbx::LockScope<tbx::RawMutex> lock(tbx::GetThreadLocalLock());
    for (tbx::ThreadLocal* t = tbx::GetThreadLocalList(); t; t = t->GetNext())
      if (t == wanted) return true;
    return false;
  };
  auto* local = new tbx::ThreadLocal(nullptr, nullptr, 8);
  EXPECT_TRUE(contains(local));
  EXPECT_EQ(tbx::GetThreadLocalList(), local);  // newest at the head
  delete local;
  EXPECT_FALSE(contains(local));
}
