// The engine folders read from the current user's registry, and the engine
// log lines when they cannot be read.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/ILogger.h"
#include "orvane/io/IOUtils.h"
#include "orvane/os.h"
#include "platform/registry.h"
#include "testSupport.h"

using lanthorn::test::ScopedEnv;
using lanthorn::test::WriteAll;

namespace {

// Checks what getEnginePath and getEngineConfigPath return, and which error lines they log, when
// registry values are present, missing, too long or unreadable. The fixture points XDG_CONFIG_HOME
// at a temporary directory, so values written through platform::registry are read back from there
// and each test starts without the key. RecordingLogger keeps the lines in order, and the tests
// check their number too, so an extra line fails as well as a missing one.
constexpr const char* kPathsKey = "Software\\Hollenby\\Lanthorn";

// The hinted and the formatted call both end in log(), so a line is recorded once whichever one is
// used; the hint is dropped.
class RecordingLogger : public orvane::ILogger {
 public:
  orvane::ELOG_LEVEL getLogLevel() const override { return orvane::ELL_DEBUG; }
  void setLogLevel(orvane::ELOG_LEVEL) override {}
  orvane::s32 logWithHint(const char* text, const char*, orvane::ELOG_LEVEL level) override {
    return log(text, level);
  }
  orvane::s32 log(const char* text, orvane::ELOG_LEVEL level) override {
    lines.emplace_back(level, text);
    return 1;
  }
  orvane::s32 logv(orvane::ELOG_LEVEL level, const char* format, va_list args) override {
    // vsnprintf cuts a longer line to 1023 characters and its terminator.
    char text[1024];
    vsnprintf(text, sizeof text, format, args);
    return log(text, level);
  }

  std::vector<std::pair<orvane::ELOG_LEVEL, std::string>> lines;
};

// A registry of the test's own, and a logger installed for the test.
class EngineRegistryPathsTest : public testing::Test {
 protected:
  // The bodies run after mLogger is built and before it is destroyed, so the installed pointer
  // never dangles.
  EngineRegistryPathsTest() { orvane::os::setLogger(&mLogger); }
  ~EngineRegistryPathsTest() override { orvane::os::setLogger(nullptr); }

  // Must stay above mConfigHome, whose initialiser reads its path: members are built in
  // declaration order.
  lanthorn::test::ScopedTempDir mDir{"lanthorn-enginepaths"};
  ScopedEnv mConfigHome{"XDG_CONFIG_HOME", mDir.path().c_str()};
  RecordingLogger mLogger;
};

using Logged = std::vector<std::pair<orvane::ELOG_LEVEL, std::string>>;

}  // namespace

TEST_F(EngineRegistryPathsTest, ReadsPathAndConfigPathOfTheEngineKey) {
  ASSERT_EQ(platform::registry::SetString(kPathsKey, "Path", "/opt/orvane"), platform::registry::Status::kOk);
  ASSERT_EQ(platform::registry::SetString(kPathsKey, "OrvaneConfigPath", "/opt/orvane/config"),
            platform::registry::Status::kOk);
  EXPECT_EQ(orvane::io::getEnginePath(), "/opt/orvane");
  EXPECT_EQ(orvane::io::getEngineConfigPath(), "/opt/orvane/config");
  EXPECT_TRUE(mLogger.lines.empty());
}

TEST_F(EngineRegistryPathsTest, MissingKeyLogsThatTheKeyCouldNotBeOpened) {
  EXPECT_EQ(orvane::io::getEnginePath(), "");
  EXPECT_EQ(mLogger.lines, (Logged{{orvane::ELL_ERROR, "Could not open the registry key."}}));
}

TEST_F(EngineRegistryPathsTest, KeyWithoutTheValueLogsThatTheValueCouldNotBeRead) {
  // Writing only Path makes the key exist, so opening it succeeds and the lookup of
  // OrvaneConfigPath is what fails.
  ASSERT_EQ(platform::registry::SetString(kPathsKey, "Path", "/opt/orvane"), platform::registry::Status::kOk);
  EXPECT_EQ(orvane::io::getEngineConfigPath(), "");
  EXPECT_EQ(mLogger.lines, (Logged{{orvane::ELL_ERROR, "Could not get the event message file."}}));
}

TEST_F(EngineRegistryPathsTest, ValueMustFitTheOldBufferWithItsTerminator) {
  // 259 characters and the terminator make 260, the most that is accepted; one more character
  // gives an empty path, not a shortened one.
  const std::string longest(259, 'a');
  ASSERT_EQ(platform::registry::SetString(kPathsKey, "Path", longest), platform::registry::Status::kOk);
  EXPECT_EQ(orvane::io::getEnginePath(), longest);
  ASSERT_EQ(platform::registry::SetString(kPathsKey, "Path", longest + "a"), platform::registry::Status::kOk);
  EXPECT_EQ(orvane::io::getEnginePath(), "");
  EXPECT_EQ(mLogger.lines, (Logged{{orvane::ELL_ERROR, "Could not get the event message file."}}));
}

TEST_F(EngineRegistryPathsTest, UnreadableRegistryLogsWhyBesideTheUsualLine) {
  std::filesystem::create_directories(mDir.path() / "hollenby");
  // The XML breaks off inside a tag, so the file exists but cannot be parsed.
  WriteAll(mDir.path() / "hollenby" / "registry.xml", "<registry><key");
  EXPECT_EQ(orvane::io::getEnginePath(), "");
  ASSERT_EQ(mLogger.lines.size(), 2u);
  EXPECT_EQ(mLogger.lines[0], (std::pair<orvane::ELOG_LEVEL, std::string>{
                                  orvane::ELL_ERROR, "Could not open the registry key."}));
  EXPECT_NE(mLogger.lines[1].second.find("registry.xml"), std::string::npos) << mLogger.lines[1].second;
}
