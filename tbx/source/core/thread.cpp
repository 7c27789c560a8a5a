// Framework threads over platform threads: the thread object and its body,
// the thread manager with its lists, mirror records for foreign threads,
// start/exit handlers and the small thread numbers.
#include "tbx/core/thread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "platform/threads.h"
#include "tbx/core/alloc.h"
#include "tbx/core/assert.h"
#include "tbx/core/inlines.h"
#include "tbx/core/threadLocal.h"
#include "tbx/debugger/profiler.h"

namespace tbx {
namespace {

namespace pt = platform::threads;

// On Windows a thread's stack size is what is committed at first; at least
// 1 MiB of address space is reserved behind it. POSIX stacks are exactly the
// size asked for, so that reservation is kept as a floor.
constexpr size_t kMinimumStackReserve = size_t{1} << 20;

const char* const schedulingPolicies[] = {"fifo", "roundrobin", "batch", "idle", "other", "unknown"};

ThreadMgr* const ThreadMgrDestroyedPtr = reinterpret_cast<ThreadMgr*>(uintptr_t{0xDEADDEAD});
std::atomic<ThreadMgr*> s_threadMgr{nullptr};

// Bit i set: thread number i + 1 is taken.
std::atomic<uint32_t> sUsedThreadNumbers{0};

std::atomic<ThreadExitAppHook> sThreadExitAppHook{nullptr};

using debugger::ThreadCategory;

// The calling thread's record, stamped with the manager it belongs to: a
// manager that is destroyed deletes its records, and a later one must not
// hand those out again.
struct ThisThread {
  Thread* thread;
  uint32_t manager;
};

// Counts the managers built so far; the live one's number.
std::atomic<uint32_t> sThreadMgrGeneration{0};

// Made on first use and never destroyed: threads may still ask for their
// record and number while static destructors run at exit.
ThreadLocalValue<ThisThread>& gThisTbxThread() {
  static auto* value = new ThreadLocalValue<ThisThread>(ThisThread{nullptr, 0});
  return *value;
}

// The calling thread's record under the live manager, or null.
Thread* GetThisThread() {
  const ThisThread* slot = gThisTbxThread().get(false);
  return slot && slot->thread && slot->manager == sThreadMgrGeneration.load() ? slot->thread : nullptr;
}

bool SetThisThread(Thread* thread) {
  ThisThread* slot = gThisTbxThread().get();
  if (slot) *slot = {thread, sThreadMgrGeneration.load()};
  return slot != nullptr;
}

ThreadLocalValue<int32_t>& ThreadNumberValue() {
  static auto* value = new ThreadLocalValue<int32_t>(0);
  return *value;
}

// The manager when it exists, without creating it or reporting its absence.
ThreadMgr* ExistingThreadMgr() {
  ThreadMgr* mgr = s_threadMgr.load(std::memory_order_acquire);
  return mgr == ThreadMgrDestroyedPtr ? nullptr : mgr;
}

template <typename T, typename... Args>
T* NewFromFramework(Args&&... args) {
  void* memory = Alloc(sizeof(T));
  if (!memory) {
    std::fprintf(stderr, "[tbx] out of memory for a thread record\n");
    std::abort();
  }
  return new (memory) T(std::forward<Args>(args)...);
}

// Runs exit processing for a foreign thread with a mirror record when the
// thread ends, so its number and list entries come back even when its code
// never calls NotifyThreadExit. C++ thread-local destructors run before the
// platform releases the thread's keys, so its values are still readable.
struct ForeignThreadExit {
  bool armed = false;
  ~ForeignThreadExit() {
    if (!armed) return;
    if (ThreadMgr* mgr = ExistingThreadMgr()) mgr->OnThreadExit();
  }
};

thread_local ForeignThreadExit tForeignThreadExit;

// Set while the calling thread builds the manager or reports its absence, so
// that a nested Get (from the assertion report's logging, say) neither
// builds a second one nor reports again.
thread_local bool tInThreadMgrGet = false;

// Set while the calling thread takes its number.
thread_local bool tTakingThreadNumber = false;

}  // namespace

// ---------------------------------------------------------------------------
// Platform part

class ThreadImpl {
 public:
  ThreadImpl(Thread* thread, const char* name) : mThread(thread), mName(name) {}
  ~ThreadImpl() {
    if (pt::ThreadHandle* handle = mHandle.exchange(nullptr)) pt::ReleaseThread(handle);
  }

