// Keeps the framework's assertion reports for one scope without showing a
// dialog, so a test can check that a precondition was reported and with what.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "tbx/core/assert.h"
#include "tbx/debug/logger.h"
#include "tbx/intrusive_ptr.h"

namespace orvane::test {

// Construction changes global state, the assert behaviour and the logger's stdout slot, and
// destruction puts back what it found. Overlapping captures must therefore end in reverse order of
// creation.
class AssertCapture {
 public:
  AssertCapture() : mOutput(new COutput), mBehaviour(tbx::GetAssertBehaviour()) {
    tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG);
    tbx::Logger& logger = tbx::Logger::GetInstance();
    mStdoutWasEnabled = logger.IsOutputEnabled(tbx::Logger::SLOT_STDOUT);
    logger.DisableOutput(tbx::Logger::SLOT_STDOUT);
    // The slot that AddOutput returns goes straight to EnableOutput. mOutput keeps a reference for
    // the whole scope, and the destructor body removes the output before that member is released.
    logger.EnableOutput(logger.AddOutput(mOutput.get(), tbx::LOG_DEBUG));
  }
  ~AssertCapture() {
    tbx::Logger& logger = tbx::Logger::GetInstance();
    logger.RemoveOutput(mOutput.get());
    // Stdout comes back only if it was on before, so an inner capture leaves it muted for the
    // outer one.
    if (mStdoutWasEnabled) logger.EnableOutput(tbx::Logger::SLOT_STDOUT);
    tbx::SetAssertBehaviour(mBehaviour);
  }
  AssertCapture(const AssertCapture&) = delete;
  AssertCapture& operator=(const AssertCapture&) = delete;

  std::vector<std::string> reports() const { return mOutput->reports(); }
  // Reports whose text holds `text`.
  int count(const std::string& text) const {
    int n = 0;
    // Adds 0 or 1 per report, however often the text occurs in it; an empty `text` matches every
    // report.
    for (const std::string& report : reports()) n += report.find(text) != std::string::npos;
    return n;
  }
  bool empty() const { return reports().empty(); }

 private:
  class COutput : public tbx::LogOutput {
   public:
    void Write(const tbx::LogRecord& record) override {
      if (std::string(record.channel) != "assert") return;
      std::lock_guard<std::mutex> lock(mMutex);
      mReports.emplace_back(record.text);
    }
    // Returns a copy made under the lock, so callers can iterate while Write appends.
    std::vector<std::string> reports() const {
      std::lock_guard<std::mutex> lock(mMutex);
      return mReports;
    }

   private:
    mutable std::mutex mMutex;
    std::vector<std::string> mReports;
  };

  tbx::intrusive_ptr<COutput> mOutput;
  int mBehaviour;
  bool mStdoutWasEnabled = false;
};

}  // namespace orvane::test
