// The align tool window, in which the selection is aligned to a target. Its
// controls are not built yet: the window says so.
#pragma once

#include "WxEx/PendingFrame.h"

class CAlignTool_Window : public CPendingFrame {
 public:
  explicit CAlignTool_Window(wxWindow* parent) : CPendingFrame(parent, wxID_ANY, "Align", "Level tool windows") {}

  // Reads the selection again.
  void RefreshFromSelection() {}
};