  void AttachCurrent() {
    mHandle.store(pt::AttachCurrentThread());
    mThreadId.store(pt::CurrentThreadId());
  }

  void SetName(const std::string& name) {
    LockScope<SpinLock> lock(mNameLock);
    mName = name;
  }

  std::string GetName() {
    LockScope<SpinLock> lock(mNameLock);
    return mName;
  }

  Thread* mThread;
  SpinLock mNameLock;  // the body names its thread while others may read the name
  std::string mName;
  std::atomic<int> mPriority{0};
  std::atomic<pt::ThreadHandle*> mHandle{nullptr};
  std::atomic<uint64_t> mThreadId{0};
  bool mMain = false;
  // Set once Start has stored the handle of the run it began; the body waits
  // for it before it names or prioritises its thread.
  std::atomic<bool> mStarted{false};
};

// ---------------------------------------------------------------------------
// Thread

Thread::Thread(uint32_t stackSize)
    : mStackSize(stackSize), mStatus(STATUS_STOPPED), mImpl(NewFromFramework<ThreadImpl>(this, "thread")) {}

Thread::Thread(MainTag)
    : mStackSize(0), mStatus(STATUS_RUNNING), mImpl(NewFromFramework<ThreadImpl>(this, "main")) {
  mImpl->AttachCurrent();
  mImpl->mMain = true;
}

Thread::Thread(MirrorTag)
    : mStackSize(0), mStatus(STATUS_RUNNING), mImpl(NewFromFramework<ThreadImpl>(this, "thread")) {
  mImpl->AttachCurrent();
}

Thread::~Thread() {
  Join();
  mImpl->~ThreadImpl();
  Free(mImpl);
}

bool Thread::Start(ThreadRunnable* runnable, int priority) {
  mRunnable = runnable;
  mImpl->mPriority.store(priority);
  mStatus = STATUS_WAITINGTOSTART;

  pt::ThreadHandle* mHandle = mImpl->mHandle.exchange(nullptr);
  TBX_ASSERT(mHandle == 0 || mStatus.Load() == STATUS_WAITINGTOSTART);
  if (mHandle) {
    // A run that was never joined: its body has ended or is ending. Join it
    // so the platform thread is reclaimed (a body restarting its own thread
    // object cannot join itself; its thread is detached instead).
    if (!IsCurrent()) pt::JoinThread(mHandle);
    pt::ReleaseThread(mHandle);
    mImpl->mThreadId.store(0);
  }

  mImpl->mStarted.store(false);
  const size_t stackSize = mStackSize == 0 ? 0 : std::max<size_t>(mStackSize, kMinimumStackReserve);
  pt::ThreadHandle* handle =
      pt::CreateThread([](void* self) { static_cast<Thread*>(self)->Body(); }, this, stackSize);
  if (!handle) return false;
  mImpl->mThreadId.store(pt::GetThreadId(handle));
  mImpl->mHandle.store(handle);
  mImpl->mStarted.store(true);
  mImpl->mStarted.notify_all();
  SetPriority(priority);
  return true;
}

bool Thread::Start(int priority) { return Start(this, priority); }

void Thread::Body() {
  mImpl->mStarted.wait(false);
  mStatus = STATUS_RUNNING;
  // The manager of this run, also for its end: exit processing and removal
  // must reach the same manager even while it is being destroyed.
  ThreadMgr* mgr = ThreadMgr::Get();
  if (mgr) {
    mgr->AddThread(this);
    mgr->CallStartHandlers();
  }
  tbx::Sleep(10);
  SetName("thread" + std::to_string(GetThreadIndex()));
  SetPriority(GetPriority());
  if (mRunnable) mRunnable->Run();
  if (mgr) {
    mgr->OnThreadExit();
    mgr->RemoveThread(this);
  }
  // Last touch of this object: a thread that polls for 3 may restart or
  // destroy it from here on.
  mStatus = STATUS_STOPPED;
}

void Thread::Join() {
  if (IsMain() || IsMirror()) return;
  debugger::ProfilerScope scope("tbx::Thread::Join", nullptr, ThreadCategory());
  pt::ThreadHandle* handle = mImpl->mHandle.exchange(nullptr);
  if (!handle) return;
  // A body joining its own thread would wait forever; its thread is detached.
  if (!IsCurrent()) pt::JoinThread(handle);
  pt::ReleaseThread(handle);
  mImpl->mThreadId.store(0);
}

int Thread::Suspend() {
  if (IsMain()) return 1;
  std::fputs("[tbx] Thread::Suspend not supported\n", stdout);
  return -1;
}

int Thread::Resume() {
  if (IsMain()) return 1;
  std::fputs("[tbx] Thread::Resume not supported\n", stdout);
  return -1;
}

void Thread::SetPriority(int priority) {
  mImpl->mPriority.store(priority);
  pt::SetThreadPriority(mImpl->mHandle.load(), priority);
}

int Thread::GetPriority() const { return mImpl->mPriority.load(); }

void Thread::SetAffinityMask(uint32_t mask) {
  // Before Start there is no thread to act on; the mask then has no effect.
  if (pt::ThreadHandle* handle = mImpl->mHandle.load()) pt::SetThreadAffinity(handle, mask);
}

uint32_t Thread::GetAffinityMask() const { return static_cast<uint32_t>(pt::GetProcessAffinityMask()); }

void Thread::SetName(const std::string& name) {
  if (pt::ThreadHandle* handle = mImpl->mHandle.load()) pt::SetThreadName(handle, name.c_str());
  mImpl->SetName(name);
}

std::string Thread::GetName() const { return mImpl->GetName(); }

void* Thread::GetHandle() const { return mImpl->mHandle.load(); }

bool Thread::IsMain() const { return mImpl->mMain; }

bool Thread::IsCurrent() const { return mImpl->mThreadId.load() == pt::CurrentThreadId(); }

void Thread::Sleep(uint32_t ms) { pt::Sleep(ms); }

// ---------------------------------------------------------------------------
// ThreadMgr

ThreadMgr* ThreadMgr::Get() {
  ThreadMgr* mgr = s_threadMgr.load(std::memory_order_acquire);
  if (mgr && mgr != ThreadMgrDestroyedPtr) return mgr;
  if (tInThreadMgrGet) return nullptr;
  tInThreadMgrGet = true;
  // Asking after Destroy is reported; the program then goes on with a new
  // manager (the asking thread becomes the main thread), since threads,
  // mirrors and handlers cannot work without one.
  if (mgr == ThreadMgrDestroyedPtr) TBX_ASSERT(s_threadMgr != ThreadMgrDestroyedPtr);
  {
    // The first call normally comes from the main thread at start-up; the
    // lock only keeps two first calls from building two managers.
    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);
    mgr = s_threadMgr.load(std::memory_order_acquire);
    if (!mgr || mgr == ThreadMgrDestroyedPtr) {
      mgr = new ThreadMgr();
      s_threadMgr.store(mgr, std::memory_order_release);
    }
  }
  tInThreadMgrGet = false;
  return mgr;
}

