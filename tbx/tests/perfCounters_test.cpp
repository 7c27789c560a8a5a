// The "PERFCNT" module: the 30-frame window, the samples packet handed to a
// recording client connection, and the client's on/off message.
#include "tbx/io/perfCounters.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debuggerClient.h"
#include "isolatedRun.h"
#include "tbx/debugger/debugger.h"

namespace {

// Appends the lowest byte first by shifting, so the result doesn't depend on the host's byte
// order: 30 becomes 1E 00 00 00.
void Le32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Tests can drive the module directly or, after Connect(), through a real client. mClient is null
// until then, and Enable() chooses its way by that.
class PerfCountersTest : public testing::Test {
 protected:
  // The fixture's module stands in for the process-wide one while it lives.
  PerfCountersTest() {
    mProcessWide = mDebugger->FindModule("PERFCNT");
    // The old module leaves first, so that "PERFCNT" leads to the fixture's module alone.
    if (mProcessWide) mDebugger->UnregisterModule(mProcessWide);
    mDebugger->RegisterModule(&mCounters);
  }
  ~PerfCountersTest() override {
    // The debugger outlives the fixture, so it must let go of mCounters before that member is
    // destroyed.
    mDebugger->UnregisterModule(&mCounters);
    if (mProcessWide) mDebugger->RegisterModule(mProcessWide);
  }

  // The client's switch, through the connection when there is one.
  void Enable(uint32_t on) {
    std::vector<uint8_t> body;
    Le32(body, on);
    if (mClient) {
      tbx_test::Exchange(*mClient, {tbx_test::MakeFrame("PERFCNT", tbx::debugger::PerfCounters::kMessageEnable, body)});
      return;
    }
    // Without a client the body is handed straight to the module. The reader is given a pointer
    // into body, which therefore has to stay alive through the call.
    tbx::debugger::PacketReader reader(body.data(), 4);
    mCounters.OnPacket(tbx::debugger::PerfCounters::kMessageEnable, reader);
  }
  // A client over loopback that completed the handshake.
  void Connect() {
    // The sockets are made before the client, and the member order makes the client go first on
    // destruction.
    mSockets = std::make_unique<tbx_test::DebuggerSockets>();
    mClient = std::make_unique<tbx_test::DebuggerClient>();
    mDebugger->CompleteHandshake();
  }
  // Sends nothing and returns the frames that have arrived. It needs Connect() first, as it
  // dereferences mClient.
  std::vector<tbx_test::Frame> Sent() { return tbx_test::Exchange(*mClient, {}); }

  tbx::debugger::Debugger* mDebugger = tbx::debugger::Debugger::GetInstance();
  tbx::debugger::Module* mProcessWide = nullptr;
  tbx::debugger::PerfCounters mCounters;
  std::unique_ptr<tbx_test::DebuggerSockets> mSockets;
  std::unique_ptr<tbx_test::DebuggerClient> mClient;
};

}  // namespace

TEST_F(PerfCountersTest, WithoutAClientTheFrameIndexStays) {
  Enable(1);
  // Forty updates would pass the end of a 30-frame window. With the index held at 0 each Set
  // overwrites slot 0, which ends up holding 39.
  for (int frame = 0; frame < 40; ++frame) {
    mCounters.Set("c", frame);
    mCounters.Update();
  }
  EXPECT_EQ(mCounters.GetFrameIndex(), 0u);
  EXPECT_EQ(mCounters.GetCounters().at("c").values[0], 39);
  int32_t latest = 0;
  EXPECT_TRUE(mCounters.GetLatest("c", latest));
  EXPECT_EQ(latest, 39);
  EXPECT_FALSE(mCounters.GetLatest("missing", latest));
}

