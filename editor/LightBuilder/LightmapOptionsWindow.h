// The lightmap options window. Its options are not built yet: the window
// says so.
#pragma once

#include "WxEx/PendingFrame.h"

class CLightmapOptionsWindow : public CPendingFrame {
 public:
  explicit CLightmapOptionsWindow(wxWindow* parent)
      : CPendingFrame(parent, wxID_ANY, "Lightmap Options", "Light build and lightmap options windows") {}
};
