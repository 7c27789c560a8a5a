// The plain status bar of the main window.
#include "MainWindow/MainStatusBar.h"

#include <wx/frame.h>

#include "MainWindow/CameraProperties.h"
#include "MainWindow/EditorProperties.h"

CMainStatusBar::CMainStatusBar(wxFrame* parent)
    : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE, "statusBar"),
      m_schemeViewer([this](const int& scheme) { ShowScheme(scheme); }) {
  static const int kWidths[7] = {-1, 90, 80, 40, 150, 150, 160};
  SetFieldsCount(7, kWidths);
  SetStatusText("Standard Editor Mode", 0);
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (CCameraProperties* record = settings ? settings->GetCameraProperties(0) : nullptr) {
    record->GetSchemeModel().AttachView(&m_schemeViewer);
    m_schemeController.Bind(&record->GetSchemeModel(), [record](const int& scheme) { record->SetScheme(scheme); });
    ShowScheme(record->GetScheme());
  }
}

void CMainStatusBar::SetScheme(int scheme) { m_schemeController.SetValue(scheme); }

void CMainStatusBar::ShowScheme(int scheme) {
  if (scheme < 0 || scheme > 6) return;
  SetStatusText(kCameraSchemeNames[scheme], 2);
}
