// Running the COLLADA converter (a stand-in built with the tests): finding it
// in the registry, its argument vector, failures to start it, and the
// manager converting outdated or incomplete archives once, also while other
// threads load. Each test runs in a process of its own: the converter's path
// is kept process-wide once found.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "orvane/collada/colladaConverter.h"
#include "platform/registry.h"
#include "buildPaths.h"

namespace {

using namespace orvane;
using namespace orvane::test;
namespace format = lanthorn::test::bdae::format;
namespace fs = std::filesystem;

constexpr const char* kKey = "Software\\Hollenby\\Lanthorn\\ColladaConverter";

// Each run of the stand-in as the list of its arguments.
std::vector<std::vector<std::string>> Runs(const std::string& log) { return ReadConverterRuns(log); }

bool WaitFor(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class Converter : public ColladaTest {
 protected:
  void UseStandIn() {
    ASSERT_EQ(platform::registry::SetString(kKey, "Path", LANTHORN_CONVERTER_STAND_IN), platform::registry::Status::kOk);
  }
  // A document whose only geometry has the id.
  static std::string Document(const std::string& geometry, const std::string& version = "0,0,0,911") {
    bdae::DocumentWriter doc(version);
    doc.geometry(doc.library(format::kRootGeometries, 1, format::kGeometrySize), geometry, "", -1);
    return doc.finish();
  }
  // An archive of an older version holding `old`, whose source converts to `current`.
  std::string Outdated(const std::string& name, const std::string& old, const std::string& current) {
    bdae::ArchiveOptions options;
    options.version = "0,0,0,900";
    options.source = current;
    return Write(name, bdae::Archive(old, options));
  }
  std::string mRuns = mDir.path().string() + "/runs.txt";
  lanthorn::test::ScopedEnv mLogVariable{"LANTHORN_CONVERTER_LOG", mRuns.c_str()};
};

TEST_F(Converter, TheCommandLineIsAnArgumentVectorWithThePathsAsTheyAre) {
  RunIsolated([this] {
    UseStandIn();
    lanthorn::test::ScopedEnv mode("LANTHORN_CONVERTER_MODE", "fail");
    fs::create_directories(Path("my \"odd\" folder"));
    const std::string asset = Path("my \"odd\" folder/asset 1.bdae");
    EXPECT_EQ(collada::convertColladaFile(asset.c_str(), asset.c_str(), nullptr, false), 0);
    EXPECT_EQ(collada::convertColladaFile(asset.c_str(), (asset + ".out").c_str(), "-nsource_file", false), 0);
    const auto runs = Runs(mRuns);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{"-i", asset, "-o", asset, "-little_endian", "-quantized"}));
    EXPECT_EQ(runs[1], (std::vector<std::string>{"-i", asset, "-o", asset + ".out", "-nsource_file"}));
    EXPECT_EQ(mLog.count("Converting " + asset + "... (this may take a while)", ELL_INFORMATION), 2);
    EXPECT_EQ(collada::getColladaConverterPath(), LANTHORN_CONVERTER_STAND_IN);
  });
}

TEST_F(Converter, WithoutARegistryValueEveryCallSaysWhyAndFails) {
  RunIsolated([this] {
    const std::string asset = Path("asset.bdae");
    EXPECT_EQ(collada::convertColladaFile(asset.c_str(), asset.c_str(), nullptr, false), -1);
    EXPECT_EQ(collada::convertColladaFile(asset.c_str(), asset.c_str(), nullptr, false), -1);
    EXPECT_EQ(mLog.count("Could not open the registry key.", ELL_ERROR), 2);
    EXPECT_EQ(mLog.count("DAE Convertion failed (2)\n", ELL_ERROR), 2);

    ASSERT_EQ(platform::registry::SetString(kKey, "Version", "1"), platform::registry::Status::kOk);
    EXPECT_EQ(collada::convertColladaFile(asset.c_str(), asset.c_str(), nullptr, true), -1);
    // The cache's two folder keys (no configuration folder either), the cache key and the run.
    EXPECT_EQ(mLog.count("Could not get the event message file.", ELL_ERROR), 4);
    EXPECT_EQ(collada::getColladaConverterPath(), "");
    EXPECT_FALSE(fs::exists(mRuns));
  });
}

TEST_F(Converter, TheCacheRoadRunsTheConverterWhenNothingIsCached) {
  RunIsolated([this] {
    UseStandIn();
    lanthorn::test::ScopedEnv mode("LANTHORN_CONVERTER_MODE", "fail");
    const std::string asset = Path("cached.bdae");
    EXPECT_EQ(collada::convertColladaFile(asset.c_str(), asset.c_str(), nullptr, true), 0);
    const auto runs = Runs(mRuns);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].back(), "-quantized");
  });
}

