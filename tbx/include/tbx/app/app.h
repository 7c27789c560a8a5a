// The framework's application object: one per process, reachable through
// tbx::GetApp. It holds the creation settings of the program's window and GL
// context, the platform layer, the pool of extra GL contexts that worker
// threads borrow, the screen orientation, and the per-frame update that pumps
// platform events, publishes frame statistics and dispatches queued events.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/gl.h"
#include "tbx/app/globals.h"
#include "tbx/core/event.h"
#include "tbx/core/point.h"
#include "tbx/core/synchronization.h"

// Size of the extra-context pool. A macro so that a failed check on it shows
// the number in the log.
#define TBX_MAX_EXTRA_CONTEXT 1

struct SDL_Surface;

namespace tbx {

class App;
class EventMacro;
class EventManager;
class Fs;
class InputManager;
class SessionStats;

namespace remote {
class Controller;
}

// What the host asks of the program's window and GL context. A geometry field
// holding kUnset is not set.
struct CreationSettings {
  static constexpr int32_t kUnset = 0x12345678;

  int32_t x = kUnset;
  int32_t y = kUnset;
  int32_t width = kUnset;         // unset: the emulated device's width
  int32_t height = kUnset;        // unset: the emulated device's height
  bool createWindow = false;      // the platform layer makes an SDL window and GL context
  bool allowSwapControl = false;  // false forces SDL's swap control to 0
  bool stencil = false;           // a 1-bit stencil buffer
  bool fullscreen = false;
  bool noFrame = false;
  bool extraWindowFlag = false;      // adds the window flag value 0x40
  // Start the remote debugger and enable its hot key. The environment's
  // TBX_REMOTE_DEBUGGER=off keeps the debugger closed (the test programs set
  // it); a debugger started earlier in the process stays as it is.
  bool enableDebugger = true;
  int32_t debuggerPort = -1;         // -1: the debugger's own setting (7940-7949); else only this port (0: any)
  bool debuggerOnNetwork = false;    // the debugger listens on every interface, not only 127.0.0.1
  const char* deviceName = nullptr;  // emulated device model when none was chosen at launch
  float contentScale = 1.0f;         // logical units to window pixels
  int32_t graphicsApi = 16;          // any of the bits 0x70 means OpenGL
  uint8_t colorBits = 16;            // 16: 4 bits per colour channel; otherwise 8
  uint8_t depthBits = 16;
  int32_t multisample = 0;     // 0 off; 1 two samples, 2 or 3 four, 4 eight, more sixteen
  bool swapOnPresent = false;  // SwapBuffers presents only when set
  int32_t extraContexts = 0;   // at most TBX_MAX_EXTRA_CONTEXT
  int32_t initialOrientation = 0;
  int32_t supportedOrientations = 12;  // copied into the app when non-zero
  char appName[64] = "appname";        // window caption
};

// Handles of the program's windows and GL contexts. A window is an opaque
// window handle (the X window id on this platform); a device context is the
// GL surface record of that window.
struct NativeWindowInfo {
  int32_t graphicsApi = 0;
  void* window0 = nullptr;
  void* window1 = nullptr;
  void* instance = nullptr;
  platform::gl::Context mainContext = nullptr;
  platform::gl::Surface* deviceContext0 = nullptr;
  platform::gl::Surface* deviceContext1 = nullptr;
  platform::gl::Context extraContexts[TBX_MAX_EXTRA_CONTEXT] = {};
};

struct DisplayInfo {
  float contentScale = 1.0f;
};

// An emulated device model: its name and default window size.
struct DeviceModel {
  const char* name;
  int32_t width;
  int32_t height;
};

// The first model whose name equals `name` ignoring case; the "default" row
// (640 x 480) when none does or the name is null.
const DeviceModel& FindDeviceModel(const char* name);

// What the launch chose: the device model name and window position overrides.
struct LaunchOptions {
  char deviceName[32] = "";  // empty: none chosen
  int32_t x = CreationSettings::kUnset;
  int32_t y = CreationSettings::kUnset;
};

// Reads the launch choices: `deviceEnv` (the "DEVICE" variable, may be null)
// names the device model; then every argument, argument 0 included: "-posx"
// and "-posy" (any case) make the following numbers the x or y override, and
// "-" followed by a device model name chooses that model.
void ParseLaunchArguments(int argc, char** argv, const char* deviceEnv, LaunchOptions& options);
// The process's launch choices, filled by tbx::RunApp.
LaunchOptions& GetLaunchOptions();

// Where the window goes and how large it is.
struct WindowPlacement {
  int32_t x;
  int32_t y;
  bool hasPosition;  // both x and y are defined
  int32_t width;
  int32_t height;
};

// Window geometry from the settings and the launch choices. When no device
// model was chosen, the settings' deviceName becomes the choice.
WindowPlacement ResolveWindowPlacement(const CreationSettings& cs, LaunchOptions& options);

// The conversions behind the app's position operations, for window 0 of
// `width` x `height` pixels, content scale `scale` and an orientation bit
// (any value other than 2, 4 and 8 turns nothing). Truncation is toward zero.
Point16 LogicalToWindow(const PointF& position, float scale, int32_t orientation, int32_t width,
                        int32_t height);
PointF WindowToLogical(const Point16& position, float scale, int32_t orientation, int32_t width,
                       int32_t height);

// Switches the application reads when it starts.
struct StartupSwitches {
  bool functionalTest = false;
  int macroRequests = 0;     // values given after -startHomeMacro / -startDataMacro
  char macroFile[256] = "";  // the last one; it is the one that would play
  bool macroInHome = false;  // home location (true) or data location
  // Every request in order: file name and whether it is in the home location.
  std::vector<std::pair<std::string, bool>> macros;
};

// Walks the arguments from argument 1 on: "-functionalTest" switches the
// functional-test mode on; each value after "-startHomeMacro" or
// "-startDataMacro" (any case) asks for a start-up macro, the last one winning.
void ParseStartupSwitches(int argc, char** argv, StartupSwitches& switches);

// The platform layer of the application. Its desktop form talks to SDL 1.2
// and GLX; the operations that are not virtual are the desktop's.
class AppImpl {
 public:
  AppImpl(App* app, int platformFlags);
  virtual ~AppImpl();
  AppImpl(const AppImpl&) = delete;
  AppImpl& operator=(const AppImpl&) = delete;

