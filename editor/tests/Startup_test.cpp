// Start-up and shut-down of the editor: the managers created and deleted in
// their fixed order for batch runs, the id range that start-up cannot do
// without, the engine path from the registry, the idle step, and batch runs
// of the built editor.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>

#include "Application.h"
#include "Components/StringManager.h"
#include "LevelManager/Animation/AnimEventManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Memory/MemoryAllocator.h"
#include "Memory/ObjectMemoryAllocator.h"
#include "Orvane/MainOrvaneDevice.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "UndoRedo/UndoManager.h"
#include "childProcess.h"
#include "platform/registry.h"
#include "scopedStringTable.h"
#include "tbx/app/app.h"
#include "tbx/io/perfCounters.h"
#include "testSupport.h"

namespace fs = std::filesystem;
using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;

namespace {

const char kIdConfig[] = "<IdConfig><min_id value=\"1000\"/><max_id value=\"1999\"/></IdConfig>";

// Each test runs start-up in a fresh working folder (where the settings and id
// range are read and the framework's log is written), with a registry of its
// own.
class Startup : public ::testing::Test {
 protected:
  struct Run {
    bool started = false;
    int exitStatus = 0;
    std::vector<std::string> trace;
    std::string out, err;
  };

  void SetUp() override {
    WriteAll("id_config.xml", kIdConfig);
    // Exit deletes the string manager and the pool registry when they exist;
    // whatever earlier tests left of them must not show in the trace.
    delete CStringManager::GetSingleton();
    delete ObjectMemoryAllocator::FindPoolList();
  }

  void TearDown() override {
    // Start-up leaves these alive when it gives up, and nothing ever deletes
    // the animation-event manager: the next start-up of this process must
    // find the slots empty.
    delete CAnimEventManager::GetSingleton();
    delete CEditorProperties::GetSingleton();
    delete CUndoManager::GetSingleton();
    delete CLogManager::GetSingleton();
    delete CMainOrvaneDevice::GetSingleton();
  }

  // Start-up with these switches, then, when start-up succeeded, the check
  // given and exit.
  Run StartAndExit(const std::vector<std::string>& args, const std::function<void()>& whileRunning = {}) {
    std::vector<std::string> strings{"lanthorn"};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());

    Run run;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto app = std::make_unique<CMainApp>();
    app->argc = static_cast<int>(argv.size());
    app->argv.Init(app->argc, argv.data());
    run.started = app->OnInit();
    if (run.started) {
      if (whileRunning) whileRunning();
      EXPECT_EQ(app->OnExit(), 0);
    }
    run.exitStatus = app->GetExitStatus();
    app.reset();
    run.out = testing::internal::GetCapturedStdout();
    run.err = testing::internal::GetCapturedStderr();
    run.trace = CMainApp::GetLifecycleTrace();
    return run;
  }

  // Exit empties the table of interned texts, which properties made by other
  // tests of the process still use.
  lanthorn::test::ScopedStringTable mTexts;
  lanthorn::test::ScopedTempDir mFolder{"lanthorn-startup"};
  lanthorn::test::ScopedWorkingDirectory mWorkingDirectory{mFolder.path()};
  lanthorn::test::ScopedEnv mConfigHome{"XDG_CONFIG_HOME", mFolder.path().c_str()};
};

const std::vector<std::string> kBatchTrace = {
    "+CMainOrvaneDevice",
    "+CLogManager",
    "+CEditorProperties",
    "+CSolution",
    "+CLevelManager",
    "+CSpriteManager",
    "+CGameObjectsManager",
    "+CTerrainBuilderManager",
    "+CSelectionManager",
    "+CCollisionManager",
    "+CLightBuilder",
    "+comext::CSunOcclusionManager",
    "+CAnimEventManager",
    "+CEffectsManagerCQE",
    "-CEditorProperties",
    "-CTerrainBuilderManager",
    "-CSpriteManager",
    "-CLevelManager",
    "-CSolution",
    "-CGameObjectsManager",
    "-CSelectionManager",
    "-CLogManager",
    "-CCollisionManager",
    "-CEffectsManagerCQE",
    "-CLightBuilder",
    "-comext::CSunOcclusionManager",
    "-CMainOrvaneDevice",
};

