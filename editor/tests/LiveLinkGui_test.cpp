// The live link over real sockets: the main window's server and its replies,
// the connection to a device, and peers that misbehave. The peers are plain
// sockets on threads of their own; the window serves them on this thread
// while the test runs the toolkit's events.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/timer.h>

#include "IO/MemoryStream.h"
#include "MainWindow/LiveLink.h"
#include "mainWindowFixture.h"
#include "socketPeer.h"

using lanthorn::test::DescriptorLimit;
using lanthorn::test::Peer;
using lanthorn::test::ScriptedDialogs;

namespace {

// Little-endian payload bytes, built as the reply layout reads.
struct SWireBytes {
  std::string data;
  SWireBytes& i32(int32_t value) {
    for (int i = 0; i < 4; ++i) data += static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
    return *this;
  }
  SWireBytes& u8(int value) {
    data += static_cast<char>(value);
    return *this;
  }
  SWireBytes& text(const std::string& value) {
    data += value;
    return *this;
  }
};

class LiveLinkGui : public lanthorn::test::MainWindowFixture {
 protected:
  void SetUp() override {
    if (!MakeWindow()) return;
    mWindow->SetLiveLinkTimeout(kTimeoutMs);
  }

  int ServerPort() const { return mWindow->GetSocketServer()->GetPort(); }

  // Runs the peer's script on its own thread while this thread serves it.
  void RunPeer(const std::function<void()>& script) {
    std::atomic<bool> done{false};
    std::thread peer([&] {
      script();
      done = true;
    });
    const bool finished = PumpUntil([&] { return done.load(); });
    peer.join();
    ASSERT_TRUE(finished);
  }

  // The reply to one request, acknowledged.
  std::string Request(Peer& peer, unsigned char request) {
    std::string payload;
    RunPeer([&] {
      EXPECT_TRUE(peer.Send(std::string(1, static_cast<char>(request))));
      EXPECT_TRUE(peer.ReadReply(payload));
      EXPECT_TRUE(peer.Send("\n"));
    });
    PumpUntil([&] { return Count(SLogEntry::KIND_MESSAGE, "Operation succes!") + FailedCount() > mOutcomes; });
    mOutcomes = Count(SLogEntry::KIND_MESSAGE, "Operation succes!") + FailedCount();
    return payload;
  }
  int FailedCount() const { return Count(SLogEntry::KIND_ERROR, "Operation failed!"); }
  // The successes with lines of their own and those counted in burst lines.
  long SucceededInBursts() const {
    long succeeded = Count(SLogEntry::KIND_MESSAGE, "Operation succes!");
    for (const SLogEntry* entry : mLog.GetEntries()) {
      long served = 0;
      long failed = 0;
      if (std::sscanf(entry->m_text.utf8_string().c_str(), "Live link burst: %ld more requests served, %ld failed",
                      &served, &failed) == 2)
        succeeded += served - failed;
    }
    return succeeded;
  }

  // A level whose reply is far larger than a small receive buffer.
  void FillLargeLevel() {
    mSettings.GetConfiguredIdMax() = 100000;
    mLevel.ClearLevel();
    CGameObjectTemplate* crate =
        AddTemplate("Crate", "", lanthorn::test::PARTS_ID | lanthorn::test::PARTS_TRANSFORM);
    CLevelObject* root = mLevel.CreateRoot();
    for (int i = 0; i < 20000; ++i) mLevel.CreateObject(root, crate);
  }

  static std::string Header(int tableOffset) { return SWireBytes().text("TCID").i32(tableOffset).u8(0).data; }

  static constexpr int kTimeoutMs = 300;
  int mOutcomes = 0;
};

}  // namespace

// The server listens on 127.0.0.1 unless the settings open the network
// tools.
TEST_F(LiveLinkGui, ServerListensOnLoopbackUnlessOpened) {
  for (bool open : {false, true}) {
    delete mWindow;
    mSettings.SetOpenNetworkTools(open);
    mWindow = new MainWindow("Lanthorn test");
    ASSERT_NE(mWindow->GetSocketServer(), nullptr);
    ASSERT_TRUE(mWindow->GetSocketServer()->IsListening());
    EXPECT_EQ(mWindow->GetSocketServer()->GetAddress(), open ? "0.0.0.0" : "127.0.0.1");
  }
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Server listening."), 3) << Entries();
}

