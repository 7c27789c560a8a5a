// The editor's render device: it hosts the framework (its globals and a small
// application object) and runs one framework frame per editor tick.
#pragma once

#include "orvane/scene/CSceneManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/app/globals.h"

class CDummyTbxApp;

class CMainOrvaneDevice {
 public:
  // Builds the framework globals (keeping argc and argv) and the app object.
  CMainOrvaneDevice(int argc, char** argv);
  // Destroys the framework globals. The app object is left alive on purpose:
  // engine code may still ask tbx::GetApp for it until the process ends.
  ~CMainOrvaneDevice();
  CMainOrvaneDevice(const CMainOrvaneDevice&) = delete;
  CMainOrvaneDevice& operator=(const CMainOrvaneDevice&) = delete;

  static CMainOrvaneDevice* GetSingleton();

  // Hands the app its creation settings for a canvas of that client size (no
  // window of its own, OpenGL, orientation 1) and starts it.
  bool InitCanvas(int width, int height);
  // One editor frame: the engine device's frame step, then one framework frame.
  void Tick();

  CDummyTbxApp* GetTbxApp() const { return mTbxApp; }
  tbx::Globals* GetGlobals() const { return mGlobals; }

  // The video driver and the scene manager the editor draws with; both null
  // until they are set (the engine device is not created here yet, so tests
  // install a null driver and a scene manager of their own).
  orvane::video::IVideoDriver* GetVideoDriver() const { return m_pVideoDriver.get(); }
  void SetVideoDriver(const orvane::video::IVideoDriverPtr& driver) { m_pVideoDriver = driver; }
  const orvane::scene::CSceneManagerPtr& GetSceneManager() const { return m_pSceneManager; }
  void SetSceneManager(const orvane::scene::CSceneManagerPtr& sceneManager) {
    m_pSceneManager = sceneManager;
  }

 private:
  tbx::Globals* mGlobals;
  CDummyTbxApp* mTbxApp;
  orvane::video::IVideoDriverPtr m_pVideoDriver;
  orvane::scene::CSceneManagerPtr m_pSceneManager;
};
