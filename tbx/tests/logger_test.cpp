// The logger: routing by slot, level and threshold, record text and prefixes,
// the per-thread channel paths and the file output.
#include "tbx/debug/logger.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "recordingLogOutput.h"
#include "tbx/core/thread.h"
#include "tbx/core/time.h"
#include "testSupport.h"

namespace {

using tbx_test::RecordingLogOutput;

// A logger of its own with a recording output in the first free slot (5).
class LoggerTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fresh logger has its stdout slot enabled at level 0, so without this call each record a
    // test logs would also print into the test run's own output.
    mLogger.DisableOutput(tbx::Logger::SLOT_STDOUT);
    mSlot = mLogger.AddOutput(mOutput.get(), tbx::LOG_DEBUG);
    // AddOutput leaves the new slot disabled, as AddAfterRemoveReusesTheEmptiedSlotDisabled
    // checks, so the recorder would get no records without this call.
    mLogger.EnableOutput(mSlot);
  }

  tbx::Logger mLogger;
  // Holds a reference of its own beside the logger's, so a test can still read the records after
  // RemoveOutput. The reference count is then 1, this pointer alone.
  tbx::intrusive_ptr<RecordingLogOutput> mOutput{new RecordingLogOutput};
  int mSlot = -1;
};

// Runs `fn` between the start and end of GoogleTest's stdout capture and returns what it printed.
// GoogleTest allows one stdout capture at a time, so `fn` must not start another.
std::string CaptureStdout(const std::function<void()>& fn) {
  testing::internal::CaptureStdout();
  fn();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

TEST(Logger, FreshLoggerHasTheFiveStandardOutputs) {
  tbx::Logger logger;
  struct Slot {
    int level;
    bool enabled;
    bool flush;
  };
  // The index is the slot number. Only slots 0 and 3 start enabled: slot 0 takes records from
  // level 0 up, slot 3 from level 4 up.
  const Slot expected[] = {
      {0, true, true}, {4, false, true}, {4, false, false}, {4, true, false}, {4, false, false}};
  for (int slot = 0; slot < 5; ++slot) {
    // ASSERT and not EXPECT, because the flag check below dereferences the output and must not run
    // on an empty slot.
    ASSERT_TRUE(logger.GetOutput(slot)) << slot;
    EXPECT_EQ(logger.GetOutputLevel(slot), expected[slot].level) << slot;
    EXPECT_EQ(logger.IsOutputEnabled(slot), expected[slot].enabled) << slot;
    EXPECT_EQ(logger.GetOutput(slot)->HasFlag(tbx::LogOutput::FLAG_FLUSH), expected[slot].flush) << slot;
  }
  EXPECT_FALSE(logger.GetOutput(5));
  EXPECT_EQ(logger.GetLevel(), 0);
  EXPECT_NE(dynamic_cast<tbx::StdoutLogOutput*>(logger.GetOutput(0).get()), nullptr);
  EXPECT_NE(dynamic_cast<tbx::DebuggerLogOutput*>(logger.GetOutput(3).get()), nullptr);
}

TEST(Logger, FreshLoggerWritesEveryLevelToStdout) {
  tbx::Logger logger;
  EXPECT_EQ(CaptureStdout([&] { logger.Log("", 0, "hello"); }), "hello\n");
  // The channel "any" does not show up, since no prefix flag is set on a fresh stdout output.
  // Level 4 also passes the enabled slot 3, so the exact match shows that slot adds nothing to
  // stdout.
  EXPECT_EQ(CaptureStdout([&] { logger.Log("any", 4, "%s %d", "fatal", 4); }), "fatal 4\n");
}

TEST(Logger, StdoutPrefixesFollowTheFlags) {
  tbx::StdoutLogOutput output;
  output.SetFlag(tbx::LogOutput::FLAG_CHANNEL | tbx::LogOutput::FLAG_LEVEL | tbx::LogOutput::FLAG_THREAD,
                 true);
  struct Case {
    const char* channel;
    int level;
    const char* expected;
  };
  // An empty channel leaves its bracket out altogether instead of printing "[]". Level 5, one
  // above the highest level logged in these tests, prints as "None".
  const Case cases[] = {
      {"c", 0, "[c][lvl:Debug][tid:1]hi\n"},
      {"fs2", 2, "[fs2][lvl:Warning][tid:1]hi\n"},
      {"", 3, "[lvl:Error][tid:1]hi\n"},
      {"x", 5, "[x][lvl:None][tid:1]hi\n"},
  };
  for (const Case& c : cases) {
    // Building the record by hand and calling Write directly fixes the thread at 1 and the time at
    // 0. The logger's filtering and its added newline take no part, so the text brings its own
    // "\n".
    const tbx::LogRecord record{"hi\n", 0, c.channel, c.level, 1};
    EXPECT_EQ(CaptureStdout([&] { output.Write(record); }), c.expected);
  }
  // Clearing one flag leaves the others set: the channel and thread prefixes stay and close up
  // around the missing level.
  output.SetFlag(tbx::LogOutput::FLAG_LEVEL, false);
  const tbx::LogRecord record{"hi\n", 0, "c", 0, 1};
  EXPECT_EQ(CaptureStdout([&] { output.Write(record); }), "[c][tid:1]hi\n");
}

TEST(Logger, LogCallPrintsPrefixesOfTheCallingThread) {
  tbx::Logger logger;
  // Together these three bits turn on the channel, level and thread prefixes, as the expected text
  // shows.
  logger.GetOutput(0)->SetFlag(2 | 4 | 8, true);
  const std::string expected = "[c][lvl:Debug][tid:" + std::to_string(tbx::GetThreadIndex()) + "]hi\n";
  EXPECT_EQ(CaptureStdout([&] { logger.Log("c", 0, "hi"); }), expected);
}

TEST_F(LoggerTest, RecordCarriesChannelLevelThreadAndTime) {
  // Taken before the first Log call, so the record's time must lie between this value and one read
  // afterwards. Both bounds are inclusive because all of it can happen within one millisecond.
  const uint64_t before = tbx::GetMilliseconds();
  mLogger.Log("fs2", 1, "fs2 is already initialized");
  // A null channel is accepted and recorded as the empty string.
  mLogger.Log(nullptr, 2, "no channel");
  const auto records = mOutput->Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].channel, "fs2");
  EXPECT_EQ(records[0].level, 1);
  EXPECT_EQ(records[0].text, "fs2 is already initialized\n");
  EXPECT_EQ(records[0].thread, tbx::GetThreadIndex());
  EXPECT_GE(records[0].time, before);
  EXPECT_LE(records[0].time, tbx::GetMilliseconds());
  EXPECT_EQ(records[1].channel, "");
}

