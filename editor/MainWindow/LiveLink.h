// The live link's wire protocol: a peer (a game on a device or an emulator)
// sends one request byte, the editor answers with a little-endian int32 N and
// N bytes of a memory-stream image, and the peer acknowledges with 0x0A.
// Every read and write here waits at most a given time, so a peer that stalls
// cannot hold the GUI thread for longer.
#pragma once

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

// Reads one request byte and serves it. False when the connection can no
// longer be used (the peer left, or a reply could not be written whole).
bool ServeRequest(wxSocketBase& socket, int timeoutMs);

// One serving operation per request: the log line, the payload, the reply
// and its acknowledgement. False when the connection can no longer be used.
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

}  // namespace live_link
