// The live link's requests: reading a request byte, writing the payload of
// each request and the reply around it, with bounded waits.
#include "MainWindow/LiveLink.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include <wx/socket.h>

#include "GameObjects/GameObjectsManager.h"
#include "IO/MemoryStream.h"
#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "Solution/Solution.h"

namespace live_link {
namespace {

using Clock = std::chrono::steady_clock;

// The initial capacity of a payload stream.
constexpr int kPayloadCapacity = 1024;

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Writes the reply (N, then the payload; N = 0 when the body could not be
// written) and reads the acknowledgement, all within one time. False when the
// connection can no longer be used.
bool SendReply(wxSocketBase& socket, const CMemoryStream* payload, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const int size = payload != nullptr ? payload->GetSize() : 0;
  const unsigned char length[4] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                                   static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24)};
  // A reply not written whole leaves the peer out of step with the stream:
  // the connection is given up.
  if (!WriteAll(socket, length, 4, RemainingMs(deadline)) ||
      (size > 0 && !WriteAll(socket, payload->GetBuffer(), size, RemainingMs(deadline)))) {
    EditorLogError("Operation failed!");
    return false;
  }
  unsigned char acknowledgement = 0;
  bool closed = false;
  const bool answered = ReadByte(socket, acknowledgement, RemainingMs(deadline), closed);
  // A missing acknowledgement counts as a failure, like a wrong one.
  if (answered && acknowledgement == kAcknowledge && payload != nullptr)
    EditorLogMessage("Operation succes!");
  else
    EditorLogError("Operation failed!");
  // An acknowledgement that comes late would be read as the next request:
  // without one the connection is given up too.
  return answered;
}

// Builds the payload with the writer and sends it.
bool Serve(wxSocketBase& socket, int timeoutMs, bool (*writer)(CMemoryStream&)) {
  CMemoryStream stream(kPayloadCapacity);
  stream.BeginStringTable(false);
  const bool written = writer(stream);
  stream.EndStringTable();
  return SendReply(socket, written && !stream.HasError() ? &stream : nullptr, timeoutMs);
}

}  // namespace

void PrepareSocket(wxSocketBase& socket) {
  socket.SetFlags(wxSOCKET_NONE);
  // Whole seconds: only a backstop, the calls below wait for their own time.
  socket.SetTimeout(kDefaultTimeoutMs / 1000);
}

CBlockingWaits::CBlockingWaits(wxSocketBase& socket) : m_socket(socket), m_flags(socket.GetFlags()) {
  m_socket.SetFlags(wxSOCKET_BLOCK);
}

// A connection that went meanwhile is dropped by its owner: changing its
// flags would only ask the toolkit to watch a closed descriptor.
CBlockingWaits::~CBlockingWaits() {
  if (m_socket.IsConnected()) m_socket.SetFlags(m_flags);
}

bool ReadByte(wxSocketBase& socket, unsigned char& byte, int timeoutMs, bool& closed) {
  closed = false;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (!socket.IsConnected()) {
      closed = true;
      return false;
    }
    if (!socket.WaitForRead(0, RemainingMs(deadline))) return false;
    // The wait is done above: the read itself takes what is there and
    // returns at once (a wait of its own would last the socket's backstop).
    // The toolkit takes no-wait only without the blocking flags.
    const int flags = socket.GetFlags();
    socket.SetFlags((flags & ~(wxSOCKET_BLOCK | wxSOCKET_WAITALL)) | wxSOCKET_NOWAIT_READ);
    socket.Read(&byte, 1);
    socket.SetFlags(flags);
    if (socket.LastReadCount() == 1) return true;
    // Nothing read without an error is a wake-up without data; an error is
    // the peer's close or a broken connection.
    if (socket.Error()) {
      closed = true;
      return false;
    }
    if (RemainingMs(deadline) == 0) return false;
  }
}

bool WriteAll(wxSocketBase& socket, const void* data, int size, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    if (!socket.IsConnected() || !socket.WaitForWrite(0, RemainingMs(deadline))) return false;
    socket.Write(bytes, static_cast<wxUint32>(size));
    const int written = static_cast<int>(socket.LastWriteCount());
    if (written <= 0) {
      if (!socket.Error() || socket.LastError() != wxSOCKET_WOULDBLOCK || RemainingMs(deadline) == 0) return false;
      continue;
    }
    bytes += written;
    size -= written;
  }
  return true;
}

bool ServeRequest(wxSocketBase& socket, int timeoutMs) {
  const CBlockingWaits blocking(socket);
  unsigned char request = 0;
  bool closed = false;
  // An input event without a byte (already read, or a spurious wake-up)
  // waits for the next one.
  if (!ReadByte(socket, request, 0, closed)) return !closed;
  switch (request) {
    case kObjectReferences:
      return SendObjectReferences(socket, timeoutMs);
    case kLevel:
      return SendLevel(socket, timeoutMs);
    case kLevelInfo:
      return SendLevelInfo(socket, timeoutMs);
    case kGame:
      return SendGame(socket, timeoutMs);
    default:
      // One line per input event, not per byte: the rest of what arrived
      // with it is let go, so a peer sending garbage cannot flood the log.
      EditorLogError("Unknown request id received from client");
      socket.Discard();
      return true;
  }
}

bool SendObjectReferences(wxSocketBase& socket, int timeoutMs) { return Serve(socket, timeoutMs, WriteObjectReferences); }

bool SendLevel(wxSocketBase& socket, int timeoutMs) {
  EditorLogMessage("Sending level");
  return Serve(socket, timeoutMs, WriteLevel);
}

bool SendLevelInfo(wxSocketBase& socket, int timeoutMs) {
  EditorLogMessage("Sending level info");
  return Serve(socket, timeoutMs, WriteLevelInfo);
}

bool SendGame(wxSocketBase& socket, int timeoutMs) {
  EditorLogMessage("Sending Game");
  return Serve(socket, timeoutMs, WriteGame);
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

namespace {
std::atomic<HostResolver> sResolver{nullptr};
std::atomic<unsigned> sFinishedLookups{0};
}  // namespace

bool ResolveHost(const std::string& host, std::string& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  char text[INET_ADDRSTRLEN] = {};
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const bool ok = inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text) != nullptr;
  freeaddrinfo(found);
  if (ok) address = text;
  return ok;
}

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
  if (resolver == nullptr) resolver = &ResolveHost;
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