TEST_F(LiveLinkGui, PortInUseIsReportedAndTheEditorGoesOn) {
  Peer other;
  ASSERT_TRUE(other.Listen(0));
  delete mWindow;
  mSettings.SetLiveLinkPort(other.Port());
  mWindow = new MainWindow("Lanthorn test");
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "Could not listen at the specified port !")) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Server listening."), 1);  // the first window's
}

// Each request's reply on one connection, bytes as the payload layout gives
// them; each acknowledged reply logs the success line.
TEST_F(LiveLinkGui, RequestsAnswerWithTheirPayloads) {
  Peer peer;
  ASSERT_TRUE(peer.Connect(ServerPort()));
  ASSERT_TRUE(PumpUntil([&] { return Logged(SLogEntry::KIND_MESSAGE, "New client connection accepted"); }));

  // No level: two empty strings (-1, -1) and an empty table, N = 21.
  EXPECT_EQ(Request(peer, 0x2B), Header(17) + SWireBytes().i32(-1).i32(-1).i32(0).data) << Entries();
  // A folder of four characters and a level of one: N = 34.
  mLevel.SetLevelPath("/tmp/x.lv");
  const std::string info = Request(peer, 0x2B);
  EXPECT_EQ(info.size(), 34u);
  EXPECT_EQ(info, Header(17) + SWireBytes().i32(0).i32(1).i32(2).i32(4).text("/tmp").i32(1).text("x").data);
  // No solution: header and an empty table, N = 13.
  EXPECT_EQ(Request(peer, 0x4A), Header(9) + SWireBytes().i32(0).data);
  // The level: the level export's own stream.
  CGameObjectTemplate* crate = AddTemplate("Crate", "", lanthorn::test::PARTS_ID | lanthorn::test::PARTS_TRANSFORM);
  mLevel.CreateObject(mLevel.CreateRoot(), crate);
  CMemoryStream expected(1024);
  expected.BeginStringTable(false);
  ASSERT_TRUE(mLevel.ExportToStream(expected, nullptr));
  expected.EndStringTable();
  EXPECT_EQ(Request(peer, 0x2A),
            std::string(reinterpret_cast<const char*>(expected.GetBuffer()), static_cast<size_t>(expected.GetSize())));

  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Sending level info"), 2);
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Sending Game"), 1);
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Sending level"), 1);
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Operation succes!"), 4) << Entries();
  EXPECT_EQ(FailedCount(), 0);
}

// 0x0A acknowledges; another byte is a failure and the connection stays.
// None within the time is a failure too and the connection is given up: a
// late acknowledgement would otherwise be read as the next request.
TEST_F(LiveLinkGui, AcknowledgementDecidesTheOutcome) {
  const struct {
    const char* name;
    std::string acknowledgement;
    bool success;
    bool staysOpen;
  } cases[] = {
      {"0x0A", "\n", true, true},
      {"other byte", "\x0B", false, true},
      {"none", "", false, false},
  };
  for (const auto& c : cases) {
    Peer peer;
    ASSERT_TRUE(peer.Connect(ServerPort()));
    const int succeeded = Count(SLogEntry::KIND_MESSAGE, "Operation succes!");
    const int failed = FailedCount();
    RunPeer([&] {
      std::string payload;
      EXPECT_TRUE(peer.Send("\x2B"));
      EXPECT_TRUE(peer.ReadReply(payload));
      if (!c.acknowledgement.empty()) {
        EXPECT_TRUE(peer.Send(c.acknowledgement));
      }
    });
    ASSERT_TRUE(PumpUntil([&] {
      return Count(SLogEntry::KIND_MESSAGE, "Operation succes!") + FailedCount() > succeeded + failed;
    }));
    EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Operation succes!"), succeeded + (c.success ? 1 : 0)) << c.name;
    EXPECT_EQ(FailedCount(), failed + (c.success ? 0 : 1)) << c.name;
    if (c.staysOpen) {
      mOutcomes = Count(SLogEntry::KIND_MESSAGE, "Operation succes!") + FailedCount();
      EXPECT_EQ(Request(peer, 0x2B).size(), 21u) << c.name;
    } else {
      // The editor closed its end; the late byte reaches nobody.
      RunPeer([&] {
        std::string rest;
        EXPECT_FALSE(peer.Receive(rest, 1)) << c.name;
        peer.Send("\n");
      });
    }
  }
  EXPECT_FALSE(Logged(SLogEntry::KIND_ERROR, "Unknown request id received from client")) << Entries();
}

