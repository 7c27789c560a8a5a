// The application's desktop platform layer on Linux: the SDL 1.2 window and GL
// context of a stand-alone program, the platform event pump, and GL contexts
// made current through our GLX layer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <SDL.h>
#include <SDL_syswm.h>

#include "tbx/app/sessionStats.h"
#include "tbx/app/app.h"
#include "tbx/core/alloc.h"
#include "tbx/core/infos.h"
#include "tbx/debug/logger.h"
#include "tbx/debugger/common.h"
#include "tbx/debugger/debugger.h"
#include "tbx/input/inputManager.h"
#include "tbx/remote/controller.h"

namespace tbx {

namespace {

constexpr int32_t kOpenGLApiBits = 0x70;
constexpr unsigned kGLVendor = 0x1F00;
constexpr unsigned kGLRenderer = 0x1F01;
constexpr unsigned kGLVersion = 0x1F02;

constexpr int kKeyF1 = 40;
constexpr int kKeyLeftControl = 93;
constexpr int kKeyLeftShift = 99;

// Whether keyboard 0 saw F1 since the frame began without left Shift down;
// `console` tells whether left Ctrl is down.
bool WasDebuggerHotKeyPressed(InputManager* input, bool& console) {
  console = false;
  Keyboard* keys = input ? input->GetKeyboard(0) : nullptr;
  if (keys == nullptr || !keys->WasKeyPressed(kKeyF1) || keys->IsKeyDown(kKeyLeftShift)) return false;
  console = keys->IsKeyDown(kKeyLeftControl);
  return true;
}

// The environment's TBX_REMOTE_DEBUGGER=off keeps the remote debugger closed
// whatever the program asks: test programs set it, so that no test listens
// on the debugger's ports unless it opens them itself.
bool IsRemoteDebuggerSwitchedOff() {
  const char* value = std::getenv("TBX_REMOTE_DEBUGGER");
  return value != nullptr && std::strcmp(value, "off") == 0;
}

// Extra GL contexts share objects with the main context; each draws into an
// off-screen drawable of its own, kept here beside it.
struct ExtraContext {
  platform::gl::Context context = nullptr;
  platform::gl::Surface surface;
};
ExtraContext sExtraContexts[TBX_MAX_EXTRA_CONTEXT];

bool CreateSharedContext(int index, NativeWindowInfo& window) {
  if (index < 0 || index >= TBX_MAX_EXTRA_CONTEXT) return false;
  ExtraContext& extra = sExtraContexts[index];
  extra.context = platform::gl::CreateSharedContext(window.deviceContext0, window.mainContext, extra.surface);
  window.extraContexts[index] = extra.context;
  if (extra.context == nullptr) Log("app", 2, "cannot create shared GL context %d\n", index);
  return extra.context != nullptr;
}

void DestroySharedContexts(NativeWindowInfo& window) {
  for (int i = 0; i < TBX_MAX_EXTRA_CONTEXT; ++i) {
    ExtraContext& extra = sExtraContexts[i];
    if (extra.context == nullptr) continue;
    platform::gl::DestroySharedContext(extra.surface, extra.context);
    extra.context = nullptr;
    window.extraContexts[i] = nullptr;
  }
}

// One of the GL driver's identification strings, on whatever context is
// current; null without one. The strings are read through SDL's GL loader,
// which exists only while SDL video runs (only a window made here has a
// context at this point: start-up has just made the host's record current).
const char* GetGLString(unsigned name) {
  if (platform::gl::GetCurrentContext() == nullptr) return nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
  using GetStringFn = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
  return getString ? reinterpret_cast<const char*>(getString(name)) : nullptr;
}

void PostDisplayEvent(EventManager* events, uint8_t kind, int32_t width, int32_t height, bool send) {
  if (events == nullptr) return;
  DisplayEvent event(kind);
  event.mSizes[0].width = static_cast<uint16_t>(width);
  event.mSizes[0].height = static_cast<uint16_t>(height);
  if (send)
    events->SendEvent(event);
  else
    events->PostEvent(event);
}

}  // namespace

// The desktop layer: the emulated device's name, presentation and the remote
// controller connection.
class AppImplLinux : public AppImpl {
 public:
  AppImplLinux(App* app, int platformFlags) : AppImpl(app, platformFlags) {}

  const char* GetDeviceName() const override { return FindDeviceModel(GetLaunchOptions().deviceName).name; }

