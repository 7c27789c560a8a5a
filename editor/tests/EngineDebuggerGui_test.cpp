// The engine debugger in the running editor, under a window manager, over
// the harbour sample's day level: a desktop client on the loopback
// connects to the editor's debugger port, shakes hands, finds "ORVANE" in
// the module list and asks for every draw; the level view's next frame
// sends the frame start and then one draw-call capture per draw with
// vertex streams, command 11 answers the event types, and once the client
// has gone the view draws the same picture as before it came. The client
// sees packets, not a window: no screenshot is taken.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../../tbx/tests/debuggerClient.h"
#include "openboxSession.h"
#include "orvane/debugger/CDebugger.h"
#include "sampleViewFixture.h"
#include "tbx/debugger/common.h"
#include "tbx/debugger/debugger.h"
#include "tbx/debugger/packet.h"

namespace engine_debugger_gui {

using orvane::debugger::CDebugger;
using tbx::debugger::PacketReader;
using tbx_test::Frame;

std::vector<uint8_t> Words(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> out;
  for (uint32_t value : values) tbx_test::PutLe32(out, value);
  return out;
}

class EngineDebuggerGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    ASSERT_NO_FATAL_FAILURE(m_windowManager.Start(mFolder.path() / "openbox"));
  }
  void TearDown() override {
    CSampleViewFixture::TearDown();
    m_windowManager.End(mFolder.path() / "borders",
                        [this](const std::function<bool()>& done) { return PumpUntil(done); });
  }
  // One frame as the editor's idle step runs it: the device's step (the
  // framework and the remote debugger), then the main window's, with the
  // perspective viewport out of date.
  void Step() {
    FocusPerspective();
    mDevice.Run();
    Perspective()->RequestDraw();
    mWindow->UpdateFrame();
    wxTheApp->Yield(true);
  }
  void FocusPerspective() {
    lanthorn::test::sample_view::sFocused = Perspective();
    MainWindow::SetFrameClock(&lanthorn::test::sample_view::TestClock);
    MainWindow::SetFocusSource(&lanthorn::test::sample_view::TestFocus);
  }
  std::vector<lanthorn::test::Rgb> Picture() {
    Step();
    Step();
    return lanthorn::test::sample_view::CanvasPixels(Perspective());
  }

  lanthorn::test::COpenboxSession m_windowManager;
};

// A desktop client on a port of the test's own, read back as a client would
// find it; it leaves, and the debugger sees it gone, when the link ends.
struct SClientLink {
  // The test programs keep the framework's start-up from opening the
  // debugger (and registering its modules): COMMON is registered here,
  // before the client connects; true when it was.
  static bool RegisterCommon(tbx::debugger::Debugger* remote) {
    if (remote->FindModule("COMMON") != nullptr) return false;
    remote->RegisterModule(tbx::debugger::CommonModule::GetInstance());
    return true;
  }
  ~SClientLink() {
    client.Close();
    EXPECT_TRUE(tbx_test::PollUntil([] { return !tbx::debugger::Debugger::GetInstance()->HasClient(); }));
    if (registerCommon) remote->UnregisterModule(tbx::debugger::CommonModule::GetInstance());
  }
  // The handshake; the names of the modules the program lists.
  void Handshake(std::vector<std::string>& names) {
    ASSERT_GT(remote->GetPort(), 0);
    std::vector<Frame> replies = tbx_test::Exchange(
        client, {tbx_test::MakeFrame("COMMON", 3, {}), tbx_test::MakeFrame("COMMON", 2, {})});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].module, "COMMON");
    ASSERT_EQ(replies[0].type, 10u);
    PacketReader modules(replies[0].body.data(), uint32_t(replies[0].body.size()));
    for (uint32_t i = modules.ReadUInt32(); i > 0 && modules.Available() > 0; --i) {
      names.push_back(modules.ReadString());
      modules.ReadString();
    }
  }

  tbx_test::DebuggerSockets sockets{tbx::debugger::NetworkSettings{.port = 0}};
  tbx::debugger::Debugger* remote = tbx::debugger::Debugger::GetInstance();
  bool registerCommon = RegisterCommon(remote);
  tbx_test::DebuggerClient client;
};

