// The framework console: formatting, the brace-markup writer, the file
// timestamp, and the log file with its rotation at start.
#include "tbx/debug/console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "tbx/core/strings.h"

namespace tbx {
namespace {

// Printed text is formatted by FormattedText, then passes either through WriteMarkup, which cuts
// out brace tags and hands on the plain pieces, or straight to Write. Write appends to the log
// file while file logging is on, then sends the same text to standard output and the debugger. The
// LogToFile family skips the console and goes directly to the LogFile object, whose mutex keeps
// appends and reads apart. Creating a LogFile first copies the previous log aside and then empties
// it, so that order matters.
struct Name {
  const char* name;
  int length;
};

// Indexed by the TAG_ values below, so the order must match them. The colon belongs to the name,
// so whatever follows the matched length is the colour argument.
const Name kTags[Console::TAG_COUNT] = {
    {"push:", 5},   {"set:", 4},   {"pop", 3},   {"clear", 5},
    {"bgpush:", 7}, {"bgset:", 6}, {"bgpop", 5}, {"bgclear", 7},
};
enum { TAG_PUSH = 0, TAG_SET = 1, TAG_POP = 2 };

// The plain colours first, then the intense ones; a colour's attribute is its index.
const Name kColors[Console::COLOR_COUNT] = {
    {"lblack", 6},  {"lblue", 5},   {"lgreen", 6}, {"lcyan", 5}, {"lred", 4},  {"lmagenta", 8},
    {"lyellow", 7}, {"lwhite", 6},  {"black", 5},  {"blue", 4},  {"green", 5}, {"cyan", 4},
    {"red", 3},     {"magenta", 7}, {"yellow", 6}, {"white", 5},
};

// Starts off, so Print, PrintLine and PrintRawLine do nothing until SetEnabled(true).
std::atomic<bool> sConsoleEnabled{false};
std::atomic<bool> sLogToFile{false};
std::atomic<bool> sNoTimestamp{false};

void WritePiece(const char* piece, void*) { Console::Write(piece); }

}  // namespace

// ---------------------------------------------------------------------------
// Log file

// "log.txt" in the working directory; in the folder the environment's
// TBX_LOG_FOLDER names when it names one, which test and benchmark programs
// point at their run's own folder (a test may move the working directory
// anywhere, into a folder of the checkout say).
std::string LogFilePath() {
  const char* folder = std::getenv("TBX_LOG_FOLDER");
  if (folder == nullptr || *folder == '\0') return "log.txt";
  // The empty case has already returned, so back() is valid here. Both "/tmp/run" and "/tmp/run/"
  // give "/tmp/run/log.txt".
  std::string path = folder;
  if (path.back() != '/') path += '/';
  return path + "log.txt";
}

// mPreviousPath is built from mPath, so mPath must stay declared first in the class.
LogFile::LogFile() : mPath(LogFilePath()), mPreviousPath(mPath + ".old") {
  // Must run before the truncation below, or the last run's log would be lost. With no log present
  // the copy fails before opening its destination, leaving an existing ".old" file untouched.
  CopyFileContents(mPath.c_str(), mPreviousPath.c_str());
  if (std::FILE* file = std::fopen(mPath.c_str(), "w")) std::fclose(file);
}

void LogFile::Write(const char* text) {
  if (!IsEnabled()) return;
  LockScope<Mutex> lock(mMutex);
  // Opened and closed for each write, so the text has left the stdio buffer by the time the call
  // returns.
  if (std::FILE* file = std::fopen(mPath.c_str(), "a")) {
    std::fputs(text, file);
    std::fclose(file);
  }
}

void LogFile::SetEnabled(bool enabled) {
  LockScope<Mutex> lock(mMutex);
  mEnabled.store(enabled, std::memory_order_relaxed);
}

// Replaces contents with the file's bytes. If the file can't be opened or measured, contents keeps
// what it held.
void LogFile::ReadFile(const char* path, std::string& contents) {
  LockScope<Mutex> lock(mMutex);
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
    contents.assign(static_cast<size_t>(size), ' ');
    // Trims the string to the bytes actually read, in case the read falls short of the measured
    // size.
    contents.resize(std::fread(contents.data(), 1, contents.size(), file));
  }
  std::fclose(file);
}