TEST_F(PerfCountersTest, FirstPacketLeavesAfterThirtyUpdatesWithZerosBeforeALateCounter) {
  Connect();
  Enable(1);
  for (int frame = 0; frame < 30; ++frame) {
    mCounters.Set("a", frame + 100);
    // "b" first appears in frame 28, so its slots 0 to 27 must be sent as zeros.
    if (frame >= 28) mCounters.Set("b", -1);
    mCounters.Update();
    // At this point 29 updates have run, one short of a full window, so nothing may have been
    // sent.
    if (frame == 28) {
      EXPECT_TRUE(Sent().empty());
    }
  }
  const std::vector<tbx_test::Frame> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].module, "PERFCNT");
  EXPECT_EQ(sent[0].type, 1u);
  // The body holds the number of counters and the window length, then for each counter its name
  // with a zero byte and 30 values. The -1 of "b" travels as 0xFFFFFFFF.
  std::vector<uint8_t> expected;
  Le32(expected, 2);
  Le32(expected, 30);
  expected.insert(expected.end(), {'a', 0});
  for (uint32_t i = 0; i < 30; ++i) Le32(expected, 100 + i);
  expected.insert(expected.end(), {'b', 0});
  for (uint32_t i = 0; i < 30; ++i) Le32(expected, i >= 28 ? 0xFFFFFFFF : 0);
  EXPECT_EQ(sent[0].body, expected);
  // Sending the window puts the index back to 0.
  EXPECT_EQ(mCounters.GetFrameIndex(), 0u);
}

TEST_F(PerfCountersTest, ZeroMessageStopsSendingAndFreezesTheIndex) {
  Connect();
  Enable(1);
  // Five updates while enabled move the index to 5, where it must then stay.
  for (int frame = 0; frame < 5; ++frame) mCounters.Update();
  Enable(0);
  for (int frame = 0; frame < 60; ++frame) {
    mCounters.Set("c", frame);
    mCounters.Update();
  }
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(mCounters.GetFrameIndex(), 5u);
  // Set still works while sending is off: it keeps writing to the frozen slot 5, so the last
  // value, 59, is found there.
  EXPECT_EQ(mCounters.GetCounters().at("c").values[5], 59);
  // Switched on again before the disconnect, so the missing client is the one reason left for the
  // index to stand still.
  Enable(1);
  mDebugger->Disconnect();
  mCounters.Update();
  EXPECT_EQ(mCounters.GetFrameIndex(), 5u);  // the client is gone
}

// The update publishes counters that stay in the process-wide module and the
// message switches that module on: the body runs in a child process.
TEST(Debugger, UpdateRunsTheModulesAndPublishesTheAllocatorCounters) {
  tbx_test::RunIsolated([] {
    struct Counting : tbx::debugger::Module {
      Counting() : Module("COUNT", "counts updates") {}
      void Update() override { ++updates; }
      int updates = 0;
    } module;
    tbx::debugger::Debugger* debugger = tbx::debugger::Debugger::GetInstance();
    debugger->RegisterModule(&module);
    EXPECT_EQ(module.GetDebugger(), debugger);
    debugger->Update();
    debugger->Update();
    EXPECT_EQ(module.updates, 2);
    // Only the presence of the counters is checked, because their values depend on what has been
    // allocated.
    int32_t value = -1;
    EXPECT_TRUE(tbx::GetPerfCounters()->GetLatest("AllocSize.Debugger", value));
    EXPECT_TRUE(tbx::GetPerfCounters()->GetLatest("AllocCount.Debugger", value));
    // The module is a local object, so it must be unregistered before the scope ends.
    debugger->UnregisterModule(&module);
    EXPECT_EQ(module.GetDebugger(), nullptr);
    EXPECT_EQ(debugger->FindModule("COUNT"), nullptr);

    // Packets reach the module they are addressed to.
    tbx::debugger::PerfCounters* counters = tbx::GetPerfCounters();
    if (counters->GetDebugger() == nullptr) debugger->RegisterModule(counters);
    tbx_test::DebuggerSockets sockets;
    tbx_test::DebuggerClient client;
    // Message type 0 with the little-endian value 1 is the client's "on".
    tbx_test::Exchange(client, {tbx_test::MakeFrame("PERFCNT", 0, {1, 0, 0, 0})});
    EXPECT_TRUE(counters->IsEnabled());
  });
}