TEST_F(LoggerTest, TextAlwaysEndsWithExactlyOneAddedNewline) {
  struct Case {
    std::string message;
    std::string expected;
  };
  // The lengths lie around buffer sizes once the newline and the terminating zero are added: 254
  // needs 256 bytes and 255 needs 257, 510 needs 512 and 511 needs 513. 2302 needs 2304 and is the
  // longest message kept whole.
  const std::string s254(254, 'a'), s255(255, 'b'), s2302(2302, 'c'), s2303(2303, 'd');
  const Case cases[] = {
      {"hello", "hello\n"},
      {"hello\n", "hello\n"},
      {"", "\n"},
      {"two\n\n", "two\n\n"},
      {s254, s254 + "\n"},
      {s255, s255 + "\n"},
      {std::string(510, 'e'), std::string(510, 'e') + "\n"},
      {std::string(511, 'f'), std::string(511, 'f') + "\n"},
      {s2302, s2302 + "\n"},
  };
  for (const Case& c : cases) {
    // The message goes in as an argument of "%s" and not as the format, so the formatted length is
    // exactly the message's length.
    mLogger.Log("", 0, "%s", c.message.c_str());
    ASSERT_FALSE(mOutput->Records().empty());
    EXPECT_EQ(mOutput->Records().back().text, c.expected) << c.message.size();
  }
  // One record per case: a long message is not split over several records.
  EXPECT_EQ(mOutput->Records().size(), std::size(cases));
}

TEST_F(LoggerTest, MessagesLongerThanTheLargestBufferAreCutNotDropped) {
  // 2303 is the first length that loses a character. Each of the three comes out as 2302
  // characters and the newline, so the newline survives the cut.
  for (size_t length : {size_t{2303}, size_t{2304}, size_t{10000}}) {
    const std::string message(length, 'x');
    mLogger.Log("", 0, "%s", message.c_str());
    ASSERT_FALSE(mOutput->Records().empty()) << length;
    EXPECT_EQ(mOutput->Records().back().text, std::string(2302, 'x') + "\n") << length;
  }
  EXPECT_EQ(mOutput->Records().size(), 3u);
}

TEST_F(LoggerTest, EveryOutputSeesTheSameText) {
  tbx::intrusive_ptr<RecordingLogOutput> second(new RecordingLogOutput);
  const int slot = mLogger.AddOutput(second.get(), 0);
  mLogger.EnableOutput(slot);
  const std::string message(700, 'm');
  mLogger.Log("", 1, "%s", message.c_str());
  ASSERT_EQ(second->Records().size(), 1u);
  EXPECT_EQ(second->Records()[0].text, mOutput->Records()[0].text);
}

