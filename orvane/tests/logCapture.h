// Keeps every line the engine logs while it is installed, from any thread,
// for tests to look at.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/ILogger.h"
#include "orvane/os.h"

namespace orvane::test {

class CLogRecorder : public ILogger {
 public:
  struct SLine {
    std::string text;
    std::string hint;
    ELOG_LEVEL level;
  };

  ELOG_LEVEL getLogLevel() const override { return ELL_DEBUG; }
  void setLogLevel(ELOG_LEVEL) override {}
  s32 logWithHint(const char* text, const char* hint, ELOG_LEVEL level) override {
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.push_back({text ? text : "", hint ? hint : "", level});
    return 1;
  }
  s32 log(const char* text, ELOG_LEVEL level) override { return logWithHint(text, nullptr, level); }
  s32 logv(ELOG_LEVEL level, const char* format, va_list args) override {
    char buffer[2048];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return logWithHint(buffer, nullptr, level);
  }

  std::vector<SLine> lines() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mLines;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.clear();
  }
  // Lines with the text (and the hint and level, when given).
  int count(const std::string& text) const {
    return countIf([&](const SLine& line) { return line.text == text; });
  }
  int count(const std::string& text, ELOG_LEVEL level) const {
    return countIf([&](const SLine& line) { return line.text == text && line.level == level; });
  }
  int count(const std::string& text, const std::string& hint, ELOG_LEVEL level) const {
    return countIf(
        [&](const SLine& line) { return line.text == text && line.hint == hint && line.level == level; });
  }
  // Lines of the level whose text contains the part.
  int countContaining(const std::string& part, ELOG_LEVEL level) const {
    return countIf([&](const SLine& line) { return line.level == level && line.text.find(part) != std::string::npos; });
  }

 private:
  template <typename Match>
  int countIf(Match match) const {
    std::lock_guard<std::mutex> lock(mMutex);
    int n = 0;
    for (const SLine& line : mLines) n += match(line) ? 1 : 0;
    return n;
  }

  mutable std::mutex mMutex;
  std::vector<SLine> mLines;
};

// Installs a recorder for its scope. The recorder is reference counted, so
// an engine device that takes the installed logger may hold it longer.
class LogCapture {
 public:
  LogCapture() : mRecorder(new CLogRecorder) { os::setLogger(mRecorder.get()); }
  ~LogCapture() {
    if (os::getLogger() == mRecorder.get()) os::setLogger(nullptr);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  CLogRecorder* operator->() const { return mRecorder.get(); }
  CLogRecorder* recorder() const { return mRecorder.get(); }
  std::vector<CLogRecorder::SLine> lines() const { return mRecorder->lines(); }
  void clear() { mRecorder->clear(); }
  int count(const std::string& text) const { return mRecorder->count(text); }
  int count(const std::string& text, ELOG_LEVEL level) const { return mRecorder->count(text, level); }
  int count(const std::string& text, const std::string& hint, ELOG_LEVEL level) const {
    return mRecorder->count(text, hint, level);
  }
  int countContaining(const std::string& part, ELOG_LEVEL level) const {
    return mRecorder->countContaining(part, level);
  }

 private:
  boost::intrusive_ptr<CLogRecorder> mRecorder;
};

}  // namespace orvane::test
