// The plug-in manager dialog, in which the plug-in libraries a level names
// are listed. Its lists are not built yet: the dialog says so.
#pragma once

#include "WxEx/PendingFrame.h"

class CManageDllWindow : public CPendingDialog {
 public:
  CManageDllWindow(wxWindow* parent, wxWindowID id, const wxString& title)
      : CPendingDialog(parent, id, title, "Explorer panes") {}
};
