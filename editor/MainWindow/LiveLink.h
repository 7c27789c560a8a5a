// The live link's wire protocol and its server: a peer (a game on a device or
// an emulator) sends one request byte, the editor answers with a
// little-endian int32 N and N bytes of a memory-stream image, and the peer
// acknowledges with 0x0A. Every connection is served from its socket's
// readiness in the GUI thread's event loop and never blocks it: a peer that
// stalls holds only its own connection, which is given up when its reply is
// not taken and acknowledged in time, and one that never asks is closed after
// the idle time. A connection with more to do goes on in later turns of the
// loop, each turn doing a bounded amount of work, and one that asks many
// times in a short while is logged with one line for the burst.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/timer.h>

#include "platform/sockets.h"

class CMemoryStream;
class wxEventLoopSource;

namespace live_link {

// Request bytes.
inline constexpr unsigned char kObjectReferences = 0x1A;
inline constexpr unsigned char kLevel = 0x2A;
inline constexpr unsigned char kLevelInfo = 0x2B;
inline constexpr unsigned char kGame = 0x4A;
// The peer's acknowledgement of a reply, and the byte that opens a
// connection the editor made to a device.
inline constexpr unsigned char kAcknowledge = 0x0A;
inline constexpr unsigned char kDeviceHello = 0x3A;

inline constexpr int kServerPort = 3000;
inline constexpr int kDevicePort = 7949;
inline constexpr int kDefaultTimeoutMs = 3000;
// Connections accepted at one time; further ones are closed at once. A few
// devices and emulators use the link, a test rig perhaps a hundred; each
// connection costs a descriptor and the memory of its reply.
inline constexpr size_t kMaxConnections = 128;
// An accepted connection that has sent no complete request for this long is
// closed, so that peers which never ask cannot hold every place.
inline constexpr int kIdleTimeoutMs = 10000;
// Requests logged with their own lines in one burst window of a connection;
// the rest of the window's requests are counted and logged as one line when
// the window is over or the connection ends.
inline constexpr int kLinesPerBurst = 8;
inline constexpr int kBurstWindowMs = 1000;
// The work of one turn of the event loop over every connection with more to
// do: requests served, bytes taken in and sent, and time; the next turn comes
// after a pause in which the window redraws and handles its input.
inline constexpr int kRequestsPerTurn = 512;
inline constexpr size_t kBytesPerTurn = 1024 * 1024;
inline constexpr int kTurnMs = 4;
inline constexpr int kTurnPauseMs = 2;

using Clock = std::chrono::steady_clock;

// The payloads, each a memory-stream image with a narrow string table. False
// when the exporter could not write its body (the stream is then not sent).
bool WriteObjectReferences(CMemoryStream& stream);
bool WriteLevel(CMemoryStream& stream);
bool WriteLevelInfo(CMemoryStream& stream);
bool WriteGame(CMemoryStream& stream);

// One serving operation per request: the log line of the request, then the
// reply (N and the payload) in `reply`. False when the exporter could not
// write its body: the reply is then N = 0.
bool SendObjectReferences(std::vector<unsigned char>& reply);
bool SendLevel(std::vector<unsigned char>& reply);
bool SendLevelInfo(std::vector<unsigned char>& reply);
bool SendGame(std::vector<unsigned char>& reply);

// What a connection waits for before it can go on.
enum class EWait {
  kRead,   // a request or an acknowledgement
  kWrite,  // room for the rest of a reply, or the end of a connection attempt
  kRest,   // a request was served, or a round of unknown bytes let go: others
           // have their turn before the next
  kGone,   // the connection is of no further use
};

// One connection's side of the protocol. Each call of Service does what the
// socket allows now and at most one request; nothing waits.
class CConnection {
 public:
  // An accepted connection, waiting for its first request; a reply and its
  // acknowledgement must be done within the time, and a request must come
  // within the idle time (0: no limit) of the last one or of the start.
  CConnection(platform::sockets::Handle socket, int replyTimeMs, int idleMs = 0);
  // A connection being made to a device (in progress on the socket): made
  // within the time, it says kDeviceHello and then serves the device.
  static std::unique_ptr<CConnection> ToDevice(platform::sockets::Handle socket, int timeoutMs);
  ~CConnection();
  CConnection(const CConnection&) = delete;
  CConnection& operator=(const CConnection&) = delete;

