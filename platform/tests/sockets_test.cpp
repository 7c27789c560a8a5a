// TCP over IPv4: where listeners bind, connections made and accepted without
// blocking, a peer's close and reset, and waits on descriptors of any number.
#include "platform/sockets.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "socketPeer.h"

namespace ps = platform::sockets;

namespace {

// Runs the socket layer over real connections on the loopback address. The fixture's Connect sets
// up a listener, a client and the accepted end, and its tests then pass bytes between the two
// ends; the BareSockets tests take the same stages one call at a time. Both ends live in one
// thread, so a step that depends on the other end first waits until its descriptor is ready
// instead of blocking in the call. Such a wait returns as soon as it can, so the limit of thirty
// seconds costs time only when something fails, while a limit of 0 asks for the state at this
// moment.
constexpr int kWaitMs = 30000;

// A listener and a connection made to it and accepted; everything closed at
// the end.
class SocketsTest : public testing::Test {
 protected:
  // Also runs after Connect stopped half way, so Close may be given kNoSocket. A test that closes
  // one of these itself must set it back to kNoSocket, or the number would be closed twice and
  // might by then belong to another descriptor.
  ~SocketsTest() override {
    for (ps::Handle socket : {mListener, mClient, mServed}) ps::Close(socket);
  }

  // A failed ASSERT leaves only this function, so tests call it inside ASSERT_NO_FATAL_FAILURE to
  // stop as well.
  void Connect() {
    // Port 0 lets the system pick a free port, which LocalPort then reports.
    mListener = ps::Listen(0, false);
    ASSERT_NE(mListener, ps::kNoSocket);
    const ps::Status started = ps::Connect("127.0.0.1", ps::LocalPort(mListener), mClient);
    // The connection may be complete at once or still under way; both go on to the same wait and
    // FinishConnect.
    ASSERT_NE(started, ps::Status::kFailed);
    ASSERT_TRUE(ps::WaitWritable(mClient, kWaitMs));
    EXPECT_EQ(ps::FinishConnect(mClient), ps::Status::kDone);
    // The client can finish before anything is accepted, because the system completes the
    // handshake for a listening socket by itself. That is why one thread can play both sides.
    ASSERT_TRUE(ps::WaitReadable(mListener, kWaitMs));
    ASSERT_EQ(ps::Accept(mListener, mServed), ps::Status::kDone);
  }

  // Receives exactly the count, waiting for each part.
  std::string ReceiveAll(ps::Handle socket, size_t count) {
    std::string bytes(count, '\0');
    size_t done = 0;
    // TCP keeps no message borders: five bytes may arrive as two and then three, and each part is
    // put behind the last. A timeout, a close or an error ends the loop.
    while (done < count && ps::WaitReadable(socket, kWaitMs)) {
      const ps::Transfer got = ps::Receive(socket, bytes.data() + done, count - done);
      if (got.status != ps::Status::kDone) break;
      done += got.bytes;
    }
    // Cuts off the unfilled rest, so a short delivery fails the caller's comparison instead of
    // showing up as null characters.
    bytes.resize(done);
    return bytes;
  }

  ps::Handle mListener = ps::kNoSocket;
  ps::Handle mClient = ps::kNoSocket;
  ps::Handle mServed = ps::kNoSocket;
};

}  // namespace

TEST(Sockets, ListensOnLoopbackUnlessOnEveryAddress) {
  for (bool everyAddress : {false, true}) {
    const ps::Handle listener = ps::Listen(0, everyAddress);
    ASSERT_NE(listener, ps::kNoSocket);
    EXPECT_GT(ps::LocalPort(listener), 0);
    EXPECT_EQ(ps::LocalAddress(listener), everyAddress ? "0.0.0.0" : "127.0.0.1");
    ps::Close(listener);
  }
}

TEST(Sockets, PortAnotherListenerHoldsFails) {
  const ps::Handle first = ps::Listen(0, false);
  ASSERT_NE(first, ps::kNoSocket);
  // The first listener is still open here, which is what keeps its port taken.
  EXPECT_EQ(ps::Listen(ps::LocalPort(first), false), ps::kNoSocket);
  // Ports end at 65535. Cut down to 16 bits, 70000 would become 4464, which may well be free, so
  // the range itself has to be refused.
  EXPECT_EQ(ps::Listen(70000, false), ps::kNoSocket);
  ps::Close(first);
}

