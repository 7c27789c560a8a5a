// The sound browser that the sound rows of the property grids and the main
// window open modally. This build has no sound packs to browse: the browser
// shows how to get them, lets every event of its form go on and never
// selects a sound.
#pragma once

#include "Forms/SoundsWindowForm.h"

class CSoundManagerWindow : public CSoundsWindowForm {
 public:
  static constexpr const char* kText =
      "Enable the BRUM_USE_SOUNDPACK_XML define and recompile the editor to benefit from this feature.";

  // The browser is always titled "Sounds", whatever the title asked for.
  CSoundManagerWindow(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString);

  // The browser always has something to show.
  bool IsReady() const { return true; }
  // Without a sound pack there is nothing to preselect or to choose.
  void SetSelectedSound(const wxString&) {}
  wxString GetSelectedSound() const { return wxString(); }
};