// The reply and its acknowledgement share one time: a peer that takes the
// reply in only late in that time and then never acknowledges is given up
// when the time is over, not a whole time after its last read.
TEST_F(LiveLinkGui, OneTimeBoundsTheWholeReply) {
  constexpr int kReplyTimeMs = 3000;
  // How far into the time the peer starts taking the rest of the reply.
  constexpr std::chrono::milliseconds kHeld(kReplyTimeMs * 3 / 4);
  mWindow->SetLiveLinkTimeout(kReplyTimeMs);
  FillLargeLevel();
  Peer slow;
  ASSERT_TRUE(slow.Connect(ServerPort(), 4096));
  std::chrono::steady_clock::duration open{};
  RunPeer([&] {
    std::string length;
    EXPECT_TRUE(slow.Send("\x2A"));
    ASSERT_TRUE(slow.Receive(length, 4));
    const auto started = std::chrono::steady_clock::now();
    // The slow peer's pace: it reads on once most of the time is gone.
    std::this_thread::sleep_until(started + kHeld);
    // The rest of the reply, then the wait for the editor to close.
    uint32_t size = 0;
    for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(length[static_cast<size_t>(i)]);
    std::string rest;
    slow.Receive(rest, size);
    EXPECT_FALSE(slow.Receive(rest, 1));
    open = std::chrono::steady_clock::now() - started;
  });
  ASSERT_TRUE(PumpUntil([&] { return Logged(SLogEntry::KIND_MESSAGE, "Deleting socket."); })) << Entries();
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "Operation failed!"));
  // Separate times for the payload and the acknowledgement would keep the
  // connection open for the held part and a whole time after it.
  EXPECT_LT(open, kHeld + std::chrono::milliseconds(kReplyTimeMs));
}

// An unknown byte draws one error line, however many arrive with it, and no
// reply; the connection stays.
TEST_F(LiveLinkGui, UnknownRequestDrawsAnErrorAndNoReply) {
  Peer peer;
  ASSERT_TRUE(peer.Connect(ServerPort()));
  RunPeer([&] { EXPECT_TRUE(peer.Send(std::string(64, '\x2C'))); });
  ASSERT_TRUE(PumpUntil([&] { return Logged(SLogEntry::KIND_ERROR, "Unknown request id received from client"); }));
  RunPeer([&] { EXPECT_TRUE(peer.Silent(2 * kTimeoutMs)); });
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "Unknown request id received from client"), 1);
  EXPECT_EQ(Request(peer, 0x4A).size(), 13u);
}

// Unknown bytes are let go up to the next request that came with them, which
// is served; a stream of them, longer than one round reads, draws one error
// line for the whole connection, later streams none, and the bytes are
// counted in one line when the connection ends.
TEST_F(LiveLinkGui, RequestAfterUnknownBytesIsServed) {
  Peer peer;
  ASSERT_TRUE(peer.Connect(ServerPort()));
  for (int stream = 1; stream <= 2; ++stream) {
    std::string payload;
    RunPeer([&] {
      EXPECT_TRUE(peer.Send(std::string(200 * 1024, '\x2C') + "\x2B"));
      EXPECT_TRUE(peer.ReadReply(payload));
      EXPECT_TRUE(peer.Send("\n"));
    });
    EXPECT_EQ(payload.size(), 21u) << stream;
    ASSERT_TRUE(PumpUntil([&] { return Count(SLogEntry::KIND_MESSAGE, "Operation succes!") == stream; }))
        << Entries();
    EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "Unknown request id received from client"), 1) << stream;
  }
  EXPECT_EQ(FailedCount(), 0) << Entries();
  peer.Close();
  ASSERT_TRUE(PumpUntil([&] { return Logged(SLogEntry::KIND_MESSAGE, "Deleting socket."); }));
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Live link client sent 409600 unknown request bytes"), 1) << Entries();
}

