// The engine's typed events (SScopedEvent) open profiler events only while
// a debugger client that completed the handshake is connected: a loopback
// client for the tests that watch them, with the device's engine debugger
// or, when there is none, one of its own.
#pragma once

#include <memory>

#include "../../tbx/tests/debuggerClient.h"
#include "orvane/debugger/CDebugger.h"
#include "tbx/debugger/debugger.h"

namespace orvane::test {

class CEngineEventsClient {
 public:
  CEngineEventsClient() {
    if (!debugger::CDebugger::getInstance()) {
      mOwn = std::make_unique<debugger::CDebugger>();
      mOwn->init(nullptr);
    }
    tbx::debugger::Debugger::GetInstance()->CompleteHandshake();
  }
  CEngineEventsClient(const CEngineEventsClient&) = delete;
  CEngineEventsClient& operator=(const CEngineEventsClient&) = delete;

  tbx_test::DebuggerClient& client() { return mClient; }
  debugger::CDebugger& engineDebugger() { return *debugger::CDebugger::getInstance(); }

 private:
  tbx_test::DebuggerSockets mSockets;
  tbx_test::DebuggerClient mClient;
  std::unique_ptr<debugger::CDebugger> mOwn;
};

}  // namespace orvane::test
