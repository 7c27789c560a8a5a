// Lanthorn, the level editor.
#include <cstdio>

#include "Orvane/MainOrvaneDevice.h"

int main(int argc, char** argv) {
  auto* device = new CMainOrvaneDevice(argc, argv);
  const bool started = device->InitCanvas(640, 480);
  if (started) device->Tick();
  delete device;
  if (started)
    std::fprintf(
        stderr,
        "lanthorn: the editor's windows are not built yet; the framework started and stopped cleanly.\n");
  else
    std::fprintf(stderr, "lanthorn: the framework failed to start.\n");
  return 1;
}
