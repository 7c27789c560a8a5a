// The frame-rate counter, the device-testing report and the time report, on a
// clock the tests drive.
#include "tbx/debug/timeReport.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "inputTesting.h"
#include "isolatedRun.h"
#include "tbx/core/infos.h"
#include "tbx/debugger/profiler.h"
#include "tbx/io/perfCounters.h"

using testing::HasSubstr;

namespace {

// The time in milliseconds that the code under test reads. It moves only when a test adds to it,
// so durations come out exact.
uint64_t sNow = 0;

uint64_t DrivenMilliseconds() { return sNow; }

void JanuaryDate(tbx::DateTime& date) {
  date = {};
  // Months count from 0, so this is January; the report prints it as 01 and pads the other parts
  // to two digits as well.
  date.mYear = 2027;
  date.mMonth = 0;
  date.mDay = 5;
  date.mHour = 7;
  date.mMinute = 8;
  date.mSecond = 9;
}

// Has static lifetime, so the address handed over in SetUp stays good until TearDown replaces it
// with null.
const tbx::TimeReportClock kDrivenClock = {&DrivenMilliseconds, &JanuaryDate};

class TimeReportTest : public testing::Test {
 protected:
  void SetUp() override {
    sNow = 1000;
    tbx::SetTimeReportClock(&kDrivenClock);
  }
  void TearDown() override {
    // These settings belong to the process, not to the fixture, and would otherwise carry over
    // into the next test.
    tbx::SetTimeReportClock(nullptr);
    tbx::SetFunctionalTestMode(false);
    tbx::SetReportPerfCounters(true);
  }

  // Standard output while the body runs, console switched on.
  static std::string Stdout(const std::function<void()>& body) { return tbx_test::CaptureConsole(body); }
};

}  // namespace

TEST_F(TimeReportTest, FpsCounterAveragesTheLastTenFrames) {
  tbx::FpsCounter counter;
  // The first tick has no earlier one to measure from, so it adds no sample. Average and rate are
  // then 0 instead of a division by zero.
  counter.Tick();
  EXPECT_EQ(counter.GetSampleCount(), 0u);
  EXPECT_EQ(counter.GetAverageFrameTime(), 0);
  EXPECT_EQ(counter.GetFps(), 0);
  // Twelve frames of 10, 20, ... 120 ms: the last ten are 30 .. 120.
  for (int i = 1; i <= 12; ++i) {
    sNow += 10 * i;
    counter.Tick();
  }
  EXPECT_EQ(counter.GetSampleCount(), 10u);
  EXPECT_EQ(tbx::FpsCounter::GetCapacity(), 10u);
  // The sum of 30, 40, ... 120 is (30 + 120) * 10 / 2 = 750, and over ten frames that makes 75 ms.
  // The rate is 1000 / 75, cut to 13.
  EXPECT_EQ(counter.GetAverageFrameTime(), (30 + 120) * 10 / 2 / 10);
  EXPECT_EQ(counter.GetFps(), 1000 / 75);

  tbx::FpsCounter still;
  // A frame time of 0 gives an average of 0, which must yield a rate of 0 and not a division by
  // zero.
  still.AddSample(0);
  EXPECT_EQ(still.GetFps(), 0);
}

// The report lists every counter of the process-wide module, where other
// tests (the memory monitor's update) leave theirs: the body runs in a child
// process in which this test's counter is the only one.
TEST_F(TimeReportTest, ReportLineInFunctionalTestModeHasTheKeysInOrder) {
  tbx_test::RunIsolated([] {
    // The report isn't handed this object, yet its texts appear in the output. Names left unset
    // here, such as device.machine, are printed as empty strings.
    tbx::Infos infos;
    infos.SetString("session.launchUid", "L1", 0);
    infos.SetString("build.uuid", "B2", 0);
    infos.SetString("device.name", "desk", 0);
    infos.SetString("game.name", "Lanthorn", 0);
    tbx::GetPerfCounters()->Set("frame.timestep", 16);
    tbx::SetFunctionalTestMode(true);
    const std::string out = Stdout([] { tbx::WriteDeviceTestReport("t", {{"duration", "1500"}}); });
    // Compares the whole line, so key order counts, as do the second build.uuid and
    // session.launchUid. Counter and custom values are written as quoted text, while fps and the
    // memory figures are bare numbers.
    EXPECT_EQ(out,
              "#ios_device_testing {\"tag\":\"t\",\"timestamp\":\"2027-01-05T07:08:09\",\"fps\":0,"
              "\"taskResidentSize\":0,\"taskVirtualSize\":0,\"freeMemory\":0,\"usedMemory\":0,"
              "\"session.launchUid\":\"L1\",\"build.uuid\":\"B2\",\"device.name\":\"desk\",\"device.machine\":\"\","
              "\"device.systemVersion\":\"\",\"game.name\":\"Lanthorn\",\"game.version\":\"\",\"build.uuid\":\"B2\","
              "\"session.launchUid\":\"L1\",\"perfCounters\":{\"frame.timestep\":\"16\"},"
              "\"custom\":{\"duration\":\"1500\"}}\n\n");

    tbx::SetReportPerfCounters(false);
    const std::string plain = Stdout([] { tbx::WriteDeviceTestReport("t"); });
    // With counters switched off and no custom map passed, neither object is written, and the line
    // closes right after the last info.
    EXPECT_THAT(plain, testing::EndsWith("\"session.launchUid\":\"L1\"}\n\n"));
  });
}

