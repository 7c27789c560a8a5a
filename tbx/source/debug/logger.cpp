// The framework's logger: the standard outputs, records formatted once per
// call and handed to each enabled output under the logger's mutex, and the
// per-thread channel paths.
#include "tbx/debug/logger.h"

#include <cstdio>
#include <new>

#include "platform/console.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/core/time.h"

namespace tbx {
namespace {

const char* const kLevelNames[] = {"Debug", "Info", "Warning", "Error", "Fatal", "None"};

constexpr int kStackBufferSize = 256;
constexpr int kMaxBufferMultiple = 9;  // heap buffers of 2 x 256 up to 9 x 256 chars
// Longest message kept: the largest buffer less the newline and the terminator.
constexpr int kMaxMessageLength = kMaxBufferMultiple * kStackBufferSize - 2;

void CreateChannel(void* value) { new (value) std::string(); }

void DestroyChannel(void* value) {
  using String = std::string;
  static_cast<String*>(value)->~String();
}

// Formats the message once for every output of one call: on the stack when it
// fits in 254 characters, else in the smallest heap buffer of a multiple of
// 256 chars that holds it. A message longer than the largest buffer is cut to
// fit. The text always ends with a newline.
class RecordText {
 public:
  RecordText() = default;
  ~RecordText() { delete[] mHeap; }
  RecordText(const RecordText&) = delete;
  RecordText& operator=(const RecordText&) = delete;

  const char* Format(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(mStack, kStackBufferSize - 1, format, copy);
    va_end(copy);
    if (length < 0) {
      length = 0;
      mStack[0] = 0;
    }
    char* text = mStack;
    if (length > kStackBufferSize - 2) {
      int size = kStackBufferSize * kMaxBufferMultiple;
      for (int multiple = 2; multiple <= kMaxBufferMultiple; ++multiple) {
        if (length <= multiple * kStackBufferSize - 2) {
          size = multiple * kStackBufferSize;
          break;
        }
      }
      mHeap = new char[size];
      va_copy(copy, args);
      std::vsnprintf(mHeap, size - 1, format, copy);
      va_end(copy);
      if (length > kMaxMessageLength) length = kMaxMessageLength;
      text = mHeap;
    }
    if (length == 0 || text[length - 1] != '\n') {
      text[length] = '\n';
      text[length + 1] = 0;
    }
    return text;
  }

