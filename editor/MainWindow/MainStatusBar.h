// The status bar of the main window. This build is a plain status bar with
// the seven fields of the full one: field 0 the status text, field 2 the name
// of the level camera's control scheme, which follows the camera record.
// Its snapping display, buttons and sensitivity sliders are not built yet.
#pragma once

#include <wx/statusbr.h>

#include "MainWindow/ValueModel.h"

class wxFrame;

// The camera-control schemes 0 to 6 by name, in scheme order.
inline constexpr const char* kCameraSchemeNames[7] = {"Nyra",       "Nyra 2",  "Kovath", "Sevrin",
                                                      "WASD+Mouse", "Drubble", "Quorl"};

class CMainStatusBar : public wxStatusBar {
 public:
  // Follows the level camera's settings record (the first one) when the
  // settings exist, showing its scheme from the start.
  explicit CMainStatusBar(wxFrame* parent);

  // Hands the scheme to the level camera's record, as the scheme menu does;
  // the record ignores values above 6. Field 2 follows the record.
  void SetScheme(int scheme);
  // Writes the scheme's name into field 2; indices outside 0..6 leave it.
  void ShowScheme(int scheme);

 private:
  CallbackHolderViewer<int> m_schemeViewer;
  Controller<int> m_schemeController;
};