TEST_F(LiveLinkGui, SecondClientIsServedBesideTheFirst) {
  Peer first;
  Peer second;
  ASSERT_TRUE(first.Connect(ServerPort()));
  ASSERT_TRUE(PumpUntil([&] { return Count(SLogEntry::KIND_MESSAGE, "New client connection accepted") == 1; }));
  ASSERT_TRUE(second.Connect(ServerPort()));
  ASSERT_TRUE(PumpUntil([&] { return Count(SLogEntry::KIND_MESSAGE, "New client connection accepted") == 2; }));
  EXPECT_EQ(Request(second, 0x2B).size(), 21u);
  EXPECT_EQ(Request(first, 0x4A).size(), 13u);
  second.Close();
  ASSERT_TRUE(PumpUntil([&] { return Logged(SLogEntry::KIND_MESSAGE, "Deleting socket."); }));
  EXPECT_EQ(Request(first, 0x2B).size(), 21u);
}

namespace {

// A name server of the test's own: "localhost" is 127.0.0.1 and every other
// name fails. Held, it answers only when let go, as a slow name server does.
std::mutex sResolverMutex;
std::condition_variable sResolverWake;
bool sResolverHeld = false;
int sResolverCalls = 0;
bool FakeResolver(const std::string& host, std::string& address) {
  {
    std::unique_lock<std::mutex> lock(sResolverMutex);
    ++sResolverCalls;
    sResolverWake.notify_all();
    sResolverWake.wait(lock, [] { return !sResolverHeld; });
  }
  if (host != "localhost") return false;
  address = "127.0.0.1";
  return true;
}

// Puts the fake name server in place for one test. Leaving, it lets a held
// answer go, waits for the lookups it served to end and puts the system's
// resolver back, so that a failed assertion leaves no thread waiting.
class FakeNameServer {
 public:
  explicit FakeNameServer(bool held) : mEndedBefore(live_link::FinishedLookups()) {
    const std::lock_guard<std::mutex> lock(sResolverMutex);
    sResolverHeld = held;
    sResolverCalls = 0;
    live_link::SetHostResolver(&FakeResolver);
  }
  ~FakeNameServer() {
    Release();
    int calls = 0;
    {
      const std::lock_guard<std::mutex> lock(sResolverMutex);
      calls = sResolverCalls;
    }
    WaitForEnded(static_cast<unsigned>(calls));
    live_link::SetHostResolver(nullptr);
  }
  FakeNameServer(const FakeNameServer&) = delete;
  FakeNameServer& operator=(const FakeNameServer&) = delete;