void ThreadMgr::Destroy() {
  ThreadMgr* mgr = s_threadMgr.load(std::memory_order_acquire);
  if (!mgr || mgr == ThreadMgrDestroyedPtr) return;
  s_threadMgr.store(ThreadMgrDestroyedPtr, std::memory_order_release);
  delete mgr;
}

ThreadMgr::ThreadMgr() : mMainThread(Thread::MainTag{}) {
  sThreadMgrGeneration.fetch_add(1);  // records of an earlier manager are void from here on
  InitMainThread();
}

void ThreadMgr::InitMainThread() {
  AddThread(&mMainThread);
  mMainThreadId.store(pt::CurrentThreadId());
  {
    LockScope<RawMutex> lock(GetThreadLocalLock());
    for (ThreadLocal* value = GetThreadLocalList(); value; value = value->GetNext()) value->AllocateKey();
  }
  SetThisThread(&mMainThread);
  TBX_ASSERT(GetThisThread() == &mMainThread);
  CallStartHandlers();
}

ThreadMgr::~ThreadMgr() {
  // Threads still running end by removing themselves under the list lock, so
  // they are joined outside it.
  Thread* running[TBX_ASIZEOF(mThreads)];
  Thread* mirrors[TBX_ASIZEOF(mMirrorThreads)];
  int numRunning = 0;
  int numMirrors = 0;
  {
    LockScope<RecursiveSpinLock> lock(mListLock);
    for (int i = 0; i < mNumThreads; ++i)
      if (mThreads[i] != &mMainThread) running[numRunning++] = mThreads[i];
    for (int i = 0; i < mNumMirrorThreads; ++i) mirrors[numMirrors++] = mMirrorThreads[i];
    mNumThreads = 0;
    mNumMirrorThreads = 0;
  }
  for (int i = 0; i < numRunning; ++i) running[i]->Join();  // mirrors return at once
  for (int i = 0; i < numMirrors; ++i) delete mirrors[i];
}

