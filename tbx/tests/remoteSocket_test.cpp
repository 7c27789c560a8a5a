// The framework socket over real loopback connections: what each call
// answers and which error code it leaves, the 64 client slots, the option
// flags, and the address helpers.
#include "tbx/remote/socket.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sockets.h"
#include "remoteTesting.h"
#include "socketPeer.h"

namespace {

using tbx::Socket;

// A listener, a client connected to it and the connection accepted in slot 0.
struct SocketPair {
  // Member initialisers run first, so a failed listener leaves `port` at 0. A constructor cannot
  // stop a test with ASSERT, so the outcome goes into `connected`, and a test has to check that
  // before using the pair.
  SocketPair() {
    port = tbx_test::ListenOnLoopback(listener);
    tbx::SocketAddress to;
    to.address = 0x7F000001u;
    to.port = port;
    client.OpenTcp(0);
    // Both sockets are opened with flags 0 and do not wait, so connecting and accepting are tried
    // again until they work. The && keeps the order: nothing is accepted before the client has
    // connected. Accept answers -1 while nothing is pending, and slot 0 is the answer expected
    // from an empty listener.
    connected = tbx_test::Eventually([&] { return client.Connect(to); }) &&
                tbx_test::Eventually([&] { return listener.Accept(nullptr) == 0; });
  }
  Socket listener;
  Socket client;
  int port = 0;
  bool connected = false;
};

// One row of the table. `run` does its calls on a new pair, and the error code is read after it
// returns, so `error` is what the last calls left behind.
struct SocketCase {
  const char* name;
  // Runs the calls and returns the last call's result.
  std::function<int(SocketPair&)> run;
  // Compared with the return value of `run`. Rows that check a condition turn it into 1 or 0
  // first.
  int result;
  int error;  // of the socket the case names in `which`
  // Chooses whose GetError is compared with `error`: true for the client, false for the listener.
  bool onClient;
};

const SocketCase kSocketCases[] = {
    {"AcceptWithNothingPending", [](SocketPair& p) { return p.listener.Accept(nullptr); }, -1, 0, false},
    {"ReceiveWithNothingWaiting",
     [](SocketPair& p) {
       // Stays uninitialised because nothing should be written to it. A result of 0 with error 0
       // means no data yet; the next row gets 0 as well, but with error 6.
       char byte;
       return p.client.Receive(&byte, 1);
     },
     0, 0, true},
    {"ReceiveFromAPeerThatClosed",
     [](SocketPair& p) {
       // The close needs time to reach the other side. Receive answers 0 both before and after it
       // arrives, so the loop watches the error code and not the count.
       p.client.Close();
       char byte;
       int got = 0;
       tbx_test::Eventually([&] {
         got = p.listener.Receive(&byte, 1, 0);
         return p.listener.GetError() != 0;
       });
       return got;
     },
     0, 6, false},
    {"SendAfterClose",
     [](SocketPair& p) {
       // The socket's own Close leads to error 2 on the next call, while a close by the other side
       // gives 6.
       p.client.Close();
       return p.client.Send("x", 1);
     },
     0, 2, true},
    {"ReceiveAfterClose",
     [](SocketPair& p) {
       p.client.Close();
       char byte;
       return p.client.Receive(&byte, 1);
     },
     0, 2, true},
    {"ErrorSurvivesClose",
     [](SocketPair& p) {
       p.client.Close();
       char byte;
       tbx_test::Eventually([&] {
         p.listener.Receive(&byte, 1, 0);
         return p.listener.GetError() != 0;
       });
       // Error 6 is already recorded on the listener here. Its own Close must not wipe it, so the
       // row expects a closed socket (IsOpen gives 0) that still reports 6.
       p.listener.Close();
       return static_cast<int>(p.listener.IsOpen());
     },
     0, 6, false},
    {"SendAndReceiveCarryTheBytes",
     [](SocketPair& p) {
       p.client.Send("abc", 3);
       char bytes[3] = {};
       int got = 0;
       // The wait ends at the first positive count, and the row yields 1 only if that one call
       // brought the three bytes unchanged.
       tbx_test::Eventually([&] { return (got = p.listener.Receive(bytes, 3, 0)) > 0; });
       return got == 3 && std::string(bytes, 3) == "abc" ? 1 : 0;
     },
     1, 0, false},
    {"SlotOutsideTheRangeIsRefused",
     [](SocketPair& p) {
       // Valid slots run from 0 to 63, so 64 and -1 are the nearest values outside. The five
       // answers are added up: a refused call gives 0, and a single call answering 1 would make
       // the sum differ.
       char byte;
       return p.listener.Send("x", 1, 64) + p.listener.Receive(&byte, 1, -1) + p.listener.CloseClient(64) +
              p.listener.CloseClient(-1) + p.listener.IsReadable(99);
     },
     0, 0, false},
    {"EmptySlotStandsForTheMainSocket",
     [](SocketPair& p) { return p.client.Send("x", 1, 5); }, 1, 0, true},
};

class SocketCaseTest : public testing::TestWithParam<SocketCase> {};

TEST_P(SocketCaseTest, AnswersAndLeavesTheErrorCode) {
  // Built anew for each row, since several rows close one of the sockets.
  SocketPair pair;
  ASSERT_TRUE(pair.connected);
  const SocketCase& c = GetParam();
  // Has to run before the next line, which reads the code these calls leave.
  EXPECT_EQ(c.run(pair), c.result);
  EXPECT_EQ((c.onClient ? pair.client : pair.listener).GetError(), c.error);
}

// The row's name ends the test's name, as in SendAfterClose, so names must be unique and use only
// characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Socket, SocketCaseTest, testing::ValuesIn(kSocketCases),
                         [](const testing::TestParamInfo<SocketCase>& info) { return info.param.name; });

