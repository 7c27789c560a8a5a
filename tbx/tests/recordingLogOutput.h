// Test support: a log output that keeps every record it receives, and a scope
// that installs one on the process logger (with standard output quietened).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tbx/debug/logger.h"
#include "tbx/intrusive_ptr.h"

namespace tbx_test {

struct SeenRecord {
  std::string channel;
  int level;
  std::string text;
  int thread;
  uint64_t time;
};

class RecordingLogOutput : public tbx::LogOutput {
 public:
  void Write(const tbx::LogRecord& record) override {
    std::lock_guard<std::mutex> lock(mMutex);
    mRecords.push_back({record.channel, record.level, record.text, record.thread, record.time});
  }

  std::vector<SeenRecord> Records() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRecords;
  }

  std::vector<SeenRecord> RecordsOn(const std::string& channel) {
    std::vector<SeenRecord> found;
    for (const SeenRecord& record : Records())
      if (record.channel == channel) found.push_back(record);
    return found;
  }

 private:
  std::mutex mMutex;
  std::vector<SeenRecord> mRecords;
};

// Adds a recording output (every level) to the process logger for the life of
// the scope and keeps the standard-output slot off meanwhile.
class LogCapture {
 public:
  LogCapture() : mOutput(new RecordingLogOutput) {
    tbx::Logger& logger = tbx::Logger::GetInstance();
    mStdoutWasEnabled = logger.IsOutputEnabled(tbx::Logger::SLOT_STDOUT);
    logger.DisableOutput(tbx::Logger::SLOT_STDOUT);
    mSlot = logger.AddOutput(mOutput.get(), tbx::LOG_DEBUG);
    logger.EnableOutput(mSlot);
  }
  ~LogCapture() {
    tbx::Logger& logger = tbx::Logger::GetInstance();
    logger.RemoveOutput(mOutput.get());
    if (mStdoutWasEnabled) logger.EnableOutput(tbx::Logger::SLOT_STDOUT);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  RecordingLogOutput& Output() { return *mOutput; }
  std::vector<SeenRecord> Asserts() { return mOutput->RecordsOn("assert"); }
  // Whether an assertion report holding `text` was logged.
  bool AssertLogged(const std::string& text) {
    for (const SeenRecord& record : Asserts())
      if (record.text.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  tbx::intrusive_ptr<RecordingLogOutput> mOutput;
  int mSlot = -1;
  bool mStdoutWasEnabled = false;
};

}  // namespace tbx_test
