// The engine's log entry points, clock, random numbers, random names and
// process-buffer entry points.
#include "orvane/os.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include "orvane/core/makeRandomName.h"
#include "orvane/core/processBuffer.h"
#include "tbx/core/msRandom.h"
#include "tbx/core/time.h"

namespace {

using orvane::ELOG_LEVEL;

struct LogLine {
  std::string text;
  std::string hint;
  int level;
};

class OsRecordingLogger : public orvane::ILogger {
 public:
  ELOG_LEVEL getLogLevel() const override { return mLevel; }
  void setLogLevel(ELOG_LEVEL level) override { mLevel = level; }
  orvane::s32 logWithHint(const char* text, const char* hint, ELOG_LEVEL level) override {
    mLines.push_back({text, hint, level});
    return 1;
  }
  orvane::s32 log(const char* text, ELOG_LEVEL level) override {
    mLines.push_back({text, "", level});
    return 2;
  }
  orvane::s32 logv(ELOG_LEVEL level, const char* format, va_list args) override {
    char buffer[256];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    mLines.push_back({buffer, "", level});
    return 3;
  }

  std::vector<LogLine> mLines;
  ELOG_LEVEL mLevel = orvane::ELL_WARNING;
};

// Installs a logger for one test and uninstalls it afterwards.
class InstalledLogger {
 public:
  InstalledLogger() : mLogger(new OsRecordingLogger) { orvane::os::setLogger(mLogger.get()); }
  ~InstalledLogger() { orvane::os::setLogger(nullptr); }
  OsRecordingLogger& operator*() { return *mLogger; }
  OsRecordingLogger* operator->() { return mLogger.get(); }

 private:
  boost::intrusive_ptr<OsRecordingLogger> mLogger;
};

TEST(EngineLog, LoggingLevelsReachAnInstalledLogger) {
  InstalledLogger logger;
  EXPECT_EQ(orvane::os::getLogger(), &*logger);
  EXPECT_EQ(orvane::os::log("plain", orvane::ELL_WARNING), 2);
  EXPECT_EQ(orvane::os::logWithHint("texture missing", "a.tga", orvane::ELL_ERROR), 1);
  EXPECT_EQ(orvane::os::logf(orvane::ELL_INFORMATION, "%d files in %s", 3, "data"), 3);
  EXPECT_EQ(orvane::os::logfInfo("- TASK: %s", "load"), 3);
  EXPECT_EQ(orvane::os::log("task", orvane::ELL_DEBUG), 2);
  ASSERT_EQ(logger->mLines.size(), 5u);
  EXPECT_EQ(logger->mLines[0].text, "plain");
  EXPECT_EQ(logger->mLines[0].level, 2);
  EXPECT_EQ(logger->mLines[1].text, "texture missing");
  EXPECT_EQ(logger->mLines[1].hint, "a.tga");
  EXPECT_EQ(logger->mLines[1].level, 3);
  EXPECT_EQ(logger->mLines[2].text, "3 files in data");
  EXPECT_EQ(logger->mLines[2].level, 1);
  EXPECT_EQ(logger->mLines[3].text, "- TASK: load");
  EXPECT_EQ(logger->mLines[3].level, 1);
  EXPECT_EQ(logger->mLines[4].level, 0);

  EXPECT_EQ(orvane::os::getLogLevel(), orvane::ELL_WARNING);
  orvane::os::setLogLevel(orvane::ELL_ERROR);
  EXPECT_EQ(logger->mLevel, orvane::ELL_ERROR);
  EXPECT_EQ(orvane::os::getLogLevel(), orvane::ELL_ERROR);
}

TEST(EngineLog, WithoutLoggerEverythingIsDroppedAndTheLevelReadsFour) {
  orvane::os::setLogger(nullptr);
  EXPECT_EQ(orvane::os::log("dropped", orvane::ELL_ERROR), 0);
  EXPECT_EQ(orvane::os::logf(orvane::ELL_ERROR, "%s", "dropped"), 0);
  EXPECT_EQ(orvane::os::logfInfo("%s", "dropped"), 0);
  orvane::os::setLogLevel(orvane::ELL_DEBUG);
  EXPECT_EQ(orvane::os::getLogLevel(), orvane::ELL_NONE);
  EXPECT_EQ(static_cast<int>(orvane::os::getLogLevel()), 4);
  // Fatal breaks into a debugger only when one is attached; without a
  // logger the call still answers 0.
  EXPECT_EQ(orvane::os::logWithHint("fatal", "", orvane::ELL_FATAL), 0);
}

// The clock is program-wide: every test leaves it running at speed 1.
class EngineClock : public testing::Test {
 protected:
  void TearDown() override {
    while (orvane::os::isTimerStopped()) orvane::os::start();
    orvane::os::setSpeed(1.0f);
  }

