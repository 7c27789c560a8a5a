// Profiler categories and scopes. Trace points test their category before they
// format anything; an enabled scope begins an event on the profiler and ends it
// when it closes. The profiler hands events to the callbacks installed on it
// (the remote debugger installs them; nothing records a capture otherwise).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tbx::debugger {

class ProfilerCategory {
 public:
  ProfilerCategory(const char* name, bool enabled);
  // Leaves the profiler's registry: switching all categories, captures and
  // look-ups by name never reach a category that has ended.
  ~ProfilerCategory();
  ProfilerCategory(const ProfilerCategory&) = delete;
  ProfilerCategory& operator=(const ProfilerCategory&) = delete;

  const char* GetName() const { return mName.c_str(); }
  bool IsEnabled() const { return mEnabled; }
  void SetEnabled(bool enabled) { mEnabled = enabled; }
  int GetId() const { return mId; }

 private:
  friend class Profiler;
  std::string mName;
  bool mEnabled;
  int mId = 0;
};

inline bool IsEnabled(const ProfilerCategory& category) { return category.IsEnabled(); }

struct ProfilerEvent {
  const char* label = nullptr;
  const char* description = nullptr;
  uint32_t value = 0;
  uint32_t flags = 0;
  bool copy = false;
  void Set(const char* l, const char* d, uint32_t v) {
    label = l;
    description = d;
    value = v;
    flags = 0;
  }
};

class Profiler {
 public:
  using BeginFn = void (*)(const ProfilerEvent& event, int threadIndex, void* user);
  using EndFn = void (*)(int threadIndex, void* user);

  static Profiler& GetInstance();

  void BeginEvent(const ProfilerEvent& event);
  static void EndEvent(Profiler& profiler, const ProfilerEvent* event);

  void SetCallbacks(BeginFn begin, EndFn end, void* user);
  ProfilerCategory* FindCategory(const char* name);
  int GetCategoryCount();
  // Switches every category; while all are off, categories registered later
  // start off too.
  void SetAllCategoriesEnabled(bool enabled);

  // Starts a capture unless one runs: the listed categories (null-terminated
  // or none) are switched on until it stops. With frameByFrame every frame
  // end closes a record; otherwise the capture is one record.
  void StartCapture(ProfilerCategory* const* categories, bool frameByFrame);
  // Stops a running capture and restores the categories' flags. The capture
  // document is not written yet: a file name only gets a log line saying so.
  void StopCapture(const char* fileName);
  bool IsCapturing() const { return mCapturing; }
  bool IsCaptureFrameByFrame() const { return mFrameByFrame; }

 private:
  friend class ProfilerCategory;
  Profiler() = default;
  void Register(ProfilerCategory* category);
  void Unregister(ProfilerCategory* category);

  std::vector<ProfilerCategory*> mCategories;
  std::vector<ProfilerCategory*> mDuplicates;
  std::vector<bool> mEnabledBeforeCapture;
  BeginFn mBegin = nullptr;
  EndFn mEnd = nullptr;
  void* mUser = nullptr;
  // Ids are never reused, also after a category has ended.
  int mNextId = 0;
  bool mAllOff = false;
  bool mCapturing = false;
  bool mFrameByFrame = false;
};

// The process-wide default-enable setting (on): the "<default>" category and
// engine categories made on first use take their flag from it. The time
// report switches it off while a report runs.
bool GetDefaultEnable();
void SetDefaultCategoryEnabled(bool enabled);

// The categories that exist from start-up, in their registration order.
ProfilerCategory& DefaultCategory();     // "<default>"
ProfilerCategory& ConditionCategory();   // "tbx/Synchronization/Condition"
ProfilerCategory& MutexCategory();       // "tbx/Synchronization/Mutex"
ProfilerCategory& SemaphoreCategory();   // "tbx/Synchronization/Semaphore"
ProfilerCategory& ThreadCategory();      // "tbx/Thread"
ProfilerCategory& StreamCategory();      // "tbx/Stream"
ProfilerCategory& LoadingCategory();     // "tbx/Loading"
// "tbx/Loading" alone, null-terminated, for StartCapture.
ProfilerCategory* const* LoadingCategories();

// Folder of the desktop debugger tools; when not empty it is used in place of
// the registry's "Path" to find the client program. Empty at start-up.
std::string& DebuggerToolsFolder();
// Microseconds at static initialisation.
uint64_t GetProcessStartMicroseconds();

// Begins an event when its category is enabled and ends it on destruction.
class ProfilerScope {
 public:
  ProfilerScope(const char* label, const char* description, const ProfilerCategory& category);
  // Lock form: the object's address, formatted "0x%X", is the description.
  ProfilerScope(const ProfilerCategory& category, const char* label, const void* address);
  ~ProfilerScope();
  ProfilerScope(const ProfilerScope&) = delete;
  ProfilerScope& operator=(const ProfilerScope&) = delete;

 private:
  bool mBegun = false;
};

// Receives named trace events for a platform trace tool. The application may
// install one in the framework globals; this program installs none.
class TraceHook {
 public:
  virtual ~TraceHook() = default;
  virtual void BeginNamedTrace(const char* name) = 0;
  virtual void EndNamedTrace() = 0;
};

// Begin a named trace event and end the current one through the trace hook of
// the framework globals; nothing happens when none is installed.
void BeginNamedTrace(const char* name);
void EndNamedTrace();

}  // namespace tbx::debugger
