// Profiler categories and events: registration by name, and event begin/end
// forwarded to the callbacks the debugger installs.
#include "tbx/debugger/profiler.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "tbx/app/globals.h"
#include "tbx/core/thread.h"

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

Profiler& Profiler::GetInstance() {
  static Profiler* profiler = new Profiler();  // lives until the process ends
  return *profiler;
}

void Profiler::Register(ProfilerCategory* category) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  for (ProfilerCategory* known : mCategories) {
    if (known->mName == category->mName) {
      category->mId = known->mId;
      category->mEnabled = known->mEnabled;
      mDuplicates.push_back(category);
      return;
    }
  }
  category->mId = static_cast<int>(mCategories.size());
  mCategories.push_back(category);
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

void Profiler::BeginEvent(const ProfilerEvent& event) {
  if (mBegin) mBegin(event, GetThreadIndex(), mUser);
}

void Profiler::EndEvent(Profiler& profiler, const ProfilerEvent*) {
  if (profiler.mEnd) profiler.mEnd(GetThreadIndex(), profiler.mUser);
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