void ThreadMgr::AddThread(Thread* thread) {
  LockScope<RecursiveSpinLock> lock(mListLock);
  TBX_ASSERT(mNumThreads >= 0 && mNumThreads < TBX_ASIZEOF(mThreads));
  if (mNumThreads >= 0 && mNumThreads < TBX_ASIZEOF(mThreads)) mThreads[mNumThreads++] = thread;
  if (thread != &mMainThread) SetThisThread(thread);
}

void ThreadMgr::RemoveThread(Thread* thread) {
  LockScope<RecursiveSpinLock> lock(mListLock);
  for (int i = 0; i < mNumThreads; ++i) {
    if (mThreads[i] == thread) {
      mThreads[i] = mThreads[--mNumThreads];
      mThreads[mNumThreads] = nullptr;
      return;
    }
  }
}

Thread* ThreadMgr::GetCurrentThread() {
  if (Thread* thread = GetThisThread()) return thread;
  Thread* mirror = new Thread(Thread::MirrorTag{});
  // Stored before the start handlers run, so that a handler asking for the
  // current thread finds this record instead of making another one.
  if (!SetThisThread(mirror)) {
    delete mirror;
    return nullptr;
  }
  AddMirrorThread(mirror);
  tForeignThreadExit.armed = true;
  return mirror;
}

void ThreadMgr::AddMirrorThread(Thread* thread) {
  LockScope<RecursiveSpinLock> lock(mListLock);
  char name[48];
  std::snprintf(name, sizeof(name), "[tbx] mirror thread %d", mNumMirrorThreads);
  thread->SetName(name);
  TBX_ASSERT(mNumThreads >= 0 && mNumThreads < TBX_ASIZEOF(mThreads));
  if (mNumThreads >= 0 && mNumThreads < TBX_ASIZEOF(mThreads)) mThreads[mNumThreads++] = thread;
  TBX_ASSERT(mNumMirrorThreads >= 0 && mNumMirrorThreads < TBX_ASIZEOF(mMirrorThreads));
  if (mNumMirrorThreads >= 0 && mNumMirrorThreads < TBX_ASIZEOF(mMirrorThreads))
    mMirrorThreads[mNumMirrorThreads++] = thread;
  thread->mMirror = 1;
  CallStartHandlers();
}

