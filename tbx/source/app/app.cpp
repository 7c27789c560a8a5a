// The application object: construction and start-up, the frame update,
// the extra-context pool, orientation and the size and position conversions,
// plus the launch-argument parsing shared by the entry point.
#include "tbx/app/app.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/files.h"
#include "tbx/app/sessionStats.h"
#include "tbx/core/assert.h"
#include "tbx/core/eventMacro.h"
#include "tbx/core/infos.h"
#include "tbx/core/strings.h"
#include "tbx/core/thread.h"
#include "tbx/core/time.h"
#include "tbx/debug/debugDisplay.h"
#include "tbx/debug/logger.h"
#include "tbx/debug/timeReport.h"
#include "tbx/remote/controller.h"
#include "tbx/input/inputManager.h"
#include "tbx/io/fileStreamMgr.h"
#include "tbx/io/fs.h"
#include "tbx/io/perfCounters.h"
#include "tbx/io/stream.h"

namespace tbx {

namespace {

// Read by ending threads, which ask the app for their extra context back.
std::atomic<App*> sApp{nullptr};
std::atomic<bool> sTraceEnabled{false};
// One record for the process: RunApp fills it through GetLaunchOptions, ResolveWindowPlacement
// completes its device name, and the Linux layer looks up the name it reports from it.
LaunchOptions sLaunchOptions;

// The first entry must stay the default, since FindDeviceModel answers it for a null or unknown
// name. Each name also works as a launch switch in ParseLaunchArguments.
const DeviceModel kDeviceModels[] = {
    {"default", 640, 480},   {"iPodTouch", 480, 320}, {"iPodTouch4", 960, 640}, {"iPhone3g", 480, 320},
    {"iPhone3gs", 480, 320}, {"iPhone4", 960, 640},   {"iPhone4s", 960, 640},   {"iPad", 1024, 768},
    {"iPad3", 2048, 1536},   {"iPad4", 2048, 1536},
};

// Which coordinate the next plain argument fills while launch arguments are parsed.
enum class ArgState { None, X, Y };

// Goes through int32_t because converting an out-of-range float straight to int16_t is undefined.
// The fraction is dropped towards zero and larger values wrap: 40000.7 becomes 40000, then -25536.
int16_t TruncToInt16(float value) { return static_cast<int16_t>(static_cast<int32_t>(value)); }

// Exit processing of every ending thread: an extra context it still holds
// goes back to the pool.
void ReleaseEndingThreadContext() {
  // Runs on the ending thread itself, as the release acts on the caller's current context. A
  // thread that holds none, or holds the main context, is left as it is.
  if (App* app = sApp.load()) app->ReleaseExtraContext();
}

}  // namespace

// ---------------------------------------------------------------------------
// Device models and launch choices

const DeviceModel& FindDeviceModel(const char* name) {
  if (name != nullptr) {
    for (const DeviceModel& model : kDeviceModels)
      if (Stricmp(model.name, name) == 0) return model;
  }
  return kDeviceModels[0];
}

void ParseLaunchArguments(int argc, char** argv, const char* deviceEnv, LaunchOptions& options) {
  // Copied before the arguments are read, so a model switch on the command line overrides the
  // environment.
  if (deviceEnv != nullptr) Strcpy(options.deviceName, sizeof(options.deviceName), deviceEnv);
  ArgState state = ArgState::None;
  for (int i = 0; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg == nullptr) continue;
    if (arg[0] == '-') {
      // A new switch cancels a coordinate still waiting for its number. The state outlives a
      // number, though, so "-posx 10 20" leaves x at 20.
      state = ArgState::None;
      const char* rest = arg + 1;
      if (Stricmp(rest, "posx") == 0)
        state = ArgState::X;
      else if (Stricmp(rest, "posy") == 0)
        state = ArgState::Y;
      for (const DeviceModel& model : kDeviceModels) {
        if (Stricmp(rest, model.name) == 0) {
          Strcpy(options.deviceName, sizeof(options.deviceName), model.name);
          break;
        }
      }
    } else if (state != ArgState::None) {
      int value = 0;
      // Text that does not begin with a number leaves the option as it was.
      if (std::sscanf(arg, "%d", &value) == 1) (state == ArgState::X ? options.x : options.y) = value;
    }
  }
}

LaunchOptions& GetLaunchOptions() { return sLaunchOptions; }

