// The editor's render device: framework hosting, the shared OpenGL context,
// the engine device with its mounts, and the per-frame steps of the canvases.
#include "Orvane/MainOrvaneDevice.h"

#include <wx/glcanvas.h>
#include <wx/log.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DynamicOcclusionBuilder/DynamicOcclusionBuilder.h"
#include "LevelManager/LevelManager.h"
#include "MainWindow/EditorProperties.h"
#include "NavMeshManager/NavMeshManager.h"
#include "Orvane/CustomOrvaneFactory.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/DummyTbxApp.h"
#include "Orvane/EditorFileSystem.h"
#include "Orvane/CustomColladaFactory.h"
#include "commonExtend/CMaterialParams.h"
#include "commonExtend/CRTMgr.h"
#include "commonExtend/CTexturePolicySelector.h"
#include "commonExtend/CXMLCompositorSet.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/core/processBuffer.h"
#include "orvane/os.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/core/assert.h"
#include "tbx/io/paths.h"

namespace {

CMainOrvaneDevice* sMainOrvaneDevice = nullptr;

// The framework apps the devices made. The editor never destroys its app
// (the framework's thread manager ends with an app and does not start
// again); a process that makes more than one device, as the tests do, keeps
// every app listed here: held for the process's life, not lost.
std::vector<CDummyTbxApp*>& KeptApps() {
  static auto* apps = new std::vector<CDummyTbxApp*>();
  return *apps;
}

// The driver codes of the framework's creation settings.
constexpr int32_t kOpenGLDriver = 112;
constexpr int32_t kNullDriver = 0;

// The attempts, in order, when a pixel format cannot be had: without the
// stencil buffer, then with a deeper and a plain depth buffer.
struct SPixelFormatAttempt {
  int depth;
  int stencil;
};
constexpr SPixelFormatAttempt kAttempts[] = {{16, 8}, {16, 0}, {24, 0}, {16, 0}};

void LogError(const char* text) { orvane::os::log(text, orvane::ELL_ERROR); }

}  // namespace

// The editor never enters through tbx::Main, so it has no app to offer there.
tbx::App* tbx::CreateApp(int, char**) { return nullptr; }

CMainOrvaneDevice::CMainOrvaneDevice(int argc, char** argv) {
  TBX_ASSERT_MSG(sMainOrvaneDevice == nullptr, "0 == Singleton");
  sMainOrvaneDevice = this;
  // The engine device is made through the editor's factory; naming it here
  // also keeps it in a program linked from the editor's static library.
  TBX_ASSERT(orvane::CLanFactory::getInstance() == &GetCustomOrvaneFactory());
  mGlobals = new tbx::Globals();
  tbx::SetGlobals(mGlobals);
  mGlobals->SetArguments(argc, argv);
  mTbxApp = new CDummyTbxApp();
  KeptApps().push_back(mTbxApp);
}

CMainOrvaneDevice::~CMainOrvaneDevice() {
  // The engine's GL objects are released with the context current on the
  // device's own surface, which no canvas takes away when it goes.
  if (m_context) m_context->MakeCurrentOffscreen();
  // The level displays hold buffers of this driver: they go first.
  ReleaseLevelDisplays();
  // The extensions go before the engine they were made over; nothing of them
  // exists when CreateDevice never got that far.
  m_renderTargets.reset();
  m_compositors.reset();
  m_colladaFactory.reset();
  m_materialParams.reset();
  m_effectsSceneManager = nullptr;
  m_pSceneManager = nullptr;
  m_pVideoDriver = nullptr;
  if (m_device) {
    if (orvane::collada::CResFileManager* files = orvane::collada::CResFileManager::getInst()) files->unloadAll();
    if (orvane::video::IVideoDriver* driver = m_device->getVideoDriver()) driver->removeUnused();
    m_device = nullptr;
  }
  if (m_logger) {
    if (orvane::os::getLogger() == m_logger.get()) orvane::os::setLogger(nullptr);
    m_logger = nullptr;
  }
  m_context.reset();
  delete mGlobals;
  tbx::SetGlobals(nullptr);
  TBX_ASSERT_MSG(sMainOrvaneDevice == this, "Singleton");
  if (sMainOrvaneDevice == this) sMainOrvaneDevice = nullptr;
}

CMainOrvaneDevice* CMainOrvaneDevice::GetSingleton() { return sMainOrvaneDevice; }

void CMainOrvaneDevice::ReleaseLevelDisplays() {
  if (sMainOrvaneDevice != this) return;
  CNavMeshManager::GetInstance()->UnloadAllTiles();
  CDynamicOcclusionBuilder::GetInstance()->ClearDisplay();
  if (CLevelManager* level = CLevelManager::GetSingleton()) level->ReleaseDrawResources();
}

