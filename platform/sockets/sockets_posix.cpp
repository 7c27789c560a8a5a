// TCP over IPv4 with POSIX sockets: every socket is made non-blocking and
// close-on-exec, and waits go through poll(), which has no limit on the
// descriptor numbers it can watch.
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform::sockets {
namespace {

sockaddr_in Address(uint32_t host, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(host);
  return address;
}

bool Local(Handle socket, sockaddr_in& address) {
  socklen_t size = sizeof address;
  return socket != kNoSocket && getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
         address.sin_family == AF_INET;
}

// True also when poll reports an error or a hang-up, which it does without being asked. Ready
// therefore means that the next call will not wait, not that it will succeed. A signal starts the
// wait again with the full timeout.
bool Wait(Handle socket, short events, int timeoutMs) {
  if (socket == kNoSocket) return false;
  pollfd item{socket, events, 0};
  for (;;) {
    // poll takes a negative timeout as waiting for ever; here it becomes a check that returns at
    // once.
    const int ready = poll(&item, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return false;
  }
}

// Must get the result of send or recv directly, since any call in between could change errno. A
// count of 0 is read as the peer having closed, which is why the callers answer requests of size 0
// themselves.
Transfer Moved(ssize_t count) {
  if (count > 0) return {Status::kDone, static_cast<size_t>(count)};
  if (count == 0) return {Status::kClosed, 0};
  // An interrupted call moved nothing, so it is reported like a full or empty buffer: the caller
  // simply tries again.
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {Status::kWouldBlock, 0};
  if (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN || errno == ETIMEDOUT)
    return {Status::kClosed, 0};
  return {Status::kFailed, 0};
}

}  // namespace

// Port 0 lets the system choose a free port, which LocalPort then tells. Without everyAddress only
// programs on the same machine can connect.
Handle Listen(int port, bool everyAddress) {
  if (port < 0 || port > 0xFFFF) return kNoSocket;
  const Handle listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener < 0) return kNoSocket;
  const int on = 1;
  const sockaddr_in address = Address(everyAddress ? INADDR_ANY : INADDR_LOOPBACK, port);
  // SO_REUSEADDR acts at bind, so it has to be set before it. It lets a restarted program take its
  // port again while old connections on it are still in TIME_WAIT.
  if (setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, SOMAXCONN) != 0) {
    close(listener);
    return kNoSocket;
  }
  return listener;
}

// 0 stands for failure and also for a socket not yet bound to a port.
int LocalPort(Handle socket) {
  sockaddr_in address{};
  return Local(socket, address) ? ntohs(address.sin_port) : 0;
}

std::string LocalAddress(Handle socket) {
  sockaddr_in address{};
  char text[INET_ADDRSTRLEN] = {};
  if (!Local(socket, address) || inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) == nullptr) return "";
  return text;
}

Status Accept(Handle listener, Handle& accepted) {
  accepted = kNoSocket;
  for (;;) {
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so the flags
    // are asked for here.
    const Handle socket = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket >= 0) {
      accepted = socket;
      return Status::kDone;
    }
    // A connection the peer gave up before it was taken: look at the next.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? Status::kWouldBlock : Status::kFailed;
  }
}

