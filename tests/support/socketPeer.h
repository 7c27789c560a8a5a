// Test peers of the network tools: plain blocking sockets on 127.0.0.1 that a
// test drives from a thread of its own, and the descriptor limit raised for
// one scope. No system header shows here, so the tests that use them need
// include none.
#pragma once

#include <cstddef>
#include <string>

namespace lanthorn::test {

// A blocking client or listener socket with generous receive time-outs, so
// that a failing test ends instead of hanging. Closed on destruction.
class Peer {
 public:
  Peer() = default;
  // Takes over a connected socket (one that Accept answered).
  explicit Peer(int fd);
  ~Peer() { Close(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Connects to 127.0.0.1 at the port; a receive buffer size other than 0
  // makes the other side's writes stall early.
  bool Connect(int port, int receiveBuffer = 0);
  // Binds to 127.0.0.1 at the port (0: any) without listening, so that the
  // port stays taken and connections to it are refused.
  bool Bind(int port);
  // Binds and listens; false when the port is taken.
  bool Listen(int port);
  int Port() const;
  // The next connection of a listener (a descriptor), -1 when none came in
  // time.
  int Accept() const;

  bool Send(const std::string& bytes) const;
  // Exactly the count, or false when the connection ended or the time ran out.
  bool Receive(std::string& bytes, size_t count) const;
  // A reply of the live link: its little-endian length, then the payload.
  bool ReadReply(std::string& payload) const;
  // What has arrived, at most the size: the count, 0 once the connection
  // ended, below 0 on an error or when the time ran out.
  long ReceiveSome(char* data, size_t size) const;
  // Nothing arrives within the time.
  bool Silent(int milliseconds) const;
  // Ends both directions: a thread blocked sending or receiving on this
  // peer returns at once. The socket stays open until Close.
  void Shutdown() const;
  // Leaves with a reset, as a peer that vanishes does.
  void Vanish();
  void Close();

 private:
  void SetReceiveTimeout(int milliseconds);
  int mFd = -1;
};

// The live link's replies read in large pieces: a peer that floods the link
// with requests takes many replies with one call, where ReadReply makes two
// calls a reply.
class ReplyReader {
 public:
  explicit ReplyReader(const Peer& peer) : mPeer(peer) {}
  // The next reply's payload; false when the connection ended first.
  bool Next(std::string& payload);

 private:
  // At least the count of unread bytes in the buffer.
  bool Fill(size_t count);

  const Peer& mPeer;
  std::string mBuffer;
  size_t mAt = 0;
};

// Lets this process hold at least the number of descriptors for one scope,
// and puts the earlier limit back on destruction.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(size_t count);
  ~DescriptorLimit();
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;

  // False when the system allows fewer.
  bool Allowed() const { return mAllowed; }

 private:
  bool mAllowed = false;
  bool mRaised = false;
  unsigned long long mEarlier = 0;
};

}  // namespace lanthorn::test