TEST_F(EngineDebuggerGui, AClientCapturesEveryDrawOfTheLevelViewAndLeavesItDrawingAsBefore) {
  ASSERT_NO_FATAL_FAILURE(OpenTheSample());
  ASSERT_TRUE(DrawLaidOut(2));
  CDebugger* debugger = CDebugger::getInstance();
  ASSERT_NE(debugger, nullptr) << "the editor's device makes the engine debugger";
  const std::vector<lanthorn::test::Rgb> before = Picture();
  ASSERT_FALSE(before.empty());

  {
    SClientLink link;
    tbx_test::DebuggerClient& client = link.client;
    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(link.Handshake(names));
    EXPECT_NE(std::find(names.begin(), names.end(), "ORVANE"), names.end());

    // Capture on, every draw sent, no render-state packets, full-size
    // screenshots.
    const float one = 1.0f;
    uint32_t oneBits;
    std::memcpy(&oneBits, &one, sizeof oneBits);
    EXPECT_TRUE(tbx_test::Exchange(client, {tbx_test::MakeFrame("ORVANE", 3, Words({1, 0, 2, 0, oneBits}))}).empty());
    EXPECT_EQ(debugger->getDrawCaptureMode(), 2u);

    Step();
    // What the frame sent, then the answer to command 11.
    const std::vector<Frame> sent = tbx_test::Exchange(client, {tbx_test::MakeFrame("ORVANE", 11, {})});
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front().module, "ORVANE");
    EXPECT_EQ(sent.front().type, 44u);
    EXPECT_EQ(sent.back().type, 57u);
    // The frame's draws that had vertex streams, in order.
    const std::vector<orvane::debugger::SEvent>& events = debugger->getEvents();
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < events.size(); ++i) {
      const uint32_t type = events[i].type;
      if ((type == orvane::debugger::EDE_DRAW || type == orvane::debugger::EDE_DRAW_INSTANCED) &&
          events[i].drawIndex >= 0)
        expected.push_back(i);
    }
    std::vector<uint32_t> captured;
    for (size_t i = 1; i + 1 < sent.size(); ++i) {
      EXPECT_EQ(sent[i].module, "ORVANE");
      EXPECT_EQ(sent[i].type, 45u) << i;
      PacketReader draw(sent[i].body.data(), uint32_t(sent[i].body.size()));
      captured.push_back(draw.ReadUInt32());
      // The level view's camera is active.
      EXPECT_EQ(draw.ReadUInt8(), 1u);
    }
    EXPECT_FALSE(captured.empty()) << "the level view drew nothing with vertex streams";
    // Every capture names a draw of the frame, each once, in order; each
    // draw the frame made sent one.
    EXPECT_TRUE(std::is_sorted(captured.begin(), captured.end()));
    EXPECT_EQ(std::adjacent_find(captured.begin(), captured.end()), captured.end());
    for (uint32_t index : captured)
      EXPECT_NE(std::find(expected.begin(), expected.end(), index), expected.end()) << index;
    EXPECT_EQ(captured.size(), expected.size());

    PacketReader types(sent.back().body.data(), uint32_t(sent.back().body.size()));
    EXPECT_EQ(types.ReadUInt32(), 25u);
    EXPECT_EQ(types.ReadString(), "[Orvane] scope");

  }
  EXPECT_FALSE(debugger->isCapturing());
  EXPECT_EQ(debugger->getDrawCaptureMode(), 1u);
  const std::vector<lanthorn::test::Rgb> after = Picture();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(after == before) << "the view draws another picture after the client left";
}