  virtual const char* GetDeviceName() const { return "null"; }
  virtual void SwapBuffers(int which) { (void)which; }
  virtual void ConnectRemote(const char* host, uint16_t port) {
    (void)host;
    (void)port;
  }
  virtual bool HandlesOrientation() const { return false; }
  virtual bool SetOrientation(int32_t bit) {
    (void)bit;
    return true;
  }

  bool Init(CreationSettings& cs);
  void Deinit();
  // Takes window, quit and resize events off SDL's queue (keyboard and mouse
  // events stay for the input manager), checks the debugger hot key and runs
  // the remote debugger's frame step.
  void PumpEvents();

  platform::gl::Context GetMainContext() const;
  bool MakeContextCurrent(platform::gl::Context context);
  platform::gl::Context GetCurrentContext() const;
  bool MakeCurrent(int index);
  void GetClientSize(int index, int32_t& width, int32_t& height) const;
  int32_t GetWindowStatus(int index) const;
  bool HasWindow(int index) const;

  App* GetApp() const { return mApp; }
  SessionStats* GetSessionStats() const { return mSessionStats; }
  SDL_Surface* GetSurface() const { return mSurface; }
  // The start-up macro, owned; a macro it replaces is deleted.
  EventMacro* GetMacro() const { return mMacro; }
  void SetMacro(EventMacro* macro);

 protected:
  App* mApp;
  SessionStats* mSessionStats;
  EventMacro* mMacro = nullptr;
  SDL_Surface* mSurface = nullptr;       // null unless this layer made the window
  platform::gl::Surface mWindowSurface;  // device context 0 of a window made here
};

class App : public EventReceiver {
 public:
  // Links to the globals' event manager, input manager and Fs, builds the
  // platform layer, becomes the current app and registers itself and the
  // input manager as event receivers (priority 200). The globals must exist.
  explicit App(int platformFlags);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  bool OnEvent(const CoreEvent& event) override;
  virtual void SetCreationSettings(const CreationSettings& cs) { mCreationSettings = cs; }
  virtual void SetNativeWindow(const NativeWindowInfo& info) { mNativeWindow = info; }
  virtual bool Init(CreationSettings& cs);
  virtual void Deinit();
  virtual void Run();
  virtual int32_t Execute();
  virtual void Destroy();
  virtual void Update();

  // Makes the calling thread the main thread and runs Init with the app's own
  // creation settings.
  bool Startup();
  bool IsRunnable() const { return true; }
  bool IsRunning() const { return mRunning; }
  // Ends Run after the current Update; Execute then returns `returnValue`.
  void Stop(int32_t returnValue);

  CreationSettings& GetCreationSettings() { return mCreationSettings; }
  NativeWindowInfo& GetNativeWindow() { return mNativeWindow; }
  DisplayInfo& GetDisplayInfo() { return mDisplayInfo; }
  EventManager* GetEventManager() const { return mEventManager; }
  InputManager* GetInputManager() const { return mInputManager; }
  Fs* GetFs() const { return mFs; }
  AppImpl* GetImpl() const { return mImpl; }

