// The framework's IPv4 socket: one main socket (stream or datagram) with up to
// 64 accepted client connections, option flags applied when it is opened, and
// a last-error code that callers read after a sequence of calls instead of
// checking each one. Nothing here throws or prints.
#pragma once

#include <cstdint>
#include <string>

namespace tbx {

// An IPv4 address in host byte order (127.0.0.1 is 0x7F000001) and a port.
struct SocketAddress {
  uint32_t address = 0;
  int32_t port = 0;
};

// The system's socket library needs no starting here; kept for callers that
// pair the two calls.
void InitSocketLibrary();
void ReleaseSocketLibrary();
// The error number of the calling thread's last failed socket call.
int GetLastSocketError();
std::string GetHostName();
// Dotted text that is no address gives 255.255.255.255, as the system's
// classic conversion does.
SocketAddress MakeSocketAddress(const char* text, int port);
std::string SocketAddressToString(const SocketAddress& address);

class Socket {
 public:
  static constexpr int kMaxClients = 64;

  enum Type { TYPE_STREAM = 0, TYPE_DATAGRAM = 1 };

  enum Flags {
    FLAG_BROADCAST = 1,   // datagram sockets only
    FLAG_REUSE_ADDR = 2,
    FLAG_BLOCKING = 8,    // without it the socket does not block
    FLAG_NO_DELAY = 16,   // stream sockets only
  };

  enum Error {
    ERROR_NONE = 0,
    ERROR_NOT_INITIALISED = 1,  // never on this system: its socket library needs no start
    ERROR_NOT_OPEN = 2,
    ERROR_CLOSED = 6,  // the peer closed the connection
    ERROR_FAILED = 7,  // any other failure of a socket call
  };

  Socket();
  virtual ~Socket();
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Close first, then a new main socket with the flags. True when the socket
  // was made; an option that failed leaves it open with ERROR_FAILED.
  bool OpenTcp(int flags) { return Open(TYPE_STREAM, 1, flags); }
  bool OpenUdp(int flags) { return Open(TYPE_DATAGRAM, 0, flags); }
  bool Open(int type, int stream, int flags);
  // Closes the clients and the main socket; the error code stays.
  void Close();

  bool IsOpen() const { return mOpen; }
  int GetError() const { return mError; }
  void ClearError() { mError = ERROR_NONE; }
  bool IsConnected() const { return mError <= 0 && mConnections > 0; }
  int GetConnectionCount() const { return mConnections; }

  bool Bind(const SocketAddress& address);
  bool Listen(int backlog);
  // The slot of a connection taken off the main socket and the peer's
  // address; -1 when none is pending, every slot is taken or the call failed.
  int Accept(SocketAddress* peer);
  // True once connected; a connection still in progress is false without an
  // error, so the caller asks again later.
  bool Connect(const SocketAddress& address);
  // False for a slot outside 0..63.
  bool CloseClient(int slot);

  // Slots 0..63; a slot without a connection stands for the main socket, and
  // one outside that range is refused (0 or false, the error untouched).
  // Send: the bytes taken, 0 when the socket cannot take any now, -1 after a
  // failure. Receive: the bytes read, 0 when nothing is waiting or the peer
  // closed (ERROR_CLOSED).
  int Send(const void* bytes, int length, int slot = 0);
  int Receive(void* buffer, int size, int slot = 0);
  int SendTo(const SocketAddress& address, const void* bytes, int length);
  int ReceiveFrom(SocketAddress* from, void* buffer, int size);
  bool IsReadable(int slot = 0);
  bool GetLocalPort(SocketAddress* address);

 private:
  struct Impl;

  // The handle a slot stands for; -1 for a slot out of range.
  int HandleOf(int slot) const;

  int mType = TYPE_STREAM;
  int mStream = 1;
  int mFlags = 0;
  int mConnections = 0;
  bool mOpen = false;
  int mError = ERROR_NONE;
  Impl* mImpl;
};

}  // namespace tbx