// Precedence differs by value: for the position the launch options win over the settings, while
// for the size the settings win over the device model. With device iPad3, width unset and height
// 600 in the settings, the window is 2048 by 600.
WindowPlacement ResolveWindowPlacement(const CreationSettings& cs, LaunchOptions& options) {
  WindowPlacement placement;
  placement.x = options.x != CreationSettings::kUnset ? options.x : cs.x;
  placement.y = options.y != CreationSettings::kUnset ? options.y : cs.y;
  // A position counts only when both coordinates are known; the Linux layer otherwise leaves the
  // placement to SDL.
  placement.hasPosition = placement.x != CreationSettings::kUnset && placement.y != CreationSettings::kUnset;
  // Written back into the launch options, not just used here, so that the device name reported
  // later matches the model that gave the size.
  if (options.deviceName[0] == '\0' && cs.deviceName != nullptr)
    Strcpy(options.deviceName, sizeof(options.deviceName), cs.deviceName);
  const DeviceModel& model = FindDeviceModel(options.deviceName);
  placement.width = cs.width != CreationSettings::kUnset ? cs.width : model.width;
  placement.height = cs.height != CreationSettings::kUnset ? cs.height : model.height;
  return placement;
}

// Starts at 1 to pass over the program name. A macro switch stays in force for each plain argument
// until the next switch: "-startDataMacro a b" adds two entries to the list, while macroFile and
// macroInHome keep the last one only.
void ParseStartupSwitches(int argc, char** argv, StartupSwitches& switches) {
  const char* switchText = "";
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg == nullptr) continue;
    if (arg[0] == '-') {
      switchText = arg + 1;
      if (Stricmp(switchText, "functionalTest") == 0) switches.functionalTest = true;
    } else if (Stricmp(switchText, "startHomeMacro") == 0 || Stricmp(switchText, "startDataMacro") == 0) {
      ++switches.macroRequests;
      Strcpy(switches.macroFile, sizeof(switches.macroFile), arg);
      switches.macroInHome = Stricmp(switchText, "startHomeMacro") == 0;
      switches.macros.emplace_back(arg, switches.macroInHome);
    }
  }
}

// ---------------------------------------------------------------------------
// Platform layer, the parts every platform shares

AppImpl::AppImpl(App* app, int platformFlags) : mApp(app), mSessionStats(new SessionStats(app)) {
  if (Infos* infos = GetInfos()) PublishDeviceInfo(*infos);
  SetUpProgramFolders(platformFlags);
}

AppImpl::~AppImpl() {
  delete mMacro;
  delete mSessionStats;
}

// Takes ownership of the macro and deletes the one before; null just drops it. Without the
// equality test, setting the same macro again would keep a deleted object.
void AppImpl::SetMacro(EventMacro* macro) {
  if (mMacro == macro) return;
  delete mMacro;
  mMacro = macro;
}

namespace {

// The start-up macro's listener; it only hands its user data back.
void* KeepUserData(EventMacro*, int, int, void* userData) { return userData; }

}  // namespace

// ---------------------------------------------------------------------------
// Construction, start-up and shut-down

App::App(int platformFlags) {
  Globals* globals = GetGlobals();
  TBX_ASSERT(globals != 0);
  mEventManager = globals ? globals->GetEventManager() : nullptr;
  mInputManager = globals ? globals->GetInputManager() : nullptr;
  mFs = globals ? globals->GetFs() : nullptr;

  mImpl = CreateAppImpl(this, platformFlags);
  TBX_ASSERT(mImpl != 0);

  if (globals) globals->SetApp(this);
  // Stored before the hook is installed, and after the platform layer exists, so a thread ending
  // from here on finds an app that can take its context back.
  sApp.store(this);
  SetThreadExitAppHook(ReleaseEndingThreadContext);

  if (mEventManager) {
    mEventManager->AddEventReceiver(this, 200);
    if (mInputManager) mEventManager->AddEventReceiver(mInputManager, 200);
  }
}