  void Release() {
    const std::lock_guard<std::mutex> lock(sResolverMutex);
    sResolverHeld = false;
    sResolverWake.notify_all();
  }
  // The resolver has been asked this many times.
  bool WaitForCalls(int calls) {
    std::unique_lock<std::mutex> lock(sResolverMutex);
    return sResolverWake.wait_for(lock, lanthorn::test::kGenerousWait, [&] { return sResolverCalls >= calls; });
  }
  // This many of its lookups have ended: their answers are queued or dropped.
  bool WaitForEnded(unsigned lookups) const {
    const auto deadline = std::chrono::steady_clock::now() + lanthorn::test::kGenerousWait;
    while (live_link::FinishedLookups() - mEndedBefore < lookups) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

 private:
  const unsigned mEndedBefore;
};

// Listens as the device does, on 7949; another run may hold the port for a
// moment.
bool ListenAsDevice(Peer& device) {
  const auto deadline = std::chrono::steady_clock::now() + lanthorn::test::kGenerousWait;
  while (!device.Listen(7949)) {
    device.Close();
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace

// The device listens on 7949: the editor looks its name up, connects, says
// 0x3A, and then serves the device's requests on that connection. The
// address is asked for, starting at the last one, and kept.
TEST_F(LiveLinkGui, ConnectToDeviceSaysHelloThenServes) {
  FakeNameServer names(/*held=*/false);
  Peer device;
  ASSERT_TRUE(ListenAsDevice(device)) << "port 7949 stays taken";
  mSettings.SetLastDevice("tablet");
  {
    ScriptedDialogs dialogs;
    dialogs.typed = "localhost";
    mWindow->ConnectToDevice();
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.texts[0].caption, "Connect ...");
    EXPECT_EQ(dialogs.texts[0].message, "Enter the address of the device:");
    EXPECT_EQ(dialogs.texts[0].text, "tablet");
  }
  EXPECT_EQ(mSettings.GetLastDevice(), "localhost");
  ASSERT_TRUE(PumpUntil([&] { return Logged(SLogEntry::KIND_MESSAGE, "Device connected...\n"); })) << Entries();
  Peer link(device.Accept());
  std::string hello;
  ASSERT_TRUE(link.Receive(hello, 1));
  EXPECT_EQ(hello, "\x3A");
  EXPECT_EQ(Request(link, 0x2B).size(), 21u);

  // Nobody listens any more; a name that does not resolve; no address at all.
  device.Close();
  const struct {
    const char* typed;
    const char* error;
  } failures[] = {
      {"localhost", "Cannot connect to device!!!\n"},
      {"no-such-device", "Cannot connect to device!!!\n"},
      {"", "No device specified!!!\n"},
  };
  for (const auto& f : failures) {
    mLog.Clear();
    ScriptedDialogs dialogs;
    dialogs.typed = f.typed;
    mWindow->ConnectToDevice();
    EXPECT_TRUE(PumpUntil([&] { return Logged(SLogEntry::KIND_ERROR, f.error); })) << f.typed << Entries();
    EXPECT_FALSE(Logged(SLogEntry::KIND_MESSAGE, "Device connected...\n")) << f.typed;
  }
}

// While the name server keeps the editor waiting, ConnectToDevice has
// returned and the window goes on serving; past the time-out the connection
// fails, and the answer that comes later connects nothing.
TEST_F(LiveLinkGui, SlowNameLookupLeavesTheWindowWorking) {
  FakeNameServer names(/*held=*/true);
  Peer device;
  ASSERT_TRUE(ListenAsDevice(device)) << "port 7949 stays taken";
  // Long enough for a request to be served before the lookup gives up.
  constexpr int kLookupMs = 1000;
  mWindow->SetLiveLinkTimeout(kLookupMs);
  {
    ScriptedDialogs dialogs;
    dialogs.typed = "localhost";
    const auto start = std::chrono::steady_clock::now();
    mWindow->ConnectToDevice();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kLookupMs));
  }
  ASSERT_TRUE(names.WaitForCalls(1));
  // A client of the server is served meanwhile.
  Peer client;
  ASSERT_TRUE(client.Connect(ServerPort()));
  EXPECT_EQ(Request(client, 0x2B).size(), 21u);
  EXPECT_FALSE(Logged(SLogEntry::KIND_ERROR, "Cannot connect to device!!!\n"));

  ASSERT_TRUE(PumpUntil([&] { return Logged(SLogEntry::KIND_ERROR, "Cannot connect to device!!!\n"); }))
      << Entries();
  names.Release();
  ASSERT_TRUE(names.WaitForEnded(1));
  wxTheApp->Yield(true);
  EXPECT_FALSE(Logged(SLogEntry::KIND_MESSAGE, "Device connected...\n")) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "Cannot connect to device!!!\n"), 1) << Entries();
  EXPECT_TRUE(device.Silent(0)) << "a connection reached the device";
}

// A second connection asked for while the first name is still looked up:
// the first fails at once, the second connects, and the first's late answer
// connects nothing.
TEST_F(LiveLinkGui, SecondConnectionGivesTheFirstUp) {
  FakeNameServer names(/*held=*/true);
  Peer device;
  ASSERT_TRUE(ListenAsDevice(device)) << "port 7949 stays taken";
  mWindow->SetLiveLinkTimeout(60000);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    ScriptedDialogs dialogs;
    dialogs.typed = "localhost";
    mWindow->ConnectToDevice();
    ASSERT_TRUE(names.WaitForCalls(attempt));
  }
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "Cannot connect to device!!!\n"), 1) << Entries();
  EXPECT_FALSE(Logged(SLogEntry::KIND_MESSAGE, "Device connected...\n"));

  names.Release();
  ASSERT_TRUE(names.WaitForEnded(2));
  wxTheApp->Yield(true);
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Device connected...\n"), 1) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "Cannot connect to device!!!\n"), 1) << Entries();
  Peer link(device.Accept());
  std::string hello;
  ASSERT_TRUE(link.Receive(hello, 1));
  EXPECT_EQ(hello, "\x3A");
  EXPECT_TRUE(device.Silent(0)) << "a second connection reached the device";
}

