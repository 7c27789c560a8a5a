// The editor's main frame with its "Console" pane.
#include "MainWindow/MainWindow.h"

#include <wx/time.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "Application.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "LogManager/LogManager.h"
#include "LogManager/LogWindow.h"
#include "MainWindow/EditorProperties.h"

namespace {

wxPoint SettingsPosition() {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings ? settings->GetMainWindowPosition() : wxDefaultPosition;
}

wxSize SettingsSize() {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings ? settings->GetMainWindowSize() : wxSize(1024, 768);
}

}  // namespace

MainWindow::MainWindow(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, SettingsPosition(), SettingsSize()), m_pLogWindow(nullptr) {
  m_auiManager.SetManagedWindow(this);
  m_pLogWindow = new CLogWindow(this, wxID_ANY);
  m_auiManager.AddPane(m_pLogWindow,
                       wxAuiPaneInfo().Name("Console").Caption("Console").Center().CloseButton(false));
  CreateLevelViews();
  m_auiManager.Update();
  if (CLogManager* log = CLogManager::GetSingleton()) log->SetLogWindow(m_pLogWindow->GetTextCtrl());
}

MainWindow::~MainWindow() {
  if (CLogManager* log = CLogManager::GetSingleton()) log->SetLogWindow(nullptr);
  m_auiManager.UnInit();
  if (wxTheApp) wxGetApp().ClearMainWindow();
}

bool MainWindow::IsApplicationFocused() const { return wxGetActiveWindow() != nullptr; }

void MainWindow::UpdateFrame() {}

// ---- The level viewport ----

void MainWindow::CreateLevelViews() {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  const SViewSettings view = settings ? settings->GetFirstWindow() : SViewSettings();
  m_pLevelWindow = new CLevelWindow(this, CLevelWindow::kFirstBaseId, view, wxID_ANY, wxDefaultPosition,
                                    wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
  m_auiManager.AddPane(
      m_pLevelWindow, wxAuiPaneInfo().Name("CenterCanvas").CenterPane().CloseButton(false).PaneBorder(false));
  m_auiManager.GetPane(m_pLogWindow).Bottom().BestSize(wxSize(-1, 150));
}

int MainWindow::InitLevelViews() {
  if (m_pLevelWindow == nullptr) return 0;
  const int result = m_pLevelWindow->InitCanvas();
  if (result != 0)
    if (CLogManager* log = CLogManager::GetSingleton())
      log->LogError(
          wxString::Format("The render device cannot be created (%d): models will not load.", result));
  return result;
}