// The order matters. Receivers leave first so that no event reaches an app being torn down, and
// the platform layer goes only after the threads are joined, because ReleaseExtraContext needs it
// to take a context back.
App::~App() {
  if (mEventManager) {
    if (mInputManager) mEventManager->RemoveEventReceiver(mInputManager);
    mEventManager->RemoveEventReceiver(this);
  }
  App::Deinit();
  delete mRemoteController;
  mRemoteController = nullptr;
  // Threads joined here still hand their extra contexts back to this app.
  ThreadMgr::Destroy();

  // Pairs with CreateAppImpl: the Linux layer is built in memory from Alloc, so a plain delete
  // would not match.
  DestroyAppImpl(mImpl);
  mImpl = nullptr;
  // Nothing may reach a destroyed app through the globals or GetApp.
  Globals* globals = GetGlobals();
  if (globals && globals->GetApp() == this) globals->SetApp(nullptr);
  // The exchange needs a modifiable variable for the expected value, which it overwrites on
  // failure. sApp is cleared only if it still names this app.
  App* self = this;
  sApp.compare_exchange_strong(self, nullptr);
}

bool App::OnEvent(const CoreEvent&) { return false; }

bool App::Startup() {
  if (Infos* infos = GetInfos()) infos->Load();
  // AcquireExtraContext refuses a null entry, so any entry that Init does not fill counts as
  // unavailable.
  for (platform::gl::Context& context : mNativeWindow.extraContexts) context = nullptr;
  ThreadMgr::Get();
  MakeMainContextCurrent();
  const bool ok = Init(mCreationSettings);
  if (ok) NotifyThreadStart();
  return ok;
}

// Changes the caller's settings. The count is clamped here, and the Linux layer lowers it by one
// for each shared context it cannot create, retrying the same index so the pool has no holes.
// Startup passes mCreationSettings, which is how AcquireExtraContext learns the number that really
// exists.
bool App::Init(CreationSettings& cs) {
  TBX_ASSERT(cs.extraContexts <= TBX_MAX_EXTRA_CONTEXT);
  // The pool has room for TBX_MAX_EXTRA_CONTEXT contexts; a larger request
  // is reported above and served as far as the pool goes.
  if (cs.extraContexts > TBX_MAX_EXTRA_CONTEXT) cs.extraContexts = TBX_MAX_EXTRA_CONTEXT;
  if (cs.extraContexts < 0) cs.extraContexts = 0;

  mDisplayInfo.contentScale = cs.contentScale;
  mNativeWindow.graphicsApi = cs.graphicsApi;

  if (mImpl == nullptr || !mImpl->Init(cs)) return false;

  if (Infos* infos = GetInfos()) {
    Globals* globals = GetGlobals();
    PublishLaunchProperties(*infos, globals ? globals->GetArgc() : 0, globals ? globals->GetArgv() : nullptr);
  }

  // Zero means no choice was made and keeps the present set.
  if (cs.supportedOrientations != 0) mSupportedOrientations = cs.supportedOrientations;

  Globals* globals = GetGlobals();
  StartupSwitches switches;
  if (globals) ParseStartupSwitches(globals->GetArgc(), globals->GetArgv(), switches);
  if (switches.functionalTest) SetFunctionalTestMode(true);
  // Each request makes a macro in turn; the last one plays.
  for (const auto& [file, inHome] : switches.macros)
    mImpl->SetMacro(new EventMacro(mEventManager, file.c_str(), true, inHome ? LocationHome : LocationData));
  if (EventMacro* macro = mImpl->GetMacro()) {
    macro->StartPlayback();
    macro->AddListener(&KeepUserData, mImpl);
  }
  return true;
}

void App::Deinit() {
  if (mImpl) mImpl->Deinit();
  if (ThreadMgr* threads = ThreadMgr::Get()) threads->ShutdownMainThread();
}

// The flag is set here, so a Stop made before Run does not prevent the loop. It is tested between
// frames: after a Stop or a closed window the current Update still runs to its end.
void App::Run() {
  TBX_ASSERT(IsRunnable());
  mRunning = true;
  while (mRunning) Update();
}

// A closed window clears the running flag without setting a return value, so the value held before
// is returned.
int32_t App::Execute() {
  Run();
  return mReturnValue;
}

// The app must have been created with new, and the caller may not touch it afterwards.
void App::Destroy() { delete this; }

void App::Stop(int32_t returnValue) {
  mRunning = false;
  mReturnValue = returnValue;
}

// ---------------------------------------------------------------------------
// The frame