// An answer that comes after the window began closing, or after it is gone,
// reaches nothing.
TEST_F(LiveLinkGui, LookupOutlivingTheWindowReachesNothing) {
  for (bool deleted : {false, true}) {
    if (mWindow == nullptr) {
      ASSERT_TRUE(MakeWindow());
    }
    mWindow->SetLiveLinkTimeout(60000);
    mLog.Clear();
    FakeNameServer names(/*held=*/true);
    Peer device;
    ASSERT_TRUE(ListenAsDevice(device)) << "port 7949 stays taken";
    ScriptedDialogs dialogs;
    dialogs.typed = "localhost";
    mWindow->ConnectToDevice();
    ASSERT_TRUE(names.WaitForCalls(1));
    if (deleted) {
      delete mWindow;
      mWindow = nullptr;
    } else {
      mWindow->Close(true);
      ASSERT_TRUE(wxTheApp->IsScheduledForDestruction(mWindow));
    }
    names.Release();
    ASSERT_TRUE(names.WaitForEnded(1));
    // The queued answer only: the idle step would delete a closed window.
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(Logged(SLogEntry::KIND_MESSAGE, "Device connected...\n")) << deleted << Entries();
    EXPECT_FALSE(Logged(SLogEntry::KIND_ERROR, "Cannot connect to device!!!\n")) << deleted << Entries();
    EXPECT_TRUE(device.Silent(0)) << deleted;
    if (!deleted) {
      delete mWindow;
      mWindow = nullptr;
    }
  }
}

// Peers that flood, send garbage, stop answering or vanish in the middle of
// a reply: nothing crashes, no SIGPIPE ends the process, and no round of
// events holds the window much longer than the time-out.
TEST_F(LiveLinkGui, BadPeersNeverStallTheWindow) {
  // A flood of requests, each acknowledged, sent at once.
  Peer flood;
  ASSERT_TRUE(flood.Connect(ServerPort()));
  RunPeer([&] {
    std::string requests;
    for (int i = 0; i < 200; ++i) requests += "\x2B\n";
    EXPECT_TRUE(flood.Send(requests));
    std::string payload;
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(flood.ReadReply(payload)) << i;
  });
  // The first requests of the burst have their own lines, the rest are
  // counted in a burst line once the connection is quiet.
  ASSERT_TRUE(PumpUntil([&] { return SucceededInBursts() == 200; })) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Operation succes!"), live_link::kLinesPerBurst);

  // Garbage, then the peer leaves.
  Peer garbage;
  ASSERT_TRUE(garbage.Connect(ServerPort()));
  RunPeer([&] {
    std::mt19937 random(42);
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(random() & 0xFF);
    EXPECT_TRUE(garbage.Send(bytes));
    garbage.Silent(3 * kTimeoutMs);
    garbage.Close();
  });
  ASSERT_TRUE(PumpUntil([&] { return Count(SLogEntry::KIND_MESSAGE, "Deleting socket.") == 1; })) << Entries();
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "Unknown request id received from client"));

  // A large level, and a peer with a small receive buffer that reads a
  // little of the reply and vanishes.
  FillLargeLevel();
  Peer vanishing;
  ASSERT_TRUE(vanishing.Connect(ServerPort(), 4096));
  RunPeer([&] {
    std::string start;
    EXPECT_TRUE(vanishing.Send("\x2A"));
    EXPECT_TRUE(vanishing.Receive(start, 64));
    vanishing.Vanish();
  });
  ASSERT_TRUE(PumpUntil([&] { return Count(SLogEntry::KIND_MESSAGE, "Deleting socket.") == 2; })) << Entries();

  // A peer that asks and never reads: once the socket buffers are full (the
  // level's reply is large), a reply cannot be written whole in time and the
  // connection is given up.
  Peer stalled;
  ASSERT_TRUE(stalled.Connect(ServerPort(), 4096));
  RunPeer([&] { EXPECT_TRUE(stalled.Send(std::string(32, '\x2A'))); });
  ASSERT_TRUE(PumpUntil([&] { return Count(SLogEntry::KIND_MESSAGE, "Deleting socket.") == 3; })) << Entries();

  // One round serves at most one reply, bounded by one time (the rest is the
  // large level's export under load).
  EXPECT_LT(mLongestRound, std::chrono::milliseconds(kTimeoutMs + 2000));
  // The server still answers.
  Peer after;
  ASSERT_TRUE(after.Connect(ServerPort()));
  mOutcomes = Count(SLogEntry::KIND_MESSAGE, "Operation succes!") + FailedCount();
  EXPECT_GT(Request(after, 0x2A).size(), 20000u);
}

