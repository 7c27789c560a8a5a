// The framework console, a printf-style text channel with brace markup whose
// pieces go to the log file, standard output and the debugger output; and the
// log file "log.txt" that keeps the previous run's log as "log.txt.old".
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <string>

#include "tbx/core/synchronization.h"
#include "tbx/core/time.h"

namespace tbx {

// The log file in the working directory (in the folder TBX_LOG_FOLDER names,
// when the environment names one). Every access holds its mutex, and the file
// is opened and closed around each write.
class LogFile {
 public:
  // Keeps the previous "log.txt" as "log.txt.old" and starts an empty one.
  LogFile();
  ~LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Appends the text while enabled; a file that cannot be opened loses it.
  void Write(const char* text);
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return mEnabled.load(std::memory_order_relaxed); }

  // Reads a whole file into the string; a file that cannot be opened leaves it as it was.
  void ReadFile(const char* path, std::string& contents);
  void ReadLog(std::string& contents) { ReadFile(mPath.c_str(), contents); }
  void ReadPreviousLog(std::string& contents) { ReadFile(mPreviousPath.c_str(), contents); }

  const std::string& GetPath() const { return mPath; }
  const std::string& GetPreviousPath() const { return mPreviousPath; }

 private:
  std::string mPath;
  std::string mPreviousPath;
  Mutex mMutex;
  std::atomic<bool> mEnabled{false};
};

// The framework globals' log file, or null when no globals exist.
LogFile* GetLogFile();

// Copies a file in blocks of 1024 bytes; false when either file could not be
// opened or a block could not be read or written.
bool CopyFileContents(const char* from, const char* to);

// One formatting operation into a 1024-char inline buffer, or into a heap
// block when the text is longer: no text is ever cut.
class FormattedText {
 public:
  static constexpr int kInlineSize = 1024;

  FormattedText() = default;
  ~FormattedText() { Release(); }
  FormattedText(const FormattedText&) = delete;
  FormattedText& operator=(const FormattedText&) = delete;

  const char* Format(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
  // The same with a newline appended.
  const char* FormatLine(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
  void Release();

  const char* GetText() const { return mHeap ? mHeap : mInline; }
  bool IsOnHeap() const { return mHeap != nullptr; }

 private:
  char mInline[kInlineSize] = {};
  char* mHeap = nullptr;
};

namespace Console {

constexpr int TAG_COUNT = 8;
constexpr int COLOR_COUNT = 16;
constexpr int COLOR_NONE = 16;  // "no colour" for ParseColor and the colour stack
constexpr int PIECE_LENGTH = 255;
constexpr int TAG_LENGTH = 32;

// Both do nothing while the console is switched off (the initial state).
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same without testing the switch.
void PrintV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
void PrintLineV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// Whole text with a newline to Write: no markup, no timestamp, no pieces.
void PrintRawLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintRawLineV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// To the log file only, when one exists.
void LogToFile(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogLineToFile(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Returns the previous value.
bool SetEnabled(bool enabled);
void SetLogToFile(bool enabled);
void SetNoTimestamp(bool noTimestamp);
bool GetNoTimestamp();

// "[yy/mm/dd@hh:mm:ss] " with the year modulo 100 and the month 1-12.
int FormatTimestamp(char* buffer, size_t size, const DateTime& dateTime);
void PrintTimestamp();
void LogTimestamp();
// Before an entry: the timestamp to the log file when file logging is on.
void BeginEntry();

// One piece: to the log file when file logging is on, then Output.
void Write(const char* text);
// To standard output (flushed) and the debugger output.
void Output(const char* text);

using PieceWriter = void (*)(const char* piece, void* user);
// Cuts the text into pieces of at most 255 characters at markup tags and
// removes the tags; each piece goes to the writer (Write for the first form).
void WriteMarkup(const char* text);
void WriteMarkup(const char* text, PieceWriter writer, void* user);

// Colours are accepted and ignored: no text is ever coloured.
void PushColor(int color);
void SetColor(int color);
void PopColor();
void ResetColors();
// First colour whose name agrees with the text over the shorter length; COLOR_NONE when none.
int ParseColor(const char* text, int length);
void ApplyColor(int color);
int GetCurrentColor();
const char* GetTagName(int index);
const char* GetColorName(int index);

}  // namespace Console

}  // namespace tbx
