// The live link's requests and its server: each connection's protocol as a
// small state machine that its socket's readiness drives, the payload of each
// request, and the watches that hand readiness over from the event loop.
#include "MainWindow/LiveLink.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>

#include "GameObjects/GameObjectsManager.h"
#include "IO/MemoryStream.h"
#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "Solution/Solution.h"

namespace live_link {
namespace {

namespace sockets = platform::sockets;

// The initial capacity of a payload stream.
constexpr int kPayloadCapacity = 1024;
// How many unknown request bytes one event lets go of, and how many pending
// connections one event takes: the rest waits for the next round.
constexpr size_t kSkipsPerEvent = 64 * 1024;
constexpr int kAcceptsPerEvent = 64;
// How long the server stops listening when the system could not hand over
// a connection (out of descriptors): the connection stays pending.
constexpr int kAcceptRetryMs = 200;

// Builds the reply (N, then the payload; N = 0 when the body could not be
// written) with the writer.
bool BuildReply(std::vector<unsigned char>& reply, bool (*writer)(CMemoryStream&)) {
  CMemoryStream stream(kPayloadCapacity);
  stream.BeginStringTable(false);
  const bool written = writer(stream);
  stream.EndStringTable();
  const bool payload = written && !stream.HasError();
  const int size = payload ? stream.GetSize() : 0;
  reply.assign({static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24)});
  if (size > 0) reply.insert(reply.end(), stream.GetBuffer(), stream.GetBuffer() + size);
  return payload;
}

Clock::time_point After(int milliseconds) { return Clock::now() + std::chrono::milliseconds(milliseconds); }

// The requests: the byte, the line logged before the reply (none for the
// object references) and the writer of the payload's body.
struct SLinkRequest {
  unsigned char byte;
  const char* line;
  bool (*writer)(CMemoryStream&);
};

const SLinkRequest* FindLinkRequest(unsigned char byte) {
  static const SLinkRequest requests[] = {
      {kObjectReferences, nullptr, WriteObjectReferences},
      {kLevel, "Sending level", WriteLevel},
      {kLevelInfo, "Sending level info", WriteLevelInfo},
      {kGame, "Sending Game", WriteGame},
  };
  for (const SLinkRequest& request : requests)
    if (request.byte == byte) return &request;
  return nullptr;
}

}  // namespace

bool SendObjectReferences(std::vector<unsigned char>& reply) { return BuildReply(reply, WriteObjectReferences); }

bool SendLevel(std::vector<unsigned char>& reply) {
  EditorLogMessage("Sending level");
  return BuildReply(reply, WriteLevel);
}

bool SendLevelInfo(std::vector<unsigned char>& reply) {
  EditorLogMessage("Sending level info");
  return BuildReply(reply, WriteLevelInfo);
}

bool SendGame(std::vector<unsigned char>& reply) {
  EditorLogMessage("Sending Game");
  return BuildReply(reply, WriteGame);
}

bool WriteObjectReferences(CMemoryStream& stream) {
  CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  if (objects == nullptr) return false;
  objects->LinkTemplates();
  return objects->ExportObjectReferences(stream, -1);
}

bool WriteLevel(CMemoryStream& stream) {
  CLevelManager* level = CLevelManager::GetSingleton();
  return level != nullptr && level->ExportToStream(stream, nullptr);
}

bool WriteLevelInfo(CMemoryStream& stream) {
  const CLevelManager* level = CLevelManager::GetSingleton();
  stream.WriteString(level != nullptr ? level->GetLevelPath() : wxString());
  stream.WriteString(level != nullptr ? level->GetLevelName() : wxString());
  return true;
}

bool WriteGame(CMemoryStream& stream) {
  if (const CSolution* solution = CSolution::GetSingleton()) solution->WriteContentPaths(stream);
  return true;
}

// ---- One connection ----

CConnection::CConnection(sockets::Handle socket, int replyTimeMs, int idleMs)
    : CConnection(socket, replyTimeMs, EPhase::kRequest) {
  m_connected = true;
  SetIdleTimeout(idleMs);
}

CConnection::CConnection(sockets::Handle socket, int timeMs, EPhase phase)
    : m_socket(socket), m_timeMs(timeMs), m_phase(phase) {}

