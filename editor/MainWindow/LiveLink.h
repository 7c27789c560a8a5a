// The live link's wire protocol: a peer (a game on a device or an emulator)
// sends one request byte, the editor answers with a little-endian int32 N and
// N bytes of a memory-stream image, and the peer acknowledges with 0x0A.
// Every read and write here waits at most a given time, so a peer that stalls
// cannot hold the GUI thread for longer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <wx/event.h>
#include <wx/timer.h>

class CMemoryStream;
class wxSocketBase;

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
// Socket event ids of the listening server and of the connections.
inline constexpr int kServerEventId = 100;
inline constexpr int kSocketEventId = 101;
inline constexpr int kDefaultTimeoutMs = 3000;

// The flags of a served connection: it announces its events; the waits of
// the calls below are bounded by their own times.
void PrepareSocket(wxSocketBase& socket);

// For its scope the socket's waits block without dispatching GUI events (so
// a request is served whole before the next event is handled); the toolkit
// announces no events of a socket meanwhile. The flags are put back after.
class CBlockingWaits {
 public:
  explicit CBlockingWaits(wxSocketBase& socket);
  ~CBlockingWaits();
  CBlockingWaits(const CBlockingWaits&) = delete;
  CBlockingWaits& operator=(const CBlockingWaits&) = delete;

 private:
  wxSocketBase& m_socket;
  int m_flags;
};

// Reads one byte within the time. False on timeout or when the connection
// is gone (closed tells which).
bool ReadByte(wxSocketBase& socket, unsigned char& byte, int timeoutMs, bool& closed);
// Writes every byte within the time; false when that fails.
bool WriteAll(wxSocketBase& socket, const void* data, int size, int timeoutMs);

// Reads one request byte and serves it; an unknown byte lets go of the rest
// of the bytes waiting. False when the connection can no longer be used (the
// peer left, or a reply was not written whole or not acknowledged in time).
bool ServeRequest(wxSocketBase& socket, int timeoutMs);

// One serving operation per request: the log line, the payload, the reply
// and its acknowledgement, the reply and acknowledgement within one time.
// False when the connection can no longer be used.
bool SendObjectReferences(wxSocketBase& socket, int timeoutMs);
bool SendLevel(wxSocketBase& socket, int timeoutMs);
bool SendLevelInfo(wxSocketBase& socket, int timeoutMs);
bool SendGame(wxSocketBase& socket, int timeoutMs);

// The payloads, each a memory-stream image with a narrow string table. False
// when the exporter could not write its body (the stream is then not sent).
bool WriteObjectReferences(CMemoryStream& stream);
bool WriteLevel(CMemoryStream& stream);
bool WriteLevelInfo(CMemoryStream& stream);
bool WriteGame(CMemoryStream& stream);

// Answers the IPv4 address (dotted text) of a host name or address; false
// when the name does not resolve. It may take as long as the system's
// resolver takes, so it runs on a thread of its own.
using HostResolver = bool (*)(const std::string& host, std::string& address);
bool ResolveHost(const std::string& host, std::string& address);
// The resolver the lookups use (null: ResolveHost).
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
