// The live link under peers that attack it: connections that never ask,
// floods of valid requests and streams of garbage. While a peer works, a
// probe thread times round trips through the window's event loop (a byte
// written to a pipe the loop watches, until its handler ran), and a
// well-behaved client is served during and after the attack.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/textctrl.h>

#include "LogManager/LogManager.h"
#include "MainWindow/LiveLink.h"
#include "childProcess.h"
#include "mainWindowFixture.h"
#include "renderDeviceWindow.h"
#include "sanitizers.h"
#include "socketPeer.h"
#include "testSupport.h"

using lanthorn::test::DescriptorLimit;
using lanthorn::test::Peer;

namespace {

using HostileClock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// The longest the window may take to handle an event while a peer attacks.
// A sanitizer's checks slow every access of the GUI thread several times
// over, and its round trips with them: there the bound is three times wider.
constexpr Milliseconds kAnswerWithin{
    lanthorn::test::kAddressSanitizer || lanthorn::test::kThreadSanitizer ? 300.0 : 100.0};

// The valid requests a flood sends at least. An editor built with a
// sanitizer serves them several times slower (under the address sanitizer
// 3 MiB took longer than the generous wait): it gets a smaller flood, which
// it serves within that wait.
constexpr size_t kFloodBytes =
    (lanthorn::test::kAddressSanitizer || lanthorn::test::kThreadSanitizer ? 512 : 3 * 1024) * size_t{1024};

// Times round trips through the GUI thread's event loop from a thread of its
// own: it writes one byte into a pipe the loop watches and waits until the
// loop's handler took it, then pauses a little and goes again. A loop held
// by one long piece of work shows as one long round trip.
class LoopRoundTrips : public wxEventLoopSourceHandler {
 public:
  LoopRoundTrips() {
    if (pipe(mPipe) != 0) return;
    mSource.reset(wxEventLoopBase::AddSourceForFD(mPipe[0], this, wxEVENT_SOURCE_INPUT));
    if (!mSource) return;
    mThread = std::thread([this] { Run(); });
  }
  ~LoopRoundTrips() override {
    Stop();
    mSource.reset();
    for (int fd : mPipe)
      if (fd >= 0) close(fd);
  }
  LoopRoundTrips(const LoopRoundTrips&) = delete;
  LoopRoundTrips& operator=(const LoopRoundTrips&) = delete;

  bool Running() const { return mThread.joinable(); }
  void Stop() {
    mStop = true;
    if (mThread.joinable()) mThread.join();
  }
  void OnReadWaiting() override {
    char bytes[64];
    const ssize_t got = read(mPipe[0], bytes, sizeof bytes);
    if (got > 0) mHandled += static_cast<unsigned>(got);
  }
  void OnWriteWaiting() override {}
  void OnExceptionWaiting() override {}

  size_t Samples() const {
    const std::lock_guard<std::mutex> lock(mMutex);
    return mSamples.size();
  }
  Milliseconds Max() const {
    const std::lock_guard<std::mutex> lock(mMutex);
    return mSamples.empty() ? Milliseconds{} : *std::max_element(mSamples.begin(), mSamples.end());
  }
  Milliseconds Median() const {
    std::vector<Milliseconds> sorted;
    {
      const std::lock_guard<std::mutex> lock(mMutex);
      sorted = mSamples;
    }
    if (sorted.empty()) return {};
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    return sorted[sorted.size() / 2];
  }
  // One line for the test's output: what the report quotes.
  std::string Summary(const char* attack) const {
    char line[224];
    Milliseconds longestWall;
    {
      const std::lock_guard<std::mutex> lock(mMutex);
      longestWall = mLongestWall;
    }
    std::snprintf(
        line, sizeof line,
        "UI round trips under %s: %zu samples, median %.2f ms, max %.2f ms (%.2f ms with the waits for a "
        "processor)",
        attack, Samples(), Median().count(), Max().count(), longestWall.count());
    return line;
  }

