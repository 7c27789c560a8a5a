// The light build options dialog, shown modally before a bake. Its options
// are not built yet: the dialog says so.
#pragma once

#include "WxEx/PendingFrame.h"

class CLightBuildWindow : public CPendingDialog {
 public:
  CLightBuildWindow(wxWindow* parent, wxWindowID id)
      : CPendingDialog(parent, id, "Light Build", "Light build and lightmap options windows") {}
};