// For a listener, IsConnected depends on two things that the steps below change one at a time: the
// recorded error and the number of accepted connections.
TEST(Socket, ConnectedMeansNoErrorAndAConnection) {
  Socket fresh;
  EXPECT_FALSE(fresh.IsConnected());
  SocketPair pair;
  ASSERT_TRUE(pair.connected);
  EXPECT_TRUE(pair.client.IsConnected());
  EXPECT_TRUE(pair.listener.IsConnected());
  EXPECT_EQ(pair.listener.GetConnectionCount(), 1);
  pair.client.Close();
  char byte;
  // Repeats Receive because the error is set only when a call on the slot notices that the peer
  // has gone.
  ASSERT_TRUE(tbx_test::Eventually([&] {
    pair.listener.Receive(&byte, 1, 0);
    return pair.listener.GetError() == 6;
  }));
  // A connection is still counted, but the error says it is gone.
  EXPECT_EQ(pair.listener.GetConnectionCount(), 1);
  EXPECT_FALSE(pair.listener.IsConnected());
  // Clearing the code is enough to make IsConnected true again although the peer is gone: it goes
  // by the recorded state and does not probe the connection.
  pair.listener.ClearError();
  EXPECT_TRUE(pair.listener.IsConnected());
  EXPECT_TRUE(pair.listener.CloseClient(0));
  EXPECT_FALSE(pair.listener.IsConnected());
  EXPECT_TRUE(pair.listener.CloseClient(0));  // empty: the count stays at 0
  EXPECT_EQ(pair.listener.GetConnectionCount(), 0);
  EXPECT_FALSE(pair.client.IsConnected());
}