  EWait Service();
  // The time of a reply or of the attempt to connect ran out: the failure
  // is logged and the connection is of no further use.
  void Expire();
  // What is due at the time: false when the connection is of no further use
  // (its reply or connection attempt ran out of time, or it stayed idle too
  // long); a burst window that is over is logged.
  bool Tick(Clock::time_point now);
  // The next time something is due (Tick), or the time point's max.
  Clock::time_point NextDue() const;
  bool HasDeadline() const { return NextDue() != Clock::time_point::max(); }
  Clock::time_point GetDeadline() const { return NextDue(); }
  void SetIdleTimeout(int milliseconds);
  // The connection ends: what its bursts and unknown bytes still owe the log
  // is written.
  void Finish();
  // Work done so far: requests served, bytes taken in and sent; unknown
  // request bytes received.
  unsigned long GetRequests() const { return m_requests; }
  unsigned long GetBytes() const { return m_bytes; }
  unsigned long GetUnknownBytes() const { return m_unknownBytes; }
  // It was made (a connection attempt that failed never was).
  bool WasConnected() const { return m_connected; }
  platform::sockets::Handle GetSocket() const { return m_socket; }

 private:
  enum class EPhase { kConnecting, kHello, kRequest, kReply, kAcknowledge };
  CConnection(platform::sockets::Handle socket, int timeMs, EPhase phase);
  EWait Connecting();
  EWait Sending();
  EWait Request();
  EWait Acknowledgement();
  // The next byte from the peer, from what arrived earlier first: the
  // socket is read only when nothing of that is left.
  platform::sockets::Status ReadByte(unsigned char& byte);
  // The request starts the burst window anew when the last one is over;
  // true when its lines are to be logged.
  bool CountInBurst();
  void LogBurst();

  platform::sockets::Handle m_socket;
  int m_timeMs;
  EPhase m_phase;
  bool m_connected = false;
  // The reply (or the hello) and how much of it is sent.
  std::vector<unsigned char> m_out;
  size_t m_sent = 0;
  // The reply carries a payload (an exporter that failed sends N = 0).
  bool m_payload = false;
  // What arrived from the peer: requests, acknowledgements and unknown
  // bytes; m_in[m_inNext, m_inEnd) is not read yet.
  std::array<unsigned char, 4096> m_in{};
  size_t m_inNext = 0;
  size_t m_inEnd = 0;
  // An unknown request was logged on this connection; how many came.
  bool m_unknownLogged = false;
  unsigned long m_unknownBytes = 0;
  unsigned long m_requests = 0;
  unsigned long m_bytes = 0;
  Clock::time_point m_deadline = Clock::time_point::max();
  // The idle limit, and when it is over while a request is awaited.
  int m_idleMs = 0;
  Clock::time_point m_idleDeadline = Clock::time_point::max();
  // This request's lines are logged.
  bool m_loud = true;
  // The burst window: when it began, the requests logged in it with their
  // own lines, and those only counted (and how many of them failed).
  Clock::time_point m_burstStart{};
  int m_burstLogged = 0;
  unsigned long m_quietServed = 0;
  unsigned long m_quietFailed = 0;
  // Lines the quiet requests' work logged, held back from the log.
  unsigned long m_quietLines = 0;
};

// The server devices connect to, and the connections made to devices: all
// served on the GUI thread from the event loop.
class CServer : public wxEvtHandler {
 public:
  CServer();
  // Closes the server and every connection.
  ~CServer() override;
  CServer(const CServer&) = delete;
  CServer& operator=(const CServer&) = delete;