  // Spins (no sleep) until the real clock has moved by at least ms.
  static void WaitRealMilliseconds(uint64_t ms) {
    const uint64_t start = orvane::os::getRealTime();
    while (orvane::os::getRealTime() < start + ms) {
    }
  }
};

TEST_F(EngineClock, VirtualTimeAdvancesOnlyOnTick) {
  orvane::os::setTime(1000);
  EXPECT_EQ(orvane::os::getTime(), 1000u);
  WaitRealMilliseconds(3);
  EXPECT_EQ(orvane::os::getTime(), 1000u);
  const uint32_t ticks = orvane::os::getTickCount();
  orvane::os::tick();
  EXPECT_EQ(orvane::os::getTickCount(), ticks + 1);
  EXPECT_GE(orvane::os::getTime(), 1003u);
  EXPECT_LT(orvane::os::getTime(), 1000u + 1000u);
}

TEST_F(EngineClock, StopsNestAndResumeFromTheFrozenTime) {
  orvane::os::setTime(5000);
  orvane::os::stop();
  orvane::os::stop();
  orvane::os::start();
  EXPECT_TRUE(orvane::os::isTimerStopped());
  WaitRealMilliseconds(2);
  orvane::os::tick();
  EXPECT_EQ(orvane::os::getTime(), 5000u);
  orvane::os::start();
  EXPECT_FALSE(orvane::os::isTimerStopped());
  EXPECT_EQ(orvane::os::getTime(), 5000u);
  WaitRealMilliseconds(2);
  orvane::os::tick();
  EXPECT_GE(orvane::os::getTime(), 5002u);
}

TEST_F(EngineClock, StartWithoutStopLeavesTheClockStopped) {
  orvane::os::setTime(700);
  orvane::os::start();
  EXPECT_TRUE(orvane::os::isTimerStopped());
  WaitRealMilliseconds(2);
  orvane::os::tick();
  EXPECT_EQ(orvane::os::getTime(), 700u);
  orvane::os::stop();
  EXPECT_FALSE(orvane::os::isTimerStopped());
}

TEST_F(EngineClock, NegativeSpeedStandsStillWithoutStopping) {
  orvane::os::setTime(42);
  orvane::os::setSpeed(-2.0f);
  EXPECT_EQ(orvane::os::getSpeed(), 0.0f);
  EXPECT_FALSE(orvane::os::isTimerStopped());
  WaitRealMilliseconds(3);
  orvane::os::tick();
  EXPECT_EQ(orvane::os::getTime(), 42u);
}

TEST_F(EngineClock, SpeedScalesTheElapsedRealTime) {
  orvane::os::setTime(0);
  orvane::os::setSpeed(4.0f);
  const uint64_t before = orvane::os::getRealTime();
  WaitRealMilliseconds(3);
  orvane::os::tick();
  const uint64_t after = orvane::os::getRealTime();
  const uint32_t time = orvane::os::getTime();
  EXPECT_GE(time, 4 * 3u);
  EXPECT_LE(time, 4 * (after - before + 1));
  // Changing the speed keeps the time reached so far.
  orvane::os::setSpeed(1.0f);
  EXPECT_EQ(orvane::os::getTime(), time);
}

TEST(EngineClockReadings, RealTimeFollowsTheFrameworkCounter) {
  const uint64_t micro = tbx::GetMicroseconds();
  const uint64_t real = orvane::os::getRealTime();
  EXPECT_GE(real, micro / 1000);
  EXPECT_LE(real, micro / 1000 + 1000);
  EXPECT_GE(orvane::os::getRealTimeMicroseconds(), micro);
}

// One step of the generator computed the plain way, in 64 bits.
int32_t NextLecuyer(int64_t seed) { return static_cast<int32_t>(seed * 40692 % 2147483399); }

TEST(EngineRandom, FollowsTheLecuyerSequence) {
  int32_t previous = orvane::os::random();
  for (int i = 0; i < 1000; ++i) {
    const int32_t next = orvane::os::random();
    ASSERT_EQ(next, NextLecuyer(previous));
    ASSERT_GT(next, 0);
    ASSERT_LT(next, 2147483399);
    previous = next;
  }
}

// The generator's state is program-wide; a fresh process shows where it starts.
TEST(EngineRandomDeathTest, StartsFromSeed0F0F0F0F) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int32_t expected = NextLecuyer(0x0F0F0F0F);
        bool same = orvane::os::random() == expected;
        for (int i = 0; i < 4; ++i) {
          expected = NextLecuyer(expected);
          same = same && orvane::os::random() == expected;
        }
        std::exit(same ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(EngineRandom, IsSafeFromSeveralThreads) {
  constexpr int kThreads = 4;
  constexpr int kDraws = 2000;
  std::vector<std::vector<int32_t>> draws(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&draws, t] {
      for (int i = 0; i < kDraws; ++i) draws[t].push_back(orvane::os::random());
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Every state is handed out once: no two threads got the same value.
  std::set<int32_t> all;
  for (const auto& list : draws) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kDraws));
}

std::string ExpectedName(tbx::MsRandom& generator, int length) {
  static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string name;
  for (int i = 0; i < length; ++i) name += kAlphabet[generator.NextState() % 62];
  return name;
}

TEST(RandomNameDeathTest, FirstNamesFollowTheGeneratorFromSeedOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        tbx::MsRandom generator(1);
        const std::string first = ExpectedName(generator, 8);
        const std::string second = ExpectedName(generator, 3);
        const bool same =
            orvane::core::makeRandomName(8) == first && orvane::core::makeRandomName(3) == second;
        std::exit(same ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(RandomName, HasTheLengthAndOnlyLettersAndDigits) {
  const std::string name = orvane::core::makeRandomName(16);
  ASSERT_EQ(name.size(), 16u);
  for (char c : name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
  EXPECT_NE(orvane::core::makeRandomName(16), name);
  EXPECT_EQ(orvane::core::makeRandomName(0), "");
}

TEST(ProcessBuffer, FallbackIsPerThreadAndOnByDefault) {
  EXPECT_TRUE(orvane::core::getProcessBufferFallback());
  void* block = orvane::core::allocProcessBuffer(100);
  ASSERT_NE(block, nullptr);
  static_cast<char*>(block)[99] = 1;
  orvane::core::releaseProcessBuffer(block);
  orvane::core::releaseProcessBuffer(nullptr);

  orvane::core::setProcessBufferFallback(false);
  EXPECT_FALSE(orvane::core::getProcessBufferFallback());
  bool otherThread = false;
  std::thread([&otherThread] { otherThread = orvane::core::getProcessBufferFallback(); }).join();
  EXPECT_TRUE(otherThread);
  orvane::core::setProcessBufferFallback(true);
}

}  // namespace