// Makes 65 connections for 64 slots. ListenOnLoopback asks for a backlog of 128, so those not yet
// accepted can wait in the queue.
TEST(Socket, SixtyFifthAcceptGivesMinusOneAndLeavesTheConnectionPending) {
  Socket listener;
  const int port = tbx_test::ListenOnLoopback(listener);
  ASSERT_NE(port, 0);
  std::vector<platform::sockets::Handle> clients(Socket::kMaxClients + 1, platform::sockets::kNoSocket);
  // Only kFailed ends the test; another status may mean that the connection is still being made.
  // The last client is waited for separately further down.
  for (platform::sockets::Handle& client : clients)
    ASSERT_NE(platform::sockets::Connect("127.0.0.1", port, client), platform::sockets::Status::kFailed);
  for (int slot = 0; slot < Socket::kMaxClients; ++slot) {
    int got = -1;
    // Slots are handed out in ascending order from 0, which the comparison below checks for all
    // 64.
    ASSERT_TRUE(tbx_test::Eventually([&] { return (got = listener.Accept(nullptr)) >= 0; }));
    EXPECT_EQ(got, slot);
  }
  EXPECT_EQ(listener.GetConnectionCount(), 64);
  // The 65th connection is made and waits in the listener's queue.
  ASSERT_TRUE(platform::sockets::WaitWritable(clients.back(), 30000));
  // A full table answers -1 with error 0, just as an empty queue does, so a caller has to look at
  // the connection count to tell them apart.
  EXPECT_EQ(listener.Accept(nullptr), -1);
  EXPECT_EQ(listener.GetConnectionCount(), 64);
  EXPECT_EQ(listener.GetError(), 0);
  // The 65th connection waited: it is the next one a freed slot takes.
  ASSERT_TRUE(listener.CloseClient(7));
  tbx::SocketAddress peer;
  int got = -1;
  ASSERT_TRUE(tbx_test::Eventually([&] { return (got = listener.Accept(&peer)) >= 0; }));
  // Slot 7 is the only free one, so the new connection must land there.
  EXPECT_EQ(got, 7);
  EXPECT_EQ(peer.address, 0x7F000001u);
  // The port proves which connection was taken: it is the local port of the last client, the one
  // that found no slot before.
  EXPECT_EQ(peer.port, platform::sockets::LocalPort(clients.back()));
  EXPECT_EQ(listener.Accept(nullptr), -1);
  for (platform::sockets::Handle client : clients) platform::sockets::Close(client);
}

// `datagram` selects OpenUdp or OpenTcp, and `flags` is the bit mask handed to it, for example 1 |
// 2 | 8 | 16 = 27.
struct FlagCase {
  const char* name;
  bool datagram;
  int flags;
};

class SocketFlagTest : public testing::TestWithParam<FlagCase> {};

// Each option is set with the value the system takes: a refused one would
// leave the socket open with error 7.
TEST_P(SocketFlagTest, OptionsTakeEffectWithoutError) {
  Socket socket;
  const FlagCase& c = GetParam();
  ASSERT_TRUE(c.datagram ? socket.OpenUdp(c.flags) : socket.OpenTcp(c.flags));
  EXPECT_TRUE(socket.IsOpen());
  EXPECT_EQ(socket.GetError(), 0);
}

const FlagCase kFlagCases[] = {
    {"StreamNone", false, 0},
    {"StreamReuseAddress", false, 2},
    {"StreamBlocking", false, 8},
    {"StreamNoDelay", false, 16},
    {"StreamEveryFlag", false, 1 | 2 | 8 | 16},  // broadcast is for datagrams: left out
    {"DatagramBroadcast", true, 1},
    {"DatagramEveryFlag", true, 1 | 2 | 8 | 16},  // no-delay is for streams: left out
};

INSTANTIATE_TEST_SUITE_P(Socket, SocketFlagTest, testing::ValuesIn(kFlagCases),
                         [](const testing::TestParamInfo<FlagCase>& info) { return info.param.name; });

