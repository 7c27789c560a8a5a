// The property store: flags fixed by the first set, typed reads, value texts,
// the machine facts published at construction, and "properties.bin".
#include "tbx/core/infos.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "recordingLogOutput.h"
#include "tbx/io/fs.h"
#include "tbx/io/stream.h"
#include "testSupport.h"

namespace stdfs = std::filesystem;
using lanthorn::test::ScopedTempDir;
using testing::HasSubstr;

namespace {

class PersistenceOn {
 public:
  PersistenceOn() { tbx::Infos::SetPersistenceEnabled(true); }
  ~PersistenceOn() { tbx::Infos::SetPersistenceEnabled(false); }
};

}  // namespace

TEST(Infos, StoreRulesTable) {
  tbx::Infos infos;
  EXPECT_EQ(tbx::GetInfos(), &infos);

  // The first SetProperty of a name fixes its flags.
  infos.SetInt32("a", 1, 0);
  infos.SetInt32("a", 2, 9);
  EXPECT_EQ(infos.Find("a", tbx::EVT_INT32).value.GetFlags(), 0);
  EXPECT_EQ(infos.GetInt32("a", -1), 2);

  // A number of another type reads as the default; Find tells 1 from 2.
  infos.SetInt64("big", 5, 0);
  EXPECT_EQ(infos.GetInt32("big", 77), 77);
  EXPECT_EQ(infos.GetInt64("big", 77), 5);
  EXPECT_EQ(infos.Find("big", tbx::EVT_INT32).status, 1);
  EXPECT_EQ(infos.Find("big", tbx::EVT_ANY).status, 0);
  EXPECT_EQ(infos.Find("big", tbx::EVT_INT64).status, 0);
  EXPECT_EQ(infos.Find("missing", tbx::EVT_INT32).status, 2);
  EXPECT_EQ(infos.Find("missing", tbx::EVT_INT32).value.GetType(), tbx::EVT_INVALID);
  EXPECT_EQ(infos.GetString("big", "def"), "def");

  // A null text changes nothing, not even an existing text.
  infos.SetString("s", "kept", 0);
  infos.SetString("s", static_cast<const char*>(nullptr), 0);
  infos.SetString("null", static_cast<const char*>(nullptr), 0);
  EXPECT_EQ(infos.GetString("s", ""), "kept");
  EXPECT_FALSE(infos.Has("null"));
  EXPECT_EQ(infos.GetText("big"), "");
  EXPECT_EQ(infos.GetText("s"), "kept");

  // Machine facts at construction.
  EXPECT_GE(infos.GetInt32("hw.ncpu", 0), 1);
  EXPECT_GE(infos.GetInt32("hw.pageSize", 0), 4096);
  EXPECT_EQ(infos.Find("hw.ncpu", tbx::EVT_ANY).value.GetFlags(), 0);
}