  // Listens at the port on 127.0.0.1, or on every address; logs the outcome.
  bool Start(int port, bool everyAddress);
  bool IsListening() const { return m_listener != platform::sockets::kNoSocket; }
  int GetPort() const;
  std::string GetAddress() const;
  // The time a reply and its acknowledgement, or a connection to a device,
  // may take.
  void SetTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
  // How long an accepted connection may go without a complete request.
  void SetIdleTimeout(int milliseconds);
  // Unknown request bytes received on every connection so far.
  unsigned long GetUnknownBytes() const;
  // Starts connecting to a device at a dotted IPv4 address; the outcome is
  // logged when it is known.
  void ConnectToDevice(const std::string& address, int port);
  // The accepted connections that are open.
  size_t GetAcceptedCount() const;

 private:
  struct SLink;
  class CListenerWatch;
  void OnServerEvent();
  void OnSocketEvent(uint64_t id);
  void Apply(SLink& link, EWait wait);
  void Watch(SLink& link, int flags);
  void Drop(SLink& link);
  void Reap();
  SLink* Find(uint64_t id);
  void WatchListener(bool on);
  void ArmTimer();
  void OnTimer(wxTimerEvent& event);
  void OnRetryTimer(wxTimerEvent& event);
  // Connections with more to do are served in turns of bounded work.
  void Resume(SLink& link);
  void OnTurnTimer(wxTimerEvent& event);

  platform::sockets::Handle m_listener = platform::sockets::kNoSocket;
  std::unique_ptr<CListenerWatch> m_listenerWatch;
  std::unique_ptr<wxEventLoopSource> m_listenerSource;
  std::vector<std::unique_ptr<SLink>> m_links;
  uint64_t m_nextId = 1;
  int m_timeoutMs = kDefaultTimeoutMs;
  int m_idleMs = kIdleTimeoutMs;
  // Unknown request bytes of the connections that ended.
  unsigned long m_unknownBytes = 0;
  // The connections waiting for the next turn, in order.
  std::vector<uint64_t> m_ready;
  wxTimer m_turnTimer;
  // Connections are being refused (logged once until one closes).
  bool m_refusing = false;
  // Dropped connections wait to be deleted until no event of theirs runs.
  bool m_reapQueued = false;
  int m_inEvent = 0;
  wxTimer m_timer;
  // Accepting failed (out of descriptors): the server listens again later.
  wxTimer m_retryTimer;
};

// Answers the IPv4 address (dotted text) of a host name or address; false
// when the name does not resolve.
using HostResolver = bool (*)(const std::string& host, std::string& address);
// The resolver the lookups use (null: the system's).
void SetHostResolver(HostResolver resolver);
// How many lookup threads have ended (their answer handed on or dropped).
unsigned FinishedLookups();

// Looks a device's host name up off the GUI thread and hands the answer to
// a callback on the GUI thread, within a time: a resolver that takes longer
// counts as a name that does not resolve, and its late answer is dropped.
class CHostLookup : public wxEvtHandler {
 public:
  // resolved: the lookup answered in time; address: the dotted IPv4 text.
  using Done = std::function<void(bool resolved, const std::string& address)>;

  CHostLookup();
  // A lookup still running calls nothing once this is gone.
  ~CHostLookup() override;
  CHostLookup(const CHostLookup&) = delete;
  CHostLookup& operator=(const CHostLookup&) = delete;

  // Starts looking the host up. A lookup still running is answered first,
  // as not resolved; its late answer is dropped.
  void Start(const std::string& host, int timeoutMs, Done done);
  bool IsRunning() const { return static_cast<bool>(m_done); }

 private:
  struct SShared;
  void Finish(unsigned generation, bool resolved, const std::string& address);
  void OnTimer(wxTimerEvent& event);

  std::shared_ptr<SShared> m_shared;
  wxTimer m_timer;
  unsigned m_generation = 0;
  Done m_done;
};

}  // namespace live_link
