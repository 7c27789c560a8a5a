// The sound browser the main window opens modally: this build has no sound
// packs to browse, so the window only says how to get them.
#pragma once

#include "SoundManager/SoundsWindowForm.h"

class CSoundManagerWindow : public CSoundsWindowForm {
 public:
  static constexpr const char* kText =
      "Enable the BRUM_USE_SOUNDPACK_XML define and recompile the editor to benefit from this feature.";

  explicit CSoundManagerWindow(wxWindow* parent);

  // The window always has something to show.
  bool IsReadyToShow() const { return true; }
};
