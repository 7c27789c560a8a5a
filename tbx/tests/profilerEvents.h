// Records the profiler events begun during one scope, the category switched
// on meanwhile unless told otherwise: each event's label and description
// (copied, as trace descriptions live in scratch memory).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "tbx/debugger/profiler.h"

namespace tbx_test {

// Owns its texts; a null label or description is stored as an empty string.
struct SeenEvent {
  std::string label;
  std::string description;
};

// Collects events through the profiler's callbacks for as long as it lives. Recorders should not
// overlap, because the destructor clears the callbacks without restoring earlier ones.
class ProfilerEventRecorder {
 public:
  explicit ProfilerEventRecorder(const char* categoryName, bool enable = true)
      : mCategory(tbx::debugger::Profiler::GetInstance().FindCategory(categoryName)) {
    if (mCategory) mCategory->SetEnabled(enable);
    // The profiler gets this object's address, which is why copying is disabled. The callbacks are
    // set even when the category was not found, so check Found().
    tbx::debugger::Profiler::GetInstance().SetCallbacks(&Begin, &End, this);
  }
  ~ProfilerEventRecorder() {
    tbx::debugger::Profiler::GetInstance().SetCallbacks(nullptr, nullptr, nullptr);
    // Leaves the category off, whatever its state was before.
    if (mCategory) mCategory->SetEnabled(false);
  }
  ProfilerEventRecorder(const ProfilerEventRecorder&) = delete;
  ProfilerEventRecorder& operator=(const ProfilerEventRecorder&) = delete;

  bool Found() const { return mCategory != nullptr; }
  // Returns a copy made under the lock, so the caller can read it while other threads add events.
  std::vector<SeenEvent> Events() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mEvents;
  }
  std::vector<std::string> Labels() {
    std::vector<std::string> labels;
    for (const SeenEvent& event : Events()) labels.push_back(event.label);
    return labels;
  }

 private:
  static void Begin(const tbx::debugger::ProfilerEvent& event, int, void* user) {
    auto* self = static_cast<ProfilerEventRecorder*>(user);
    std::lock_guard<std::mutex> lock(self->mMutex);
    self->mEvents.push_back({event.label ? event.label : "", event.description ? event.description : ""});
  }
  // Only begins are recorded, so this has nothing to do.
  static void End(int, void*) {}

  tbx::debugger::ProfilerCategory* mCategory;
  std::mutex mMutex;
  std::vector<SeenEvent> mEvents;
};

}  // namespace tbx_test
