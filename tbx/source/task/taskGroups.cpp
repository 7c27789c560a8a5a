// Task groups: the per-thread current group, pending counts that propagate to
// ancestor groups, reference counting, and the scope that pushes a group.
#include <new>

#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/core/threadLocal.h"
#include "tbx/task/task.h"

namespace tbx {
namespace {

// Made on first use and never destroyed: workers may still finish tasks
// while static destructors run.
ThreadLocalValue<TaskGroup*>& CurrentGroup() {
  static auto* value = new ThreadLocalValue<TaskGroup*>(nullptr);
  return *value;
}

}  // namespace

// ---------------------------------------------------------------------------
// TaskGroup

TaskGroup::TaskGroup(TaskGroupScope* scope) : mScope(scope), m_ReferenceCounter(0), mPending(0) {}

TaskGroup::~TaskGroup() {
  TBX_ASSERT(m_ReferenceCounter.Load() == 0);
  // The child list is newest first.
  for (TaskGroup* child = mFirstChild; child;) {
    TaskGroup* next = child->mNextSibling;
    child->Release();
    child = next;
  }
}

void* TaskGroup::operator new(size_t size) noexcept { return EphemeralAlloc(size); }

void TaskGroup::operator delete(void* p) { EphemeralFree(p); }

void TaskGroup::Release() {
  if (m_ReferenceCounter.Decrement() == 0) delete this;
}

void TaskGroup::AddTask() {
  AddReference();
  if (mPending.Increment() == 1 && mParent) mParent->AddTask();
}

void TaskGroup::TaskDone() {
  if (mPending.Decrement() == 0 && mParent) mParent->TaskDone();
  Release();
}

// ---------------------------------------------------------------------------
// The current group

namespace task_detail {

TaskGroup* GetGroup() {
  TaskGroup** current = CurrentGroup().get(false);
  return current ? *current : nullptr;
}

TaskGroup* SetGroup(TaskGroup* group) {
  TaskGroup** current = CurrentGroup().get(group != nullptr);
  if (!current) return nullptr;
  TaskGroup* previous = *current;
  *current = group;
  return previous;
}

TaskGroup* GrabGroup() {
  TaskGroup* group = GetGroup();
  if (group) group->AddTask();
  return group;
}

void ReleaseGroup(TaskGroup* group) {
  if (group) group->TaskDone();
}

TaskGroup* PushGroup(TaskGroup* group) {
  TBX_ASSERT(group);
  if (!group) return GetGroup();
  TaskGroup* current = GetGroup();
  // A group is linked into its parent's child list on its first push only:
  // linking it again (a scope pushed a second time) would put it in a list
  // twice and make its sibling link point at itself.
  if (!group->mLinked) {
    group->mLinked = true;
    if (current && current != group) {
      group->mParent = current;
      group->mNextSibling = current->mFirstChild;
      current->mFirstChild = group;
      group->AddReference();
    }
  }
  group->AddReference();  // for being current
  // A group pushed again while it is current keeps the group to return to.
  if (current != group) group->mPrevious = current;
  return SetGroup(group);
}

// Returning to the group current before the push, rather than to the parent,
// differs only after a push into another context (reported by the scope): the
// parent may be gone by then, while the previous group is still pushed and
// so still referenced.
void PopGroup() {
  TaskGroup* group = GetGroup();
  if (!group) return;
  SetGroup(group->mPrevious);
  group->Release();
}

}  // namespace task_detail

// ---------------------------------------------------------------------------
// TaskGroupScope

TaskGroupScope::~TaskGroupScope() {
  TBX_ASSERT(m_PushPopCounter == 0);
  if (m_Group) m_Group->Release();
}

void TaskGroupScope::Push() {
  ++m_PushPopCounter;
  if (m_Group) {
    TBX_ASSERT_MSG(!m_Group || m_Group->GetParent() == task_detail::GetGroup(),
                   "A task tag can be pushed more than one time as long as it's in the same context");
  } else {
    m_Group = new TaskGroup(this);
    if (!m_Group) return;
    m_Group->AddReference();
  }
  task_detail::PushGroup(m_Group);
}

void TaskGroupScope::Pop() {
  --m_PushPopCounter;
  TBX_ASSERT_MSG(task_detail::GetGroup() == m_Group,
                 "TaskGroupScope::Pop can't be called if this one is not the active one");
  task_detail::PopGroup();
}

void TaskGroupScope::Wait() {
  while (m_Group && m_Group->GetPending() != 0) Sleep(0);
}

bool TaskGroupScope::IsBusy() const { return m_Group && m_Group->GetPending() != 0; }

}  // namespace tbx
