// The library editors frame: the game-objects, states, animation-set and
// animation-tree editors in one notebook. Its pages are not built yet: the
// frame says so, and its frame step has no page to advance.
#pragma once

#include <wx/frame.h>

#include "WxEx/PendingPanel.h"

class CMultiWindow : public wxFrame {
 public:
  explicit CMultiWindow(wxWindow* parent) : wxFrame(parent, wxID_ANY, "Library Editors") {
    new CPendingPanel(this, wxID_ANY, "Library Editors");
  }
  // The frame step the main window runs every frame.
  void Tick() {}
};