void App::Update() {
  if (mImpl) {
    mImpl->GetSessionStats()->Update();
    // Comes before the input manager's update below: the Linux pump leaves keyboard and mouse
    // events in SDL's queue for it.
    mImpl->PumpEvents();
  }
  if (mImpl) {
    EventMacro* macro = mImpl->GetMacro();
    // Being idle is not enough, as a macro with entries left is kept. SetMacro deletes the
    // finished one, so the local pointer is dead after this line.
    if (macro && macro->IsIdle() && macro->GetCurrentEntry() >= macro->GetEntryCount()) mImpl->SetMacro(nullptr);
  }
  if (DebugDisplay* display = DebugDisplay::GetInstance()) display->Clear();
  if (mRemoteController) mRemoteController->Update();

  const uint64_t now = GetMilliseconds();
  // Starting both clocks at the current time makes the first time step 0 instead of the whole
  // clock value.
  if (!mFirstUpdateDone) {
    mFirstUpdateDone = true;
    mLastSampleTime = now;
    mLastFrameTime = now;
  }
  // Thread counts and memory are sampled again only once more than 1000 ms have passed; the frames
  // between publish the last sample again.
  if (now - mLastSampleTime > 1000) {
    GetThreadCounts(mThreadsAll, mThreadsTbx);
    RuntimeMemoryInfo memory;
    GetRuntimeMemoryInfo(memory);
    mMemory[0] = memory.residentSize;
    mMemory[1] = memory.virtualSize;
    mMemory[2] = memory.freeMemory;
    mMemory[3] = memory.usedMemory;
    mLastSampleTime = now;
  }
  SetPerfCounter("frame.timestep", static_cast<int32_t>(now - mLastFrameTime));
  SetPerfCounter("threads.all", mThreadsAll);
  SetPerfCounter("threads.tbx", mThreadsTbx);
  // Divided before it is narrowed, so large sizes fit the 32-bit counter: 6442450944 becomes
  // 6291456.
  SetPerfCounter("runtime.residentSize", static_cast<int32_t>(static_cast<uint32_t>(mMemory[0] / 1024)));
  SetPerfCounter("runtime.virtualSize", static_cast<int32_t>(static_cast<uint32_t>(mMemory[1] / 1024)));
  SetPerfCounter("runtime.freeMemory", static_cast<int32_t>(static_cast<uint32_t>(mMemory[2] / 1024)));
  SetPerfCounter("runtime.usedMemory", static_cast<int32_t>(static_cast<uint32_t>(mMemory[3] / 1024)));
  mLastFrameTime = now;

  GetFpsCounter().Tick();
  if (mInputManager) mInputManager->Update();
  UpdateFileStreams();
  // Events posted during the frame, such as the resize and close events of the Linux pump, are
  // handed out here, after input is up to date. A close event still goes out, since the loop ends
  // only after this Update.
  if (mEventManager) mEventManager->DispatchQueuedEvents();
}

void SetPerfCounter(const char* name, int32_t value) { GetPerfCounters()->Set(name, value); }

// ---------------------------------------------------------------------------
// GL contexts

bool App::HasContext() const { return mImpl && mImpl->GetCurrentContext() != nullptr; }

// Acts on the calling thread, which is also recorded as the main one. Startup calls it before Init
// has made a window, so at that point there is a main context only if the host supplied one.
void App::MakeMainContextCurrent() {
  if (mImpl) mImpl->MakeContextCurrent(mImpl->GetMainContext());
  if (ThreadMgr* threads = ThreadMgr::Get()) threads->SetMainThread();
}

void App::ReleaseMainContext() {
  if (mImpl) mImpl->MakeContextCurrent(nullptr);
  if (ThreadMgr* threads = ThreadMgr::Get()) threads->ClearMainThread();
}

bool App::AcquireExtraContext() {
  // Held until the context is current and counted; otherwise two threads could pick the same pool
  // entry.
  LockScope<SpinLock> lock(mExtraContextLock);
  // A thread that already has a context, main or extra, is refused, so its present one is never
  // replaced.
  if (mImpl == nullptr || mImpl->GetCurrentContext() != nullptr) return false;
  const int32_t available = std::min(mCreationSettings.extraContexts, TBX_MAX_EXTRA_CONTEXT);
  if (mExtraContextsInUse >= available) return false;
  // Entries in use are kept at the front of the pool.
  platform::gl::Context context = mNativeWindow.extraContexts[mExtraContextsInUse];
  if (context == nullptr) return false;
  const bool ok = mImpl->MakeContextCurrent(context);
  // Counted only on success, so an entry that could not be made current stays free for the next
  // caller.
  if (ok) ++mExtraContextsInUse;
  return ok;
}

