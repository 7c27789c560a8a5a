// The render device's creation road without a display: pixel-format attempts
// against surfaces that refuse them, the mounts and texture options of a
// device on the null driver, and the effects clock. Each test builds its
// device in a child process of its own (the framework's app outlives it).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/CustomOrvaneFactory.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/DummyTbxApp.h"
#include "Orvane/EditorFileSystem.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Solution/Solution.h"
#include "commonExtend/CMaterialParams.h"
#include "commonExtend/CRTMgr.h"
#include "commonExtend/CTexturePolicySelector.h"
#include "commonExtend/CXMLCompositorSet.h"
#include "Orvane/CustomColladaFactory.h"
#include "logCapture.h"
#include "orvane/os.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/ITexturePolicy.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace fs = std::filesystem;

namespace {

using RecordingLogger = orvane::test::CLogRecorder;

// The recorded lines as text and level.
std::vector<std::pair<std::string, int>> LoggedLines(const RecordingLogger& log) {
  std::vector<std::pair<std::string, int>> lines;
  for (const RecordingLogger::SLine& line : log.lines()) lines.emplace_back(line.text, line.level);
  return lines;
}

// Builds a device in a fresh working folder with the engine's log recorded
// and runs the body on it.
template <typename Body>
void WithDevice(Body& body) {
  lanthorn::test::ScopedTempDir folder("lanthorn-render-device");
  lanthorn::test::ScopedWorkingDirectory cwd(folder.path());
  boost::intrusive_ptr<RecordingLogger> log(new RecordingLogger);
  orvane::os::setLogger(log.get());
  char name[] = "lanthorn";
  char* argv[] = {name, nullptr};
  auto* device = new CMainOrvaneDevice(1, argv);
  body(*device, *log, folder.path());
  delete device;
  orvane::os::setLogger(nullptr);
}

// The same in a child process; the child's failures fail the test.
template <typename Body>
void RunWithDevice(Body body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        WithDevice(body);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A canvas window that refuses one step of every attempt.
class RefusingSurface : public platform::gl::CanvasSurface {
 public:
  enum Step { kDeviceContext, kChoose, kSet, kCreate, kMakeCurrent, kNothing };

  class Context : public platform::gl::CanvasContext {
   public:
    // The count may outlive the surface: the device keeps its context.
    explicit Context(std::shared_ptr<int> live) : mLive(std::move(live)) { ++*mLive; }
    ~Context() override { --*mLive; }
    platform::gl::Context GetNative() const override { return nullptr; }

   private:
    std::shared_ptr<int> mLive;
  };

  explicit RefusingSurface(Step refused) : mRefused(refused) {}
  bool HasDrawable() const override { return mRefused != kDeviceContext; }
  bool ChoosePixelFormat(const platform::gl::PixelFormat& format) override {
    tried.emplace_back(platform::gl::GetPixelFormatValue(format, platform::gl::kDepthBits, -1),
                       platform::gl::GetPixelFormatValue(format, platform::gl::kStencilBits, -1));
    return mRefused != kChoose;
  }
  bool SetPixelFormat(const platform::gl::PixelFormat&) override { return mRefused != kSet; }
  std::unique_ptr<platform::gl::CanvasContext> CreateContext() override {
    if (mRefused == kCreate) return nullptr;
    return std::make_unique<Context>(liveContexts);
  }
  bool MakeCurrent(const platform::gl::CanvasContext&) override { return mRefused != kMakeCurrent; }
  platform::gl::Surface GetSurface() const override { return {}; }
  void GetSize(int& width, int& height) const override { width = height = 64; }

  std::vector<std::pair<int, int>> tried;  // depth and stencil of each attempt
  std::shared_ptr<int> liveContexts = std::make_shared<int>(0);

 private:
  Step mRefused;
};

TEST(RenderDevice, FourRefusedAttemptsLogTheirStepsAndFailWithOne) {
  struct Case {
    const char* name;
    RefusingSurface::Step refused;
    const char* line;  // logged at level 3 by every attempt
  };
  const Case cases[] = {
      {"device context", RefusingSurface::kDeviceContext, "Cannot create a GL device context."},
      {"choose", RefusingSurface::kChoose, "Cannot find a suitable pixelformat."},
      {"set", RefusingSurface::kSet, "Cannot set the pixel format."},
      {"create", RefusingSurface::kCreate, "Cannot create a GL rendering context."},
      {"make current", RefusingSurface::kMakeCurrent, "Cannot activate GL rendering context"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunWithDevice([&](CMainOrvaneDevice& device, RecordingLogger& log, const fs::path&) {
      RefusingSurface surface(c.refused);
      EXPECT_EQ(device.CreateDevice(&surface), 1);
      EXPECT_FALSE(device.IsCreated());
      EXPECT_FALSE(device.GetDevice());
      // Attempt 1, the stencil warning, attempts 2 to 4, the final error.
      const std::pair<std::string, int> attempt{c.line, 3};
      const std::vector<std::pair<std::string, int>> expected = {
          attempt,
          {"Cannot create a GL device with stencil buffer, disabling stencil shadows.", 2},
          attempt,
          attempt,
          attempt,
          {"Cannot create a GL device context.", 3}};
      EXPECT_EQ(LoggedLines(log), expected);
      if (c.refused != RefusingSurface::kDeviceContext) {
        EXPECT_EQ(surface.tried, (std::vector<std::pair<int, int>>{{16, 8}, {16, 0}, {24, 0}, {16, 0}}));
      }
      // A context made by a failed attempt goes with it.
      EXPECT_EQ(*surface.liveContexts, 0);

      // The next canvas starts over from the first format.
      RefusingSurface next(RefusingSurface::kChoose);
      EXPECT_EQ(device.CreateDevice(&next), 1);
      EXPECT_EQ(next.tried.front(), std::make_pair(16, 8));
      // Run and the destructor skip what was never made.
      device.Run();
    });
  }
}

// An empty zip archive: its end record alone.
void WriteEmptyZip(const fs::path& path) {
  const char record[22] = {'P', 'K', 5, 6};
  std::ofstream(path, std::ios::binary).write(record, sizeof(record));
}

TEST(RenderDevice, ShaderArchiveIsRetriedUntilItMounts) {
  RunWithDevice([](CMainOrvaneDevice& device, RecordingLogger&, const fs::path& folder) {
    fs::create_directories(folder / "editor_data");
    EXPECT_EQ(device.CreateDevice(static_cast<wxGLCanvas*>(nullptr)), 2);
    EXPECT_FALSE(device.IsCreated());
    std::ofstream(folder / "Shaders.zip") << "not a zip archive";
    EXPECT_EQ(device.CreateDevice(static_cast<wxGLCanvas*>(nullptr)), 2);
    WriteEmptyZip(folder / "Shaders.zip");
    device.SetTimeScale(0.5f);
    EXPECT_EQ(device.CreateDevice(static_cast<wxGLCanvas*>(nullptr)), 0);
    EXPECT_TRUE(device.IsCreated());
    EXPECT_EQ(device.GetTimeScale(), 1.0f);
    ASSERT_TRUE(device.GetDevice());
    // The editor's factory made the file system and the scene manager, whose
    // first culler the device replaced by an editor culler of its own.
    auto* scene = dynamic_cast<CCustomSceneManager*>(device.GetSceneManager());
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getCullers().size(), 1u);
    EXPECT_NE(dynamic_cast<CEditorCuller*>(scene->getCullers()[0].get()), nullptr);
    EXPECT_EQ(GetEditorFileSystem(), device.GetDevice()->getFileSystem());

    // A second canvas touches nothing but the time scale.
    const orvane::IDevice* engine = device.GetDevice().get();
    device.SetTimeScale(0.25f);
    EXPECT_EQ(device.CreateDevice(static_cast<wxGLCanvas*>(nullptr)), 0);
    EXPECT_EQ(device.GetDevice().get(), engine);
    EXPECT_EQ(device.GetTimeScale(), 1.0f);
  });
}

TEST(RenderDevice, EnginePathAddsTheFourShaderFoldersInOrder) {
  RunWithDevice([](CMainOrvaneDevice& device, RecordingLogger&, const fs::path& folder) {
    fs::create_directories(folder / "editor_data");
    device.SetEnginePath("/work/engine\\bin");
    ASSERT_EQ(device.CreateDevice(static_cast<wxGLCanvas*>(nullptr)), 0);
    EXPECT_EQ(GetEditorFileSystem()->GetCustomFolders(),
              (std::vector<std::string>{"/work/engine/bin/../orvaneConfig/EffectLibrary",
                                        "/work/engine/bin/../orvaneConfig/shaders",
                                        "/work/engine/bin/media/EffectLibrary", "/work/engine/bin/media/shaders"}));
  });
}

// The engine folder the build makes (beside its shader pak) serves as a
// registered engine path: its shaders are found without the pak.
TEST(RenderDevice, BuiltEngineFolderAsEnginePathFindsTheShaders) {
  RunWithDevice([](CMainOrvaneDevice& device, RecordingLogger&, const fs::path& folder) {
    fs::create_directories(folder / "editor_data");
    device.SetEnginePath(fs::path(LANTHORN_SHADER_PAK).parent_path().string());
    ASSERT_EQ(device.CreateDevice(static_cast<wxGLCanvas*>(nullptr)), 0);
    orvane::io::IFileSystem* fileSystem = device.GetDevice()->getFileSystem();
    for (const char* name : {"glsl.config", "GLSL/file.map", "GLSL/DefaultVS.glsl", "GLSL/DefaultFS.glsl"})
      EXPECT_TRUE(fileSystem->existFile(name)) << name;
    EXPECT_FALSE(fs::exists(folder / "Shaders.zip"));
  });
}

TEST(RenderDevice, EditorDataAndItsVisibleSubFoldersAreMounted) {
  RunWithDevice([](CMainOrvaneDevice& device, RecordingLogger&, const fs::path& folder) {
    WriteEmptyZip(folder / "Shaders.zip");
    EXPECT_EQ(device.CreateDevice(static_cast<wxGLCanvas*>(nullptr)), 3);
    for (const char* sub : {"editor_data/gizmos", "editor_data/icons", "editor_data/.svn"})
      fs::create_directories(folder / sub);
    std::ofstream(folder / "editor_data" / "icons" / "editor_white.bmp") << "white";
    ASSERT_EQ(device.CreateDevice(static_cast<wxGLCanvas*>(nullptr)), 0);

    orvane::io::IFileSystem* fileSystem = device.GetDevice()->getFileSystem();
    std::vector<std::string> archives;
    for (orvane::u32 i = 0; i < fileSystem->getFileArchiveCount(); ++i)
      archives.emplace_back(fileSystem->getFileArchiveName(i));
    const std::string data = fs::current_path().string() + "/editor_data/";
    ASSERT_EQ(archives.size(), 4u) << ::testing::PrintToString(archives);
    EXPECT_EQ(std::count(archives.begin(), archives.end(), data), 1);
    EXPECT_EQ(std::count(archives.begin(), archives.end(), data + "gizmos/"), 1);
    EXPECT_EQ(std::count(archives.begin(), archives.end(), data + "icons/"), 1);
    EXPECT_TRUE(fileSystem->createAndOpenFile("editor_white.bmp"));
  });
}

TEST(RenderDevice, TextureOptionsFollowThePolicyFileAndTheMipmapSetting) {
  struct Case {
    const char* name;
    const char* policy;  // content of "TexturePolicy.xml", null: no file
    bool disableMipmaps;
  };
  const Case cases[] = {{"no policy, mipmaps", nullptr, false},
                        {"corrupt policy, no mipmaps", "<TexturePolicy><broken", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunWithDevice([&](CMainOrvaneDevice& device, RecordingLogger& log, const fs::path& folder) {
      fs::create_directories(folder / "editor_data");
      WriteEmptyZip(folder / "Shaders.zip");
      if (c.policy) std::ofstream(folder / "TexturePolicy.xml") << c.policy;
      CEditorProperties settings;
      settings.SetDisableMipmaps(c.disableMipmaps);
      ASSERT_EQ(device.CreateDevice(static_cast<wxGLCanvas*>(nullptr)), 0);
      orvane::video::IVideoDriver* driver = device.GetVideoDriver();
      ASSERT_NE(driver, nullptr);
      EXPECT_EQ(driver->getOption(orvane::video::EVDO_TEXTURE_MIPMAPS), !c.disableMipmaps);
      EXPECT_FALSE(driver->getOption(orvane::video::EVDO_BATCHING));
      orvane::video::CTextureManager* textures = driver->getTextureManager();
      ASSERT_NE(textures, nullptr);
      EXPECT_FALSE(textures->getOption(1));
      EXPECT_TRUE(textures->getOption(8));
      // A policy file installs the extension's selector, which says so when
      // the file is not a policy file; without one the default selector stays.
      const orvane::video::ITexturePolicySelector* selector = textures->getPolicySelector().get();
      EXPECT_EQ(dynamic_cast<const comext::CTexturePolicySelector*>(selector) != nullptr, c.policy != nullptr);
      EXPECT_EQ(dynamic_cast<const orvane::video::CDefaultTexturePolicySelector*>(selector) != nullptr,
                c.policy == nullptr);
      bool reported = false;
      for (const auto& [line, level] : LoggedLines(log)) reported |= line.find("TexturePolicy.xml") != std::string::npos;
      EXPECT_EQ(reported, c.policy != nullptr);
    });
  }
}

TEST(RenderDevice, CreatedDeviceMakesTheEngineExtensionsAndTheirDestructionClearsThem) {
  RunWithDevice([](CMainOrvaneDevice& device, RecordingLogger&, const fs::path& folder) {
    fs::create_directories(folder / "editor_data");
    WriteEmptyZip(folder / "Shaders.zip");
    EXPECT_EQ(CCustomColladaFactory::getSingleton(), nullptr);
    ASSERT_EQ(device.CreateDevice(static_cast<wxGLCanvas*>(nullptr)), 0);
    CCustomColladaFactory* factory = CCustomColladaFactory::getSingleton();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->getFileSystem(), device.GetDevice()->getFileSystem());
    ASSERT_NE(comext::CMaterialParams::getSingleton(), nullptr);
    EXPECT_EQ(factory->getMaterialListener(), comext::CMaterialParams::getSingleton());
    ASSERT_NE(comext::CRTMgr::getSingleton(), nullptr);
    EXPECT_EQ(comext::CRTMgr::getSingleton()->getDriver(), device.GetVideoDriver());
    EXPECT_NE(comext::CXMLCompositorSet::getSingleton(), nullptr);
    // Before a solution's post-process set-up there are no render targets
    // and the compositor set runs no define.
    EXPECT_FALSE(comext::CRTMgr::getSingleton()->getRenderTarget("Scene"));
    EXPECT_FALSE(comext::CXMLCompositorSet::getSingleton()->applyDefine("Bloom", device.GetVideoDriver()));
    // A second canvas makes nothing again.
    EXPECT_EQ(device.CreateDevice(static_cast<wxGLCanvas*>(nullptr)), 0);
    EXPECT_EQ(CCustomColladaFactory::getSingleton(), factory);
  });
  RunWithDevice([](CMainOrvaneDevice& device, RecordingLogger&, const fs::path& folder) {
    fs::create_directories(folder / "editor_data");
    WriteEmptyZip(folder / "Shaders.zip");
    ASSERT_EQ(device.CreateDevice(static_cast<wxGLCanvas*>(nullptr)), 0);
    device.~CMainOrvaneDevice();
    EXPECT_EQ(CCustomColladaFactory::getSingleton(), nullptr);
    EXPECT_EQ(comext::CRTMgr::getSingleton(), nullptr);
    EXPECT_EQ(comext::CXMLCompositorSet::getSingleton(), nullptr);
    EXPECT_EQ(comext::CMaterialParams::getSingleton(), nullptr);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
  });
}

TEST(RenderDevice, DisabledResourceFactoryAnswersEmptyForALoadedTexture) {
  RunWithDevice([](CMainOrvaneDevice& device, RecordingLogger&, const fs::path& folder) {
    fs::create_directories(folder / "editor_data");
    WriteEmptyZip(folder / "Shaders.zip");
    // One red texel, an uncompressed true-colour TGA.
    const unsigned char tga[18 + 3] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 0, 0, 255};
    std::ofstream(folder / "editor_data" / "spark.tga", std::ios::binary)
        .write(reinterpret_cast<const char*>(tga), sizeof(tga));
    ASSERT_EQ(device.CreateDevice(static_cast<wxGLCanvas*>(nullptr)), 0);
    CCustomResFactory& factory = GetCustomResFactory();
    ASSERT_FALSE(factory.IsDisabled());
    EXPECT_TRUE(factory.GetTexture("spark.tga"));
    factory.SetDisabled(true);
    EXPECT_FALSE(factory.GetTexture("spark.tga"));
    factory.SetDisabled(false);
    EXPECT_FALSE(factory.CreateTexture());
  });
}

TEST(RenderDevice, ExportServerAsksForTheSoftwareFormatAndRunsOnTheNullDriver) {
  RunWithDevice([](CMainOrvaneDevice& device, RecordingLogger&, const fs::path& folder) {
    fs::create_directories(folder / "editor_data");
    WriteEmptyZip(folder / "Shaders.zip");
    device.SetServerMode(true);
    RefusingSurface surface(RefusingSurface::kNothing);
    ASSERT_EQ(device.CreateDevice(&surface), 0);
    EXPECT_EQ(surface.tried.size(), 1u);
    EXPECT_EQ(platform::gl::GetPixelFormatValue(device.GetPixelFormat(), platform::gl::kSoftware, 0), 1);
    EXPECT_EQ(platform::gl::GetPixelFormatValue(device.GetPixelFormat(), platform::gl::kStencilBits, 0), 8);
    EXPECT_EQ(device.GetTbxApp()->GetCreationSettings().graphicsApi, 0);
    EXPECT_EQ(*surface.liveContexts, 1);
    // Another canvas is given the same format.
    RefusingSurface second(RefusingSurface::kNothing);
    device.SetPixelFormat(second);
    EXPECT_EQ(second.tried, (std::vector<std::pair<int, int>>{{16, 8}}));
  });
}

// Records the time each update advances the scene by.
class RecordingSceneManager : public orvane::scene::CSceneManager {
 public:
  void update(orvane::f32 delta, bool timed) override {
    deltas.push_back(delta);
    (void)timed;
  }
  std::vector<orvane::f32> deltas;
};

TEST(RenderDevice, EffectsClockPausesStepsAndScales) {
  RunWithDevice([](CMainOrvaneDevice& device, RecordingLogger&, const fs::path&) {
    boost::intrusive_ptr<RecordingSceneManager> scene(new RecordingSceneManager);
    device.AnimateEffects(40);  // no effects scene: nothing
    device.SetEffectsSceneManager(scene);
    device.AnimateEffects(40);
    device.PauseEffects();
    EXPECT_TRUE(device.IsEffectsPaused());
    device.AnimateEffects(40);
    device.StepEffects();
    device.AnimateEffects(40);
    device.AnimateEffects(40);
    device.ResumeEffects();
    device.SetTimeScale(0.5f);
    device.AnimateEffects(40);
    EXPECT_EQ(scene->deltas, (std::vector<orvane::f32>{40.0f, 0.0f, 40.0f, 0.0f, 20.0f}));
    // Without an engine device Animate has no scene to animate.
    device.Animate(40);
    device.SetEffectsSceneManager(nullptr);
  });
}

// The ASCII text as a parameter-set file's UTF-16LE bytes.
std::string ParamSetFileBytes(const std::string& body) {
  const std::string text = "<?xml version=\"1.0\"?>\r\n<attributes>\r\n" + body + "</attributes>\r\n";
  std::string bytes("\xFF\xFE", 2);
  for (char c : text) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

// A solution in the folder "game" naming the post-process files (or none).
fs::path WritePostProcessSolution(const fs::path& folder, bool postProcess) {
  const fs::path game = folder / "game";
  fs::create_directories(game);
  const auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(game / name, std::ios::binary) << bytes;
  };
  write("Passes.xml", ParamSetFileBytes("<string name=\"Bloom\" value=\"STR_TOKENS(copy)\" />"
                                        "<group name=\"copy\"><string name=\"Delegate\" value=\"BuiltIn_Blit\" />"
                                        "</group>"));
  write("Params.xml", ParamSetFileBytes(""));
  write("Factory.xml", ParamSetFileBytes(""));
  write("Sequence.xml", ParamSetFileBytes(""));
  write("game.xml", std::string("<solution>") +
                        (postProcess ? "<post_process><define name=\"Passes.xml\"/><params name=\"Params.xml\"/>"
                                       "<sequence name=\"Sequence.xml\"/><cfcfg name=\"Factory.xml\"/>"
                                       "</post_process>"
                                     : "") +
                        "</solution>");
  return game / "game.xml";
}

TEST(RenderDevice, ASolutionsPostProcessSetsUpTheFactoryTheMaterialParametersAndTheCompositors) {
  for (const bool postProcess : {true, false}) {
    SCOPED_TRACE(postProcess ? "with post_process" : "without");
    RunWithDevice([postProcess](CMainOrvaneDevice& device, RecordingLogger&, const fs::path& folder) {
      CLogManager editorLog;
      editorLog.EnableConsole(false);
      fs::create_directories(folder / "editor_data");
      WriteEmptyZip(folder / "Shaders.zip");
      ASSERT_EQ(device.CreateDevice(static_cast<wxGLCanvas*>(nullptr)), 0);
      const CSolutionFile solution(wxString::FromUTF8(WritePostProcessSolution(folder, postProcess).string()));
      comext::CXMLCompositorSet* compositors = comext::CXMLCompositorSet::getSingleton();
      ASSERT_NE(compositors, nullptr);
      EXPECT_EQ(compositors->isEnabled(), postProcess);
      EXPECT_EQ(compositors->applyDefine("Bloom", device.GetVideoDriver()), postProcess);
      EXPECT_EQ(comext::CMaterialParams::getSingleton()->isInitialized(), postProcess);
      EXPECT_EQ(CCustomColladaFactory::getSingleton()->isInitialized(), postProcess);
      for (const SLogEntry* entry : editorLog.GetEntries())
        EXPECT_FALSE(entry->m_text.Contains("Post-process")) << entry->m_text;
      EXPECT_EQ(fs::current_path(), folder) << "the open leaves the process's folder as it was";
    });
  }
}

}  // namespace
