/*
 * Drives blocking TCP sockets over the loopback address and raises the process's descriptor limit
 * for a scope. Connect and Bind first close the descriptor a Peer holds, then store a new one with
 * a receive time-out, so one Peer can be reused. ReplyReader borrows its Peer, which must outlive
 * it, and reads ahead: replies already in its buffer are lost to ReadReply or Receive on the same
 * Peer.
 */
#include "socketPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace lanthorn::test {
namespace {

constexpr int kReceiveTimeoutMs = 30000;

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

Peer::Peer(int fd) : mFd(fd) { SetReceiveTimeout(kReceiveTimeoutMs); }

bool Peer::Connect(int port, int receiveBuffer) {
  Close();
  mFd = socket(AF_INET, SOCK_STREAM, 0);
  // Set before connecting, because the TCP window scale is settled in the handshake.
  if (receiveBuffer > 0) setsockopt(mFd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  SetReceiveTimeout(kReceiveTimeoutMs);
  sockaddr_in address = Loopback(port);
  return connect(mFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

bool Peer::Bind(int port) {
  Close();
  mFd = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  // Lets the port be bound again while old connections on it linger in TIME_WAIT.
  setsockopt(mFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  SetReceiveTimeout(kReceiveTimeoutMs);
  sockaddr_in address = Loopback(port);
  return bind(mFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

bool Peer::Listen(int port) { return Bind(port) && listen(mFd, 4) == 0; }

int Peer::Port() const {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  // After a bind to port 0 this yields the port the system picked.
  if (getsockname(mFd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  return ntohs(address.sin_port);
}

int Peer::Accept() const {
  pollfd item{mFd, POLLIN, 0};
  if (poll(&item, 1, kReceiveTimeoutMs) <= 0) return -1;
  return accept(mFd, nullptr, nullptr);
}

bool Peer::Send(const std::string& bytes) const {
  // MSG_NOSIGNAL turns a write to a closed connection into a false result instead of a SIGPIPE
  // that would end the process. A partial write also counts as failure.
  return send(mFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool Peer::Receive(std::string& bytes, size_t count) const {
  bytes.assign(count, '\0');
  size_t done = 0;
  while (done < count) {
    const ssize_t got = recv(mFd, bytes.data() + done, count - done, 0);
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

bool Peer::ReadReply(std::string& payload) const {
  std::string length;
  if (!Receive(length, 4)) return false;
  uint32_t size = 0;
  // Highest byte first: 2C 01 00 00 gives 0, 0, 1, then 1 * 256 + 44 = 300. The unsigned cast
  // keeps bytes from 0x80 up from sign-extending.
  for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(length[static_cast<size_t>(i)]);
  return Receive(payload, size);
}

long Peer::ReceiveSome(char* data, size_t size) const { return static_cast<long>(recv(mFd, data, size, 0)); }

bool ReplyReader::Fill(size_t count) {
  constexpr size_t kPiece = 64 * 1024;
  if (mAt > 0 && mAt == mBuffer.size()) {
    mBuffer.clear();
    mAt = 0;
  }
  while (mBuffer.size() - mAt < count) {
    // The bytes already read move to the front now and then, so the buffer
    // stays about a piece long.
    if (mAt >= kPiece) {
      mBuffer.erase(0, mAt);
      mAt = 0;
    }
    const size_t kept = mBuffer.size();
    mBuffer.resize(kept + kPiece);
    const long got = mPeer.ReceiveSome(mBuffer.data() + kept, kPiece);
    // Cuts the unfilled tail, also on failure, so the buffer holds received bytes only.
    mBuffer.resize(kept + static_cast<size_t>(got > 0 ? got : 0));
    if (got <= 0) return false;
  }
  return true;
}

bool ReplyReader::Next(std::string& payload) {
  if (!Fill(4)) return false;
  uint32_t size = 0;
  for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(mBuffer[mAt + static_cast<size_t>(i)]);
  if (!Fill(4 + size)) return false;
  // Fill may have moved the unread bytes and changed mAt, so the payload's position is taken only
  // now.
  payload.assign(mBuffer, mAt + 4, size);
  mAt += 4 + size;
  return true;
}

bool Peer::Silent(int milliseconds) const {
  pollfd item{mFd, POLLIN, 0};
  // An ended connection makes the socket readable too, so it does not count as silence.
  return poll(&item, 1, milliseconds) == 0;
}

void Peer::Shutdown() const {
  if (mFd >= 0) shutdown(mFd, SHUT_RDWR);
}

void Peer::Vanish() {
  // Lingering for zero seconds makes close drop unsent data and send a reset.
  const linger abort{1, 0};
  setsockopt(mFd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  Close();
}

void Peer::Close() {
  if (mFd >= 0) close(mFd);
  mFd = -1;
}

void Peer::SetReceiveTimeout(int milliseconds) {
  const timeval time{milliseconds / 1000, (milliseconds % 1000) * 1000};
  setsockopt(mFd, SOL_SOCKET, SO_RCVTIMEO, &time, sizeof time);
}

DescriptorLimit::DescriptorLimit(size_t count) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  mEarlier = limit.rlim_cur;
  if (limit.rlim_cur >= count) {
    mAllowed = true;
    return;
  }
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < count) return;
  limit.rlim_cur = count;
  mRaised = mAllowed = setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

DescriptorLimit::~DescriptorLimit() {
  if (!mRaised) return;
  rlimit limit{};
  // Read afresh so that only the soft limit goes back and the current hard limit stays.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit.rlim_cur = static_cast<rlim_t>(mEarlier);
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace lanthorn::test
