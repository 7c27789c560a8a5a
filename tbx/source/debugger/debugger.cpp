// The remote debugger's stand-in: registration point and honest refusals.
#include "tbx/debugger/debugger.h"

#include "tbx/debug/logger.h"

namespace tbx::debugger {

Debugger* Debugger::GetInstance() {
  static Debugger sInstance;
  return &sInstance;
}

bool Debugger::Init(int32_t graphicsApi) {
  (void)graphicsApi;
  if (!mReportedUnavailable.exchange(true))
    tbx::Log("debugger", 1, "the remote debugger is not available in this build (no networking yet)\n");
  return false;
}

void LaunchClient(bool console) {
  tbx::Log("debugger", 1, "the debugger client%s is not available in this build\n",
           console ? " (console)" : "");
}

}  // namespace tbx::debugger
