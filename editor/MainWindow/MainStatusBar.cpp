// The plain status bar of the main window.
#include "MainWindow/MainStatusBar.h"

#include <wx/frame.h>

CMainStatusBar::CMainStatusBar(wxFrame* parent)
    : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE, "statusBar") {
  static const int kWidths[7] = {-1, 90, 80, 40, 150, 150, 160};
  SetFieldsCount(7, kWidths);
  SetStatusText("Standard Editor Mode", 0);
}

void CMainStatusBar::ShowScheme(int scheme) {
  if (scheme < 0 || scheme > 6) return;
  SetStatusText(kCameraSchemeNames[scheme], 2);
}
