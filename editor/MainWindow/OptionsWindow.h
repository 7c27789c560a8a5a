// The options window of the main window. Its pages are not built yet: the
// window says so.
#pragma once

#include "WxEx/PendingFrame.h"

class COptionsWindow : public CPendingFrame {
 public:
  COptionsWindow(wxWindow* parent, wxWindowID id, const wxString& title)
      : CPendingFrame(parent, id, title, "Options dialog") {}
  // Sets the pages from the editor settings.
  void Reload() {}
};