TEST(Socket, NonBlockingSocketNeverWaitsBlockingOneDoes) {
  SocketPair pair;
  ASSERT_TRUE(pair.connected);
  char byte = 0;
  EXPECT_EQ(pair.client.Receive(&byte, 1), 0);  // returns at once
  // A blocking socket waits for the byte a thread sends once the socket exists.
  Socket listener;
  // The flag is given to the listener only, yet the accepted connection blocks as well: the
  // Receive on `slot` below is called once, without a retry loop.
  const int port = tbx_test::ListenOnLoopback(listener, Socket::FLAG_BLOCKING);
  ASSERT_NE(port, 0);
  // Takes the port by value and uses its own Peer, so the thread shares no socket with the test
  // body.
  std::thread peer([port] {
    lanthorn::test::Peer client;
    if (client.Connect(port)) client.Send("z");
    std::string rest;
    client.Receive(rest, 1);  // until the test side closes
  });
  const int slot = listener.Accept(nullptr);  // blocks until the thread connects
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(listener.Receive(&byte, 1, slot), 1);  // blocks until the byte comes
  EXPECT_EQ(byte, 'z');
  // Must come before the join: the thread's last Receive waits for this close, and joining first
  // would leave both sides waiting.
  listener.Close();
  peer.join();
}

TEST(Socket, DatagramsBetweenTwoSockets) {
  Socket a, b;
  ASSERT_TRUE(a.OpenUdp(0));
  ASSERT_TRUE(b.OpenUdp(0));
  tbx::SocketAddress loopback;
  loopback.address = 0x7F000001u;
  ASSERT_TRUE(a.Bind(loopback));
  ASSERT_TRUE(b.Bind(loopback));
  tbx::SocketAddress at;
  ASSERT_TRUE(b.GetLocalPort(&at));
  EXPECT_EQ(at.address, 0u);
  // GetLocalPort fills in the port but gives address 0, so the loopback address is put in by hand
  // before `at` serves as a destination.
  at.address = 0x7F000001u;
  tbx::SocketAddress from;
  char bytes[4] = {};
  // No datagram has been sent yet: the answer is 0 and no error is recorded, as with an idle
  // stream.
  EXPECT_EQ(b.ReceiveFrom(&from, bytes, 4), 0);
  EXPECT_EQ(b.GetError(), 0);
  EXPECT_EQ(a.SendTo(at, "ping", 4), 4);
  int got = 0;
  ASSERT_TRUE(tbx_test::Eventually([&] { return (got = b.ReceiveFrom(&from, bytes, 4)) > 0; }));
  EXPECT_EQ(std::string(bytes, 4), "ping");
  tbx::SocketAddress aPort;
  // The sender's port as seen by `b` must equal the port `a` reports for itself.
  ASSERT_TRUE(a.GetLocalPort(&aPort));
  EXPECT_EQ(from.address, 0x7F000001u);
  EXPECT_EQ(from.port, aPort.port);
  a.Close();
  EXPECT_EQ(a.SendTo(at, "x", 1), 0);
  EXPECT_EQ(a.GetError(), 2);
  // A socket that was never opened leaves error 7 here, unlike the 2 left by using a closed one.
  Socket never;
  EXPECT_FALSE(never.GetLocalPort(&at));
  EXPECT_EQ(never.GetError(), 7);
}

TEST(Socket, AddressHelpers) {
  const tbx::SocketAddress local = tbx::MakeSocketAddress("127.0.0.1", 7777);
  // The first number goes into the highest byte: 127 is 0x7F and the final 1 is the lowest byte,
  // giving 0x7F000001.
  EXPECT_EQ(local.address, 0x7F000001u);
  EXPECT_EQ(local.port, 7777);
  EXPECT_EQ(tbx::MakeSocketAddress("0.0.0.0", 1).address, 0u);
  // Text that is no address gives all bits set and not 0, because 0 is the valid result for
  // 0.0.0.0.
  EXPECT_EQ(tbx::MakeSocketAddress("not an address", 1).address, 0xFFFFFFFFu);
  EXPECT_EQ(tbx::SocketAddressToString(tbx::MakeSocketAddress("10.20.30.40", 0)), "10.20.30.40");
  EXPECT_FALSE(tbx::GetHostName().empty());
}

}  // namespace
