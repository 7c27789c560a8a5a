// The console's formatting, markup pieces and timestamp, and the log file with
// its rotation at start.
#include "tbx/debug/console.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tbx/app/globals.h"
#include "testSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs each test in an empty folder of its own as the working directory,
// where the log lives: the environment names no folder for it.
class InTempFolder : public testing::Test {
 protected:
  static std::string Read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void WriteFile(const char* path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  lanthorn::test::ScopedTempDir mFolder{"tbx-console"};
  lanthorn::test::ScopedWorkingDirectory mWorkingDirectory{mFolder.path()};
  lanthorn::test::ScopedEnv mLogFolder{"TBX_LOG_FOLDER", nullptr};
};

using LogFileTest = InTempFolder;

// A folder named by TBX_LOG_FOLDER holds the log and its previous run's copy
// in the working directory's place; an empty name leaves them there.
TEST_F(LogFileTest, TheFolderTheEnvironmentNamesHoldsTheLogInsteadOfTheWorkingDirectory) {
  const lanthorn::test::ScopedTempDir elsewhere{"tbx-console-log"};
  const std::string folder = elsewhere.path().string();
  const struct {
    const char* name;
    std::string value;
    fs::path logFolder;  // empty: the working directory
  } cases[] = {
      {"named", folder, elsewhere.path()},
      {"named with a closing slash", folder + "/", elsewhere.path()},
      {"empty", "", fs::path()},
  };
  for (const auto& c : cases) {
    const lanthorn::test::ScopedEnv named("TBX_LOG_FOLDER", c.value.c_str());
    WriteFile((c.logFolder / "log.txt").c_str(), "first run\n");
    {
      tbx::LogFile logFile;
      EXPECT_EQ(fs::path(logFile.GetPath()), c.logFolder / "log.txt") << c.name;
      EXPECT_EQ(fs::path(logFile.GetPreviousPath()), c.logFolder / "log.txt.old") << c.name;
      logFile.SetEnabled(true);
      logFile.Write("second run\n");
    }
    EXPECT_EQ(Read((c.logFolder / "log.txt.old").c_str()), "first run\n") << c.name;
    EXPECT_EQ(Read((c.logFolder / "log.txt").c_str()), "second run\n") << c.name;
    if (!c.logFolder.empty()) {
      EXPECT_FALSE(fs::exists("log.txt")) << c.name;
      EXPECT_FALSE(fs::exists("log.txt.old")) << c.name;
    }
    fs::remove(c.logFolder / "log.txt");
    fs::remove(c.logFolder / "log.txt.old");
  }
}

TEST_F(LogFileTest, RotatesPreviousLogToOld) {
  WriteFile("log.txt", "first run\n");
  tbx::LogFile logFile;
  EXPECT_EQ(Read("log.txt.old"), "first run\n");
  ASSERT_TRUE(fs::exists("log.txt"));
  EXPECT_EQ(fs::file_size("log.txt"), 0u);
}

TEST_F(LogFileTest, SecondStartKeepsTheCompleteFirstRunLog) {
  std::string firstRun;
  {
    tbx::LogFile logFile;
    logFile.SetEnabled(true);
    for (int i = 0; i < 300; ++i) {
      const std::string line = "line " + std::to_string(i) + " of the first run\n";
      logFile.Write(line.c_str());
      firstRun += line;
    }
  }
  ASSERT_GT(firstRun.size(), 2048u);  // more than one copy block
  tbx::LogFile second;
  EXPECT_EQ(Read("log.txt.old"), firstRun);
  EXPECT_EQ(Read("log.txt"), "");
}

TEST_F(LogFileTest, NoPreviousLogLeavesOldAsItWas) {
  WriteFile("log.txt.old", "older run\n");
  tbx::LogFile logFile;
  EXPECT_EQ(Read("log.txt.old"), "older run\n");
  ASSERT_TRUE(fs::exists("log.txt"));
  EXPECT_EQ(fs::file_size("log.txt"), 0u);
}

TEST_F(LogFileTest, WritesOnlyWhileEnabled) {
  tbx::LogFile logFile;
  EXPECT_FALSE(logFile.IsEnabled());
  logFile.Write("lost\n");
  logFile.SetEnabled(true);
  logFile.Write("kept\n");
  logFile.Write("no terminator written");
  EXPECT_EQ(Read("log.txt"), "kept\nno terminator written");
  std::string log;
  logFile.ReadLog(log);
  EXPECT_EQ(log, "kept\nno terminator written");
}

TEST_F(LogFileTest, ReadingAMissingFileLeavesTheStringUnchanged) {
  tbx::LogFile logFile;
  std::string text = "unchanged";
  logFile.ReadPreviousLog(text);
  EXPECT_EQ(text, "unchanged");
  fs::remove("log.txt");
  logFile.ReadLog(text);
  EXPECT_EQ(text, "unchanged");
}

TEST_F(LogFileTest, CopyFileContentsCopiesEveryByteAndReportsFailure) {
  for (size_t size : {size_t{0}, size_t{1023}, size_t{1024}, size_t{2048}, size_t{3001}}) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
    WriteFile("from.bin", bytes);
    EXPECT_TRUE(tbx::CopyFileContents("from.bin", "to.bin")) << size;
    EXPECT_EQ(Read("to.bin"), bytes) << size;
  }
  EXPECT_FALSE(tbx::CopyFileContents("missing.bin", "to.bin"));
  EXPECT_FALSE(tbx::CopyFileContents("from.bin", "no/such/folder/to.bin"));
}