// Takes only a dotted IPv4 address; a name has to go through ResolveHost first. With kWouldBlock
// the caller already owns the socket and asks FinishConnect until it gives another status.
Status Connect(const std::string& address, int port, Handle& socket) {
  socket = kNoSocket;
  in_addr host{};
  if (port <= 0 || port > 0xFFFF || inet_pton(AF_INET, address.c_str(), &host) != 1) return Status::kFailed;
  // The parameter named socket hides the function, hence the leading colons.
  const Handle made = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (made < 0) return Status::kFailed;
  sockaddr_in to = Address(0, port);
  // inet_pton already gives network byte order, so the host is copied in as it is and does not
  // pass through Address.
  to.sin_addr = host;
  if (connect(made, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
    socket = made;
    return Status::kDone;
  }
  // After EINTR the connection attempt goes on in the background, just as with EINPROGRESS.
  if (errno == EINPROGRESS || errno == EINTR) {
    socket = made;
    return Status::kWouldBlock;
  }
  close(made);
  return Status::kFailed;
}

// Never waits. A failure leaves the socket open, so closing it remains the caller's task.
Status FinishConnect(Handle socket) {
  if (socket == kNoSocket) return Status::kFailed;
  if (!WaitWritable(socket, 0)) return Status::kWouldBlock;
  int error = 0;
  socklen_t size = sizeof error;
  // A socket becomes writable when the attempt ends, whether it succeeded or not; SO_ERROR tells
  // which. getpeername below then confirms that there really is a peer.
  if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return Status::kFailed;
  sockaddr_in peer{};
  socklen_t peerSize = sizeof peer;
  return getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 ? Status::kDone : Status::kFailed;
}

Transfer Send(Handle socket, const void* data, size_t size) {
  if (size == 0) return {Status::kDone, 0};
  // MSG_NOSIGNAL turns a write to a closed connection into EPIPE, where SIGPIPE would end the
  // process. MSG_DONTWAIT keeps the call from waiting even on a blocking socket. Fewer bytes than
  // asked may be taken, so the caller goes on from the returned count.
  return Moved(send(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT));
}

Transfer Receive(Handle socket, void* data, size_t size) {
  if (size == 0) return {Status::kDone, 0};
  return Moved(recv(socket, data, size, MSG_DONTWAIT));
}

bool WaitReadable(Handle socket, int timeoutMs) { return Wait(socket, POLLIN, timeoutMs); }

bool WaitWritable(Handle socket, int timeoutMs) { return Wait(socket, POLLOUT, timeoutMs); }

void Close(Handle socket) {
  if (socket != kNoSocket) close(socket);
}

// Gives a socket that receives the group's datagrams on the port. An empty interfaceAddress leaves
// the choice of interface to the system.
Handle JoinMulticast(const std::string& group, int port, const std::string& interfaceAddress) {
  in_addr groupAddress{};
  in_addr local{};
  local.s_addr = htonl(INADDR_ANY);
  if (port < 0 || port > 0xFFFF || inet_pton(AF_INET, group.c_str(), &groupAddress) != 1 ||
      (!interfaceAddress.empty() && inet_pton(AF_INET, interfaceAddress.c_str(), &local) != 1))
    return kNoSocket;
  const Handle made = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (made < 0) return kNoSocket;
  const int on = 1;  // the option takes an int: a single byte is refused
  // Joined on one interface, the socket binds the group's address, so that
  // datagrams sent to any of the machine's own addresses never reach it, and
  // takes only the groups it joined itself on that interface.
  const bool oneInterface = !interfaceAddress.empty();
  sockaddr_in address = Address(INADDR_ANY, port);
  if (oneInterface) address.sin_addr = groupAddress;
  const int off = 0;
  ip_mreq membership{};
  membership.imr_multiaddr = groupAddress;
  membership.imr_interface = local;
  // The steps run in this order and stop at the first failure. Address reuse has to come before
  // bind for several receivers on one machine to share the port.
  if (setsockopt(made, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(made, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      setsockopt(made, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0 ||
      (oneInterface && setsockopt(made, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off) != 0)) {
    close(made);
    return kNoSocket;
  }
  return made;
}

Handle OpenDatagram(int port, const std::string& multicastInterface) {
  in_addr local{};
  if (port < 0 || port > 0xFFFF || inet_pton(AF_INET, multicastInterface.c_str(), &local) != 1) return kNoSocket;
  const Handle made = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (made < 0) return kNoSocket;
  const sockaddr_in address = Address(INADDR_LOOPBACK, port);
  if (bind(made, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      setsockopt(made, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof local) != 0) {
    close(made);
    return kNoSocket;
  }
  return made;
}

// An empty datagram is valid and says nothing about the sender closing, so a count of 0 is kDone
// here and the result does not go through Moved. Bytes of a datagram beyond size are lost.
Transfer ReceiveDatagram(Handle socket, void* data, size_t size) {
  const ssize_t count = recv(socket, data, size, MSG_DONTWAIT);
  if (count >= 0) return {Status::kDone, static_cast<size_t>(count)};
  return {errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Status::kWouldBlock : Status::kFailed, 0};
}

bool SendDatagram(Handle socket, const std::string& address, int port, const void* data, size_t size) {
  in_addr host{};
  if (socket == kNoSocket || port <= 0 || port > 0xFFFF || inet_pton(AF_INET, address.c_str(), &host) != 1)
    return false;
  sockaddr_in to = Address(0, port);
  to.sin_addr = host;
  return sendto(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0;
}

// The socket starts in blocking mode, unlike those from Listen and Connect; SetBlocking changes
// that. It is neither bound nor connected until Bind or ConnectTo.
Handle OpenStream() {
  const Handle made = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  return made < 0 ? kNoSocket : made;
}

Handle OpenDatagramSocket() {
  const Handle made = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  return made < 0 ? kNoSocket : made;
}

bool SetOption(Handle socket, Option option, bool on) {
  // Every one of these options takes an int here: a one-byte value is refused.
  const int value = on ? 1 : 0;
  switch (option) {
    case Option::kBroadcast:
      return setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0;
    case Option::kReuseAddress:
      return setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value) == 0;
    case Option::kNoDelay:
      return setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) == 0;
  }
  // Reached only by a value outside the enumeration.
  return false;
}

bool SetBlocking(Handle socket, bool blocking) {
  const int flags = fcntl(socket, F_GETFL);
  if (flags < 0) return false;
  // The flags read above are written back with one bit changed, so that the other flags stay set.
  return fcntl(socket, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

bool Bind(Handle socket, uint32_t address, int port) {
  if (port < 0 || port > 0xFFFF) return false;
  const sockaddr_in at = Address(address, port);
  return bind(socket, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
}

bool StartListening(Handle socket, int backlog) { return listen(socket, backlog) == 0; }

// Unlike Accept, it gives the new socket the listener's own blocking mode, and with a blocking
// listener it waits for a connection. The address and port, in the machine's byte order, are set
// only with kDone.
Status AcceptPeer(Handle listener, Handle& accepted, uint32_t& address, int& port) {
  accepted = kNoSocket;
  const int mode = fcntl(listener, F_GETFL);
  if (mode < 0) return Status::kFailed;
  for (;;) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    const Handle socket = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size,
                                  SOCK_CLOEXEC | ((mode & O_NONBLOCK) ? SOCK_NONBLOCK : 0));
    if (socket >= 0) {
      accepted = socket;
      address = ntohl(peer.sin_addr.s_addr);
      port = ntohs(peer.sin_port);
      return Status::kDone;
    }
    if (errno == EINTR || errno == ECONNABORTED) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? Status::kWouldBlock : Status::kFailed;
  }
}

// Can be repeated on a non-blocking socket until it is connected: the first call typically meets
// EINPROGRESS, later ones EALREADY, and EISCONN at the end counts as done. The socket stays open
// on failure.
Status ConnectTo(Handle socket, uint32_t address, int port) {
  if (port <= 0 || port > 0xFFFF) return Status::kFailed;
  const sockaddr_in to = Address(address, port);
  if (connect(socket, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 || errno == EISCONN)
    return Status::kDone;
  if (errno == EINPROGRESS || errno == EALREADY || errno == EINTR) return Status::kWouldBlock;
  return Status::kFailed;
}

// Without MSG_DONTWAIT the socket's own mode decides: a blocking socket waits for room, a
// non-blocking one gives kWouldBlock. ReceiveInMode differs from Receive in the same way.
Transfer SendInMode(Handle socket, const void* data, size_t size) {
  if (size == 0) return {Status::kDone, 0};
  return Moved(send(socket, data, size, MSG_NOSIGNAL));
}

Transfer ReceiveInMode(Handle socket, void* data, size_t size) {
  if (size == 0) return {Status::kDone, 0};
  return Moved(recv(socket, data, size, 0));
}

Transfer SendDatagramTo(Handle socket, uint32_t address, int port, const void* data, size_t size) {
  if (port <= 0 || port > 0xFFFF) return {Status::kFailed, 0};
  const sockaddr_in to = Address(address, port);
  const ssize_t sent = sendto(socket, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  if (sent >= 0) return {Status::kDone, static_cast<size_t>(sent)};
  return {errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Status::kWouldBlock : Status::kFailed, 0};
}

// The sender's address and port are set only when a datagram arrived, which may be an empty one
// with a count of 0.
Transfer ReceiveDatagramFrom(Handle socket, void* data, size_t size, uint32_t& address, int& port) {
  sockaddr_in from{};
  socklen_t fromSize = sizeof from;
  const ssize_t count = recvfrom(socket, data, size, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
  if (count >= 0) {
    address = ntohl(from.sin_addr.s_addr);
    port = ntohs(from.sin_port);
    return {Status::kDone, static_cast<size_t>(count)};
  }
  return {errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Status::kWouldBlock : Status::kFailed, 0};
}

std::string FormatAddress(uint32_t address) {
  in_addr value{};
  value.s_addr = htonl(address);
  char text[INET_ADDRSTRLEN] = {};
  return inet_ntop(AF_INET, &value, text, sizeof text) ? text : "";
}

bool ParseAddress(const std::string& text, uint32_t& address) {
  in_addr value{};
  if (inet_pton(AF_INET, text.c_str(), &value) != 1) return false;
  address = ntohl(value.s_addr);
  return true;
}

bool GetHostName(std::string& name) {
  char text[256] = {};
  // The last byte is kept out of reach and stays zero, so the text is terminated even when a long
  // name is cut off.
  if (gethostname(text, sizeof text - 1) != 0) return false;
  name = text;
  return true;
}

// Waits for the system's resolver, which may take a while, and gives only the first IPv4 address
// found. The address is unchanged on failure.
bool ResolveHost(const std::string& host, std::string& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  char text[INET_ADDRSTRLEN] = {};
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const bool ok = inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text) != nullptr;
  // ipv4 points into this list, so it is freed only after the address has been turned into text.
  freeaddrinfo(found);
  if (ok) address = text;
  return ok;
}

}  // namespace platform::sockets