namespace {

// Counts the main window's paints while it asks for the next one a few
// milliseconds after each paint is done: the longest time between two paints
// is how long the window stood still. Asked for on a fixed period instead,
// a paint slower than the period (a loaded machine, a busy X server) finds
// the next request already waiting, and the toolkit's yield, which returns
// only once nothing waits, never returned. A request that brought no paint
// is made again after a second.
class RedrawProbe : public wxEventFilter {
 public:
  explicit RedrawProbe(wxWindow* window) : mWindow(window) {
    wxEvtHandler::AddFilter(this);
    mTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      mWindow->Refresh();
      mTimer.StartOnce(kNoPaintMs);
    });
    mTimer.StartOnce(kPauseMs);
  }
  ~RedrawProbe() override {
    mTimer.Stop();
    wxEvtHandler::RemoveFilter(this);
  }
  RedrawProbe(const RedrawProbe&) = delete;
  RedrawProbe& operator=(const RedrawProbe&) = delete;

  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_PAINT && event.GetEventObject() == mWindow) {
      const auto now = std::chrono::steady_clock::now();
      if (mPaints > 0 && now - mLast > mLongestGap) mLongestGap = now - mLast;
      mLast = now;
      ++mPaints;
      // Runs once the paint is handled.
      mAfterPaint.CallAfter([this] { mTimer.StartOnce(kPauseMs); });
    }
    return Event_Skip;
  }
  // Measuring starts again (after the window came up).
  void Restart() {
    mPaints = 0;
    mLongestGap = {};
  }
  int Paints() const { return mPaints; }
  std::chrono::steady_clock::duration LongestGap() const { return mLongestGap; }

 private:
  static constexpr int kPauseMs = 20;
  static constexpr int kNoPaintMs = 1000;
  wxWindow* mWindow;
  wxTimer mTimer;
  // Its calls still waiting go with it.
  wxEvtHandler mAfterPaint;
  int mPaints = 0;
  std::chrono::steady_clock::time_point mLast;
  std::chrono::steady_clock::duration mLongestGap{};
};

}  // namespace

