// The engine logger the editor installs when it makes the engine device: the
// engine's warnings and errors travel as "orvane::CLogEvent" events to the
// application object, which puts them in the editor's log.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "orvane/ILogger.h"

class CEngineLogger : public orvane::ILogger {
 public:
  // The calling thread is the one that shows the lines.
  CEngineLogger();

  orvane::ELOG_LEVEL getLogLevel() const override { return mLevel; }
  void setLogLevel(orvane::ELOG_LEVEL level) override { mLevel = level; }
  orvane::s32 logWithHint(const char* text, const char* hint, orvane::ELOG_LEVEL level) override;
  orvane::s32 log(const char* text, orvane::ELOG_LEVEL level) override;
  orvane::s32 logv(orvane::ELOG_LEVEL level, const char* format, va_list args) override
      __attribute__((format(printf, 3, 0)));

  // Sends the lines other threads logged since the last call; on the
  // showing thread only.
  void Flush();

 private:
  void Send(const std::string& text, orvane::ELOG_LEVEL level);

  orvane::ELOG_LEVEL mLevel = orvane::ELL_WARNING;
  std::thread::id mThread;
  std::mutex mHeldMutex;
  std::vector<std::pair<std::string, orvane::ELOG_LEVEL>> mHeld;
};
