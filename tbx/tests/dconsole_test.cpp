// The console and network log modules with a loopback client and a driven
// clock: records and their line feeds, the first ten seconds kept for a late
// client, the level table, the logger's records, the cut of long prints, and
// the network monitor's switch.
#include "tbx/debugger/dconsole.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debuggerClient.h"
#include "packetBody.h"
#include "quietAsserts.h"
#include "recordingLogOutput.h"
#include "tbx/core/thread.h"
#include "tbx/debugger/profiler.h"

namespace dconsole_test {

using tbx::debugger::DConsole;
using tbx::debugger::NetworkMonitor;

// The clock value sits in a function-local static because SetClock takes a plain function pointer,
// which cannot carry state of its own. Tests write through the returned reference.
uint64_t& ConsoleClock() {
  static uint64_t now = 0;
  return now;
}
uint64_t ConsoleMicroseconds() { return ConsoleClock(); }
void SetSinceStart(uint64_t microseconds) {
  // The ten-second window counts from the process start, so the offset is added to that start:
  // 9999999 falls just inside the window and 10000000 just outside.
  ConsoleClock() = tbx::debugger::GetProcessStartMicroseconds() + microseconds;
}

class LogModules : public testing::Test {
 protected:
  LogModules() {
    DConsole::SetClock(ConsoleMicroseconds);
    // One millisecond after the start, so lines logged before a client connects are still kept
    // unless a test moves the clock.
    SetSinceStart(1000);
    tbx::debugger::Debugger::GetInstance()->RegisterModule(&console);
    tbx::debugger::Debugger::GetInstance()->RegisterModule(NetworkMonitor::GetInstance());
  }
  // The network monitor is a singleton and the clock hook is static. Both outlive the fixture, so
  // the connection is dropped and each is detached here before the next test.
  ~LogModules() override {
    sockets->Disconnect();
    client.reset();
    tbx::debugger::Debugger::GetInstance()->UnregisterModule(NetworkMonitor::GetInstance());
    DConsole::SetClock(nullptr);
  }

  // The client's constructor polls until the debugger has accepted it. Only then can the handshake
  // complete, which makes the console send its level table.
  void Connect() {
    client = std::make_unique<tbx_test::DebuggerClient>();
    sockets->CompleteHandshake();
  }
  // What the debugger sent for `module` until now.
  std::vector<tbx_test::Frame> Sent(const std::string& module) {
    std::vector<tbx_test::Frame> frames;
    // An exchange without requests still sends an echo, so everything sent before the echo's
    // answer is collected. Frames of other modules are thrown away, so a later call cannot find
    // them.
    for (tbx_test::Frame& frame : tbx_test::Exchange(*client, {}))
      if (frame.module == module) frames.push_back(frame);
    return frames;
  }

  // Declared first and so destroyed last: the client and the console are gone before the sockets
  // close.
  tbx_test::DebuggerSockets sockets;
  DConsole console;
  std::unique_ptr<tbx_test::DebuggerClient> client;
};

using Body = tbx_test::PacketBody<>;

TEST_F(LogModules, LinesGetOneLineFeedAndTravelWithChannelLevelTimeAndThread) {
  Connect();
  Sent("CONSOLE");  // the level table
  SetSinceStart(20000000);  // a client is connected: kept after ten seconds too
  console.OnLog(1, "render", "abc");
  // This text already ends in a line feed and must not get a second one, while "abc" above gains
  // one.
  console.OnLog(3, "", "done\n");
  console.Update();
  const auto frames = Sent("CONSOLE");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, 0u);
  const uint32_t thread = static_cast<uint32_t>(tbx::GetThreadIndex());
  // One packet holds both lines: the count, then text, channel, level, 64-bit time since the
  // process start and thread index for each.
  EXPECT_EQ(frames[0].body, Body()
                                .U32(2)
                                .Str("abc\n").Str("render").U32(1).U64(20000000).U32(thread)
                                .Str("done\n").Str("").U32(3).U64(20000000).U32(thread)
                                .Bytes());
  console.Update();  // the list was emptied
  EXPECT_TRUE(Sent("CONSOLE").empty());
}

TEST_F(LogModules, FirstTenSecondsAreKeptForALateClientLaterLinesAreLost) {
  SetSinceStart(2000000);
  console.OnLog(1, "a", "early");
  SetSinceStart(9999999);
  console.OnLog(2, "b", "just in time");
  SetSinceStart(10000000);
  console.OnLog(1, "c", "lost");
  console.Update();  // nobody to send to
  // An update without a client must leave the kept records in place, or the late client would get
  // nothing.
  EXPECT_EQ(console.GetRecordCount(), 2u);
  Connect();
  console.Update();
  const auto frames = Sent("CONSOLE");
  // The handshake's level table (type 1) comes first, then the kept records (type 0) in one
  // packet.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].type, 1u);
  ASSERT_EQ(frames[1].type, 0u);
  tbx::debugger::PacketReader reader(frames[1].body.data(), static_cast<uint32_t>(frames[1].body.size()));
  EXPECT_EQ(reader.ReadUInt32(), 2u);
  EXPECT_EQ(reader.ReadString(), "early\n");
  reader.ReadString();
  reader.ReadUInt32();
  reader.Read(nullptr, 0);
  uint8_t time[8];
  reader.Read(time, 8);
  // Only the low half of the 64-bit time is compared, which is enough for 2000000.
  EXPECT_EQ(tbx::LoadLe32(time), 2000000u);
  reader.ReadUInt32();
  EXPECT_EQ(reader.ReadString(), "just in time\n");
}

