// The live link's requests: reading a request byte, writing the payload of
// each request and the reply around it, with bounded waits.
#include "MainWindow/LiveLink.h"

#include <chrono>
#include <cstdint>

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
// written) and reads the acknowledgement. False when the connection can no
// longer be used.
bool SendReply(wxSocketBase& socket, const CMemoryStream* payload, int timeoutMs) {
  const int size = payload != nullptr ? payload->GetSize() : 0;
  const unsigned char length[4] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                                   static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24)};
  // A reply not written whole leaves the peer out of step with the stream:
  // the connection is given up.
  if (!WriteAll(socket, length, 4, timeoutMs) ||
      (size > 0 && !WriteAll(socket, payload->GetBuffer(), size, timeoutMs))) {
    EditorLogError("Operation failed!");
    return false;
  }
  unsigned char acknowledgement = 0;
  bool closed = false;
  // A missing acknowledgement counts as a failure, like a wrong one.
  if (ReadByte(socket, acknowledgement, timeoutMs, closed) && acknowledgement == kAcknowledge && payload != nullptr)
    EditorLogMessage("Operation succes!");
  else
    EditorLogError("Operation failed!");
  return !closed;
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
    socket.Read(&byte, 1);
    if (socket.LastReadCount() == 1) return true;
    // Readable without data: the peer closed the connection or it broke.
    if (!socket.Error() || socket.LastError() != wxSOCKET_WOULDBLOCK) {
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
      EditorLogError("Unknown request id received from client");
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

}  // namespace live_link
