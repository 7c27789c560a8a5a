// The small modeless "Snap" dialog in which snapping is switched on and off
// and the snap kinds and the grid subdivision are chosen. Its controls are
// not built yet: the dialog shows its title and says so, and changes no
// setting.
#pragma once

#include <wx/dialog.h>

class CSnapDialog : public wxDialog {
 public:
  CSnapDialog(wxWindow* parent, wxWindowID id, const wxString& title = "Snap");

  // Sets the controls from the snap manager and the settings before each
  // show; with no controls yet there is nothing to set.
  void UpdateControls() {}
};