TEST_F(SocketsTest, BytesGoBothWaysAndNothingWaits) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  ps::Handle none = ps::kNoSocket;
  // The only connection was already accepted by Connect, so the queue is empty.
  EXPECT_EQ(ps::Accept(mListener, none), ps::Status::kWouldBlock);
  EXPECT_EQ(none, ps::kNoSocket);
  char byte = 0;
  // An open connection without data must give kWouldBlock, not kClosed.
  EXPECT_EQ(ps::Receive(mServed, &byte, 1).status, ps::Status::kWouldBlock);
  EXPECT_FALSE(ps::WaitReadable(mServed, 0));

  const ps::Transfer sent = ps::Send(mClient, "\x2B\n", 2);
  EXPECT_EQ(sent.status, ps::Status::kDone);
  EXPECT_EQ(sent.bytes, 2u);
  EXPECT_EQ(ReceiveAll(mServed, 2), "\x2B\n");
  EXPECT_EQ(ps::Send(mServed, "reply", 5).bytes, 5u);
  EXPECT_EQ(ReceiveAll(mClient, 5), "reply");
}

// The peer's close reads as closed; writing to a peer that went reports it
// and raises no signal (which would end the process).
TEST_F(SocketsTest, PeerThatLeftIsReportedClosed) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  ps::Close(mClient);
  // Keeps the fixture's destructor from closing the same number again.
  mClient = ps::kNoSocket;
  ASSERT_TRUE(ps::WaitReadable(mServed, kWaitMs));
  char byte = 0;
  // The end of the stream also makes a socket readable, so the wait succeeds and the receive then
  // tells the close.
  EXPECT_EQ(ps::Receive(mServed, &byte, 1).status, ps::Status::kClosed);
  const std::string block(64 * 1024, 'x');
  ps::Status status = ps::Status::kDone;
  // The first sends may still succeed, since a closed peer is noticed only once its reset has come
  // back. The bound of 1000 blocks of 64 KiB keeps the loop finite if no close is ever reported.
  for (int i = 0; i < 1000 && status != ps::Status::kClosed; ++i) {
    ps::WaitWritable(mServed, kWaitMs);
    status = ps::Send(mServed, block.data(), block.size()).status;
  }
  EXPECT_EQ(status, ps::Status::kClosed);
}

TEST(Sockets, RefusedOrMalformedConnectionsFail) {
  // A port held by a socket that does not listen: no other test can take it
  // meanwhile.
  lanthorn::test::Peer bound;
  ASSERT_TRUE(bound.Bind(0));
  const int port = bound.Port();
  ps::Handle socket = ps::kNoSocket;
  const ps::Status started = ps::Connect("127.0.0.1", port, socket);
  // The refusal may come at once or only after the call returned.
  if (started == ps::Status::kWouldBlock) {
    // A failed attempt makes the socket writable too, so only FinishConnect tells whether it is
    // connected.
    ASSERT_TRUE(ps::WaitWritable(socket, kWaitMs));
    EXPECT_EQ(ps::FinishConnect(socket), ps::Status::kFailed);
    ps::Close(socket);
  } else {
    EXPECT_EQ(started, ps::Status::kFailed);
  }
  // Only dotted addresses are accepted: a name is not looked up here, and 256 does not fit in one
  // byte.
  for (const char* address : {"localhost", "", "127.0.0.256"}) {
    EXPECT_EQ(ps::Connect(address, port, socket), ps::Status::kFailed) << address;
    // After a refusal that came late, the variable still held the closed handle, so a failing
    // Connect has to reset it.
    EXPECT_EQ(socket, ps::kNoSocket) << address;
  }
}

// Waits work on descriptors past 1023, where a select()-based wait aborts
// the process.
TEST_F(SocketsTest, WaitsOnHighDescriptors) {
  const lanthorn::test::DescriptorLimit descriptors(2048);
  if (!descriptors.Allowed()) GTEST_SKIP() << "too few descriptors allowed";
  // Copies of one socket take up the low numbers; all closed however the
  // test ends.
  struct SFillers {
    ps::Handle original = ps::Listen(0, false);
    std::vector<int> copies;
    ~SFillers() {
      for (int copy : copies) close(copy);
      ps::Close(original);
    }
  } fillers;
  ASSERT_NE(fillers.original, ps::kNoSocket);
  // dup returns the lowest free number, so once a copy reaches 1100 the numbers below it are taken
  // and sockets opened later land above. Testing for empty first keeps back() from being called on
  // an empty vector.
  while (fillers.copies.empty() || fillers.copies.back() < 1100) {
    const int copy = dup(fillers.original);
    ASSERT_GE(copy, 0);
    fillers.copies.push_back(copy);
  }
  // Has to come after the fillers, or its sockets would get low numbers.
  ASSERT_NO_FATAL_FAILURE(Connect());
  EXPECT_GT(mServed, 1100);
  EXPECT_FALSE(ps::WaitReadable(mServed, 0));
  EXPECT_TRUE(ps::WaitWritable(mServed, kWaitMs));
  ps::Send(mClient, "x", 1);
  EXPECT_EQ(ReceiveAll(mServed, 1), "x");
}