 private:
  // Nanoseconds the thread has spent ready to run while another held its
  // processor (the second field of the scheduler's per-thread statistics);
  // 0 where the kernel keeps none.
  static double WaitedForAProcessorNs(pid_t thread) {
    const std::string path = "/proc/self/task/" + std::to_string(thread) + "/schedstat";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return 0;
    unsigned long long running = 0, waiting = 0;
    const int read = std::fscanf(file, "%llu %llu", &running, &waiting);
    std::fclose(file);
    return read == 2 ? static_cast<double>(waiting) : 0;
  }

  // A round trip is timed from the byte written to its handling seen here,
  // less what the window's thread and this one spent waiting for a processor
  // meanwhile: on a machine loaded past its cores that time is the machine's,
  // not the window's (the raw figure is kept for the summary).
  void Run() {
    const pid_t window = getpid();
    const pid_t probe = static_cast<pid_t>(syscall(SYS_gettid));
    unsigned sent = 0;
    while (!mStop) {
      const double waitedBefore = WaitedForAProcessorNs(window) + WaitedForAProcessorNs(probe);
      const auto start = HostileClock::now();
      const char byte = 1;
      if (write(mPipe[1], &byte, 1) != 1) return;
      ++sent;
      // A round trip that never ends is one that lasts until the probe stops.
      while (mHandled.load() < sent && !mStop) std::this_thread::sleep_for(std::chrono::microseconds(100));
      const Milliseconds wall = HostileClock::now() - start;
      const Milliseconds waited{
          (WaitedForAProcessorNs(window) + WaitedForAProcessorNs(probe) - waitedBefore) / 1e6};
      {
        const std::lock_guard<std::mutex> lock(mMutex);
        mSamples.push_back(std::max(Milliseconds{}, wall - waited));
        mLongestWall = std::max(mLongestWall, wall);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  int mPipe[2] = {-1, -1};
  std::unique_ptr<wxEventLoopSource> mSource;
  std::thread mThread;
  std::atomic<bool> mStop{false};
  std::atomic<unsigned> mHandled{0};
  mutable std::mutex mMutex;
  std::vector<Milliseconds> mSamples;
  Milliseconds mLongestWall{};
};

// Threads of a peer that are ended when the test leaves early: the peer is
// shut down, which wakes them, and they are joined.
class PeerThreads {
 public:
  explicit PeerThreads(const Peer& peer) : mPeer(peer) {}
  ~PeerThreads() { Join(); }
  PeerThreads(const PeerThreads&) = delete;
  PeerThreads& operator=(const PeerThreads&) = delete;

  void Start(std::function<void()> work) { mThreads.emplace_back(std::move(work)); }
  // Waits for the threads to end by themselves.
  void Wait() {
    for (std::thread& thread : mThreads)
      if (thread.joinable()) thread.join();
  }
  void Join() {
    for (const std::thread& thread : mThreads)
      if (thread.joinable()) {
        mPeer.Shutdown();
        break;
      }
    Wait();
  }

 private:
  const Peer& mPeer;
  std::vector<std::thread> mThreads;
};

// The memory this process holds in bytes: its resident memory, or under a
// sanitizer the heap's blocks in use (see sanitizers.h).
size_t HostileResidentBytes() {
#if LANTHORN_ADDRESS_SANITIZER || LANTHORN_THREAD_SANITIZER
  return __sanitizer_get_current_allocated_bytes();
#else
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long size = 0;
  unsigned long resident = 0;
  const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
  std::fclose(statm);
  return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
#endif
}

// A peer that streams valid requests (each acknowledged) on one connection
// as fast as the link takes them, at least `bytes` of them and on until told
// to stop, and reads the replies on another thread. It keeps at most four
// chunks of requests unanswered: far more than the link serves in a turn,
// so the link always has a flood waiting, while what is left to serve once
// the flood stops does not depend on how much the system's socket buffers
// take (megabytes on loopback).
struct HostileFlood {
  static constexpr long kChunkRequests = 16 * 1024;
  static constexpr long kUnansweredRequests = 4 * kChunkRequests;

  HostileFlood(const Peer& peer, size_t bytes) : threads(peer) {
    threads.Start([this, &peer, bytes] {
      std::string chunk;
      for (long i = 0; i < kChunkRequests; ++i) chunk += i % 2 == 0 ? "\x2B\n" : "\x4A\n";
      size_t sent = 0;
      while (sent < bytes || !stop) {
        while (requests.load() - replies.load() >= kUnansweredRequests && !readerDone)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (readerDone || !peer.Send(chunk)) break;
        sent += chunk.size();
        requests += static_cast<long>(chunk.size() / 2);
      }
      writerDone = true;
    });
    threads.Start([this, &peer] {
      lanthorn::test::ReplyReader reader(peer);
      std::string payload;
      while (!(writerDone && replies.load() >= requests.load())) {
        if (!reader.Next(payload)) break;
        ++replies;
      }
      readerDone = true;
    });
  }

  std::atomic<bool> stop{false};
  std::atomic<long> requests{0};
  std::atomic<long> replies{0};
  std::atomic<bool> writerDone{false};
  std::atomic<bool> readerDone{false};
  // Last: its threads are ended before the counters go.
  PeerThreads threads;
};

class LiveLinkHostileGui : public lanthorn::test::MainWindowFixture {
 protected:
  void SetUp() override {
    if (!MakeWindow()) return;
    mWindow->SetLiveLinkTimeout(3000);
  }

  live_link::CServer& Server() const { return *mWindow->GetSocketServer(); }
  int ServerPort() const { return Server().GetPort(); }

  // Runs the script on a thread of its own while this thread runs the
  // window's events.
  void RunPeerScript(const std::function<void()>& script) {
    std::atomic<bool> done{false};
    std::thread peer([&] {
      script();
      done = true;
    });
    const bool finished = PumpUntil([&] { return done.load(); });
    peer.join();
    ASSERT_TRUE(finished);
  }

  // A well-behaved client: one request for the level information (no level:
  // N = 21), its reply read whole and acknowledged.
  static bool AskLevelInfo(Peer& client) {
    std::string payload;
    return client.Send("\x2B") && client.ReadReply(payload) && payload.size() == 21u && client.Send("\n");
  }
  void ServeWellBehavedClient(const char* when) {
    Peer client;
    ASSERT_TRUE(client.Connect(ServerPort())) << when;
    bool served = false;
    RunPeerScript([&] { served = AskLevelInfo(client); });
    EXPECT_TRUE(served) << when;
  }

  // The counts the burst lines of the log carry: requests served without a
  // line each, and how many of them failed.
  void BurstCounts(long& served, long& failed) const {
    served = 0;
    failed = 0;
    for (const SLogEntry* entry : mLog.GetEntries()) {
      long s = 0;
      long f = 0;
      if (std::sscanf(entry->m_text.utf8_string().c_str(), "Live link burst: %ld more requests served, %ld failed", &s,
                      &f) == 2) {
        served += s;
        failed += f;
      }
    }
  }
  int BurstLines() const {
    int lines = 0;
    for (const SLogEntry* entry : mLog.GetEntries()) lines += entry->m_text.StartsWith("Live link burst: ") ? 1 : 0;
    return lines;
  }

  // A peer streams valid requests (each acknowledged) as fast as the link
  // takes them and reads the replies on another thread. A well-behaved client
  // is served during the flood and after it, the log gets a line per burst
  // rather than lines per request, the Console pane keeps within its bound,
  // and memory comes back near where it started; the window's round trips
  // are measured all along and, when asked, held to the limit.
  void FloodWithValidRequests(bool checkRoundTrips) {
    mWindow->Show();
    ASSERT_TRUE(PumpUntil([&] { return mWindow->IsShownOnScreen(); }));
    ServeWellBehavedClient("before the flood");
    const size_t residentBefore = HostileResidentBytes();
    const size_t entriesBefore = mLog.GetEntries().size();
    const int infoLinesBefore = Count(SLogEntry::KIND_MESSAGE, "Sending level info");
    const int successesBefore = Count(SLogEntry::KIND_MESSAGE, "Operation succes!");

    LoopRoundTrips probe;
    ASSERT_TRUE(probe.Running());
    Peer flood;
    ASSERT_TRUE(flood.Connect(ServerPort()));
    HostileFlood stream(flood, kFloodBytes);

    // Served while the flood is on.
    ASSERT_TRUE(PumpUntil([&] { return stream.replies.load() > 1000 || stream.readerDone; }));
    EXPECT_FALSE(stream.readerDone.load());
    ServeWellBehavedClient("during the flood");
    stream.stop = true;
    ASSERT_TRUE(PumpUntil([&] { return stream.readerDone.load(); }));
    stream.threads.Wait();
    EXPECT_EQ(stream.replies.load(), stream.requests.load());
    flood.Close();
    ASSERT_TRUE(PumpUntil([&] { return Server().GetAcceptedCount() == 0; }));
    probe.Stop();

    // One line per burst with its count; every request is counted once.
    long burstServed = 0;
    long burstFailed = 0;
    BurstCounts(burstServed, burstFailed);
    const long linedRequests = Count(SLogEntry::KIND_MESSAGE, "Sending level info") - infoLinesBefore +
                               Count(SLogEntry::KIND_MESSAGE, "Sending Game");
    EXPECT_EQ(linedRequests + burstServed, stream.replies.load() + 1) << "the client served during the flood is one more";
    EXPECT_EQ(burstFailed, 0);
    EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "Operation failed!"), 0);
    EXPECT_GE(BurstLines(), 1);
    EXPECT_LT(mLog.GetEntries().size() - entriesBefore, 200u) << "the flood drew a line per request";
    EXPECT_LE(Count(SLogEntry::KIND_MESSAGE, "Operation succes!") - successesBefore, 100);

    // The Console pane shows the burst line and stays within its bound.
    wxTextCtrl* pane = mLog.GetLogWindow();
    ASSERT_NE(pane, nullptr);
    const wxString shown = pane->GetValue();
    EXPECT_NE(shown.Find("Live link burst: "), wxNOT_FOUND);
    size_t paneLines = 0;
    for (const wxUniChar c : shown) paneLines += c == '\n' ? 1 : 0;
    EXPECT_LE(paneLines, CLogManager::kPaneLines);
    SaveScreenshot(mWindow, "liveLinkFlood.png");

    // The link answers as before, with the request's own lines again.
    const int infoLines = Count(SLogEntry::KIND_MESSAGE, "Sending level info");
    ServeWellBehavedClient("after the flood");
    EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Sending level info"), infoLines + 1);

    const size_t residentAfter = HostileResidentBytes();
    EXPECT_LE(residentAfter, residentBefore + residentBefore / 10)
        << "the memory held went from " << residentBefore << " to " << residentAfter << " bytes";
    std::printf("%s\n", probe.Summary("a flood of valid requests").c_str());
    std::printf("flood: %ld requests served\n", stream.replies.load());
    EXPECT_GT(probe.Samples(), 10u);
    if (checkRoundTrips) {
      EXPECT_LT(probe.Max(), kAnswerWithin);
    }
  }
};

}  // namespace

// Peers that connect and never ask hold every place: a later client is
// refused until they have been silent for the idle time, when they are
// closed and it is served. A peer that leaves gives its place back at once.
TEST_F(LiveLinkHostileGui, IdlePeersAreClosedAndGiveTheirPlaceBack) {
  constexpr size_t kCap = live_link::kMaxConnections;
  const DescriptorLimit descriptors(4 * kCap + 64);
  if (!descriptors.Allowed()) GTEST_SKIP() << "the system allows too few descriptors";
  EXPECT_EQ(live_link::kIdleTimeoutMs, 10000);
  LoopRoundTrips probe;
  ASSERT_TRUE(probe.Running());

  // Idle peers fill every place while the idle time is long.
  Server().SetIdleTimeout(60000);
  std::vector<std::unique_ptr<Peer>> idle;
  const auto fill = [&] {
    RunPeerScript([&] {
      while (idle.size() < kCap) {
        idle.push_back(std::make_unique<Peer>());
        ASSERT_TRUE(idle.back()->Connect(ServerPort())) << idle.size();
      }
    });
    ASSERT_TRUE(PumpUntil([&] { return Server().GetAcceptedCount() == kCap; })) << Server().GetAcceptedCount();
  };
  fill();
  {
    Peer refused;
    ASSERT_TRUE(refused.Connect(ServerPort()));
    bool served = true;
    RunPeerScript([&] { served = AskLevelInfo(refused); });
    EXPECT_FALSE(served) << "a client past the cap was served";
  }
  // One idle peer leaves: its place is free at once, long before any idle
  // time is over.
  idle.front()->Close();
  idle.erase(idle.begin());
  ASSERT_TRUE(PumpUntil([&] { return Server().GetAcceptedCount() == kCap - 1; }));
  ServeWellBehavedClient("in the place a leaving peer gave back");
  idle.clear();
  ASSERT_TRUE(PumpUntil([&] { return Server().GetAcceptedCount() == 0; }));

  // With a short idle time the idle peers are closed by the editor; nothing
  // is served to them, and the client is served once they are gone.
  constexpr int kIdleMs = 1500;
  Server().SetIdleTimeout(kIdleMs);
  fill();
  const auto filled = HostileClock::now();
  {
    Peer refused;
    ASSERT_TRUE(refused.Connect(ServerPort()));
    bool served = true;
    RunPeerScript([&] { served = AskLevelInfo(refused); });
    EXPECT_FALSE(served) << "a client past the cap was served";
  }
  ASSERT_TRUE(PumpUntil([&] { return Server().GetAcceptedCount() == 0; })) << Server().GetAcceptedCount();
  EXPECT_GE(HostileClock::now() - filled, std::chrono::milliseconds(kIdleMs) / 2);
  RunPeerScript([&] {
    for (const std::unique_ptr<Peer>& peer : idle) {
      std::string nothing;
      EXPECT_FALSE(peer->Receive(nothing, 1)) << "an idle peer was left open";
    }
  });
  idle.clear();
  ServeWellBehavedClient("after the idle peers were closed");

  // A client that keeps asking, each time within the idle time, stays.
  Peer steady;
  ASSERT_TRUE(steady.Connect(ServerPort()));
  bool served = false;
  RunPeerScript([&] {
    served = true;
    for (int i = 0; i < 4 && served; ++i) {
      served = AskLevelInfo(steady);
      std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs / 2));
    }
    served = served && AskLevelInfo(steady);
  });
  EXPECT_TRUE(served) << "a client asking within the idle time was closed";

  probe.Stop();
  std::printf("%s\n", probe.Summary("idle peers").c_str());
  RecordProperty("idle_round_trip_max_ms", std::to_string(probe.Max().count()));
  EXPECT_GT(probe.Samples(), 10u);
  EXPECT_LT(probe.Max(), kAnswerWithin);
}