TEST(ConsoleTimestamp, WritesTwoDigitYearAndOneBasedMonth) {
  struct Case {
    tbx::DateTime date;  // year, day of year, h, m, s, ms, month (0-based), day, weekday
    const char* expected;
  };
  const Case cases[] = {
      {{2012, 64, 14, 7, 9, 0, 2, 5, 1}, "[12/03/05@14:07:09] "},
      {{2009, 0, 0, 0, 0, 0, 0, 1, 4}, "[09/01/01@00:00:00] "},
      {{2099, 364, 23, 59, 60, 0, 11, 31, 4}, "[99/12/31@23:59:60] "},
      {{2100, 0, 1, 2, 3, 0, 0, 1, 5}, "[00/01/01@01:02:03] "},
  };
  for (const Case& c : cases) {
    char buffer[32];
    EXPECT_EQ(tbx::Console::FormatTimestamp(buffer, sizeof(buffer), c.date), 20);
    EXPECT_STREQ(buffer, c.expected);
  }
}

std::vector<std::string> Pieces(const char* text) {
  std::vector<std::string> pieces;
  tbx::Console::WriteMarkup(
      text,
      [](const char* piece, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(piece); },
      &pieces);
  return pieces;
}

TEST(ConsoleMarkup, TagsCutPiecesAndLeaveNoTrace) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"abc{push:lred}def{pop}", {"abc", "def", ""}},
      {"abc{def", {"abc"}},
      {"a}b", {"a}b"}},
      {"{xyz}tail", {"", "tail"}},
      {"", {""}},
      {"{a{b}c", {"", "c"}},
      {"x{set:blue}y{clear}z", {"x", "y", "z"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Pieces(c.text), c.pieces) << c.text;
}

TEST(ConsoleMarkup, LongTextGoesOutIn255CharacterPieces) {
  std::string text;
  for (int i = 0; i < 600; ++i) text += static_cast<char>('a' + i % 26);
  const auto pieces = Pieces(text.c_str());
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), 255u);
  EXPECT_EQ(pieces[1].size(), 255u);
  EXPECT_EQ(pieces[2].size(), 90u);
  EXPECT_EQ(pieces[0] + pieces[1] + pieces[2], text);
}

TEST(ConsoleMarkup, OverlongTagStaysInItsBufferAndLeavesNoTrace) {
  const std::string tag = "{push:" + std::string(34, 'q') + "}after";
  EXPECT_EQ(Pieces(tag.c_str()), (std::vector<std::string>{"", "after"}));
}