std::unique_ptr<CConnection> CConnection::ToDevice(sockets::Handle socket, int timeoutMs) {
  std::unique_ptr<CConnection> connection(new CConnection(socket, timeoutMs, EPhase::kConnecting));
  connection->m_deadline = After(timeoutMs);
  return connection;
}

CConnection::~CConnection() { sockets::Close(m_socket); }

EWait CConnection::Service() {
  switch (m_phase) {
    case EPhase::kConnecting:
      return Connecting();
    case EPhase::kHello:
    case EPhase::kReply:
      return Sending();
    case EPhase::kRequest:
      return Request();
    case EPhase::kAcknowledge:
      return Acknowledgement();
  }
  return EWait::kGone;
}

void CConnection::SetIdleTimeout(int milliseconds) {
  m_idleMs = milliseconds;
  m_idleDeadline = m_idleMs > 0 && m_phase == EPhase::kRequest ? After(m_idleMs) : Clock::time_point::max();
}

Clock::time_point CConnection::NextDue() const {
  Clock::time_point next = std::min(m_deadline, m_idleDeadline);
  if (m_burstLogged >= kLinesPerBurst) next = std::min(next, m_burstStart + std::chrono::milliseconds(kBurstWindowMs));
  return next;
}

bool CConnection::Tick(Clock::time_point now) {
  if (m_deadline <= now) {
    Expire();
    return false;
  }
  // Nothing asked for within the idle time: the place goes to others.
  if (m_idleDeadline <= now && m_phase == EPhase::kRequest) return false;
  if (m_burstLogged >= kLinesPerBurst && m_burstStart + std::chrono::milliseconds(kBurstWindowMs) <= now) {
    // A window with counted requests goes on as the same burst; a quiet one
    // ends it and the next requests have their lines again.
    if (m_quietServed > 0)
      LogBurst();
    else
      m_burstLogged = 0;
    m_burstStart = now;
  }
  return true;
}

bool CConnection::CountInBurst() {
  const Clock::time_point now = Clock::now();
  if (now >= m_burstStart + std::chrono::milliseconds(kBurstWindowMs)) {
    if (m_quietServed > 0)
      LogBurst();
    else
      m_burstLogged = 0;
    m_burstStart = now;
  }
  if (m_burstLogged < kLinesPerBurst) {
    ++m_burstLogged;
    return true;
  }
  ++m_quietServed;
  return false;
}

void CConnection::LogBurst() {
  if (m_quietServed == 0) return;
  wxString line = wxString::Format("Live link burst: %lu more requests served, %lu failed", m_quietServed, m_quietFailed);
  if (m_quietLines > 0) line += wxString::Format(", %lu log lines held back", m_quietLines);
  EditorLogMessage(line);
  m_quietServed = 0;
  m_quietFailed = 0;
  m_quietLines = 0;
}

void CConnection::Finish() {
  LogBurst();
  if (m_unknownBytes > 0)
    EditorLogMessage(wxString::Format("Live link client sent %lu unknown request bytes", m_unknownBytes));
}

void CConnection::Expire() {
  if (m_phase == EPhase::kConnecting)
    EditorLogError("Cannot connect to device!!!\n");
  else if (m_phase == EPhase::kReply || m_phase == EPhase::kAcknowledge)
    // An acknowledgement that comes late would be read as the next request:
    // the connection is given up.
    EditorLogError("Operation failed!");
  m_deadline = Clock::time_point::max();
}

EWait CConnection::Connecting() {
  const sockets::Status status = sockets::FinishConnect(m_socket);
  if (status == sockets::Status::kWouldBlock) return EWait::kWrite;
  m_deadline = Clock::time_point::max();
  if (status != sockets::Status::kDone) {
    EditorLogError("Cannot connect to device!!!\n");
    return EWait::kGone;
  }
  m_connected = true;
  EditorLogMessage("Device connected...\n");
  m_out.assign(1, kDeviceHello);
  m_sent = 0;
  m_phase = EPhase::kHello;
  m_deadline = After(m_timeMs);
  return Sending();
}

