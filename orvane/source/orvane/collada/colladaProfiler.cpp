// The asset database's profiler category and scope.
#include "colladaProfiler.h"

#include <cstdarg>
#include <cstdio>

namespace orvane::collada {

tbx::debugger::ProfilerCategory& colladaCategory() {
  static tbx::debugger::ProfilerCategory category("orvane/Collada", false);
  return category;
}

CColladaProfileScope::CColladaProfileScope(const char* label, const char* format, ...) {
  const char* shown = nullptr;
  // While the category is off, formatting is skipped and the scope gets a null detail.
  if (colladaCategory().IsEnabled()) {
    va_list args;
    va_start(args, format);
    // Text longer than the buffer is cut and still terminated. The member buffer outlives mScope,
    // which is destroyed first.
    std::vsnprintf(mDetail, sizeof(mDetail), format, args);
    va_end(args);
    shown = mDetail;
  }
  mScope.emplace(label, shown, colladaCategory());
}

}  // namespace orvane::collada