TEST(Infos, ValueTextsAndParsing) {
  struct Case {
    tbx::InfoValue value;
    const char* withPrefix;
    const char* plain;
  };
  const Case cases[] = {
      {tbx::InfoValue(true), "(bool) true", "true"},
      {tbx::InfoValue(false), "(bool) false", "false"},
      {tbx::InfoValue(1.5f), "(float) 1.5", "1.5"},
      {tbx::InfoValue(int32_t{-7}), "(int32) -7", "-7"},
      {tbx::InfoValue(int64_t{1} << 40), "(int64) 1099511627776", "1099511627776"},
      {tbx::InfoValue(std::string("a b")), "(string) a b", "a b"},
      {tbx::InfoValue(), "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.ToString(true), c.withPrefix);
    EXPECT_EQ(c.value.ToString(false), c.plain);
  }

  struct Parse {
    const char* type;
    const char* text;
    int32_t expectedType;
    const char* expectedText;
  };
  const Parse parses[] = {
      {"bool", "true", tbx::EVT_BOOL, "true"},     {"bool", "false", tbx::EVT_BOOL, "false"},
      {"bool", "True", tbx::EVT_INVALID, ""},      {"bool", "1", tbx::EVT_INVALID, ""},
      {"bool", "true ", tbx::EVT_INVALID, ""},     {"int32", "42", tbx::EVT_INT32, "42"},
      {"int32", "x", tbx::EVT_INT32, "0"},         {"int64", "-9000000000", tbx::EVT_INT64, "-9000000000"},
      {"float", "2.25", tbx::EVT_FLOAT, "2.25"},   {"float", "nope", tbx::EVT_FLOAT, "0"},
      {"string", "a b c", tbx::EVT_STRING, "a b c"}, {"double", "1", tbx::EVT_INVALID, ""},
      {"Int32", "1", tbx::EVT_INVALID, ""},        {"any", "1", tbx::EVT_INVALID, ""},
  };
  for (const Parse& p : parses) {
    const tbx::InfoValue value = tbx::ParseInfoValue(p.type, p.text);
    EXPECT_EQ(value.GetType(), p.expectedType) << p.type << " " << p.text;
    EXPECT_EQ(value.ToString(false), p.expectedText) << p.type << " " << p.text;
    EXPECT_EQ(value.GetFlags(), 0);
  }
  EXPECT_EQ(tbx::ParseInfoType("string"), tbx::EVT_STRING);
  EXPECT_EQ(tbx::ParseInfoType("invalid"), tbx::EVT_INVALID);
}

TEST(Infos, TypeNamesAndTheirAssertion) {
  EXPECT_STREQ(tbx::GetInfoTypeName(0), "any");
  EXPECT_STREQ(tbx::GetInfoTypeName(5), "string");
  tbx_test::LogCapture capture;
  EXPECT_STREQ(tbx::GetInfoTypeName(6), "invalid");
  ASSERT_EQ(capture.Asserts().size(), 1u);
  EXPECT_THAT(capture.Asserts()[0].text, HasSubstr("vt >= 0 && vt <EVT_COUNT"));
}

TEST(Infos, SecondStoreIsReportedAndTakesOver) {
  tbx::Infos first;
  tbx_test::LogCapture capture;
  {
    tbx::Infos second;
    EXPECT_EQ(tbx::GetInfos(), &second);
    ASSERT_EQ(capture.Asserts().size(), 1u);
    EXPECT_THAT(capture.Asserts()[0].text, HasSubstr("sThis == 0"));
  }
  EXPECT_EQ(tbx::GetInfos(), nullptr);
}

TEST(Infos, PersistenceIsOffUnlessSwitchedOn) {
  ScopedTempDir dir("lanthorn-infos");
  tbx::Fs fs;
  fs.SetRoot(tbx::LocationHome, dir.path().c_str());
  std::ofstream(dir.path() / "properties.bin") << "x int32 0 1\n";

  tbx::Infos infos;
  infos.Load();
  EXPECT_FALSE(infos.IsLoaded());
  EXPECT_FALSE(infos.Has("last.x"));
  infos.SetInt32("p", 1, 1);  // persistent, but nothing was loaded: no save
  EXPECT_EQ(lanthorn::test::ReadAll(dir.path() / "properties.bin"), "x int32 0 1\n");
}

TEST(Infos, SaveWritesPersistentPropertiesInNameOrder) {
  ScopedTempDir dir("lanthorn-infos");
  tbx::Fs fs;
  fs.SetRoot(tbx::LocationHome, dir.path().c_str());
  PersistenceOn on;

  tbx::Infos infos;
  infos.Load();  // no file: still marked loaded
  EXPECT_TRUE(infos.IsLoaded());
  infos.SetString("zeta", "last one", 1);
  infos.SetBool("alpha", true, 9);
  infos.SetInt32("middle", 3, 0);  // not persistent
  infos.SetFloat("beta", 1.5f, 5);
  EXPECT_EQ(lanthorn::test::ReadAll(dir.path() / "properties.bin"),
            "alpha bool 8 true\nbeta float 4 1.5\nzeta string 0 last one\n");

  infos.SetPersistent("middle");
  EXPECT_EQ(lanthorn::test::ReadAll(dir.path() / "properties.bin"),
            "alpha bool 8 true\nbeta float 4 1.5\nmiddle int32 0 3\nzeta string 0 last one\n");
}

TEST(Infos, LoadAddsLastEntries) {
  ScopedTempDir dir("lanthorn-infos");
  tbx::Fs fs;
  fs.SetRoot(tbx::LocationHome, dir.path().c_str());
  std::ofstream(dir.path() / "properties.bin", std::ios::binary)
      << "session.launchCount int32 8 5\n"
         "two spaces\n"
         "build.uuid string 0 a b c\n"
         "flag bool 0 yes\n"
         "unterminated int32 0 1";
  PersistenceOn on;

  tbx::Infos infos;
  infos.SetInt32("last.build.uuid", 1, 0);  // an existing entry is kept
  infos.Load();
  const tbx::InfoResult count = infos.Find("last.session.launchCount", tbx::EVT_ANY);
  ASSERT_EQ(count.status, 0);
  EXPECT_EQ(count.value.GetType(), tbx::EVT_INT32);
  EXPECT_EQ(count.value.GetInt32(), 5);
  EXPECT_EQ(count.value.GetFlags(), 8);
  EXPECT_FALSE(count.value.IsPersistent());
  EXPECT_EQ(infos.GetInt32("last.build.uuid", 0), 1);
  EXPECT_FALSE(infos.Has("last.two"));
  EXPECT_EQ(infos.Find("last.flag", tbx::EVT_ANY).value.GetType(), tbx::EVT_INVALID);
  EXPECT_FALSE(infos.Has("last.unterminated"));
  EXPECT_FALSE(infos.Has("session.launchCount"));
}