int ThreadMgr::AddStartExitHandler(HandlerFn start, HandlerFn exit, void* value) {
  LockScope<SpinLock> lock(mHandlerLock);
  for (int i = 0; i < TBX_ASIZEOF(mStartExitHandlers); ++i) {
    if (!mStartExitHandlers[i].start) {
      mStartExitHandlers[i] = {start, exit, value};
      return i;
    }
  }
  return -1;
}

void* ThreadMgr::RemoveStartExitHandler(int id) {
  LockScope<SpinLock> lock(mHandlerLock);
  TBX_ASSERT(id >= 0 && id < TBX_ASIZEOF(mStartExitHandlers));
  if (id < 0 || id >= TBX_ASIZEOF(mStartExitHandlers)) return nullptr;
  void* value = mStartExitHandlers[id].value;
  mStartExitHandlers[id] = {};
  return value;
}

// The handlers run without the lock (they may register handlers themselves);
// they are copied under it so that a registration on another thread is seen
// whole or not at all.
void ThreadMgr::CallStartHandlers() {
  Handler handlers[TBX_ASIZEOF(mStartExitHandlers)];
  {
    LockScope<SpinLock> lock(mHandlerLock);
    for (int i = 0; i < TBX_ASIZEOF(mStartExitHandlers); ++i) handlers[i] = mStartExitHandlers[i];
  }
  for (const Handler& handler : handlers)
    if (handler.start) handler.start(handler.value);
}

void ThreadMgr::OnThreadExit() {
  Handler handlers[TBX_ASIZEOF(mStartExitHandlers)];
  {
    LockScope<SpinLock> lock(mHandlerLock);
    for (int i = 0; i < TBX_ASIZEOF(mStartExitHandlers); ++i) handlers[i] = mStartExitHandlers[i];
  }
  for (int i = TBX_ASIZEOF(handlers) - 1; i >= 0; --i)
    if (handlers[i].exit) handlers[i].exit(handlers[i].value);

  if (ThreadExitAppHook hook = sThreadExitAppHook.load()) hook();

  ReleaseThreadIndex();

  // A mirror record belongs to its thread: it goes with the thread, also when
  // the lists were full and it never made it into them.
  Thread* mirror = nullptr;
  if (Thread* self = GetThisThread(); self && self->IsMirror()) {
    LockScope<RecursiveSpinLock> lock(mListLock);
    mirror = self;
    for (int i = 0; i < mNumMirrorThreads; ++i) {
      if (mMirrorThreads[i] == self) {
        mMirrorThreads[i] = mMirrorThreads[--mNumMirrorThreads];
        mMirrorThreads[mNumMirrorThreads] = nullptr;
        break;
      }
    }
    RemoveThread(mirror);
  }

  {
    LockScope<RawMutex> lock(GetThreadLocalLock());
    for (ThreadLocal* value = GetThreadLocalList(); value; value = value->GetNext()) value->FreeThreadValue();
  }

  // The mirror is off both lists and this thread no longer points at it;
  // should the thread use the framework again it gets a new one.
  if (mirror) {
    tForeignThreadExit.armed = false;
    delete mirror;
  }
}

void ThreadMgr::SetMainThread() { mMainThreadId.store(pt::CurrentThreadId()); }

void ThreadMgr::ClearMainThread() { mMainThreadId.store(0); }

void ThreadMgr::ShutdownMainThread() {
  OnThreadExit();
  {
    LockScope<RawMutex> lock(GetThreadLocalLock());
    for (ThreadLocal* value = GetThreadLocalList(); value; value = value->GetNext()) value->FreeKey();
  }
  mMainThreadId.store(0);
}

int ThreadMgr::GetThreadCount() {
  LockScope<RecursiveSpinLock> lock(mListLock);
  return mNumThreads;
}

// ---------------------------------------------------------------------------
// Free functions

Thread* GetCurrentThread() {
  ThreadMgr* mgr = ThreadMgr::Get();
  return mgr ? mgr->GetCurrentThread() : nullptr;
}

