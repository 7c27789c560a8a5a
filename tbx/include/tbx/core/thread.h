// Framework threads: thread objects with stack size, priority and name, the
// process-wide thread manager (main thread, started threads, mirror records
// for foreign threads), start/exit handlers and small thread numbers 1-32.
#pragma once

#include <cstdint>
#include <string>

#include "tbx/core/atomic.h"
#include "tbx/core/synchronization.h"

namespace tbx {

class ThreadRunnable {
 public:
  virtual ~ThreadRunnable() = default;
  virtual void Run() = 0;
};

class ThreadImpl;

class Thread : public ThreadRunnable {
 public:
  enum Status {
    STATUS_WAITINGTOSTART = 0,
    STATUS_RUNNING = 1,
    STATUS_STOPPED = 3,
  };

  explicit Thread(uint32_t stackSize = 0);
  ~Thread() override;

  void Run() override {}

  bool Start(ThreadRunnable* runnable, int priority);
  bool Start(int priority);
  void Join();
  int GetStatus() const { return mStatus.Load(); }

  int Suspend();
  int Resume();
  void SetPriority(int priority);
  int GetPriority() const;
  void RaisePriority(int step) { SetPriority(GetPriority() + step); }
  void LowerPriority(int step) { SetPriority(GetPriority() - step); }
  void SetAffinityMask(uint32_t mask);
  uint32_t GetAffinityMask() const;
  void SetName(const std::string& name);
  std::string GetName() const;
  void* GetHandle() const;
  bool IsMain() const;
  bool IsCurrent() const;
  bool IsMirror() const { return mMirror != 0; }
  static void Sleep(uint32_t ms);
  int GetSchedulingPolicy() const { return 5; }
  void SetSchedulingPolicy(int) {}
  bool IsSchedulingPolicySupported(int policy) const { return policy == 5; }
  static int GetDefaultPriority() { return 0; }
  static int GetCapabilities() { return 0x7F; }

 private:
  friend class ThreadMgr;
  friend class ThreadImpl;
  struct MainTag {};
  struct MirrorTag {};
  Thread(MainTag);
  Thread(MirrorTag);
  void Body();

  ThreadRunnable* mRunnable = nullptr;
  uint32_t mStackSize;
  AtomicInt mStatus;
  int32_t mMirror = 0;
  ThreadImpl* mImpl;
};

class ThreadMgr {
 public:
  using HandlerFn = void (*)(void* value);

  static ThreadMgr* Get();
  static void Destroy();

  Thread* GetCurrentThread();
  void AddThread(Thread* thread);
  void RemoveThread(Thread* thread);
  int AddStartExitHandler(HandlerFn start, HandlerFn exit, void* value);
  void* RemoveStartExitHandler(int id);
  void CallStartHandlers();
  void OnThreadExit();
  void SetMainThread();    // the calling thread becomes the main thread
  void ClearMainThread();  // no thread is the main thread
  void ShutdownMainThread();
  int GetThreadCount();

 private:
  friend bool IsMainThread();
  friend bool IsWindowThread();
  friend void SetWindowThread();
  ThreadMgr();
  ~ThreadMgr();
  void InitMainThread();
  void AddMirrorThread(Thread* thread);

  struct Handler {
    HandlerFn start;
    HandlerFn exit;
    void* value;
  };

  RecursiveSpinLock mListLock;
  std::atomic<uint64_t> mMainThreadId{0};
  std::atomic<uint64_t> mWindowThreadId{0};
  Thread mMainThread;
  Thread* mThreads[32] = {};
  int mNumThreads = 0;
  Thread* mMirrorThreads[32] = {};
  int mNumMirrorThreads = 0;
  SpinLock mHandlerLock;
  Handler mStartExitHandlers[32] = {};
};

Thread* GetCurrentThread();
uint64_t GetCurrentThreadIdentifier();
bool IsMainThread();
void SetWindowThread();
bool IsWindowThread();
void NotifyThreadStart();
void NotifyThreadExit();
int AddThreadStartExitHandler(ThreadMgr::HandlerFn start, ThreadMgr::HandlerFn exit, void* value);
void* RemoveThreadStartExitHandler(int id);
// The calling thread's number, 1 to 32, assigned on first call.
int GetThreadIndex();
void ReleaseThreadIndex();
void GetThreadCounts(int& all, int& framework);
// Sleeps the calling thread; 0 yields the rest of its time slice.
void Sleep(uint32_t ms);
void YieldThread();
const char* GetSchedulingPolicyName(int mode);

// Exit processing asks the application object to release an extra GL context
// the ending thread may hold. The application module installs that call here
// (null: none), so that threads do not depend on the application.
using ThreadExitAppHook = void (*)();
void SetThreadExitAppHook(ThreadExitAppHook hook);

}  // namespace tbx