TEST_F(TimeReportTest, TestOperationsPrintNothingOutsideFunctionalTestMode) {
  const std::string out = Stdout([] {
    tbx::WriteDeviceTestReport("t");
    tbx::StartTestProfiling();
    tbx::StopTestProfiling("x.xml");
    tbx::WriteDeviceTestEnd();
  });
  EXPECT_EQ(out, "");
  EXPECT_FALSE(tbx::debugger::Profiler::GetInstance().IsCapturing());
  // The same call prints once the mode is on, so the silence above was due to the mode.
  tbx::SetFunctionalTestMode(true);
  EXPECT_EQ(Stdout([] { tbx::WriteDeviceTestEnd(); }), "#ios_device_testing_terminate \n\n");
}

TEST(JsonField, TextsAreEscapedAndEmptyMapsWriteAnObject) {
  std::string text;
  tbx::AppendJsonField(text, "a", std::string("say \"hi\"\\\n"));
  tbx::AppendJsonField(text, "n", int64_t{-3});
  tbx::AppendJsonField(text, "m", std::map<std::string, std::string>{});
  // Started from an empty string, the three calls alone give one complete object, with its commas
  // and outer braces.
  EXPECT_EQ(text, "{\"a\":\"say \\\"hi\\\"\\\\\\u000a\",\"n\":-3,\"m\":{}}");
}

// The process's report keeps the entries of the last one that ended, and
// nothing empties it but a Begin: the body runs in a child process whose
// report has never begun.
TEST_F(TimeReportTest, EndWithoutBeginPrintsTheFrameAndADurationOfZero) {
  tbx_test::RunIsolated([] {
    tbx::SetFunctionalTestMode(true);
    tbx::SetReportPerfCounters(false);
    const std::string out = Stdout([] { tbx::TimeReport::GetInstance().End(); });
    EXPECT_THAT(out, HasSubstr("-----------------------------\n   Time Report:  \n-----------------------------\n"
                               "-----------------------------\n"));
    EXPECT_THAT(out, HasSubstr("\"tag\":\"\""));
    EXPECT_THAT(out, HasSubstr("\"custom\":{\"duration\":\"0\"}"));
    // Each section row contains "sec :", so its absence means that no entries were listed.
    EXPECT_THAT(out, testing::Not(HasSubstr("sec :")));
  });
}

TEST_F(TimeReportTest, SectionsArePrintedLongestFirst) {
  tbx::TimeReport& report = tbx::TimeReport::GetInstance();
  report.Begin("load");
  // While a report runs, the loading category is on and other categories are off by default. End
  // turns both back, as checked further down.
  EXPECT_TRUE(tbx::debugger::LoadingCategory().IsEnabled());
  EXPECT_FALSE(tbx::debugger::GetDefaultEnable());
  tbx::TimeReportScope textures("textures");
  textures.Start();
  sNow += 1500;
  textures.Stop();
  textures.Stop();  // not running: adds nothing
  tbx::TimeReportScope sounds("sounds");
  sounds.Start();
  sNow += 250;
  sounds.Stop();
  const std::string out = Stdout([&] { report.End(); });
  EXPECT_THAT(out, HasSubstr("   Time Report: load \n"));
  // The report's own time is a row among the sections: 1500 + 250 = 1750 ms, shown as 1.75. Being
  // the longest, it comes first.
  EXPECT_THAT(out, HasSubstr("  1.75 sec : load\n  1.50 sec : textures\n  0.25 sec : sounds\n"));
  EXPECT_FALSE(tbx::debugger::LoadingCategory().IsEnabled());
  EXPECT_TRUE(tbx::debugger::GetDefaultEnable());
  // The entry can still be read after End. A count of 1 shows that the second Stop was not
  // recorded as another run.
  EXPECT_EQ(report.GetEntry("textures").count, 1);
  EXPECT_EQ(report.GetEntry("textures").total, 1500);
}

TEST_F(TimeReportTest, ScopeEndsOnlyTheProfilerEventItBegan) {
  int begun = 0, ended = 0;
  // The profiler passes one user pointer to both callbacks, so the two counters travel together in
  // this struct.
  struct Counts {
    int* begun;
    int* ended;
  } counts{&begun, &ended};
  tbx::debugger::Profiler& profiler = tbx::debugger::Profiler::GetInstance();
  profiler.SetCallbacks([](const tbx::debugger::ProfilerEvent&, int, void* u) { ++*static_cast<Counts*>(u)->begun; },
                        [](int, void* u) { ++*static_cast<Counts*>(u)->ended; }, &counts);
  tbx::TimeReportScope scope("s");
  scope.Start();  // the loading category is off: no event
  // Switched on between Start and Stop. A Stop that looked only at the category's present state
  // would end an event that was never begun, giving ended 1 and begun 0.
  tbx::debugger::LoadingCategory().SetEnabled(true);
  scope.Stop();
  EXPECT_EQ(begun, 0);
  EXPECT_EQ(ended, 0);
  scope.Start();
  scope.Stop();
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(ended, 1);
  tbx::debugger::LoadingCategory().SetEnabled(false);
  // The callbacks hold a pointer to a local of this test, so they are taken out before it goes.
  profiler.SetCallbacks(nullptr, nullptr, nullptr);
}
