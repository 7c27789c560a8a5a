// The effects editor frame that the application keeps from start-up. Its
// editor is not built yet: the frame says so.
#pragma once

#include "WxEx/PendingFrame.h"

class CEffectsWindow : public CPendingFrame {
 public:
  explicit CEffectsWindow(wxWindow* parent)
      : CPendingFrame(parent, wxID_ANY, "Cindel Effects Editor", "Effects window") {}
};
