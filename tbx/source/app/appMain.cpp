// Entry of a stand-alone framework program. Kept apart from the application
// object so that programs that host the framework themselves (the editor) do
// not need to provide tbx::CreateApp.
#include <cstdlib>

#include "tbx/app/app.h"
#include "tbx/core/assert.h"

namespace tbx {

namespace {

bool gHasExitedGracefully = false;

// Reports a program that leaves through the C exit from inside its loop.
void ExitGuard() {
  TBX_ASSERT_MSG(gHasExitedGracefully,
                 "dont use exit() to exit, it's better to use tbx::App::Stop(returnValue) instead");
}

}  // namespace

int32_t Main(int argc, char** argv) {
  std::atexit(ExitGuard);
  const int32_t result = RunApp(argc, argv);
  gHasExitedGracefully = true;
  return result;
}

int32_t RunApp(int argc, char** argv) {
  Globals* globals = CreateGlobals();
  globals->SetArguments(argc, argv);
  App* app = CreateApp(argc, argv);
  ParseLaunchArguments(argc, argv, std::getenv("DEVICE"), GetLaunchOptions());

  int32_t result = 0;
  if (app != nullptr && app->Startup()) {
    result = app->Execute();
    app->Destroy();
  }
  delete globals;
  SetGlobals(nullptr);
  return result;
}

}  // namespace tbx