TEST_F(EngineDebuggerGui, AClientAnalysesOneFrameOfTheLevelViewDrawCallByDrawCall) {
  ASSERT_NO_FATAL_FAILURE(OpenTheSample());
  ASSERT_TRUE(DrawLaidOut(2));
  ASSERT_NE(CDebugger::getInstance(), nullptr);
  const std::vector<lanthorn::test::Rgb> before = Picture();
  ASSERT_FALSE(before.empty());
  {
    SClientLink link;
    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(link.Handshake(names));
    // Command 32: triangles and the frame buffer's pixels.
    std::vector<uint8_t> options = Words({2});
    for (const char* name : {"add_triangles", "read_frame_buffer"}) {
      options.insert(options.end(), name, name + std::strlen(name) + 1);
      tbx_test::PutLe32(options, 1);
    }
    EXPECT_TRUE(tbx_test::Exchange(link.client, {tbx_test::MakeFrame("ORVANE", 32, options)}).empty());
    EXPECT_TRUE(CDebugger::getInstance()->isAnalyzerRequested());

    // The analysed frame, then the step that sends its result.
    Step();
    Step();
    const std::vector<Frame> sent = tbx_test::Exchange(link.client, {});
    std::vector<uint32_t> progress;
    const Frame* result = nullptr;
    for (const Frame& frame : sent) {
      if (frame.module != "ORVANE") continue;
      if (frame.type == 73) {
        EXPECT_EQ(result, nullptr) << "progress after the result";
        PacketReader body(frame.body.data(), uint32_t(frame.body.size()));
        progress.push_back(body.ReadUInt32());
      } else if (frame.type == 71) {
        EXPECT_EQ(result, nullptr) << "a second result";
        result = &frame;
      }
    }
    ASSERT_NE(result, nullptr) << "no analysis result";
    ASSERT_FALSE(progress.empty()) << "the level view drew no triangles";
    for (size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], i + 1);

    // The result: the counter names, the frame buffers with their final
    // images, then one record per draw the frame made.
    PacketReader body(result->body.data(), uint32_t(result->body.size()));
    const uint32_t counters = body.ReadUInt32();
    ASSERT_GE(counters, 15u);
    std::vector<std::string> counterNames;
    for (uint32_t i = 0; i < counters; ++i) counterNames.push_back(body.ReadString());
    EXPECT_EQ(counterNames[0], "cpu_draw_rank");
    EXPECT_NE(std::find(counterNames.begin(), counterNames.end(), "fb_sample_passed"), counterNames.end());
    const uint32_t frameBuffers = body.ReadUInt32();
    ASSERT_GE(frameBuffers, 1u);
    for (uint32_t i = 0; i < frameBuffers; ++i) {
      const std::string name = body.ReadString();
      if (i == 0) EXPECT_EQ(name, "FB");
      const uint32_t width = body.ReadUInt32(), height = body.ReadUInt32();
      body.ReadUInt32();
      body.ReadUInt32();
      const uint32_t bytesPerPixel = body.ReadUInt32();
      if (i == 0) EXPECT_EQ(bytesPerPixel, 4u) << "the screen's final image";
      std::vector<uint8_t> skipped(size_t(width) * height * bytesPerPixel);
      ASSERT_EQ(body.Read(skipped.data(), uint32_t(skipped.size())), skipped.size());
    }
    const uint32_t draws = body.ReadUInt32();
    EXPECT_EQ(draws, progress.size());
    for (uint32_t i = 0; i < draws; ++i) {
      body.ReadUInt32();
      const uint32_t values = body.ReadUInt32();
      ASSERT_GE(values, 15u);
      EXPECT_EQ(body.ReadUInt32(), i + 1) << "cpu_draw_rank";
      for (uint32_t v = 1; v < values; ++v) body.ReadUInt32();
      for (uint32_t links = body.ReadUInt32(); links > 0; --links) {
        body.ReadUInt32();
        body.ReadUInt32();
      }
    }
    EXPECT_EQ(CDebugger::getInstance()->isAnalyzerRequested(), false);
  }
  const std::vector<lanthorn::test::Rgb> after = Picture();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(after == before) << "the view draws another picture after the analysis";
}

}  // namespace engine_debugger_gui
