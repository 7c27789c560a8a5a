// The editor's main frame with its "Console" pane.
#include "MainWindow/MainWindow.h"

#include <wx/window.h>

#include "Application.h"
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
  m_auiManager.Update();
  if (CLogManager* log = CLogManager::GetSingleton()) log->SetLogWindow(m_pLogWindow->GetTextCtrl());
  Bind(wxEVT_CLOSE_WINDOW, &MainWindow::OnClose, this);
  if (!wxGetApp().IsBatchMode()) StartServer();
}

MainWindow::~MainWindow() {
  StopLiveLink();
  if (CLogManager* log = CLogManager::GetSingleton()) log->SetLogWindow(nullptr);
  m_auiManager.UnInit();
  if (wxTheApp) wxGetApp().ClearMainWindow();
}

bool MainWindow::IsApplicationFocused() const { return wxGetActiveWindow() != nullptr; }

void MainWindow::UpdateFrame() {}
