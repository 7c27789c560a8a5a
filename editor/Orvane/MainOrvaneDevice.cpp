// The editor's render device: framework hosting.
#include "Orvane/MainOrvaneDevice.h"

#include "Orvane/DummyTbxApp.h"
#include "tbx/core/assert.h"

namespace {
CMainOrvaneDevice* sSingleton = nullptr;
}

// The editor never enters through tbx::Main, so it has no app to offer there.
tbx::App* tbx::CreateApp(int, char**) { return nullptr; }

CMainOrvaneDevice::CMainOrvaneDevice(int argc, char** argv) : mGlobals(nullptr), mTbxApp(nullptr) {
  TBX_ASSERT_MSG(sSingleton == nullptr, "0 == Singleton");
  sSingleton = this;
  mGlobals = new tbx::Globals();
  tbx::SetGlobals(mGlobals);
  mGlobals->SetArguments(argc, argv);
  mTbxApp = new CDummyTbxApp();
}

CMainOrvaneDevice::~CMainOrvaneDevice() {
  // The scene and the driver go before the framework they may still log to.
  m_pSceneManager = nullptr;
  m_pVideoDriver = nullptr;
  delete mGlobals;
  tbx::SetGlobals(nullptr);
  TBX_ASSERT_MSG(sSingleton == this, "this == Singleton");
  if (sSingleton == this) sSingleton = nullptr;
}

CMainOrvaneDevice* CMainOrvaneDevice::GetSingleton() { return sSingleton; }

bool CMainOrvaneDevice::InitCanvas(int width, int height) {
  tbx::CreationSettings cs;
  cs.allowSwapControl = true;
  cs.colorBits = 24;
  cs.width = width;
  cs.height = height;
  // Rendering without OpenGL (graphics API 0) is an editor command-line
  // option that arrives with the editor application object.
  cs.graphicsApi = 0x70;
  cs.initialOrientation = 1;
  mTbxApp->SetCreationSettings(cs);
  const bool started = mTbxApp->Startup();
  // The canvas's window, drawable and GL context are written into the app's
  // native window record here once the GL canvas exists.
  return started;
}

void CMainOrvaneDevice::Tick() {
  // The engine device's frame step runs first once the engine device exists.
  mTbxApp->Update();
}