TEST(ConsoleColors, ParseColorMatchesOverTheShorterLength) {
  struct Case {
    const char* text;
    int color;
  };
  const Case cases[] = {
      {"lred", 4}, {"red", 12}, {"redish", 12}, {"bla", 8}, {"", 0}, {"white", 15}, {"purple", 16}, {"lb", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tbx::Console::ParseColor(c.text, static_cast<int>(std::strlen(c.text))), c.color) << c.text;
  EXPECT_STREQ(tbx::Console::GetColorName(13), "magenta");
  EXPECT_STREQ(tbx::Console::GetTagName(4), "bgpush:");
}

const char* FormatInto(tbx::FormattedText& text, bool line, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const char* result = line ? text.FormatLine(fmt, args) : text.Format(fmt, args);
  va_end(args);
  return result;
}

TEST(FormattedText, InlineLimitsAre1022ForLinesAnd1023Otherwise) {
  const std::string s1022(1022, 'a'), s1023(1023, 'b'), s1024(1024, 'c');
  tbx::FormattedText text;
  FormatInto(text, true, "%s", s1022.c_str());
  EXPECT_FALSE(text.IsOnHeap());
  FormatInto(text, true, "%s", s1023.c_str());
  EXPECT_TRUE(text.IsOnHeap());
  EXPECT_EQ(std::string(text.GetText()), s1023 + "\n");
  FormatInto(text, false, "%s", s1023.c_str());
  EXPECT_FALSE(text.IsOnHeap());
  FormatInto(text, false, "%s", s1024.c_str());
  EXPECT_TRUE(text.IsOnHeap());
  EXPECT_EQ(std::string(text.GetText()), s1024);
  text.Release();
  EXPECT_FALSE(text.IsOnHeap());
  const std::string long5000(5000, 'd');
  EXPECT_EQ(std::string(FormatInto(text, true, "%s", long5000.c_str())), long5000 + "\n");
  EXPECT_EQ(std::string(FormatInto(text, true, "%s", "")), "\n");
}

class ConsoleOutput : public testing::Test {
 protected:
  void SetUp() override { mWasEnabled = tbx::Console::SetEnabled(false); }
  void TearDown() override { tbx::Console::SetEnabled(mWasEnabled); }

  static std::string Capture(const std::function<void()>& fn) {
    testing::internal::CaptureStdout();
    fn();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }

  bool mWasEnabled = false;
};

TEST_F(ConsoleOutput, SilentWhileSwitchedOff) {
  EXPECT_EQ(Capture([] {
              tbx::Console::Print("hello %d", 1);
              tbx::Console::PrintLine("hello");
              tbx::Console::PrintRawLine("raw");
            }),
            "");
}

TEST_F(ConsoleOutput, PrintWritesTheTextWithoutMarkup) {
  tbx::Console::SetEnabled(true);
  EXPECT_EQ(Capture([] { tbx::Console::Print("abc{push:lred}def{pop}"); }), "abcdef");
  EXPECT_EQ(Capture([] { tbx::Console::PrintLine("position gathered: %d,%d", 100, 80); }),
            "position gathered: 100,80\n");
  EXPECT_EQ(Capture([] { tbx::Console::PrintRawLine("{kept}%s", "!"); }), "{kept}!\n");
}

TEST_F(ConsoleOutput, SetEnabledReturnsThePreviousValue) {
  EXPECT_FALSE(tbx::Console::SetEnabled(true));
  EXPECT_TRUE(tbx::Console::SetEnabled(false));
}

// Console file logging goes through the framework globals' log file.
class ConsoleLogFile : public InTempFolder {
 protected:
  void SetUp() override {
    mPreviousGlobals = tbx::GetGlobals();
    mGlobals = std::make_unique<tbx::Globals>();
    tbx::SetGlobals(mGlobals.get());
    mWasEnabled = tbx::Console::SetEnabled(true);
    tbx::Console::SetLogToFile(true);
  }
  void TearDown() override {
    tbx::Console::SetLogToFile(false);
    tbx::Console::SetNoTimestamp(false);
    tbx::Console::SetEnabled(mWasEnabled);
    tbx::SetGlobals(mPreviousGlobals);
    mGlobals.reset();
  }

  static std::string Capture(const std::function<void()>& fn) {
    testing::internal::CaptureStdout();
    fn();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }

  static std::string Now() {
    tbx::DateTime now;
    tbx::GetLocalDateTime(now);
    char prefix[32];
    tbx::Console::FormatTimestamp(prefix, sizeof(prefix), now);
    return prefix;
  }

  tbx::Globals* mPreviousGlobals = nullptr;
  std::unique_ptr<tbx::Globals> mGlobals;
  bool mWasEnabled = false;
};

TEST_F(ConsoleLogFile, EntriesAreTimestampedInTheFileOnly) {
  ASSERT_EQ(tbx::GetLogFile(), mGlobals->GetLogFile());
  const std::string before = Now();
  EXPECT_EQ(Capture([] { tbx::Console::Print("hello"); }), "hello");
  const std::string after = Now();
  const std::string log = Read("log.txt");
  // "[yy/mm/dd@hh:mm:ss] " then the message.
  const std::string shape = "[00/00/00@00:00:00] hello";
  ASSERT_EQ(log.size(), shape.size()) << log;
  for (size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == '0')
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(log[i]))) << log;
    else
      EXPECT_EQ(log[i], shape[i]) << log;
  }
  EXPECT_TRUE(log == before + "hello" || log == after + "hello") << log;
}

TEST_F(ConsoleLogFile, SuppressedTimestampsLeaveOnlyTheMessage) {
  tbx::Console::SetNoTimestamp(true);
  EXPECT_TRUE(tbx::Console::GetNoTimestamp());
  Capture([] { tbx::Console::PrintLine("a%s", "b{pop}c"); });
  EXPECT_EQ(Read("log.txt"), "abc\n");
}

TEST_F(ConsoleLogFile, FileLoggingOffWritesNothingToTheFile) {
  tbx::Console::SetLogToFile(false);
  EXPECT_FALSE(mGlobals->GetLogFile()->IsEnabled());
  EXPECT_EQ(Capture([] { tbx::Console::Print("console only"); }), "console only");
  EXPECT_EQ(Read("log.txt"), "");
}

TEST_F(ConsoleLogFile, LogToFileDependsOnlyOnTheLogFile) {
  tbx::Console::SetEnabled(false);
  EXPECT_EQ(Capture([] {
              tbx::Console::LogToFile("x=%d", 1);
              tbx::Console::LogLineToFile(" y=%d", 2);
            }),
            "");
  EXPECT_EQ(Read("log.txt"), "x=1 y=2\n");
}

}  // namespace