// Returns false on any open, read, write or close failure; a partly written destination is left in
// place.
bool CopyFileContents(const char* from, const char* to) {
  std::FILE* source = std::fopen(from, "rb");
  if (!source) return false;
  std::FILE* destination = std::fopen(to, "wb");
  if (!destination) {
    std::fclose(source);
    return false;
  }
  bool ok = true;
  char block[1024];
  for (;;) {
    const size_t count = std::fread(block, 1, sizeof(block), source);
    if (count > 0 && std::fwrite(block, 1, count, destination) != count) ok = false;
    // A short read means end of file or an error, and ferror tells them apart. A 2500-byte file is
    // read as 1024, 1024 and 452 bytes, then the loop ends.
    if (count < sizeof(block)) {
      if (std::ferror(source)) ok = false;
      break;
    }
  }
  std::fclose(source);
  // Buffered bytes may reach the disk only at close, so a failure here also counts as a failed
  // copy.
  if (std::fclose(destination) != 0) ok = false;
  return ok;
}

// ---------------------------------------------------------------------------
// Formatting

const char* FormattedText::Format(const char* format, va_list args) {
  Release();
  va_list copy;
  // vsnprintf consumes its argument list, so each pass works on a copy and args stays usable for
  // the second, heap-sized pass.
  va_copy(copy, args);
  const int length = std::vsnprintf(mInline, kInlineSize, format, copy);
  va_end(copy);
  if (length < 0) {
    mInline[0] = 0;
  } else if (length > kInlineSize - 1) {
    mHeap = new char[length + 1];
    va_copy(copy, args);
    std::vsnprintf(mHeap, length + 1, format, copy);
    va_end(copy);
  }
  return GetText();
}

// Like Format, but one byte more is held back for the newline. The result points into this object,
// so it must be used before the next format call or the object's end.
const char* FormattedText::FormatLine(const char* format, va_list args) {
  Release();
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(mInline, kInlineSize - 1, format, copy);
  va_end(copy);
  char* text = mInline;
  if (length < 0) {
    length = 0;
  } else if (length > kInlineSize - 2) {
    // Room for the text, the newline and the terminator. For a length of 300 that is 302 bytes,
    // with the newline at index 300 and the zero at 301.
    mHeap = new char[length + 2];
    va_copy(copy, args);
    std::vsnprintf(mHeap, length + 1, format, copy);
    va_end(copy);
    text = mHeap;
  }
  text[length] = '\n';
  text[length + 1] = 0;
  return text;
}

void FormattedText::Release() {
  delete[] mHeap;
  mHeap = nullptr;
}

// ---------------------------------------------------------------------------
// Console

