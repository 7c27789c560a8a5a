// TCP over IPv4 for the editor's network tools: listeners, connections made
// and accepted, sends and receives that never block, and host-name lookup.
// A socket is named by a small integer handle that an event loop can watch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::sockets {

using Handle = int;
inline constexpr Handle kNoSocket = -1;

enum class Status {
  kDone,        // the call did what it was asked (at least one byte moved)
  kWouldBlock,  // nothing can be done now: wait for the socket to be ready
  kClosed,      // the peer closed the connection or reset it
  kFailed,      // any other error: the socket is of no further use
};

struct Transfer {
  Status status = Status::kFailed;
  size_t bytes = 0;
};

// Listens on 127.0.0.1 (or on every address of the machine when
// `everyAddress`) at the port, 0 for any free one. A port that another
// program listens on fails; one that connections of an earlier listener
// still linger on does not. kNoSocket on failure.
Handle Listen(int port, bool everyAddress);
// The port and the dotted address a socket is bound to; 0 and "" when it
// has none.
int LocalPort(Handle socket);
std::string LocalAddress(Handle socket);

// Takes one pending connection off a listener; the new socket does not
// block. kWouldBlock when none is pending; kFailed when the system could not
// give one (out of descriptors, for instance: the connection stays pending).
Status Accept(Handle listener, Handle& accepted);

// Starts a connection to a dotted IPv4 address. kDone: connected at once;
// kWouldBlock: in progress (wait until the socket can be written, then ask
// FinishConnect); kFailed: no socket is left open.
Status Connect(const std::string& address, int port, Handle& socket);
// kDone once the connection is made, kWouldBlock while it is in progress,
// kFailed when it was refused or could not be made.
Status FinishConnect(Handle socket);

// Sends what the socket takes now, without blocking; a peer that went never
// raises a signal. kClosed when the connection is broken.
Transfer Send(Handle socket, const void* data, size_t size);
// Receives what has arrived, without blocking. kClosed when the peer closed
// its side (nothing more will come) or reset the connection.
Transfer Receive(Handle socket, void* data, size_t size);

// Waits until the socket can be read (a byte, or the peer's close) or
// written; false when the time ran out first. For tools and tests that may
// block; the editor waits through its event loop.
bool WaitReadable(Handle socket, int timeoutMs);
bool WaitWritable(Handle socket, int timeoutMs);

void Close(Handle socket);

// The IPv4 address (dotted text) of a host name or address; false when the
// name does not resolve. It takes as long as the system's resolver takes.
bool ResolveHost(const std::string& host, std::string& address);

// Datagrams over IPv4. A receiver of a multicast group binds the group's port,
// sharing it with other receivers, and joins the group on the interface with
// that dotted address; it then takes only that group's datagrams arriving on
// that interface. With "" it binds every address and joins on any interface.
// kNoSocket on failure.
Handle JoinMulticast(const std::string& group, int port, const std::string& interfaceAddress);
// A datagram socket bound to 127.0.0.1 at the port (0 for any free one) whose
// multicast datagrams leave through the interface with the dotted address.
Handle OpenDatagram(int port, const std::string& multicastInterface);
// One waiting datagram, without blocking; kWouldBlock when none is waiting.
Transfer ReceiveDatagram(Handle socket, void* data, size_t size);
// One datagram to the dotted address and port; false when it was not sent.
bool SendDatagram(Handle socket, const std::string& address, int port, const void* data, size_t size);

// Sockets made bare and set up step by step, for callers that choose their
// own options, bind and listen themselves. Addresses are IPv4 values in host
// byte order (127.0.0.1 is 0x7F000001). A bare socket blocks until it is
// switched to non-blocking; its sends and receives follow that mode.
Handle OpenStream();
Handle OpenDatagramSocket();
enum class Option {
  kBroadcast,     // datagrams to broadcast addresses
  kReuseAddress,  // a port that connections of an earlier socket linger on can be bound
  kNoDelay,       // stream data goes out at once, not gathered into larger segments
};
bool SetOption(Handle socket, Option option, bool on);
bool SetBlocking(Handle socket, bool blocking);
bool Bind(Handle socket, uint32_t address, int port);
bool StartListening(Handle socket, int backlog);
// Takes one pending connection; the new socket has the listener's blocking
// mode. The peer's address and port on kDone.
Status AcceptPeer(Handle listener, Handle& accepted, uint32_t& address, int& port);
// Connects the socket, or asks how its connection goes: kDone once connected
// (also when it already was), kWouldBlock while in progress, kFailed when it
// was refused or cannot be made.
Status ConnectTo(Handle socket, uint32_t address, int port);
// Sends and receives in the socket's own mode; never a signal.
Transfer SendInMode(Handle socket, const void* data, size_t size);
Transfer ReceiveInMode(Handle socket, void* data, size_t size);
Transfer SendDatagramTo(Handle socket, uint32_t address, int port, const void* data, size_t size);
Transfer ReceiveDatagramFrom(Handle socket, void* data, size_t size, uint32_t& address, int& port);
// The dotted text of an address and back; false for text that is none.
std::string FormatAddress(uint32_t address);
bool ParseAddress(const std::string& text, uint32_t& address);

// The machine's host name; false when the system gives none.
bool GetHostName(std::string& name);

}  // namespace platform::sockets