EWait CConnection::Sending() {
  while (m_sent < m_out.size()) {
    const sockets::Transfer sent = sockets::Send(m_socket, m_out.data() + m_sent, m_out.size() - m_sent);
    if (sent.status == sockets::Status::kWouldBlock) return EWait::kWrite;
    m_bytes += sent.bytes;
    if (sent.status != sockets::Status::kDone) {
      // A reply not written whole leaves the peer out of step with the
      // stream: the connection is given up.
      if (m_phase == EPhase::kReply) EditorLogError("Operation failed!");
      return EWait::kGone;
    }
    m_sent += sent.bytes;
  }
  m_out.clear();
  m_out.shrink_to_fit();
  if (m_phase == EPhase::kHello) {
    m_phase = EPhase::kRequest;
    m_deadline = Clock::time_point::max();
    return EWait::kRead;
  }
  m_phase = EPhase::kAcknowledge;
  return Acknowledgement();
}

EWait CConnection::Request() {
  // Unknown bytes are let go one by one up to the next request among what
  // arrived. They draw one error line for the connection and are counted,
  // so a peer sending garbage cannot flood the log.
  for (size_t skipped = 0; skipped < kSkipsPerEvent; ++skipped) {
    unsigned char byte = 0;
    const sockets::Status got = ReadByte(byte);
    if (got == sockets::Status::kWouldBlock) return EWait::kRead;
    if (got != sockets::Status::kDone) return EWait::kGone;
    const SLinkRequest* request = FindLinkRequest(byte);
    if (request == nullptr) {
      ++m_unknownBytes;
      if (!m_unknownLogged) EditorLogError("Unknown request id received from client");
      m_unknownLogged = true;
      continue;
    }
    ++m_requests;
    m_idleDeadline = Clock::time_point::max();
    m_loud = CountInBurst();
    if (m_loud) {
      if (request->line != nullptr) EditorLogMessage(request->line);
      m_payload = BuildReply(m_out, request->writer);
    } else {
      // A quiet request's own lines go into the burst's count as well.
      CLogManager::CScopedMute mute;
      m_payload = BuildReply(m_out, request->writer);
      m_quietLines += mute.GetHeldBack();
    }
    m_sent = 0;
    m_phase = EPhase::kReply;
    m_deadline = After(m_timeMs);
    return Sending();
  }
  return EWait::kRest;
}

EWait CConnection::Acknowledgement() {
  unsigned char acknowledgement = 0;
  const sockets::Status got = ReadByte(acknowledgement);
  if (got == sockets::Status::kWouldBlock) return EWait::kRead;
  m_phase = EPhase::kRequest;
  m_deadline = Clock::time_point::max();
  if (got != sockets::Status::kDone) {
    EditorLogError("Operation failed!");
    return EWait::kGone;
  }
  const bool succeeded = acknowledgement == kAcknowledge && m_payload;
  if (!m_loud) {
    if (!succeeded) ++m_quietFailed;
  } else if (succeeded) {
    EditorLogMessage("Operation succes!");
  } else {
    EditorLogError("Operation failed!");
  }
  if (m_idleMs > 0) m_idleDeadline = After(m_idleMs);
  return EWait::kRest;
}

sockets::Status CConnection::ReadByte(unsigned char& byte) {
  if (m_inNext == m_inEnd) {
    const sockets::Transfer got = sockets::Receive(m_socket, m_in.data(), m_in.size());
    if (got.status != sockets::Status::kDone) return got.status;
    m_bytes += got.bytes;
    m_inNext = 0;
    m_inEnd = got.bytes;
  }
  byte = m_in[m_inNext++];
  return sockets::Status::kDone;
}

// ---- The server and its watches ----

// A connection and its watch in the event loop. The event loop calls the
// link itself, so a link dropped during one of its calls stays until the
// call is over.
struct CServer::SLink : wxEventLoopSourceHandler {
  SLink(CServer& owner, uint64_t linkId, std::unique_ptr<CConnection> made, bool wasAccepted)
      : server(owner), id(linkId), connection(std::move(made)), accepted(wasAccepted) {}
  void OnReadWaiting() override { server.OnSocketEvent(id); }
  void OnWriteWaiting() override { server.OnSocketEvent(id); }
  void OnExceptionWaiting() override { server.OnSocketEvent(id); }

