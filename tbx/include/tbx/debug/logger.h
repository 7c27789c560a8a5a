// The framework's leveled logger: printf-style messages under a channel name,
// stamped with time and thread and handed to every enabled output that takes
// their level; and each thread's own channel path.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "tbx/core/synchronization.h"
#include "tbx/core/threadLocal.h"
#include "tbx/intrusive_ptr.h"
#include "tbx/refCounted.h"

namespace tbx {

enum LogLevel {
  LOG_DEBUG = 0,
  LOG_INFO = 1,
  LOG_WARNING = 2,
  LOG_ERROR = 3,
  LOG_FATAL = 4,
  LOG_NONE = 5,  // the threshold above every real level
};

// "Debug" to "None"; "Unknown" outside 0-5.
const char* GetLogLevelName(int level);

// One log call, built on the stack and passed to each output.
struct LogRecord {
  const char* text;     // the formatted message, always ending with a newline
  uint64_t time;        // GetMilliseconds at the log call
  const char* channel;  // never null; empty when the caller gave none
  int level;
  int thread;  // the caller's thread number, 1-32
};

class LogOutput : public RefCounted {
 public:
  enum Flags : uint32_t {
    FLAG_CHANNEL = 2,  // "[channel]" before the text
    FLAG_LEVEL = 4,    // "[lvl:name]"
    FLAG_THREAD = 8,   // "[tid:n]"
    FLAG_FLUSH = 16,   // flush after each record
  };

  LogOutput() = default;

  // Runs with the logger's mutex held.
  virtual void Write(const LogRecord& record) = 0;

  void SetFlag(uint32_t bits, bool on);
  bool HasFlag(uint32_t bits) const { return (mFlags.load(std::memory_order_relaxed) & bits) != 0; }
  bool HasFlags(uint32_t bits) const { return (mFlags.load(std::memory_order_relaxed) & bits) == bits; }
  void SetLevel(int level) { mLevel.store(level, std::memory_order_relaxed); }
  int GetLevel() const { return mLevel.load(std::memory_order_relaxed); }

 protected:
  // The prefixes that the flags ask for, as one text.
  std::string FormatPrefixes(const LogRecord& record) const;

 private:
  std::atomic<uint32_t> mFlags{0};
  std::atomic<int> mLevel{LOG_ERROR};
};

// The standard outputs, in the slots the logger gives them.
class StdoutLogOutput : public LogOutput {
 public:
  void Write(const LogRecord& record) override;
};

class StderrLogOutput : public LogOutput {
 public:
  void Write(const LogRecord& record) override;
};

class PlatformLogOutput : public LogOutput {
 public:
  void Write(const LogRecord& record) override;
};

class DebuggerLogOutput : public LogOutput {
 public:
  void Write(const LogRecord& record) override;
};

class NullLogOutput : public LogOutput {
 public:
  void Write(const LogRecord&) override {}
};

// Appends each record's text to a file, opening and closing it every time so
// that the file is complete after each record. Ignores the flags.
class FileLogOutput : public LogOutput {
 public:
  // Empties (or creates) the file.
  explicit FileLogOutput(const char* path);
  void Write(const LogRecord& record) override;
  const std::string& GetPath() const { return mPath; }

 private:
  std::string mPath;
};

// The platform's system log; there is none on this platform.
void PlatformLog(const char* text);

class Logger {
 public:
  // Slots of the standard outputs.
  enum StandardSlot {
    SLOT_STDOUT = 0,
    SLOT_STDERR = 1,
    SLOT_PLATFORM = 2,
    SLOT_DEBUGGER = 3,
    SLOT_NULL = 4,
  };

  // The logger, built on first use and destroyed at program exit.
  static Logger& GetInstance();

  Logger();
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  void Log(const char* channel, int level, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void LogV(const char* channel, int level, const char* format, va_list args)
      __attribute__((format(printf, 4, 0)));

  // The calling thread's channel path.
  void PushChannel(const char* name);
  void PopChannel();
  std::string& GetChannel();

  // Stores the output in the first empty slot (or a new one) with the given
  // minimum level and returns the slot; its enable bit is left as it is.
  int AddOutput(LogOutput* output, int level);
  // Empties every slot that holds the output and clears their enable bits.
  void RemoveOutput(LogOutput* output);
  intrusive_ptr<LogOutput> GetOutput(int slot);

  // Slots share enable bits modulo 32.
  void EnableOutput(int slot);
  void DisableOutput(int slot);
  bool IsOutputEnabled(int slot) const;
  void SetOutputLevel(int slot, int level);
  int GetOutputLevel(int slot);

  // Records below the threshold are dropped.
  void SetLevel(int level) { mThreshold.store(level, std::memory_order_relaxed); }
  int GetLevel() const { return mThreshold.load(std::memory_order_relaxed); }

 private:
  Mutex mMutex;  // re-entrant: an output may log itself
  std::atomic<int> mThreshold{LOG_DEBUG};
  std::atomic<uint32_t> mEnabledMask{0};
  std::vector<intrusive_ptr<LogOutput>> mOutputs;
  ThreadLocal mChannels;  // one std::string per thread
};

void Log(const char* channel, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void LogV(const char* channel, int level, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
// Logs under the calling thread's channel path joined with `channel`.
void LogInCurrentChannel(const char* channel, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void LogInCurrentChannelV(const char* channel, int level, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

void PushLogChannel(const char* name);
void PopLogChannel();
std::string& GetLogChannel();

}  // namespace tbx