// The flood below, every check but the round trips' limit, which is printed.
TEST_F(LiveLinkHostileGui, FloodOfValidRequestsLeavesTheLinkTheLogAndMemoryAsBefore) { FloodWithValidRequests(false); }

// The same flood with the window's round trips held under 100 ms. A round
// trip counts the window's own time: on a machine loaded past its cores what
// its thread and the probe's spent waiting for a processor is the machine's,
// not the window's.
TEST_F(LiveLinkHostileGui, FloodOfValidRequestsLeavesTheWindowAnswering) { FloodWithValidRequests(true); }

// A mebibyte of random bytes: the unknown ones draw one error line for the
// connection and are counted; request bytes among them are served as any
// request is. The window answers all along and a well-behaved client is
// served during and after.
TEST_F(LiveLinkHostileGui, GarbageIsCountedAndLoggedOncePerConnection) {
  constexpr size_t kGarbageBytes = 1024 * 1024;
  std::mt19937 random(137);
  std::string garbage(kGarbageBytes, '\0');
  for (char& byte : garbage) byte = static_cast<char>(random() & 0xFF);
  // The bytes the link cannot take as a request: after a request byte the
  // next one is its acknowledgement, whatever it is.
  long unknown = 0;
  for (size_t i = 0; i < garbage.size(); ++i) {
    const auto byte = static_cast<unsigned char>(garbage[i]);
    if (byte == 0x1A || byte == 0x2A || byte == 0x2B || byte == 0x4A)
      ++i;
    else
      ++unknown;
  }
  const size_t entriesBefore = mLog.GetEntries().size();

  LoopRoundTrips probe;
  ASSERT_TRUE(probe.Running());
  Peer attacker;
  ASSERT_TRUE(attacker.Connect(ServerPort()));
  std::atomic<bool> sent{false};
  PeerThreads threads(attacker);
  // Sent in pieces, the replies read as they come so that the editor's
  // writes never stall.
  threads.Start([&] {
    std::string payload;
    while (attacker.ReadReply(payload)) {
    }
  });
  threads.Start([&] {
    for (size_t at = 0; at < garbage.size(); at += 64 * 1024)
      if (!attacker.Send(garbage.substr(at, 64 * 1024))) break;
    sent = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return Logged(SLogEntry::KIND_ERROR, "Unknown request id received from client"); }));
  ServeWellBehavedClient("during the garbage");
  ASSERT_TRUE(PumpUntil([&] { return sent.load(); }));
  // Every byte taken, then the attacker leaves.
  ASSERT_TRUE(PumpUntil([&] { return Server().GetUnknownBytes() == static_cast<unsigned long>(unknown); }))
      << Server().GetUnknownBytes() << " of " << unknown;
  threads.Join();
  attacker.Vanish();
  ASSERT_TRUE(PumpUntil([&] { return Server().GetAcceptedCount() == 0; }));
  probe.Stop();

  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "Unknown request id received from client"), 1) << Entries();
  const wxString counted = wxString::Format("Live link client sent %ld unknown request bytes", unknown);
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, counted), 1) << Entries();
  EXPECT_LT(mLog.GetEntries().size() - entriesBefore, 200u) << "the garbage drew a line per byte or request";
  // What the quiet requests among the garbage logged is counted in the
  // bursts' lines.
  long heldBack = 0;
  for (const SLogEntry* entry : mLog.GetEntries()) {
    long served = 0, failed = 0, held = 0;
    if (std::sscanf(entry->m_text.utf8_string().c_str(),
                    "Live link burst: %ld more requests served, %ld failed, %ld log lines held back", &served, &failed,
                    &held) == 3)
      heldBack += held;
  }
  EXPECT_GT(heldBack, 0) << Entries();
  ServeWellBehavedClient("after the garbage");

  std::printf("%s\n", probe.Summary("1 MiB of garbage").c_str());
  EXPECT_GT(probe.Samples(), 10u);
  EXPECT_LT(probe.Max(), kAnswerWithin);
}

