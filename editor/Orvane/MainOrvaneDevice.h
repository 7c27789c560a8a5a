// The editor's render device: it hosts the framework (its globals and a small
// application object), creates the one OpenGL context every canvas shares
// together with the engine device on the first canvas, and draws, animates
// and steps the engine for the canvases.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Orvane/EngineLogger.h"
#include "orvane/IDevice.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/IVideoDriver.h"
#include "platform/glCanvas.h"
#include "tbx/app/globals.h"

class CCustomColladaFactory;
class CDummyTbxApp;
class wxGLCanvas;

namespace comext {
class CMaterialParams;
class CRTMgr;
class CXMLCompositorSet;
}

class CMainOrvaneDevice {
 public:
  // What a canvas runs just before or after the scene is drawn on it.
  using DrawHook = void (*)(wxGLCanvas* canvas);

  // Builds the framework globals (keeping argc and argv) and the app object.
  CMainOrvaneDevice(int argc, char** argv);
  // Releases what CreateDevice made, then the framework globals. The app
  // object is left alive on purpose: engine code may still ask tbx::GetApp
  // for it until the process ends.
  ~CMainOrvaneDevice();
  CMainOrvaneDevice(const CMainOrvaneDevice&) = delete;
  CMainOrvaneDevice& operator=(const CMainOrvaneDevice&) = delete;

  static CMainOrvaneDevice* GetSingleton();

  // Set by start-up before the first canvas: the engine path of the registry
  // (empty: the shaders come from "Shaders.zip") and the export-server switch
  // (the engine then runs on its null driver).
  void SetEnginePath(const std::string& path) { m_enginePath = path; }
  const std::string& GetEnginePath() const { return m_enginePath; }
  void SetServerMode(bool server) { m_serverMode = server; }

  // On the first canvas: the shared context, the engine device, the mounts
  // and the texture options. 0 on success and once the device exists; 1 when
  // no context or engine device can be made; 2 when the engine path is empty
  // and "Shaders.zip" cannot be mounted; 3 when "editor_data" or one of its
  // sub-folders cannot be mounted. A null canvas makes the engine device on
  // the null driver with no context (export runs without a display).
  int CreateDevice(wxGLCanvas* canvas);
  int CreateDevice(platform::gl::CanvasSurface* surface);
  // The format canvases are made with: the first one CreateDevice tries.
  static platform::gl::PixelFormat GetCanvasPixelFormat();
  // Gives another canvas the pixel format of the shared context.
  void SetPixelFormat(wxGLCanvas* canvas);
  // A canvas about to be destroyed: the shared context, when current on its
  // window, moves to its own surface, so no later GL call reaches for the
  // destroyed window.
  void LetGoOfCanvas(wxGLCanvas* canvas);
  void SetPixelFormat(platform::gl::CanvasSurface& surface);
  bool IsCreated() const { return m_created; }
  // For the exit only, before the canvases go: with the shared context
  // current on the device's own off-screen surface, drops the level displays,
  // the engine's loaded resources and the video data of every texture; then
  // takes the first canvas out of the framework's window record, so the
  // framework makes the context current on no window that is gone. The
  // context stays current on that surface, which outlives every canvas: what
  // is freed later (the level's meshes) still has a live drawable. Nothing
  // undoes this: textures are not committed again and the window record
  // stays cleared, so Draw does nothing afterwards (and logs that once).
  // False when there was nothing to release (no engine device or no
  // context) or no surface could be made.
  bool ReleaseGraphics();

  // One step of the engine device (once it exists), then of the framework.
  int Run();
  // Animates the engine device's scene by the elapsed milliseconds.
  void Animate(int64_t milliseconds);

  // The effects editor's clock over its own scene manager.
  void AnimateEffects(int64_t milliseconds);
  void SetEffectsSceneManager(const orvane::scene::CSceneManagerPtr& sceneManager) {
    m_effectsSceneManager = sceneManager;
  }
  const orvane::scene::CSceneManagerPtr& GetEffectsSceneManager() const { return m_effectsSceneManager; }
  void SetTimeScale(float scale) { m_timeScale = scale; }
  float GetTimeScale() const { return m_timeScale; }
  void PauseEffects() { m_effectsPaused = true; }
  void ResumeEffects() { m_effectsPaused = false; }
  bool IsEffectsPaused() const { return m_effectsPaused; }
  // While paused, the next AnimateEffects advances by one scaled step.
  void StepEffects() { m_singleStep = true; }

