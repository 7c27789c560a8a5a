// Fresh temporary file names: their form, and that a name some file (or
// folder, or link) already has is never handed out.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/core/makeRandomName.h"
#include "orvane/io/IOUtils.h"
#include "tbx/core/msRandom.h"
#include "testSupport.h"

namespace sfs = std::filesystem;
using lanthorn::test::ReadAll;
using lanthorn::test::ScopedEnv;
using lanthorn::test::ScopedTempDir;
using lanthorn::test::WriteAll;

namespace {

constexpr const char* kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The names makeRandomName will give next. The generator is program-wide and
// other tests may have used it, so one name is drawn and its place found in
// the sequence that starts from state 1; the generator's state then is known.
class NamePredictor {
 public:
  NamePredictor() {
    const std::string drawn = orvane::core::makeRandomName(14);
    std::string window;
    tbx::MsRandom generator(1);
    for (int step = 0; step < 10'000'000; ++step) {
      window.push_back(kAlphabet[generator.NextState() % 62]);
      if (window.size() > drawn.size()) window.erase(0, 1);
      if (window == drawn) {
        mGenerator = generator;
        mFound = true;
        return;
      }
    }
  }

  bool found() const { return mFound; }

  std::string next() {
    std::string name;
    for (int i = 0; i < 14; ++i) name.push_back(kAlphabet[mGenerator.NextState() % 62]);
    return name;
  }

 private:
  tbx::MsRandom mGenerator;
  bool mFound = false;
};

class TempFileNameTest : public testing::Test {
 protected:
  ScopedTempDir mDir{"lanthorn-tempname"};
  ScopedEnv mTmpDir{"TMPDIR", mDir.path().c_str()};
  const std::string mPrefix = mDir.path().string() + "/tmp";
};

}  // namespace

TEST_F(TempFileNameTest, NameIsTempFolderTmpFourteenLettersAndSuffix) {
  for (const std::string suffix : {".dae", "", ".tar.gz"}) {
    const std::string name = orvane::io::getTemporaryFileName(suffix);
    ASSERT_EQ(name.size(), mPrefix.size() + 14 + suffix.size()) << name;
    EXPECT_EQ(name.substr(0, mPrefix.size()), mPrefix);
    EXPECT_EQ(name.substr(name.size() - suffix.size()), suffix);
    const std::string letters = name.substr(mPrefix.size(), 14);
    EXPECT_EQ(letters.find_first_not_of(kAlphabet), std::string::npos) << letters;
    // Created, empty, for the caller to fill.
    EXPECT_TRUE(sfs::is_regular_file(name)) << name;
    EXPECT_EQ(sfs::file_size(name), 0u);
  }
}

TEST_F(TempFileNameTest, ConsecutiveCallsGiveDifferentNames) {
  const std::string first = orvane::io::getTemporaryFileName(".dae");
  const std::string second = orvane::io::getTemporaryFileName(".dae");
  EXPECT_FALSE(first.empty());
  EXPECT_NE(first, second);
}

// Every process starts the generator from the same state, so the next name is
// often one an earlier run (or another process) already holds.
TEST_F(TempFileNameTest, NameAlreadyTakenIsSkippedAndLeftAlone) {
  struct Case {
    const char* what;
    void (*take)(const sfs::path&);
    bool (*untouched)(const sfs::path&);
  };
  const Case cases[] = {
      {"file", [](const sfs::path& p) { WriteAll(p, "someone's data"); },
       [](const sfs::path& p) { return ReadAll(p) == "someone's data"; }},
      {"folder", [](const sfs::path& p) { sfs::create_directory(p); },
       [](const sfs::path& p) { return sfs::is_directory(p) && sfs::is_empty(p); }},
      // A link to a file that does not exist yet: following it would create
      // a file wherever the link points.
      {"dangling link", [](const sfs::path& p) { sfs::create_symlink(p.string() + ".target", p); },
       [](const sfs::path& p) { return sfs::is_symlink(p) && !sfs::exists(p.string() + ".target"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NamePredictor predictor;
    ASSERT_TRUE(predictor.found());
    const sfs::path taken = mPrefix + predictor.next() + ".dae";
    const std::string expected = mPrefix + predictor.next() + ".dae";
    c.take(taken);

    EXPECT_EQ(orvane::io::getTemporaryFileName(".dae"), expected);
    EXPECT_TRUE(c.untouched(taken));
  }
}

TEST_F(TempFileNameTest, MissingTempFolderGivesEmptyName) {
  ScopedEnv missing("TMPDIR", (mDir.path() / "missing").c_str());
  EXPECT_EQ(orvane::io::getTemporaryFileName(".dae"), "");
}
