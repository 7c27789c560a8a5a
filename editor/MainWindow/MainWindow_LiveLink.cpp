// The main window's side of the live link: the server that devices and
// emulators connect to and the connection the editor makes to a device, both
// served on the GUI thread from the event loop.
#include <wx/app.h>

#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/LiveLink.h"
#include "MainWindow/MainWindow.h"
#include "platform/dialogs.h"

live_link::CServer& MainWindow::LiveLink() {
  if (m_pSocketServer == nullptr) {
    m_pSocketServer = new live_link::CServer();
    m_pSocketServer->SetTimeout(m_liveLinkTimeoutMs);
  }
  return *m_pSocketServer;
}

void MainWindow::StartServer() {
  if (m_pSocketServer != nullptr && m_pSocketServer->IsListening()) return;
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  // Other hosts reach the editor only when the settings say so.
  const bool everyAddress = settings != nullptr && settings->IsOpenNetworkTools();
  LiveLink().Start(settings != nullptr ? settings->GetLiveLinkPort() : live_link::kServerPort, everyAddress);
}

void MainWindow::SetLiveLinkTimeout(int milliseconds) {
  m_liveLinkTimeoutMs = milliseconds;
  if (m_pSocketServer != nullptr) m_pSocketServer->SetTimeout(milliseconds);
}

void MainWindow::ConnectToDevice() {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  platform::dialogs::TextRequest question;
  question.caption = "Connect ...";
  question.message = "Enter the address of the device:";
  question.text = settings != nullptr ? settings->GetLastDevice().utf8_string() : std::string("localhost");
  std::string answer;
  if (!platform::dialogs::AskText(question, answer) || answer.empty()) {
    EditorLogError("No device specified!!!\n");
    return;
  }
  if (settings != nullptr) settings->SetLastDevice(wxString::FromUTF8(answer));

  // The name is looked up on a thread of its own: a slow resolver leaves the
  // window working, and one slower than the time-out fails the connection.
  if (m_pHostLookup == nullptr) m_pHostLookup = new live_link::CHostLookup();
  m_pHostLookup->Start(answer, m_liveLinkTimeoutMs, [this](bool resolved, const std::string& address) {
    // A window already closing connects nothing (a closed top-level window
    // is only scheduled for destruction until the next idle step).
    if (IsBeingDeleted() || wxTheApp->IsScheduledForDestruction(this)) return;
    if (!resolved) {
      EditorLogError("Cannot connect to device!!!\n");
      return;
    }
    // The connection is made without waiting; its outcome is logged when
    // it is known, at the latest when the time-out is over.
    LiveLink().ConnectToDevice(address, live_link::kDevicePort);
  });
}

void MainWindow::StopLiveLink() {
  // A lookup still running answers nobody.
  delete m_pHostLookup;
  m_pHostLookup = nullptr;
  delete m_pSocketServer;
  m_pSocketServer = nullptr;
}