  CServer& server;
  const uint64_t id;
  std::unique_ptr<CConnection> connection;
  const bool accepted;
  std::unique_ptr<wxEventLoopSource> source;
  int flags = 0;
  bool gone = false;
  // Waiting in the server's list for the next turn.
  bool ready = false;
};

class CServer::CListenerWatch : public wxEventLoopSourceHandler {
 public:
  explicit CListenerWatch(CServer& server) : m_server(server) {}
  void OnReadWaiting() override { m_server.OnServerEvent(); }
  void OnWriteWaiting() override {}
  void OnExceptionWaiting() override { m_server.OnServerEvent(); }

 private:
  CServer& m_server;
};

CServer::CServer()
    : m_listenerWatch(std::make_unique<CListenerWatch>(*this)), m_turnTimer(this), m_timer(this), m_retryTimer(this) {
  Bind(wxEVT_TIMER, &CServer::OnTimer, this, m_timer.GetId());
  Bind(wxEVT_TIMER, &CServer::OnRetryTimer, this, m_retryTimer.GetId());
  Bind(wxEVT_TIMER, &CServer::OnTurnTimer, this, m_turnTimer.GetId());
}

CServer::~CServer() {
  m_timer.Stop();
  m_retryTimer.Stop();
  m_turnTimer.Stop();
  m_listenerSource.reset();
  sockets::Close(m_listener);
  for (const std::unique_ptr<SLink>& link : m_links) link->source.reset();
  m_links.clear();
}

bool CServer::Start(int port, bool everyAddress) {
  if (IsListening()) return true;
  m_listener = sockets::Listen(port, everyAddress);
  if (IsListening()) WatchListener(true);
  if (!IsListening() || !m_listenerSource) {
    sockets::Close(m_listener);
    m_listener = sockets::kNoSocket;
    m_listenerSource.reset();
    EditorLogError("Could not listen at the specified port !");
    return false;
  }
  EditorLogMessage("Server listening.");
  return true;
}

int CServer::GetPort() const { return sockets::LocalPort(m_listener); }

std::string CServer::GetAddress() const { return sockets::LocalAddress(m_listener); }

void CServer::SetIdleTimeout(int milliseconds) {
  m_idleMs = milliseconds;
  for (const std::unique_ptr<SLink>& link : m_links)
    if (link->accepted && !link->gone) link->connection->SetIdleTimeout(milliseconds);
  ArmTimer();
}

unsigned long CServer::GetUnknownBytes() const {
  unsigned long bytes = m_unknownBytes;
  for (const std::unique_ptr<SLink>& link : m_links)
    if (!link->gone) bytes += link->connection->GetUnknownBytes();
  return bytes;
}

size_t CServer::GetAcceptedCount() const {
  return static_cast<size_t>(std::count_if(m_links.begin(), m_links.end(),
                                           [](const std::unique_ptr<SLink>& link) { return link->accepted && !link->gone; }));
}

void CServer::ConnectToDevice(const std::string& address, int port) {
  sockets::Handle socket = sockets::kNoSocket;
  if (sockets::Connect(address, port, socket) == sockets::Status::kFailed) {
    EditorLogError("Cannot connect to device!!!\n");
    return;
  }
  m_links.push_back(std::make_unique<SLink>(*this, m_nextId++, CConnection::ToDevice(socket, m_timeoutMs), false));
  OnSocketEvent(m_links.back()->id);
}

void CServer::OnServerEvent() {
  ++m_inEvent;
  for (int i = 0; i < kAcceptsPerEvent; ++i) {
    sockets::Handle socket = sockets::kNoSocket;
    const sockets::Status status = sockets::Accept(m_listener, socket);
    if (status == sockets::Status::kWouldBlock) break;
    if (status != sockets::Status::kDone) {
      // The connection stays pending and the listener ready: without a
      // pause this would run again at once.
      EditorLogError("Couldn't accept a new connection");
      WatchListener(false);
      m_retryTimer.StartOnce(kAcceptRetryMs);
      break;
    }
    if (GetAcceptedCount() >= kMaxConnections) {
      sockets::Close(socket);
      if (!m_refusing) EditorLogError("Too many live link connections: new ones are refused");
      m_refusing = true;
      continue;
    }
    EditorLogMessage("New client connection accepted");
    m_links.push_back(std::make_unique<SLink>(*this, m_nextId++,
                                              std::make_unique<CConnection>(socket, m_timeoutMs, m_idleMs), true));
    Apply(*m_links.back(), EWait::kRead);
  }
  --m_inEvent;
  ArmTimer();
}