  // Makes the shared context current on the canvas, clears it with the
  // colour, and draws the scene manager (the engine device's when null)
  // between the hooks. The canvas presents the frame itself. After
  // ReleaseGraphics it does nothing.
  void Draw(wxGLCanvas* canvas, orvane::scene::CSceneManager* sceneManager, DrawHook preDraw, DrawHook postDraw,
            orvane::video::SColor clearColour);
  void Draw(platform::gl::CanvasSurface& surface, wxGLCanvas* canvas, orvane::scene::CSceneManager* sceneManager,
            DrawHook preDraw, DrawHook postDraw, orvane::video::SColor clearColour);

  // The engine device, null before CreateDevice made one.
  const orvane::IDevicePtr& GetDevice() const { return m_device; }
  CDummyTbxApp* GetTbxApp() const { return mTbxApp; }
  tbx::Globals* GetGlobals() const { return mGlobals; }
  // The pixel format the shared context was made with (empty before).
  const platform::gl::PixelFormat& GetPixelFormat() const { return m_pixelFormat; }

  // The engine device's video driver and scene manager. Before the engine
  // device exists (tools and tests without a window) ones set here stand in.
  orvane::video::IVideoDriver* GetVideoDriver() const;
  // A driver set in place of the device's; the level displays made on the
  // earlier one are dropped first.
  void SetVideoDriver(const orvane::video::IVideoDriverPtr& driver);
  orvane::scene::CSceneManager* GetSceneManager() const;
  void SetSceneManager(const orvane::scene::CSceneManagerPtr& sceneManager) { m_pSceneManager = sceneManager; }
  // The engine device's file system; before the device exists one set here
  // stands in.
  orvane::io::IFileSystem* GetFileSystem() const;
  void SetFileSystem(const orvane::io::IFileSystemPtr& fileSystem) { m_pFileSystem = fileSystem; }
  // The GUI environment whose skin font labels the level view's markers: the
  // engine device's, null before the device exists.
  orvane::gui::IGUIEnvironment* GetGUIEnvironment() const;
  // Tests put an environment with a recording font in place of the device's
  // (not owned); null gives the device's back.
  void SetGUIEnvironment(orvane::gui::IGUIEnvironment* environment) { m_pGUIEnvironment = environment; }

 private:
  // One pass of the five context steps with one pixel format.
  bool TryPixelFormat(platform::gl::CanvasSurface& surface, const platform::gl::PixelFormat& format);
  int MountData();
  // Drops the level displays (navigation tiles, occluder boxes) and the
  // level view's drawing resources, which hold buffers and materials of the
  // current driver.
  void ReleaseLevelDisplays();
  void LoadBuiltinEffects();
  void SetTextureOptions();
  void InitEngineExtensions();

  bool m_created = false;
  bool m_graphicsReleased = false;
  bool m_releasedDrawLogged = false;
  // Installed before the device so that the device takes it; it stays
  // installed while the device exists.
  boost::intrusive_ptr<CEngineLogger> m_logger;
  orvane::IDevicePtr m_device;
  CDummyTbxApp* mTbxApp = nullptr;
  std::unique_ptr<platform::gl::CanvasContext> m_context;
  platform::gl::PixelFormat m_pixelFormat;
  orvane::scene::CSceneManagerPtr m_effectsSceneManager;
  float m_timeScale = 1.0f;
  bool m_effectsPaused = false;
  bool m_singleStep = false;

  tbx::Globals* mGlobals = nullptr;
  bool m_appStarted = false;
  // The first canvas's window as the framework's window record points at it.
  platform::gl::Surface m_windowSurface;
  std::string m_enginePath;
  bool m_serverMode = false;
  std::unique_ptr<CCustomColladaFactory> m_colladaFactory;
  std::unique_ptr<comext::CMaterialParams> m_materialParams;
  std::unique_ptr<comext::CRTMgr> m_renderTargets;
  std::unique_ptr<comext::CXMLCompositorSet> m_compositors;
  orvane::video::IVideoDriverPtr m_pVideoDriver;
  orvane::scene::CSceneManagerPtr m_pSceneManager;
  orvane::io::IFileSystemPtr m_pFileSystem;
  orvane::gui::IGUIEnvironment* m_pGUIEnvironment = nullptr;
};