TEST_F(LoggerTest, ThresholdAndOutputLevelsFilterRecords) {
  // LOG_NONE lies above levels 0 to 4, so the logger's own threshold stops these records whatever
  // the slot's level is.
  mLogger.SetLevel(tbx::LOG_NONE);
  for (int level = 0; level <= 4; ++level) mLogger.Log("", level, "silenced");
  EXPECT_TRUE(mOutput->Records().empty());

  mLogger.SetLevel(tbx::LOG_WARNING);
  // A record must pass both limits. Level 2 passes the logger's threshold but not the slot's
  // level, so only 3 and 4 arrive.
  mLogger.SetOutputLevel(mSlot, tbx::LOG_ERROR);
  EXPECT_EQ(mLogger.GetOutputLevel(mSlot), tbx::LOG_ERROR);
  for (int level = 0; level <= 4; ++level) mLogger.Log("", level, "%d", level);
  const auto records = mOutput->Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, 3);
  EXPECT_EQ(records[1].level, 4);
}

TEST_F(LoggerTest, DisabledSlotReceivesNothing) {
  mLogger.DisableOutput(mSlot);
  mLogger.Log("", 3, "nobody");
  EXPECT_TRUE(mOutput->Records().empty());
  EXPECT_FALSE(mLogger.IsOutputEnabled(mSlot));
}

TEST_F(LoggerTest, AddAfterRemoveReusesTheEmptiedSlotDisabled) {
  mLogger.RemoveOutput(mOutput.get());
  EXPECT_FALSE(mLogger.GetOutput(mSlot));
  EXPECT_FALSE(mLogger.IsOutputEnabled(mSlot));
  EXPECT_EQ(mOutput->GetRefCount(), 1);

  tbx::intrusive_ptr<RecordingLogOutput> next(new RecordingLogOutput);
  EXPECT_EQ(mLogger.AddOutput(next.get(), 2), mSlot);
  EXPECT_EQ(next->GetLevel(), 2);
  // The new output does not inherit the enabled state its predecessor had in this slot. The level
  // 4 record below would pass the output's level 2, so only the disabled slot holds it back.
  EXPECT_FALSE(mLogger.IsOutputEnabled(mSlot));
  mLogger.Log("", 4, "disabled");
  EXPECT_TRUE(next->Records().empty());
  mLogger.EnableOutput(mSlot);
  mLogger.Log("", 4, "enabled");
  EXPECT_EQ(next->Records().size(), 1u);
}

TEST_F(LoggerTest, AnOutputMayLogFromItsOwnWrite) {
  class Echo : public tbx::LogOutput {
   public:
    explicit Echo(tbx::Logger& logger) : mLogger(logger) {}
    void Write(const tbx::LogRecord& record) override {
      // The channel test ends the recursion: without it each echo would cause another. The nested
      // Log call also means that the logger must not hold a non-recursive lock while it calls
      // Write.
      if (std::string(record.channel) != "echo") mLogger.Log("echo", record.level, "echo of %s", record.text);
    }

   private:
    tbx::Logger& mLogger;
  };
  tbx::intrusive_ptr<Echo> echo(new Echo(mLogger));
  mLogger.EnableOutput(mLogger.AddOutput(echo.get(), 0));
  mLogger.Log("main", 1, "first");
  const auto records = mOutput->Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].text, "first\n");
  // The recorder sits in an earlier slot than Echo, so it gets "first" before the nested record.
  // `record.text` already ends in a newline, and no second one is added.
  EXPECT_EQ(records[1].text, "echo of first\n");
}

TEST_F(LoggerTest, RecordsOfConcurrentThreadsArriveWhole) {
  constexpr int kThreads = 4;
  constexpr int kRecords = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < kRecords; ++i) mLogger.Log("load", 1, "thread %d record %d", t, i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  const auto records = mOutput->Records();
  ASSERT_EQ(records.size(), static_cast<size_t>(kThreads * kRecords));
  // The record number expected next from each thread. Threads may interleave freely, but each
  // one's own records must come as 0, 1, 2 and so on.
  std::vector<int> next(kThreads, 0);
  for (const auto& record : records) {
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(record.text.c_str(), "thread %d record %d\n", &t, &i), 2) << record.text;
    // The bounds are asserted before `t` is used as an index into `next`.
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    EXPECT_EQ(i, next[t]++);  // in order per thread
  }
}

TEST(LogChannel, PushAndPopBuildAPathPerThread) {
  tbx::Logger logger;
  logger.PushChannel("a");
  logger.PushChannel("b");
  EXPECT_EQ(logger.GetChannel(), "a/b");
  // The start value tells an empty path apart from a thread that never assigned the result.
  std::string other = "unset";
  std::thread([&] { other = logger.GetChannel(); }).join();
  EXPECT_EQ(other, "");
  logger.PopChannel();
  EXPECT_EQ(logger.GetChannel(), "a");
  logger.PopChannel();
  EXPECT_EQ(logger.GetChannel(), "");
  // Popping an already empty path leaves it empty.
  logger.PopChannel();
  EXPECT_EQ(logger.GetChannel(), "");
}