TEST(Sockets, ResolvesDottedAddressesAsTheyAre) {
  const struct {
    const char* host;
    bool resolved;
    const char* address;
  } cases[] = {
      {"127.0.0.1", true, "127.0.0.1"},
      {"192.168.4.20", true, "192.168.4.20"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    std::string address;
    EXPECT_EQ(ps::ResolveHost(c.host, address), c.resolved) << c.host;
    // The string is new on each pass, so the failing case also shows that nothing is left in it.
    EXPECT_EQ(address, c.address) << c.host;
  }
}

namespace {

// Asks the system directly, so SetOption is checked against something other than the layer under
// test. A failed read gives -1, which cannot pass for an option that is off.
int IntOption(ps::Handle socket, int level, int name) {
  int value = -1;
  socklen_t size = sizeof value;
  return getsockopt(socket, level, name, &value, &size) == 0 ? value : -1;
}

}  // namespace

TEST(BareSockets, OptionsAndModeTakeEffect) {
  const ps::Handle stream = ps::OpenStream();
  const ps::Handle datagram = ps::OpenDatagramSocket();
  ASSERT_NE(stream, ps::kNoSocket);
  ASSERT_NE(datagram, ps::kNoSocket);
  EXPECT_EQ(IntOption(stream, IPPROTO_TCP, TCP_NODELAY), 0);
  EXPECT_TRUE(ps::SetOption(stream, ps::Option::kNoDelay, true));
  EXPECT_TRUE(ps::SetOption(stream, ps::Option::kReuseAddress, true));
  EXPECT_TRUE(ps::SetOption(datagram, ps::Option::kBroadcast, true));
  // The system may report an option that is on as any non-zero number, so these checks do not
  // compare with 1.
  EXPECT_NE(IntOption(stream, IPPROTO_TCP, TCP_NODELAY), 0);
  EXPECT_NE(IntOption(stream, SOL_SOCKET, SO_REUSEADDR), 0);
  EXPECT_NE(IntOption(datagram, SOL_SOCKET, SO_BROADCAST), 0);
  EXPECT_TRUE(ps::SetOption(stream, ps::Option::kNoDelay, false));
  EXPECT_EQ(IntOption(stream, IPPROTO_TCP, TCP_NODELAY), 0);
  // No-delay is a stream option: a datagram socket refuses it.
  EXPECT_FALSE(ps::SetOption(datagram, ps::Option::kNoDelay, true));

  // A new stream starts out blocking. The mode is then switched both ways, to see the flag set and
  // cleared again.
  EXPECT_EQ(fcntl(stream, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_TRUE(ps::SetBlocking(stream, false));
  EXPECT_NE(fcntl(stream, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_TRUE(ps::SetBlocking(stream, true));
  EXPECT_EQ(fcntl(stream, F_GETFL) & O_NONBLOCK, 0);
  ps::Close(stream);
  ps::Close(datagram);
}

TEST(BareSockets, ListenAcceptAndConnectStepByStep) {
  const ps::Handle listener = ps::OpenStream();
  ASSERT_NE(listener, ps::kNoSocket);
  // Without this, the first AcceptPeer below would wait for a client that the same thread has yet
  // to create.
  ASSERT_TRUE(ps::SetBlocking(listener, false));
  // The address is a number with its first part in the highest byte: 7F 00 00 01 is 127.0.0.1.
  ASSERT_TRUE(ps::Bind(listener, 0x7F000001u, 0));
  ASSERT_TRUE(ps::StartListening(listener, 1));
  EXPECT_EQ(ps::LocalAddress(listener), "127.0.0.1");
  const int port = ps::LocalPort(listener);
  ps::Handle accepted = ps::kNoSocket;
  uint32_t address = 0;
  int peerPort = 0;
  EXPECT_EQ(ps::AcceptPeer(listener, accepted, address, peerPort), ps::Status::kWouldBlock);

  const ps::Handle client = ps::OpenStream();
  ASSERT_TRUE(ps::SetBlocking(client, false));
  ps::Status connecting = ps::ConnectTo(client, 0x7F000001u, port);
  ASSERT_NE(connecting, ps::Status::kFailed);
  ASSERT_TRUE(ps::WaitWritable(client, kWaitMs));
  // Calling again on the same socket asks how the attempt went, in place of FinishConnect.
  EXPECT_EQ(ps::ConnectTo(client, 0x7F000001u, port), ps::Status::kDone);  // already connected
  ASSERT_TRUE(ps::WaitReadable(listener, kWaitMs));
  ASSERT_EQ(ps::AcceptPeer(listener, accepted, address, peerPort), ps::Status::kDone);
  EXPECT_EQ(address, 0x7F000001u);
  // The client was never bound, so the system chose its port while connecting.
  EXPECT_EQ(peerPort, ps::LocalPort(client));
  // On Linux a plain accept gives a blocking socket whatever the listener's mode, so the mode has
  // to be carried over.
  EXPECT_NE(fcntl(accepted, F_GETFL) & O_NONBLOCK, 0);  // the listener's mode

  // The address serves only as a spare byte to receive into; nothing has been sent yet.
  EXPECT_EQ(ps::ReceiveInMode(accepted, &address, 1).status, ps::Status::kWouldBlock);
  EXPECT_EQ(ps::SendInMode(client, "ab", 2).bytes, 2u);
  ASSERT_TRUE(ps::WaitReadable(accepted, kWaitMs));
  char two[2] = {};
  EXPECT_EQ(ps::ReceiveInMode(accepted, two, 2).bytes, 2u);
  EXPECT_EQ(std::string(two, 2), "ab");
  for (ps::Handle socket : {listener, client, accepted}) ps::Close(socket);

  // Nobody listens there any more.
  const ps::Handle refused = ps::OpenStream();
  // This socket keeps its blocking mode, so the refusal normally comes from this call. The branch
  // below asks a second time if the answer is still pending.
  ps::Status outcome = ps::ConnectTo(refused, 0x7F000001u, port);
  if (outcome == ps::Status::kWouldBlock) {
    ps::WaitWritable(refused, kWaitMs);
    outcome = ps::ConnectTo(refused, 0x7F000001u, port);
  }
  EXPECT_EQ(outcome, ps::Status::kFailed);
  ps::Close(refused);
}

TEST(BareSockets, DatagramsCarryTheirSender) {
  const ps::Handle a = ps::OpenDatagramSocket();
  const ps::Handle b = ps::OpenDatagramSocket();
  // Both are bound before anything is sent: b so that its port can be addressed, a so that the
  // sender reported at the end can be compared with a known address and port.
  ASSERT_TRUE(ps::Bind(a, 0x7F000001u, 0));
  ASSERT_TRUE(ps::Bind(b, 0x7F000001u, 0));
  // Only b is read while still empty, so only b must not block.
  ASSERT_TRUE(ps::SetBlocking(b, false));
  uint32_t from = 0;
  int fromPort = 0;
  char byte = 0;
  EXPECT_EQ(ps::ReceiveDatagramFrom(b, &byte, 1, from, fromPort).status, ps::Status::kWouldBlock);
  EXPECT_EQ(ps::SendDatagramTo(a, 0x7F000001u, ps::LocalPort(b), "x", 1).bytes, 1u);
  ASSERT_TRUE(ps::WaitReadable(b, kWaitMs));
  const ps::Transfer got = ps::ReceiveDatagramFrom(b, &byte, 1, from, fromPort);
  EXPECT_EQ(got.bytes, 1u);
  EXPECT_EQ(byte, 'x');
  EXPECT_EQ(from, 0x7F000001u);
  EXPECT_EQ(fromPort, ps::LocalPort(a));
  ps::Close(a);
  ps::Close(b);
}

TEST(BareSockets, AddressesAsText) {
  EXPECT_EQ(ps::FormatAddress(0x7F000001u), "127.0.0.1");
  // Four different bytes reveal a wrong order: C0 A8 0A 05 is 192, 168, 10 and 5.
  EXPECT_EQ(ps::FormatAddress(0xC0A80A05u), "192.168.10.5");
  uint32_t address = 1;
  EXPECT_TRUE(ps::ParseAddress("10.1.2.3", address));
  // 10, 1, 2 and 3 become 0A 01 02 03; in reversed order the number would be 0x0302010A.
  EXPECT_EQ(address, 0x0A010203u);
  EXPECT_FALSE(ps::ParseAddress("", address));
  EXPECT_FALSE(ps::ParseAddress("host.example", address));
  EXPECT_FALSE(ps::ParseAddress("1.2.3.256", address));
}
