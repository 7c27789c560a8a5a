// Profiler categories and events: registration by name, and event begin/end
// forwarded to the callbacks the debugger installs.
#include "tbx/debugger/profiler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "tbx/app/globals.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/debug/logger.h"

namespace tbx::debugger {
namespace {

// Plain std::mutex: the framework's own mutexes report to the profiler.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

ProfilerCategory::ProfilerCategory(const char* name, bool enabled) : mName(name ? name : ""), mEnabled(enabled) {
  Profiler::GetInstance().Register(this);
}

ProfilerCategory::~ProfilerCategory() { Profiler::GetInstance().Unregister(this); }

void Profiler::Register(ProfilerCategory* category) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  if (mAllOff) category->mEnabled = false;
  for (ProfilerCategory* known : mCategories) {
    if (known->mName == category->mName) {
      category->mId = known->mId;
      category->mEnabled = known->mEnabled;
      mDuplicates.push_back(category);
      return;
    }
  }
  category->mId = mNextId++;
  mCategories.push_back(category);
}

void Profiler::Unregister(ProfilerCategory* category) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  const auto duplicate = std::find(mDuplicates.begin(), mDuplicates.end(), category);
  if (duplicate != mDuplicates.end()) {
    mDuplicates.erase(duplicate);
    return;
  }
  const auto found = std::find(mCategories.begin(), mCategories.end(), category);
  if (found == mCategories.end()) return;
  // A later category of the same name, with the same id and flag, takes
  // the place of the first one.
  const auto heir = std::find_if(mDuplicates.begin(), mDuplicates.end(),
                                 [category](const ProfilerCategory* c) { return c->mName == category->mName; });
  if (heir != mDuplicates.end()) {
    *found = *heir;
    mDuplicates.erase(heir);
    return;
  }
  const size_t index = static_cast<size_t>(found - mCategories.begin());
  mCategories.erase(found);
  // A running capture's saved flags stay aligned with the list.
  if (index < mEnabledBeforeCapture.size()) mEnabledBeforeCapture.erase(mEnabledBeforeCapture.begin() + index);
}

ProfilerCategory* Profiler::FindCategory(const char* name) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  for (ProfilerCategory* c : mCategories)
    if (c->mName == name) return c;
  return nullptr;
}

int Profiler::GetCategoryCount() {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  return static_cast<int>(mCategories.size());
}

void Profiler::SetCallbacks(BeginFn begin, EndFn end, void* user) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  mBegin = begin;
  mEnd = end;
  mUser = user;
}

void Profiler::SetAllCategoriesEnabled(bool enabled) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  for (ProfilerCategory* category : mCategories) category->mEnabled = enabled;
  for (ProfilerCategory* category : mDuplicates) category->mEnabled = enabled;
  mAllOff = !enabled;
}

namespace {

// The calling thread's depth of open profiler events.
thread_local int tEventDepth = 0;

}  // namespace

void Profiler::BeginEvent(const ProfilerEvent& event) {
  ++tEventDepth;
  if (mBegin) mBegin(event, GetThreadIndex(), mUser);
}

void Profiler::EndEvent(Profiler& profiler, const ProfilerEvent*) {
  TBX_ASSERT(tEventDepth > 0);
  if (tEventDepth <= 0) return;
  --tEventDepth;
  if (profiler.mEnd) profiler.mEnd(GetThreadIndex(), profiler.mUser);
}

void Profiler::StartCapture(ProfilerCategory* const* categories, bool frameByFrame) {
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (mCapturing) return;
    mEnabledBeforeCapture.clear();
    for (ProfilerCategory* category : mCategories) mEnabledBeforeCapture.push_back(category->mEnabled);
    if (categories)
      for (ProfilerCategory* const* c = categories; *c; ++c) (*c)->mEnabled = true;
    mFrameByFrame = frameByFrame;
    mCapturing = true;
  }
  ProfilerEvent frame;
  frame.Set("[tbx] Begin Frame", nullptr, 1);
  BeginEvent(frame);
}

void Profiler::StopCapture(const char* fileName) {
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (!mCapturing) return;
    mCapturing = false;
    for (size_t i = 0; i < mCategories.size() && i < mEnabledBeforeCapture.size(); ++i)
      mCategories[i]->mEnabled = mEnabledBeforeCapture[i];
    mEnabledBeforeCapture.clear();
  }
  EndEvent(*this, nullptr);
  // The capture document needs the recorded frames, which the remote
  // debugger's profiler keeps; it is not built yet.
  if (fileName && fileName[0])
    Log("debugger", LOG_WARNING, "profiler capture \"%s\" not written: capture documents are not available\n",
        fileName);
}

ProfilerScope::ProfilerScope(const char* label, const char* description, const ProfilerCategory& category) {
  if (!category.IsEnabled()) return;
  ProfilerEvent event;
  event.Set(label, description, 1);
  Profiler::GetInstance().BeginEvent(event);
  mBegun = true;
}

ProfilerScope::ProfilerScope(const ProfilerCategory& category, const char* label, const void* address) {
  if (!category.IsEnabled()) return;
  char description[64];
  std::snprintf(description, sizeof(description), "0x%llX",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
  ProfilerEvent event;
  event.Set(label, description, 1);
  event.copy = true;
  Profiler::GetInstance().BeginEvent(event);
  mBegun = true;
}

ProfilerScope::~ProfilerScope() {
  if (mBegun) Profiler::EndEvent(Profiler::GetInstance(), nullptr);
}

namespace {

TraceHook* InstalledTraceHook() {
  Globals* globals = GetGlobals();
  return globals ? globals->GetTraceHook() : nullptr;
}

}  // namespace

void BeginNamedTrace(const char* name) {
  if (TraceHook* hook = InstalledTraceHook()) hook->BeginNamedTrace(name);
}

void EndNamedTrace() {
  if (TraceHook* hook = InstalledTraceHook()) hook->EndNamedTrace();
}

}  // namespace tbx::debugger