TEST(LogChannel, LogInCurrentChannelJoinsPathAndChannel) {
  tbx_test::LogCapture capture;
  struct Case {
    bool withPath;  // the path a/b
    const char* channel;
    const char* expected;
  };
  // The four combinations show that the slash is put in only when both the path and the channel
  // have text.
  const Case cases[] = {{true, "c", "a/b/c"}, {false, "c", "c"}, {true, "", "a/b"}, {false, "", ""}};
  for (const Case& c : cases) {
    if (c.withPath) {
      tbx::PushLogChannel("a");
      tbx::PushLogChannel("b");
    }
    tbx::LogInCurrentChannel(c.channel, 1, "in %s", c.expected);
    // The path belongs to the thread and outlives the loop body, so each push needs its pop, or
    // the next case would start inside "a/b".
    if (c.withPath) {
      tbx::PopLogChannel();
      tbx::PopLogChannel();
    }
    ASSERT_EQ(tbx::GetLogChannel(), "");
    ASSERT_FALSE(capture.Output().Records().empty());
    EXPECT_EQ(capture.Output().Records().back().channel, c.expected);
  }
}

TEST(LogChannel, JoinedNameIsCutTo255Characters) {
  tbx_test::LogCapture capture;
  // The full name would be 300 + 1 + 1 = 302 characters. The cut at 255 falls inside the path, so
  // neither the slash nor the "c" is left.
  const std::string path(300, 'p');
  tbx::PushLogChannel(path.c_str());
  tbx::LogInCurrentChannel("c", 1, "long");
  tbx::PopLogChannel();
  ASSERT_EQ(capture.Output().Records().size(), 1u);
  EXPECT_EQ(capture.Output().Records()[0].channel, std::string(255, 'p'));
}

TEST(LogFunctions, LogGoesThroughTheProcessLogger) {
  tbx_test::LogCapture capture;
  tbx::Log("fs2", 1, "%s", "fs2 is already initialized");
  const auto records = capture.Output().RecordsOn("fs2");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, "fs2 is already initialized\n");
}

class FileLogOutputTest : public testing::Test {
 protected:
  // Opens the file anew on each call, so it sees only what the output has already handed to the
  // system, not what a stream still buffers. A missing file reads as "" just like an empty one.
  std::string Contents() {
    std::ifstream in(mPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  lanthorn::test::ScopedTempDir mFolder{"tbx-filelog"};
  // Built from `mFolder`, which must therefore be declared before it.
  const std::filesystem::path mPath = mFolder.path() / "log.txt";
};

TEST_F(FileLogOutputTest, EmptiesTheFileThenAppendsEachRecordText) {
  { std::ofstream(mPath) << "previous run\n"; }
  tbx::Logger logger;
  logger.DisableOutput(tbx::Logger::SLOT_STDOUT);
  tbx::intrusive_ptr<tbx::FileLogOutput> file(new tbx::FileLogOutput(mPath.c_str()));
  // The old text is gone as soon as the output is constructed, before any record is written.
  EXPECT_EQ(Contents(), "");
  // The flags do not change what a file output writes.
  file->SetFlag(2 | 4 | 8, true);
  logger.EnableOutput(logger.AddOutput(file.get(), 0));
  logger.Log("c", 0, "one");
  EXPECT_EQ(Contents(), "one\n");  // complete after each record
  logger.Log("c", 3, "two\n");
  EXPECT_EQ(Contents(), "one\ntwo\n");
}

TEST_F(FileLogOutputTest, AFileThatCannotBeOpenedLosesOnlyItsCopy) {
  tbx::Logger logger;
  logger.DisableOutput(tbx::Logger::SLOT_STDOUT);
  // The path leads through folders that do not exist, so opening the file for writing fails.
  const std::string missing = (mPath / "no" / "such.txt").string();
  tbx::intrusive_ptr<tbx::FileLogOutput> file(new tbx::FileLogOutput(missing.c_str()));
  tbx::intrusive_ptr<RecordingLogOutput> after(new RecordingLogOutput);
  logger.EnableOutput(logger.AddOutput(file.get(), 0));
  // This recorder takes a slot after the file output, so its record shows that the failed output
  // does not keep the logger from serving later slots.
  logger.EnableOutput(logger.AddOutput(after.get(), 0));
  logger.Log("", 1, "kept");
  EXPECT_EQ(after->Records().size(), 1u);
}

}  // namespace
