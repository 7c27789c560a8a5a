// The remote debugger's sockets over the platform's non-blocking sockets.
#include "tbx/debugger/netInterface.h"

#include <cstring>

#include "platform/sockets.h"
#include "tbx/core/time.h"
#include "tbx/debug/console.h"

namespace tbx::debugger {
namespace sockets = platform::sockets;

namespace {

// Wraps the platform's socket calls in a server, which listens or receives datagrams, and in the
// connected sockets that its accept hands out. A server holds one handle at a time, so listen and
// joinMulticast close the previous one first. Connected sockets report trouble through mLastError:
// 1 for a closed connection, 2 for another failure, 3 for a write that ran out of time.
void ReportError(const char* text) {
  Console::Print("netinterface error: ");
  Console::PrintLine("%s", text);
}

bool CopyToBuffer(const std::string& text, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return false;
  std::strncpy(buffer, text.c_str(), size - 1);
  // strncpy adds no terminator when the text fills the space. Ten characters in a 10-byte buffer
  // become nine, and the result is false.
  buffer[size - 1] = '\0';
  return text.size() < size;
}

}  // namespace

bool InitNetwork() { return true; }

bool CNetServer::listen(int port, bool everyAddress) {
  close();
  mHandle = sockets::Listen(port, everyAddress);
  // The port is read back from the open socket, so mPort holds the one really bound.
  mPort = isOpen() ? sockets::LocalPort(mHandle) : port;
  return isOpen();
}

CNetSocket* CNetServer::accept() {
  if (!isOpen()) return nullptr;
  sockets::Handle accepted = sockets::kNoSocket;
  // Nothing waiting and a failed accept look the same to the caller, who owns the socket returned
  // otherwise.
  if (sockets::Accept(mHandle, accepted) != sockets::Status::kDone) return nullptr;
  return new CNetSocket(accepted);
}

bool CNetServer::joinMulticast(const char* group, int port, const char* interfaceAddress) {
  close();
  mHandle = sockets::JoinMulticast(group ? group : "", port, interfaceAddress ? interfaceAddress : "");
  if (!isOpen()) {
    ReportError("can't add membership");
    return false;
  }
  mAddress = group;
  mPort = port;
  return true;
}

int CNetServer::receiveFrom(void* buffer, size_t size) {
  if (!isOpen()) return 0;
  const sockets::Transfer got = sockets::ReceiveDatagram(mHandle, buffer, size);
  // A closed server gives 0; no datagram yet and an error both give -1.
  return got.status == sockets::Status::kDone ? static_cast<int>(got.bytes) : -1;
}

bool CNetServer::sendTo(const char* address, int port, const void* bytes, size_t count) {
  return isOpen() && address && sockets::SendDatagram(mHandle, address, port, bytes, count);
}

bool CNetServer::getHostName(char* buffer, size_t size) {
  std::string name;
  sockets::GetHostName(name);
  CopyToBuffer(name, buffer, size);
  return true;
}

bool CNetServer::getHostAddress(char* buffer, size_t size) {
  std::string name;
  std::string address;
  if (!sockets::GetHostName(name) || !sockets::ResolveHost(name, address)) return false;
  return CopyToBuffer(address, buffer, size);
}

std::string CNetServer::getBoundAddress() const { return isOpen() ? sockets::LocalAddress(mHandle) : ""; }

void CNetServer::close() {
  if (isOpen()) sockets::Close(mHandle);
  mHandle = -1;
}

CNetSocket::~CNetSocket() { sockets::Close(mHandle); }

bool CNetSocket::canRead() { return sockets::WaitReadable(mHandle, 0); }

size_t CNetSocket::read(void* buffer, size_t count) {
  const sockets::Transfer got = sockets::Receive(mHandle, buffer, count);
  if (got.status == sockets::Status::kDone) return got.bytes;
  // No data yet also returns 0 but leaves mLastError alone, which is how a caller tells it from a
  // lost connection.
  if (got.status != sockets::Status::kWouldBlock) mLastError = got.status == sockets::Status::kClosed ? 1 : 2;
  return 0;
}

size_t CNetSocket::write(const void* bytes, size_t count, float timeout) {
  const auto* data = static_cast<const uint8_t*>(bytes);
  const uint64_t start = GetMilliseconds();
  size_t total = 0;
  // An earlier error stops the loop before anything is sent.
  while (total < count && mLastError == 0) {
    const sockets::Transfer sent = sockets::Send(mHandle, data + total, count - total);
    if (sent.status == sockets::Status::kDone) {
      total += sent.bytes;
      continue;
    }
    if (sent.status != sockets::Status::kWouldBlock) {
      mLastError = sent.status == sockets::Status::kClosed ? 1 : 2;
      break;
    }
    // The timeout, in seconds, covers the whole call: with 0.5 and 120 ms gone, 380 ms are left to
    // wait. It is looked at only when the socket takes no more data.
    const int64_t left = static_cast<int64_t>(timeout * 1000.0f) - static_cast<int64_t>(GetMilliseconds() - start);
    if (left <= 0 || !sockets::WaitWritable(mHandle, static_cast<int>(left))) {
      // Part of a packet went out: the stream cannot carry another one.
      mLastError = 3;
      break;
    }
  }
  return total;
}

}  // namespace tbx::debugger
