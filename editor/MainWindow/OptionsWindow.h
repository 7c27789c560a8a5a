// The options and shortcut set-up windows of the main window. Their pages
// are not built yet: each window says so.
#pragma once

#include "WxEx/PendingFrame.h"

class COptionsWindow : public CPendingFrame {
 public:
  COptionsWindow(wxWindow* parent, wxWindowID id, const wxString& title)
      : CPendingFrame(parent, id, title, "Options dialog") {}
  // Sets the pages from the editor settings.
  void Reload() {}
};

class CShortcutsWindow : public CPendingFrame {
 public:
  CShortcutsWindow(wxWindow* parent, wxWindowID id, const wxString& title)
      : CPendingFrame(parent, id, title, "Shortcut set-up dialog") {}
  // Sets the table from the shortcut table.
  void Reload() {}
};
