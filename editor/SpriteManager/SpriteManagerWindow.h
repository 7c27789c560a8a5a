// The sprite manager window. Its sprite views are not built yet: the frame
// says so, and its frame step has nothing to advance.
#pragma once

#include <wx/frame.h>

#include "WxEx/PendingPanel.h"

class CSpriteManagerWindow : public wxFrame {
 public:
  explicit CSpriteManagerWindow(wxWindow* parent) : wxFrame(parent, wxID_ANY, "Sprite Manager") {
    new CPendingPanel(this, wxID_ANY, "Sprite Manager");
  }
  // The frame step the main window runs every frame.
  void Tick() {}
};