bool App::ReleaseExtraContext() {
  LockScope<SpinLock> lock(mExtraContextLock);
  if (mImpl == nullptr) return false;
  platform::gl::Context current = mImpl->GetCurrentContext();
  if (current == nullptr || current == mNativeWindow.mainContext) return false;
  // The context was read beforehand because after this call the thread no longer has one to look
  // up.
  const bool ok = mImpl->MakeContextCurrent(nullptr);
  if (ok) {
    for (int32_t i = 0; i < mExtraContextsInUse; ++i) {
      if (mNativeWindow.extraContexts[i] == current) {
        // The released entry trades places with the last one in use, which keeps the used entries
        // in front. With A, B, C in use, releasing A gives C, B, A and a count of 2, so the next
        // request gets A.
        std::swap(mNativeWindow.extraContexts[i], mNativeWindow.extraContexts[mExtraContextsInUse - 1]);
        --mExtraContextsInUse;
        break;
      }
    }
  }
  return ok;
}

int32_t App::GetExtraContextsInUse() {
  LockScope<SpinLock> lock(mExtraContextLock);
  return mExtraContextsInUse;
}

// ---------------------------------------------------------------------------
// Windows, sizes and positions

bool App::MakeCurrent(int index) { return mImpl && mImpl->MakeCurrent(index); }

void App::SwapBuffers(int which) {
  if (mImpl) mImpl->SwapBuffers(which);
}

int32_t App::GetWindowStatus(int index) const { return mImpl ? mImpl->GetWindowStatus(index) : -1; }

bool App::HasWindow(int index) const { return mImpl && mImpl->HasWindow(index); }

void App::GetClientSize(int index, int32_t& width, int32_t& height) const {
  // Zeroed first, so that without a platform layer callers see an empty window; the normalising
  // methods test for that before they divide.
  width = 0;
  height = 0;
  if (mImpl) mImpl->GetClientSize(index, width, height);
}

void App::GetScreenSize(int index, int32_t& width, int32_t& height) const {
  GetClientSize(index, width, height);
  // Orientations 4 and 8 are quarter turns, so a 960 by 640 window reads as 640 by 960. Nothing is
  // swapped when the platform layer handles orientation itself.
  if (index == 0 && !HandlesOrientation() && (mOrientation == 4 || mOrientation == 8))
    std::swap(width, height);
}

// Scales first, then turns within the window's size in pixels. At scale 2 in a 960 by 640 window,
// (10, 20) becomes (20, 40); orientation 4 then gives (40, 940) and orientation 8 gives (600, 20).
Point16 LogicalToWindow(const PointF& position, float scale, int32_t orientation, int32_t width,
                        int32_t height) {
  const int16_t x = TruncToInt16(scale * position.x);
  const int16_t y = TruncToInt16(scale * position.y);
  switch (orientation) {
    case 2:
      return Point16(static_cast<int16_t>(width - x), static_cast<int16_t>(height - y));
    case 4:
      return Point16(y, static_cast<int16_t>(width - x));
    case 8:
      return Point16(static_cast<int16_t>(height - y), x);
    // Callers pass 0 to ask for no turn.
    default:
      return Point16(x, y);
  }
}

// Undoes LogicalToWindow: at scale 2 and width 960, orientation 4 takes (40, 940) back to (10,
// 20). The scale must not be zero. Results are cut to whole logical units, so an odd pixel is lost
// at scale 2: 41 gives 20.
PointF WindowToLogical(const Point16& position, float scale, int32_t orientation, int32_t width,
                       int32_t height) {
  const float inverse = 1.0f / scale;
  const float x = std::trunc(position.x * inverse);
  const float y = std::trunc(position.y * inverse);
  const float logicalWidth = std::trunc(width * inverse);
  const float logicalHeight = std::trunc(height * inverse);
  switch (orientation) {
    case 2:
      return PointF(logicalWidth - x, logicalHeight - y);
    case 4:
      return PointF(logicalWidth - y, x);
    case 8:
      return PointF(y, logicalHeight - x);
    default:
      return PointF(x, y);
  }
}

