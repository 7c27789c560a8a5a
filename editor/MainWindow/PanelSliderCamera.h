// The "Camera Properties" dialog, which edits the camera settings records
// one notebook page each. Its pages and slider panels are not built yet: the
// dialog shows its title and says so, and changes no record.
#pragma once

#include <wx/dialog.h>

class CCameraPropertiesDialog : public wxDialog {
 public:
  explicit CCameraPropertiesDialog(wxWindow* parent);

  // Binds the pages to the settings' camera records before each show; with
  // no pages yet there is nothing to bind.
  void FillPanels() {}
};
