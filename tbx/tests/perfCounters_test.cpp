// The "PERFCNT" module: the 30-frame window, the samples packet handed to a
// recording client connection, and the client's on/off message.
#include "tbx/io/perfCounters.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "isolatedRun.h"
#include "tbx/debugger/debugger.h"

namespace {

class CounterRecordingConnection : public tbx::debugger::ClientConnection {
 public:
  struct Sent {
    std::string module;
    int32_t type;
    std::vector<uint8_t> bytes;
  };
  bool IsConnected() const override { return connected; }
  void Send(const tbx::debugger::Module& module, const tbx::debugger::PacketWriter& packet) override {
    sent.push_back({module.GetName(), packet.GetType(),
                    std::vector<uint8_t>(packet.GetData(), packet.GetData() + packet.GetSize())});
  }
  bool connected = true;
  std::vector<Sent> sent;
};

void Le32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

class PerfCountersTest : public testing::Test {
 protected:
  PerfCountersTest() { mDebugger->RegisterModule(&mCounters); }
  ~PerfCountersTest() override { mDebugger->SetConnection(nullptr); }

  void Enable(uint32_t on) {
    uint8_t body[4];
    std::memcpy(body, &on, 4);
    tbx::debugger::PacketReader reader(body, 4);
    mCounters.OnMessage(tbx::debugger::PerfCounters::kMessageEnable, reader);
  }

  tbx::debugger::Debugger* mDebugger = tbx::debugger::Debugger::GetInstance();
  tbx::debugger::PerfCounters mCounters;
  CounterRecordingConnection mConnection;
};

}  // namespace

TEST_F(PerfCountersTest, WithoutAClientTheFrameIndexStays) {
  Enable(1);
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
  mDebugger->SetConnection(&mConnection);
  Enable(1);
  for (int frame = 0; frame < 30; ++frame) {
    mCounters.Set("a", frame + 100);
    if (frame >= 28) mCounters.Set("b", -1);
    mCounters.Update();
    if (frame < 29) {
      EXPECT_TRUE(mConnection.sent.empty()) << frame;
    }
  }
  ASSERT_EQ(mConnection.sent.size(), 1u);
  EXPECT_EQ(mConnection.sent[0].module, "PERFCNT");
  EXPECT_EQ(mConnection.sent[0].type, 1);
  std::vector<uint8_t> expected;
  Le32(expected, 2);
  Le32(expected, 30);
  expected.insert(expected.end(), {'a', 0});
  for (uint32_t i = 0; i < 30; ++i) Le32(expected, 100 + i);
  expected.insert(expected.end(), {'b', 0});
  for (uint32_t i = 0; i < 30; ++i) Le32(expected, i >= 28 ? 0xFFFFFFFF : 0);
  EXPECT_EQ(mConnection.sent[0].bytes, expected);
  EXPECT_EQ(mCounters.GetFrameIndex(), 0u);
}

TEST_F(PerfCountersTest, ZeroMessageStopsSendingAndFreezesTheIndex) {
  mDebugger->SetConnection(&mConnection);
  Enable(1);
  for (int frame = 0; frame < 5; ++frame) mCounters.Update();
  Enable(0);
  for (int frame = 0; frame < 60; ++frame) {
    mCounters.Set("c", frame);
    mCounters.Update();
  }
  EXPECT_TRUE(mConnection.sent.empty());
  EXPECT_EQ(mCounters.GetFrameIndex(), 5u);
  EXPECT_EQ(mCounters.GetCounters().at("c").values[5], 59);
  mConnection.connected = false;
  Enable(1);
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
    int32_t value = -1;
    EXPECT_TRUE(tbx::GetPerfCounters()->GetLatest("AllocSize.Debugger", value));
    EXPECT_TRUE(tbx::GetPerfCounters()->GetLatest("AllocCount.Debugger", value));
    debugger->UnregisterModule(&module);
    EXPECT_EQ(module.GetDebugger(), nullptr);
    uint8_t none[1] = {};
    tbx::debugger::PacketReader reader(none, 0);
    EXPECT_FALSE(debugger->DispatchMessage("COUNT", 0, reader));

    // Messages reach the module they are addressed to.
    tbx::debugger::PerfCounters* counters = tbx::GetPerfCounters();
    const uint8_t on[4] = {1, 0, 0, 0};
    tbx::debugger::PacketReader enable(on, 4);
    EXPECT_TRUE(debugger->DispatchMessage("PERFCNT", 0, enable));
    EXPECT_TRUE(counters->IsEnabled());
  });
}
