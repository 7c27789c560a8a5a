// Reference counts of shared framework objects and the intrusive pointer that
// holds them.
#include "tbx/refCounted.h"

#include <utility>

#include <gtest/gtest.h>

#include "tbx/debugger/alloc.h"
#include "tbx/intrusive_ptr.h"

namespace {

// Checks when a reference count changes, which hooks a release runs and when the object dies. Each
// Tracked object reports to a HookLog that the test keeps outside it, so the counts can still be
// read after the object is destroyed. Going from two references to one runs the single-reference
// hook; going to zero runs the last-reference hook and then the destructor.
struct HookLog {
  int single = 0;
  int last = 0;
  int destroyed = 0;
  int lastBeforeDestroy = 0;  // OnLastReference ran before the destructor
};

class Tracked : public tbx::RefCounted {
 public:
  // Keeps only a reference, so the log must outlive the object; the tests declare it first.
  explicit Tracked(HookLog& log) : mLog(log) {}
  ~Tracked() override { ++mLog.destroyed; }

 protected:
  void OnLastReference() override {
    ++mLog.last;
    // Counts only while the destructor hasn't run, which proves the order of the two. This needs a
    // log used by one object.
    if (mLog.destroyed == 0) ++mLog.lastBeforeDestroy;
  }
  void OnSingleReference() override { ++mLog.single; }

 private:
  HookLog& mLog;
};

TEST(RefCounted, StartFlagOneStartsAtOneAnyOtherAtZero) {
  struct Counted : tbx::RefCounted {
    explicit Counted(int start) : tbx::RefCounted(start) {}
  };
  EXPECT_EQ(Counted(0).GetRefCount(), 0);
  EXPECT_EQ(Counted(1).GetRefCount(), 1);
  EXPECT_EQ(Counted(2).GetRefCount(), 0);
}

TEST(RefCounted, CopiesCountAndHooksRunInOrderOnRelease) {
  HookLog log;
  {
    tbx::intrusive_ptr<Tracked> first(new Tracked(log));
    EXPECT_EQ(first->GetRefCount(), 1);
    {
      tbx::intrusive_ptr<Tracked> second(first);
      EXPECT_EQ(first->GetRefCount(), 2);
    }
    EXPECT_EQ(log.single, 1);
    EXPECT_EQ(log.last, 0);
    EXPECT_EQ(log.destroyed, 0);
    EXPECT_EQ(first->GetRefCount(), 1);
  }
  EXPECT_EQ(log.single, 1);
  EXPECT_EQ(log.last, 1);
  EXPECT_EQ(log.lastBeforeDestroy, 1);
  EXPECT_EQ(log.destroyed, 1);
}

TEST(RefCounted, SelfAssignmentKeepsCountAndObject) {
  HookLog log;
  tbx::intrusive_ptr<Tracked> p(new Tracked(log));
  tbx::intrusive_ptr<Tracked>& alias = p;
  p = alias;
  EXPECT_EQ(p->GetRefCount(), 1);
  // Assigning the raw pointer it already holds must not release first, or the count would drop
  // from 1 to 0 and delete the object.
  p = p.get();
  EXPECT_EQ(p->GetRefCount(), 1);
  EXPECT_EQ(log.destroyed, 0);
  EXPECT_EQ(log.last, 0);
}

TEST(RefCounted, PointerWithoutAddRefStillReleases) {
  HookLog log;
  auto* raw = new Tracked(log);
  raw->AddRef();
  {
    // The false flag takes over the reference added above; counting again would give 2 and keep
    // the object alive after the scope.
    tbx::intrusive_ptr<Tracked> p(raw, false);
    EXPECT_EQ(raw->GetRefCount(), 1);
  }
  EXPECT_EQ(log.destroyed, 1);
}

TEST(RefCounted, ResetEmptiesAndReleases) {
  HookLog log;
  tbx::intrusive_ptr<Tracked> p(new Tracked(log));
  p.reset();
  EXPECT_FALSE(p);
  EXPECT_EQ(p.get(), nullptr);
  EXPECT_EQ(log.destroyed, 1);
  p.reset();  // empty again: nothing to release
  EXPECT_EQ(log.destroyed, 1);
}

TEST(RefCounted, AssignmentReleasesThePreviousObject) {
  HookLog a, b;
  tbx::intrusive_ptr<Tracked> p(new Tracked(a));
  tbx::intrusive_ptr<Tracked> q(new Tracked(b));
  p = q;
  EXPECT_EQ(a.destroyed, 1);
  EXPECT_EQ(q->GetRefCount(), 2);
  tbx::intrusive_ptr<Tracked> moved(std::move(q));
  EXPECT_FALSE(q);
  // The move hands over q's reference, so the count stays at 2, held by p and moved.
  EXPECT_EQ(moved->GetRefCount(), 2);
  p.swap(moved);
  EXPECT_EQ(p.get(), moved.get());
}

TEST(RefCounted, ObjectsLiveInTheCountedDebuggerHeap) {
  HookLog log;
  const int64_t countBefore = tbx::debugger::AllocCount.load();
  const int64_t sizeBefore = tbx::debugger::AllocSize.load();
  {
    tbx::intrusive_ptr<Tracked> p(new Tracked(log));
    EXPECT_EQ(tbx::debugger::AllocCount.load(), countBefore + 1);
    // Compared with the values before, since other allocations may be counted already.
    EXPECT_EQ(tbx::debugger::AllocSize.load(), sizeBefore + static_cast<int64_t>(sizeof(Tracked)));
  }
  EXPECT_EQ(tbx::debugger::AllocCount.load(), countBefore);
  EXPECT_EQ(tbx::debugger::AllocSize.load(), sizeBefore);
}

TEST(RefCounted, ReleaseBelowZeroRunsNoHook) {
  HookLog log;
  Tracked object(log);  // count 0, never held by a pointer
  const int behaviour = tbx::GetAssertBehaviour();
  // The release below zero is deliberate, so its assertion is kept from opening a dialog or
  // logging.
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  object.Release();
  tbx::SetAssertBehaviour(behaviour);
  EXPECT_EQ(object.GetRefCount(), -1);
  EXPECT_EQ(log.single, 0);
  EXPECT_EQ(log.last, 0);
  EXPECT_EQ(log.destroyed, 0);
  object.AddRef();  // back to 0 so the stack object ends quietly
}

}  // namespace