bool CMainOrvaneDevice::ReleaseGraphics() {
  if (!m_device || !m_context || !m_context->MakeCurrentOffscreen()) return false;
  ReleaseLevelDisplays();
  if (orvane::collada::CResFileManager* files = orvane::collada::CResFileManager::getInst()) files->unloadAll();
  if (orvane::video::IVideoDriver* driver = m_device->getVideoDriver()) {
    driver->removeUnused();
    if (orvane::video::CTextureManager* textures = driver->getTextureManager()) textures->releaseAllVideoData();
  }
  tbx::NativeWindowInfo& window = mTbxApp->GetNativeWindow();
  if (window.deviceContext0 == &m_windowSurface) {
    window.window0 = nullptr;
    window.deviceContext0 = nullptr;
  }
  m_windowSurface = platform::gl::Surface();
  m_graphicsReleased = true;
  return true;
}

void CMainOrvaneDevice::SetVideoDriver(const orvane::video::IVideoDriverPtr& driver) {
  if (driver != m_pVideoDriver) ReleaseLevelDisplays();
  m_pVideoDriver = driver;
}

orvane::video::IVideoDriver* CMainOrvaneDevice::GetVideoDriver() const {
  if (m_device && m_device->getVideoDriver()) return m_device->getVideoDriver();
  return m_pVideoDriver.get();
}

orvane::scene::CSceneManager* CMainOrvaneDevice::GetSceneManager() const {
  if (m_device && m_device->getSceneManager()) return m_device->getSceneManager();
  return m_pSceneManager.get();
}

orvane::io::IFileSystem* CMainOrvaneDevice::GetFileSystem() const {
  if (m_device && m_device->getFileSystem()) return m_device->getFileSystem();
  return m_pFileSystem.get();
}

orvane::gui::IGUIEnvironment* CMainOrvaneDevice::GetGUIEnvironment() const {
  if (m_pGUIEnvironment) return m_pGUIEnvironment;
  return m_device ? m_device->getGUIEnvironment() : nullptr;
}

int CMainOrvaneDevice::CreateDevice(wxGLCanvas* canvas) {
  if (canvas == nullptr) return CreateDevice(static_cast<platform::gl::CanvasSurface*>(nullptr));
  const std::unique_ptr<platform::gl::CanvasSurface> surface = platform::gl::CreateCanvasSurface(canvas);
  return CreateDevice(surface.get());
}

bool CMainOrvaneDevice::TryPixelFormat(platform::gl::CanvasSurface& surface,
                                       const platform::gl::PixelFormat& format) {
  if (!surface.HasDrawable()) {
    LogError("Cannot create a GL device context.");
    return false;
  }
  if (!surface.ChoosePixelFormat(format)) {
    LogError("Cannot find a suitable pixelformat.");
    return false;
  }
  if (!surface.SetPixelFormat(format)) {
    LogError("Cannot set the pixel format.");
    return false;
  }
  std::unique_ptr<platform::gl::CanvasContext> context = surface.CreateContext();
  if (!context) {
    LogError("Cannot create a GL rendering context.");
    return false;
  }
  if (!surface.MakeCurrent(*context)) {
    // The context of a failed attempt goes with it.
    LogError("Cannot activate GL rendering context");
    return false;
  }
  m_context = std::move(context);
  return true;
}

int CMainOrvaneDevice::CreateDevice(platform::gl::CanvasSurface* surface) {
  m_timeScale = 1.0f;
  if (m_created) return 0;

  // Without a canvas (every export run, with or without a display) or as an
  // export server the engine runs on its null driver.
  const bool nullDriver = m_serverMode || surface == nullptr;
  tbx::CreationSettings settings;
  settings.colorBits = 24;
  settings.allowSwapControl = true;
  settings.graphicsApi = nullDriver ? kNullDriver : kOpenGLDriver;
  settings.initialOrientation = 1;
  const CEditorProperties* properties = CEditorProperties::GetSingleton();
  settings.debuggerOnNetwork = properties && properties->IsOpenNetworkTools();
  if (surface) surface->GetSize(settings.width, settings.height);

  if (surface) {
    m_context.reset();
    bool done = false;
    for (size_t attempt = 0; attempt < std::size(kAttempts) && !done; ++attempt) {
      if (attempt == 1)
        orvane::os::log("Cannot create a GL device with stencil buffer, disabling stencil shadows.",
                        orvane::ELL_WARNING);
      const platform::gl::PixelFormat format =
          platform::gl::MakePixelFormat(24, kAttempts[attempt].depth, kAttempts[attempt].stencil, m_serverMode);
      done = TryPixelFormat(*surface, format);
      if (done) m_pixelFormat = format;
    }
    if (!done) {
      LogError("Cannot create a GL device context.");
      return 1;
    }
    // The framework makes its main context current on its window record
    // when it starts: the record names the canvas first.
    m_windowSurface = surface->GetSurface();
    tbx::NativeWindowInfo& window = mTbxApp->GetNativeWindow();
    window.window0 = reinterpret_cast<void*>(static_cast<uintptr_t>(m_windowSurface.drawable));
    window.deviceContext0 = &m_windowSurface;
    window.mainContext = m_context->GetNative();
  }

  mTbxApp->SetCreationSettings(settings);
  // A retry after a failed mount finds the framework started already.
  if (!m_appStarted) m_appStarted = mTbxApp->Startup();

  // A retry replaces the engine device of the failed call.
  m_device = nullptr;
  if (!m_logger && !orvane::os::getLogger()) {
    m_logger = new CEngineLogger;
    orvane::os::setLogger(m_logger.get());
  }
  m_device = orvane::createDevice(mTbxApp);
  if (!m_device) return 1;

  // The device's own scene gets a culler of its own, apart from the one the
  // factory gave it.
  if (orvane::scene::CSceneManager* scene = m_device->getSceneManager())
    scene->setCuller(0, orvane::scene::ICullerPtr(new CEditorCuller));
  orvane::core::initProcessBufferHeap(0x40000);

  const int mounted = MountData();
  if (mounted != 0) return mounted;
  LoadBuiltinEffects();

  SetTextureOptions();
  InitEngineExtensions();
  m_created = true;
  return 0;
}