// The Console pane keeps the newest lines: past its bound the oldest go.
TEST_F(LiveLinkHostileGui, ConsolePaneDropsItsOldestLines) {
  wxTextCtrl* pane = mLog.GetLogWindow();
  ASSERT_NE(pane, nullptr);
  const int lines = static_cast<int>(CLogManager::kPaneLines) + 500;
  for (int i = 0; i < lines; ++i) mLog.LogMessage(wxString::Format("line %d", i));
  const wxString text = pane->GetValue();
  size_t shown = 0;
  for (const wxUniChar c : text) shown += c == '\n' ? 1 : 0;
  EXPECT_LE(shown, CLogManager::kPaneLines);
  EXPECT_GE(shown, CLogManager::kPaneLines / 2);
  EXPECT_TRUE(text.EndsWith(wxString::Format("line %d\n", lines - 1)));
  EXPECT_TRUE(text.StartsWith("line ")) << "the pane starts inside a line";
  EXPECT_EQ(text.Find("line 0\n"), wxNOT_FOUND);
  // The log itself keeps every entry.
  int kept = 0;
  for (const SLogEntry* entry : mLog.GetEntries()) kept += entry->m_text.StartsWith("line ") ? 1 : 0;
  EXPECT_EQ(kept, lines);
}

// The built editor on the sample level, flooded over its live link: a
// terminate request ends it within 2 s while the flood goes on, and once the
// flood is over.
TEST(LiveLinkFloodGui, TerminateEndsTheEditorDuringAndAfterAFlood) {
  namespace fs = std::filesystem;
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  constexpr auto kEndWithin = std::chrono::seconds(2);
  for (const bool during : {true, false}) {
    SCOPED_TRACE(during ? "during the flood" : "after the flood");
    lanthorn::test::ScopedTempDir folder("lanthorn-gui-flood");
    const fs::path level = lanthorn::test::StageSampleFolder(folder.path());
    // A port free now, for this editor alone.
    int port = 0;
    {
      Peer taken;
      ASSERT_TRUE(taken.Bind(0));
      port = taken.Port();
    }
    lanthorn::test::WriteAll(folder.path() / "config.xml",
                             "<?xml version=\"1.0\" ?>\n<Config>\n    <Options LiveLinkPort=\"" + std::to_string(port) +
                                 "\" />\n</Config>\n");
    auto environment = lanthorn::test::SanitizerEnvironment(folder.path());
    environment["XDG_CONFIG_HOME"] = folder.path().string();
    lanthorn::test::ChildProcess editor(lanthorn::test::PlaceEditor(folder.path()), {"-l", level.string()},
                                        folder.path(), environment);
    ASSERT_TRUE(editor.Started());

    // The level is open once the link names it in its level information.
    Peer flood;
    bool open = false;
    const auto deadline = HostileClock::now() + lanthorn::test::kGenerousWait;
    while (!open && HostileClock::now() < deadline && !editor.Wait(std::chrono::milliseconds(0))) {
      std::string payload;
      Peer asking;
      open = asking.Connect(port) && asking.Send("\x2B") && asking.ReadReply(payload) &&
             payload.find("harbour_day") != std::string::npos;
      if (!open) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(open) << editor.Stdout() << editor.Stderr();

    ASSERT_TRUE(flood.Connect(port));
    {
      HostileFlood stream(flood, during ? 0 : kFloodBytes);
      // Each wait has a deadline of its own: the editor's start took its
      // time from the first.
      const auto flooding = HostileClock::now() + lanthorn::test::kGenerousWait;
      while (stream.replies.load() < 10000 && !stream.readerDone && HostileClock::now() < flooding)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_FALSE(stream.readerDone.load()) << editor.Stdout();
      ASSERT_GE(stream.replies.load(), 10000) << "the flood was not served within the generous wait";
      if (!during) {
        stream.stop = true;
        // The flood's million and a half requests take a minute of one
        // processor: what is waited for is that the editor keeps serving
        // them, so the wait starts again whenever a reply came.
        long served = stream.replies.load();
        auto stalled = HostileClock::now() + lanthorn::test::kGenerousWait;
        while (!stream.readerDone && HostileClock::now() < stalled) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (stream.replies.load() != served) {
            served = stream.replies.load();
            stalled = HostileClock::now() + lanthorn::test::kGenerousWait;
          }
        }
        // Past the wait the peer is shut down as the test leaves, which ends
        // its threads.
        ASSERT_TRUE(stream.readerDone.load()) << "the flood stood still for the generous wait after "
                                              << stream.replies.load() << " of " << stream.requests.load()
                                              << " replies";
        stream.threads.Wait();
        EXPECT_EQ(stream.replies.load(), stream.requests.load());
      }
      const auto asked = HostileClock::now();
      editor.Signal(SIGTERM);
      const std::optional<int> status = editor.Wait(kEndWithin);
      const Milliseconds took = HostileClock::now() - asked;
      std::printf("terminate %s: ended after %.0f ms\n", during ? "during the flood" : "after the flood", took.count());
      ASSERT_TRUE(status.has_value()) << "still running " << kEndWithin.count() << " s after the request";
      EXPECT_EQ(*status, 0) << editor.Stderr();
    }
  }
}