namespace Console {
namespace {

void PrintFormatted(bool line, const char* format, va_list args) {
  // Puts the timestamp in the log file ahead of the text; the console output gets no timestamp.
  BeginEntry();
  FormattedText text;
  WriteMarkup(line ? text.FormatLine(format, args) : text.Format(format, args));
}

void LogFormatted(bool line, const char* format, va_list args) {
  LogFile* logFile = GetLogFile();
  if (!logFile) return;
  FormattedText text;
  logFile->Write(line ? text.FormatLine(format, args) : text.Format(format, args));
}

void FormatNow(char (&buffer)[32]) {
  DateTime now;
  GetLocalDateTime(now);
  FormatTimestamp(buffer, sizeof(buffer), now);
}

}  // namespace

void Print(const char* format, ...) {
  if (!sConsoleEnabled.load(std::memory_order_relaxed)) return;
  va_list args;
  va_start(args, format);
  PrintFormatted(false, format, args);
  va_end(args);
}

void PrintLine(const char* format, ...) {
  if (!sConsoleEnabled.load(std::memory_order_relaxed)) return;
  va_list args;
  va_start(args, format);
  PrintFormatted(true, format, args);
  va_end(args);
}

// Doesn't test sConsoleEnabled, unlike Print, so it writes even while the console is off.
void PrintV(const char* format, va_list args) { PrintFormatted(false, format, args); }

void PrintLineV(const char* format, va_list args) { PrintFormatted(true, format, args); }

void PrintRawLine(const char* format, ...) {
  if (!sConsoleEnabled.load(std::memory_order_relaxed)) return;
  va_list args;
  va_start(args, format);
  PrintRawLineV(format, args);
  va_end(args);
}

// Skips both the markup pass and the timestamp, so braces in the text come out literally.
void PrintRawLineV(const char* format, va_list args) {
  FormattedText text;
  Write(text.FormatLine(format, args));
}

void LogToFile(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogFormatted(false, format, args);
  va_end(args);
}

void LogLineToFile(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogFormatted(true, format, args);
  va_end(args);
}

// Returns the previous state, so a caller can restore it later.
bool SetEnabled(bool enabled) { return sConsoleEnabled.exchange(enabled); }

void SetLogToFile(bool enabled) {
  sLogToFile.store(enabled);
  if (LogFile* logFile = GetLogFile()) logFile->SetEnabled(enabled);
}

void SetNoTimestamp(bool noTimestamp) { sNoTimestamp.store(noTimestamp); }

bool GetNoTimestamp() { return sNoTimestamp.load(); }

// mMonth counts from zero and the year keeps two digits: mYear 2031 with mMonth 0 starts
// "[31/01/".
int FormatTimestamp(char* buffer, size_t size, const DateTime& dateTime) {
  return Sprintf(buffer, size, "[%02d/%02d/%02d@%02d:%02d:%02d] ", dateTime.mYear % 100, dateTime.mMonth + 1,
                 dateTime.mDay, dateTime.mHour, dateTime.mMinute, dateTime.mSecond);
}

void PrintTimestamp() {
  char prefix[32];
  FormatNow(prefix);
  Write(prefix);
}

void LogTimestamp() {
  LogFile* logFile = GetLogFile();
  if (!logFile) return;
  char prefix[32];
  FormatNow(prefix);
  logFile->Write(prefix);
}

void BeginEntry() {
  if (!sLogToFile.load() || sNoTimestamp.load()) return;
  LogTimestamp();
}

void Write(const char* text) {
  if (sLogToFile.load(std::memory_order_relaxed)) {
    if (LogFile* logFile = GetLogFile()) logFile->Write(text);
  }
  Output(text);
}

void Output(const char* text) {
  std::printf("%s", text);
  std::fflush(stdout);
  platform::console::WriteDebuggerOutput(text);
}

void WriteMarkup(const char* text) { WriteMarkup(text, WritePiece, nullptr); }

// Splits text into pieces of at most PIECE_LENGTH characters. Closed tags are removed whether
// recognised or not, and a tag left open at the end is dropped with its contents.
void WriteMarkup(const char* text, PieceWriter writer, void* user) {
  char piece[PIECE_LENGTH + 1];
  int pieceLength = 0;
  char tag[TAG_LENGTH];
  int tagLength = 0;
  bool inside = false;
  auto flush = [&] {
    piece[pieceLength] = 0;
    writer(piece, user);
    pieceLength = 0;
  };

  for (const char* c = text; *c; ++c) {
    if (!inside) {
      if (*c == '{') {
        inside = true;
        tagLength = 0;
        continue;
      }
      if (pieceLength == PIECE_LENGTH) flush();
      piece[pieceLength++] = *c;
      continue;
    }
    if (*c != '}') {
      // Characters beyond TAG_LENGTH are discarded. The tag is never zero-terminated, so its
      // length travels with it.
      if (tagLength < TAG_LENGTH) tag[tagLength++] = *c;
      continue;
    }
    inside = false;
    int found = -1;
    for (int i = 0; i < TAG_COUNT && found < 0; ++i) {
      if (tagLength >= kTags[i].length && std::memcmp(tag, kTags[i].name, kTags[i].length) == 0) found = i;
    }
    // Text before the tag must go out before the colour changes. The piece may be empty, so
    // writers must accept "".
    flush();
    if (found == TAG_PUSH) {
      int color = ParseColor(tag + kTags[TAG_PUSH].length, tagLength - kTags[TAG_PUSH].length);
      // An unknown colour pushes the current one again, keeping a later pop paired with its push.
      if (color == COLOR_NONE) color = GetCurrentColor();
      PushColor(color);
    } else if (found == TAG_SET) {
      SetColor(ParseColor(tag + kTags[TAG_SET].length, tagLength - kTags[TAG_SET].length));
    } else if (found == TAG_POP) {
      PopColor();
    }
  }
  flush();
}

void PushColor(int) {}
void SetColor(int) {}
void PopColor() {}
void ResetColors() {}

// Compares only the shorter of the two lengths, so abbreviations match and the lowest index wins:
// "b" gives black (8), "blu" gives blue (9), and empty text gives index 0.
int ParseColor(const char* text, int length) {
  if (!text || length < 0) length = 0;
  for (int i = 0; i < COLOR_COUNT; ++i) {
    const int compared = length < kColors[i].length ? length : kColors[i].length;
    if (std::strncmp(text, kColors[i].name, compared) == 0) return i;
  }
  return COLOR_NONE;
}

void ApplyColor(int color) {
  if (color >= 0 && color < COLOR_COUNT) platform::console::SetTextAttribute(color);
}

// Keeps the low four bits, matching the sixteen entries of kColors: 0x1C becomes 12, red.
int GetCurrentColor() { return platform::console::GetTextAttribute() & 0x0F; }

const char* GetTagName(int index) { return index >= 0 && index < TAG_COUNT ? kTags[index].name : ""; }

const char* GetColorName(int index) { return index >= 0 && index < COLOR_COUNT ? kColors[index].name : ""; }

}  // namespace Console

}  // namespace tbx
