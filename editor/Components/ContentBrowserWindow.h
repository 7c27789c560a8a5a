// The content browser. Its views are not built yet: the window says so.
#pragma once

#include "WxEx/PendingFrame.h"

class CContentBrowserWindow : public CPendingFrame {
 public:
  explicit CContentBrowserWindow(wxWindow* parent)
      : CPendingFrame(parent, wxID_ANY, "Content Browser", "Components editor") {}
};
