// The framework's global state: the property store, debug display, Fs, input
// manager, event manager, file stream manager, log file and a spin lock, built
// together in that order and destroyed in the reverse order, plus the process
// arguments and the link to the current application object.
#pragma once

#include <memory>

#include "tbx/core/synchronization.h"

namespace tbx {

class Infos;
class DebugDisplay;
class Fs;
class InputManager;
class EventManager;
class FileStreamMgr;
class LogFile;
class App;

namespace debugger {
class TraceHook;
}

class GlobalsBase {
 public:
  GlobalsBase() = default;
  virtual ~GlobalsBase() = default;
  GlobalsBase(const GlobalsBase&) = delete;
  GlobalsBase& operator=(const GlobalsBase&) = delete;
};

// Globals that only some platforms have; this platform has none.
class SpecificGlobals {};

class Globals : public SpecificGlobals, public GlobalsBase {
 public:
  // Builds the members in order and registers the remote debugger as an event
  // receiver (priority 300). A member whose construction throws leaves the
  // ones already built to be destroyed.
  Globals();
  // Unregisters the debugger, then destroys the members in reverse order.
  ~Globals() override;

  Infos* GetInfos() const { return mInfos.get(); }
  DebugDisplay* GetDebugDisplay() const { return mDebugDisplay.get(); }
  Fs* GetFs() const { return mFs.get(); }
  InputManager* GetInputManager() const { return mInputManager.get(); }
  EventManager* GetEventManager() const { return mEventManager.get(); }
  FileStreamMgr* GetFileStreamMgr() const { return mFileStreamMgr.get(); }
  LogFile* GetLogFile() const { return mLogFile.get(); }
  SpinLock& GetSpinLock() { return mSpinLock; }

  int GetArgc() const { return mArgc; }
  char** GetArgv() const { return mArgv; }
  void SetArguments(int argc, char** argv) {
    mArgc = argc;
    mArgv = argv;
  }

  App* GetApp() const { return mApp; }
  void SetApp(App* app) { mApp = app; }

  // The application may install a trace hook; none is installed in this program.
  debugger::TraceHook* GetTraceHook() const { return mTraceHook; }
  // The caller keeps the hook alive while it is installed (null removes it).
  void SetTraceHook(debugger::TraceHook* hook) { mTraceHook = hook; }

 private:
  // Declaration order is construction order.
  std::unique_ptr<Infos> mInfos;
  std::unique_ptr<DebugDisplay> mDebugDisplay;
  std::unique_ptr<Fs> mFs;
  std::unique_ptr<InputManager> mInputManager;
  std::unique_ptr<EventManager> mEventManager;
  std::unique_ptr<FileStreamMgr> mFileStreamMgr;
  std::unique_ptr<LogFile> mLogFile;
  SpinLock mSpinLock;
  int mArgc = 0;
  char** mArgv = nullptr;
  App* mApp = nullptr;
  debugger::TraceHook* mTraceHook = nullptr;
};

// Builds the globals only when none are set, and sets them.
Globals* CreateGlobals();
// The framework globals; null while none are set. Readable from any thread.
Globals* GetGlobals();
// Replaces the pointer; the caller owns the object (null clears it).
void SetGlobals(Globals* globals);

}  // namespace tbx
