// The framework socket over the platform's POSIX sockets: the error codes
// come from the platform's outcomes, and every option takes effect with the
// value the system wants.
#include "tbx/remote/socket.h"

#include <cerrno>
#include <new>

#include "platform/sockets.h"
#include "tbx/core/alloc.h"

namespace tbx {

namespace ps = platform::sockets;

struct Socket::Impl {
  Socket* owner;
  ps::Handle main = ps::kNoSocket;
  ps::Handle clients[kMaxClients];
};

void InitSocketLibrary() {}

void ReleaseSocketLibrary() {}

int GetLastSocketError() { return errno; }

std::string GetHostName() {
  std::string name;
  return ps::GetHostName(name) ? name : std::string();
}

SocketAddress MakeSocketAddress(const char* text, int port) {
  SocketAddress result;
  result.port = port;
  if (text == nullptr || !ps::ParseAddress(text, result.address)) result.address = 0xFFFFFFFFu;
  return result;
}

std::string SocketAddressToString(const SocketAddress& address) { return ps::FormatAddress(address.address); }

Socket::Socket() : mImpl(static_cast<Impl*>(Alloc(sizeof(Impl)))) {
  new (mImpl) Impl{this, ps::kNoSocket, {}};
  for (ps::Handle& client : mImpl->clients) client = ps::kNoSocket;
}

Socket::~Socket() {
  Close();
  mImpl->~Impl();
  Free(mImpl);
}

bool Socket::Open(int type, int stream, int flags) {
  Close();
  mType = type;
  mStream = stream;
  mFlags = flags;
  mImpl->main = type == TYPE_DATAGRAM ? ps::OpenDatagramSocket() : ps::OpenStream();
  mOpen = mImpl->main != ps::kNoSocket;
  if (!mOpen) return false;
  const ps::Handle main = mImpl->main;
  const bool datagram = type == TYPE_DATAGRAM;
  const bool applied = (!datagram || ps::SetOption(main, ps::Option::kBroadcast, (flags & FLAG_BROADCAST) != 0)) &&
                       ps::SetOption(main, ps::Option::kReuseAddress, (flags & FLAG_REUSE_ADDR) != 0) &&
                       ps::SetBlocking(main, (flags & FLAG_BLOCKING) != 0) &&
                       (datagram || ps::SetOption(main, ps::Option::kNoDelay, (flags & FLAG_NO_DELAY) != 0));
  if (!applied) mError = ERROR_FAILED;
  return true;
}

void Socket::Close() {
  for (ps::Handle& client : mImpl->clients) {
    ps::Close(client);
    client = ps::kNoSocket;
  }
  ps::Close(mImpl->main);
  mImpl->main = ps::kNoSocket;
  mOpen = false;
  mConnections = 0;
}

bool Socket::Bind(const SocketAddress& address) {
  return mImpl->main != ps::kNoSocket && ps::Bind(mImpl->main, address.address, address.port);
}

bool Socket::Listen(int backlog) { return mImpl->main != ps::kNoSocket && ps::StartListening(mImpl->main, backlog); }

int Socket::Accept(SocketAddress* peer) {
  int slot = 0;
  while (slot < kMaxClients && mImpl->clients[slot] != ps::kNoSocket) ++slot;
  if (slot == kMaxClients || mImpl->main == ps::kNoSocket) return -1;
  ps::Handle accepted = ps::kNoSocket;
  uint32_t address = 0;
  int port = 0;
  if (ps::AcceptPeer(mImpl->main, accepted, address, port) != ps::Status::kDone) return -1;
  mImpl->clients[slot] = accepted;
  if (peer) {
    peer->address = address;
    peer->port = port;
  }
  ++mConnections;
  return slot;
}

bool Socket::Connect(const SocketAddress& address) {
  if (mImpl->main == ps::kNoSocket || ps::ConnectTo(mImpl->main, address.address, address.port) != ps::Status::kDone)
    return false;
  ++mConnections;
  return true;
}

bool Socket::CloseClient(int slot) {
  if (slot < 0 || slot >= kMaxClients) return false;
  // An empty slot leaves the count alone, so it never counts below the
  // connections there are.
  if (mImpl->clients[slot] == ps::kNoSocket) return true;
  ps::Close(mImpl->clients[slot]);
  mImpl->clients[slot] = ps::kNoSocket;
  --mConnections;
  return true;
}

int Socket::HandleOf(int slot) const {
  if (slot < 0 || slot >= kMaxClients) return ps::kNoSocket;
  return mImpl->clients[slot] != ps::kNoSocket ? mImpl->clients[slot] : mImpl->main;
}

int Socket::Send(const void* bytes, int length, int slot) {
  if (!mOpen) {
    mError = ERROR_NOT_OPEN;
    return 0;
  }
  const ps::Handle handle = HandleOf(slot);
  if (handle == ps::kNoSocket || length <= 0) return 0;
  const ps::Transfer sent = ps::SendInMode(handle, bytes, static_cast<size_t>(length));
  if (sent.status == ps::Status::kDone) return static_cast<int>(sent.bytes);
  if (sent.status == ps::Status::kWouldBlock) return 0;
  mError = ERROR_FAILED;
  return -1;
}

int Socket::Receive(void* buffer, int size, int slot) {
  if (!mOpen) {
    mError = ERROR_NOT_OPEN;
    return 0;
  }
  const ps::Handle handle = HandleOf(slot);
  if (handle == ps::kNoSocket || size <= 0) return 0;
  const ps::Transfer got = ps::ReceiveInMode(handle, buffer, static_cast<size_t>(size));
  switch (got.status) {
    case ps::Status::kDone:
      return static_cast<int>(got.bytes);
    case ps::Status::kWouldBlock:
      return 0;
    case ps::Status::kClosed:
      mError = ERROR_CLOSED;
      return 0;
    case ps::Status::kFailed:
      break;
  }
  mError = ERROR_FAILED;
  return 0;
}

int Socket::SendTo(const SocketAddress& address, const void* bytes, int length) {
  if (!mOpen) {
    mError = ERROR_NOT_OPEN;
    return 0;
  }
  const ps::Transfer sent = ps::SendDatagramTo(mImpl->main, address.address, address.port, bytes,
                                               length > 0 ? static_cast<size_t>(length) : 0);
  if (sent.status == ps::Status::kDone) return static_cast<int>(sent.bytes);
  if (sent.status == ps::Status::kWouldBlock) return 0;
  mError = ERROR_FAILED;
  return -1;
}

int Socket::ReceiveFrom(SocketAddress* from, void* buffer, int size) {
  if (!mOpen) {
    mError = ERROR_NOT_OPEN;
    return 0;
  }
  uint32_t address = 0;
  int port = 0;
  const ps::Transfer got =
      ps::ReceiveDatagramFrom(mImpl->main, buffer, size > 0 ? static_cast<size_t>(size) : 0, address, port);
  if (got.status == ps::Status::kWouldBlock) return 0;
  if (got.status != ps::Status::kDone) {
    mError = ERROR_FAILED;
    return 0;
  }
  if (from) {
    from->address = address;
    from->port = port;
  }
  return static_cast<int>(got.bytes);
}

bool Socket::IsReadable(int slot) {
  if (!mOpen) {
    mError = ERROR_NOT_OPEN;
    return false;
  }
  const ps::Handle handle = HandleOf(slot);
  return handle != ps::kNoSocket && ps::WaitReadable(handle, 0);
}

bool Socket::GetLocalPort(SocketAddress* address) {
  const int port = ps::LocalPort(mImpl->main);
  if (port == 0) {
    mError = ERROR_FAILED;
    return false;
  }
  if (address) {
    address->address = 0;
    address->port = port;
  }
  return true;
}

}  // namespace tbx