TEST_F(Converter, AnOutdatedArchiveIsConvertedOnceThenLoaded) {
  RunIsolated([this] {
    UseStandIn();
    const std::string path = Outdated("outdated.bdae", Document("old-geometry"), Document("new-geometry"));
    {
      collada::CColladaDatabase db(path.c_str());
      ASSERT_TRUE(db.getResFile());
      EXPECT_NE(db.findGeometry("new-geometry"), nullptr);
      EXPECT_EQ(db.findGeometry("old-geometry"), nullptr);
      collada::CColladaDatabase again(path.c_str());
      EXPECT_EQ(again.getResFile(), db.getResFile());
    }
    EXPECT_EQ(mManager->checkVersion(path.c_str()), 0);
    collada::CColladaDatabase reloaded(path.c_str());
    EXPECT_NE(reloaded.findGeometry("new-geometry"), nullptr);
    const auto runs = Runs(mRuns);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{"-i", path, "-o", path, "-little_endian", "-quantized"}));
  });
}

TEST_F(Converter, AnArchiveTheConverterLeavesOutdatedIsLoadedAsItIsAfterTheAssertion) {
  RunIsolated([this] {
    UseStandIn();
    lanthorn::test::ScopedEnv mode("LANTHORN_CONVERTER_MODE", "fail");
    AssertRecorder asserts;
    const std::string path = Outdated("stubborn.bdae", Document("old-geometry"), Document("new-geometry"));
    collada::CColladaDatabase db(path.c_str());
    ASSERT_TRUE(db.getResFile());
    EXPECT_NE(db.findGeometry("old-geometry"), nullptr);
    EXPECT_EQ(asserts.count("Error: ColladaConverter failed to update the BDAE to the requested version"), 1);
    EXPECT_EQ(asserts.count(std::string("Used converter: ") + LANTHORN_CONVERTER_STAND_IN + "\n"), 1);
    EXPECT_EQ(Runs(mRuns).size(), 1u);
  });
}

TEST_F(Converter, AnArchiveWithoutInnerDocumentIsConvertedOrRefused) {
  RunIsolated([this] {
    UseStandIn();
    bdae::ArchiveOptions options;
    options.notQuantized = false;
    options.source = Document("rebuilt");
    const std::string rebuilt = Write("empty.bdae", bdae::Archive("", options));
    collada::CColladaDatabase db(rebuilt.c_str());
    ASSERT_TRUE(db.getResFile());
    EXPECT_NE(db.findGeometry("rebuilt"), nullptr);

    lanthorn::test::ScopedEnv mode("LANTHORN_CONVERTER_MODE", "fail");
    AssertRecorder asserts;
    const std::string stays = Write("stays.bdae", bdae::Archive("", options));
    EXPECT_FALSE(mManager->load(stays.c_str(), 0));
    EXPECT_EQ(asserts.count("File is not compatible and conversion didn't occurs."), 1);
    EXPECT_EQ(asserts.count("Filename: " + stays), 1);
    EXPECT_EQ(Runs(mRuns).size(), 2u);
  });
}

// While one worker waits for the converter, the main thread loads another
// file, and a second worker asking for the same file waits for that one
// conversion instead of running its own.
TEST_F(Converter, OtherFilesLoadWhileAConversionRunsAndTheSameFileIsConvertedOnce) {
  RunIsolated([this] {
    UseStandIn();
    lanthorn::test::ScopedEnv mode("LANTHORN_CONVERTER_MODE", "wait");
    const std::string outdated = Outdated("slow.bdae", Document("old-geometry"), Document("new-geometry"));
    const std::string current = Write("current.bdae", bdae::Archive(Document("current-geometry")));
    collada::CResFilePtr first, second;
    std::thread converting([&] { first = mManager->load(outdated.c_str(), 0x1c); });
    ASSERT_TRUE(WaitFor(mRuns + ".started"));
    std::thread waiting([&] { second = mManager->load(outdated.c_str(), 0x1c); });
    {
      collada::CColladaDatabase other(current.c_str());
      EXPECT_NE(other.findGeometry("current-geometry"), nullptr);
    }
    // Give the second worker time to reach the conversion; it finds the file
    // either way, the converter having run once.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    { std::ofstream release(mRuns + ".release"); }
    converting.join();
    waiting.join();
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Runs(mRuns).size(), 1u);
    EXPECT_NE(collada::CColladaDatabase(first, nullptr).findGeometry("new-geometry"), nullptr);
  });
}

}  // namespace
