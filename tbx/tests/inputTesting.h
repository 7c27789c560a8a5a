// Test support for the input devices and the input manager: the framework
// globals in a fresh working directory, and a receiver that keeps a copy of
// every event it is handed.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tbx/app/globals.h"
#include "tbx/core/event.h"
#include "tbx/debug/console.h"
#include "tbx/debugger/debugger.h"
#include "tbx/input/inputManager.h"
#include "testSupport.h"

namespace tbx_test {

class EventRecorder : public tbx::EventReceiver {
 public:
  struct Record {
    unsigned char bytes[tbx::CoreEvent::MAX_SIZE];
    uint16_t type() const { return reinterpret_cast<const tbx::CoreEvent*>(bytes)->mType; }
    template <class T>
    const T& as() const {
      return *reinterpret_cast<const T*>(bytes);
    }
  };

  bool OnEvent(const tbx::CoreEvent& event) override {
    Record record{};
    // Only the bytes of the event's own type: an event made on the stack ends
    // where its record ends, short of a queue slot.
    tbx::Globals* globals = tbx::GetGlobals();
    const uint32_t size =
        globals && globals->GetEventManager() ? globals->GetEventManager()->GetEventSize(event.mType) : 0;
    std::memcpy(record.bytes, &event, std::min<size_t>(size ? size : sizeof(event), sizeof(record.bytes)));
    records.push_back(record);
    return false;
  }

  std::vector<uint16_t> Types() const {
    std::vector<uint16_t> types;
    for (const Record& record : records) types.push_back(record.type());
    return types;
  }

  std::vector<Record> records;
};

// Globals with a recorder registered ahead of everything else. The process's
// debugger, which globals register as a receiver, is taken off again: a
// foreground event (system code 1) played in a test would otherwise open its
// sockets, and they would stay open for every later test.
class InputWorld {
 public:
  InputWorld() : mCwd(mDir.path()), mGlobals(new tbx::Globals()) {
    tbx::SetGlobals(mGlobals);
    events()->RemoveEventReceiver(tbx::debugger::Debugger::GetInstance());
    events()->AddEventReceiver(&recorder, 10000);
  }
  ~InputWorld() {
    events()->RemoveEventReceiver(&recorder);
    delete mGlobals;
    tbx::SetGlobals(nullptr);
  }
  InputWorld(const InputWorld&) = delete;
  InputWorld& operator=(const InputWorld&) = delete;

  tbx::EventManager* events() const { return mGlobals->GetEventManager(); }
  tbx::InputManager* input() const { return mGlobals->GetInputManager(); }
  tbx::InputManagerImplSdl* sdl() const { return static_cast<tbx::InputManagerImplSdl*>(input()->GetImpl()); }
  // Resets the changed devices and delivers what was posted.
  void Dispatch() { events()->DispatchQueuedEvents(); }

  EventRecorder recorder;

 private:
  lanthorn::test::ScopedTempDir mDir{"lanthorn-input"};
  lanthorn::test::ScopedWorkingDirectory mCwd;
  tbx::Globals* mGlobals;
};

// What the console prints while the body runs, with the console switched on.
inline std::string CaptureConsole(const std::function<void()>& body) {
  const bool was = tbx::Console::SetEnabled(true);
  testing::internal::CaptureStdout();
  body();
  std::string text = testing::internal::GetCapturedStdout();
  tbx::Console::SetEnabled(was);
  return text;
}

}  // namespace tbx_test
