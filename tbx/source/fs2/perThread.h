// Per-thread state of file systems and devices: last-error records and thread
// search paths, all under one thread-local key (a key per object would run
// out with the platform's keys). Objects are told apart by a number that is
// never reused.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "tbx/fs2/fileSystem.h"

namespace tbx::fs2::detail {

struct PerThread {
  std::unordered_map<uint64_t, LastError> errors;
  std::unordered_map<uint64_t, MountPointList> searchPaths;
};

// The calling thread's state, made on first use; null only when memory ran out.
PerThread* GetPerThread(bool create = true);
uint64_t NewRecordId();
// Drops the calling thread's state of an object that goes away.
void ForgetRecords(uint64_t id);

// A profiler event in the "tbx/Stream" category, begun and ended at once; its
// description is formatted into the thread's ephemeral memory. Nothing
// happens while the category is off.
void Trace(const char* label, const char* format, ...) __attribute__((format(printf, 2, 3)));
void TraceLabel(const char* label);

}  // namespace tbx::fs2::detail