 private:
  char mStack[kStackBufferSize];
  char* mHeap = nullptr;
};

}  // namespace

const char* GetLogLevelName(int level) {
  return static_cast<unsigned>(level) < sizeof(kLevelNames) / sizeof(kLevelNames[0]) ? kLevelNames[level]
                                                                                     : "Unknown";
}

void LogOutput::SetFlag(uint32_t bits, bool on) {
  if (on)
    mFlags.fetch_or(bits, std::memory_order_relaxed);
  else
    mFlags.fetch_and(~bits, std::memory_order_relaxed);
}

std::string LogOutput::FormatPrefixes(const LogRecord& record) const {
  std::string prefix;
  if (HasFlag(FLAG_CHANNEL) && record.channel[0]) {
    prefix += '[';
    prefix += record.channel;
    prefix += ']';
  }
  if (HasFlag(FLAG_LEVEL)) {
    prefix += "[lvl:";
    prefix += GetLogLevelName(record.level);
    prefix += ']';
  }
  if (HasFlag(FLAG_THREAD)) {
    char thread[32];
    std::snprintf(thread, sizeof(thread), "[tid:%d]", record.thread);
    prefix += thread;
  }
  return prefix;
}

void StdoutLogOutput::Write(const LogRecord& record) {
  if (HasFlag(FLAG_CHANNEL) && record.channel[0]) std::printf("[%s]", record.channel);
  if (HasFlag(FLAG_LEVEL)) std::printf("[lvl:%s]", GetLogLevelName(record.level));
  if (HasFlag(FLAG_THREAD)) std::printf("[tid:%d]", record.thread);
  std::fputs(record.text, stdout);
  if (HasFlag(FLAG_FLUSH)) std::fflush(stdout);
}

void StderrLogOutput::Write(const LogRecord& record) {
  std::fputs(record.text, stderr);
  if (HasFlag(FLAG_FLUSH)) std::fflush(stderr);
}

void PlatformLogOutput::Write(const LogRecord& record) {
  std::string line = FormatPrefixes(record);
  line += record.text;
  PlatformLog(line.c_str());
}

void DebuggerLogOutput::Write(const LogRecord& record) {
  platform::console::WriteDebuggerOutput(record.text);
}

FileLogOutput::FileLogOutput(const char* path) : mPath(path ? path : "") {
  if (std::FILE* file = std::fopen(mPath.c_str(), "w")) std::fclose(file);
}

void FileLogOutput::Write(const LogRecord& record) {
  if (std::FILE* file = std::fopen(mPath.c_str(), "a")) {
    std::fputs(record.text, file);
    std::fclose(file);
  }
}

void PlatformLog(const char*) {}

Logger& Logger::GetInstance() {
  static Logger logger;
  return logger;
}

Logger::Logger() : mChannels(CreateChannel, DestroyChannel, sizeof(std::string)) {
  struct Standard {
    LogOutput* output;
    int level;
  };
  const Standard standard[] = {
      {new StdoutLogOutput, LOG_DEBUG},   {new StderrLogOutput, LOG_FATAL},
      {new PlatformLogOutput, LOG_FATAL}, {new DebuggerLogOutput, LOG_FATAL},
      {new NullLogOutput, LOG_FATAL},
  };
  for (int expectedChannel = 0; expectedChannel < 5; ++expectedChannel) {
    const int channel = AddOutput(standard[expectedChannel].output, standard[expectedChannel].level);
    TBX_ASSERT(channel == expectedChannel);
  }
  EnableOutput(SLOT_STDOUT);
  EnableOutput(SLOT_DEBUGGER);
  mOutputs[SLOT_STDOUT]->SetFlag(LogOutput::FLAG_FLUSH, true);
  mOutputs[SLOT_STDERR]->SetFlag(LogOutput::FLAG_FLUSH, true);
}

Logger::~Logger() = default;

void Logger::Log(const char* channel, int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(channel, level, format, args);
  va_end(args);
}

void Logger::LogV(const char* channel, int level, const char* format, va_list args) {
  if (mEnabledMask.load(std::memory_order_relaxed) == 0 || level < mThreshold.load(std::memory_order_relaxed))
    return;

  LockScope<Mutex> lock(mMutex);
  LogRecord record;
  record.text = nullptr;
  record.time = GetMilliseconds();
  record.channel = channel ? channel : "";
  record.level = level;
  record.thread = GetThreadIndex();

  RecordText text;
  const uint32_t mask = mEnabledMask.load(std::memory_order_relaxed);
  // By index: an output that logs itself may add outputs and so move the slots.
  for (size_t i = 0; i < mOutputs.size(); ++i) {
    // The slot's reference keeps the output alive while it is tested; the
    // call takes its own only for an output that writes, which may remove
    // itself from the logger meanwhile.
    LogOutput* candidate = mOutputs[i].get();
    if (!candidate || !(mask & (1u << (i % 32))) || level < candidate->GetLevel()) continue;
    intrusive_ptr<LogOutput> output(candidate);
    if (!record.text) record.text = text.Format(format, args);
    output->Write(record);
  }
}

std::string& Logger::GetChannel() {
  static std::string sNoChannel;  // only when the thread's value could not be made
  auto* path = static_cast<std::string*>(mChannels.Get());
  return path ? *path : sNoChannel;
}

void Logger::PushChannel(const char* name) {
  std::string& path = GetChannel();
  if (!path.empty()) path += '/';
  path += name ? name : "";
}

void Logger::PopChannel() {
  std::string& path = GetChannel();
  const size_t slash = path.rfind('/');
  path.erase(slash == std::string::npos ? 0 : slash);
}

int Logger::AddOutput(LogOutput* output, int level) {
  LockScope<Mutex> lock(mMutex);
  if (output) output->SetLevel(level);
  for (size_t i = 0; i < mOutputs.size(); ++i) {
    if (!mOutputs[i]) {
      mOutputs[i] = output;
      return static_cast<int>(i);
    }
  }
  mOutputs.emplace_back(output);
  return static_cast<int>(mOutputs.size() - 1);
}

void Logger::RemoveOutput(LogOutput* output) {
  LockScope<Mutex> lock(mMutex);
  for (size_t i = 0; i < mOutputs.size(); ++i) {
    if (mOutputs[i].get() == output) {
      mOutputs[i].reset();
      DisableOutput(static_cast<int>(i));
    }
  }
}

intrusive_ptr<LogOutput> Logger::GetOutput(int slot) {
  LockScope<Mutex> lock(mMutex);
  if (slot < 0 || static_cast<size_t>(slot) >= mOutputs.size()) return intrusive_ptr<LogOutput>();
  return mOutputs[slot];
}

void Logger::EnableOutput(int slot) {
  mEnabledMask.fetch_or(1u << (static_cast<unsigned>(slot) % 32), std::memory_order_relaxed);
}

void Logger::DisableOutput(int slot) {
  mEnabledMask.fetch_and(~(1u << (static_cast<unsigned>(slot) % 32)), std::memory_order_relaxed);
}

bool Logger::IsOutputEnabled(int slot) const {
  return (mEnabledMask.load(std::memory_order_relaxed) & (1u << (static_cast<unsigned>(slot) % 32))) != 0;
}

void Logger::SetOutputLevel(int slot, int level) {
  if (intrusive_ptr<LogOutput> output = GetOutput(slot)) output->SetLevel(level);
}

int Logger::GetOutputLevel(int slot) {
  intrusive_ptr<LogOutput> output = GetOutput(slot);
  return output ? output->GetLevel() : LOG_NONE;
}

void Log(const char* channel, int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Logger::GetInstance().LogV(channel, level, format, args);
  va_end(args);
}

void LogV(const char* channel, int level, const char* format, va_list args) {
  Logger::GetInstance().LogV(channel, level, format, args);
}

void LogInCurrentChannelV(const char* channel, int level, const char* format, va_list args) {
  Logger& logger = Logger::GetInstance();
  const std::string& path = logger.GetChannel();
  if (!channel) channel = "";
  // The joined name is cut to 255 characters.
  char joined[256];
  if (path.empty())
    std::snprintf(joined, sizeof(joined), "%s", channel);
  else if (!channel[0])
    std::snprintf(joined, sizeof(joined), "%s", path.c_str());
  else
    std::snprintf(joined, sizeof(joined), "%s/%s", path.c_str(), channel);
  logger.LogV(joined, level, format, args);
}

void LogInCurrentChannel(const char* channel, int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogInCurrentChannelV(channel, level, format, args);
  va_end(args);
}

void PushLogChannel(const char* name) { Logger::GetInstance().PushChannel(name); }
void PopLogChannel() { Logger::GetInstance().PopChannel(); }
std::string& GetLogChannel() { return Logger::GetInstance().GetChannel(); }

}  // namespace tbx