int CMainOrvaneDevice::MountData() {
  CEditorFileSystem* fileSystem = dynamic_cast<CEditorFileSystem*>(m_device->getFileSystem());
  if (fileSystem == nullptr) return 2;
  if (!m_enginePath.empty()) {
    for (const char* folder : {"\\..\\orvaneConfig\\EffectLibrary", "\\..\\orvaneConfig\\shaders",
                               "\\media\\EffectLibrary", "\\media\\shaders"}) {
      std::string path = m_enginePath + folder;
      tbx::NormalizeSeparators(path);
      fileSystem->AddCustomFolder(path.c_str(), false);
    }
  } else if (!fileSystem->addZipFileArchive("Shaders.zip", true, true)) {
    return 2;
  }

  std::error_code error;
  const std::string current = std::filesystem::current_path(error).string();
  fileSystem->changeWorkingDirectoryTo(current.c_str());

  // A folder that is not there cannot be mounted, although the engine's
  // folder archives accept one.
  const std::string editorData = current + "/editor_data/";
  if (!std::filesystem::is_directory(editorData, error) ||
      !fileSystem->addFolderFileArchive(editorData.c_str(), true, true))
    return 3;
  tbx::DirectoryEnumerator listing;
  for (bool more = listing.FindFirst(editorData.c_str(), tbx::ListDirectories); more; more = listing.FindNext()) {
    const std::string folder = editorData + listing.GetName() + "/";
    if (!fileSystem->addFolderFileArchive(folder.c_str(), true, true)) return 3;
  }
  return 0;
}

// The engine reads its built-in effects from "./DefaultEffects.bdae" on the
// first request of any of them. Opening a solution or a level moves the
// working folder to theirs, so they are read now, from the folder the editor
// started in, where they are kept: a run that draws nothing before its first
// level (an export) gets them as a run whose views drew first.
void CMainOrvaneDevice::LoadBuiltinEffects() {
  orvane::video::IVideoDriver* driver = m_device->getVideoDriver();
  if (driver == nullptr || driver->getMaterialRendererManager() == nullptr) return;
  driver->getMaterialRendererManager()->getBuiltinMaterialRenderer(driver, orvane::video::EBMR_UNLIT_NON_TEXTURED, 0);
}

void CMainOrvaneDevice::SetTextureOptions() {
  orvane::video::IVideoDriver* driver = m_device->getVideoDriver();
  if (driver == nullptr) return;
  driver->setOption(orvane::video::EVDO_BATCHING, false);
  orvane::video::CTextureManager* textures = driver->getTextureManager();
  if (textures) textures->setOptions(textures->getOptions() & ~1u);
  // Asked before opening: an absent policy file is no error.
  orvane::io::IFileSystem* fileSystem = m_device->getFileSystem();
  if (textures && fileSystem->existFile("TexturePolicy.xml")) {
    if (const orvane::io::IReadFilePtr policies = fileSystem->createAndOpenFile("TexturePolicy.xml"))
      textures->setPolicySelector(new comext::CTexturePolicySelector(policies, textures));
  }
  // Texture names resolve through the engine file system.
  if (textures) textures->setOptions(textures->getOptions() | 8u);
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  driver->setOption(orvane::video::EVDO_TEXTURE_MIPMAPS, !(settings && settings->IsDisableMipmaps()));
}

