// The main window's side of the live link: the server that devices and
// emulators connect to, the connection the editor makes to a device, and the
// socket events through which both are served on the GUI thread.
#include <algorithm>

#include <wx/app.h>
#include <wx/socket.h>

#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/LiveLink.h"
#include "MainWindow/MainWindow.h"
#include "platform/dialogs.h"

void MainWindow::BindLiveLinkEvents() {
  if (m_liveLinkBound) return;
  m_liveLinkBound = true;
  Bind(wxEVT_SOCKET, &MainWindow::OnServerEvent, this, live_link::kServerEventId);
  Bind(wxEVT_SOCKET, &MainWindow::OnSocketEvent, this, live_link::kSocketEventId);
}

void MainWindow::StartServer() {
  if (m_pSocketServer != nullptr) return;
  BindLiveLinkEvents();
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  wxIPV4address address;
  // Other hosts reach the editor only when the settings say so.
  if (settings != nullptr && settings->IsOpenNetworkTools())
    address.AnyAddress();
  else
    address.Hostname("127.0.0.1");
  address.Service(static_cast<unsigned short>(settings != nullptr ? settings->GetLiveLinkPort()
                                                                   : live_link::kServerPort));
  // Re-binding while connections of an earlier run linger is allowed; a port
  // another program listens on still fails.
  m_pSocketServer = new wxSocketServer(address, wxSOCKET_REUSEADDR);
  if (m_pSocketServer->IsOk()) {
    EditorLogMessage("Server listening.");
    m_pSocketServer->SetEventHandler(*this, live_link::kServerEventId);
    m_pSocketServer->SetNotify(wxSOCKET_CONNECTION_FLAG);
    m_pSocketServer->Notify(true);
  } else {
    EditorLogError("Could not listen at the specified port !");
  }
}

void MainWindow::OnServerEvent(wxSocketEvent&) {
  wxSocketBase* socket = m_pSocketServer != nullptr ? m_pSocketServer->Accept(false) : nullptr;
  if (socket == nullptr) {
    EditorLogError("Couldn't accept a new connection");
    return;
  }
  EditorLogMessage("New client connection accepted");
  live_link::PrepareSocket(*socket);
  m_liveLinkSockets.push_back(socket);
  socket->SetEventHandler(*this, live_link::kSocketEventId);
  socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG);
  socket->Notify(true);
}

void MainWindow::DropSocket(wxSocketBase* socket) {
  EditorLogMessage("Deleting socket.");
  m_liveLinkSockets.erase(std::remove(m_liveLinkSockets.begin(), m_liveLinkSockets.end(), socket),
                          m_liveLinkSockets.end());
  socket->Notify(false);
  socket->Destroy();
}

void MainWindow::OnSocketEvent(wxSocketEvent& event) {
  wxSocketBase* socket = event.GetSocket();
  // An event of a connection already dropped (queued before it went).
  if (socket == nullptr ||
      std::find(m_liveLinkSockets.begin(), m_liveLinkSockets.end(), socket) == m_liveLinkSockets.end())
    return;
  if (!socket->IsConnected() || event.GetSocketEvent() == wxSOCKET_LOST) {
    DropSocket(socket);
    return;
  }
  if (event.GetSocketEvent() != wxSOCKET_INPUT) return;
  // While a request is served no further input is announced: the requests
  // of one connection are served one after another.
  socket->SetNotify(wxSOCKET_LOST_FLAG);
  if (!live_link::ServeRequest(*socket, m_liveLinkTimeoutMs)) {
    DropSocket(socket);
    return;
  }
  socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG);
}

void MainWindow::ConnectToDevice() {
  BindLiveLinkEvents();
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
  m_pHostLookup->Start(answer, m_liveLinkTimeoutMs, [this](bool resolved, const std::string& host) {
    // A window already closing connects nothing (a closed top-level window
    // is only scheduled for destruction until the next idle step).
    if (IsBeingDeleted() || wxTheApp->IsScheduledForDestruction(this)) return;
    auto* socket = new wxSocketClient();
    live_link::PrepareSocket(*socket);
    bool connected = false;
    if (resolved) {
      // The connection is made without dispatching GUI events, and waits no
      // longer than a read or a write would.
      const live_link::CBlockingWaits blocking(*socket);
      wxIPV4address address;
      // A dotted address: no second lookup.
      if (address.Hostname(wxString::FromUTF8(host)) && address.Service(live_link::kDevicePort)) {
        // A refusal is known at once; otherwise the attempt is in progress.
        connected = socket->Connect(address, false) ||
                    (socket->LastError() == wxSOCKET_WOULDBLOCK && socket->WaitOnConnect(0, m_liveLinkTimeoutMs) &&
                     socket->IsConnected());
      }
      const unsigned char hello = live_link::kDeviceHello;
      connected = connected && live_link::WriteAll(*socket, &hello, 1, m_liveLinkTimeoutMs);
    }
    if (!connected) {
      socket->Close();
      socket->Destroy();
      EditorLogError("Cannot connect to device!!!\n");
      return;
    }
    EditorLogMessage("Device connected...\n");
    m_liveLinkSockets.push_back(socket);
    socket->SetEventHandler(*this, live_link::kSocketEventId);
    socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG);
    socket->Notify(true);
  });
}

void MainWindow::StopLiveLink() {
  // A lookup still running answers nobody.
  delete m_pHostLookup;
  m_pHostLookup = nullptr;
  for (wxSocketBase* socket : m_liveLinkSockets) {
    socket->Notify(false);
    socket->Destroy();
  }
  m_liveLinkSockets.clear();
  if (m_pSocketServer != nullptr) {
    m_pSocketServer->Notify(false);
    m_pSocketServer->Destroy();
    m_pSocketServer = nullptr;
  }
}