  // Whether the calling thread has a current GL context.
  bool HasContext() const;
  void MakeMainContextCurrent();
  void ReleaseMainContext();
  // Lend and take back an extra context of the pool; callable from any thread.
  bool AcquireExtraContext();
  bool ReleaseExtraContext();
  int32_t GetExtraContextsInUse();

  bool MakeCurrent(int index);
  // The same under the names the remote controller's overlay uses.
  bool MakeContextCurrent(int index) { return MakeCurrent(index); }
  void GetWindowSize(int32_t& width, int32_t& height, int index) const { GetClientSize(index, width, height); }
  void SwapBuffers(int which);
  int32_t GetWindowStatus(int index) const;
  bool HasWindow(int index) const;
  void GetClientSize(int index, int32_t& width, int32_t& height) const;
  void GetScreenSize(int index, int32_t& width, int32_t& height) const;
  // The frame-buffer object a window is drawn into: 0, the default frame
  // buffer, for every window this platform layer makes.
  uint32_t GetDefaultFrameBuffer(int index) const {
    (void)index;
    return 0;
  }
  Point16 ToWindowPosition(const PointF& position, bool applyOrientation) const;
  PointF FromWindowPosition(const Point16& position, bool applyOrientation) const;
  PointF ToNormalizedPosition(const Point16& position, bool applyOrientation) const;
  Point16 FromNormalizedPosition(const PointF& position, bool applyOrientation) const;
  PointF NormalizePosition(const Point16& position) const;
  Point16 DenormalizePosition(const PointF& position) const;

  int32_t GetOrientation() const { return mOrientation; }
  bool SetOrientation(int32_t bit);
  bool IsOrientationSupported(int32_t bit) const { return (bit & mSupportedOrientations) != 0; }
  void SetSupportedOrientations(int32_t mask) { mSupportedOrientations = mask; }
  bool HandlesOrientation() const;
  const char* GetDeviceName() const;

  remote::Controller* GetRemoteController() const { return mRemoteController; }
  // Deletes the current remote controller and keeps `controller`.
  void SetRemoteController(remote::Controller* controller);
  // Replaces the remote controller with one for the dotted address ("" is
  // 127.0.0.1; 0.0.0.0 makes this program the controller) and the port.
  void EnableRemoteController(const char* address, int port);
  void SuspendFileStreams();

  // The process-wide trace switch consulted by the asynchronous file reader.
  static void SetTraceEnabled(bool enabled);
  static bool IsTraceEnabled();

 private:
  friend class AppImpl;  // the platform's quit event clears the running flag

  bool mRunning = false;
  EventManager* mEventManager;
  InputManager* mInputManager;
  Fs* mFs;
  int32_t mOrientation = 0;
  int32_t mSupportedOrientations = 0xF;
  DisplayInfo mDisplayInfo;
  NativeWindowInfo mNativeWindow;
  int32_t mExtraContextsInUse = 0;
  SpinLock mExtraContextLock;
  CreationSettings mCreationSettings;
  remote::Controller* mRemoteController = nullptr;
  int32_t mReturnValue = 0;
  AppImpl* mImpl = nullptr;

  // Frame statistics: times of the last frame and the last sampling (0 before
  // the first Update) and the figures of the last sampling.
  uint64_t mLastFrameTime = 0;
  uint64_t mLastSampleTime = 0;
  bool mFirstUpdateDone = false;
  int mThreadsAll = 0;
  int mThreadsTbx = 0;
  uint64_t mMemory[4] = {};  // resident, virtual, free, used (bytes)
};

// Program entry of a stand-alone framework program: guards against exit(),
// then runs RunApp.
int32_t Main(int argc, char** argv);
// Builds the globals, asks the program for its app (CreateApp), reads the
// launch choices, starts and runs the app, destroys it and the globals.
int32_t RunApp(int argc, char** argv);
// Provided by a stand-alone program; may return null. The framework does not
// define it.
App* CreateApp(int argc, char** argv);

// The current app; null before one is constructed and after it is destroyed.
App* GetApp();

// Stores the counter's latest value and its sample for the current frame.
void SetPerfCounter(const char* name, int32_t value);

// Ends the process at once with the code; no exit handlers run.
[[noreturn]] void Exit(int code);

// The desktop platform layer of this system, made by the app's constructor
// with framework memory; null when that memory is exhausted.
AppImpl* CreateAppImpl(App* app, int platformFlags);
// Releases a platform layer made by CreateAppImpl.
void DestroyAppImpl(AppImpl* impl);

// SDL's GL attributes for the settings; always true.
bool SetGLAttributes(const CreationSettings& cs);

}  // namespace tbx