void CServer::OnSocketEvent(uint64_t id) {
  SLink* link = Find(id);
  if (link == nullptr) return;
  ++m_inEvent;
  Apply(*link, link->connection->Service());
  --m_inEvent;
  ArmTimer();
}

void CServer::Apply(SLink& link, EWait wait) {
  switch (wait) {
    case EWait::kRead:
      Watch(link, wxEVENT_SOURCE_INPUT | wxEVENT_SOURCE_EXCEPTION);
      break;
    case EWait::kWrite:
      Watch(link, wxEVENT_SOURCE_OUTPUT | wxEVENT_SOURCE_EXCEPTION);
      break;
    case EWait::kRest:
      // The next request of this connection waits for the next turn, after
      // the window had a pause to redraw and take its input.
      Watch(link, 0);
      Resume(link);
      break;
    case EWait::kGone:
      Drop(link);
      break;
  }
}

void CServer::Watch(SLink& link, int flags) {
  if (link.flags == flags && (flags == 0 || link.source)) return;
  link.source.reset();
  link.flags = flags;
  if (flags == 0) return;
  link.source.reset(wxEventLoopBase::AddSourceForFD(link.connection->GetSocket(), &link, flags));
  if (!link.source) Drop(link);
}

void CServer::Resume(SLink& link) {
  if (!link.ready) {
    link.ready = true;
    m_ready.push_back(link.id);
  }
  if (!m_turnTimer.IsRunning()) m_turnTimer.StartOnce(kTurnPauseMs);
}

void CServer::OnTurnTimer(wxTimerEvent&) {
  ++m_inEvent;
  // Round after round over the connections that have more to do, until the
  // turn's work is done; those left wait for the next turn.
  std::deque<uint64_t> queue(m_ready.begin(), m_ready.end());
  m_ready.clear();
  const Clock::time_point start = Clock::now();
  unsigned long requests = 0;
  unsigned long bytes = 0;
  while (!queue.empty() && requests < static_cast<unsigned long>(kRequestsPerTurn) && bytes < kBytesPerTurn &&
         Clock::now() - start < std::chrono::milliseconds(kTurnMs)) {
    SLink* link = Find(queue.front());
    queue.pop_front();
    if (link == nullptr) continue;
    link->ready = false;
    const unsigned long requestsBefore = link->connection->GetRequests();
    const unsigned long bytesBefore = link->connection->GetBytes();
    const EWait wait = link->connection->Service();
    requests += link->connection->GetRequests() - requestsBefore;
    bytes += link->connection->GetBytes() - bytesBefore;
    if (wait == EWait::kRest) {
      link->ready = true;
      queue.push_back(link->id);
    } else {
      Apply(*link, wait);
    }
  }
  m_ready.insert(m_ready.begin(), queue.begin(), queue.end());
  if (!m_ready.empty() && !m_turnTimer.IsRunning()) m_turnTimer.StartOnce(kTurnPauseMs);
  --m_inEvent;
  ArmTimer();
}

void CServer::Drop(SLink& link) {
  if (link.gone) return;
  link.connection->Finish();
  m_unknownBytes += link.connection->GetUnknownBytes();
  if (link.connection->WasConnected()) EditorLogMessage("Deleting socket.");
  link.gone = true;
  link.source.reset();
  link.connection.reset();
  if (link.accepted && GetAcceptedCount() < kMaxConnections) m_refusing = false;
  if (!m_reapQueued) {
    m_reapQueued = true;
    CallAfter([this] { Reap(); });
  }
}