uint64_t GetCurrentThreadIdentifier() { return pt::CurrentThreadId(); }

// Neither query builds the manager: without one no thread is the main or
// the window thread.
bool IsMainThread() {
  ThreadMgr* mgr = ExistingThreadMgr();
  return mgr && mgr->mMainThreadId.load() == pt::CurrentThreadId();
}

void SetWindowThread() {
  if (ThreadMgr* mgr = ThreadMgr::Get()) mgr->mWindowThreadId.store(pt::CurrentThreadId());
}

bool IsWindowThread() {
  ThreadMgr* mgr = ExistingThreadMgr();
  return mgr && mgr->mWindowThreadId.load() == pt::CurrentThreadId();
}

void NotifyThreadStart() {
  if (ThreadMgr* mgr = ThreadMgr::Get()) mgr->CallStartHandlers();
}

void NotifyThreadExit() {
  if (ThreadMgr* mgr = ThreadMgr::Get()) mgr->OnThreadExit();
}

int AddThreadStartExitHandler(ThreadMgr::HandlerFn start, ThreadMgr::HandlerFn exit, void* value) {
  ThreadMgr* mgr = ThreadMgr::Get();
  return mgr ? mgr->AddStartExitHandler(start, exit, value) : -1;
}

void* RemoveThreadStartExitHandler(int id) {
  ThreadMgr* mgr = ThreadMgr::Get();
  return mgr ? mgr->RemoveStartExitHandler(id) : nullptr;
}

int GetThreadIndex() {
  int32_t* tls = ThreadNumberValue().get(false);
  if (!tls) {
    // A foreign thread gets its mirror record first. Numbers do not depend
    // on the manager, so after its destruction they are still handed out
    // (the logger asks for one with every record).
    if (s_threadMgr.load() != ThreadMgrDestroyedPtr) GetCurrentThread();
    tls = ThreadNumberValue().get(true);
    TBX_ASSERT(tls);
    if (!tls) return 0;
  }
  if (*tls != 0 || tTakingThreadNumber) return *tls;

  // The report of exhausted numbers is logged, and the logger asks for this
  // thread's number: that nested call answers 0 instead of reporting again.
  tTakingThreadNumber = true;
  uint32_t usedId = sUsedThreadNumbers.load();
  for (;;) {
    // With all 32 numbers taken the thread goes without one (0) and asks
    // again next time.
    TBX_ASSERT(usedId != 0xFFFFFFFF);
    if (usedId == 0xFFFFFFFF) break;
    const int bit = LowestSetBit(~usedId);
    if (sUsedThreadNumbers.compare_exchange_weak(usedId, usedId | (1u << bit))) {
      *tls = bit + 1;
      break;
    }
  }
  tTakingThreadNumber = false;
  return *tls;
}

void ReleaseThreadIndex() {
  int32_t* tls = ThreadNumberValue().get(false);
  if (!tls || *tls == 0) return;
  sUsedThreadNumbers.fetch_and(~(1u << (*tls - 1)));
  *tls = 0;
}

void GetThreadCounts(int& all, int& framework) {
  all = 0;
  ThreadMgr* mgr = ThreadMgr::Get();
  framework = mgr ? mgr->GetThreadCount() : 0;
}

void Sleep(uint32_t ms) {
  debugger::ProfilerScope scope("[tbx] Sleep", nullptr, ThreadCategory());
  if (ms == 0)
    pt::Yield();
  else
    pt::Sleep(ms);
}

void YieldThread() {}

const char* GetSchedulingPolicyName(int mode) {
  TBX_ASSERT(mode >= 0 && mode < TBX_ASIZEOF(schedulingPolicies));
  if (mode < 0 || mode >= TBX_ASIZEOF(schedulingPolicies)) return schedulingPolicies[5];
  return schedulingPolicies[mode];
}

void SetThreadExitAppHook(ThreadExitAppHook hook) { sThreadExitAppHook.store(hook); }

}  // namespace tbx
