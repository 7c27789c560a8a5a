// The engine logger interface: the object the engine's log calls reach once
// an application installs one (see os.h).
#pragma once

#include <cstdarg>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane {

// Log levels. 0 carries task traces (lines beginning "- TASK: "); 4 is what
// the log level reads as while no logger is installed; 5 is fatal.
enum ELOG_LEVEL {
  ELL_DEBUG = 0,
  ELL_INFORMATION = 1,
  ELL_WARNING = 2,
  ELL_ERROR = 3,
  ELL_NONE = 4,
  ELL_FATAL = 5,
};

class ILogger : public IReferenceCounted {
 public:
  virtual ELOG_LEVEL getLogLevel() const = 0;
  virtual void setLogLevel(ELOG_LEVEL level) = 0;
  // Each answers what the logger makes of the line (0 when it drops it).
  virtual s32 logWithHint(const char* text, const char* hint, ELOG_LEVEL level) = 0;
  virtual s32 log(const char* text, ELOG_LEVEL level) = 0;
  virtual s32 logv(ELOG_LEVEL level, const char* format, va_list args)
      __attribute__((format(printf, 3, 0))) = 0;
};

}  // namespace orvane
