// The lightmapper configuration window. Its settings are not built yet: the
// window says so. It is made anew on each request and goes when closed.
#pragma once

#include "WxEx/PendingFrame.h"

class CBeastConfigWindow : public CPendingFrame {
 public:
  CBeastConfigWindow(wxWindow* parent, wxWindowID id, const wxString& title)
      : CPendingFrame(parent, id, title, "Lightmapper configuration window") {}
};
