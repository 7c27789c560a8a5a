// A frame holding one level window, shown, whose canvas is on screen: what
// the tests that draw through a level canvas on a real context start from.
#pragma once

#include <wx/frame.h>
#include <wx/utils.h>

#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "renderDeviceWindow.h"

namespace lanthorn::test {

// The frame goes to the closer; the canvas is not initialised yet.
inline CLevelWindow* ShowLevelWindowFrame(FrameCloser& closer, const char* title, const wxSize& size) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, size);
  closer.frame = frame;
  CLevelWindow* window = new CLevelWindow(frame, CLevelWindow::kFirstBaseId, SViewSettings{});
  frame->Show();
  const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
  while (!window->GetCanvas()->IsShownOnScreen() && wxGetLocalTimeMillis() < deadline) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  return window;
}

}  // namespace lanthorn::test
