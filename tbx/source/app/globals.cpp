// The framework globals and the accessors that reach their members.
#include "tbx/app/globals.h"

#include <atomic>

#include "tbx/core/event.h"
#include "tbx/core/infos.h"
#include "tbx/debug/console.h"
#include "tbx/debug/debugDisplay.h"
#include "tbx/debugger/debugger.h"
#include "tbx/input/inputManager.h"
#include "tbx/io/fileStreamMgr.h"
#include "tbx/io/fs.h"

namespace tbx {

namespace {
std::atomic<Globals*> sGlobals{nullptr};
}

Globals::Globals()
    : mInfos(std::make_unique<Infos>()),
      mDebugDisplay(std::make_unique<DebugDisplay>()),
      mFs(std::make_unique<Fs>()),
      mInputManager(std::make_unique<InputManager>()),
      mEventManager(std::make_unique<EventManager>()),
      mFileStreamMgr(std::make_unique<FileStreamMgr>()),
      mLogFile(std::make_unique<LogFile>()) {
  mEventManager->AddEventReceiver(debugger::Debugger::GetInstance(), 300);
}

Globals::~Globals() { mEventManager->RemoveEventReceiver(debugger::Debugger::GetInstance()); }

Globals* CreateGlobals() {
  Globals* globals = sGlobals.load();
  if (globals == nullptr) {
    globals = new Globals();
    sGlobals.store(globals);
  }
  return globals;
}

Globals* GetGlobals() { return sGlobals.load(); }

void SetGlobals(Globals* globals) { sGlobals.store(globals); }

EventManager* GetEventManager() {
  Globals* globals = sGlobals.load();
  return globals ? globals->GetEventManager() : nullptr;
}

InputManager* GetInputManager() {
  Globals* globals = sGlobals.load();
  return globals ? globals->GetInputManager() : nullptr;
}

LogFile* GetLogFile() {
  Globals* globals = sGlobals.load();
  return globals ? globals->GetLogFile() : nullptr;
}

}  // namespace tbx