TEST_F(Startup, BatchRunCreatesAndDeletesManagersInFixedOrder) {
  WriteAll("demo.lvs", "<solution><levels></solution>");
  const Run run = StartAndExit({"-egol", "-elvs", "demo.lvs"});
  ASSERT_TRUE(run.started) << run.err;
  EXPECT_EQ(run.trace, kBatchTrace);
  // A solution file that cannot be read: the run says so and fails.
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.out.find("ERROR: LOAD : CANNOT OPEN FILE "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("ERROR: Cannot open the solution 'demo.lvs'."), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("ERROR: The export failed"), std::string::npos) << run.out;
  // A batch run keeps the settings as they were.
  EXPECT_FALSE(fs::exists("config.xml"));
  EXPECT_EQ(CLogManager::GetSingleton(), nullptr);
  EXPECT_EQ(CMainOrvaneDevice::GetSingleton(), nullptr);
  EXPECT_NE(CAnimEventManager::GetSingleton(), nullptr);
}

TEST_F(Startup, EffectsManagerWorksInTheRenderDevicesScene) {
  WriteAll("demo.lvs", "<solution><levels></solution>");
  bool checked = false;
  const Run run = StartAndExit({"-egol", "-elvs", "demo.lvs"}, [&checked] {
    const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
    const CEffectsManagerCQE* effects = CEffectsManagerCQE::GetSingleton();
    ASSERT_NE(device, nullptr);
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(device->GetSceneManager(), nullptr);
    EXPECT_EQ(effects->GetPrimarySceneManager().get(), device->GetSceneManager());
    EXPECT_EQ(effects->GetSceneManager().get(), device->GetSceneManager());
    EXPECT_EQ(effects->GetEffectsSceneManager(), nullptr);
    checked = true;
  });
  ASSERT_TRUE(run.started) << run.err;
  EXPECT_TRUE(checked);
}

TEST_F(Startup, ExitDeletesStringManagerAndPoolRegistryLast) {
  WriteAll("demo.lvs", "<Solution/>");
  CStringManager::GetSingleton()->AddString(STRING_PROPERTY_NAME, "name");
  ObjectMemoryAllocator pool("StartupPool", 16, 10);
  void* block = pool.Alloc(16);
  ASSERT_NE(block, nullptr);
  pool.Free(block);

  const Run run = StartAndExit({"-egol", "-elvs", "demo.lvs"});
  ASSERT_TRUE(run.started) << run.err;
  std::vector<std::string> expected = kBatchTrace;
  expected.push_back("-CStringManager");
  expected.push_back("-MemoryAllocator");
  EXPECT_EQ(run.trace, expected);
  EXPECT_FALSE(CStringManager::Exists());
  EXPECT_EQ(ObjectMemoryAllocator::FindPoolList(), nullptr);
  // The registry killed the pool: it holds no chunk any more.
  EXPECT_EQ(pool.GetBlocks(), 0u);
}

TEST_F(Startup, BatchStreamingRunKeepsUndoAndBuildersAndSavesNothing) {
  WriteAll("demo.lvs", "<Solution/>");
  const Run run = StartAndExit({"-ebstr", "demo.lvs"});
  ASSERT_TRUE(run.started) << run.err;
  const std::vector<std::string> expected = {
      "+CMainOrvaneDevice",
      "+CLogManager",
      "+CUndoManager",
      "+CEditorProperties",
      "+CSolution",
      "+CLevelManager",
      "+CSpriteManager",
      "+CGameObjectsManager",
      "+GeometryBuilderManager",
      "+CTerrainBuilderManager",
      "+CSelectionManager",
      "+CCollisionManager",
      "+CLightBuilder",
      "+comext::CSunOcclusionManager",
      "+CAnimEventManager",
      "+CEffectsManagerCQE",
      "-CEditorProperties",
      "-GeometryBuilderManager",
      "-CTerrainBuilderManager",
      "-CSpriteManager",
      "-CLevelManager",
      "-CSolution",
      "-CGameObjectsManager",
      "-CSelectionManager",
      "-CLogManager",
      "-CUndoManager",
      "-CCollisionManager",
      "-CEffectsManagerCQE",
      "-CLightBuilder",
      "-comext::CSunOcclusionManager",
      "-CMainOrvaneDevice",
  };
  EXPECT_EQ(run.trace, expected);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_FALSE(fs::exists("config.xml"));
}

