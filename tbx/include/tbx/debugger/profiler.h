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
  ~ProfilerCategory() = default;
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

 private:
  friend class ProfilerCategory;
  Profiler() = default;
  void Register(ProfilerCategory* category);

  std::vector<ProfilerCategory*> mCategories;
  std::vector<ProfilerCategory*> mDuplicates;
  BeginFn mBegin = nullptr;
  EndFn mEnd = nullptr;
  void* mUser = nullptr;
};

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