// 1,100 peers connect at once and each asks for the level information: the
// editor serves as many as it accepts, closes the others at once, never
// ends, and serves a new peer once the first ones left.
TEST_F(LiveLinkGui, ConnectionsPastTheCapAreRefusedAtOnce) {
  constexpr int kPeers = 1100;
  constexpr int kCap = static_cast<int>(live_link::kMaxConnections);
  const DescriptorLimit descriptors(3 * kPeers);
  if (!descriptors.Allowed()) GTEST_SKIP() << "the system allows too few descriptors";
  // The peers take their replies only once all of them are connected.
  mWindow->SetLiveLinkTimeout(60000);
  std::vector<std::unique_ptr<Peer>> peers;
  int served = 0;
  int refused = 0;
  RunPeer([&] {
    for (int i = 0; i < kPeers; ++i) {
      peers.push_back(std::make_unique<Peer>());
      ASSERT_TRUE(peers.back()->Connect(ServerPort())) << i;
      ASSERT_TRUE(peers.back()->Send("\x2B")) << i;
    }
    for (const std::unique_ptr<Peer>& peer : peers) {
      std::string payload;
      if (peer->ReadReply(payload)) {
        EXPECT_EQ(payload.size(), 21u);
        EXPECT_TRUE(peer->Send("\n"));
        ++served;
      } else {
        ++refused;
      }
    }
  });
  EXPECT_EQ(served, kCap);
  EXPECT_EQ(refused, kPeers - kCap);
  ASSERT_TRUE(PumpUntil([&] { return Count(SLogEntry::KIND_MESSAGE, "Operation succes!") == kCap; })) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "New client connection accepted"), kCap);
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "Too many live link connections: new ones are refused"), 1);

  peers.clear();
  ASSERT_TRUE(PumpUntil([&] { return Count(SLogEntry::KIND_MESSAGE, "Deleting socket.") == kCap; })) << Entries();
  Peer after;
  ASSERT_TRUE(after.Connect(ServerPort()));
  mOutcomes = Count(SLogEntry::KIND_MESSAGE, "Operation succes!") + FailedCount();
  EXPECT_EQ(Request(after, 0x2B).size(), 21u);
}

// 100 peers ask for the level and never acknowledge: each is given up when
// its time is over, all at about the same time, while the window keeps
// redrawing and another peer is served at once.
TEST_F(LiveLinkGui, StalledPeersNeitherFreezeTheWindowNorHoldOthers) {
  constexpr int kPeers = 100;
  // Long enough that on a loaded machine the hundred requests and the prompt
  // peer's are all made before the first stalled peer's time is over.
  constexpr int kReplyTimeMs = 15000;
  constexpr auto kLongestStandStill = std::chrono::milliseconds(2500);
  mWindow->SetLiveLinkTimeout(kReplyTimeMs);
  // The prompt peer stays connected, asking nothing, to the end: its idle
  // time outlasts the whole test (on a loaded machine a run took 232 s, and a
  // minute's idle time closed it, one "Deleting socket." more than counted).
  mWindow->GetSocketServer()->SetIdleTimeout(600000);
  RedrawProbe probe(mWindow);
  mWindow->Show();
  ASSERT_TRUE(PumpUntil([&] { return probe.Paints() > 2; }));
  probe.Restart();

  std::vector<std::unique_ptr<Peer>> stalled;
  RunPeer([&] {
    for (int i = 0; i < kPeers; ++i) {
      stalled.push_back(std::make_unique<Peer>());
      ASSERT_TRUE(stalled.back()->Connect(ServerPort())) << i;
      ASSERT_TRUE(stalled.back()->Send("\x2A")) << i;
    }
  });
  ASSERT_TRUE(PumpUntil([&] { return Count(SLogEntry::KIND_MESSAGE, "Sending level") == kPeers; })) << Entries();

  // Served while every other peer still owes its acknowledgement.
  const auto asked = std::chrono::steady_clock::now();
  Peer prompt;
  ASSERT_TRUE(prompt.Connect(ServerPort()));
  EXPECT_EQ(Request(prompt, 0x2B).size(), 21u);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(kReplyTimeMs));
  EXPECT_EQ(FailedCount(), 0) << Entries();

  ASSERT_TRUE(PumpUntil([&] { return FailedCount() == kPeers; })) << Entries();
  ASSERT_TRUE(PumpUntil([&] { return Count(SLogEntry::KIND_MESSAGE, "Deleting socket.") == kPeers; }))
      << Count(SLogEntry::KIND_MESSAGE, "Deleting socket.") << " sockets deleted";
  RunPeer([&] {
    for (const std::unique_ptr<Peer>& peer : stalled) {
      std::string payload;
      EXPECT_TRUE(peer->ReadReply(payload));
      EXPECT_FALSE(peer->Receive(payload, 1)) << "the editor kept the connection";
    }
  });
  EXPECT_GT(probe.Paints(), 10);
  // Each stalled peer used to hold the window for its whole time; the
  // longest stand-still is far below one.
  EXPECT_LT(probe.LongestGap(), kLongestStandStill);
  SaveScreenshot(mWindow, "liveLinkStalledPeers.png");
}