TEST_F(LogModules, HandshakeSendsTheSixLevelsWithTheirColours) {
  Connect();
  const auto frames = Sent("CONSOLE");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, 1u);
  // A level's place in the table is its number: "Warning" stands at 2, counted from zero, and the
  // logger's warning arrives with level 2.
  EXPECT_EQ(frames[0].body, Body()
                                .U32(6)
                                .Str("Debug").U32(0x0000FF)
                                .Str("Info").U32(0x000000)
                                .Str("Warning").U32(0xFF8000)
                                .Str("Error").U32(0xFF0000)
                                .Str("Fatal").U32(0x800000)
                                .Str("None").U32(0x000000)
                                .Bytes());
}

TEST_F(LogModules, LoggerRecordsReachTheConsoleAndLongPrintsAreCut) {
  tbx::Log("physics", tbx::LOG_WARNING, "step %d took long", 7);
  {
    lanthorn::test::QuietAsserts quiet;
    console.Print(0, "long", "%s", std::string(3000, 'x').c_str());
  }
  Connect();
  Sent("CONSOLE");
  console.Update();
  const auto frames = Sent("CONSOLE");
  ASSERT_EQ(frames.size(), 1u);
  tbx::debugger::PacketReader reader(frames[0].body.data(), static_cast<uint32_t>(frames[0].body.size()));
  const uint32_t count = reader.ReadUInt32();
  bool logged = false, cut = false;
  // The records are searched rather than compared as a whole, so further lines logged in the
  // process do not matter.
  for (uint32_t i = 0; i < count; ++i) {
    const std::string text = reader.ReadString();
    const std::string channel = reader.ReadString();
    const uint32_t level = reader.ReadUInt32();
    // Skips the 8-byte time and the 4-byte thread index.
    uint8_t skip[12];
    reader.Read(skip, 12);
    if (text == "step 7 took long\n" && channel == "physics" && level == 2) logged = true;
    // Of 3000 characters 1023 remain, and the line feed comes on top of them.
    if (channel == "long") cut = text == std::string(1023, 'x') + "\n";
  }
  EXPECT_TRUE(logged);
  EXPECT_TRUE(cut);
}

TEST_F(LogModules, NetworkMonitorRecordsOnlyWhileSwitchedOnAndForgetsOnDisconnect) {
  NetworkMonitor* monitor = NetworkMonitor::GetInstance();
  monitor->Record(5, 7, "before", nullptr, 0);  // no client
  Connect();
  monitor->Record(5, 7, "off", nullptr, 0);
  EXPECT_EQ(monitor->GetEventCount(), 0u);
  // A type 0 packet with the word 1 switches recording on. The exchange returns after the echo, so
  // the switch has been handled by then.
  tbx_test::Exchange(*client, {tbx_test::MakeFrame("NETWORK", 0, Body().U32(1).Bytes())});
  EXPECT_TRUE(monitor->IsRecording());
  SetSinceStart(0);
  ConsoleClock() = 777;
  // The eight bytes of the id all differ, so a wrong byte order or a cut to 32 bits would show.
  monitor->Record(5, 0x1122334455667788ull, "on", "ab", 2);
  console.OnLog(1, "c", "line");  // the console copies its lines
  monitor->Update();
  auto frames = Sent("NETWORK");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, 1u);
  Body expected;
  // The payload "ab" travels with its length 2 and no terminator. Str writes 'a' and a zero, and
  // that zero is then replaced by 'b'.
  expected.U32(2).U32(5).U64(0x1122334455667788ull).Str("on").U64(777).U32(2).Str("a");
  std::vector<uint8_t> bytes = expected.Bytes();
  bytes.back() = 'b';
  Body second;
  // The console's copy has kind 1, id 0, the text without an added line feed, and an empty
  // payload.
  second.U32(1).U64(0).Str("line").U64(777).U32(0);
  bytes.insert(bytes.end(), second.Bytes().begin(), second.Bytes().end());
  EXPECT_EQ(frames[0].body, bytes);

  // This event is never sent: the disconnect must drop it and turn the switch off, or both would
  // reach the next client.
  monitor->Record(6, 0, "pending", nullptr, 0);
  sockets->Disconnect();
  EXPECT_FALSE(monitor->IsRecording());
  EXPECT_EQ(monitor->GetEventCount(), 0u);
}

TEST_F(LogModules, ShortSwitchPacketIsIgnored) {
  Connect();
  // Two bytes are too few for the 32-bit switch word, even though the first one is 1.
  tbx_test::Exchange(*client, {tbx_test::MakeFrame("NETWORK", 0, {1, 0})});
  EXPECT_FALSE(NetworkMonitor::GetInstance()->IsRecording());
}

}  // namespace dconsole_test
