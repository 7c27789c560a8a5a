// The profiler category of the asset database ("orvane/Collada") and the
// scope its construct operations open: the detail text is formatted only
// while the category records.
#pragma once

#include <optional>

#include "tbx/debugger/profiler.h"

namespace orvane::collada {

tbx::debugger::ProfilerCategory& colladaCategory();

class CColladaProfileScope {
 public:
  CColladaProfileScope(const char* label, const char* format, ...) __attribute__((format(printf, 3, 4)));
  CColladaProfileScope(const CColladaProfileScope&) = delete;
  CColladaProfileScope& operator=(const CColladaProfileScope&) = delete;

 private:
  char mDetail[2048];
  std::optional<tbx::debugger::ProfilerScope> mScope;
};

}  // namespace orvane::collada