// Each start-up builds the framework's app, which stays alive to the end of
// the process: one start-up per test, so each case of a table is a test.
struct MissingFileCase {
  const char* name;
  std::vector<std::string> switches;
  bool withFile;
};

class StartupMissingExportFile : public Startup, public ::testing::WithParamInterface<MissingFileCase> {};

TEST_P(StartupMissingExportFile, EndsTheRunWithItsMessage) {
  const std::string missing = (mFolder.path() / "missing.lvs").string();
  std::vector<std::string> args = GetParam().switches;
  if (GetParam().withFile) args.push_back(missing);
  const Run run = StartAndExit(args);
  ASSERT_TRUE(run.started) << run.err;
  const std::string message = "V.R.E.L  - Solution File Not found:  File could not be opened ";
  EXPECT_NE(run.err.find(message + (GetParam().withFile ? missing : "") + " [OK]"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.trace.back(), "-CMainOrvaneDevice");
  EXPECT_FALSE(fs::exists("config.xml"));
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupMissingExportFile,
                         ::testing::Values(MissingFileCase{"LevelsAndLibrary", {"-egol", "-elvs"}, true},
                                           MissingFileCase{"SolutionAndHeaders", {"-eshed"}, true},
                                           MissingFileCase{"BatchStreaming", {"-ebstr"}, true},
                                           MissingFileCase{"NoFileGiven", {"-ecol"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct IdConfigCase {
  const char* name;
  const char* content;  // null: no file
};

class StartupUnusableIdConfig : public Startup, public ::testing::WithParamInterface<IdConfigCase> {};

TEST_P(StartupUnusableIdConfig, EndsStartUpAfterItsMessage) {
  if (GetParam().content)
    WriteAll("id_config.xml", GetParam().content);
  else
    fs::remove("id_config.xml");
  const Run run = StartAndExit({"-egol", "demo.lvs"});
  EXPECT_FALSE(run.started);
  EXPECT_NE(run.err.find("Error loading file: Cannot load ID configuration file ('id_config.xml')!\n"),
            std::string::npos)
      << run.err;
  // The managers built so far stay alive: the program is about to end.
  const std::vector<std::string> expected = {"+CMainOrvaneDevice", "+CLogManager", "+CEditorProperties"};
  EXPECT_EQ(run.trace, expected);
  EXPECT_NE(CEditorProperties::GetSingleton(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupUnusableIdConfig,
    ::testing::Values(
        IdConfigCase{"Missing", nullptr}, IdConfigCase{"NotWellFormed", "<IdConfig><min_id value=\"5\"/>"},
        IdConfigCase{"EmptyRange", "<IdConfig><min_id value=\"5\"/><max_id value=\"5\"/></IdConfig>"},
        IdConfigCase{"Reversed", "<IdConfig><min_id value=\"2000\"/><max_id value=\"1000\"/></IdConfig>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Startup, InteractiveRunNeedsADisplay) {
  const Run run = StartAndExit({});
  EXPECT_FALSE(run.started);
  EXPECT_TRUE(run.trace.empty());
  EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
}

TEST_F(Startup, ReadsEnginePathFromRegistry) {
  CMainApp app;
  testing::internal::CaptureStdout();
  app.ReadEnginePath();
  // Each message is a line of its own: what a batch run prints next starts
  // on the next line.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not open the registry key.\n");
  EXPECT_EQ(app.GetEnginePath(), "");

  ASSERT_EQ(platform::registry::SetString("Software\\Hollenby\\Lanthorn", "OrvaneConfigPath", "x"),
            platform::registry::Status::kOk);
  testing::internal::CaptureStdout();
  app.ReadEnginePath();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not get the event message file.\n");
  EXPECT_EQ(app.GetEnginePath(), "");

  ASSERT_EQ(platform::registry::SetString("Software\\Hollenby\\Lanthorn", "Path", "/opt/orvane"),
            platform::registry::Status::kOk);
  testing::internal::CaptureStdout();
  app.ReadEnginePath();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(app.GetEnginePath(), "/opt/orvane");
}

TEST_F(Startup, IdleStepRunsOneFrameAndAnswersTheToolkit) {
  char arg0[] = "lanthorn";
  char* argv[] = {arg0, nullptr};
  auto* device = new CMainOrvaneDevice(1, argv);
  CMainApp app;
  tbx::SetPerfCounter("frame.timestep", -1);
  int32_t timestep = -1;

  // Without a main window nothing holds the focus: the answer is the idle
  // handlers' own.
  EXPECT_FALSE(app.ProcessIdle());
  ASSERT_TRUE(tbx::GetPerfCounters()->GetLatest("frame.timestep", timestep));
  EXPECT_GE(timestep, 0);
  app.Bind(wxEVT_IDLE, [](wxIdleEvent& event) { event.RequestMore(); });
  EXPECT_TRUE(app.ProcessIdle());
  delete device;
}

// The built editor, without a display: batch runs end on their own.
class BatchProgram : public ::testing::Test {
 protected:
  std::optional<int> Run(const std::vector<std::string>& args) {
    return lanthorn::test::RunEditor(args, mFolder.path(),
                                     {{"DISPLAY", std::nullopt},
                                      {"WAYLAND_DISPLAY", std::nullopt},
                                      {"XDG_CONFIG_HOME", mFolder.path().string()}},
                                     &mOut, &mErr);
  }

  lanthorn::test::ScopedTempDir mFolder{"lanthorn-batch"};
  std::string mOut, mErr;
};

TEST_F(BatchProgram, ExportOfSolutionThatCannotBeReadFails) {
  const fs::path solution = mFolder.path() / "demo.lvs";
  WriteAll(solution, "<solution><levels></solution>");
  EXPECT_EQ(Run({"-egol", "-elvs", solution.string()}), 1);
  EXPECT_NE(mOut.find("ERROR: LOAD : CANNOT OPEN FILE " + solution.string() + " !!! "), std::string::npos)
      << mOut << mErr;
  EXPECT_NE(mOut.find("ERROR: Cannot open the solution '" + solution.string() + "'."), std::string::npos)
      << mOut << mErr;
  EXPECT_NE(mOut.find("ERROR: The export failed"), std::string::npos) << mOut;
}

// Arguments and paths are UTF-8 whatever the locale: a solution in a folder
// with a non-ASCII name is found (and read) however LANG and LC_ALL are set.
struct LocaleCase {
  const char* name;
  std::optional<std::string> lang;
  std::optional<std::string> lcAll;
};

class BatchProgramLocale : public BatchProgram, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(BatchProgramLocale, FindsASolutionUnderANonAsciiFolder) {
  const fs::path folder = mFolder.path() / "R\xC3\xA9gion \xE6\xB8\xAF";
  fs::create_directory(folder);
  const fs::path solution = folder / "demo.lvs";
  WriteAll(solution, "<solution><levels></solution>");
  const std::optional<int> status = lanthorn::test::RunEditor(
      {"-egol", "-elvs", solution.string()}, mFolder.path(),
      {{"DISPLAY", std::nullopt},
       {"WAYLAND_DISPLAY", std::nullopt},
       {"XDG_CONFIG_HOME", mFolder.path().string()},
       {"LANG", GetParam().lang},
       {"LC_ALL", GetParam().lcAll},
       {"LC_CTYPE", std::nullopt},
       {"LANGUAGE", std::nullopt}},
      &mOut, &mErr);
  EXPECT_EQ(status, 1);
  // Found and parsed: the failure is the file's content, under its own name.
  EXPECT_NE(mOut.find("ERROR: LOAD : CANNOT OPEN FILE " + solution.string() + " !!! "), std::string::npos)
      << mOut << mErr;
  EXPECT_EQ(mErr.find("Not found"), std::string::npos) << mErr;
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchProgramLocale,
                         ::testing::Values(LocaleCase{"Unset", std::nullopt, std::nullopt},
                                           LocaleCase{"CLocale", std::nullopt, "C"},
                                           LocaleCase{"UsEnglish", "en_US.UTF-8", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchProgram, MissingSolutionFailsWithItsMessage) {
  const std::string missing = (mFolder.path() / "missing.lvs").string();
  EXPECT_EQ(Run({"-egol", "-elvs", missing}), 1);
  EXPECT_NE(mErr.find("V.R.E.L  - Solution File Not found:  File could not be opened " + missing),
            std::string::npos)
      << mOut << mErr;
}

}  // namespace