void CServer::Reap() {
  m_reapQueued = false;
  if (m_inEvent > 0) {
    m_reapQueued = true;
    CallAfter([this] { Reap(); });
    return;
  }
  m_links.erase(std::remove_if(m_links.begin(), m_links.end(),
                               [](const std::unique_ptr<SLink>& link) { return link->gone; }),
                m_links.end());
}

CServer::SLink* CServer::Find(uint64_t id) {
  for (const std::unique_ptr<SLink>& link : m_links)
    if (link->id == id) return link->gone ? nullptr : link.get();
  return nullptr;
}

void CServer::WatchListener(bool on) {
  m_listenerSource.reset();
  if (on && IsListening())
    m_listenerSource.reset(wxEventLoopBase::AddSourceForFD(m_listener, m_listenerWatch.get(),
                                                           wxEVENT_SOURCE_INPUT | wxEVENT_SOURCE_EXCEPTION));
}

void CServer::ArmTimer() {
  Clock::time_point next = Clock::time_point::max();
  for (const std::unique_ptr<SLink>& link : m_links)
    if (!link->gone && link->connection->HasDeadline()) next = std::min(next, link->connection->GetDeadline());
  if (next == Clock::time_point::max()) {
    m_timer.Stop();
    return;
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count() + 1;
  m_timer.StartOnce(static_cast<int>(std::clamp<long long>(left, 1, 24 * 3600 * 1000)));
}

void CServer::OnTimer(wxTimerEvent&) {
  const Clock::time_point now = Clock::now();
  ++m_inEvent;
  for (const std::unique_ptr<SLink>& link : m_links) {
    if (link->gone || link->connection->NextDue() > now) continue;
    if (!link->connection->Tick(now)) Drop(*link);
  }
  --m_inEvent;
  ArmTimer();
}

void CServer::OnRetryTimer(wxTimerEvent&) { WatchListener(true); }

// ---- Host lookups ----

namespace {
std::atomic<HostResolver> sResolver{nullptr};
std::atomic<unsigned> sFinishedLookups{0};
}  // namespace

void SetHostResolver(HostResolver resolver) { sResolver = resolver; }

unsigned FinishedLookups() { return sFinishedLookups.load(); }

// What a lookup thread shares with its owner: the owner while it lives.
struct CHostLookup::SShared {
  std::mutex mutex;
  CHostLookup* owner = nullptr;
};

CHostLookup::CHostLookup() : m_shared(std::make_shared<SShared>()), m_timer(this) {
  m_shared->owner = this;
  Bind(wxEVT_TIMER, &CHostLookup::OnTimer, this, m_timer.GetId());
}

CHostLookup::~CHostLookup() {
  m_timer.Stop();
  // An answer queued before this point goes with the handler's pending
  // events; a thread that finishes later finds no owner.
  const std::lock_guard<std::mutex> lock(m_shared->mutex);
  m_shared->owner = nullptr;
}

void CHostLookup::Start(const std::string& host, int timeoutMs, Done done) {
  if (IsRunning()) Finish(m_generation, false, std::string());
  const unsigned generation = ++m_generation;
  m_done = std::move(done);
  m_timer.StartOnce(timeoutMs > 0 ? timeoutMs : 1);
  HostResolver resolver = sResolver.load();
  if (resolver == nullptr) resolver = &platform::sockets::ResolveHost;
  // The thread keeps only the shared part: the lookup may be gone by the
  // time the resolver answers.
  std::thread([shared = m_shared, host, generation, resolver] {
    std::string address;
    const bool resolved = resolver(host, address);
    {
      const std::lock_guard<std::mutex> lock(shared->mutex);
      if (shared->owner != nullptr)
        shared->owner->CallAfter([owner = shared->owner, generation, resolved, address] {
          owner->Finish(generation, resolved, address);
        });
    }
    ++sFinishedLookups;
  }).detach();
}

void CHostLookup::Finish(unsigned generation, bool resolved, const std::string& address) {
  // The answer of a lookup given up (timed out or replaced) is dropped.
  if (generation != m_generation || !m_done) return;
  m_timer.Stop();
  const Done done = std::move(m_done);
  m_done = nullptr;
  done(resolved, address);
}

void CHostLookup::OnTimer(wxTimerEvent&) { Finish(m_generation, false, std::string()); }

}  // namespace live_link
