// Named traces reach the trace hook installed in the framework globals, and
// do nothing without one.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tbx/app/globals.h"
#include "tbx/debugger/profiler.h"
#include "testSupport.h"

namespace {

class RecordingTraceHook : public tbx::debugger::TraceHook {
 public:
  void BeginNamedTrace(const char* name) override { events.push_back(std::string("begin ") + name); }
  void EndNamedTrace() override { events.push_back("end"); }
  std::vector<std::string> events;
};

}  // namespace

TEST(NamedTrace, GoesToTheInstalledHookAndNowhereWithoutOne) {
  lanthorn::test::ScopedTempDir folder("tbx-trace");
  lanthorn::test::ScopedWorkingDirectory inFolder(folder.path());  // the globals' log file goes here
  tbx::Globals* previous = tbx::GetGlobals();

  tbx::SetGlobals(nullptr);
  tbx::debugger::BeginNamedTrace("read");
  tbx::debugger::EndNamedTrace();

  auto globals = std::make_unique<tbx::Globals>();
  tbx::SetGlobals(globals.get());
  tbx::debugger::BeginNamedTrace("read");  // no hook installed yet
  RecordingTraceHook hook;
  globals->SetTraceHook(&hook);
  tbx::debugger::BeginNamedTrace("read");
  tbx::debugger::EndNamedTrace();
  tbx::debugger::BeginNamedTrace("callback");
  tbx::debugger::EndNamedTrace();
  globals->SetTraceHook(nullptr);
  tbx::debugger::EndNamedTrace();

  EXPECT_EQ(hook.events, (std::vector<std::string>{"begin read", "end", "begin callback", "end"}));
  tbx::SetGlobals(previous);
}