  void SwapBuffers(int which) override {
    if (!mApp->GetCreationSettings().swapOnPresent) return;
    if (which == 0)
      SDL_GL_SwapBuffers();
    else if (which == 1)
      platform::gl::SwapBuffers(mApp->GetNativeWindow().deviceContext1);
  }

  void ConnectRemote(const char* host, uint16_t port) override {
    mApp->SetRemoteController(nullptr);
    const SocketAddress address = MakeSocketAddress(host && host[0] ? host : "127.0.0.1", port);
    mApp->SetRemoteController(new remote::Controller(address.address, address.port));
  }
};

AppImpl* CreateAppImpl(App* app, int platformFlags) {
  void* memory = Alloc(sizeof(AppImplLinux));
  return memory ? new (memory) AppImplLinux(app, platformFlags) : nullptr;
}

void DestroyAppImpl(AppImpl* impl) {
  if (impl == nullptr) return;
  impl->~AppImpl();
  Free(impl);
}

bool SetGLAttributes(const CreationSettings& cs) {
  const int channelBits = cs.colorBits == 16 ? 4 : 8;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channelBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channelBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channelBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, channelBits);
  if (!cs.allowSwapControl) SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, cs.depthBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, cs.stencil ? 1 : 0);
  if (cs.multisample != 0) {
    int samples = 16;
    if (cs.multisample == 1)
      samples = 2;
    else if (cs.multisample == 2 || cs.multisample == 3)
      samples = 4;
    else if (cs.multisample == 4)
      samples = 8;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
  }
  return true;
}

bool AppImpl::Init(CreationSettings& cs) {
  bool answer = true;
  NativeWindowInfo& window = mApp->GetNativeWindow();
  window.window0 = nullptr;
  window.window1 = nullptr;

  if (cs.createWindow) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) < 0) {
      Log("app", 3, "cannot start SDL video: %s\n", SDL_GetError());
      return false;
    }
    const WindowPlacement placement = ResolveWindowPlacement(cs, GetLaunchOptions());
    const bool openGL = (cs.graphicsApi & kOpenGLApiBits) != 0;

    Uint32 flags = SDL_HWSURFACE | SDL_RESIZABLE;
    if (cs.fullscreen) flags |= SDL_FULLSCREEN;
    if (cs.noFrame) flags |= SDL_NOFRAME;
    if (openGL) flags |= SDL_OPENGL;
    SDL_WM_SetCaption(cs.appName, nullptr);
    if (openGL) answer = SetGLAttributes(cs);
    if (cs.extraWindowFlag) flags |= 0x40;

    PostDisplayEvent(mApp->GetEventManager(), 0, placement.width, placement.height, true);

    if (placement.hasPosition) {
      // putenv keeps the text itself, so it must outlive the call.
      static char position[64];
      std::snprintf(position, sizeof(position), "SDL_VIDEO_WINDOW_POS=%d,%d", placement.x, placement.y);
      SDL_putenv(position);
    }

    mSurface = SDL_SetVideoMode(placement.width, placement.height, 0, flags);
    // SDL makes its context current by itself.
    platform::gl::NoteContextChange();
    if (mSurface == nullptr) {
      Log("app", 3, "cannot create the %dx%d window: %s\n", placement.width, placement.height,
          SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    PostDisplayEvent(mApp->GetEventManager(), 1, mSurface->w, mSurface->h, false);

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11) {
      mWindowSurface.display = info.info.x11.display;
      mWindowSurface.drawable = info.info.x11.window;
      window.window0 = reinterpret_cast<void*>(static_cast<uintptr_t>(info.info.x11.window));
      window.deviceContext0 = &mWindowSurface;
    }
    window.mainContext = platform::gl::GetCurrentContext();

    for (int i = 0; i < cs.extraContexts;) {
      if (CreateSharedContext(i, window))
        ++i;
      else
        --cs.extraContexts;
    }
  }

  if (Infos* infos = GetInfos()) {
    infos->SetString("gfx.gl.vendor", GetGLString(kGLVendor), 0);
    infos->SetString("gfx.gl.version", GetGLString(kGLVersion), 0);
    infos->SetString("gfx.gl.renderer", GetGLString(kGLRenderer), 0);
  }
  if (cs.supportedOrientations != 0) mApp->SetOrientation(mApp->GetCreationSettings().initialOrientation);
  if (cs.enableDebugger && !IsRemoteDebuggerSwitchedOff()) {
    debugger::Debugger* remote = debugger::Debugger::GetInstance();
    debugger::NetworkSettings network = remote->GetSettings();
    if (cs.debuggerPort != -1) network.port = cs.debuggerPort;
    network.everyAddress = cs.debuggerOnNetwork;
    // One started earlier in the process (by an earlier application) keeps
    // its sockets and settings: Init refuses a second start and says so, and
    // the program runs on with the first.
    if (remote->IsStarted()) {
      Log("app", 2, "the remote debugger is running already; its settings stay\n");
    } else {
      remote->Configure(network);
      remote->Init(static_cast<uint32_t>(cs.graphicsApi));
    }
  }
  return answer;
}

