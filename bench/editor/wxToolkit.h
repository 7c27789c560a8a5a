// Starts the GUI toolkit once for the benchmarks of the program that draw
// with it; it starts only once a process, whichever benchmark comes first.
#pragma once

#include <wx/app.h>
#include <wx/init.h>

#include "platform/dialogs.h"

namespace lanthorn::bench {

// True when the toolkit runs (false without a display).
inline bool StartToolkitOnce() {
  static const bool started = [] {
    if (!platform::dialogs::HasDisplay()) return false;
    if (wxTheApp != nullptr) return true;
    wxApp::SetInstance(new wxApp());
    static int argc = 1;
    static char name[] = "editor_bench";
    static char* argv[] = {name, nullptr};
    return wxEntryStart(argc, argv);
  }();
  return started;
}

}  // namespace lanthorn::bench
