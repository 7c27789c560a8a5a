// The remote debugger's sockets: CNetServer is a listener or the receiver of
// discovery queries on a multicast group; CNetSocket is the connected client.
// Nothing here blocks: reads take what has arrived, writes wait for room only
// as long as their time-out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tbx::debugger {

class CNetSocket;

// Starts the socket library; always available on this system.
bool InitNetwork();

class CNetServer {
 public:
  CNetServer() = default;
  ~CNetServer() { close(); }
  CNetServer(const CNetServer&) = delete;
  CNetServer& operator=(const CNetServer&) = delete;

  // A TCP listener on 127.0.0.1 (every address when `everyAddress`); port 0
  // takes any free port. A taken port gives false and prints nothing.
  bool listen(int port, bool everyAddress);
  // The next waiting client, or null.
  CNetSocket* accept();
  // A datagram socket on the port, sharing it with other receivers, joined to
  // the group on the interface (dotted text; "" for any interface).
  bool joinMulticast(const char* group, int port, const char* interfaceAddress);
  // One waiting datagram: its size, or -1 when none is waiting (0 when closed).
  int receiveFrom(void* buffer, size_t size);
  bool sendTo(const char* address, int port, const void* bytes, size_t count);
  static bool getHostName(char* buffer, size_t size);
  // Host name, then its first IPv4 address; false when either fails.
  static bool getHostAddress(char* buffer, size_t size);

  void close();
  bool isOpen() const { return mHandle != -1; }
  // The port given to listen or joinMulticast, or the one the system chose.
  int getPort() const { return mPort; }
  // The dotted address the socket is bound to; "" when closed.
  std::string getBoundAddress() const;

 private:
  std::string mAddress;
  int mPort = 0;
  int mHandle = -1;
};

class CNetSocket {
 public:
  explicit CNetSocket(int handle) : mHandle(handle) {}
  virtual ~CNetSocket();
  CNetSocket(const CNetSocket&) = delete;
  CNetSocket& operator=(const CNetSocket&) = delete;

  virtual int getLastError() const { return mLastError; }
  virtual bool isConnected() const { return mLastError == 0; }
  virtual bool canRead();
  // What has arrived, at most `count` bytes; 0 when nothing has. The peer's
  // close or a broken connection records an error.
  virtual size_t read(void* buffer, size_t count);
  // The bytes, waiting for room at most `timeout` seconds in all; the count
  // written. A broken connection records an error; a peer that went raises
  // no signal.
  virtual size_t write(const void* bytes, size_t count, float timeout);

  int getHandle() const { return mHandle; }

 private:
  int mHandle;
  int mLastError = 0;
};

}  // namespace tbx::debugger