Point16 App::ToWindowPosition(const PointF& position, bool applyOrientation) const {
  int32_t w = 0, h = 0;
  GetClientSize(0, w, h);
  // A layer that handles orientation already delivers turned positions, so turning here would
  // apply it twice.
  const bool turn = applyOrientation && !HandlesOrientation();
  return LogicalToWindow(position, mDisplayInfo.contentScale, turn ? mOrientation : 0, w, h);
}

PointF App::FromWindowPosition(const Point16& position, bool applyOrientation) const {
  int32_t w = 0, h = 0;
  GetClientSize(0, w, h);
  const bool turn = applyOrientation && !HandlesOrientation();
  return WindowToLogical(position, mDisplayInfo.contentScale, turn ? mOrientation : 0, w, h);
}

PointF App::ToNormalizedPosition(const Point16& position, bool applyOrientation) const {
  const PointF logical = FromWindowPosition(position, applyOrientation);
  int32_t w = 0, h = 0;
  GetClientSize(0, w, h);
  const float inverse = 1.0f / mDisplayInfo.contentScale;
  const float logicalW = std::trunc(w * inverse);
  const float logicalH = std::trunc(h * inverse);
  // A window without area has no normalised positions; answer the origin as
  // NormalizePosition does.
  if (logicalW == 0.0f || logicalH == 0.0f) return PointF(0.0f, 0.0f);
  return PointF(logical.x / logicalW, logical.y / logicalH);
}

Point16 App::FromNormalizedPosition(const PointF& position, bool applyOrientation) const {
  int32_t w = 0, h = 0;
  GetClientSize(0, w, h);
  return ToWindowPosition(PointF(w * position.x, h * position.y), applyOrientation);
}

// Works on the turned screen size and ignores the content scale: with a 960 by 640 window in
// orientation 4, (320, 240) gives (0.5, 0.25).
PointF App::NormalizePosition(const Point16& position) const {
  int32_t w = 0, h = 0;
  GetScreenSize(0, w, h);
  if (w == 0 || h == 0) return PointF(0.0f, 0.0f);
  return PointF(static_cast<float>(position.x) / w, static_cast<float>(position.y) / h);
}

Point16 App::DenormalizePosition(const PointF& position) const {
  int32_t w = 0, h = 0;
  GetScreenSize(0, w, h);
  // Needs no test for an empty window, as multiplying by zero gives the origin. Fractions are cut
  // towards zero.
  return Point16(TruncToInt16(w * position.x), TruncToInt16(h * position.y));
}

// ---------------------------------------------------------------------------
// Orientation, device, remote controller, streams, trace switch

bool App::SetOrientation(int32_t bit) {
  // An unsupported orientation changes nothing. A supported one is stored before the platform
  // layer is asked and stays stored even if the layer answers false.
  if (!IsOrientationSupported(bit)) return false;
  mOrientation = bit;
  return mImpl ? mImpl->SetOrientation(bit) : true;
}

bool App::HandlesOrientation() const { return mImpl && mImpl->HandlesOrientation(); }

const char* App::GetDeviceName() const { return mImpl ? mImpl->GetDeviceName() : "null"; }

void App::EnableRemoteController(const char* address, int port) {
  // The port keeps its low 16 bits only: 70000 would become 4464.
  if (mImpl) mImpl->ConnectRemote(address, static_cast<uint16_t>(port));
}

// Takes ownership and deletes the previous controller; null disconnects. The equality test keeps
// the current controller from being deleted when it is set again.
void App::SetRemoteController(remote::Controller* controller) {
  if (controller == mRemoteController) return;
  delete mRemoteController;
  mRemoteController = controller;
}

void App::SuspendFileStreams() {
  Globals* globals = GetGlobals();
  if (globals && globals->GetFileStreamMgr()) globals->GetFileStreamMgr()->SuspendAll();
}

void App::SetTraceEnabled(bool enabled) { sTraceEnabled.store(enabled); }
bool App::IsTraceEnabled() { return sTraceEnabled.load(); }

// Null before an app is constructed and after it is destroyed, so callers must test it.
App* GetApp() { return sApp.load(); }

// Ends the process at once, without destructors or atexit handlers, so the exit check that Main
// registers does not run either.
void Exit(int code) { std::_Exit(code); }

}  // namespace tbx