void CMainOrvaneDevice::InitEngineExtensions() {
  // A retry after a failed mount comes here once more only if an earlier
  // call never got this far; the single instances are made once.
  if (!m_colladaFactory) m_colladaFactory = std::make_unique<CCustomColladaFactory>(m_device->getFileSystem());
  if (!m_materialParams) m_materialParams = std::make_unique<comext::CMaterialParams>();
  if (!m_renderTargets) m_renderTargets = std::make_unique<comext::CRTMgr>(m_device->getVideoDriver());
  if (!m_compositors) m_compositors = std::make_unique<comext::CXMLCompositorSet>();
  m_colladaFactory->setMaterialListener(m_materialParams.get());
}

platform::gl::PixelFormat CMainOrvaneDevice::GetCanvasPixelFormat() {
  return platform::gl::MakePixelFormat(24, kAttempts[0].depth, kAttempts[0].stencil, false);
}

void CMainOrvaneDevice::SetPixelFormat(wxGLCanvas* canvas) {
  if (canvas == nullptr) return;
  const std::unique_ptr<platform::gl::CanvasSurface> surface = platform::gl::CreateCanvasSurface(canvas);
  SetPixelFormat(*surface);
}

void CMainOrvaneDevice::LetGoOfCanvas(wxGLCanvas* canvas) {
  if (canvas == nullptr || !m_context) return;
  const std::unique_ptr<platform::gl::CanvasSurface> surface = platform::gl::CreateCanvasSurface(canvas);
  if (surface->IsCurrentDrawable()) m_context->MakeCurrentOffscreen();
}

void CMainOrvaneDevice::SetPixelFormat(platform::gl::CanvasSurface& surface) {
  if (!surface.ChoosePixelFormat(m_pixelFormat)) {
    LogError("Cannot find a suitable pixelformat.");
    return;
  }
  if (!surface.SetPixelFormat(m_pixelFormat)) LogError("Cannot set the pixel format.");
}

int CMainOrvaneDevice::Run() {
  // Before the engine device exists only the framework steps.
  if (m_device) m_device->run();
  // What the worker logged since the last step.
  if (m_logger) m_logger->Flush();
  mTbxApp->Update();
  return 0;
}

void CMainOrvaneDevice::Animate(int64_t milliseconds) {
  if (orvane::scene::CSceneManager* scene = m_device ? m_device->getSceneManager() : nullptr)
    scene->update(static_cast<float>(milliseconds), false);
}

void CMainOrvaneDevice::AnimateEffects(int64_t milliseconds) {
  if (!m_effectsSceneManager) return;
  const double scaled = static_cast<double>(m_timeScale) * static_cast<double>(milliseconds);
  float delta = static_cast<float>(scaled);
  if (m_effectsPaused) {
    if (m_singleStep)
      m_singleStep = false;
    else
      delta = 0.0f;
  }
  m_effectsSceneManager->update(delta, false);
}

void CMainOrvaneDevice::Draw(wxGLCanvas* canvas, orvane::scene::CSceneManager* sceneManager, DrawHook preDraw,
                             DrawHook postDraw, orvane::video::SColor clearColour) {
  if (canvas == nullptr) return;
  const std::unique_ptr<platform::gl::CanvasSurface> surface = platform::gl::CreateCanvasSurface(canvas);
  Draw(*surface, canvas, sceneManager, preDraw, postDraw, clearColour);
}

void CMainOrvaneDevice::Draw(platform::gl::CanvasSurface& surface, wxGLCanvas* canvas,
                             orvane::scene::CSceneManager* sceneManager, DrawHook preDraw, DrawHook postDraw,
                             orvane::video::SColor clearColour) {
  if (m_graphicsReleased) {
    if (!m_releasedDrawLogged)
      orvane::os::log("The graphics were released for the exit; nothing more is drawn.", orvane::ELL_WARNING);
    m_releasedDrawLogged = true;
    return;
  }
  if (!m_context || !surface.MakeCurrent(*m_context)) {
    wxLogDebug("%s(%d): '%s' failed with error 0x%08lx (%s).", __FILE__, __LINE__, "wglMakeCurrent", 0ul,
               "no context can be made current on the canvas");
    return;
  }
  orvane::video::IVideoDriver* driver = m_device ? m_device->getVideoDriver() : nullptr;
  if (driver == nullptr) return;
  orvane::scene::CSceneManager* scene = sceneManager ? sceneManager : m_device->getSceneManager();
  // The engine's driver draws only inside a scene of its window.
  driver->beginScene(0);
  driver->setClearDepth(1.0f);
  driver->setClearColor(clearColour);
  driver->clearBuffers(0xFFFFFFFFu);
  if (preDraw) preDraw(canvas);
  if (scene) scene->drawAll();
  if (postDraw) postDraw(canvas);
  driver->endScene();
}