void AppImpl::Deinit() {
  if (mSurface == nullptr) return;
  DestroySharedContexts(mApp->GetNativeWindow());
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  platform::gl::NoteContextChange();
  mSurface = nullptr;
  NativeWindowInfo& window = mApp->GetNativeWindow();
  if (window.deviceContext0 == &mWindowSurface) {
    window.window0 = nullptr;
    window.deviceContext0 = nullptr;
  }
}

void AppImpl::PumpEvents() {
  SDL_PumpEvents();
  // Keyboard and mouse events stay queued for the input manager.
  const Uint32 mask = SDL_ALLEVENTS & ~(SDL_KEYDOWNMASK | SDL_KEYUPMASK | SDL_MOUSEMOTIONMASK |
                                        SDL_MOUSEBUTTONDOWNMASK | SDL_MOUSEBUTTONUPMASK);
  SDL_Event event;
  // SDL answers -1 while it has no event queue, which is always the case when
  // SDL video never started (the editor): that means no event, not an error
  // to retry.
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, mask) > 0) {
    switch (event.type) {
      case SDL_QUIT:
        mApp->mRunning = false;
        if (mSurface) PostDisplayEvent(mApp->GetEventManager(), 3, 0, 0, false);
        break;
      case SDL_VIDEORESIZE:
        if (mSurface) {
          mSurface->w = event.resize.w;
          mSurface->h = event.resize.h;
        }
        PostDisplayEvent(mApp->GetEventManager(), 4, event.resize.w, event.resize.h, false);
        break;
      default:
        break;
    }
  }

  bool console = false;
  if (mApp->GetCreationSettings().enableDebugger && WasDebuggerHotKeyPressed(mApp->GetInputManager(), console))
    debugger::LaunchDebuggerConsole(console);
  debugger::Debugger::GetInstance()->Update();
  // Nothing of ours runs in an alertable sleep here: asynchronous file reads
  // wait for their own transfers and call back on the reader thread
  // (RunAsyncReadCompletions is not needed on this platform).
}

platform::gl::Context AppImpl::GetMainContext() const { return mApp->GetNativeWindow().mainContext; }

bool AppImpl::MakeContextCurrent(platform::gl::Context context) {
  for (const ExtraContext& extra : sExtraContexts)
    if (context != nullptr && extra.context == context) return platform::gl::MakeCurrent(&extra.surface, context);
  return platform::gl::MakeCurrent(mApp->GetNativeWindow().deviceContext0, context);
}

platform::gl::Context AppImpl::GetCurrentContext() const { return platform::gl::GetCurrentContext(); }

bool AppImpl::MakeCurrent(int index) {
  NativeWindowInfo& window = mApp->GetNativeWindow();
  if (index == 0 && window.window0 != nullptr) {
    platform::gl::MakeCurrent(window.deviceContext0, window.mainContext);
    return true;
  }
  if ((index == 0 || index == 1) && window.window1 != nullptr) {
    platform::gl::MakeCurrent(window.deviceContext1, window.mainContext);
    return true;
  }
  return false;
}

void AppImpl::GetClientSize(int index, int32_t& width, int32_t& height) const {
  width = 0;
  height = 0;
  if (!HasWindow(index)) return;
  const NativeWindowInfo& window = mApp->GetNativeWindow();
  if (index == 0 && mSurface != nullptr && window.deviceContext0 == &mWindowSurface) {
    width = mSurface->w;
    height = mSurface->h;
  }
  // The client size of a window the host wrote into the record needs a window
  // query of the platform layer, which comes with the host's GL canvas.
}

int32_t AppImpl::GetWindowStatus(int index) const { return HasWindow(index) ? 0 : -1; }

bool AppImpl::HasWindow(int index) const {
  const NativeWindowInfo& window = mApp->GetNativeWindow();
  if (index == 0) return window.window0 != nullptr;
  if (index == 1) return window.window1 != nullptr;
  return false;
}

}  // namespace tbx
